# Run by ctest: fails when a source file below ROOT keeps a file or folder name in a
# fixed-width text. Such a text cuts a longer name, so a file that exists is missed or one is
# written under a wrong name; a name is held whole (fio::PathText or std::string).
#
# The fixed-width texts are fio::FStr<N>, std::array<char, N>, sized char arrays (also written
# "char out_dir [256]") and every alias of one of them (using Text = fio::FStr<256>, typedef,
# an alias of an alias), wherever a declaration sits: several names after one type, a name on
# the line after its type, parameters, elements of a container of such texts, functions that
# return one. Such a text is named when
#   - its name says it holds a file or folder name: one of its words (snake_case or
#     CamelCase) ends in file, dir, directory, path, folder or name (and their plurals; not
#     "profile"), begins with file, fich, folder or path, or is fil, job, out or output (also
#     jobname, outfile, outdir and the like); or
#   - what it holds says so, in the block that declares it: it is given a path-making value
#     (a text joined with "/", a routine or a text whose name speaks of a folder, a path or a
#     file name, a PathText, a std::filesystem path, argv), it is handed to such a routine,
#     a file is opened under it, or it is given to a text named for a file or a folder; a
#     header's text given such a value as a member anywhere ("p.bare = folder + name") too.
#     A message or a title that quotes a name (a literal with a blank joined to it) is none.
# A separator's name ("Path_Sep", "Dir_Separator") names no path. The allow-list below names
# each fixed-width text that a file's layout or its meaning justifies, with the reason; where
# a layout fixes a name's width the code refuses a longer name, never cuts it. Build trees
# (the folders that hold a CMakeCache.txt) and .git are not read.
#   cmake -DROOT=<dir> -P path_field_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P path_field_check.cmake")
endif()

