// The outside-program runner. Every start goes through the launcher: an argument vector,
// the data folder as working directory, and for console programs the terminal prefix; no
// batch file is written.
#include "classic_plot/launch/tvm_ext.h"

#include <fstream>
#include <vector>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/utilities/launcher.h"
#include "classic_plot/launch/read_pcr.h"
#include "classic_plot/launch/tvm_kv.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/pattern_io/closing.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/start_values.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace tvm {

namespace it = kit::items;

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string lower(std::string s) {
  it::lower_case(s);
  return s;
}

// The part of a path after its last separator.
std::string base_name(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// The trailing separator is kept, so in_folder can append a name directly. A path with no
// separator gives an empty folder.
std::string folder_of(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// An empty folder gives the bare name, with no separator put in front of it. Otherwise one
// separator is added only when the folder does not already end in "/" or "\".
std::string in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return is_separator(folder.back()) ? folder + name : folder + kit::os::separator() + name;
}

// With a blank tavimore_path_name this is just the bare name, so run_progr tests for a blank path
// before it uses the temporary files.
std::string tavimore_file(const std::string& name) {
  const Tavimore_params& p = tavimore_params();
  return in_folder(p.tavimore_path_name.trim(), name);
}

// The callers open their files in binary mode, so the "\r" of a CR LF ending is still there and is
// removed here. An empty line returns true; false means that nothing more could be read.
bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void report(const std::string& file) {
  Tavimore_params& p = tavimore_params();
  p.ier = 1;
  gestion_des_erreurs(file);
}

// The same box for a file that could not be written, with the file and the system's reason.
void report(const std::string& file, const fio::Status& failure) {
  Tavimore_params& p = tavimore_params();
  p.ier = 1;
  gestion_des_erreurs(file, std::nullopt, save_failure(file, failure));
}

// A result file loaded and drawn as the pattern of the given format.
void load_result(const std::string& file, int32_t format, bool menus) {
  Tavimore_params& p = tavimore_params();
  // The name is copied before reinitialisation, so that a reference into the state being reset
  // cannot change under this function.
  const std::string name = file;
  reinitialisation();
  // Format and name go in after the reset and before lecture_fichier, which takes no arguments and
  // works from the shared parameters.
  p.Num_file_format = format;
  p.current_file_name = name;
  lecture_fichier();
  if (menus) modification_menus();
  // A failed reading skips the view settings and the redraw, though the menus have already been
  // updated if the caller asked for that.
  if (p.Lecture_ok) {
    p.zoom = false, p.focus = false, p.powder_toolbar_enabled = true;
    redraw_plot();
  }
}

// The EXPO settings file of the program's folder rewritten with the data folder; false after
// the box of a file that could not be written.
bool rewrite_expo_settings(const std::string& folder, bool v2004) {
  const Tavimore_params& p = tavimore_params();
  const std::string cfg = in_folder(folder, v2004 ? "expo2004.cfg" : "sirware.cfg");
  // A missing settings file is no failure: the caller goes on to start the program without it.
  if (!kit::os::file_exists(cfg)) return true;
  std::vector<std::string> lines;
  {
    // The inner block closes the input before the same file is replaced further down.
    fio::InputFile in(cfg, std::ios::binary);
    for (std::string l; read_line(in, l);) lines.push_back(l);
  }
  // Indexes up to 3 are assigned below, so a short file is padded with empty lines. A longer file
  // keeps its further lines.
  if (lines.size() < 4) lines.resize(4);
  // expo2004 takes the data folder in the fourth line of its file. The other form takes it in the
  // second line, followed by fixed input and output names.
  if (v2004) {
    lines[3] = p.data_directory.trim();
  } else {
    lines[1] = p.data_directory.trim();
    lines[2] = "expo.in";
    lines[3] = "expo.out";
  }
  std::string text;
  for (const std::string& l : lines) text += fio::trim(l) + '\n';
  const fio::Status st = fio::write_file_atomic(cfg, text, true);
  if (!st.ok()) report(cfg, st);
  return st.ok();
}

// j must be 1 to 12, as the table is indexed with j - 1 and no range test: 1 gives "1st", 12 gives
// "12th".
const char* ordinal(int32_t j) {
  static const char* const names[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
  return names[j - 1];
}

}  // namespace

void test_mcmaille_files() {
  Tavimore_params& p = tavimore_params();
  for (const char* name : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
    // Lecture_ok is overwritten for each name and the loop ends at the first missing file. It is
    // therefore true afterwards only if all seven were found, and the user sees one box at most.
    p.Lecture_ok = kit::os::file_exists(in_folder(p.data_directory.trim(), name));
    if (!p.Lecture_ok) {
      p.info_box = it::message_box(std::string("! ") + name + " file is missing in the current directory!",
                                   "Tavimore message: launching McMaille");
      return;
    }
  }
}

// Works in stages: files that certain programs need beforehand, the arguments according to the
// program's kind, the start, then the loading of a result for programs known by name. The expo
// programs and those flagged in korvalin_progr return early and do not reach the name tests at the
// end.
void run_progr(int32_t j) {
  Tavimore_params& p = tavimore_params();
  if (j < 1 || j > static_cast<int32_t>(p.user_progr.size())) return;
  const std::string program = p.user_progr(j).trim();
  // The name without folder and in lower case serves for recognising programs; the start itself
  // uses the path as it stands in the settings.
  const std::string name = lower(base_name(program));
  const int32_t k = user_program_position(j);

  if (lower(program).starts_with("mpdsumw") && !p.tavimore_path_name.trim().empty()) {
    // The list is written even when the file on screen is not of MPD type. It is then empty, so
    // that no name from an earlier run stays in it.
    const std::string text = p.file_type.MPD ? p.current_file_name.trim() + '\n' : std::string();
    const std::string list = tavimore_file("g42_mpd.tmp");
    if (const fio::Status st = fio::write_file_atomic(list, text, true); !st.ok()) return report(list, st);
  }
  // expo2009 is excluded here and takes the general path below, with arguments and the data folder
  // as working directory.
  if (name.starts_with("expo") && !name.starts_with("expo2009")) {
    const bool v2004 = name.starts_with("expo2004");
    const std::string folder = folder_of(program);
    if (!rewrite_expo_settings(folder, v2004)) return;
    // Only a program given with its drive and folder is started, in that folder.
    if (program.size() > 1 && program[1] == ':' && !folder.empty())
      launch({{v2004 ? "expo2004" : "expo"}, folder, false, false, false});
    return;
  }

  std::vector<std::string> argv{program};
  const char kind = program_kind(k);
  Launch l;
  l.directory = p.data_directory.trim();
  if (kind == 'W' || kind == 'D') {
    // The line begins with the quoted program, and its length is noted so that only what
    // get_dos_arguments appends is split. With prog.exe the quoted part has 10 characters; if "
    // a.dat b" is appended, argv becomes prog.exe, a.dat, b.
    std::string line = "\"" + program + "\"";
    const std::size_t before = line.size();
    get_dos_arguments(k, line, program);
    // For kind 'D' a dialog that was not confirmed stops the run; for kind 'W' the flag is not
    // consulted.
    if (kind == 'D' && !p.click_on_ok) return;
    if (line.size() > before)
      for (std::string& a : kit::os::split_command(line.substr(before))) argv.push_back(std::move(a));
    if (kind == 'D') {
      if (p.user_progr_name(j).trim().starts_with("MCMAILLE")) {
        test_mcmaille_files();
        if (!p.Lecture_ok) return;
      }
      l.in_terminal = true;
    }
    // The folder is read again after the argument step, so that a data_directory changed during it
    // is the one used.
    l.directory = p.data_directory.trim();
  }
  l.argv = argv;
  const std::string arg1 = fio::trim(launch_state().dos_args[0]);

  // The flag list may be shorter than the program list, so its size is tested before the 1-based
  // access.
  if (p.korvalin_progr.size() >= static_cast<std::size_t>(j) && p.korvalin_progr(j)) {
    // The wait is needed because the profile is looked for as soon as launch returns.
    l.wait = true, l.empty_input = true;
    launch(l);
    if (kind != 'D') {
      // The job is taken from the refinement program's directory file; this sets
      // current_file_name, which the next call draws.
      get_dernier_fichier_pcr();
      trace_dernier_fichier_prf();
    } else if (!arg1.empty() && p.click_on_ok) {
      // The argument is cut at its first dot: "job.pcr" and "job" both give "job.PRF" in the data
      // folder.
      p.current_file_name = in_folder(p.data_directory.trim(), arg1.substr(0, arg1.find('.')) + ".PRF");
      trace_dernier_fichier_prf();
    }
    return;
  }

  if (name.starts_with("mpdsumw") || name.starts_with("w_addet")) {
    l.wait = true, l.empty_input = true;
    launch(l);
    // The result's name is read from a file in the program's own folder. With no such folder set,
    // the program has run but nothing is loaded.
    if (p.tavimore_path_name.trim().empty()) return;
    const std::string sum = tavimore_file("sum_dat.tmp");
    fio::InputFile in(sum, std::ios::binary);
    std::string file, second;
    if (!in || !read_line(in, file)) return report(sum);
    // Format 7 holds unless the program is exactly w_addet or w_addet.exe, which gives the format
    // number in the second line of the file.
    int32_t format = 7;
    if (name == "w_addet" || name == "w_addet.exe") {
      if (!read_line(in, second)) return report(sum);
      // std::stoi throws both on text that does not start with a number and on a number out of
      // range; either one is reported as an error of the result file.
      try {
        format = std::stoi(second);
      } catch (...) {
        return report(sum);
      }
    }
    load_result(fio::trim(file), format, true);
  } else if (name.starts_with("inel")) {
    l.wait = true, l.empty_input = true;
    launch(l);
    // The extension is appended to the first argument, not exchanged: "run1" gives "run1.uxd".
    load_result(in_folder(p.data_directory.trim(), arg1 + ".uxd"), 9, true);
  } else if (name.starts_with("peacok") || name.starts_with("peakoc")) {
    l.wait = true, l.empty_input = true;
    launch(l);
    const std::size_t dot = arg1.find('.');
    // The stem keeps its dot, so "scan.dat" and "scan" both become "scan." and the result is
    // "scan.txt".
    const std::string stem = dot == std::string::npos ? arg1 + "." : arg1.substr(0, dot + 1);
    load_result(in_folder(p.data_directory.trim(), stem + "txt"), 2, false);
  } else {
    launch(l);
  }
}

void select_exe_file_to_run(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  struct Kind {
    const char* kind;
    const char* description;
    const char* pattern;
    const char* title;
    const char* log;
  };
  static const Kind kinds[] = {
      {"exe", "executable file", "*.exe", "Select an .EXE file to run", "> Selected and launch .EXE file:"},
      {"bat", "script file", "*.bat", "Select a script .bat file to run", "> Selected and launch .bat file:"},
      {"cmd", "Tavimore command file", "*.cmd", "Select a Tavimore .CMD command file to run",
       "> Selected and run Tavimore command file .CMD:"},
  };
  const Kind* k = nullptr;
  for (const Kind& c : kinds)
    if (kind == c.kind) k = &c;
  // A kind that is not in the table does nothing, without a message.
  if (!k) return;
  std::string path = p.scroll_name.selected.trim();
  if (!it::get_open_file_name(path, k->title, p.data_directory.trim(), {{k->description, k->pattern}},
                              it::file_must_exist))
    return;
  p.scroll_name.selected = path;
  // This also moves data_directory to the chosen file's folder, so it has to come before the
  // launch, which uses that folder as working directory.
  get_name_directory(path, p.fichier_reduit, p.data_directory);
  if (p.log_file) {
    write_log_file(k->log);
    write_log_file("          " + path);
  }
  // A command file is run by a second instance of this program.
  std::vector<std::string> argv =
      kind == "cmd" ? std::vector<std::string>{"tavimore", path} : std::vector<std::string>{path};
  launch({argv, p.data_directory.trim(), false, false, false});
}

namespace {

// The chooser of an indexing program's input; the full path, or empty when cancelled.
std::string choose_input(fio::PathText& field, const char* description, const char* pattern, const char* title) {
  Tavimore_params& p = tavimore_params();
  std::string path = field.trim();
  if (!it::get_open_file_name(path, title, p.data_directory.trim(), {{description, pattern}}, it::file_must_exist))
    return "";
  // The bare name is discarded: the call is made for data_directory, and fichier_reduit keeps its
  // value.
  fio::PathText bare;
  get_name_directory(path, bare, p.data_directory);
  field = path;
  return path;
}

}  // namespace

void calcul_dicvol() {
  Tavimore_params& p = tavimore_params();
  const std::string f =
      choose_input(p.file_name.DIC, "DICVOL input files", "*.DIC;*.DIC04;*.in", "Select DICVOL input file:");
  if (!f.empty()) execute(p.num_dicvol, p.dicvol.trim(), p.dicvol.trim(), f);
}

void calcul_treor() {
  Tavimore_params& p = tavimore_params();
  const std::string f = choose_input(p.file_name.TREOR, "TREOR input files", "*.INP", "Select TREOR input file:");
  if (!f.empty()) execute(p.num_treor, p.treor.trim(), p.treor.trim(), f);
}

void calcul_ito() {
  Tavimore_params& p = tavimore_params();
  const std::string f = choose_input(p.file_name.ITO, "ITO input files", "*.ITO", "Select ITO input file:");
  if (f.empty()) return;
  // ITO is started without a file argument, so its input is handed over under a fixed name in the
  // data folder. choose_input has already set that folder to the chosen file's, and the copy must
  // come before execute.
  kit::os::copy_file(f, in_folder(p.data_directory.trim(), "ito_inp.dat"));
  execute(p.num_ito, p.ito.trim(), p.ito.trim());
}

void calcul_lomerine() {
  Tavimore_params& p = tavimore_params();
  execute(p.num_lomerine, p.supercell.trim(), p.supercell.trim());
}

// ---- the file-editing commands ----------------------------------------------------------

namespace {

// The kinds of edit_file: filter, proposed name, chooser title; the "*.*" kind also takes a
// name that does not exist yet.
struct Edit_kind {
  const char* kind;
  const char* description;
  const char* pattern;
  // A pointer to member lets the constant table name a field of file_name; edit_file applies it to
  // the live parameters.
  fio::PathText File_names::*proposed;  // nullptr: current_file_name
  const char* title;
};
constexpr Edit_kind edit_kinds[] = {
    {"*.pcr", "PCR files", "*.PCR;*.new", &File_names::PCR, "Select Korvalin input file to edit"},
    {"*.dic", "DICVOL input files", "*.DIC;*.DIC04;*.in", &File_names::DIC, "Select DICVOL input file to edit"},
    {"*.inp", "TREOR input files", "*.INP", &File_names::TREOR, "Select TREOR input file to edit"},
    {"*.ito", "ITO input files", "*.ito", &File_names::ITO, "Select ITO input file to edit"},
    {"*.pik", "Profile fitting input files", "*.PIK; *NEW", &File_names::PIK,
     "Select Profile Fitting input file to edit"},
    {"*.sat", "Lomerine input files", "*.SAT; *.PIC", &File_names::SAT, "Select Lomerine input file to edit"},
    {"*.*", "All files", "*.*", nullptr, "Select a file to edit"},
};

// The editor given as a shortcut: the chosen file's folder is not taken as the data folder.
bool editor_is_link() { return own_name(tavimore_params().my_editor.trimmed()).find(".lnk") != std::string_view::npos; }

// The help follows the menu's kind, not the extension of the chosen file. The kinds "*.ito" and
// "*.*" show none.
void kind_help(const std::string& kind) {
  if (kind == "*.pcr") korvalin_ins_affichage();
  else if (kind == "*.dic") windic_ins_affichage();
  else if (kind == "*.inp") treor_ins_affichage();
  else if (kind == "*.pik") tavimore_ins_text("2. From a .PIK file", "3. Handling mode");
  else if (kind == "*.sat") lomerine_ins_affichage();
}

// The file's kind by its extension (whatever the menu item): its file_name field takes the
// path, and a control file gives the reflection generation its cell, wavelength and group.
void take_edited_file(const std::string& name, const std::string& path) {
  Tavimore_params& p = tavimore_params();
  // The last dot counts, so "job.v2.pcr" is a .pcr file. The comparison is exact and name must
  // arrive in lower case. Without a dot, or with an extension not listed such as .new or .dic04,
  // no field changes.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  const std::string ext = name.substr(dot);
  if (ext == ".pcr") {
    p.file_name.PCR = path;
    for (const char* keyword : {"CELL", "WAVE", "SPACE_GROUP"}) read_pcr_file(path, keyword);
  } else if (ext == ".dic") {
    p.file_name.DIC = path;
  } else if (ext == ".inp") {
    p.file_name.TREOR = path;
  } else if (ext == ".ito") {
    p.file_name.ITO = path;
  } else if (ext == ".pik") {
    p.file_name.PIK = path;
  } else if (ext == ".sat") {
    p.file_name.SAT = path;
  }
}

}  // namespace

void edit_file(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  const Edit_kind* k = nullptr;
  for (const Edit_kind& e : edit_kinds)
    if (kind == e.kind) k = &e;
  if (!k) return;
  // The path last held for this kind is proposed first; cancelling returns before any shared field
  // is changed.
  std::string path = k->proposed ? (p.file_name.*(k->proposed)).trim() : p.current_file_name.trim();
  const bool any = k->proposed == nullptr;
  if (!it::get_open_file_name(path, k->title, p.data_directory.trim(), {{k->description, k->pattern}},
                              any ? 0 : it::file_must_exist))
    return;
  const bool is_link = editor_is_link();
  if (!is_link) get_name_directory(path, p.fichier_reduit, p.data_directory);
  if (p.help_files) kind_help(kind);
  // The extension is the chosen file's, also when a shortcut editor leaves fichier_reduit
  // naming an earlier file.
  p.fichier_reduit = macros_l_case(p.fichier_reduit.trim());
  // Only the name used for matching is in lower case; the path stored and opened keeps its case,
  // which matters where file names are case-sensitive.
  take_edited_file(is_link ? macros_l_case(base_name(path)) : p.fichier_reduit.trim(), path);
  edition_fichier(fio::trim(path));
}

void edit_user_file(int32_t j) {
  Tavimore_params& p = tavimore_params();
  if (j < 1 || j > static_cast<int32_t>(p.user_file_extension.size()) || p.user_file_extension(j).blank()) return;
  // This is a reference into the launch state, so the chooser works on the remembered path itself
  // and the next call starts from it, whichever kind j it is for.
  std::string& path = launch_state().user_file;
  if (!it::get_open_file_name(path, "Select a file to edit", p.data_directory.trim(),
                              {{p.user_file_name(j).trim(), p.user_file_extension(j).trim()}}, 0))
    return;
  if (!editor_is_link()) get_name_directory(path, p.fichier_reduit, p.data_directory);
  edition_fichier(fio::trim(path));
}

void edit_tavimore_set() {
  Tavimore_params& p = tavimore_params();
  const std::string file = p.tavimore_file_setup.trim();
  // With no settings file named or present, neither the editor nor the quit question appears.
  if (file.empty() || !kit::os::file_exists(file)) return;
  edition_fichier(file);
  p.info_text = " Restart Tavimore to take into account changes in the " + file + " file";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
  // Agreeing to quit ends the program after its exit saving; No goes on with the settings held.
  shutdown_check(p.fenetre_principale);
}

// The ordinal names of the user-program log lines.
std::string user_program_log_line(int32_t j) {
  // For j = 2 the line starts "> Run 2nd program defined by the user: ". The range of j is that of
  // ordinal, 1 to 12.
  const Tavimore_params& p = tavimore_params();
  return std::string("> Run ") + ordinal(j) + " program defined by the user: " +
         std::string(p.user_progr_name(j).view());
}

}  // namespace tvm
