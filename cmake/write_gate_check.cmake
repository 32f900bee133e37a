# Run by ctest: fails when the code below ROOT writes a file around the write gate
# (runtime/loaded_files.h), the one place that refuses a write over a file the program has
# loaded. The runtime's writers ask the gate themselves (fio::AtomicFile and all that write
# through it, fio::AppendFile, os::copy_file, a started program's output file); every other
# write is found by what the code does:
#   - a file stream that can write (std::ofstream, std::fstream, their wide forms) opened on
#     a name: made with one, or a stream the file declares (a reference to one included)
#     given one by open();
#   - fopen or freopen with a mode that writes ("w", "a", "r+" and the like);
#   - a system open with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC or O_APPEND (a started program's
#     redirection included), or creat(); one with O_EXCL only makes a new file, replacing none;
#   - a Qt file (QFile, QSaveFile) opened WriteOnly, ReadWrite, Append or Truncate; a QBuffer
#     the file declares is memory;
#   - a Qt picture or page written to a name: save() of an image or a pixmap given one (not
#     the address of a QBuffer), a QPdfWriter made on one, a QImageWriter, a QSvgGenerator,
#     setOutputFileName(), a QSaveFile;
#   - a copy onto a name (std::filesystem::copy_file or copy, QFile::copy), a rename onto one
#     (rename, std::filesystem::rename, QFile::rename), a named file cut (truncate,
#     std::filesystem::resize_file).
# Such a write passes when the function that makes it asks the gate before it
# (fio::pass_write_gate; or check_write or check_write_over, whose refusal the function shows
# itself). The allow-list names each other one by its file and its function, with the reason
# it never replaces a file a program has loaded. Tests (folders named tests), the benchmarks,
# the test main of cmake/, build trees (the folders that hold a CMakeCache.txt) and .git are
# not read.
#   cmake -DROOT=<dir> -P write_gate_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P write_gate_check.cmake")
endif()

# "<file relative to ROOT>|<function>|<why its write replaces no loaded file>".
set(allowed
    "runtime/files.cpp|clean_up_slots|puts back, when a signal ends the program, the older output an atomic write replaced"
    "runtime/files.cpp|finish|puts back the older outputs of a failed run that the run guard kept"
    "runtime/files.cpp|AtomicFile::commit|renames into place the file that AtomicFile::open made after the gate"
    "runtime/files.cpp|NameLock::acquire|a hidden lock file of its own name beside the locked one"
    "runtime/process.cpp|add_redirections|its one caller, spawn, asks the gate for the output file first"
    "runtime/program_entry.cpp|open_closed_standard_descriptors|the null device, given for a standard stream the program was started without"
    "kit/tools/kresc.cpp|main|the resource compiler, run by the build: it writes the source it generates"
    "kit/core/script.cpp|KitLog::add|the kit's log copied for a test into the file KIT_LOG names, a line at a time"
    "kit/qt/player.cpp|Backend::play_step|the script player's screenshots and screen reports, in the folder KIT_SHOT_DIR names")

include("${CMAKE_CURRENT_LIST_DIR}/code_text.cmake")
set(id "[A-Za-z_][A-Za-z0-9_]*")
set(gate_call "(^|[^A-Za-z0-9_])(pass_write_gate|check_write|check_write_over) *\\(")
set(stream_type "(^|[^A-Za-z0-9_])(basic_)?w?o?fstream( *<[^<>]*>)?")
set(open_flags "(^|[^A-Za-z0-9_])O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)($|[^A-Za-z0-9_])")
set(qt_modes "(QIODevice|QIODeviceBase|QFile|QFileDevice|QSaveFile)::(OpenModeFlag::)?(WriteOnly|ReadWrite|Append|Truncate)")
# A file without one of these words writes nothing that the check looks at.
set(quick "ofstream|fstream|fopen|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|creat *[(]|WriteOnly|ReadWrite|Append|Truncate|save *[(]|QPdfWriter|QImageWriter|QSvgGenerator|setOutputFileName|QSaveFile|copy|rename|truncate|resize_file")