# "<file relative to ROOT>|<names, blank-separated>|<why their width is fixed>", by file: the
# widths a file's layout or a record fixes (a longer name is refused there, never cut), and
# the texts whose name says "name", "out" or "job" but that hold no file's name.
set(allowed
    "runtime/files.cpp|path|a slot the signal handler reads without allocating; a longer name is left out of the table, never cut"
    "runtime/files.cpp|target|the second name of the same slot, left out the same way"
    "runtime/process.cpp|buf|readlink's buffer of the system's own limit for a path (4096); for a longer folder the getcwd buffer beside it gives the current folder as a dot, never a cut name"
    "runtime/tests/core_test.cpp|name|a test of the fixed texts' own cutting and padding"
    "runtime/tests/format_api_test.cpp|name|a test of reading into a fixed text"
    "runtime/tests/list_cases_test.cpp|name|a test of list reading into a fixed text"
    # Kv2k's records: the engine's pattern and phase records are copied and compared byte for
    # byte, so their texts keep the control file's 512 characters, and the reader refuses a
    # longer name (pcr_name_fits) instead of cutting it.
    "refinement/state/kv_model.h|Spr_File_Name Histogram_File_Name Hkl_File_Name|a control-file line's 512 characters in a record copied byte for byte; a longer name is refused"
    "refinement/control_file/kv_phase_lines.cpp|name|the phase record's Hkl_File_Name, read in place"
    "refinement/control_file/kv_phase_symmetry.cpp|name|the phase record's Hkl_File_Name, read in place"
    "refinement/state/kv_run_state.h|File_Code|the job and data-file codes, char(512), written at that width into the .rpa, .mic and .bac records; kv2k refuses a longer code"
    "refinement/control_file/kv_pcr_instrument.cpp|names|the nine-character words of the control file's Codes line (additional background files); its format refuses a longer word"
    "refinement/state/kv_model.h|Phase_Name|a phase's title line"
    "refinement/state/kv_model.h|Linear_Set_Name|a linear restraint set's 8-character name"
    "refinement/state/kv_model.h|Sp_Name Bvs_Names_A Bvs_Names_B|chemical species (4 characters of the control file)"
    "refinement/state/kv_model.h|Furth_Name|a mode amplitude's 14-character name"
    "refinement/listings/kv_profile_params.cpp|name|a mode amplitude's name (Furth_Name)"
    "refinement/state/kv_rigid.h|name|a rigid molecule's name"
    "refinement/control_file/kv_pcr_trailing.cpp|name|a parameter's 8-character name on a limits line"
    "refinement/integrated/kv_read_integrated.cpp|name|the extinction model's name"
    "refinement/names/kv_param_names.h|name Parameter_Name_List|refinable parameters' 20-character names (ParamName)"
    "refinement/names/kv_param_names.cpp|name|a refinable parameter's name (ParamName)"
    "refinement/names/kv_param_names_build.cpp|name|a refinable parameter's name (ParamName)"
    "refinement/names/kv_param_names_detail.h|name|a refinable parameter's name (ParamName)"
    "refinement/names/kv_param_names_phase.cpp|name|a refinable parameter's name (ParamName)"
    "refinement/tests/kv_param_names_files_test.cpp|name|a refinable parameter's name (ParamName)"
    "editor/kedlo_codes.h|names param_name_of|refinable parameters' names (ParamName)"
    "editor/kedlo_constraints.cpp|saved_names|refinable parameters' names (ParamName)"
    "editor/tests/kedlo_codes_test.cpp|names|refinable parameters' names (ParamName)"
    "murvlib/optimization_lsq/murv_optimization_lsq_marquardt.cpp|name|a refined parameter's 25-character name in the listing"
    # Names of atoms, species, symbols and instruments.
    "irreps/vandrosk.h|name|the atom labels of a site, 8 characters of the job file"
    "viewer3d/scene_reader.cpp|name|a polyhedron's atom label in the scene file"
    "murvlib/murv_molecules.h|name|a molecule's name"
    "murvlib/murv_structure_files.h|phase_name|a phase's name in a structure file"
    "murvlib/murv_scattering_tables.h|name|an element's English name in the scattering table"
    "murvlib/bond_valence/murv_bond_valence.cpp|name names species_name|bond-valence species (element and charge, 4 characters of the parameter table)"
    "murvlib/bond_valence/murv_bond_valence_map.cpp|probe_name|the probe's bond-valence species"
    "murvlib/bond_valence/murv_bond_valence_select.cpp|name|a bond-valence species"
    "murvlib/geometry/murv_geometry_detail.h|display_name|an atom's label as the distance listing shows it, 5 characters"
    "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h|names|the letters of the lattice centrings"
    "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_spacegroup.cpp|letter_out|the centring letter the generator builders give back"
    "murvlib/murv_symmetry_tables.h|laue_class_names point_group_names|symbols of the Laue classes and point groups"
    "murvlib/murv_symmetry_tables.cpp|laue_class_names point_group_names|symbols of the Laue classes and point groups"
    "murvlib/murv_numor_data.h|Name name name_inst names Ang_Names Disp_Names ang_names disp_names|names of an instrument, a detector calibration, a parameter group and the motors, 12 characters of the instrument file (a longer instrument name, which names its archive folder, is refused)"
    "murvlib/numor_data/murv_numor_data_instrument_file.cpp|name names|motor names of the instrument file"
    "murvlib/numor_data/murv_numor_data_instrument_write.cpp|names|motor names of the instrument file"
    "plot/state/pelv_detector2d_state.h|instrument_name|the instrument's 12-character name of the instrument file, which refuses a longer one"
    "plot/state/pelv_generic_graphics_state.h|seq_var_names|column headings of the sequential variables"
    "plot/state/pelv_initialize_state.h|Program_Name|the program's own name"
    "plot/generic_graphics/pelv_generic_graphics_gdf.cpp|out|the text of a graphics file's key (a title, a legend)"
    "data_reduction/pilvore.h|name|a twin law's name"
    "classic_plot/records/params/pattern_arrays.h|user_progr_name web_site_name|menu labels of the settings file's user programs and web sites (their paths and addresses are held whole)"
    "classic_plot/records/params/plot_state.h|legend_file_order|a legend's text"
    "reciprocal_viewer/kiprel_state.h|job_title|the job's title line"
    "bench/tavimore_numors_bench.cpp|name|a numor's six-digit file name (%06d), joined to its folder as a path"
    "plot/tests/pelv_io_files_numors_test.cpp|name|a numor's six-digit file name (%06d), joined to its folder as a path")

