# The install of a built tree holds every program of the suite, each installed once, and
# every installed program answers the options all of them share, without a display and before
# it reads anything: --help (usage on standard output, status 0), --version (status 0) and an
# unknown option (one line on standard error, status 2; also after a job name). Run with
#   cmake -DBUILD=<build folder> -DWORK=<scratch folder> -DPROGRAMS=a,b,... -DVERSION=<v>
#         -P installed_programs_test.cmake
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

foreach(p IN LISTS PROGRAMS)
  string(REPLACE "+" "\\+" rp "${p}")
  check(${p} 0 "^Usage: ${rp}.*${rp} --help \\| --version\n\n[A-Z]" "^$" --help)
  check(${p} 0 "^${rp} \\(Korvalin Suite\\) ${VERSION}\n$" "^$" --version)
  check(${p} 2 "^$" "^${rp}: unknown option --no-such-option; usage: ${rp}[^\n]*\n$" --no-such-option)
  check(${p} 2 "^$" "^${rp}: unknown option -x; usage: " job -x)
endforeach()
# A failed run ends with one line on standard error that says why: the last error message
# (the library's line, the program's own lines or the engine's box), which names the file.
foreach(run IN ITEMS "kv2k no_such" "hoskarin no_such.cfl" "quendale no_such" "hadrixon no_such" "pilvore no_such"
                     "orvast no_such.inp")
  separate_arguments(run)
  list(GET run 0 program)
  list(GET run 1 job)
  check(${program} 1 "" "(^|\n)${program}: the run failed \\(exit status 1\\): [^\n]*no_such[^\n]*\n$" ${job})
endforeach()
file(GLOB left "${WORK}/run/*")
if(left)
  message(SEND_ERROR "the option answers and the failed runs wrote files: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
