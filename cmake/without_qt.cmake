# The build without Qt (ZEB_QT=OFF): zeb-cli alone, for systems without
# Qt 6, above all Windows cross-built here with mingw-w64
# (cmake/mingw-w64-x86_64.cmake). The platform layer is its part
# that knows no Qt: files, the serial port of the system, a settings store
# that reads what the GUI's QSettings writes, and a console in place of
# windows and message boxes. The core is the same sources as in the Qt build.

include(cmake/platform.cmake)
add_library(zeb_platform STATIC ${ZEB_PLATFORM_SEAM} ${ZEB_PLATFORM_SYSTEM} ${ZEB_PLATFORM_HEADLESS})
target_include_directories(zeb_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(zeb_platform PUBLIC ZEB_WITHOUT_QT)
if(WIN32)
  # One file to copy: no mingw run-time libraries beside it.
  add_link_options(-static)
endif()

# The core, one library per folder as in the Qt build, each linking only the
# one below it, so that a call upwards does not link here either. zeb-cli
# reaches up to views/; a program takes from a library only what it calls,
# so it gets none of the dialogs it never opens.
set(ZEB_LAYER_BELOW zeb_platform)
foreach(layer resources settings model link files views)
  file(GLOB sources CONFIGURE_DEPENDS ${layer}/*.cpp)
  add_library(zeb_${layer} STATIC ${sources})
  target_link_libraries(zeb_${layer} PUBLIC ${ZEB_LAYER_BELOW})
  set(ZEB_LAYER_BELOW zeb_${layer})
endforeach()

file(GLOB ZEB_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(zeb-cli ${ZEB_CLI_SOURCES})
target_link_libraries(zeb-cli PRIVATE zeb_views)
# The version it prints, as in the Qt build (cmake/install.cmake).
target_compile_definitions(zeb-cli PRIVATE ZEB_VERSION="${PROJECT_VERSION}")

# On Windows the GUI too, over the Win32 API.
if(WIN32)
  include(cmake/win32_gui.cmake)
endif()

# The test programs that need no window: the serial link, the logger's
# commands and the readout, the files. They are built for Windows, where they
# run under Wine and start the Linux zeb-sim named by ZEB_HOST_SIM (see
# tests/support/sim_process_win32.cpp); on Linux the Qt build runs them all.
# GoogleTest is built here from Debian's sources (package googletest) with
# the cross compiler, so nothing is downloaded.
set(ZEB_HOST_SIM "" CACHE FILEPATH "The Linux zeb-sim that the Windows test programs start under Wine")
set(ZEB_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the test programs")
if(ZEB_TESTS AND WIN32)
  if(NOT ZEB_HOST_SIM OR NOT EXISTS ${ZEB_GTEST_SOURCE}/CMakeLists.txt)
    message(STATUS "Test programs not built: they need -DZEB_HOST_SIM=/path/to/zeb-sim and GoogleTest's sources in ${ZEB_GTEST_SOURCE}")
  else()
    enable_testing()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ZEB_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    add_library(zeb_test_support STATIC tests/support/sim.cpp tests/support/sim_process_win32.cpp tests/support/test_main.cpp)
    target_link_libraries(zeb_test_support PUBLIC zeb_views gtest ws2_32)
    target_compile_definitions(zeb_test_support PUBLIC ZEB_SIM_PATH="${ZEB_HOST_SIM}"
      ZEB_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    foreach(name test_serial test_commands test_readout test_files test_file_services)
      add_executable(${name} tests/${name}.cpp)
      target_link_libraries(${name} PRIVATE zeb_test_support)
      add_test(NAME ${name} COMMAND ${name})
    endforeach()
  endif()
endif()