# Characters no source holds: they stand for the brackets of a string literal and the square
# brackets of the code (which would otherwise group CMake list items).
include("${CMAKE_CURRENT_LIST_DIR}/code_text.cmake")
string(ASCII 7 unsized)
string(ASCII 8 mark)
string(ASCII 3 isep)
set(id "[A-Za-z_][A-Za-z0-9_]*")
set(fixed_base "FStr *<[^<>]*>|array *< *char *,[^<>]*>")
# Words of a routine or a text whose result is a place, lower-cased; and the file openers.
set(place_words "folder|folders|dir|dirs|directory|directories|path|paths|filename|filenames|file_name|file_names|basename|base_name|dirname|dir_name|fname|pathname")
# The routines that only copy a text: a value passed through them is still the text.
set(text_of "((std::|fio::)?(string|string_view|trim|trim_view|adjustl|adjustr|PathText) *[({] *)*")
set(opener "(^|[^a-z0-9_])(fopen|open|ofstream|ifstream|fstream|open_file|open_unit|atomicfile|write_file_atomic)( +[a-z_][a-z0-9_]*)? *[({]")

# kv_literals(<text> <var>): the text with each string literal written "/" when it begins or
# ends with a slash (a piece of a path), " " when it holds a blank (a message), else "".
function(kv_literals t var)
  kv_code_escapes("${t}" t "'/'")
  string(REGEX REPLACE "${q0}(/[^${q1}\n]*|[^${q1}\n]*/)${q1}" "\"/\"" t "${t}")
  string(REGEX REPLACE "${q0}[^${q1}\n]* [^${q1}\n]*${q1}" "\" \"" t "${t}")
  string(REGEX REPLACE "${q0}[^${q1}\n]*${q1}" "\"\"" t "${t}")
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_code(<file> <var>): the code of the file with its comments and preprocessor lines left
# out and its literals as kv_literals writes them, its statements one a line (a closing brace
# begins one), [ and ] replaced by ${lb} and ${rb} (an empty pair by ${unsized}).
function(kv_code path var)
  file(READ "${path}" t)
  string(REGEX REPLACE "R\"[(]([^)]|[)][^\"])*[)]\"" "\"\"" t "${t}")
  kv_literals("${t}" t)
  string(REGEX REPLACE "\\[[ \t\n]*\\]" "${unsized}" t "${t}")
  kv_code_statements("${t}" t)
  set(t "\n ${t}")
  set(${var} "${t}" PARENT_SCOPE)
endfunction()

# kv_declarators(<text after the type> <char> <var>): the names declared by the text that
# follows a fixed-width type (with char TRUE, only those with a size in brackets).
function(kv_declarators rest is_char var)
  # Nested brackets are emptied so that only the commas between declarators remain.
  foreach(i RANGE 4)
    string(REGEX REPLACE "\\([^()]*\\)" "<>" rest "${rest}")
    string(REGEX REPLACE "${lb}[^${lb}${rb}]*${rb}" "<>" rest "${rest}")
    string(REGEX REPLACE "{[^{}]*}" "<>" rest "${rest}")
    string(REGEX REPLACE "<[^<>]*>" "<>" rest "${rest}")
  endforeach()
  string(REPLACE "," ";" pieces "${rest}")
  set(names "")
  foreach(p IN LISTS pieces)
    if(is_char)
      if(p MATCHES "^ *(const +)?(${id}) *<>")
        list(APPEND names "${CMAKE_MATCH_2}")
      elseif(p MATCHES "^ *(const +)?(${id}) *(${unsized}|=|$)")
        continue()
      else()
        break()
      endif()
    elseif(p MATCHES "^[ &*]*(const *[&*]* *)?(${id}) *(${unsized}|<>|[=({)]|$)")
      list(APPEND names "${CMAKE_MATCH_2}")
    else()
      break()
    endif()
  endforeach()
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

