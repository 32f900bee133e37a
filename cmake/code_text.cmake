# What the tree's checks of C++ code (path_field_check, write_gate_check) read of a source
# file, and how their messages show a statement. Included by those scripts.
#
# Marks that stand for what the code's own letters cannot: a literal's first and last quote
# (q0, q1) while it is being classed, and the brackets [ ] (lb, rb), which CMake's lists and
# regular expressions would take for their own.
string(ASCII 1 q0)
string(ASCII 2 q1)
string(ASCII 5 lb)
string(ASCII 6 rb)

# kv_code_escapes(<text> <var>): the text with its escaped backslashes, quotes and apostrophes
# written @b, @q and @a, each character literal written '', and each string literal's quotes
# written ${q0} and ${q1}, for the caller to class the literal by what it holds.
function(kv_code_escapes t var)
  string(REPLACE "\\\\" "@b" t "${t}")
  string(REPLACE "\\\"" "@q" t "${t}")
  string(REPLACE "\\'" "@a" t "${t}")
  if(ARGN)
    # A character literal the caller keeps as a string literal first ('/' is a path's piece).
    string(REGEX REPLACE "${ARGN}" "\"/\"" t "${t}")
  endif()
  string(REGEX REPLACE "'([^'\n]|@[abq])'" "''" t "${t}")
  string(REGEX REPLACE "\"([^\"\n]*)\"" "${q0}\\1${q1}" t "${t}")
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_code_statements(<text> <var>): the text, its literals classed, with its comments and
# preprocessor lines left out, [ and ] written ${lb} and ${rb}, one statement a line (a
# closing brace begins one).
function(kv_code_statements t var)
  string(REGEX REPLACE "//[^\n]*" "" t "${t}")
  string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" " " t "${t}")
  string(REGEX REPLACE "\n[ \t]*#[^\n]*" "\n" t "${t}")
  string(REPLACE "\\" " " t "${t}")
  string(REPLACE "[" "${lb}" t "${t}")
  string(REPLACE "]" "${rb}" t "${t}")
  string(REGEX REPLACE "[\n\t]" " " t "${t}")
  string(REGEX REPLACE ";" "\n " t "${t}")
  string(REGEX REPLACE "}" "\n}" t "${t}")
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_shown_statement(<statement> <var>): the statement as a message shows it: its brackets
# back, its runs of blanks made one, at most 140 characters.
function(kv_shown_statement s var)
  string(REPLACE "${lb}" "[" s "${s}")
  string(REPLACE "${rb}" "]" s "${s}")
  string(REGEX REPLACE "  +" " " s "${s}")
  string(STRIP "${s}" s)
  string(LENGTH "${s}" len)
  if(len GREATER 140)
    string(SUBSTRING "${s}" 0 137 s)
    string(APPEND s "...")
  endif()
  set(${var} "${s}" PARENT_SCOPE)
endfunction()

# kv_source_files(<root> <var>): the C++ sources and headers below root, relative to it, but
# those of .git and of build trees. A build tree is known by what it holds, its
# CMakeCache.txt, not by its name: its sources are generated or copied, while a source folder
# whose name begins alike (refinement/builders/) is read. A cache at the top is an in-source
# build, whose folder is the source tree itself.
function(kv_source_files root var)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*.cpp" "${root}/*.h" "${root}/*.hpp"
       "${root}/*.cc" "${root}/*.hh" "${root}/*.cxx" "${root}/*.inc")
  list(FILTER files EXCLUDE REGEX "(^|/)\\.git/")
  file(GLOB_RECURSE caches LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*CMakeCache.txt")
  foreach(cache IN LISTS caches)
    get_filename_component(cache_name "${cache}" NAME)
    get_filename_component(tree "${cache}" DIRECTORY)
    if(NOT cache_name STREQUAL "CMakeCache.txt" OR tree STREQUAL "")
      continue()
    endif()
    set(kept "")
    string(LENGTH "${tree}/" tree_length)
    foreach(f IN LISTS files)
      string(SUBSTRING "${f}" 0 ${tree_length} head)
      if(NOT head STREQUAL "${tree}/")
        list(APPEND kept "${f}")
      endif()
    endforeach()
    set(files "${kept}")
  endforeach()
  list(SORT files)
  set(${var} "${files}" PARENT_SCOPE)
endfunction()
