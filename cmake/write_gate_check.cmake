# Run by ctest: fails when the code below ROOT writes a file around the write gate
# (runtime/loaded_files.h), the one place that refuses a write over a file the program has
# loaded. The runtime's writers ask the gate themselves (fio::AtomicFile and all that write
# through it, fio::AppendFile, os::copy_file, a started program's output file); the writes
# this check finds by what the code does are these, each with the name it writes:
#   - a file stream that can write (std::ofstream, std::fstream, their wide and basic_ forms)
#     made on a name (declared with one, a temporary, new, make_unique or make_shared), or a
#     stream the file or its own header declares (a reference, a pointer or a smart pointer
#     to one included, one kept after an = that makes it: auto f =
#     std::make_unique<std::ofstream>(), or one declared auto and bound to such a stream or to
#     what a function gives that the file or its header declares with such a type, not auto:
#     auto& f = given, auto* f = &given, auto f = make_stream(), auto f = std::move(kept))
#     given a name by open(), through . or ->;
#   - a file buffer (std::filebuf, its wide and basic_ forms) the file or its own header
#     declares, or a stream's own (rdbuf()), opened with a mode that writes (out, app, trunc);
#   - fopen or freopen with a mode that writes ("w", "a", "r+" and the like);
#   - a system open (open, openat, a started program's redirection) with O_WRONLY, O_RDWR,
#     O_CREAT, O_TRUNC or O_APPEND, or creat(); one with O_EXCL only makes a new file,
#     replacing none; such flags outside an open, or in one whose name the check does not
#     find, are a write of no name, which no call of the gate lets pass;
#   - a Qt file (QFile, QSaveFile) opened WriteOnly, ReadWrite, Append or Truncate, through .
#     or ->: of the name it was made on in the function (declared, kept after an = that makes
#     it, or a member a constructor's initializer list makes) or given by setFileName() there;
#     a QBuffer the file declares is memory;
#   - a Qt picture or page written to a name: save() of an image or a pixmap, a QPdfWriter, a
#     QImageWriter or a QTextDocumentWriter made on one (a Qt file of the function, given
#     itself or by its address, stands for its name; a QBuffer for memory), setFileName() of a
#     QSvgGenerator, a QImageWriter or a QTextDocumentWriter the file declares or keeps after
#     an = that makes it, setOutputFileName() of a printer or of anything else;
#   - Qt settings kept in a named file: a QSettings made on a file name and a format (its
#     second argument), which writes the file back whenever it syncs a changed value;
#   - a copy onto a name: std::filesystem::copy_file or copy (by the full name, through a
#     namespace alias of it or of another such alias that the file or its own header
#     declares, or bare after using namespace std::filesystem or a using of the function),
#     QFile::copy(from, to) and a Qt file's copy(to);
#   - a rename onto a name: rename in each spelling (std::, ::, std::filesystem::, an alias,
#     QFile::, bare, a member's rename(to)) and renameat;
#   - a named file cut: truncate, std::filesystem::resize_file in each spelling,
#     QFile::resize(name, size) and a Qt file's resize(size).
# A stream, a QImageWriter, a QTextDocumentWriter, a QPdfWriter or a QSettings member that a
# constructor's initializer list makes on a name is made before the body can ask the gate:
# it is always a write around it (open it in the body, after the gate).
# Such a write passes when the function that makes it has asked the gate, before it, for the
# same name (fio::pass_write_gate; or check_write or check_write_over, whose refusal the
# function shows itself) and used the answer. The gate is fio's own: called fio::, or bare in a
# file that is in the namespace fio or uses it (using namespace fio; using fio::check_write);
# a member's call of its name, another namespace's, a bare call elsewhere, and a bare call of
# a name the file gives a variable (a lambda: auto check_write = ...) ask no gate. The answer
# is used when the call stands in a condition or is given to another call, or kept in a
# variable that a later statement reads (or that the condition it is declared in tests). An
# answer dropped (a statement of its own, after (void) or static_cast<void> or not) or
# returned keeps nothing after it from writing. Two names are
# the same when their text is, literals by what they hold, with blanks, this-> and the
# conversions between kinds of string left aside (c_str(), string(), toStdString(),
# QString::fromStdString, std::filesystem::path, qs and the like); a Qt file's name is also
# its fileName(). The allow-list names each other write by its file and its function, with
# the reason it never replaces a file a program has loaded; an entry that names no write
# (its function writes nothing the check sees, or is gone) fails the check as well.
# Each write is judged in the function that makes it: a function that writes asks the gate
# itself, however its callers have asked, and a call of a function that writes is no write.
# What the check cannot see: whether a caller asked the gate for the name before it called a
# function that writes (the runtime's writers ask it themselves); a name handed on through
# another variable (the gate asked for a, the write made on b = a) or changed between the
# gate and the write; whether an answer it sees used stops the write; a write that a library
# makes of a name it is given, but those listed above; a write a macro makes (preprocessor
# lines are not read); an fopen's, a file buffer's or a Qt file's open mode given through a
# variable; a stream, a file buffer, a Qt file, a writer or a QSettings declared in another
# file than the one that uses it and its own header (a function of another file that gives
# one included), named through a type alias or a template's parameter, or declared auto and
# bound otherwise than above (to an element of a container, auto& f = streams[k], or to what
# a function declared auto gives); a namespace alias declared elsewhere; a function or a
# parameter of the gate's name in a file that calls the gate bare (it is taken for the gate);
# a write through a descriptor or a FILE* (write, fwrite, ftruncate), which is judged where it
# was opened; a device a Qt writer opens itself, but a Qt file of the function; a copy into a
# folder, which is judged by the folder's name; a write added to a function that the
# allow-list names, since an entry lets every write of its function pass.
# Tests (folders named tests), the benchmarks, the tests' main and header in cmake/, build
# trees (the folders that hold a CMakeCache.txt) and .git are not read.
#   cmake -DROOT=<dir> -P write_gate_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P write_gate_check.cmake")
endif()

