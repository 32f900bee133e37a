# The console-link check reads its list of executables whole under any folder name: a console
# program reached through a dotted folder and one named with a letter outside ASCII passes,
# and a windowed one there is named by its whole path. Run with
#   cmake -DCHECK=<no_qt_check.cmake> -DCONSOLE=<console exe> [-DWINDOWED=<windowed exe>]
#         -P no_qt_check_test.cmake
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE)
set(dir "${top}/release.v3/Données/bin é")
file(MAKE_DIRECTORY "${dir}")
file(CREATE_LINK "${CONSOLE}" "${dir}/console prögram" SYMBOLIC)
file(WRITE "${top}/console.txt" "${dir}/console prögram\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -DLIST_FILE=${top}/console.txt -P "${CHECK}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "1 console executables carry no Qt")
  message(SEND_ERROR "a console program under ${dir} does not pass the check:\n${out}${err}")
endif()
if(WINDOWED)
  file(CREATE_LINK "${WINDOWED}" "${dir}/windowed prögram" SYMBOLIC)
  file(WRITE "${top}/windowed.txt" "${dir}/console prögram\n${dir}/windowed prögram\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DLIST_FILE=${top}/windowed.txt -P "${CHECK}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  # CMake folds a long message's lines: the names are looked for with the blanks made one.
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  string(FIND "${said}" "Qt or OpenGL linked into console executables: ${dir}/windowed prögram" at)
  if(rc EQUAL 0 OR at LESS 0)
    message(SEND_ERROR "a windowed program under ${dir} is not named by the check:\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE "${top}")
