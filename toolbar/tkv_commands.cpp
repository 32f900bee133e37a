// The toolbar's commands: the program table (what each button starts and which of the
// job's files it gets), the refinement program's rules, the documents and web pages, and
// the file and dialog commands.
#include <cstdio>
#include <fstream>

#include "kit/core/os.h"
#include "runtime/input_file.h"
#include "runtime/list.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool exists(const std::string& name) { return kit::os::file_exists(name); }

void info(const std::string& t) {
  if (ui().info_box) ui().info_box(t);
}

// The first of code + ending that exists, or "" (also when there is no code).
std::string probe(const std::vector<const char*>& endings) {
  const std::string code = trim(current_file().code);
  if (code.empty()) return "";
  for (const char* e : endings)
    if (exists(code + e)) return code + e;
  return "";
}

struct Program_Row {
  int32_t command;
  const char* program;
  bool console;
  std::vector<const char*> probe;  // empty: no argument, ever
  bool refresh;
  const char* not_found;           // error box text when the probe finds nothing
};

const std::vector<Program_Row>& program_rows() {
  static const std::vector<Program_Row> rows = {
      {40006, "gpilvore", false, {".red"}, true, nullptr},
      {40007, "zentova", false, {}, false, nullptr},
      {40118, "hoskarin", true, {".sat"}, true, nullptr},
      {40103, "kedlo", false, {".pcr"}, false, nullptr},
      {40111, "tavimore-2006", false, {".prf", "_1.prf", ".dat", ".xys", ".xy"}, false,
       "Sorry, good file for Tavimore-2006 not found!"},
      {40107, "kv_studio", false, {".kvs", "1.kvs", ".cfl"}, false, nullptr},
      {40105, "nelvin", false, {".inp", ".bin"}, false, nullptr},
      {40101, "tervosin", false, {".cfl"}, true, nullptr},
      {40110, "gvandrosk", false, {".smb"}, true, nullptr},
      {40113, "ulvetra", false, {}, false, nullptr},
  };
  return rows;
}

struct Document_Row {
  int32_t command;
  char kind;  // 'h' help file (help_dir + name + ending), 'p' shown from docs_dir, 'e' edited from docs_dir
  const char* name;
};

const std::vector<Document_Row>& document_rows() {
  static const std::vector<Document_Row> rows = {
      {40074, 'h', "vandrosk"}, {40046, 'h', "quendale"}, {40047, 'h', "pilvore"}, {40083, 'h', "zentova"},
      {40086, 'h', "dicvol06"}, {40092, 'h', "kedlo"}, {40062, 'h', "orvast"}, {40090, 'h', "kvstudio"},
      {40048, 'h', "bramo"},
      {40077, 'p', "vandrosk.pdf"}, {40080, 'p', "quendale.pdf"}, {40075, 'p', "pilvore.pdf"},
      {40084, 'p', "zentova.pdf"}, {40087, 'p', "dicvol06.pdf"}, {40093, 'p', "kedlo.pdf"},
      {40089, 'p', "orvast.pdf"}, {40098, 'p', "Korvalin_Manual.pdf"},
      {40049, 'p', "Flipping_Ratios_in_Korvalin.pdf"}, {40099, 'p', "TOF_Korvalin.pdf"},
      {40091, 'p', "kvstudio.pdf"}, {40095, 'p', "tavimore.pdf"}, {40069, 'p', "bramo.pdf"},
      {40079, 'e', "vandrosk.inf"}, {40081, 'e', "quendale.inf"}, {40082, 'e', "pilvore.inf"},
      {40085, 'e', "zentova.inf"}, {40088, 'e', "dicvol06.inf"}, {40054, 'e', "ito15.inf"},
      {40094, 'e', "Hoskarin.inf"}, {40058, 'e', "Kiprel.inf"}, {40015, 'e', "lomerine.inf"},
      {40073, 'e', "treor90.inf"}, {40096, 'e', "tavimore.inf"}, {40061, 'e', "kv2k.inf"},
      {40097, 'e', "tavimore.new"}, {40060, 'p', "Korvalin_News.htm"}, {40068, 'p', "tavimore_news.htm"},
  };
  return rows;
}

void show_document(const std::string& path) {
  if (ui().show_document) ui().show_document(path);
}

// True when the first five lines of a control file (20 characters each) show a job that
// names its data files itself: a line with "NPATT" (the multi-pattern layout, whatever the
// number of patterns), or a Job of 2 or more, either sign, on the line after "!Job".
bool names_its_data(const std::string& pcr) {
  fio::InputFile in(pcr);
  std::string line;
  for (int32_t i = 0; i < 5 && std::getline(in, line); ++i) {
    const std::string head = line.substr(0, std::min<size_t>(20, line.size()));
    if (head.find("NPATT") != std::string::npos) return true;
    if (head.find("!Job") != std::string::npos) {
      int32_t job = 0;
      std::string next;
      if (std::getline(in, next) && !fio::read_list(next, job).ok()) job = 0;
      return job >= 2 || job <= -2;
    }
  }
  return false;
}