# "<file relative to ROOT>|<function>|<why its write replaces no loaded file>".
set(allowed
    "runtime/files.cpp|clean_up_slots|puts back, when a signal ends the program, the older output an atomic write replaced"
    "runtime/files.cpp|finish|puts back the older outputs of a failed run that the run guard kept"
    "runtime/files.cpp|put_in_place|renames into place the file that AtomicFile::open made after the gate (for commit)"
    "runtime/process.cpp|add_redirections|its one caller, spawn, asks the gate for the output file first"
    "runtime/program_entry.cpp|open_closed_standard_descriptors|the null device, given for a standard stream the program was started without"
    "kit/tools/kresc.cpp|main|the resource compiler, run by the build: it writes the source it generates"
    "kit/core/script.cpp|open_log_file|the kit's log copied for a test into the file KIT_LOG names, a line at a time"
    "kit/qt/player.cpp|Backend::play_step|the script player's screenshots and screen reports, in the folder KIT_SHOT_DIR names")

include("${CMAKE_CURRENT_LIST_DIR}/code_text.cmake")
string(ASCII 3 sep)
string(ASCII 7 semi)
set(id "[A-Za-z_][A-Za-z0-9_]*")
set(nw "(^|[^A-Za-z0-9_])")
# A free function's name: not a member's (. or ->) and not one of a namespace but std; bare,
# not one of any namespace.
set(free "(^|[^A-Za-z0-9_:.>])((std)?::)?")
set(bare "(^|[^A-Za-z0-9_:.>])")
# The gate's calls: fio::pass_write_gate and the gated writers' own checks.
set(gate_names "pass_write_gate|check_write|check_write_over")
set(gate_call "${nw}(${gate_names}) *\\(")
set(stream_core "(basic_)?w?o?fstream( *<[^<>]*>)?")
set(stream_type "${nw}${stream_core}")
set(filebuf_core "(basic_)?w?filebuf( *<[^<>]*>)?")
set(declared "( +| *[>*&]+ *)(${id})")
# What makes an object after the = that keeps it: new, a smart pointer's maker, or nothing (auto
# f = std::ofstream()); std:: may come before its type.
set(made_by "(new +|(::)?(std::)?make_(unique|shared) *< *)?((::)?std::)?")
# A Qt file made after the = that keeps it.
set(qt_file_made "= *${made_by}(QFile|QSaveFile)")
# A QSettings of a named file has a format second (QSettings::IniFormat); one of an
# organization has its application's name there, or its scope or format first.
set(settings_file "[Ff]ormat")
set(open_flags "${nw}O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)($|[^A-Za-z0-9_])")
set(qt_modes "(QIODevice|QIODeviceBase|QFile|QFileDevice|QSaveFile)::(OpenModeFlag::)?(WriteOnly|ReadWrite|Append|Truncate)")
# A file, or a statement, without one of these words writes nothing that the check looks at.
set(quick "ofstream|fstream|filebuf|fopen|open *[(]|O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|creat *[(]|WriteOnly|ReadWrite|Append|Truncate|save *[(]|QPdfWriter|QImageWriter|QTextDocumentWriter|QSettings|setFileName|setOutputFileName|copy|rename|truncate|resize")

# kv_gate_code(<file> <keep literals> <var>): the file's code, comments and preprocessor lines
# left out, a literal that is an fopen mode that writes written @W, each other literal
# written "" or, to keep literals apart, as the hexadecimal digits of what it holds (letters
# no pattern of the check is made of); one statement a line (a closing brace begins one), [
# and ] written ${lb} and ${rb}.
function(kv_gate_code path keep var)
  file(READ "${path}" t)
  set(t "\n${t}")
  string(REGEX REPLACE "R\"[(]([^)]|[)][^\"])*[)]\"" "\"\"" t "${t}")
  kv_code_escapes("${t}" t)
  string(REGEX REPLACE "${q0}[rbtxce]*[wa+][rwabtxce+,=]*${q1}" "@W" t "${t}")
  if(keep)
    string(REPLACE ";" "${semi}" t "${t}")
    string(REPLACE "[" "${lb}" t "${t}")
    string(REPLACE "]" "${rb}" t "${t}")
    string(REGEX MATCHALL "${q0}[^${q1}\n]*${q1}" literals "${t}")
    list(REMOVE_DUPLICATES literals)
    foreach(l IN LISTS literals)
      string(HEX "${l}" h)
      string(REPLACE "${l}" "\"${h}\"" t "${t}")
    endforeach()
    string(REPLACE "${semi}" ";" t "${t}")
  endif()
  string(REGEX REPLACE "${q0}[^${q1}\n]*${q1}" "\"\"" t "${t}")
  kv_code_statements("${t}" t)
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_names_declared(<code> <type pattern> <var>): the names the code declares of a type the
# pattern matches (a value, a reference, a pointer, a smart pointer's), or keeps after an = that
# makes one (auto f = std::make_unique<std::ofstream>(), auto w = QImageWriter()), joined by |.
function(kv_names_declared code type var)
  if(NOT code MATCHES "${type}")
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCHALL "${nw}${type}${declared}" decls "${code}")
  string(REGEX MATCHALL "${id} *= *${made_by}${type}( *[>({]|$|\n)" made "${code}")
  set(names "")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE ".*[^A-Za-z0-9_](${id})$" "\\1" d " ${d}")
    list(APPEND names "${d}")
  endforeach()
  foreach(m IN LISTS made)
    string(REGEX REPLACE " *=.*" "" m "${m}")
    list(APPEND names "${m}")
  endforeach()
  # A name declared auto and bound to one of them, or to what a function of them gives (its
  # declared name is the function's): auto& f = given, auto* f = &given, auto f = opened(),
  # auto f = std::move(kept), and a name bound so in turn.
  set(grown TRUE)
  while(grown AND NOT names STREQUAL "")
    set(grown FALSE)
    list(JOIN names "|" known)
    string(REGEX MATCHALL "${nw}auto *[&*]* *${id} *= *[*&]? *((std::)?move *\\( *)?(${id} *(::|\\.|->) *)*(${known}) *([()]|$|\n)"
           bound "${code}")
    foreach(b IN LISTS bound)
      string(REGEX REPLACE "^.*auto *[&*]* *(${id}) *=.*$" "\\1" b "${b}")
      if(NOT b IN_LIST names)
        list(APPEND names "${b}")
        set(grown TRUE)
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "|" names)
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