# kv_name_words(<name> <var>): the name's words in lower case, split at underscores and at
# a capital after a small letter or a digit (Data_File_Ext, dataFile: data;file...).
function(kv_name_words name var)
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" words "${name}")
  string(TOLOWER "${words}" words)
  string(REPLACE "_" ";" words "${words}")
  set(${var} "${words}" PARENT_SCOPE)
endfunction()

# kv_named_for_place(<name> <var>): TRUE when the name's words say it holds a file or a folder.
function(kv_named_for_place name var)
  kv_name_words("${name}" words)
  set(place FALSE)
  foreach(w IN LISTS words)
    if(w MATCHES "^sep")
      set(place FALSE)
      break()
    elseif(w MATCHES "(file|files|dir|dirs|directory|directories|path|paths|folder|folders|name|names)$"
           AND NOT w MATCHES "^pro(file|files)$"
           OR w MATCHES "^(file|fil$|filnam|filcod|fich|folder|path|jobs?$|job(name|file|dir|path|code)|out$|outs$|output|out(file|name|dir|path))")
      set(place TRUE)
    endif()
  endforeach()
  set(${var} ${place} PARENT_SCOPE)
endfunction()

# kv_named_for_file(<name> <var>): TRUE when one of the name's words names a file or a
# folder itself (not only a name, an output or a job).
function(kv_named_for_file name var)
  kv_name_words("${name}" words)
  set(r FALSE)
  foreach(w IN LISTS words)
    if(w MATCHES "(file|files|dir|dirs|directory|directories|path|paths|folder|folders|filename|filenames)$"
       AND NOT w MATCHES "^pro(file|files)$")
      set(r TRUE)
    endif()
  endforeach()
  set(${var} ${r} PARENT_SCOPE)
endfunction()

# kv_makes_place(<statement> <var>): TRUE when the (lower-cased) statement makes a path: a
# text joined with "/", a routine or a text whose name speaks of a place, a PathText, a
# std::filesystem path, argv.
function(kv_makes_place s var)
  string(TOLOWER "${s}" s)
  set(r FALSE)
  if(s MATCHES "\" \" *[+]|[+] *\" \"")
    # A message or a title that names a file is no name itself.
  elseif(s MATCHES "\"/\" *[+]|[+] *\"/\"|(^|[^a-z0-9_])argv([^a-z0-9_]|$)|pathtext|filesystem|fs::path|[.](filename|parent_path|stem|generic_string) *[(]"
     OR s MATCHES "(^|[^a-z0-9_])([a-z0-9]+_)*(${place_words})(_[a-z0-9]+)* *[(]"
     OR s MATCHES "(^|[^a-z0-9_])([a-z0-9]+_)*(${place_words})(_[a-z0-9]+)*([.() ]|[.][a-z_]+ *[(] *[)])*[+]")
    set(r TRUE)
  endif()
  set(${var} ${r} PARENT_SCOPE)
endfunction()

# kv_holds_place(<statement> <name> <var>): TRUE when the statement gives the text a place,
# hands it to a routine that makes or opens one, joins it into a path, or gives it to a text
# named for a file or a folder.
function(kv_holds_place s name var)
  set(r FALSE)
  string(TOLOWER "${s}" low)
  string(TOLOWER "${name}" n)
  set(value "[&*]?${n}([.](view|trim|trimmed|c_str|data|str|string) *[(] *[)])?")
  kv_makes_place("${s}" place)
  string(REGEX MATCH "(^|[^a-z0-9_])${n}( *[(][^()]*[)])? *(=[^=]|[.]assign *[(]).*" given "${low}")
  set(given_place FALSE)
  if(given)
    kv_makes_place("${given}" given_place)
  endif()
  set(joined FALSE)
  if(place)
    if(low MATCHES "[+] *${value}([^a-z0-9_]|$)" OR low MATCHES "(^|[^a-z0-9_])${value} *[+]")
      set(joined TRUE)
    endif()
  endif()
  if(given_place OR joined)
    set(r TRUE)
  elseif(low MATCHES "(^|[^a-z0-9_])([a-z0-9]+_)*(${place_words})(_[a-z0-9]+)* *[({]([^(){}]*,)? *${value} *[,)}]"
         OR low MATCHES "${opener}([^(){}]*,)? *${value} *[,)}]")
    set(r TRUE)
  elseif(s MATCHES "(${id})( *[(][^()]*[)])? *= *${text_of}${name}([.]${id} *[(][^()]*[)])? *([,)}+]|$)")
    kv_named_for_file("${CMAKE_MATCH_1}" r)
  elseif(s MATCHES "(${id})( *[(][^()]*[)])? *=[^=]*[+] *${name}([^A-Za-z0-9_(]|[.]${id} *[(][^()]*[)])")
    kv_named_for_file("${CMAKE_MATCH_1}" r)
  endif()
  set(${var} ${r} PARENT_SCOPE)