void start_refinement_program() {
  const std::string program = trim(settings().korvalin_program);
  const bool w_build = !program.empty() && (program[0] == 'w' || program[0] == 'W');
  const std::string code = trim(current_file().code);
  if (code.empty()) {
    Launch_Program(program, "", !w_build);
  } else if (!exists(code + ".pcr")) {
    Launch_Program(program);
  } else {
    bool ask = true;
    for (const char* e : {".dat", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
      if (exists(code + e)) ask = false;
    if (ask && names_its_data(code + ".pcr")) ask = false;
    if (ask) {
      std::optional<std::string> chosen;
      if (ui().select_file)
        chosen = ui().select_file("Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", "Select data file");
      if (!chosen) return;
      std::string data = *chosen;
      const size_t last = data.rfind(environment().dir_separator);
      if (last != std::string::npos) data = data.substr(last + 1);
      data = trim(data);
      if (w_build)
        Launch_Program(program, "\"" + code + "\" \"" + data + "\"");
      else
        Launch_Program(program, "\"" + code + "\" \"" + data + "\" lprompt", true);
    } else if (w_build) {
      Launch_Program(program, "\"" + code + "\"");
    } else {
      // The console build: the code twice and "lprompt", so that its window waits for Enter
      // at the end. The second word sets the first pattern's data file to the job's own name,
      // which a control file that names its data files replaces with its own.
      Launch_Program(program, "\"" + code + "\" \"" + code + "\" lprompt", true);
    }
  }
  Update_File_Type_Menu();
}

void start_row(const Program_Row& row) {
  std::string arg;
  if (!row.probe.empty()) {
    arg = probe(row.probe);
    if (arg.empty() && !trim(current_file().code).empty() && row.not_found && ui().error_box)
      ui().error_box("Error Message", row.not_found);
  }
  // Each file name is one argument word, whatever characters it holds.
  Launch_Program(row.program, arg.empty() ? "" : "\"" + arg + "\"", row.console);
  if (row.refresh) Update_File_Type_Menu();
}

}  // namespace

bool& quit_requested() {
  static bool q = false;
  return q;
}

std::string Position_Argument() {
  std::pair<int32_t, int32_t> pos{0, 0};
  if (ui().window_position) pos = ui().window_position();
  char text[32];
  std::snprintf(text, sizeof text, "%9d %9d ", pos.first, pos.second + 125);
  std::string arg = trim(text);
  const std::string code = trim(current_file().code);
  if (!code.empty() && exists(code + ".pcr")) arg += " \"" + code + ".pcr\"";
  return arg;
}

void Toolbar_Command(int32_t command) {
  const Toolbar_Environment& env = environment();
  const bool windows = env.os_code == "WIND";
  for (const Program_Row& row : program_rows())
    if (row.command == command) return start_row(row);
  for (const Document_Row& row : document_rows()) {
    if (row.command != command) continue;
    if (row.kind == 'h') return show_document(env.help_dir + row.name + (windows ? ".chm" : ".html"));
    if (row.kind == 'p') return show_document(env.docs_dir + row.name);
    return Edit_Text_File(env.docs_dir + row.name);
  }
  for (const File_Type_Row& row : file_type_rows())
    if (row.command == command) {
      Select_Code_File_Of_Type(file_type_filter(row));
      return;
    }
  const Toolbar_Settings& s = settings();
  switch (command) {
    case 40003: Edit_Text_File(current_file().file_name); break;
    case 40102:
      start_row({40102, windows ? "wdicvol06" : "dicvol06", !windows, {".dic"}, true, nullptr});
      break;
    case 40109:
      start_row({40109, windows ? "wtreor90" : "treor90", !windows, {".inp"}, true, nullptr});
      break;
    case 40104: start_refinement_program(); break;
    case 40108:
      if (!windows) {
        info("Sorry, this version of Tavimore is not running under Linux/MacOS!");
        break;
      }
      start_row({40108, "tavimore", false, {".prf", "_1.prf", ".dat"}, false, "Sorry, good file for Tavimore not found!"});
      break;
    case 40106: {
      const std::string code = trim(current_file().code);
      Launch_Program("bramo", !code.empty() && exists(code + ".cdr") ? "\"" + code + "\"" : "", true);
      Update_File_Type_Menu();
      break;
    }
    case 40117: Launch_Program(s.tool_count >= 1 ? s.tools[0].path : "", Position_Argument()); break;
    case 40112: Launch_Program(s.tool_count >= 2 ? s.tools[1].path : ""); break;
    case 40114: Launch_Program(s.tool_count >= 3 ? s.tools[2].path : ""); break;
    case 40115: Launch_Program(s.tool_count >= 4 ? s.tools[3].path : ""); break;
    case 40050: {
      // The editor's HTML manual lies beside the help folder.
      std::string dir = env.help_dir;
      if (!dir.empty() && dir.back() == env.dir_separator) dir.pop_back();
      const size_t last = dir.rfind(env.dir_separator);
      dir = last == std::string::npos ? "" : dir.substr(0, last + 1);
      show_document(dir + "kedlo_htman" + env.dir_separator + "index.htm");
      break;
    }
    case 40016: Open_In_Browser(std::string(web_server) + "/sites/korvalin/php/Korvalin_News.htm"); break;
    case 40013: Open_In_Browser(std::string(web_server) + "/sites/korvalin/php/downloads.html"); break;
    case 40014: if (ui().about_box) ui().about_box(); break;
    case 40011: info("Sorry, It is under construction!"); break;
    case 40010: if (ui().settings_dialog) ui().settings_dialog(); break;
    case 40071: Edit_Dimensions_File(); break;
    case 40070: Run_Script_Dialog(); break;
    case 40005:
      Select_Code_File();
      Write_Toolbar_Settings(" ");
      break;
    case 40043: Select_Working_Directory(); break;
    case 40055:
      Clear_Code_File();
      Update_File_Type_Menu();
      break;
    // Exit asks no question of its own; only the editor's unsaved text can call it off.
    case 40009: quit_requested() = !ui().may_end || ui().may_end(); break;
    default: break;  // popups, 40008 and numbers without an action
  }
}

}  // namespace tkv
