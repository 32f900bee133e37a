# Run by ctest: fails when a source file below ROOT declares a fixed-width text (fio::FStr<N>,
# std::array<char, N>, a char array) named for a folder, a directory or a path. Such a field cuts a longer name, so a
# file that exists is missed or one is written under a wrong name; a path is held whole
# (fio::PathText or std::string). The names allowed below are the widths a file's layout fixes
# (a record another program reads by column) or that the code needs fixed, each with its
# reason; the code refuses a longer name there, never cuts it. One-character separators ("Path_Sep", "Dir_Separator") are not paths. Build
# folders and .git are not read.
#   cmake -DROOT=<dir> -P path_field_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P path_field_check.cmake")
endif()

# "<file relative to ROOT>|<name>|<the layout that fixes its width>"
set(allowed
    "runtime/files.cpp|path|a slot the signal handler reads without allocating; a longer name is left out of the table, never cut"
    "runtime/files.cpp|target|the second name of the same slot, left out the same way")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
set(found "")
set(n 0)
foreach(f IN LISTS files)
  if(f MATCHES "(^|/)(build[^/]*|\\.git)/")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  file(STRINGS "${ROOT}/${f}" lines ENCODING UTF-8 REGEX "FStr<|array<char,|char [A-Za-z_][A-Za-z0-9_]*\\[")
  foreach(line IN LISTS lines)
    # The text after each fixed-width type up to the end of its declarators: the names it
    # declares (several after one type, parameters, elements of a container of such texts).
    string(REGEX REPLACE "//.*" "" code "${line}")
    string(REGEX MATCHALL "(FStr<|array<char,)[^<>]*>[>, A-Za-z0-9_&*]*" decls "${code}")
    string(REGEX MATCHALL "char [A-Za-z_][A-Za-z0-9_]*\\[" arrays "${code}")
    set(names "")
    foreach(d IN LISTS decls)
      string(REGEX REPLACE "^(FStr<|array<char,)[^<>]*>" "" d "${d}")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" ids "${d}")
      list(APPEND names ${ids})
    endforeach()
    foreach(a IN LISTS arrays)
      string(REGEX REPLACE "^char ([A-Za-z0-9_]+)\\[$" "\\1" a "${a}")
      list(APPEND names "${a}")
    endforeach()
    foreach(name IN LISTS names)
      # The words of the name (snake_case or CamelCase): one that ends in dir, directory, path
      # or folder (and their plurals) names a place; a separator's name is no path.
      string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" words "${name}")
      string(TOLOWER "${words}" words)
      string(REPLACE "_" ";" words "${words}")
      set(place FALSE)
      foreach(w IN LISTS words)
        if(w MATCHES "(dir|dirs|directory|directories|path|paths|folder|folders)$")
          set(place TRUE)
        elseif(w MATCHES "^sep")
          set(place FALSE)
          break()
        endif()
      endforeach()
      if(NOT place)
        continue()
      endif()
      set(ok FALSE)
      foreach(a IN LISTS allowed)
        if(a MATCHES "^([^|]+)[|]([^|]+)[|]" AND CMAKE_MATCH_1 STREQUAL f AND CMAKE_MATCH_2 STREQUAL name)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(STRIP "${line}" shown)
        string(APPEND found "\n  ${f}: ${name}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "fixed-width texts named for a folder, a directory or a path (hold them whole, "
                      "or name the file layout that fixes the width in cmake/path_field_check.cmake):${found}")
endif()
message(STATUS "${n} files hold no folder, directory or path in a fixed-width text")
