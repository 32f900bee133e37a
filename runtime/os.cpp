// Operating-system services on std::filesystem and the runtime's process start.
#include "runtime/os.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/loaded_files.h"
#include "runtime/process.h"
#include "runtime/suite_paths.h"

namespace fio {

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace fio

namespace fio::os {

namespace fs = std::filesystem;

FileInfo file_info(const std::string& path) {
  FileInfo out;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return out;
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  if (!::localtime_r(&t, &tm)) return out;
  out.exists = true;
  out.size = static_cast<int64_t>(st.st_size);
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  return out;
}

namespace {
std::string trim_blanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
std::vector<std::string> split_at(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}
}  // namespace

std::vector<FilterEntry> parse_file_filter(const std::string& filter) {
  std::vector<FilterEntry> out;
  auto patterns_of = [](const std::string& list) {
    std::vector<std::string> ps;
    for (const std::string& p : split_at(list, ';'))
      if (!trim_blanks(p).empty()) ps.push_back(trim_blanks(p));
    return ps;
  };
  if (filter.find('|') == std::string::npos) {
    if (!trim_blanks(filter).empty()) out.push_back({"", patterns_of(filter)});
    return out;
  }
  std::vector<std::string> parts = split_at(filter, '|');
  if (!parts.empty() && trim_blanks(parts.back()).empty()) parts.pop_back();  // the closing "|"
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FilterEntry e;
    e.description = trim_blanks(parts[i]);
    if (i + 1 < parts.size()) e.patterns = patterns_of(parts[i + 1]);
    out.push_back(std::move(e));
  }
  return out;
}

namespace {
std::string lower_case(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether a description ends with its own patterns in parentheses, as "Input PRF File
// (*.prf)" for "*.prf" or "KVStudio Input File (*.kvs or *.cfl))" for "*.kvs;*.cfl"; then its
// head, the text before the parentheses, else npos. The parentheses name patterns when each
// word in them (apart by blanks, commas or semicolons, "or" and "and" between them) holds a
// wildcard and is one of the entry's patterns, letter case aside: all of them, or some, as
// "(*.dic)" for "*.dic;*.dic04;*.dic06". Blanks and closing parentheses after them end the
// description.
std::size_t shown_patterns_at(const std::string& description, const std::vector<std::string>& patterns) {
  const std::size_t last = description.find_last_not_of(" )");
  if (patterns.empty() || last == std::string::npos || description.find(')', last + 1) == std::string::npos)
    return std::string::npos;
  const std::size_t open = description.rfind('(', last);
  if (open == std::string::npos) return std::string::npos;
  std::vector<std::string> wanted;
  for (const std::string& p : patterns) wanted.push_back(lower_case(p));
  std::size_t named = 0;
  std::string cur;
  for (char c : description.substr(open + 1, last - open) + " ") {
    if (c != ' ' && c != ',' && c != ';') {
      cur += c;
      continue;
    }
    const std::string word = lower_case(cur);
    cur.clear();
    if (word.empty() || word == "or" || word == "and") continue;
    if (word.find_first_of("*?") == std::string::npos || word.find_first_of("()") != std::string::npos ||
        std::find(wanted.begin(), wanted.end(), word) == wanted.end())
      return std::string::npos;
    ++named;
  }
  return named > 0 ? open : std::string::npos;
}
}  // namespace

std::string chooser_filter(const std::string& filter) {
  std::string out;
  for (const FilterEntry& e : parse_file_filter(filter)) {
    std::string pats;
    for (const std::string& p : e.patterns) pats += (pats.empty() ? "" : " ") + p;
    if (!out.empty()) out += ";;";
    // A description that names its patterns already shows them once, all of them, apart by
    // blanks in the parentheses the chooser reads them from.
    const std::size_t head = shown_patterns_at(e.description, e.patterns);
    if (e.description.empty()) {
      out += pats;
    } else if (head != std::string::npos) {
      std::string kept = e.description.substr(0, head);
      kept.erase(kept.find_last_not_of(' ') + 1);
      out += (kept.empty() ? "" : kept + " ") + "(" + pats + ")";
    } else {
      out += e.description + " (" + pats + ")";
    }
  }
  return out;
}

std::pair<std::string, std::string> split_start_name(const std::string& name) {
  const auto cut = name.find_last_of(separator() == '/' ? "/" : "/\\");
  if (cut == std::string::npos) return {"", name};
  return {cut == 0 ? name.substr(0, 1) : name.substr(0, cut), name.substr(cut + 1)};
}

SystemKind system_kind() {
#if defined(_WIN32)
  return SystemKind::Windows;
#elif defined(__APPLE__)
  return SystemKind::Mac;
#else
  return SystemKind::Linux;
#endif
}

char separator() { return static_cast<char>(fs::path::preferred_separator); }

std::string environment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string current_directory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? "" : p.string();
}

// The system's call, which allocates nothing: a program goes back to its folder from a
// destructor, also while a lack of memory ends it.
bool change_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

bool directory_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool make_directory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return directory_exists(path);
}

