# A configure for the programs alone (-DKORVALIN_TESTS=OFF) on a machine without GoogleTest and
# Google Benchmark (their searches are turned off here): it succeeds, and the default build
# links the suite's programs and the resource compiler they need, no test or benchmark. Run with
#   cmake -DKV_SOURCE_DIR=<repo> -DWORK=<scratch folder> -P programs_only_test.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${KV_SOURCE_DIR}" -B "${WORK}" -G Ninja -DKORVALIN_TESTS=OFF
                        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the programs-only configure failed:\n${out}${err}")
endif()
if(NOT out MATCHES "Programs built and installed: kv2k ")
  message(SEND_ERROR "the configure does not say which programs it builds:\n${out}")
endif()
execute_process(COMMAND ninja -C "${WORK}" -t commands all OUTPUT_VARIABLE commands RESULT_VARIABLE rc)
string(REGEX MATCHALL "-o [^ ]+ " outputs "${commands}")
set(linked "")
foreach(o IN LISTS outputs)
  string(REGEX REPLACE "^-o ([^ ]+) $" "\\1" o "${o}")
  if(NOT o MATCHES "\\.(o|a)$")
    get_filename_component(name "${o}" NAME)
    list(APPEND linked ${name})
  endif()
endforeach()
list(SORT linked)
string(REPLACE "," ";" EXPECTED "${EXPECTED}")
list(SORT EXPECTED)
if(NOT linked STREQUAL EXPECTED)
  message(SEND_ERROR "the default build links\n  ${linked}\nexpected\n  ${EXPECTED}")
endif()
if(commands MATCHES "gtest|benchmark")
  message(SEND_ERROR "the default build uses GoogleTest or Google Benchmark")
endif()
file(REMOVE_RECURSE "${WORK}")
