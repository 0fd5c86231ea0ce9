# The build without Qt (ZEB_QT=OFF): zeb-cli alone, for systems without
# Qt 6, above all Windows cross-built here with mingw-w64
# (cmake/mingw-w64-x86_64.cmake). The platform layer is its part
# that knows no Qt: files, the serial port of the system, a settings store
# that reads what the GUI's QSettings writes, and a console in place of
# windows and message boxes. The core is the same sources as in the Qt build.

set(ZEB_PLAIN_PLATFORM platform/files.cpp platform/port_name.cpp platform/blocked_wait.cpp platform/console.cpp platform/store_plain.cpp)
if(WIN32)
  list(APPEND ZEB_PLAIN_PLATFORM platform/serial_win32.cpp)
else()
  list(APPEND ZEB_PLAIN_PLATFORM platform/serial_posix.cpp)
endif()
add_library(zeb_platform STATIC ${ZEB_PLAIN_PLATFORM})
target_include_directories(zeb_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(zeb_platform PUBLIC ZEB_WITHOUT_QT)
if(WIN32)
  # One file to copy: no mingw run-time libraries beside it.
  add_link_options(-static)
endif()

# The core in one library: a program takes from it only what it calls, so
# zeb-cli gets none of the dialogs it never opens.
file(GLOB ZEB_PLAIN_CORE CONFIGURE_DEPENDS
  resources/*.cpp settings/*.cpp model/*.cpp link/*.cpp files/*.cpp views/*.cpp app/*.cpp)
list(REMOVE_ITEM ZEB_PLAIN_CORE ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
add_library(zeb_core_plain STATIC ${ZEB_PLAIN_CORE})
target_link_libraries(zeb_core_plain PUBLIC zeb_platform)

file(GLOB ZEB_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(zeb-cli ${ZEB_CLI_SOURCES})
target_link_libraries(zeb-cli PRIVATE zeb_core_plain)