# kv_call_args(<text after an opening bracket> <args var> <rest var>): the arguments of the
# call (or braced list) that the text goes on with, split at the commas of its own depth, and
# the text after its closing bracket.
function(kv_call_args t args_var rest_var)
  string(REGEX MATCHALL "[(){},]|[^(){},]+" tokens "${t}")
  set(depth 0)
  set(args "")
  set(arg "")
  set(rest "")
  set(closed FALSE)
  foreach(k IN LISTS tokens)
    if(closed)
      string(APPEND rest "${k}")
    elseif(depth EQUAL 0 AND (k STREQUAL "," OR k MATCHES "^[)}]$"))
      string(STRIP "${arg}" arg)
      list(APPEND args "${arg}")
      set(arg "")
      if(NOT k STREQUAL ",")
        set(closed TRUE)
      endif()
    else()
      if(k MATCHES "^[({]$")
        math(EXPR depth "${depth} + 1")
      elseif(k MATCHES "^[)}]$")
        math(EXPR depth "${depth} - 1")
      endif()
      string(APPEND arg "${k}")
    endif()
  endforeach()
  # A list whose closing brace begins the next statement ends with the text.
  string(STRIP "${arg}" arg)
  if(NOT closed AND NOT arg STREQUAL "")
    list(APPEND args "${arg}")
  endif()
  set(${args_var} "${args}" PARENT_SCOPE)
  set(${rest_var} "${rest}" PARENT_SCOPE)
endfunction()

# kv_call_after(<statement> <pattern ending at an opening bracket> <args var>): the arguments
# of the first call the pattern finds in the statement (kv_call_args).
function(kv_call_after s pattern args_var)
  string(REGEX MATCH "${pattern}" m "${s}")
  string(FIND "${s}" "${m}" at)
  string(LENGTH "${m}" n)
  math(EXPR at "${at} + ${n}")
  string(SUBSTRING "${s}" ${at} -1 after)
  kv_call_args("${after}" args rest)
  set(${args_var} "${args}" PARENT_SCOPE)
endfunction()

# kv_name_key(<expression> <var>): the name an expression gives, as the check compares it:
# without blanks, this->, and the conversions between string kinds around it.
function(kv_name_key e var)
  string(REGEX REPLACE "[ \t]+" "" e "${e}")
  string(REGEX REPLACE "^this->" "" e "${e}")
  set(wrapper "^((std::)?(move|string|string_view)|QString(::fromStdString|::fromUtf8|::fromLocal8Bit)?|QFile::(encodeName|decodeName)|(std::filesystem::|fs::)?path|qs|ss|to_qstring|to_utf8|mixed_to_utf8)\\(.*\\)$")
  foreach(i RANGE 8)
    set(before "${e}")
    string(REGEX REPLACE "[.](c_str|string|native|u8string|generic_string|toStdString|toLocal8Bit|toUtf8|constData|data)[(][)]$" "" e "${e}")
    if(e MATCHES "${wrapper}")
      string(REGEX REPLACE "^[A-Za-z_:]+[(](.*)[)]$" "\\1" inner "${e}")
      kv_call_args("${inner})" parts rest)
      list(LENGTH parts n)
      if(n EQUAL 1 AND rest STREQUAL "")
        set(e "${inner}")
      endif()
    endif()
    if(e STREQUAL before)
      break()
    endif()
  endforeach()
  set(${var} "${e}" PARENT_SCOPE)
endfunction()

# kv_device_or_name(<argument> <target var> <object var>): what a picture or a page is written
# to: memory (a QBuffer of the file: both empty), a Qt file of the function given by its
# address or itself (its object), or a name.
function(kv_device_or_name a target_var object_var)
  set(target "${a}")
  set(object "")
  string(REGEX REPLACE "^ *& *" "" device "${a}")
  if(NOT buffers STREQUAL "" AND device MATCHES "^(${buffers})$")
    set(target "")
  elseif(NOT qfiles STREQUAL "" AND device MATCHES "^(${qfiles})$")
    set(target "")
    set(object "${device}")
  endif()
  set(${target_var} "${target}" PARENT_SCOPE)
  set(${object_var} "${object}" PARENT_SCOPE)
endfunction()

