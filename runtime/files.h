// Files written whole or not at all: the content goes to a temporary file beside the target,
// and only a successful commit() flushes it to the disk (fsync) and renames it into place. An
// abandoned or failed write leaves the old file untouched, so a failed run never truncates a
// user's control file or listing. Only a regular file is replaced: a character device or a
// FIFO (named directly or through a symbolic link) is written into as it stands, and a folder,
// a symbolic link to a regular file or to nothing, a block device and a socket are refused
// naming them, so that no file outside the folder of the name is ever swapped for another.
// Errors come back as a Status whose message names the file and gives the system's reason;
// nothing is thrown, and each failed open or commit is also noted for take_write_failures().
// SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ and SIGPIPE (when the program left them at their
// default) remove the temporary files of the writes under way, put back the older outputs a
// run guard keeps, remove the files and folders the program made for its own use
// (TemporaryPath), and then end the program by the same signal, whichever of its threads
// took it and whatever that thread held (the changes of files that the clean-up waits for
// take no lock that a thread of the program may hold). Also the whole-file read that the line
// and record readers use, a lock that one process at a time holds on a name, and a write into
// a file itself, for the editor's save of a file that has other names.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/status.h"

namespace fio {

class AtomicFile {
 public:
  AtomicFile();
  // Starts writing path (see open()).
  explicit AtomicFile(const std::string& path, bool binary = false);
  AtomicFile(AtomicFile&& o) noexcept;
  AtomicFile& operator=(AtomicFile&& o) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Without a commit the temporary file is removed and the target stays as it was.
  ~AtomicFile();

  // Creates the temporary file in the target's directory, or opens the character device or
  // FIFO that path names (a FIFO must have a reader). binary: kept for the callers (files
  // are written byte for byte either way). A name that reaches a file the program has loaded
  // is refused first, by the write gate (loaded_files.h); a commit notes the file it put in
  // place as the run's own (note_run_wrote).
  Status open(const std::string& path, bool binary = false);
  bool is_open() const { return sink_ != nullptr; }
  // The file is a device or a FIFO, written into as the writes come: nothing is renamed,
  // and what was written stays written whether or not the write is committed.
  bool in_place() const { return in_place_; }
  // The result of open().
  const Status& status() const { return status_; }

  // Writes go here; a stream in a failed state when the file is not open.
  std::ostream& stream();

  // Flushes and closes the temporary file and renames it onto the target, keeping the
  // permissions of the file it replaces. On any failure the temporary file is removed and
  // the target is left untouched. A device or FIFO is flushed and closed.
  Status commit();
  // Drops what was written; the target is left untouched.
  void discard();
  // Drops what was written, as discard() does, and gives it back. The temporary file is read
  // after its own descriptor is closed, so that a program that has no descriptor left (the
  // failure it is to report) still gets the text. Empty for a device or a FIFO.
  std::string discard_written();

  const std::string& path() const { return path_; }
  const std::string& temp_path() const { return temp_; }
  // The file is replaced even while a run guard keeps older outputs (a control file, whose
  // own rules decide when it is rewritten).
  void outside_run_guard() { guarded_ = false; }

 private:
  struct Sink;
  Status fail_open(int err, const std::string& reason = {});
  void attach_sink(int fd);
  std::unique_ptr<Sink> sink_;  // the open file and its stream
  std::string path_;            // as given, for messages
  std::string temp_;
  Status status_;
  bool guarded_ = true;
  bool in_place_ = false;
  int slot_ = -1;  // where the signal handler finds the temporary file
};

// The older outputs of a run. Between begin() and finish(), a file that an AtomicFile replaces
// is first kept under a hidden name beside it (its first older version only). finish(true)
// drops what was kept; finish(false), for a run that failed, puts each older file back in
// place of the run's partial one and returns their names, each as the run named it (the job
// sub/pbso4's listing is sub/pbso4.out). Only what the run itself put in place is taken
// back: a file that another program (another run of the same job) wrote since stays. Files
// the run created new stay.
namespace run_guard {
void begin();
std::vector<std::string> finish(bool run_good);
// The names (as the run named them) of the files replaced or created outside the guard
// (outside_run_guard()) since begin(): after a failed run these hold its results while the
// others went back. A signal that ends the program says so on standard error.
std::vector<std::string> written_outside();
}  // namespace run_guard

// A write that failed: its message (naming the file, with the system's reason), and whether
// an older file of that name stands, left as it was.
struct WriteFailure {
  std::string message;
  bool older_file_kept = false;
};
// The opens and commits that failed since the last call.
std::vector<WriteFailure> take_write_failures();
// Keeps a write refused before any file was made (message names the file path) among those
// failures, so that the run that asked for it ends with its status saying so.
void note_write_failure(const std::string& message, const std::string& path);

// A hidden name ".<name>.<tag>" beside the file name in folder dir that fits the system's
// limit of a name whenever name itself fits (name is then shortened, keeping a checksum of
// it). tag holds what tells the names apart (a process number, a counter, "lock").
std::string hidden_name(const std::string& dir, const std::string& name, const std::string& tag);

// A lock on a name that one process at a time holds: a hidden file made new (never opened for
// writing when a file of that name stands), which holds its holder's process number and a
// line end, for the message of the one refused, and whose lock the system releases when the
// process ends in any way. A lock file that no process holds is the lock of a run that ended
// and is taken over; any other file of that name (another content, a link, a folder, a file
// with a second name) is left as it is.
class NameLock {
 public:
  NameLock() = default;
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;
  ~NameLock() { release(); }
  // Takes the lock on path (the lock file itself). Not ok when another live process holds
  // it: code EWOULDBLOCK, and holder() is its process number (0 when it cannot be read);
  // code EEXIST when a file of that name stands that is no lock. On a file system without
  // locks a lock file whose process still runs is held. Another code when the file cannot be
  // made (a folder that cannot be written).
  Status acquire(const std::string& path);
  // Drops the lock and removes its file while it is still the file this lock made (also done
  // when a signal ends the program).
  void release();
  long holder() const { return holder_; }

