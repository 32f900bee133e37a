// Operating-system services on std::filesystem and the runtime's process start.
#include "kit/core/os.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "runtime/process.h"

namespace kit::os {

namespace fs = std::filesystem;

SystemKind system_kind() {
#if defined(_WIN32)
  return SystemKind::Windows;
#elif defined(__APPLE__)
  return SystemKind::Mac;
#else
  return SystemKind::Linux;
#endif
}

// preferred_separator is a wchar_t on Windows, hence the cast.
char separator() { return static_cast<char>(fs::path::preferred_separator); }

// An unset variable and one set to nothing both come back as an empty string.
std::string environment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string current_directory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? "" : p.string();
}

bool change_directory(const std::string& path) {
  std::error_code ec;
  fs::current_path(path, ec);
  return !ec;
}

bool directory_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Creates missing parents too. The answer comes from looking at the path afterwards, because
// create_directories reports false for a directory that already exists, which counts as success
// here.
bool make_directory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return directory_exists(path);
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// -1 means the size could not be read; an empty file gives 0.
int64_t file_size(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

namespace {

// Must match the whole name, case included. A star first tries to stand for nothing, then takes
// one character of s and tries again: for "a*c" against "abc" it skips "b" before "c" matches.
bool wildcard_match(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return wildcard_match(p + 1, s) || (*s != '\0' && wildcard_match(p, s + 1));
  if (*s == '\0') return false;
  return (*p == '?' || *p == *s) && wildcard_match(p + 1, s + 1);
}

}  // namespace

std::vector<std::string> list_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> out;
  std::error_code ec;
  // An error on opening or advancing ends the loop, so an unreadable directory gives an empty
  // list. An error from the file-type test below only skips that entry, since increment resets ec.
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (wildcard_match(pattern.c_str(), name.c_str())) out.push_back(name);
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// False also when there was nothing to delete.
bool delete_file(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// Quotes group blanks and are dropped: a "b c"d gives the two words a and b cd. An unclosed quote
// runs to the end of the line.
std::vector<std::string> split_command(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Set at the quote itself so that "" yields an empty argument.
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

std::vector<std::string> terminal_prefix() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + "xterm").c_str(), X_OK) == 0) return {"xterm", "-e"};
  return {"x-terminal-emulator", "-e"};
}

int32_t run_command(const std::string& line, const CommandFlags& flags, int32_t* exit_code,
                    const std::function<void()>& pump) {
  std::vector<std::string> argv = split_command(line);
  if (argv.empty()) return command_start_failed;
  if (flags.in_terminal) {
    auto prefix = terminal_prefix();
    // The prefix goes in front, so vi x becomes xterm -e vi x.
    argv.insert(argv.begin(), prefix.begin(), prefix.end());
  }
  fio::ProcessOptions options;
  // With a pump the start must return at once, leaving the waiting to wait_process below, which is
  // given the pump.
  options.wait = flags.wait && !pump;
  fio::ProcessResult r = fio::start_process(argv, options);
  if (!r.status.ok()) return command_start_failed;
  if (flags.wait && pump && !r.finished) r = fio::wait_process(r.pid, pump);
  if (exit_code) *exit_code = r.exit_code;
  return command_ok;
}

// Success means only that xdg-open was started; its exit code is not looked at.
int32_t open_document(const std::string& path) {
  fio::ProcessOptions options;
  options.wait = false;
  fio::ProcessResult r = fio::start_process({"xdg-open", path}, options);
  return r.status.ok() ? command_ok : command_start_failed;
}

}  // namespace kit::os