# kv_shape_target(): in kv_write_shape, the name the call of the shape (call) gives at its
# argument pick (0: the last of a member's copy(to) or rename(to) and of rename(from, to)), a
# picture's or a page's device taken for a Qt file or memory; no shape for a stream made on
# no name or a picture made in memory.
macro(kv_shape_target)
  if(NOT call STREQUAL "")
    kv_call_after("${s}" "${call}" args)
    list(LENGTH args n)
    if(pick EQUAL 0)
      # The last name: a member's rename(to) or copy(to), or rename(from, to).
      set(pick 1)
      if(n GREATER 1)
        set(pick 2)
      endif()
    endif()
    if(n GREATER_EQUAL pick)
      math(EXPR i "${pick} - 1")
      list(GET args ${i} target)
    endif()
    if(shape MATCHES "^a Qt (picture|page|writer)")
      kv_device_or_name("${target}" target object)
      if(target STREQUAL "" AND object STREQUAL "")
        set(shape "")
      endif()
    elseif(shape MATCHES "^a file stream made" AND target STREQUAL "")
      set(shape "")
    endif()
  endif()
endmacro()

# kv_write_shape(<statement> <shape var> <target var> <object var>): what the statement does
# that writes a file, or empty; the expression of the name it writes (empty when unseen), or
# the Qt file whose name it writes. Reads the file's declared streams, Qt files, buffers,
# writers, file buffers and filesystem spellings (streams, qfiles, buffers, writers,
# buffer_open, fs_name, fs_bare).
function(kv_write_shape s shape_var target_var object_var)
  set(shape "")
  set(target "")
  set(object "")
  set(pick 1)
  set(call "")
  if(s MATCHES "${stream_type} +[&*]? *${id} *[({]")
    set(shape "a file stream made on a name")
    set(call "${stream_type} +[&*]? *${id} *[({]")
  elseif(s MATCHES "${stream_type} *[({]")
    set(shape "a file stream made on a name")
    set(call "${stream_type} *[({]")
  elseif(s MATCHES "make_(unique|shared) *<[^<>]*${stream_type} *> *[(]")
    set(shape "a file stream made on a name")
    set(call "make_(unique|shared) *<[^<>]*${stream_type} *> *[(]")
  elseif(NOT streams STREQUAL "" AND s MATCHES "${nw}(${streams}) *(\\.|->) *open *\\(")
    set(shape "a file stream opened on a name")
    set(call "${nw}(${streams}) *(\\.|->) *open *\\(")
  elseif(s MATCHES "${buffer_open}")
    # A file buffer's open writes by its mode: out, app or trunc.
    kv_call_after("${s}" "${buffer_open}" args)
    list(LENGTH args n)
    if(n GREATER 1)
      list(GET args 1 mode)
      if(mode MATCHES "${nw}(out|app|trunc)($|[^A-Za-z0-9_])")
        set(shape "a file buffer opened to write")
        list(GET args 0 target)
      endif()
    endif()
  elseif(s MATCHES "${free}f(re)?open(64)? *\\([^;]*@W")
    set(shape "fopen with a mode that writes")
    set(call "${free}f(re)?open(64)? *\\(")
  elseif(s MATCHES "${open_flags}" AND NOT s MATCHES "${nw}O_EXCL($|[^A-Za-z0-9_])")
    set(shape "a system open that writes")
    if(s MATCHES "${free}open(64)? *\\(")
      set(call "${free}open(64)? *\\(")
    elseif(s MATCHES "${free}openat(64)? *\\(")
      set(call "${free}openat(64)? *\\(")
      set(pick 2)
    elseif(s MATCHES "${free}posix_spawn_file_actions_addopen *\\(")
      set(call "${free}posix_spawn_file_actions_addopen *\\(")
      set(pick 3)
    endif()
  elseif(s MATCHES "${free}creat *\\(")
    set(shape "creat")
    set(call "${free}creat *\\(")
  elseif(s MATCHES "(\\.|->) *open *\\([^;]*${qt_modes}")
    # The file whose name it writes, when it is named; a QBuffer is memory.
    if(s MATCHES "(${id}) *(\\.|->) *open *\\([^;]*${qt_modes}")
      set(object "${CMAKE_MATCH_1}")
    endif()
    if(buffers STREQUAL "" OR NOT object MATCHES "^(${buffers})$")
      set(shape "a Qt file opened to write")
    endif()
  elseif(s MATCHES "setOutputFileName *\\(")
    set(shape "a Qt writer of a named file")
    set(call "setOutputFileName *\\(")
  elseif(NOT writers STREQUAL "" AND s MATCHES "${nw}(${writers}) *(\\.|->) *setFileName *\\(")
    set(shape "a Qt writer of a named file")
    set(call "${nw}(${writers}) *(\\.|->) *setFileName *\\(")
  elseif(s MATCHES "${nw}(QImageWriter|QTextDocumentWriter)( +${id}| *>)? *[({] *[^ )}]")
    set(shape "a Qt writer of a named file")
    set(call "${nw}(QImageWriter|QTextDocumentWriter)( +${id}| *>)? *[({]")
  elseif(s MATCHES "(\\.|->) *save *\\( *[^ )]")
    set(shape "a Qt picture saved to a name")
    set(call "(\\.|->) *save *\\(")
  elseif(s MATCHES "${nw}QPdfWriter( +${id}| *>)? *[({] *[^ )}]")
    set(shape "a Qt page written to a name")
    set(call "${nw}QPdfWriter( +${id}| *>)? *[({]")
  elseif(s MATCHES "${nw}QSettings( +${id}| *>)? *[({] *[^ )}]")
    kv_call_after("${s}" "${nw}QSettings( +${id}| *>)? *[({]" args)
    list(LENGTH args n)
    if(n GREATER 1)
      list(GET args 0 first)
      list(GET args 1 second)
      if(second MATCHES "${settings_file}" AND NOT first MATCHES "Format|Scope")
        set(shape "Qt settings kept in a named file")
        set(target "${first}")
      endif()
    endif()
  elseif(s MATCHES "(${fs_name})::copy(_file)? *\\(")
    set(shape "a copy onto a name")
    set(call "(${fs_name})::copy(_file)? *\\(")
    set(pick 2)
  elseif(fs_bare AND s MATCHES "${bare}copy(_file)? *\\(")
    set(shape "a copy onto a name")
    set(call "${bare}copy(_file)? *\\(")
    set(pick 2)
  elseif(s MATCHES "${nw}QFile *:: *copy *\\(")
    set(shape "a copy onto a name")
    set(call "${nw}QFile *:: *copy *\\(")
    set(pick 2)
  elseif(NOT qfiles STREQUAL "" AND s MATCHES "${nw}(${qfiles}) *(\\.|->) *copy *\\(")
    set(shape "a copy onto a name")
    set(call "${nw}(${qfiles}) *(\\.|->) *copy *\\(")
    set(pick 0)
  elseif(s MATCHES "${nw}rename *\\(")
    set(shape "a rename onto a name")
    set(call "${nw}rename *\\(")
    set(pick 0)
  elseif(s MATCHES "${free}renameat2? *\\(")
    set(shape "a rename onto a name")
    set(call "${free}renameat2? *\\(")
    set(pick 4)
  elseif(s MATCHES "${free}truncate *\\(")
    set(shape "a named file cut")
    set(call "${free}truncate *\\(")
  elseif(s MATCHES "(${fs_name})::resize_file *\\(" OR (fs_bare AND s MATCHES "${bare}resize_file *\\("))
    set(shape "a named file cut")
    set(call "${nw}resize_file *\\(")
  elseif(s MATCHES "${nw}QFile *:: *resize *\\(")
    set(shape "a named file cut")
    set(call "${nw}QFile *:: *resize *\\(")
  elseif(NOT qfiles STREQUAL "" AND s MATCHES "${nw}(${qfiles}) *(\\.|->) *resize *\\(")
    set(shape "a named file cut")
    set(object "${CMAKE_MATCH_2}")
  endif()
  kv_shape_target()
  set(${shape_var} "${shape}" PARENT_SCOPE)
  set(${target_var} "${target}" PARENT_SCOPE)
  set(${object_var} "${object}" PARENT_SCOPE)
