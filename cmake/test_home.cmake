# Every test the build registers runs with a home of its own: add_test(NAME <name> COMMAND
# <command>...) puts scripts/with-own-home before the command, which gives it HOME and the XDG
# folders (settings, caches, data, state, runtime) in a scratch folder made for the run, so
# that no test writes into the home of the user who runs the tests nor reads that user's
# settings. The test programs' own tests, which GoogleTest's discovery registers when the
# tests run, get theirs from the programs' main (cmake/kv_test_main.cpp).
#
# Included once, before the first test is defined. A command named by its target keeps
# naming that target's file (add_test looks a target up only in the command's first word).
include_guard(GLOBAL)

set(KV_WITH_OWN_HOME "${PROJECT_SOURCE_DIR}/scripts/with-own-home")

function(add_test)
  # Each argument exactly as given (a list or an empty text stays one argument), bracket-quoted
  # for the call of the original command.
  set(call "")
  set(after_command FALSE)
  set(seen_command FALSE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 0 ${last})
    set(arg "${ARGV${i}}")
    if(after_command)
      if(TARGET "${arg}")
        get_target_property(type "${arg}" TYPE)
        if(type STREQUAL "EXECUTABLE")
          set(arg "$<TARGET_FILE:${arg}>")
        endif()
      endif()
      string(APPEND call " [==[${KV_WITH_OWN_HOME}]==]")
      set(after_command FALSE)
    elseif(NOT seen_command AND arg STREQUAL "COMMAND")
      set(after_command TRUE)
      set(seen_command TRUE)
    endif()
    string(APPEND call " [==[${arg}]==]")
  endforeach()
  if(NOT seen_command)
    message(FATAL_ERROR "add_test(${ARGV0} ...): a test is added as add_test(NAME <name> COMMAND <command>...), "
                        "which gives it a home of its own")
  endif()
  cmake_language(EVAL CODE "_add_test(${call})")
endfunction()
