// Directories of the numor module and the search of a numor's file in the data tree:
// data, temporary, instrument and geometry directories, the backward walk through the
// year-and-cycle directories, and the decompression of ".Z" numors without a shell.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "murvlib/murv_string_utilities.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"
#include "runtime/process.h"

namespace murv {
using namespace numor_detail;
namespace fs = std::filesystem;

namespace {

Numor_Data_State& st() { return numor_data_state; }

// The site's network data share: none on this platform, so only KVRDATA gives a data tree.
constexpr std::string_view site_data_directory = "";
// gzip reads the ".Z" layout and is on every system; any command writing the numor to its
// standard output may replace it.
constexpr std::string_view default_uncompress = "gzip -dc";

std::string sep() { return std::string(1, numor_path_separator()); }

// The trimmed text with the separator added unless it ends with one; blank stays blank.
std::string with_separator(std::string_view dir) {
  std::string d = fio::trim(dir);
  if (!d.empty() && d.back() != numor_path_separator()) d += numor_path_separator();
  return d;
}

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? fio::trim(v) : std::string();
}

bool path_exists(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

int32_t current_year() { return fio::local_date_time().year; }

// Splits the command at blanks into an argument vector.
std::vector<std::string> command_words(std::string_view cmd) {
  std::vector<std::string> words;
  std::string w;
  for (char c : cmd) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// Runs the decompression command on zfile, its output going to a file beside target that
// replaces target only when the command succeeded.
bool decompress(const std::string& zfile, const std::string& target) {
  std::vector<std::string> argv = command_words(st().Uncompress_Cmd.view());
  if (argv.empty()) {
    fail(" No decompression command is set");
    return false;
  }
  argv.push_back(zfile);
  // The decompressed numor takes the target's name: never over a file the program has loaded.
  if (!fio::pass_write_gate(target).ok()) return false;
  const std::string part = target + ".part";
  // Made new, so that a file of that name which this run did not make is neither replaced nor
  // removed; removed with the failed run's output, and also when a signal ends the program
  // meanwhile.
  fio::TemporaryPath part_file;
  if (const fio::Status st = part_file.make_file(part); !st.ok()) {
    fail(" The decompressed numor cannot be written: " + st.message);
    return false;
  }
  fio::ProcessOptions opt;
  opt.stdout_path = part;
  const fio::ProcessResult r = fio::start_process(argv, opt);
  std::error_code ec;
  if (!r.ok()) {
    part_file.remove();
    if (!r.status.ok())
      fail(" Decompression of " + zfile + " could not start: " + fio::command_line(argv));
    else
      fail(" Decompression of " + zfile + " failed with exit status " + std::to_string(r.exit_code));
    return false;
  }
  fs::rename(part, target, ec);
  if (ec) {
    part_file.remove();
    fail(" The decompressed numor could not be stored as " + target);
    return false;
  }
  return true;
}

// Level of the instruments whose numors sit one directory deeper, named by the second digit
// of the six-digit numor text.
std::string sub_level(const std::string& instr, const std::string& numor_text) {
  static constexpr std::string_view deeper[] = {"d1b", "d20", "d9", "d15", "d19", "d16"};
  for (std::string_view d : deeper)
    if (instr == d) return instr + "_" + numor_text.substr(1, 1) + sep();
  return {};
}

}  // namespace

bool Directory_Exists(std::string_view path) {
  const std::string p = with_separator(path);
  if (p.empty()) return false;
  std::error_code ec;
  return fs::is_directory(p, ec);
}

void Init_Numor_Directory() {
  std::string d = environment("KVRDATA");
  if (d.empty()) d = std::string(site_data_directory);
  st().Data_Dir = with_separator(d);
  st().Data_Dir_Exists = Directory_Exists(st().Data_Dir.view());
}

void Init_Temp_Directory() {
  std::string d = environment("TEMP");
  if (d.empty()) d = environment("TMP");
  if (d.empty()) d = environment("USERPROFILE");
  st().Temp_Dir = with_separator(d);
  st().Temp_Dir_Exists = Directory_Exists(st().Temp_Dir.view());
}

void Init_Data_Directories() {
  Init_Numor_Directory();
  Init_Temp_Directory();
}

void Set_Data_Directory(std::string_view directory) {
  numor_error.clear();
  if (fio::len_trim(directory) == 0) {
    st().Data_Dir = "";
    st().Data_Dir_Exists = true;
    return;
  }
  st().Data_Dir = with_separator(directory);
  st().Data_Dir_Exists = Directory_Exists(st().Data_Dir.view());
  if (!st().Data_Dir_Exists)
    fail("The KVR directory: '" + st().Data_Dir.trim() + "' doesn't exist");
}

void Set_Instrm_Directory(std::optional<std::string_view> working_directory, std::optional<std::string_view> instrument,
                          std::optional<int32_t> year, std::optional<int32_t> cycle) {
  numor_error.clear();
  if (working_directory) {
    if (fio::len_trim(*working_directory) == 0) return fail("Provided working directory string is empty");
    st().Instrm_Dir = with_separator(*working_directory);
  } else if (instrument) {
    if (fio::len_trim(*instrument) == 0) return fail("An instrument name must be at least provided");
    const std::string middle = (year && cycle) ? Cycle_Dir_Name(*year, *cycle) : std::string("data");
    st().Instrm_Dir = st().Data_Dir.trim() + middle + sep() + fio::trim(*instrument) + sep();
  } else {
    return fail("A working directory or an instrument name must be at least provided.");
  }
  st().Instrm_Dir_Exists = Directory_Exists(st().Instrm_Dir.view());
  if (!st().Instrm_Dir_Exists) {
    fail("The INSTRM directory: '" + st().Instrm_Dir.trim() + "' doesn't exist");
    st().Instrm_Dir = "";
  }
}

void Set_Geometry_Directory(std::optional<std::string_view> directory) {
  if (!directory) {
    st().Geometry_Dir = "";
    st().Geometry_Dir_Exists = true;
    return;
  }
  st().Geometry_Dir = with_separator(*directory);
  numor_error.clear();
  st().Geometry_Dir_Exists = Directory_Exists(st().Geometry_Dir.view());
  if (!st().Geometry_Dir_Exists) {
    fail("The INSTRM Geometry directory doesn't exist, current directory assumed");
    st().Geometry_Dir = "";
  }
}

void Set_Uncompress_Command(std::string_view command) { st().Uncompress_Cmd = command; }

std::string Cycle_Dir_Name(int32_t year, int32_t cycle) {
  if (year % 100 == 72) return {};
  const std::string t = fio::line("(I4.4,I1)", year, cycle);
  return t.substr(t.size() - 3);
}

void Next_Cycle_Dir(std::string& name, std::optional<bool> restart) {
  if (restart) {
    if (*restart) {
      st().Search_Year = current_year() % 100;
      st().Search_Cycle = 7;
    }
  } else if (st().Search_Cycle == 1) {
    st().Search_Cycle = 7;
    st().Search_Year = st().Search_Year == 0 ? 99 : st().Search_Year - 1;
  } else {
    --st().Search_Cycle;
  }
  name = st().Search_Year == 72 ? std::string() : Cycle_Dir_Name(st().Search_Year, st().Search_Cycle);
}

namespace {

// Tries one candidate; with allow_z a missing file whose ".Z" form exists is decompressed.
// Returns true when the search is over (found, decompressed, or decompression failed).
bool try_candidate(const std::string& path, const std::string& numor_text, bool allow_z, std::string& file_name,
                   std::string& found) {
  found = path;
  if (path_exists(path)) {
    file_name = path;
    return true;
  }
  if (!allow_z || !path_exists(path + ".Z")) return false;
  const std::string target = st().Temp_Dir.trim() + numor_text;
  if (decompress(path + ".Z", target)) {
    found = path + ".Z";
    file_name = target;
  } else {
    found.clear();
  }
  return true;
}

}  // namespace

void Get_Numor_Filename(int32_t numor, std::string_view instrument, std::string& file_name,
                        std::optional<int32_t> year, std::optional<int32_t> cycle, std::string* found_name) {
  std::string found_local;
  std::string& found = found_name ? *found_name : found_local;
  file_name.clear();
  found.clear();
  if (!st().Data_Dir_Exists) Init_Data_Directories();
  if (!st().Data_Dir_Exists || !st().Temp_Dir_Exists) return;
  if (st().Uncompress_Cmd.blank()) st().Uncompress_Cmd = default_uncompress;
  const std::string numor_text = six_digits(numor);
  std::string instr = left_adjusted(instrument).substr(0, 8);
  for (char& c : instr) c = fio::lower_char(c);
  const std::string tail = instr + sep() + sub_level(instr, numor_text) + numor_text;
  const std::string root = st().Data_Dir.trim();
  if (year && cycle) {
    const std::string name = Cycle_Dir_Name(*year, *cycle);
    if (!name.empty() && try_candidate(root + name + sep() + tail, numor_text, true, file_name, found)) return;
  }
  if (try_candidate(root + "data" + sep() + tail, numor_text, false, file_name, found)) return;
  if (try_candidate(root + "data-1" + sep() + tail, numor_text, false, file_name, found)) return;
  std::string name;
  Next_Cycle_Dir(name, true);
  while (st().Search_Year != 72) {
    if (!name.empty() && try_candidate(root + name + sep() + tail, numor_text, true, file_name, found)) return;
    Next_Cycle_Dir(name);
  }
  found.clear();
}

}  // namespace murv
