# The build without Qt (ZEB_QT=OFF): zeb-cli and the test programs, for
# systems without Qt 6, above all Windows cross-built here with mingw-w64
# (cmake/mingw-w64-x86_64.cmake). The platform layer is its part that knows
# no Qt: files, the serial port of the system, the settings store (the
# settings file, or on Windows the registry unless ZEB_SETTINGS names a
# file). The backend that shows windows is a program's own choice: the
# headless one (platform/headless/, in place of windows, dialogs and message
# boxes) for zeb-cli and the test programs, the Win32 one for zeb.exe. The
# core is the same sources as in the Qt build.

include(cmake/platform.cmake)
add_library(zeb_platform STATIC ${ZEB_PLATFORM_SEAM} ${ZEB_PLATFORM_SYSTEM})
target_include_directories(zeb_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# Objects, not an archive: the core's libraries, linked after it, call the
# backend, and a program must have all of one backend and nothing of another.
add_library(zeb_headless OBJECT ${ZEB_PLATFORM_HEADLESS})
target_link_libraries(zeb_headless PUBLIC zeb_platform)
if(WIN32 AND NOT MSVC)
  # One file to copy: no mingw run-time libraries beside it.
  add_link_options(-static)
endif()

# The core, one library per folder as in the Qt build, each linking only the
# one below it, so that a call upwards does not link here either. zeb-cli
# reaches up to views/; a program takes from a library only what it calls,
# so it gets none of the dialogs it never opens.
include(cmake/layers.cmake)
set(ZEB_LAYER_BELOW zeb_platform)
set(ZEB_LAYER_TARGETS zeb_platform)
foreach(layer resources settings model link files views)
  file(GLOB sources CONFIGURE_DEPENDS ${layer}/*.cpp)
  add_library(zeb_${layer} STATIC ${sources})
  target_link_libraries(zeb_${layer} PUBLIC ${ZEB_LAYER_BELOW})
  set(ZEB_LAYER_BELOW zeb_${layer})
  list(APPEND ZEB_LAYER_TARGETS zeb_${layer})
endforeach()
zeb_check_layers(${ZEB_LAYER_TARGETS})

file(GLOB ZEB_CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp)
add_executable(zeb-cli ${ZEB_CLI_SOURCES})
target_link_libraries(zeb-cli PRIVATE zeb_views zeb_headless)
# The version it prints, as in the Qt build.
target_compile_definitions(zeb-cli PRIVATE ZEB_VERSION="${PROJECT_VERSION}")

# On Windows the GUI too, zeb.exe over the Win32 API; scripts/test-windows.sh
# compares its screens and files with the Linux build's.
option(ZEB_WIN32_GUI "Build zeb.exe, the GUI over the Win32 API" ON)
if(WIN32 AND ZEB_WIN32_GUI)
  include(cmake/win32_gui.cmake)
endif()

# The test programs: every one that needs neither Qt nor the app runs on the
# headless backend, dialogs included; what only Qt can show (its pixels, its
# widgets, the app) lies in tests/qt/ and in the programs left out below.
# For Windows they run under Wine and start the Linux zeb-sim named by
# ZEB_HOST_SIM (see tests/support/sim_process_win32.cpp); GoogleTest is then
# built here from Debian's sources (package googletest) with the cross
# compiler, so nothing is downloaded. On Linux the system's GoogleTest
# (libgtest-dev) and the zeb-sim built here serve.
set(ZEB_HOST_SIM "" CACHE FILEPATH "The Linux zeb-sim that the Windows test programs start under Wine")
set(ZEB_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the test programs")
set(ZEB_PLAIN_TESTS_READY OFF)
if(ZEB_TESTS AND WIN32)
  if(NOT ZEB_HOST_SIM OR NOT EXISTS ${ZEB_GTEST_SOURCE}/CMakeLists.txt)
    message(STATUS "Test programs not built: they need -DZEB_HOST_SIM=/path/to/zeb-sim and GoogleTest's sources in ${ZEB_GTEST_SOURCE}")
  else()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${ZEB_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    add_library(zeb_test_support STATIC tests/support/sim.cpp tests/support/sim_process_win32.cpp tests/support/test_main.cpp)
    target_link_libraries(zeb_test_support PUBLIC zeb_views gtest ws2_32)
    target_compile_definitions(zeb_test_support PUBLIC ZEB_SIM_PATH="${ZEB_HOST_SIM}")
    # Starts zeb-sim on the test programs' behalf; it lies beside them.
    add_executable(zeb-start-sim tests/support/win32/start_sim.cpp)
    target_compile_definitions(zeb-start-sim PRIVATE ZEB_SIM_PATH="${ZEB_HOST_SIM}")
    set(ZEB_TEST_STARTS zeb-start-sim)
    set(ZEB_PLAIN_TESTS_READY ON)
  endif()
elseif(ZEB_TESTS)
  find_package(GTest REQUIRED)
  file(GLOB ZEB_SIM_SOURCES CONFIGURE_DEPENDS tools/sim/*.cpp)
  add_executable(zeb-sim ${ZEB_SIM_SOURCES})
  target_include_directories(zeb-sim PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(zeb-sim PRIVATE util)
  add_library(zeb_test_support STATIC tests/support/sim.cpp tests/support/sim_process_posix.cpp tests/support/test_main.cpp)
  target_link_libraries(zeb_test_support PUBLIC zeb_views GTest::gtest)
  target_compile_definitions(zeb_test_support PUBLIC ZEB_SIM_PATH="$<TARGET_FILE:zeb-sim>")
  set(ZEB_TEST_STARTS zeb-sim)
  set(ZEB_PLAIN_TESTS_READY ON)
endif()
if(ZEB_PLAIN_TESTS_READY)
  enable_testing()
  # ZEB_TESTS_WITHOUT_QT: what only a backend without Qt draws (its text).
  target_compile_definitions(zeb_test_support PUBLIC ZEB_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" ZEB_TESTS_WITHOUT_QT)
  # Tests decode the pictures with stb_image, a decoder of its own.
  target_include_directories(zeb_test_support SYSTEM PUBLIC ${ZEB_STB_INCLUDE_DIR})
  # The app and zeb-cli's comparisons with it need Qt.
  file(GLOB ZEB_PLAIN_TEST_SOURCES CONFIGURE_DEPENDS tests/test_*.cpp)
  list(FILTER ZEB_PLAIN_TEST_SOURCES EXCLUDE REGEX "/test_(app|cli)\\.cpp$")
  if(WIN32)
    # zeb-sim's own tests and the soak drive it as a POSIX process.
    list(FILTER ZEB_PLAIN_TEST_SOURCES EXCLUDE REGEX "/test_(sim|soak)\\.cpp$")
  endif()
  foreach(src ${ZEB_PLAIN_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE zeb_test_support zeb_headless)
    # What the test programs start the simulator with.
    add_dependencies(${name} ${ZEB_TEST_STARTS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endforeach()
  # The conformance suite once more, on the backend that shows windows.
  if(TARGET zeb_win32_gui)
    add_executable(test_platform_win32 tests/test_platform.cpp)
    target_link_libraries(test_platform_win32 PRIVATE zeb_test_support zeb_win32_gui)
    target_compile_definitions(test_platform_win32 PRIVATE ZEB_WIN32_GUI_TEST)
    add_dependencies(test_platform_win32 ${ZEB_TEST_STARTS})
    add_test(NAME test_platform_win32 COMMAND test_platform_win32)
    set_tests_properties(test_platform_win32 PROPERTIES TIMEOUT 600)
  endif()
endif()