endfunction()

# kv_gate_answers(<statement> <gated var> <waiting var>): the names the statement's calls of
# the gate ask for, added to the gated names (keys) when the answer is used there, or to the
# waiting ones ("<variable><sep><key>") when it is kept in a variable a later statement must
# read.
function(kv_gate_answers s gated_var waiting_var)
  set(gated "${${gated_var}}")
  set(waiting "${${waiting_var}}")
  while(s MATCHES "^(.*[^A-Za-z0-9_]|)(${gate_names}) *\\((.*)$")
    set(before "${CMAKE_MATCH_1}")
    set(called "${CMAKE_MATCH_2}")
    kv_call_args("${CMAKE_MATCH_3}" args rest)
    set(s "${before}")
    if(args STREQUAL "")
      continue()
    endif()
    # The gate is fio's: named fio::, or bare where the file is in fio or uses it, unless the
    # file gives a variable (a lambda) that name; a member's call or another namespace's is none.
    if(before MATCHES "(^|[^A-Za-z0-9_:])(::)?fio *:: *$")
    elseif(before MATCHES "(\\.|->|::) *$" OR NOT gate_bare OR called IN_LIST gate_shadowed)
      continue()
    endif()
    list(GET args 0 name)
    kv_name_key("${name}" key)
    # What the call stands in, from the brace before it on.
    string(REGEX REPLACE ".*[{}]" "" before "${before}")
    string(REGEX REPLACE "(${id} *:: *)+$" "" before "${before}")
    if(before MATCHES "static_cast *< *void *> *\\( *$")
      continue()
    endif()
    string(REGEX REPLACE "[^(]" "" opened "${before}")
    string(REGEX REPLACE "[^)]" "" closed "${before}")
    string(LENGTH "${opened}" opened)
    string(LENGTH "${closed}" closed)
    if(before MATCHES "${nw}(co_)?return($|[^A-Za-z0-9_])")
      # Given to the caller: the statements after it are not kept from writing.
      continue()
    elseif(before MATCHES "${nw}(${id}) *= *$")
      # Kept: the variable must be read afterwards, or be the condition it is declared in.
      set(kept "${CMAKE_MATCH_2}")
      if(opened GREATER closed AND rest MATCHES "^ *\\)")
        list(APPEND gated "${key}")
      else()
        list(APPEND waiting "${kept}${sep}${key}")
      endif()
    elseif(opened GREATER closed)
      # In a condition or given to a call; a statement of its own (after a (void) or not)
      # drops the answer.
      list(APPEND gated "${key}")
    endif()
  endwhile()
  set(${gated_var} "${gated}" PARENT_SCOPE)
  set(${waiting_var} "${waiting}" PARENT_SCOPE)
endfunction()