# kv_gate_code(<file> <var>): the file's code, comments, preprocessor lines and the insides of
# its literals left out, a literal that is an fopen mode that writes written @W; one statement
# a line (a closing brace begins one), [ and ] written ${lb} and ${rb}.
function(kv_gate_code path var)
  file(READ "${path}" t)
  set(t "\n${t}")
  string(REGEX REPLACE "R\"[(]([^)]|[)][^\"])*[)]\"" "\"\"" t "${t}")
  kv_code_escapes("${t}" t)
  string(REGEX REPLACE "${q0}[rbtxce]*[wa+][rwabtxce+,=]*${q1}" "@W" t "${t}")
  string(REGEX REPLACE "${q0}[^${q1}\n]*${q1}" "\"\"" t "${t}")
  kv_code_statements("${t}" t)
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_write_shape(<statement> <declared streams> <declared buffers> <var>): what the statement
# does that writes a file, or empty.
function(kv_write_shape s streams buffers var)
  set(shape "")
  set(buffer_arg "^ *& *(${buffers}) *$")
  if(s MATCHES "${stream_type} +[&*]? *${id} *[({] *[^ )}]" OR s MATCHES "${stream_type} *[({] *[^ )}]")
    set(shape "a file stream made on a name")
  elseif(streams AND s MATCHES "(^|[^A-Za-z0-9_])(${streams}) *(\\.|->) *open *\\(")
    set(shape "a file stream opened on a name")
  elseif(s MATCHES "(^|[^A-Za-z0-9_])f(re)?open *\\([^;]*@W")
    set(shape "fopen with a mode that writes")
  elseif(s MATCHES "${open_flags}" AND NOT s MATCHES "(^|[^A-Za-z0-9_])O_EXCL($|[^A-Za-z0-9_])")
    set(shape "a system open that writes")
  elseif(s MATCHES "(^|[^A-Za-z0-9_])creat *\\(")
    set(shape "creat")
  elseif(s MATCHES "(${id}) *(\\.|->) *open *\\([^;]*${qt_modes}")
    if(NOT buffers OR NOT CMAKE_MATCH_1 MATCHES "^(${buffers})$")
      set(shape "a Qt file opened to write")
    endif()
  elseif(s MATCHES "(^|[^A-Za-z0-9_])(QSaveFile|QImageWriter|QSvgGenerator)($|[^A-Za-z0-9_])"
         OR s MATCHES "setOutputFileName *\\(")
    set(shape "a Qt writer of a named file")
  elseif(s MATCHES "(\\.|->) *save *\\( *([^,)]+)")
    set(arg "${CMAKE_MATCH_2}")
    if(NOT buffers OR NOT arg MATCHES "${buffer_arg}")
      set(shape "a Qt picture saved to a name")
    endif()
  elseif(s MATCHES "QPdfWriter( +${id})? *[({] *([^,)}]+)")
    set(arg "${CMAKE_MATCH_2}")
    if(NOT buffers OR NOT arg MATCHES "${buffer_arg}")
      set(shape "a Qt page written to a name")
    endif()
  elseif(s MATCHES "(^|[^A-Za-z0-9_])((std::)?filesystem|fs)::copy(_file)? *\\(" OR s MATCHES "QFile::copy *\\(")
    set(shape "a copy onto a name")
  elseif(s MATCHES "(^|[^A-Za-z0-9_])rename *\\(")
    set(shape "a rename onto a name")
  elseif(s MATCHES "(^|[^A-Za-z0-9_:])(::)?truncate *\\(" OR s MATCHES "resize_file *\\(")
    set(shape "a named file cut")
  endif()
  set(${var} "${shape}" PARENT_SCOPE)
endfunction()