endfunction()

# kv_in_scope(<name> <statement number> <var>): TRUE when a declaration of the name (in
# scopes, "name|number|depth") comes before the statement and no brace between them closes
# its block (reads lows, the statements' lowest depths).
macro(kv_in_scope name j var)
  set(${var} FALSE)
  foreach(sc IN LISTS scopes)
    if(sc MATCHES "^${name}[|]([0-9]+)[|](-?[0-9]+)$" AND NOT CMAKE_MATCH_1 GREATER ${j})
      set(from ${CMAKE_MATCH_1})
      set(dd ${CMAKE_MATCH_2})
      set(${var} TRUE)
      if(from LESS ${j})
        math(EXPR from "${from} + 1")
        foreach(x RANGE ${from} ${j})
          list(GET lows ${x} lx)
          if(lx LESS dd)
            set(${var} FALSE)
            break()
          endif()
        endforeach()
      endif()
      if(${var})
        break()
      endif()
    endif()
  endforeach()
endmacro()

kv_source_files("${ROOT}" files)

# The aliases of the fixed-width texts, with the file that declares each: an alias of an
# alias is found on the next round.
set(aliases "")
set(alias_files "")
foreach(round RANGE 2)
  set(types "${fixed_base}")
  if(aliases)
    list(JOIN aliases "|" joined)
    string(APPEND types "|(^|[^A-Za-z0-9_])(${id}::)*(${joined})")
  endif()
  foreach(f IN LISTS files)
    file(STRINGS "${ROOT}/${f}" lines ENCODING UTF-8 REGEX "using|typedef")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "//.*" "" line "${line}")
      # Each statement of the line on its own: one line may hold a whole block
      # ("namespace q { using Nm = fio::FStr<256>; }").
      set(rest "${line}")
      while(NOT rest STREQUAL "")
        if(rest MATCHES "^([^;]*);(.*)$")
          set(line "${CMAKE_MATCH_1}")
          set(rest "${CMAKE_MATCH_2}")
        else()
          set(line "${rest}")
          set(rest "")
        endif()
        set(a "")
        if(line MATCHES "using +(${id}) *= *(const +)?(${id}::)*(${types}) *$")
          set(a "${CMAKE_MATCH_1}")
        elseif(line MATCHES "using +(${id}) *= *(const +)?char *\\[")
          set(a "${CMAKE_MATCH_1}")
        elseif(line MATCHES "typedef +(const +)?(${id}::)*(${types}) +(${id}) *$")
          string(REGEX REPLACE ".* (${id}) *$" "\\1" a "${line}")
        elseif(line MATCHES "typedef +(const +)?char +(${id}) *\\[")
          set(a "${CMAKE_MATCH_2}")
        endif()
        if(a AND NOT a IN_LIST aliases)
          list(APPEND aliases "${a}")
          list(APPEND alias_files "${a}|${f}")
        endif()
      endwhile()
    endforeach()
  endforeach()
endforeach()

