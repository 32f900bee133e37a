// Files written whole or not at all: the content goes to a temporary file beside the target,
// and only a successful commit() flushes it to the disk (fsync) and renames it into place. An
// abandoned or failed write leaves the old file untouched, so a failed run never truncates a
// user's control file or listing. Errors come back as a Status whose message names the file;
// nothing is thrown, and each failed commit is also noted for take_write_failures(). SIGTERM,
// SIGINT and SIGHUP (when the program left them at their default) remove the temporary files
// of the writes under way, put back the older outputs a run guard keeps, and then end the
// program by the same signal. Also the whole-file read that the line and record readers use.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/status.h"

namespace fio {

class AtomicFile {
 public:
  AtomicFile() = default;
  // Starts writing path (see open()).
  explicit AtomicFile(const std::string& path, bool binary = false) { open(path, binary); }
  AtomicFile(AtomicFile&& o) noexcept;
  AtomicFile& operator=(AtomicFile&& o) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Without a commit the temporary file is removed and the target stays as it was.
  ~AtomicFile() { discard(); }

  // Creates the temporary file in the target's directory (a symbolic link is followed, so
  // the file it points to is the one replaced). binary: no line-end translation.
  Status open(const std::string& path, bool binary = false);
  bool is_open() const { return out_.is_open(); }
  // The result of open().
  const Status& status() const { return status_; }

  // Writes go here; a stream in a failed state when the file is not open.
  std::ostream& stream() { return out_; }

  // Flushes and closes the temporary file and renames it onto the target, keeping the
  // permissions of the file it replaces. On any failure the temporary file is removed and
  // the target is left untouched.
  Status commit();
  // Drops what was written; the target is left untouched.
  void discard();

  const std::string& path() const { return path_; }
  const std::string& temp_path() const { return temp_; }
  // The file is replaced even while a run guard keeps older outputs (a control file, whose
  // own rules decide when it is rewritten).
  void outside_run_guard() { guarded_ = false; }

 private:
  std::ofstream out_;
  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced (links resolved)
  std::string temp_;
  Status status_;
  bool guarded_ = true;
  int slot_ = -1;  // where the signal handler finds the temporary file
};

// The older outputs of a run. Between begin() and finish(), a file that an AtomicFile replaces
// is first kept under a hidden name beside it (its first older version only). finish(true)
// drops what was kept; finish(false), for a run that failed, puts each older file back in
// place of the run's partial one and returns their names. Files the run created new stay.
namespace run_guard {
void begin();
std::vector<std::string> finish(bool run_good);
}  // namespace run_guard

// The messages of the commits that failed since the last call (each names its file).
std::vector<std::string> take_write_failures();

// Replaces (or creates) the file with the content, atomically.
Status write_file_atomic(const std::string& path, std::string_view content, bool binary = false);

// The whole content of a file, as bytes. An error status naming the file (its number is the
// system's error number, also left in errno) when it cannot be opened or read, for example
// when the path is a directory; content is then empty. Never throws.
Status read_file(const std::string& path, std::string& content);

}  // namespace fio
