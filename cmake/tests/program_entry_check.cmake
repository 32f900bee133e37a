# Every program's main goes through fio::program_entry, which opens /dev/null on a closed
# standard descriptor and ends a lack of memory with its message and status 1 from the first
# allocation on: a program whose main does not is named. Run with
#   cmake -DMAINS=<program>=<main source>,... -P program_entry_check.cmake
string(REPLACE "," ";" MAINS "${MAINS}")
set(missing "")
foreach(entry IN LISTS MAINS)
  string(REGEX REPLACE "^([^=]+)=(.*)$" "\\1" program "${entry}")
  string(REGEX REPLACE "^([^=]+)=(.*)$" "\\2" source "${entry}")
  file(READ "${source}" text)
  if(NOT text MATCHES "int main\\(int argc, char\\*\\* argv\\) {\n  return fio::program_entry\\(")
    list(APPEND missing "${program} (${source})")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "main does not begin with fio::program_entry in:\n  ${text}")
endif()
list(LENGTH MAINS count)
message(STATUS "the main of each of the ${count} programs goes through fio::program_entry")
