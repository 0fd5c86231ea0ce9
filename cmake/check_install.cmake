# Installs the build tree into a folder of its own and checks the result: every
# program, the desktop entry, the icons, the metadata and the manual pages are
# where a desktop looks for them, and the desktop's validators accept them.
# Run by ctest: cmake -DBUILD_DIR=... -DAPP_ID=... -DICON_SIZES=... -P check_install.cmake
cmake_minimum_required(VERSION 3.25)
set(prefix ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected bin/zeb bin/zeb-cli bin/zeb-sim
  share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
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
foreach(line "Exec=zeb" "Icon=${APP_ID}")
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
file(REMOVE_RECURSE ${prefix})
message(STATUS "installed layout and metadata are valid")
