// A print spooler of a test's own in front of the PATH: a script named lp or lpr that copies
// the file it is given (its last argument) into a folder, so the test reads back what was
// printed; or no spooler at all (the PATH holds only an empty folder). The PATH is restored
// when it goes. Header only: the kit's tests and the programs' tests share it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/process.h"

namespace kit_test {

class StandInSpooler {
 public:
  enum class Kind { Lp, Lpr, None };

  // Works in a temporary folder of its own, removed when it goes.
  explicit StandInSpooler(Kind kind = Kind::Lp) : StandInSpooler(own_folder(), kind) { remove_ = true; }
  // Works in `dir` (the test's scratch folder): its programs in dir/spooler-bin, the jobs
  // received in dir/spooled.
  StandInSpooler(const std::filesystem::path& dir, Kind kind) : dir_(dir), jobs_(dir / "spooled") {
    namespace fs = std::filesystem;
    const fs::path bin = dir / "spooler-bin";
    fs::create_directories(bin);
    fs::create_directories(jobs_);
    const char* path = std::getenv("PATH");
    had_path_ = path != nullptr;
    if (path) old_path_ = path;
    if (kind != Kind::None) {
      const fs::path script = bin / (kind == Kind::Lp ? "lp" : "lpr");
      std::ofstream(script) << "#!/bin/sh\n"
                               "for a in \"$@\"; do f=\"$a\"; done\n"
                               "n=$(printf %04d $(ls '" << jobs_.string() << "' | wc -l))\n"
                               "exec /bin/cp \"$f\" '" << jobs_.string() << "'/job$n\n";
      ::chmod(script.c_str(), 0755);
      ::setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
    } else {
      ::setenv("PATH", bin.string().c_str(), 1);
    }
  }
  ~StandInSpooler() {
    if (had_path_) ::setenv("PATH", old_path_.c_str(), 1);
    else ::unsetenv("PATH");
    std::error_code ec;
    if (remove_) std::filesystem::remove_all(dir_, ec);
  }
  StandInSpooler(const StandInSpooler&) = delete;
  StandInSpooler& operator=(const StandInSpooler&) = delete;

  // The files received, in the order they came.
  std::vector<std::filesystem::path> jobs() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(jobs_)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  static std::filesystem::path own_folder() {
    std::string t = (std::filesystem::temp_directory_path() / "kit_spooler_XXXXXX").string();
    if (!::mkdtemp(t.data())) throw std::runtime_error("no temporary folder for the stand-in spooler");
    return t;
  }
  std::filesystem::path dir_, jobs_;
  bool remove_ = false;
  std::string old_path_;
  bool had_path_ = false;
};

// Ghostscript reads the file as a PostScript or PDF document to its end without an error.
inline bool ghostscript_reads(const std::filesystem::path& file) {
  fio::ProcessOptions o;
  o.stdout_path = "/dev/null";
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  return fio::start_process({"/usr/bin/gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", file.string()}, o)
      .ok();
}

}  // namespace kit_test