# kv_filesystem_spellings(): in kv_file_writes, the spellings of std::filesystem the file and
# its own header give: its names, and each namespace alias of it or of one of its aliases
# (namespace one = std::filesystem; namespace two = one;): the pattern fs_name, which a ::
# follows in a call; and whether a using lets copy, copy_file or resize_file be called bare
# (fs_bare).
macro(kv_filesystem_spellings)
  set(fs_names "(::)?std::(experimental::)?filesystem")
  set(fs_aliases "")
  string(REGEX MATCHALL "namespace +${id} *= *(::)?${id}(::${id})*" aliases "${declaring}")
  set(grown TRUE)
  while(grown)
    set(grown FALSE)
    foreach(a IN LISTS aliases)
      string(REGEX REPLACE "^namespace +(${id}) *= *(::)?" "" target "${a}")
      string(REGEX REPLACE "^namespace +(${id}).*" "\\1" alias "${a}")
      if(NOT alias IN_LIST fs_aliases AND (target MATCHES "^std::(experimental::)?filesystem$" OR target IN_LIST fs_aliases))
        list(APPEND fs_aliases "${alias}")
        set(grown TRUE)
      endif()
    endforeach()
  endwhile()
  set(fs_name "${nw}(::)?(std::)?(experimental::)?filesystem")
  foreach(a IN LISTS fs_aliases)
    string(APPEND fs_name "|${nw}${a}")
    string(APPEND fs_names "|${a}")
  endforeach()
  set(fs_bare FALSE)
  if(declaring MATCHES "${nw}using +namespace +(${fs_names}) *($|\n)")
    set(fs_bare TRUE)
  elseif(declaring MATCHES "${nw}using +(${fs_names})::(copy|copy_file|resize_file) *($|\n)")
    set(fs_bare TRUE)
  endif()
endmacro()

# kv_gate_spellings(): in kv_file_writes, whether the file calls the gate bare (gate_bare): it
# is in the namespace fio or uses it or the gate's function; and the gate's names the file
# gives a variable of its own (a lambda: auto check_write = ...), which are then no gate when
# called bare (gate_shadowed).
macro(kv_gate_spellings)
  set(gate_bare FALSE)
  if(declaring MATCHES "${nw}namespace +(::)?fio *(::|[{])" OR declaring MATCHES "${nw}using +namespace +(::)?fio *($|\n)"
     OR declaring MATCHES "${nw}using +(::)?fio *:: *(${gate_names}) *($|\n)")
    set(gate_bare TRUE)
  endif()
  string(REGEX MATCHALL "${nw}(${gate_names}) *=[^=]" gate_shadowed "${code}")
  list(TRANSFORM gate_shadowed REPLACE "^.*(${gate_names}) *=.*$" "\\1")
endmacro()

# kv_file_writes(<file relative to ROOT> <found var> <used var>): the writes of the file around
# the gate, as the check's message lists them; the allow-list's entries that let one pass are
# added to the used ones.
function(kv_file_writes f found_var used_var)
  set(used "${${used_var}}")
  set(found "")
  file(STRINGS "${ROOT}/${f}" asks ENCODING UTF-8 LIMIT_COUNT 1 REGEX "${gate_call}")
  if(asks)
    set(asks TRUE)
  endif()
  kv_gate_code("${ROOT}/${f}" "${asks}" code)
  # What the file and its own header declare: streams, Qt files, buffers, writers, and the
  # spellings of std::filesystem.
  set(declaring "${code}")
  string(REGEX REPLACE "[.][^./]*$" ".h" header "${f}")
  if(NOT header STREQUAL f AND EXISTS "${ROOT}/${header}")
    kv_gate_code("${ROOT}/${header}" "" more)
    string(APPEND declaring "\n${more}")
  endif()
  kv_names_declared("${declaring}" "${stream_core}" streams)
  kv_names_declared("${declaring}" "${filebuf_core}" filebufs)
  kv_names_declared("${declaring}" "(QFile|QSaveFile)" qfiles)
  kv_names_declared("${declaring}" "QBuffer" buffers)
  kv_names_declared("${declaring}" "(QSvgGenerator|QImageWriter|QTextDocumentWriter)" writers)
  kv_names_declared("${declaring}" "(QImageWriter|QTextDocumentWriter)" init_writers)
  kv_names_declared("${declaring}" "QPdfWriter" pdf_writers)
  kv_names_declared("${declaring}" "QSettings" settings)
  # A file buffer's open: of a buffer the file declares, or of a stream's own (rdbuf()).
  set(buffer_open "rdbuf *\\( *\\) *(\\.|->) *open *\\(")
  if(NOT filebufs STREQUAL "")
    set(buffer_open "(${nw}(${filebufs}) *|rdbuf *\\( *\\) *)(\\.|->) *open *\\(")
  endif()
  kv_filesystem_spellings()
  kv_gate_spellings()
  string(REPLACE "\n" ";" stmts "${code}")
  # Each statement read in its function: the function begins where a brace opens at no depth
  # of code (a namespace's, a class's or an enumeration's brace is no code, nor one of a
  # constructor's initializer list); the names it has asked the gate for, and the names of its
  # Qt files, are known statement by statement.
  set(kinds "")
  set(code_depth 0)
  set(function "(file scope)")
  set(gated "")
  set(waiting "")
  set(objects "")
  set(in_init FALSE)
  set(init "")
  foreach(s IN LISTS stmts)
    kv_statement_braces()
    if(NOT waiting STREQUAL "" OR s MATCHES "gate|check_write|QFile|QSaveFile|setFileName")
      kv_statement_reads()
    endif()
    if(NOT s MATCHES "${quick}")
      continue()
    endif()
    kv_write_shape("${s}" shape target object)
    if(shape STREQUAL "")
      continue()
    endif()
    kv_write_passes(passes)
    if(NOT passes)
      kv_shown_statement("${s}" shown)
      kv_write_found()
    endif()
  endforeach()
  set(${found_var} "${found}" PARENT_SCOPE)
  set(${used_var} "${used}" PARENT_SCOPE)
