# Run by ctest: fails when a function of the C++ sources below ROOT (tests left out) is longer
# than LIMIT lines (120 by default, the limit of CONTRIBUTING.md), as tools/long_functions
# counts them, and names each one. It fails too when the tool cannot give a list to trust:
# universal-ctags, which scripts/install-deps installs, is missing, another ctags stands first
# on PATH, ctags fails, or no source or no function at all is read.
#   cmake -DROOT=<source dir> [-DLIMIT=<lines>] -P long_function_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> [-DLIMIT=<lines>] -P long_function_check.cmake")
endif()
if(NOT LIMIT)
  set(LIMIT 120)
endif()
find_program(kv_sh sh REQUIRED)
execute_process(COMMAND "${kv_sh}" "${ROOT}/tools/long_functions" --limit "${LIMIT}"
                WORKING_DIRECTORY "${ROOT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE trouble)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/long_functions did not run (exit status ${status}): ${trouble}"
                      "Install universal-ctags with scripts/install-deps.")
endif()
if(NOT listed MATCHES "(^|\n)0 functions over ${LIMIT} lines\n$")
  message(FATAL_ERROR "Functions longer than ${LIMIT} lines (split them):\n${listed}")
endif()
message(STATUS "No function is longer than ${LIMIT} lines")