int64_t file_size(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

namespace {

bool wildcard_match(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return wildcard_match(p + 1, s) || (*s != '\0' && wildcard_match(p, s + 1));
  if (*s == '\0') return false;
  return (*p == '?' || *p == *s) && wildcard_match(p + 1, s + 1);
}

}  // namespace

// Read with readdir: the standard library's directory iterator makes each entry's path in a
// noexcept step, where a lack of memory would end the program instead of throwing.
std::vector<std::string> list_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> out;
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!folder) return out;
  while (const dirent* e = ::readdir(folder.get())) {
    struct stat st {};
    if (::fstatat(::dirfd(folder.get()), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    if (wildcard_match(pattern.c_str(), e->d_name)) out.emplace_back(e->d_name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool delete_file(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

bool copy_file(const std::string& from, const std::string& to) {
  // The copy is written into the file that stands at `to`, through every name it has.
  if (!pass_write_gate(to, {from}, true).ok()) return false;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

std::vector<std::string> split_command(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) out.push_back(cur);
      cur.clear();
      in_word = false;
    } else {
      cur += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(cur);
  return out;
}

Terminal find_terminal() {
  Terminal t = find_terminal(std::string());
  t.from_setting = false;
  return t;
}

Terminal find_terminal(const std::string& configured) {
  Terminal t;
  t.from_setting = true;
  // A prefix the user set is the terminal, as it stands; only a blank one stands for xterm.
  std::vector<std::string> words = split_command(configured);
  if (words.empty()) words = {"xterm", "-e"};
  if (find_program(words.front()).empty()) t.looked_for = words.front();
  else t.prefix = std::move(words);
  return t;
}

std::vector<std::string> terminal_command(const Terminal& terminal, std::vector<std::string> argv) {
  if (!argv.empty()) argv.front() = program_path(argv.front());
  argv.insert(argv.begin(), terminal.prefix.begin(), terminal.prefix.end());
  return argv;
}

std::string terminal_geometry(int32_t screen_width, int32_t screen_height) {
  // xterm's default font has cells of 6 x 13 pixels and the window 2 pixels of border on
  // each side; the window manager's frame adds about 10 pixels across and 30 down.
  constexpr int32_t cell_w = 6, cell_h = 13, border = 4, frame_w = 10, frame_h = 30;
  const int32_t columns = std::clamp((screen_width - frame_w - border) / cell_w, 1, 80);
  const int32_t rows = std::clamp((screen_height - frame_h - border) / cell_h, 1, 24);
  const int32_t x = std::max(0, (screen_width - columns * cell_w - border - frame_w) / 2);
  const int32_t y = std::max(0, (screen_height - rows * cell_h - border - frame_h) / 2);
  return std::to_string(columns) + "x" + std::to_string(rows) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

std::string terminal_missing_message(const Terminal& terminal, const std::string& program) {
  const std::string& name = terminal.looked_for;
  // A name with a '/' is taken as it stands; a bare one is looked for as find_program does.
  std::string text = "No terminal program was found to run " + program + " in: looked for " + name +
                     (name.find('/') == std::string::npos ? " beside this program and on PATH." : ".");
  if (name == "xterm")
    return text + " Install xterm (scripts/install-deps does)" +
           (terminal.from_setting ? " or set the prefix of console programs in the settings." : ".");
  return text + " The prefix of console programs in the settings names it: install " + name +
         " or set the prefix to a terminal that is there.";
}

std::vector<std::string> terminal_prefix() {
  Terminal t = find_terminal();
  return t.found() ? t.prefix : std::vector<std::string>{"xterm", "-e"};
}

int32_t run_command(const std::string& line, const CommandFlags& flags, int32_t* exit_code,
                    const std::function<void()>& pump) {
  return run_command(split_command(line), flags, exit_code, pump);
}

int32_t run_command(std::vector<std::string> argv, const CommandFlags& flags, int32_t* exit_code,
                    const std::function<void()>& pump) {
  if (argv.empty()) return command_start_failed;
  if (flags.in_terminal) {
    const Terminal t = find_terminal();
    if (!t.found()) return command_no_terminal;
    argv = terminal_command(t, std::move(argv));
    // An xterm's window in the middle of the screen: where the window manager puts it, it
    // may stand past the screen's edge.
    if (flags.screen_width > 0 && flags.screen_height > 0 && fs::path(t.prefix.front()).filename() == "xterm")
      argv.insert(argv.begin() + 1, {"-geometry", terminal_geometry(flags.screen_width, flags.screen_height)});
  }
  fio::ProcessOptions options;
  options.wait = flags.wait && !pump;
  options.working_directory = flags.directory;
  options.empty_stdin = flags.empty_input;
  fio::ProcessResult r = fio::start_process(argv, options);
  if (!r.status.ok()) return command_start_failed;
  if (flags.wait && pump && !r.finished) r = fio::wait_process(r.pid, pump);
  if (exit_code) *exit_code = r.exit_code;
  return command_ok;
}

int32_t open_document(const std::string& path) {
  fio::ProcessOptions options;
  options.wait = false;
  fio::ProcessResult r = fio::start_process({"xdg-open", path}, options);
  return r.status.ok() ? command_ok : command_start_failed;
}

}  // namespace fio::os
