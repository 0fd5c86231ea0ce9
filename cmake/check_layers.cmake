# Keeps every include pointing down the layers: a source of a layer may name
# headers of its own layer and of the layers below it, never one above. The
# linker already refuses a call upwards; this also catches a header whose use
# needs no symbol (an enum, an inline function, a record). It also keeps each
# system's headers in its backend: Qt's in platform/qt/, Win32's in
# platform/win32/ and platform/win32gui/, and POSIX's out of the portable core
# and the seam's top.
#
# cmake -DSOURCE_DIR=<tree> -DLAYERS=platform,resources,...,app [-DEXTRA=dir:top,...]
#       [-DUNCHECKED=file,...] -P check_layers.cmake
#   EXTRA names folders outside the layers with the highest layer they may use,
#   e.g. "cli:views" (zeb-cli works on the core but is no part of the app).
#   UNCHECKED names files (relative to SOURCE_DIR) whose system headers are
#   not checked; their includes of the layers still are.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers.cmake needs SOURCE_DIR and LAYERS")
endif()
string(REPLACE "," ";" LAYERS "${LAYERS}")
string(REPLACE "," ";" EXTRA "${EXTRA}")
string(REPLACE "," ";" UNCHECKED "${UNCHECKED}")

# Headers of one system each. Only the backend of that system may name them.
set(WIN32_HEADERS windows.h windowsx.h winbase.h winuser.h wingdi.h winreg.h winsock2.h ws2tcpip.h
    commctrl.h commdlg.h shellapi.h shlobj.h objbase.h io.h direct.h)
set(POSIX_HEADERS termios.h unistd.h fcntl.h poll.h pwd.h signal.h)

# The rule of the system headers for one file: which of them it may name.
function(check_system_header file number header)
  string(TOLOWER "${header}" lower)
  if(header MATCHES "^Q[A-Za-z0-9_]*(/|$)" AND NOT file MATCHES "^platform/qt/")
    message(SEND_ERROR "${file}:${number} includes <${header}>, a Qt header outside platform/qt/")
  endif()
  if(lower IN_LIST WIN32_HEADERS AND NOT file MATCHES "^platform/win32(gui)?/")
    message(SEND_ERROR "${file}:${number} includes <${header}>, a Win32 header outside platform/win32/ and platform/win32gui/")
  endif()
  # The backends of a system may use its calls; the core and the seam's own
  # top level stay portable.
  if((lower IN_LIST POSIX_HEADERS OR lower MATCHES "^sys/") AND NOT file MATCHES "^platform/[^/]+/")
    message(SEND_ERROR "${file}:${number} includes <${header}>, a POSIX header outside a platform backend")
  endif()
endfunction()

# check_folder(FOLDER TOP): every include "X/..." or <X/...> in FOLDER and
# below must name a layer at or below TOP.
function(check_folder folder top)
  list(FIND LAYERS ${top} topIndex)
  if(topIndex LESS 0)
    message(FATAL_ERROR "unknown layer ${top}")
  endif()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(SORT files)
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"][ \t]*([^>\" \t]+)[ \t]*[>\"]")
        continue()
      endif()
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "^([^/]+)/")
        list(FIND LAYERS ${CMAKE_MATCH_1} namedIndex)
        if(namedIndex GREATER topIndex)
          message(SEND_ERROR "${file}:${number} includes ${CMAKE_MATCH_1}/, a layer above ${top}")
        endif()
      endif()
      if(NOT file IN_LIST UNCHECKED)
        check_system_header(${file} ${number} ${header})
      endif()
    endforeach()
  endforeach()
endfunction()

foreach(layer ${LAYERS})
  check_folder(${layer} ${layer})
endforeach()
foreach(extra ${EXTRA})
  string(REPLACE ":" ";" pair ${extra})
  list(GET pair 0 folder)
  list(GET pair 1 top)
  check_folder(${folder} ${top})
endforeach()