set(found "")
set(hits "")
set(header_fields "")
set(n 0)
foreach(f IN LISTS files)
  math(EXPR n "${n} + 1")
  # The aliases this file sees: those of its own program (its first folder) and of the
  # headers it includes.
  string(REGEX REPLACE "/.*" "" program "${f}")
  file(STRINGS "${ROOT}/${f}" includes ENCODING UTF-8 REGEX "^[ \t]*#[ \t]*include")
  set(seen "")
  foreach(af IN LISTS alias_files)
    string(REGEX REPLACE "^([^|]*)[|](.*)$" "\\1;\\2" af "${af}")
    list(GET af 0 alias)
    list(GET af 1 home)
    string(REGEX REPLACE "/.*" "" home_program "${home}")
    get_filename_component(home_name "${home}" NAME)
    string(REPLACE "." "[.]" home_name "${home_name}")
    if(home_program STREQUAL program OR includes MATCHES "[\"/<]${home_name}[\">]")
      list(APPEND seen "${alias}")
    endif()
  endforeach()
  set(types "${fixed_base}")
  set(quick "FStr|array *< *char|char")
  if(seen)
    list(JOIN seen "|" joined)
    string(APPEND types "|(^|[^A-Za-z0-9_:]|::)(${joined})[ &*>]")
    string(APPEND quick "|${joined}")
  endif()
  file(STRINGS "${ROOT}/${f}" any ENCODING UTF-8 LIMIT_COUNT 1 REGEX "${quick}")
  if(NOT any)
    continue()
  endif()
  kv_code("${ROOT}/${f}" code)
  string(REPLACE "\n" ";" all_stmts "${code}")
  # Each statement numbered, and the depth of the braces inside it at its lowest: a text
  # declared in a block is known up to the brace that closes the block.
  set(numbered "")
  set(lows "")
  set(depth 0)
  set(k 0)
  foreach(s IN LISTS all_stmts)
    set(low ${depth})
    if(s MATCHES "^ *}")
      math(EXPR low "${depth} - 1")
    endif()
    string(REGEX MATCHALL "{" opens "${s}")
    list(LENGTH opens opens)
    math(EXPR depth "${low} + ${opens}")
    list(APPEND lows ${low})
    list(APPEND numbered "${k}${isep}${s}")
    math(EXPR k "${k} + 1")
  endforeach()
  set(stmts "${numbered}")
  list(FILTER stmts INCLUDE REGEX "${types}|(^|[^A-Za-z0-9_])char +${id} *${lb}")
  # The fixed-width texts the file declares, each with its declaration and the depth of its
  # block.
  set(decls "")
  set(scopes "")
  foreach(s IN LISTS stmts)
    string(REGEX REPLACE "${isep}.*" "" k "${s}")
    string(REGEX REPLACE "^[0-9]+${isep}" "" s "${s}")
    set(names "")
    string(REGEX REPLACE "(${types})" "${mark}" marked "${s}")
    string(REPLACE "${mark}" ";" parts "${marked}")
    list(REMOVE_AT parts 0)
    foreach(after IN LISTS parts)
      # The other arguments of a container of such texts (Vec<FStr<6>, NPATT> names).
      string(REGEX REPLACE "^(>* *,[^<>(){}]*>)+" "" after "${after}")
      string(REGEX REPLACE "^[> &*]+" "" after "${after}")
      kv_declarators("${after}" FALSE ids)
      list(APPEND names ${ids})
    endforeach()
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])char +${id} *${lb}[^\n]*" char_decls "${s}")
    foreach(c IN LISTS char_decls)
      string(REGEX REPLACE "^.*char +" "" c "${c}")
      kv_declarators("${c}" TRUE ids)
      list(APPEND names ${ids})
    endforeach()
    foreach(name IN LISTS names)
      kv_named_for_place("${name}" hit)
      if(NOT hit)
        # The declaration may give it its value: what follows the name.
        string(REGEX MATCH "[^A-Za-z0-9_]${name} *(=|[(]|{).*" init " ${s}")
        if(init)
          kv_makes_place("${init}" hit)
        endif()
      endif()
      if(NOT hit)
        list(APPEND decls "${name}")
        # The block's depth: the statement's lowest, and the braces opened before the name.
        list(GET lows ${k} d)
        string(REGEX REPLACE "^ *}" "" before " ${s}")
        string(REGEX REPLACE "[^A-Za-z0-9_]${name}([^A-Za-z0-9_].*|$)" "" before "${before}")
        string(REGEX MATCHALL "{" opens "${before}")
        list(LENGTH opens opens)
        math(EXPR d "${d} + ${opens}")
        list(APPEND scopes "${name}|${k}|${d}")
        if(f MATCHES "[.](h|hh|hpp)$")
          list(APPEND header_fields "${name}|${f}")
        endif()
        continue()
      endif()
      list(APPEND hits "${f}|${name}|${s}")
    endforeach()
  endforeach()
  # Texts whose name says nothing: what the file does with them.
  if(decls)
    list(REMOVE_DUPLICATES decls)
    foreach(name IN LISTS decls)
      set(uses "${numbered}")
      list(FILTER uses INCLUDE REGEX "[^A-Za-z0-9_]${name}([^A-Za-z0-9_]|$)")
      foreach(s IN LISTS uses)
        string(REGEX REPLACE "${isep}.*" "" j "${s}")
        string(REGEX REPLACE "^[0-9]+${isep}" "" s "${s}")
        kv_holds_place("${s}" "${name}" hit)
        if(hit)
          kv_in_scope("${name}" ${j} hit)
        endif()
        if(hit)
          list(APPEND hits "${f}|${name}|${s}")
          break()
        endif()
      endforeach()
    endforeach()
  endif()
