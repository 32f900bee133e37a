// Starting gfortran and the programs it builds from the tests that compare our run time
// with its: a program is started from an argument vector (never through a shell), its
// standard output goes to a file, and the file is read back as text or as lines.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/process.h"

namespace kvgfortran {

// The full path of an executable found on PATH, or an empty string.
inline std::string find_on_path(const std::string& prog) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    std::filesystem::path p = std::filesystem::path(dir) / prog;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

// Runs args[0] (searched on PATH when it holds no '/') with the other arguments, through
// the run time's process start; standard output goes to out_path when one is given, and
// standard error with it when with_stderr is set. The exit status, or -1 when the program
// could not be started or did not exit normally.
inline int run(const std::vector<std::string>& args, const std::string& out_path, bool with_stderr = false) {
  fio::ProcessOptions options;
  options.stdout_path = out_path;
  options.stderr_to_stdout = with_stderr && !out_path.empty();
  const fio::ProcessResult r = fio::start_process(args, options);
  if (!r.status.ok() || !r.finished || r.signal != 0) return -1;
  return r.exit_code;
}

// A file's bytes.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A text's lines without their '\n'; a last line without one counts too.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      v.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) v.push_back(cur);
  return v;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& p) { return lines_of(slurp(p)); }

}  // namespace kvgfortran