kv_source_files("${ROOT}" files)
list(FILTER files EXCLUDE REGEX "(^|/)tests/")
list(FILTER files EXCLUDE REGEX "^(bench|cmake)/")

set(found "")
set(n 0)
foreach(f IN LISTS files)
  math(EXPR n "${n} + 1")
  file(STRINGS "${ROOT}/${f}" any ENCODING UTF-8 LIMIT_COUNT 1 REGEX "${quick}")
  if(NOT any)
    continue()
  endif()
  kv_gate_code("${ROOT}/${f}" code)
  string(REPLACE "\n" ";" stmts "${code}")
  # The streams and the buffers the file declares, by name.
  string(REGEX MATCHALL "${stream_type} *[&*]? *${id}" decls "${code}")
  set(streams "")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE ".*[^A-Za-z0-9_](${id})$" "\\1" d " ${d}")
    list(APPEND streams "${d}")
  endforeach()
  string(REGEX MATCHALL "QBuffer +${id}" decls "${code}")
  set(buffers "")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE "^QBuffer +" "" d "${d}")
    list(APPEND buffers "${d}")
  endforeach()
  list(REMOVE_DUPLICATES streams)
  list(JOIN streams "|" streams)
  list(JOIN buffers "|" buffers)
  # Each statement read in its function: the function begins where a brace opens at no depth
  # of code (a namespace's, a class's or an enumeration's brace is no code), and whether it has
  # asked the gate is known statement by statement.
  set(kinds "")
  set(code_depth 0)
  set(function "")
  set(gated FALSE)
  foreach(s IN LISTS stmts)
    if(s MATCHES "^ *}")
      list(LENGTH kinds k)
      if(k GREATER 0)
        list(POP_BACK kinds kind)
        if(kind STREQUAL "code")
          math(EXPR code_depth "${code_depth} - 1")
        endif()
      endif()
      if(code_depth EQUAL 0)
        set(function "")
        set(gated FALSE)
      endif()
      string(REGEX REPLACE "^ *}" "" s "${s}")
    endif()
    # Each opening brace judged by the text before it, from the one before it on.
    string(REPLACE "{" ";" pieces "${s}")
    list(LENGTH pieces np)
    math(EXPR np "${np} - 2")
    if(np GREATER_EQUAL 0)
      foreach(i RANGE ${np})
        list(GET pieces ${i} pre)
        if(code_depth EQUAL 0 AND pre MATCHES "^[^(]*(namespace|class|struct|union|enum|extern *\"\")[^(]*$")
          list(APPEND kinds "scope")
          continue()
        endif()
        if(code_depth EQUAL 0)
          set(function "(file scope)")
          if(pre MATCHES "(~?${id}(::~?${id})*) *\\(")
            set(function "${CMAKE_MATCH_1}")
          endif()
          set(gated FALSE)
        endif()
        list(APPEND kinds "code")
        math(EXPR code_depth "${code_depth} + 1")
      endforeach()
    endif()
    if(s MATCHES "${gate_call}")
      set(gated TRUE)
    endif()
    kv_write_shape("${s}" "${streams}" "${buffers}" shape)
    if(shape STREQUAL "" OR gated)
      continue()
    endif()
    set(where "${function}")
    if(where STREQUAL "")
      set(where "(file scope)")
    endif()
    set(ok FALSE)
    foreach(a IN LISTS allowed)
      if(a MATCHES "^([^|]+)[|]([^|]+)[|]" AND CMAKE_MATCH_1 STREQUAL f AND CMAKE_MATCH_2 STREQUAL where)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      kv_shown_statement("${s}" shown)
      string(APPEND found "\n  ${f}: ${where}: ${shape}: ${shown}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "writes around the write gate (write through fio::AtomicFile, write_file_atomic, "
                      "fio::AppendFile or os::copy_file, or ask fio::pass_write_gate first; or name the write "
                      "and its reason in cmake/write_gate_check.cmake):${found}")
endif()
message(STATUS "${n} files write only through the write gate")
