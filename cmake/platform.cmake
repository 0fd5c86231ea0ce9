# The platform layer's sources, one explicit list per part: the seam (the
# headers every layer above sees, and what is plain C++ and the same on every
# system), the system's files and serial port (posix/ or win32/), and the
# backends that show windows (qt/, win32gui/ of cmake/win32_gui.cmake) or
# none (headless/). A program links the seam, its system's part and one
# backend, nothing else.
set(ZEB_PLATFORM_SEAM
  platform/platform.h platform/serial.h platform/system.h platform/testing.h
  platform/blocked_wait.h platform/blocked_wait.cpp
  platform/scripted_ui.h platform/scripted_ui.cpp platform/scroll_input.h platform/scroll_input.cpp
  platform/dialog_units.h platform/line_steps.h
  platform/serial_system.h platform/port_name.cpp
  platform/file_system.h platform/files.cpp platform/file_name_dialogs.cpp platform/instance_system.h
  platform/ini_store.h platform/ini_store.cpp
  platform/dialog_manager.h platform/dialog_manager.cpp platform/control_record.cpp platform/blocked_stretch.cpp platform/draw_objects.h platform/draw_objects.cpp
  platform/draw_state.h platform/draw_state.cpp platform/raster.cpp platform/pixel_bitmap.h platform/pixel_bitmap.cpp
  platform/truetype_text.h platform/truetype_text.cpp platform/png_file.h platform/png_file.cpp
  ${CMAKE_BINARY_DIR}/generated/zeb_fonts.cpp)
set(ZEB_PLATFORM_POSIX platform/posix/files.cpp platform/posix/serial.cpp platform/posix/system.cpp
  platform/posix/settings_file.cpp platform/posix/instance.cpp)
set(ZEB_PLATFORM_WIN32 platform/win32/windows_api.h platform/win32/files.cpp platform/win32/serial.cpp platform/win32/system.cpp
  platform/win32/registry_store.cpp platform/win32/instance.cpp)
set(ZEB_PLATFORM_QT
  platform/qt/internal.h platform/qt/icon.h platform/qt/app.cpp platform/qt/blocked_wait.cpp
  platform/qt/boxes.cpp platform/qt/controls.cpp platform/qt/draw.cpp
  platform/qt/icon.cpp platform/qt/instance.cpp platform/qt/menu.cpp
  platform/qt/scroll_keys.cpp platform/qt/windows.cpp)
set(ZEB_PLATFORM_HEADLESS platform/headless/headless.h platform/headless/app.cpp platform/headless/controls.cpp
  platform/headless/draw.cpp platform/headless/pixel_font.h platform/headless/pixel_font.cpp
  platform/headless/windows.cpp)

if(WIN32)
  set(ZEB_PLATFORM_SYSTEM ${ZEB_PLATFORM_WIN32})
else()
  set(ZEB_PLATFORM_SYSTEM ${ZEB_PLATFORM_POSIX})
endif()

# Text and PNG without a toolkit take Debian's header-only stb (libstb-dev);
# its folder holds only stb's headers, so the cross build takes it as well.
find_path(ZEB_STB_INCLUDE_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT ZEB_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_truetype.h not found in /usr/include/stb: install libstb-dev")
endif()
include(cmake/embed_fonts.cmake)
zeb_embed_fonts(${CMAKE_BINARY_DIR}/generated/zeb_fonts.cpp)
# stb's own code is not ours to warn about.
if(MSVC)
  set(ZEB_STB_OPTIONS /external:I${ZEB_STB_INCLUDE_DIR})
else()
  set(ZEB_STB_OPTIONS -isystem ${ZEB_STB_INCLUDE_DIR})
endif()
set_source_files_properties(platform/truetype_text.cpp platform/png_file.cpp PROPERTIES COMPILE_OPTIONS "${ZEB_STB_OPTIONS}")
