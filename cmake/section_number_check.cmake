# Run by ctest: fails when a source or prose file below ROOT cites an outside text: a numbered
# section (the capitalised section word or "section" with a dotted number, a section sign, a
# numbered piece), or a section named in words (the capitalised section word after "the" or
# another determiner, with a possessive, or before a verb such as "conflict"). The code says
# what it does and why; a reader has no such text to look anything up in. Program messages
# that number the pieces of a file, labels that end in the capitalised word, the CIF
# dictionary's section numbers, the word in lower case and longer words that begin with it
# pass (the patterns are in `cite` below).
# Build folders, .git and this file (which holds the section sign) are not read.
#   cmake -DROOT=<dir> -P section_number_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P section_number_check.cmake")
endif()
set(cite "([P]arts?|[Ss]ections?) [0-9]+[.][0-9]+|§|[Pp]iece[- ][0-9]")
string(APPEND cite "|(^|[^A-Za-z0-9_])[Tt]he [P]arts?([^A-Za-z0-9_]|$)|[P]arts?('|’)")
# A section named by what it is to the code ("its", "two", "their" and the like before the
# capitalised word) or by what it does ("conflict", "says", "has" after it).
string(APPEND cite "|(^|[^A-Za-z0-9_])([Ii]ts|[Tt]heir|[Tt]wo|[Ee]ach|[Aa]nother|[Oo]ther|[Ww]hose|[Tt]his|[Tt]hat"
                   "|[Tt]hese|[Tt]hose|[Bb]oth) [P]arts?([^A-Za-z0-9_]|$)"
                   "|[P]arts? (conflict|say|says|give|gives|ask|asks|has|have)([^A-Za-z0-9_]|$)")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}"
     "${ROOT}/*.cpp" "${ROOT}/*.h" "${ROOT}/*.md" "${ROOT}/*.txt" "${ROOT}/*.cmake" "${ROOT}/*.py"
     "${ROOT}/*.sh" "${ROOT}/*.f90" "${ROOT}/*.kres" "${ROOT}/scripts/*" "${ROOT}/tools/*" "${ROOT}/.ci/*")
set(found "")
set(n 0)
foreach(f IN LISTS files)
  if(f MATCHES "(^|/)(build[^/]*|\\.git)/" OR f STREQUAL "cmake/section_number_check.cmake")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  file(STRINGS "${ROOT}/${f}" hits ENCODING UTF-8 REGEX "${cite}")
  foreach(h IN LISTS hits)
    string(STRIP "${h}" h)
    string(APPEND found "\n  ${f}: ${h}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "outside text cited in the tree:${found}")
endif()
message(STATUS "${n} files cite no outside text")
