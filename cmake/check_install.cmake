# Installs the build tree into a folder of its own and checks the result: every
# program, the desktop entry, the type of .lov files, the icons, the metadata
# and the manual pages are where a desktop looks for them, the desktop's
# validators accept them, and its databases built from them give .lov files
# to ZEB.
# Run by ctest: cmake -DBUILD_DIR=... -DAPP_ID=... -DLOV_MIME_TYPE=... -DICON_SIZES=... -P check_install.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected bin/zeb bin/zeb-cli bin/zeb-sim
  share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml share/mime/packages/${APP_ID}.xml
  share/man/man1/zeb.1 share/man/man1/zeb-cli.1 share/man/man1/zeb-sim.1)
foreach(size ${ICON_SIZES})
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS ${prefix}/share/applications/${APP_ID}.desktop entry)
foreach(line "Exec=zeb %f" "Icon=${APP_ID}" "MimeType=${LOV_MIME_TYPE};")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()

function(validate name)
  find_program(validator_${name} ${name})
  if(NOT validator_${name})
    message(FATAL_ERROR "${name} not found: install desktop-file-utils and appstream")
  endif()
  execute_process(COMMAND ${validator_${name}} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} refuses it:\n${out}")
  endif()
endfunction()
validate(desktop-file-validate ${prefix}/share/applications/${APP_ID}.desktop)
# --no-net: the check must not depend on the network (it would fetch the
# screenshots and web pages the metadata names).
validate(appstreamcli validate --no-net ${prefix}/share/metainfo/${APP_ID}.metainfo.xml)

# The desktop's own databases, built from the installed files alone, in a
# folder of the check's own: a .lov is of ZEB's type, by its name and by its
# content, and ZEB is the program for that type.
validate(xmllint --noout ${prefix}/share/mime/packages/${APP_ID}.xml)
function(run_tool name)
  find_program(tool_${name} ${name})
  if(NOT tool_${name})
    message(FATAL_ERROR "${name} not found: install shared-mime-info and desktop-file-utils")
  endif()
  # Told that the folder is the desktop's, it has no note to give.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${prefix}/share XDG_DATA_DIRS=${prefix}/share
      ${tool_${name}} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${name} refuses it:\n${out}")
  endif()
endfunction()
run_tool(update-mime-database ${prefix}/share/mime)
run_tool(update-desktop-database ${prefix}/share/applications)
file(STRINGS ${prefix}/share/mime/globs2 globs)
if(NOT "50:${LOV_MIME_TYPE}:*.lov" IN_LIST globs)
  message(FATAL_ERROR "the type database does not give *.lov to ${LOV_MIME_TYPE}:\n${globs}")
endif()
file(READ ${prefix}/share/mime/magic magic HEX)
string(HEX "LogView-Stream:" stream)
if(NOT magic MATCHES "${stream}")
  message(FATAL_ERROR "the type database does not know a .lov by its content")
endif()
file(STRINGS ${prefix}/share/applications/mimeinfo.cache programs)
if(NOT "${LOV_MIME_TYPE}=${APP_ID}.desktop;" IN_LIST programs)
  message(FATAL_ERROR "the desktop does not give ${LOV_MIME_TYPE} to ZEB:\n${programs}")
endif()
file(REMOVE_RECURSE ${prefix})
message(STATUS "installed layout and metadata are valid")
