# Builds the layer check over a scratch copy of src/: the copy as it is must build, and the
# same copy with one upward include (files/ reaching control/ in angle brackets) must fail
# the build. Run as: cmake -DSOURCE_DIR=src -DCMAKE_DIR=cmake -DWORK_DIR=DIR -P ScratchBuild.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/src)

function(build_copy expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/project -B ${WORK_DIR}/build
                          -DDUPLORA_CMAKE_DIR=${CMAKE_DIR} -DLAYER_SOURCE_DIR=${WORK_DIR}/src
                  RESULT_VARIABLE configured OUTPUT_QUIET)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the scratch project did not configure")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build
                  RESULT_VARIABLE built OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "builds" AND NOT built EQUAL 0)
    message(FATAL_ERROR "the scratch copy of src/ does not build:\n${output}")
  endif()
  if(expected STREQUAL "fails" AND built EQUAL 0)
    message(FATAL_ERROR "an upward include did not fail the build")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

build_copy(builds)
file(APPEND ${WORK_DIR}/src/files/FileName.h "#include <control/OptionsMenu.h>\n")
build_copy(fails)
message("${output}")
file(REMOVE_RECURSE ${WORK_DIR})