 private:
  std::string path_;
  int fd_ = -1;
  int slot_ = -1;
  long holder_ = 0;
  dev_t dev_ = 0;  // the lock file made
  ino_t ino_ = 0;
};

// A file or a folder that the program makes for its own use for a while (a view of an unsaved
// job, a list a window shows, the console text of a program it runs): removed, a folder with
// all it holds, by remove(), when the object goes (a static one at the program's normal end)
// and when one of the signals above ends the program. Only SIGKILL or a power cut leaves it.
class TemporaryPath {
 public:
  TemporaryPath() = default;
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;
  ~TemporaryPath() { remove(); }
  // Makes the folder path, its parents standing (a folder of that name that stands is taken
  // as it is), and enters it for removal. An error names the folder with the system's reason.
  Status make_folder(const std::string& path);
  // Makes the file path, new and empty (a file of that name that stands is left as it is:
  // code EEXIST), and enters it for removal. An error names the file with the system's reason.
  Status make_file(const std::string& path);
  // Enters the file path for removal, made already or made next (by the program or a program
  // it starts); nothing is written. The file entered before is removed first, unless it is
  // this one.
  void enter_file(const std::string& path);
  // Removes what was entered, a folder with all it holds, and forgets it.
  void remove();
  const std::string& path() const { return path_; }

 private:
  void enter(std::string& full, int slot) noexcept;
  std::string path_;  // as made full: the program may change its folder meanwhile
  int slot_ = -1;
};

// What a name is, whatever its spelling: the folder that holds its entry, known by device and
// inode (so that one folder reached through two paths, a bind mount or a link among its
// folders, is one folder), and the entry's name in that folder, every symbolic link on the
// way and at its end followed. Two names with one key name one entry, which a write onto a
// new file renamed into place replaces; a hard link is an entry of its own. A name whose
// folder does not stand has its path made absolute and normal for a key.
std::string entry_key(const std::string& path);
// Whether two names reach one entry (entry_key).
bool same_entry(const std::string& a, const std::string& b);

// Whether two names are one file: by identity (device and inode) when both stand (another
// spelling of the path, a hard link, a symbolic link to it, the folder reached another way),
// else by the entry they would make (same_entry). A device or a FIFO is written in place and
// replaces nothing: it is never one file with another name.
bool same_file(const std::string& a, const std::string& b);

// A run's outputs set against its inputs before anything is written: ok when no output is one
// of the inputs that stand (same_file) or another of the outputs; else the error "Cannot open file
// '<output>': it would replace the input file '<input>' of this run, which is left as it
// was" (for two outputs: "it is also the output file '<other>' of this run"), code EEXIST.
Status check_run_files(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

// The system's reason in the message of a failed open or write ("Cannot open file '<name>':
// <reason>"): the text after the quoted name, or the whole message when it has no such name.
std::string failure_reason(const Status& st);

// Replaces (or creates) the file with the content, atomically.
Status write_file_atomic(const std::string& path, std::string_view content, bool binary = false);

// Writes the content into the regular file that stands under path, which stays the same file:
// each of its names (its hard links) shows the new content, and it keeps its owner and mode.
// Its old content is first written to a hidden file beside it (".NAME.<number>.copy"), which
// goes once the new content is on the disk. A write that fails puts the old content back, and
// the copy stays (its name in the message) only when that fails too; a file that no copy can
// be made for is left as it was. Messages name the file and give the system's reason, as
// those of write_file_atomic do. Not atomic: a program that reads the file meanwhile may see
// a part of each content. A signal that ends the program (the handled ones above) waits until
// the file is whole and its copy gone; only SIGKILL or a power cut meanwhile leaves the copy.
// A file the program has loaded is refused first, under each of its names (the write gate,
// loaded_files.h, in place).
Status write_file_in_place(const std::string& path, std::string_view content);

// The whole content of a file, as bytes. An error status naming the file (its number is the
// system's error number, also left in errno) when it cannot be opened or read, for example
// when the path is a directory; content is then empty. Never throws.
Status read_file(const std::string& path, std::string& content);

}  // namespace fio
