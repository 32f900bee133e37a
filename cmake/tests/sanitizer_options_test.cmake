# No test of the build drops the sanitizer options the user gave: a test may add to
# ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS (ctest's path_list_append, or a script that
# appends to the value it got), never set one anew, on its command line or in its environment.
# A planted build with one test of each shape is checked first: the check must name both.
# Run with
#   cmake -DBUILD=<build tree> -P sanitizer_options_test.cmake
function(sanitizer_settings_dropped build out)
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" --show-only=json-v1
                  OUTPUT_VARIABLE json ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${build}:\n${err}")
  endif()
  # Every value that names a variable: a command's argument, an ENVIRONMENT entry or an
  # ENVIRONMENT_MODIFICATION entry.
  string(REGEX MATCHALL "\"(ASAN|UBSAN|LSAN)_OPTIONS=[^\"]*\"" settings "${json}")
  set(dropped "")
  foreach(s IN LISTS settings)
    if(NOT s MATCHES "^\"[A-Z]+_OPTIONS=(path_list_append|path_list_prepend|string_append|string_prepend):")
      list(APPEND dropped "${s}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dropped)
  set(${out} "${dropped}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE "${top}/src/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(planted NONE)
enable_testing()
add_test(NAME on_command COMMAND env ASAN_OPTIONS=detect_leaks=0 true)
add_test(NAME in_environment COMMAND true)
set_tests_properties(in_environment PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=x.supp")
add_test(NAME appended COMMAND true)
set_tests_properties(appended PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:detect_leaks=0")
]=])
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${top}/src" -B "${top}/build" OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the planted build could not be configured in ${top}")
endif()
sanitizer_settings_dropped("${top}/build" planted)
file(REMOVE_RECURSE "${top}")
list(JOIN planted "|" planted_text)
if(NOT planted_text STREQUAL "\"ASAN_OPTIONS=detect_leaks=0\"|\"LSAN_OPTIONS=suppressions=x.supp\"")
  message(FATAL_ERROR "the check missed a planted setting; it found: ${planted_text}")
endif()

sanitizer_settings_dropped("${BUILD}" dropped)
if(dropped)
  list(JOIN dropped "\n  " text)
  message(FATAL_ERROR "tests that set the sanitizer options anew, dropping the user's:\n  ${text}")
endif()
message(STATUS "no test of ${BUILD} sets the sanitizer options anew")
