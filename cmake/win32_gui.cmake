# zeb.exe: the GUI for Windows without Qt, over the Win32 API
# (platform/win32gui/, the backend that shows windows), cross-built here with
# mingw-w64. Included from cmake/without_qt.cmake on Windows. One file to
# copy: linked statically, it imports only Windows' own DLLs.
#
# The backend's objects go into the program whole, as the headless ones go
# into zeb-cli; the platform library holds no backend.
set(ZEB_PLATFORM_WIN32_GUI
  platform/win32gui/gui.h platform/win32gui/app.cpp platform/win32gui/windows.cpp
  platform/win32gui/controls.cpp platform/win32gui/draw.cpp platform/win32gui/boxes.cpp
  platform/win32gui/blocked.cpp)

# The resources: icon, version, manifest (common controls 6, per-monitor DPI
# aware, UTF-8 code page) and the files the program reads from itself. The
# icon file is drawn from resources/logger.png by tools/make_icons.cpp
# (zeb-make-icons --ico, built with Qt) and kept in the sources, since this
# build has no Qt to draw it with.
string(REPLACE "." "," ZEB_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(ZEB_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(ZEB_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(ZEB_ICON ${CMAKE_CURRENT_SOURCE_DIR}/resources/windows/zeb.ico)
set(ZEB_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/zeb.manifest)
configure_file(resources/windows/zeb.manifest ${ZEB_MANIFEST} @ONLY)
configure_file(resources/windows/zeb.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zeb.rc @ONLY)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/zeb.rc APPEND PROPERTY OBJECT_DEPENDS
  ${ZEB_ICON} ${ZEB_MANIFEST} ${CMAKE_CURRENT_SOURCE_DIR}/resources/logger.png
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/LiberationSans-Regular.ttf
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/LiberationSans-Bold.ttf)

# The backend with its resources, compiled once for zeb.exe and for the
# platform's conformance suite that runs on it (test_platform_win32.exe): the
# suite draws with the same fonts and manifest as the program.
add_library(zeb_win32_gui OBJECT ${ZEB_PLATFORM_WIN32_GUI} ${CMAKE_CURRENT_BINARY_DIR}/zeb.rc)
target_compile_definitions(zeb_win32_gui PRIVATE UNICODE _UNICODE)
target_link_libraries(zeb_win32_gui PUBLIC zeb_platform comctl32 comdlg32 gdi32 user32 ole32 windowscodecs uuid shell32)

file(GLOB ZEB_APP_SOURCES CONFIGURE_DEPENDS app/*.cpp app/*.h)
add_executable(zeb WIN32 ${ZEB_APP_SOURCES})
target_compile_definitions(zeb PRIVATE ZEB_VERSION="${PROJECT_VERSION}" UNICODE _UNICODE)
target_link_libraries(zeb PRIVATE zeb_views zeb_win32_gui)