endforeach()

# A header's texts given a path elsewhere, as a member: "p.bare = folder + name".
list(REMOVE_DUPLICATES header_fields)
set(members "")
foreach(hf IN LISTS header_fields)
  string(REGEX REPLACE "[|].*" "" m "${hf}")
  list(APPEND members "${m}")
endforeach()
list(REMOVE_DUPLICATES members)
while(members)
  list(SUBLIST members 0 60 chunk)
  list(LENGTH members left)
  if(left GREATER 60)
    list(SUBLIST members 60 -1 members)
  else()
    set(members "")
  endif()
  list(JOIN chunk "|" joined)
  foreach(f IN LISTS files)
    file(STRINGS "${ROOT}/${f}" lines ENCODING UTF-8 REGEX "(\\.|->)(${joined})( *\\([^()]*\\))? *=[^=]")
    foreach(line IN LISTS lines)
      kv_literals("${line}" line)
      string(REGEX REPLACE "//.*" "" line "${line}")
      string(REGEX REPLACE "[\\]?;" "@s" line "${line}")
      if(line MATCHES "(\\.|->)(${joined})( *\\([^()]*\\))? *=[^=](.*)$")
        set(m "${CMAKE_MATCH_2}")
        string(REGEX REPLACE "@s.*" "" given "${CMAKE_MATCH_4}")
        string(REGEX MATCH "[^@]*(\\.|->)${m}( *\\([^()]*\\))? *=[^=][^@]*" line "${line}")
        kv_makes_place("${given}" hit)
        if(hit)
          foreach(hf IN LISTS header_fields)
            if(hf MATCHES "^${m}[|](.*)$")
              string(STRIP "${line}" line)
              list(APPEND hits "${CMAKE_MATCH_1}|${m}|${f}: ${line}")
            endif()
          endforeach()
        endif()
      endif()
    endforeach()
  endforeach()
endwhile()

foreach(h IN LISTS hits)
  string(REGEX MATCH "^([^|]+)[|]([^|]+)[|](.*)$" h "${h}")
  set(file "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(shown "${CMAKE_MATCH_3}")
  set(ok FALSE)
  foreach(a IN LISTS allowed)
    if(a MATCHES "^([^|]+)[|]([^|]+)[|]" AND CMAKE_MATCH_1 STREQUAL file)
      string(REPLACE " " ";" names "${CMAKE_MATCH_2}")
      if(name IN_LIST names)
        set(ok TRUE)
      endif()
    endif()
  endforeach()
  if(NOT ok)
    string(REPLACE "${unsized}" "[]" shown "${shown}")
    kv_shown_statement("${shown}" shown)
    string(APPEND found "\n  ${file}: ${name}: ${shown}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "fixed-width texts that hold a file or folder name (hold them whole, or name the file "
                      "layout that fixes the width in cmake/path_field_check.cmake):${found}")
endif()
message(STATUS "${n} files hold no file or folder name in a fixed-width text")
