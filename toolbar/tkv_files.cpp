// The toolbar's job: working directory, code file and type, the choosers that set them, and
// the greying of the File menu's file types by what the working directory holds.
#include <map>

#include "kit/core/os.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace {

std::string ltrim(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? "" : s.substr(i);
}

void show(int32_t field, const std::string& text) {
  if (ui().status_text) ui().status_text(field, text);
}

}  // namespace

// The table is built on the first call and kept for the run, so the returned reference stays
// valid. The third column is the pattern that decides the greying, empty for XY; the last can be
// wider: KVS is counted by *.kvs alone, but its chooser offers *.cfl too.
const std::vector<File_Type_Row>& file_type_rows() {
  static const std::vector<File_Type_Row> rows = {
      {40029, "ATM (Atom List Files)", "*.atm", "Atom List File", "*.atm"},
      {40017, "BAC (Background Files)", "*.bac", "Background File", "*.bac"},
      {40032, "BSR (Output Vandrosk Information)", "*.bsr", "Output Vandrosk File", "*.bsr"},
      {40036, "BVS ( Bond Valence Information Files)", "*.bvs", "Bond Valence Information File", "*.bvs"},
      {40053, "CDR (Input file for Bramo)", "*.cdr", "Bramo Input File", "*.cdr"},
      {40035, "CFL ( General Input Files)", "*.cfl", "General Input File", "*.cfl"},
      {40034, "CIF (Crystallographic Information Files)", "*.cif", "Crystallographic Information File", "*.cif"},
      {40039, "COL (Reflections Files)", "*.col", "Reflection File", "*.col"},
      {40022, "COR (Intensity Correction Files)", "*.cor", "Intensity Correction File", "*.cor"},
      {40019, "DAT (Input Data Files)", "*.dat", "Input Data File", "*.dat"},
      {40030, "DIS (Geometric Calculations Files)", "*.dis", "Geometric Calculations File", "*.dis"},
      {40042, "FOU ( Structure Factors Files)", "*.fou", "Structure Factors File", "*.fou"},
      {40041, "FSQ ( Reflections Data Files)", "*.fsq", "Reflections Data File", "*.fsq"},
      {40051, "KVS (Korvalin Studio Files)", "*.kvs", "Korvalin Studio File", "*.kvs;*.cfl"},
      {40038, "HKL ( General Reflections Files)", "*.hkl", "General Reflections File", "*.hkl"},
      {40031, "INP (Fourier Input Files)", "*.inp", "Input Fourier File", "*.inp"},
      {40027, "INT (Integrated Intensity Files)", "*.int", "Integrated Intensity File", "*.int"},
      {40020, "IRF  (Instrumental Resolution Files)", "*.irf", "Instrumental Resolution File", "*.irf"},
      {40023, "MIC (Microstructural Information Files)", "*.mic", "Microestructural Information File", "*.mic"},
      {40057, "MRG (Merged reflection Files)", "*.mrg", "Merged reflection File", "*.mrg"},
      {40024, "OUT (General Output Information)", "*.out", "Output General File", "*.out"},
      {40018, "PCR (Input Control Files)", "*.pcr", "Input Control File", "*.pcr"},
      {40056, "PKS (Peaks from Fourier Maps)", "*.pks", "Peaks from Fourier Maps", "*.pks"},
      {40052, "PRF (Profile Refinement Files)", "*.prf", "Profile Refinement File", "*.prf"},
      {40037, "RED ( Input Pilvore Files)", "*.red", "Input Pilvore File", "*.red"},
      {40040, "REJ (Rejected Reflections Files )", "*.rej", "Rejected Reflections File", "*.rej"},
      {40065, "SAT (Input file for hoskarin)", "*.sat", "Input file for hoskarin", "*.sat"},
      {40021, "SHP (Numerical Profile Files)", "*.shp", "Numerical Profile File", "*.shp"},
      {40033, "SMB (Input Vandrosk Files)", "*.smb", "Input Vandrosk File", "*.smb"},
      {40026, "SUB (Profile Output Files)", "*.sub", "Profile Output File", "*.sub"},
      {40025, "SUM (Summary Information Files)", "*.sum", "Summary Information File", "*.sum"},
      {40066, "SUP (Output File of hoskarin)", "*.sup", "hoskarin Output File", "*.sup"},
      {40028, "SYM (Symmetry Output Files)", "*.sym", "Symmetry Output File", "*.sym"},
      {40059, "XY, XYS (XY-files, Instr=10)", "", "XY/XYS File", "*.xy; *.xys"},
  };
  return rows;
}

std::string file_type_filter(const File_Type_Row& row) {
  return std::string(row.description) + "|" + row.pattern + "|";
}

std::string general_file_filter() {
  return "Input Control Files (*.pcr)|*.pcr|General Output Information (*.out)|*.out|"
         "Cristallographic Information Files (*.cif)|*.cif|General Input Files (*.cfl)|*.cfl|"
         "Input Vandrosk Files (*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|";
}

