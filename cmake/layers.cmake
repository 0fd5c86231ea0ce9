# The core's layers from the bottom up, and the check that keeps every
# include pointing down them and each system's headers in its backend
# (cmake/check_layers.cmake). Both builds run it before they compile a layer.
set(ZEB_LAYERS platform resources settings model link files views app)
set(ZEB_LAYER_CHECK ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_layers.cmake)
string(JOIN "," ZEB_LAYER_LIST ${ZEB_LAYERS})
set(ZEB_LAYER_CHECK_ARGS -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DLAYERS=${ZEB_LAYER_LIST} -DEXTRA=cli:views)

# zeb_check_layers(TARGET...): the targets given wait for the check.
function(zeb_check_layers)
  set(patterns)
  foreach(folder ${ZEB_LAYERS} cli)
    list(APPEND patterns ${folder}/*.cpp ${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${patterns})
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/layers.checked
    COMMAND ${CMAKE_COMMAND} ${ZEB_LAYER_CHECK_ARGS} -P ${ZEB_LAYER_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/layers.checked
    DEPENDS ${ZEB_LAYER_CHECK} ${checked}
    COMMENT "Checking that every include points down the layers")
  add_custom_target(zeb_layer_check DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/layers.checked)
  foreach(target ${ARGN})
    add_dependencies(${target} zeb_layer_check)
  endforeach()
endfunction()