endfunction()

# kv_write_found(): in kv_file_writes, the write of the function (its shape, the statement as
# shown) let pass by an entry of the allow-list, which is then used, or found.
macro(kv_write_found)
  set(ok FALSE)
  foreach(a IN LISTS allowed)
    if(a MATCHES "^([^|]+)[|]([^|]+)[|]" AND CMAKE_MATCH_1 STREQUAL f AND CMAKE_MATCH_2 STREQUAL function)
      set(ok TRUE)
      list(APPEND used "${a}")
    endif()
  endforeach()
  if(NOT ok)
    string(APPEND found "\n  ${f}: ${function}: ${shape}: ${shown}")
  endif()
endmacro()

# kv_statement_braces(): in kv_file_writes, the braces of the statement s: a closing one that
# begins it, then each opening one judged by the text before it, from the one before it on. A
# function begins at an opening brace at no depth of code; a constructor's initializer list
# is read from its colon to its body's brace (the braces of a member's initializer belong to
# the list) and its writes judged there, before the body could ask the gate.
macro(kv_statement_braces)
  if(s MATCHES "^ *}")
    set(kind "")
    list(LENGTH kinds k)
    if(k GREATER 0)
      list(POP_BACK kinds kind)
      if(kind STREQUAL "code")
        math(EXPR code_depth "${code_depth} - 1")
      endif()
    endif()
    string(REGEX REPLACE "^ *}" "" s "${s}")
    if(kind STREQUAL "init")
      string(APPEND init "}")
    elseif(code_depth EQUAL 0)
      set(function "(file scope)")
      set(gated "")
      set(waiting "")
      set(objects "")
    endif()
  endif()
  string(REPLACE "{" ";" pieces "${s}")
  list(LENGTH pieces np)
  math(EXPR np "${np} - 2")
  if(np GREATER_EQUAL 0)
    foreach(i RANGE ${np})
      list(GET pieces ${i} pre)
      if(in_init)
        string(APPEND init "${pre}")
        kv_init_brace()
        continue()
      endif()
      # A block of extern "C" is a scope too: its literal stands as hex digits in a file that
      # calls the gate (where literals are compared), else emptied.
      if(code_depth EQUAL 0 AND pre MATCHES "^[^(]*(namespace|class|struct|union|enum|extern *\"[0-9a-f]*\")[^(]*$")
        list(APPEND kinds "scope")
        continue()
      endif()
      if(code_depth EQUAL 0)
        set(function "(file scope)")
        if(pre MATCHES "(~?${id}(::~?${id})*) *\\(")
          set(function "${CMAKE_MATCH_1}")
        endif()
        set(gated "")
        set(waiting "")
        set(objects "")
        # A constructor's initializer list: from the colon after its parameters.
        string(REGEX MATCH "\\) *((const|noexcept|override|final) *)*:[^:]" colon "${pre}")
        if(NOT colon STREQUAL "")
          string(FIND "${pre}" "${colon}" at)
          string(LENGTH "${colon}" n)
          math(EXPR at "${at} + ${n} - 1")
          string(SUBSTRING "${pre}" ${at} -1 init)
          set(in_init TRUE)
          kv_init_brace()
          continue()
        endif()
      endif()
      list(APPEND kinds "code")
      math(EXPR code_depth "${code_depth} + 1")
    endforeach()
  endif()
  if(in_init)
    list(GET pieces -1 last)
    string(APPEND init "${last}")
  endif()
endmacro()

# kv_init_brace(): in kv_statement_braces, an opening brace met in a constructor's initializer
# list (init, the text before it): one of a member's braced initializer (after the member's
# name or type, inside another one or inside a bracket), or the body's, which ends the list
# and begins the function.
macro(kv_init_brace)
  string(REGEX REPLACE "[^(]" "" opened "${init}")
  string(REGEX REPLACE "[^)]" "" closed "${init}")
  string(LENGTH "${opened}" opened)
  string(LENGTH "${closed}" closed)
  set(top "")
  list(LENGTH kinds k)
  if(k GREATER 0)
    list(GET kinds -1 top)
  endif()
  if(top STREQUAL "init" OR NOT opened EQUAL closed OR init MATCHES "[A-Za-z0-9_>] *$")
    list(APPEND kinds "init")
    string(APPEND init "{")
  else()
    set(in_init FALSE)
    kv_init_writes()
    list(APPEND kinds "code")
    math(EXPR code_depth "${code_depth} + 1")
  endif()
endmacro()

# kv_init_writes(): in kv_init_brace, the members of the file's streams, Qt writers and
# settings that the initializer list (init) makes on a name, each a write found (made before
# the body could ask the gate); the names given to the file's Qt files are known to the body.
macro(kv_init_writes)
  foreach(member_kind IN ITEMS streams init_writers pdf_writers settings qfiles)
    set(members "${${member_kind}}")
    if(members STREQUAL "")
      continue()
    endif()
    set(rest "${init}")
    while(rest MATCHES "(^|[^A-Za-z0-9_:.>])(${members}) *[({](.*)$")
      set(member "${CMAKE_MATCH_2}")
      kv_call_args("${CMAKE_MATCH_3}" args rest)
      kv_init_write_shape()
      if(NOT shape STREQUAL "")
        kv_shown_statement(": ${init}" shown)
        kv_write_found()
      endif()
    endwhile()
  endforeach()
endmacro()