// Cuts at the first dot and keeps at most three characters of type: "sample.data" gives "sample"
// and "dat". Without a dot the whole name is the code; with nothing after the dot the type is
// empty.
void split_file_name(const std::string& file_name, std::string& code, std::string& type) {
  const size_t dot = file_name.find('.');
  if (dot == std::string::npos) {
    code = file_name;
    type.clear();
  } else {
    code = file_name.substr(0, dot);
    type = file_name.substr(dot + 1, 3);
  }
}

// Read_Toolbar_Settings must have run: it fills environment() and may move the process to the last
// directory, which current_directory() then reports when the argument names no folder. The reset
// drops any working_dir the settings left. Only args[0] is read; with no argument, or more than
// two, the job starts without a file.
void Set_Start_Directory(const std::vector<std::string>& args) {
  Current_File& f = current_file();
  f = Current_File{};
  const char sep = environment().dir_separator;
  if (args.size() == 1 || args.size() == 2) {
    f.file_name = args[0];
    const size_t last = f.file_name.rfind(sep);
    // "/data/run/ab.pcr" leaves "/data/run/" as the folder, separator included, and "ab.pcr" as
    // the name. A path ending in the separator leaves the name empty, so code and type stay empty
    // too.
    if (last != std::string::npos) {
      f.working_dir = ltrim(f.file_name.substr(0, last + 1));
      f.file_name = f.file_name.substr(last + 1);
    }
  }
  if (f.working_dir.empty())
    f.working_dir = kit::os::current_directory() + sep;
  else
    kit::os::change_directory(f.working_dir);  // a failure keeps the text and says nothing
  if (!f.file_name.empty()) split_file_name(f.file_name, f.code, f.file_type);
}

// A name without a folder is refused before anything changes, so after false the job is as it was.
// The process's own directory is not moved here; choose_file passes a change_directory flag to the
// chooser for that.
bool Take_Chosen_File(const std::string& chosen) {
  const size_t last = chosen.rfind(environment().dir_separator);
  if (last == std::string::npos) return false;
  Current_File& f = current_file();
  f.working_dir = chosen.substr(0, last + 1);
  show(status_field::working_dir, f.working_dir);
  f.file_name = chosen.substr(last + 1);
  split_file_name(f.file_name, f.code, f.file_type);
  // Only a to z are raised, whatever the locale. A type set by Set_Start_Directory keeps the case
  // it was typed in, so file_type can hold either.
  for (char& c : f.file_type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  show(status_field::code, f.code);
  show(status_field::file_type, f.file_type);
  return true;
}

// False covers a missing hook, a cancelled choice and a name that Take_Chosen_File refuses.
bool Select_Code_File_Of_Type(const std::string& filter) {
  if (!ui().select_file) return false;
  const std::optional<std::string> chosen = ui().select_file(filter, "Select Korvalin Suite Files");
  return chosen && Take_Chosen_File(*chosen);
}

bool Select_Code_File() { return Select_Code_File_Of_Type(general_file_filter()); }

void Clear_Code_File() {
  Current_File& f = current_file();
  f.code.clear();
  f.file_type.clear();
  show(status_field::code, "");
  show(status_field::file_type, "");
}

// One matching file is enough to enable an entry. The search gets an empty folder name, not
// working_dir, so changing that text alone does not change the result.
void Update_File_Type_Menu() {
  for (const File_Type_Row& row : file_type_rows()) {
    if (*row.counted == '\0') continue;  // the XY entry stays as the menu defines it
    const bool any = !kit::os::list_files("", row.counted).empty();
    if (ui().menu_state) ui().menu_state(row.command, any);
  }
}

bool Select_Working_Directory() {
  Current_File& f = current_file();
  std::optional<std::string> chosen;
  if (ui().select_dir) chosen = ui().select_dir(f.working_dir);
  if (chosen) f.working_dir = *chosen;
  const char sep = environment().dir_separator;
  // Runs after a cancelled choice too, so a non-empty working_dir ends in the separator either
  // way.
  if (!f.working_dir.empty() && f.working_dir.back() != sep) f.working_dir += sep;
  if (!chosen) return false;
  Update_File_Type_Menu();
  show(status_field::working_dir, f.working_dir);
  // Any mode but "dialog_box" saves without a confirming box. The last directory saved is the
  // process's current one, not f.working_dir.
  Write_Toolbar_Settings(" ");
  return true;
}

// The first call for a name only records its state; later calls compare with the call before. The
// record is replaced each time, so one change is reported once. Nothing is reloaded here.
void Check_File_Modified(const std::string& file_name) {
  static std::map<std::string, kit::os::FileInfo> seen;
  const kit::os::FileInfo now = kit::os::file_info(file_name);
  auto it = seen.find(file_name);
  if (it != seen.end()) {
    const kit::os::FileInfo& was = it->second;
    // Arrays compare from the left, so {2, 1, 1, ...} is later than {1, 12, 31, ...}: the year
    // settles it before month and day count.
    const auto stamp = [](const kit::os::FileInfo& i) {
      return std::array<int32_t, 6>{i.year, i.month, i.day, i.hour, i.minute, i.second};
    };
    // The size test catches a change within the same second, which the stamp cannot show.
    if ((stamp(now) > stamp(was) || now.size != was.size) && ui().info_box)
      ui().info_box("The file " + file_name + " was modified by external program\nRe-load File?");
  }
  seen[file_name] = now;
}

}  // namespace tkv
