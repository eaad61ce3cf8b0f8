# duplora_add_layer_check(NAME SOURCE_DIR): a target of the default build that runs
# LayerIncludes.cmake over the folders of SOURCE_DIR whenever one of their files changes, so
# that an include running up the layers fails the build itself.
function(duplora_add_layer_check name source_dir)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/LayerIncludes.cmake)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source_dir}/*.h ${source_dir}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source_dir} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${sources}
    COMMENT "Checking that the includes of ${source_dir} run only down the layers"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()