# kv_init_write_shape(): in kv_init_writes, what the member of the kind made with the arguments
# (args) writes: the shape, or empty; a Qt file's name is kept for its object instead.
macro(kv_init_write_shape)
  set(shape "")
  list(LENGTH args n)
  set(first "")
  if(n GREATER 0)
    list(GET args 0 first)
  endif()
  if(first STREQUAL "")
    # Made on no name.
  elseif(member_kind STREQUAL "streams")
    set(shape "a file stream made on a name")
  elseif(member_kind STREQUAL "qfiles")
    kv_name_key("${first}" key)
    list(APPEND objects "${member}${sep}${key}")
  elseif(member_kind STREQUAL "settings")
    if(n GREATER 1)
      list(GET args 1 second)
      if(second MATCHES "${settings_file}" AND NOT first MATCHES "Format|Scope")
        set(shape "Qt settings kept in a named file")
      endif()
    endif()
  else()
    kv_device_or_name("${first}" target object)
    if(NOT target STREQUAL "" OR NOT object STREQUAL "")
      set(shape "a Qt writer of a named file")
      if(member_kind STREQUAL "pdf_writers")
        set(shape "a Qt page written to a name")
      endif()
    endif()
  endif()
endmacro()

# kv_statement_reads(): in kv_file_writes, what the statement s tells of the function: the
# variables it reads that kept an answer of the gate, the gate's answers it uses or keeps, and
# the names it gives its Qt files.
macro(kv_statement_reads)
  set(still "")
  foreach(w IN LISTS waiting)
    string(REPLACE "${sep}" ";" w "${w}")
    list(GET w 0 kept)
    list(GET w 1 key)
    if(s MATCHES "${nw}${kept}($|[^A-Za-z0-9_])")
      list(APPEND gated "${key}")
    else()
      list(APPEND still "${kept}${sep}${key}")
    endif()
  endforeach()
  set(waiting "${still}")
  if(s MATCHES "${gate_call}")
    kv_gate_answers("${s}" gated waiting)
  endif()
  set(named_call "")
  if(s MATCHES "${nw}(QFile|QSaveFile) +[*&]? *(${id}) *[({]")
    set(named "${CMAKE_MATCH_3}")
    set(named_call "${nw}(QFile|QSaveFile) +[*&]? *${id} *[({]")
  elseif(s MATCHES "(${id}) *${qt_file_made} *>? *[({]")
    set(named "${CMAKE_MATCH_1}")
    set(named_call "${qt_file_made} *>? *[({]")
  elseif(s MATCHES "(${id}) *(\\.|->) *setFileName *\\(")
    set(named "${CMAKE_MATCH_1}")
    set(named_call "(\\.|->) *setFileName *\\(")
  endif()
  if(named_call)
    kv_call_after("${s}" "${named_call}" args)
    if(NOT args STREQUAL "")
      list(GET args 0 name)
      kv_name_key("${name}" key)
      list(APPEND objects "${named}${sep}${key}")
    endif()
  endif()
endmacro()

# kv_write_passes(<var>): in kv_file_writes, whether the write of the statement (its target,
# or its Qt file object) is of a name the function has asked the gate for and used the answer.
macro(kv_write_passes var)
  set(${var} FALSE)
  set(keys "")
  if(NOT object STREQUAL "")
    list(APPEND keys "${object}.fileName()" "${object}->fileName()")
    foreach(o IN LISTS objects)
      string(REPLACE "${sep}" ";" o "${o}")
      list(GET o 0 o_name)
      if(o_name STREQUAL object)
        list(GET o 1 key)
        list(APPEND keys "${key}")
      endif()
    endforeach()
  elseif(NOT target STREQUAL "")
    kv_name_key("${target}" key)
    list(APPEND keys "${key}")
  endif()
  foreach(k IN LISTS keys)
    if(NOT k STREQUAL "" AND k IN_LIST gated)
      set(${var} TRUE)
    endif()
  endforeach()
endmacro()

kv_source_files("${ROOT}" files)
list(FILTER files EXCLUDE REGEX "(^|/)tests/")
list(FILTER files EXCLUDE REGEX "^(bench|cmake)/")

set(found "")
set(used "")
set(n 0)
foreach(f IN LISTS files)
  math(EXPR n "${n} + 1")
  file(STRINGS "${ROOT}/${f}" any ENCODING UTF-8 LIMIT_COUNT 1 REGEX "${quick}")
  # A constructor's initializer list may make a writer its own header declares.
  string(REGEX REPLACE "[.][^./]*$" ".h" header "${f}")
  if(NOT any AND NOT header STREQUAL f AND EXISTS "${ROOT}/${header}")
    file(STRINGS "${ROOT}/${header}" any ENCODING UTF-8 LIMIT_COUNT 1 REGEX "${quick}")
  endif()
  if(any)
    kv_file_writes("${f}" writes used)
    string(APPEND found "${writes}")
  endif()
endforeach()
set(stale "")
foreach(a IN LISTS allowed)
  if(NOT a IN_LIST used)
    string(REGEX REPLACE "^([^|]+)[|]([^|]+)[|].*" "\\1: \\2" a "${a}")
    string(APPEND stale "\n  ${a}")
  endif()
endforeach()
if(found)
  message(SEND_ERROR "writes around the write gate (write through fio::AtomicFile, write_file_atomic, "
                     "fio::AppendFile or os::copy_file, or ask fio::pass_write_gate first for the name "
                     "written and act on its refusal; or name the write and its reason in "
                     "cmake/write_gate_check.cmake):${found}")
endif()
if(stale)
  message(SEND_ERROR "allow-list entries that name no write (take them out of "
                     "cmake/write_gate_check.cmake):${stale}")
endif()
if(found OR stale)
  return()
endif()
message(STATUS "${n} files write only through the write gate")
