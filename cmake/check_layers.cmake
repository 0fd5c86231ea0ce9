# Keeps every include pointing down the layers: a source of a layer may name
# headers of its own layer and of the layers below it, never one above. The
# linker already refuses a call upwards; this also catches a header whose use
# needs no symbol (an enum, an inline function, a record).
#
# cmake -DSOURCE_DIR=<tree> -DLAYERS=platform,resources,...,app [-DEXTRA=dir:top,...] -P check_layers.cmake
#   EXTRA names folders outside the layers with the highest layer they may use,
#   e.g. "cli:views" (zeb-cli works on the core but is no part of the app).
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers.cmake needs SOURCE_DIR and LAYERS")
endif()
string(REPLACE "," ";" LAYERS "${LAYERS}")
string(REPLACE "," ";" EXTRA "${EXTRA}")

# check_folder(FOLDER TOP): every include "X/..." in FOLDER must name a layer
# at or below TOP.
function(check_folder folder top)
  list(FIND LAYERS ${top} topIndex)
  if(topIndex LESS 0)
    message(FATAL_ERROR "unknown layer ${top}")
  endif()
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(SORT files)
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
        set(named ${CMAKE_MATCH_1})
        list(FIND LAYERS ${named} namedIndex)
        if(namedIndex GREATER topIndex)
          message(SEND_ERROR "${file}:${number} includes ${named}/, a layer above ${top}")
        endif()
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
