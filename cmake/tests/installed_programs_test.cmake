# The install of a built tree holds every program of the suite, each installed once, and every
# installed program starts from it on what its command line takes, where no word is an option:
# each console program takes "--help" as its job, which does not exist, and fails as any missing
# job does (status 1, its file named on the console, nothing on standard error, no file
# written); each windowed program, without a display, ends with status 1 and the line that says
# why its window cannot start. Run with
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DPROGRAMS=a,b,... -P installed_programs_test.cmake
cmake_policy(SET CMP0057 NEW)
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}/prefix"
                OUTPUT_VARIABLE log ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
file(GLOB installed RELATIVE "${WORK}/prefix/bin" "${WORK}/prefix/bin/*")
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
list(SORT installed)
list(SORT PROGRAMS)
if(NOT installed STREQUAL PROGRAMS)
  message(SEND_ERROR "installed programs\n  ${installed}\nexpected\n  ${PROGRAMS}")
endif()
# One install line per program (the lines of the log are those of install_manifest.txt).
string(REGEX MATCHALL "-- (Installing|Up-to-date): [^\n]*" lines "${log}")
set(written "")
foreach(line IN LISTS lines)
  get_filename_component(name "${line}" NAME)
  list(APPEND written "${name}")
endforeach()
list(SORT written)
if(NOT written STREQUAL PROGRAMS)
  message(SEND_ERROR "the install wrote\n  ${written}\nexpected each program once\n  ${PROGRAMS}")
endif()
file(MAKE_DIRECTORY "${WORK}/run")

# One case: the arguments, the status, a pattern of standard output and one of standard error.
function(check program expected_rc out_pattern err_pattern)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                          "${WORK}/prefix/bin/${program}" ${ARGN}
                  WORKING_DIRECTORY "${WORK}/run" INPUT_FILE /dev/null TIMEOUT 60
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL expected_rc OR NOT out MATCHES "${out_pattern}" OR NOT err MATCHES "${err_pattern}")
    message(SEND_ERROR "${program} ${ARGN}: status ${rc} (expected ${expected_rc})\n"
                       "stdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

set(console_programs kv2k hoskarin quendale hadrixon pilvore orvast vandrosk)
# The windowed programs that take no argument.
set(without_arguments selvora symcalc)
foreach(p IN LISTS PROGRAMS)
  string(REPLACE "+" "\\+" rp "${p}")
  if(p IN_LIST console_programs)
    check(${p} 1 "--help" "^$" --help)
  elseif(p IN_LIST without_arguments)
    check(${p} 1 "^$" "(^|\n)${rp}: cannot start its window: [^\n]*\n$")
  else()
    check(${p} 1 "^$" "(^|\n)${rp}: cannot start its window: [^\n]*\n$" --help)
  endif()
endforeach()
file(GLOB left "${WORK}/run/*")
if(left)
  message(SEND_ERROR "the failed runs wrote files: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
