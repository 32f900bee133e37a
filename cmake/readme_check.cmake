# Run by ctest: fails when a README below ROOT names a file or folder that does not exist, or
# leaves out one of its own folder's subfolders. A README is the reader's map of its folder:
# a name that moved or went away sends the reader nowhere, a folder it leaves out is a part
# the reader never hears of.
#
# What counts as a name of the tree:
# - a span in backticks or a bare word with a slash whose first part is a folder beside the
#   README or at the root (`drawing/redraw.cpp`, `tests/`, plot/), or whose last part has a
#   source extension (.h .cpp .inc .py .f90 .kres .sh .cmake .md): it must exist beside the
#   README or from the root; a `*` in it must match at least one file;
# - a span in backticks without a slash but with a source extension (`orvast.h`): a file of
#   that name must exist in the README's folder or below it.
# Other spans (commands, keywords, file names a program writes such as `code.fout`) are text.
# Spans that start with `$` or `~`, or hold `<`, are patterns for the reader, and names under
# build/ are made by the build; neither is checked. Fenced code blocks are examples, not read.
# A subfolder is named when the README holds `name` in backticks or "name/".
#   cmake -DROOT=<dir> -P readme_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P readme_check.cmake")
endif()
set(source_ext "[.](h|cpp|inc|py|f90|kres|sh|cmake|md)$")
set(skipped_dirs "^(build[^/]*|[.]git|__pycache__)$")

file(GLOB_RECURSE readmes LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/README.md" "${ROOT}/*/README.md")
set(found "")
set(n 0)

# Whether `name` (one word, no spaces) names something in the tree, seen from folder `dir`.
function(kv_name_exists dir name out)
  set(${out} TRUE PARENT_SCOPE)
  if(EXISTS "${dir}/${name}" OR EXISTS "${ROOT}/${name}")
    return()
  elseif(name MATCHES "[*]")
    foreach(base "${dir}" "${ROOT}")
      file(GLOB hits "${base}/${name}")
      if(hits)
        return()
      endif()
    endforeach()
  elseif(NOT name MATCHES "/")
    file(GLOB_RECURSE hits "${dir}/${name}" "${dir}/*/${name}")
    list(FILTER hits EXCLUDE REGEX "/build[^/]*/")
    if(hits)
      return()
    endif()
  endif()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

foreach(readme IN LISTS readmes)
  if(readme MATCHES "(^|/)(build[^/]*|[.]git)/")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  get_filename_component(rel_dir "${readme}" DIRECTORY)
  if(rel_dir)
    set(dir "${ROOT}/${rel_dir}")
  else()
    set(dir "${ROOT}")
  endif()
  file(READ "${ROOT}/${readme}" text)
  # List separators and brackets would split or glue CMake's list items.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REGEX REPLACE "```[^`]*```" "" text "${text}")

  # The names: spans in backticks, then the bare words with a slash of the rest.
  string(REGEX MATCHALL "`[^`\n]+`" spans "${text}")
  string(REGEX REPLACE "`[^`\n]+`" " " prose "${text}")
  string(REGEX MATCHALL "[A-Za-z0-9_.*-]+/[A-Za-z0-9_./*-]*" words "${prose}")
  set(names "")
  foreach(s IN LISTS spans)
    string(REGEX REPLACE "^`(.*)`$" "\\1" s "${s}")
    list(APPEND names "${s}")
  endforeach()
  foreach(w IN LISTS words)
    string(REGEX REPLACE "[.]+$" "" w "${w}")
    list(APPEND names "bare:${w}")
  endforeach()

  foreach(name IN LISTS names)
    set(bare FALSE)
    if(name MATCHES "^bare:")
      set(bare TRUE)
      string(SUBSTRING "${name}" 5 -1 name)
    endif()
    if(name MATCHES "[ <>\"'(),=:$~]" OR name MATCHES "^[.]?[.]?/" OR name MATCHES "^build/")
      continue()
    endif()
    string(REGEX REPLACE "/+$" "" path "${name}")
    if(path STREQUAL "" OR path MATCHES "^[.][A-Za-z0-9]+$")
      continue()
    endif()
    set(check FALSE)
    if(path MATCHES "/" OR name MATCHES "/$")
      string(REGEX REPLACE "/.*" "" first "${path}")
      if((first MATCHES "^[A-Za-z0-9_.-]+$" AND (IS_DIRECTORY "${dir}/${first}" OR IS_DIRECTORY "${ROOT}/${first}"))
         OR path MATCHES "${source_ext}")
        set(check TRUE)
      endif()
    elseif(NOT bare AND path MATCHES "${source_ext}")
      set(check TRUE)
    endif()
    if(check)
      kv_name_exists("${dir}" "${path}" ok)
      if(NOT ok)
        string(APPEND found "\n  ${readme}: names ${name}, which does not exist")
      endif()
    endif()
  endforeach()

  # Every subfolder of the README's own folder is named.
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  foreach(e IN LISTS entries)
    if(NOT IS_DIRECTORY "${dir}/${e}" OR e MATCHES "${skipped_dirs}")
      continue()
    endif()
    string(FIND "${text}" "`${e}`" at_tick)
    string(FIND "${text}" "${e}/" at_slash)
    if(at_tick EQUAL -1 AND at_slash EQUAL -1)
      string(APPEND found "\n  ${readme}: does not name its subfolder ${e}/")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "READMEs against the tree:${found}")
endif()
message(STATUS "${n} READMEs name only what exists, and every subfolder")
