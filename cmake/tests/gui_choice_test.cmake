# The choice of the windowed build across configures of one build folder, with Qt absent and
# then present (a stand-in project that fakes the search): run with
#   cmake -DKV_SOURCE_DIR=<repo> -DWORK=<scratch folder> -P gui_choice_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src")
file(WRITE "${WORK}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(gui_choice NONE)
include(\"${KV_SOURCE_DIR}/cmake/korvalin_gui.cmake\")
kv_choose_gui(\"\${FAKE_QT}\")
file(WRITE \"\${CMAKE_BINARY_DIR}/gui.txt\" \"\${KORVALIN_GUI}\")
")
set(failures 0)
# One configure: Qt found or not, extra arguments; the cached choice and a word of the output.
function(configure qt expected_gui expected_words)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK}/src" -B "${WORK}/bin" -DFAKE_QT=${qt} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ "${WORK}/bin/gui.txt" gui)
  if(NOT rc EQUAL 0 OR NOT gui STREQUAL expected_gui OR (expected_words AND NOT out MATCHES "${expected_words}")
     OR (NOT expected_words AND out MATCHES "not built"))
    message(SEND_ERROR "Qt ${qt} ${ARGN}: KORVALIN_GUI ${gui}, expected ${expected_gui} and '${expected_words}'\n"
                       "${out}${err}")
  endif()
endfunction()
configure(0 OFF "kedlo, wkv2k, tavimore-2006, .* are not built: Qt 6 Widgets was not found")
configure(1 ON "")                            # Qt installed since: the windowed programs come
configure(0 OFF "Qt 6 Widgets was not found")  # and go again with it
configure(1 ON "")
configure(1 OFF "KORVALIN_GUI is OFF" -DKORVALIN_GUI=OFF)  # the user's choice
configure(1 OFF "KORVALIN_GUI is OFF")                     # holds on the next configure
configure(1 ON "" -DKORVALIN_GUI=ON)
# Turned off on the very first configure, with Qt there: the user's value holds from the start.
file(REMOVE_RECURSE "${WORK}/bin")
configure(1 OFF "KORVALIN_GUI is OFF" -DKORVALIN_GUI=OFF)
configure(1 OFF "KORVALIN_GUI is OFF")
file(REMOVE_RECURSE "${WORK}")
