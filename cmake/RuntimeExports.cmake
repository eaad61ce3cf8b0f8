# Writes the linker's options that make a program export the C++ library's symbols a module
# needs: for each name the module leaves undefined that the static C++ library defines,
# --undefined=NAME (so the program takes it from the archive) and
# --export-dynamic-symbol=NAME (so the module binds to the program's copy). Rewrites OUTPUT
# only when the list changes, so that the programs are linked again only then.
#   cmake -DNM=nm -DMODULE=duplora-figures.so -DARCHIVE=libstdc++.a -DOUTPUT=exports.rsp
#         -P RuntimeExports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
  OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot list what ${MODULE} needs")
endif()
execute_process(COMMAND ${NM} -g --defined-only ${ARCHIVE}
  OUTPUT_VARIABLE defined ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot list what ${ARCHIVE} defines")
endif()
string(REGEX MATCHALL "[^\n]+" defined_lines "${defined}")
set(runtime "")
foreach(line IN LISTS defined_lines)
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] ([^ ]+)$")
    list(APPEND runtime ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES runtime)
string(REGEX MATCHALL "[^\n]+" undefined_lines "${undefined}")
set(options "")
foreach(line IN LISTS undefined_lines)
  string(REGEX REPLACE "^ *U ([^@ ]+).*" "\\1" name "${line}")
  if(name IN_LIST runtime)
    string(APPEND options "--undefined=${name}\n--export-dynamic-symbol=${name}\n")
  endif()
endforeach()
set(previous "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT previous STREQUAL options)
  file(WRITE ${OUTPUT} "${options}")
endif()
