// Atomic file replacement through a temporary file and a rename, the run guard of the older
// outputs, the clean-up a terminating signal does, the lock of a name, and the write into a
// file itself.
#include "runtime/files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/allocation.h"
#include "runtime/line_reader.h"
#include "runtime/loaded_files.h"

namespace fio {

namespace fs = std::filesystem;

namespace {

std::string reason_of(int err) { return std::error_code(err, std::generic_category()).message(); }

// Status numbers of failures reported by the operating system: its error number, with the
// system's reason in the message.
Status os_error(int err, const std::string& what) {
  if (err == 0) err = EIO;
  return Status::error(err, what + ": " + reason_of(err));
}

// "<pid>-<random>-<count>": the process that made a temporary name comes first, so that a
// later writer of the same file can tell the leftovers of a dead process from the files of
// a live one.
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned long long base = [] {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd() ^
           static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  char buf[64];
  auto r = std::to_chars(buf, buf + 20, static_cast<long long>(::getpid()));
  *r.ptr++ = '-';
  r = std::to_chars(r.ptr, r.ptr + 20, base & 0xFFFFFFFFFFFFull, 16);
  *r.ptr++ = '-';
  r = std::to_chars(r.ptr, buf + sizeof buf, counter.fetch_add(1), 16);
  return std::string(buf, r.ptr);
}

// ---- hidden names beside a file ----

// The longest tag a hidden name carries after its prefix.
constexpr std::size_t Tag_Room = 48;

std::size_t name_limit(const fs::path& dir) {
  const long m = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return m > 0 ? static_cast<std::size_t>(m) : 255;
}

// ".<name>.", or, when that leaves no room for a tag within the system's limit, the name cut
// (at a character's first byte) and a checksum of the whole name: ".<start>~<8 hex>.".
std::string hidden_prefix(const fs::path& dir, const std::string& name) {
  std::string plain = "." + name + ".";
  const std::size_t limit = name_limit(dir);
  if (plain.size() + Tag_Room <= limit) return plain;
  std::size_t keep = limit > Tag_Room + 11 ? std::min(name.size(), limit - Tag_Room - 11) : 0;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", h);
  return "." + name.substr(0, keep) + "~" + hex + ".";
}

// Removes the temporary files "<prefix><pid>-....tmp" beside the target that a process no
// longer running left behind (a write killed before its rename). Files of a live process,
// this one included, and names of any other form are left alone. The folder is read with
// readdir, which allocates nothing per entry: the directory iterator of the standard library
// makes each entry's path inside a noexcept step, so that a lack of memory there would end
// the program instead of throwing.
void remove_stale_temporaries(const fs::path& dir, const std::string& name) {
  const std::string prefix = hidden_prefix(dir, name);
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!folder) return;
  while (const dirent* e = ::readdir(folder.get())) {
    const std::string_view entry(e->d_name);
    if (entry.size() <= prefix.size() + 4 || !entry.starts_with(prefix) || !entry.ends_with(".tmp")) continue;
    long long pid = 0;
    const char* first = entry.data() + prefix.size();
    const auto r = std::from_chars(first, entry.data() + entry.size(), pid);
    if (r.ec != std::errc() || r.ptr == first || *r.ptr != '-' || pid <= 0) continue;
    if (pid == static_cast<long long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    ::unlinkat(::dirfd(folder.get()), e->d_name, 0);
  }
}

// ---- what a terminating signal cleans up ----
//
// Fixed slots that the signal handler can read without allocating or locking: a temporary
// file being written or a lock file (removed), an older output kept by the run guard
// (renamed back onto its target when the target is still the file this process put there,
// else removed), or a file or folder the program made for its own use (TemporaryPath: removed,
// a folder with all it holds). A path longer than a slot's own room (a job folder deep below
// a long one) gets room of the system's longest path, made once for that slot and kept for
// the program's life, so that the handler never reads memory given back. A write when every
// slot is taken, or when that room cannot be had, goes without; a later writer of the same
// file removes such a leftover temporary file.
constexpr std::size_t Slot_Path = 1024;
constexpr std::size_t Wide_Path = PATH_MAX;
constexpr int Slot_Count = 256;
enum SlotState : int {
  Slot_Free = 0,
  Slot_Filling = 1,
  Slot_Temporary = 2,  // path is removed
  Slot_Kept = 3,       // path, the older file, is removed: its target was not replaced
  Slot_Replaced = 4,   // path goes back onto target while target is the file (dev, ino)
  Slot_Lock = 5,       // path, a lock file, is removed while it is still the file (dev, ino)
  Slot_Tree = 6,       // path, a file or a folder, is removed with all it holds
};
struct CleanupSlot {
  std::atomic<int> state{Slot_Free};
  char path[Slot_Path];    // the temporary file, the kept older file or the lock file
  char target[Slot_Path];  // a kept file's place
  dev_t dev = 0;           // the file this process put at target, or its lock file
  ino_t ino = 0;
  // Room for a path and a target of Wide_Path each, made when a path first does not fit in
  // path: from then on the slot's paths are kept there. Set once, never given back.
  char* wide = nullptr;
  const char* path_text() const noexcept { return wide != nullptr ? wide : path; }
  const char* target_text() const noexcept { return wide != nullptr ? wide + Wide_Path : target; }
};
CleanupSlot cleanup_slots[Slot_Count];
static_assert(std::atomic<int>::is_always_lock_free);

// The line written on standard error when a signal ends the program while files written
// outside the run guard already hold the run's results.
char stop_note[2048];
std::atomic<std::size_t> stop_note_size{0};

constexpr int Handled_Signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ, SIGPIPE};

// How deep a folder of the program's own is emptied before it is removed.
constexpr int Tree_Depth = 16;

// Removes the entry name of the folder parent, a folder with all it holds (down to depth
// levels below it; a symbolic link is removed, never followed): true when it is gone. Allocates
// nothing, for the signal handler: each folder is read with getdents64 into a buffer on the
// stack, again from its start while a reading removed something (a removal under way may
// hide an entry from the reading).
bool remove_tree_at(int parent, const char* name, int depth) noexcept {
  if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  for (bool removed = depth > 0; removed;) {
    removed = false;
    ::lseek(fd, 0, SEEK_SET);
    alignas(dirent64) char buf[2048];
    for (ssize_t n; (n = ::getdents64(fd, buf, sizeof buf)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const dirent64* e = reinterpret_cast<const dirent64*>(buf + at);
        at += e->d_reclen;
        const std::string_view entry(e->d_name);
        if (entry != "." && entry != ".." && remove_tree_at(fd, e->d_name, depth - 1)) removed = true;
      }
    }
  }
  ::close(fd);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Removes the temporary files of the writes under way, puts back the older outputs a run
// guard keeps and removes the program's own temporary files and folders: what a signal
// handler can do, allocating nothing.
void clean_up_slots() noexcept {
  for (CleanupSlot& s : cleanup_slots) {
    const int st = s.state.load();
    const char* const path = s.path_text();
    const char* const target = s.target_text();
    if (st == Slot_Tree) {
      remove_tree_at(AT_FDCWD, path, Tree_Depth);
    } else if (st == Slot_Temporary || st == Slot_Kept) {
      ::unlink(path);
    } else if (st == Slot_Replaced) {
      struct stat now {};
      if (::stat(target, &now) == 0 && now.st_dev == s.dev && now.st_ino == s.ino) ::rename(path, target);
      else ::unlink(path);
    } else if (st == Slot_Lock) {
      // Only the lock this process made: a file another put under the name since stays.
      struct stat now {};
      if (::lstat(path, &now) == 0 && now.st_dev == s.dev && now.st_ino == s.ino) ::unlink(path);
    }
  }
}

// A terminating signal is taken by any thread of the program that does not block it (a window
// system's or a pool's thread while the thread that writes blocks it), and its handler runs
// there while the others go on. So that it never meets a file without its slot, the threads
// that change a file and its slot together say so (busy_changes, see SignalBlock), and the
// handler first says that the program ends (program_ending), then waits until no change is
// under way: a thread that would start one afterwards stops there until the program ends.
std::atomic<bool> program_ending{false};
std::atomic<int> busy_changes{0};
std::atomic<bool> cleaned_up{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Waits, allocating nothing, until done() or about seconds have passed.
template <class Done>
void wait_in_handler(Done done, int seconds) noexcept {
  timespec start {};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (done()) return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= seconds) return;
    const timespec pause{0, 200000};
    ::nanosleep(&pause, nullptr);
  }
}

extern "C" void clean_up_and_reraise(int sig) {
  const int saved = errno;
  if (!program_ending.exchange(true)) {
    // The changes under way take a moment, an in-place write the time of its write: the bound
    // is for a disk that no longer answers.
    wait_in_handler([] { return busy_changes.load() == 0; }, 30);
    clean_up_slots();
    if (const std::size_t n = stop_note_size.load(); n > 0) {
      const ssize_t ignored = ::write(2, stop_note, n);
      (void)ignored;
    }
    cleaned_up.store(true);
  } else {
    // Another signal, taken by another thread: the program ends once the first has cleaned up.
    wait_in_handler([] { return cleaned_up.load(); }, 60);
  }
  errno = saved;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);  // delivered as the handler returns: the program ends by the same signal
}

sigset_t handled_set() {
  sigset_t set;
  ::sigemptyset(&set);
  for (const int sig : Handled_Signals) ::sigaddset(&set, sig);
  return set;
}

// Installs the handler for the signals the program left at their default action (a
// program with a handler of its own, or a signal ignored, keeps it).
void install_cleanup_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int sig : Handled_Signals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction sa {};
      sa.sa_handler = clean_up_and_reraise;
      sa.sa_mask = handled_set();
      ::sigaction(sig, &sa, nullptr);
    }
  });
}

thread_local int changes_of_this_thread = 0;  // SignalBlocks open on this thread

// The handled signals wait while a file and its slot change together (the temporary made
// and entered, renamed and taken out, an older file kept and its target replaced), so that
// a signal never finds the one without the other: this thread blocks them, and a handler
// running on another thread waits until the change is made (busy_changes). Once a handler
// runs, a thread that would start a change stops before it until the program ends.
// The handler runs on whichever thread took the signal, and that thread stays where the
// signal found it, holding whatever it held: the run guard's lock, the lock of the memory
// allocator, a lock of the standard library or of another library. So a change takes no lock
// at all: it makes system calls and writes the slots and texts made ready before it, and it
// neither allocates nor gives back memory (a name is swapped in, never assigned, and no Status
// is made inside). What needs a lock is done around it: the run guard's lock is taken before
// the change and kept through it, never the other way round, so that a thread stopped at a
// change holds nothing a change waits for.
class SignalBlock {
 public:
  SignalBlock() {
    const sigset_t set = handled_set();
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    if (changes_of_this_thread++ > 0) return;
    busy_changes.fetch_add(1);
    if (!program_ending.load()) return;
    busy_changes.fetch_sub(1);
    for (;;) ::pause();  // the handler ends the program
  }
  ~SignalBlock() {
    if (--changes_of_this_thread == 0) busy_changes.fetch_sub(1);
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

// A slot for path (and target), or -1: filled, and passed by the handler until it is entered
// (enter_slot). Made before the change, as its room may be asked of malloc.
int reserve_slot(const std::string& path, const std::string& target = {}) {
  if (path.size() >= Wide_Path || target.size() >= Wide_Path) return -1;
  const bool needs_wide = path.size() >= Slot_Path || target.size() >= Slot_Path;
  for (int i = 0; i < Slot_Count; ++i) {
    int expected = Slot_Free;
    CleanupSlot& s = cleanup_slots[i];
    if (!s.state.compare_exchange_strong(expected, Slot_Filling)) continue;
    if (needs_wide && s.wide == nullptr) {
      // While the slot is filling the handler passes it by; the room, once there, stays.
      s.wide = static_cast<char*>(std::malloc(2 * Wide_Path));
      if (s.wide == nullptr) {
        s.state.store(Slot_Free);
        return -1;
      }
    }
    char* const path_room = s.wide != nullptr ? s.wide : s.path;
    char* const target_room = s.wide != nullptr ? s.wide + Wide_Path : s.target;
    std::memcpy(path_room, path.c_str(), path.size() + 1);
    std::memcpy(target_room, target.c_str(), target.size() + 1);
    s.dev = 0;
    s.ino = 0;
    return i;
  }
  return -1;
}

// Within the change: the reserved slot (when there is one) is what the handler acts on, for
// a lock the file (dev, ino).
void enter_slot(int slot, SlotState what, dev_t dev = 0, ino_t ino = 0) noexcept {
  if (slot < 0) return;
  CleanupSlot& s = cleanup_slots[slot];
  s.dev = dev;
  s.ino = ino;
  s.state.store(what);
}

void release_slot(int& slot) {
  if (slot >= 0) cleanup_slots[slot].state.store(Slot_Free);
  slot = -1;
}

// ---- the run guard and the failed writes ----

struct KeptFile {
  std::string target, kept;
  std::string name;  // the target as the run named it, for messages (sub/pbso4.out)
  int slot = -1;
  bool replaced = false;  // this process put its file at target: (dev, ino)
  dev_t dev = 0;
  ino_t ino = 0;
};
struct GuardState {
  std::mutex m;
  bool active = false;
  std::vector<KeptFile> kept;
  std::vector<std::string> outside;  // written outside the guard while it was active
};
GuardState& guard_state() {
  static GuardState g;
  return g;
}

// The folder of path, made full from the current folder. It stays as it is when the current
// folder cannot be read, and when its full path does not reach it: a folder above it that
// this user cannot search (a job folder entered before the user was changed) is reached only
// from the current folder, by the name relative to it.
fs::path folder_of(const std::string& path) {
  const fs::path dir = fs::path(path).parent_path();
  if (dir.is_absolute()) return dir;
  // No spelling is undone ("a/../b" is not "b" where "a" is a link): the folder is the same.
  std::error_code ec;
  const fs::path full = dir.empty() ? fs::current_path(ec) : fs::absolute(dir, ec);
  if (ec) return dir;
  struct stat by_full {}, here {};
  const bool reached = ::stat(full.c_str(), &by_full) == 0 && ::stat(dir.empty() ? "." : dir.c_str(), &here) == 0 &&
                       by_full.st_dev == here.st_dev && by_full.st_ino == here.st_ino;
  return reached ? full : dir;
}

std::string key_of(const std::string& target) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(target), ec), ec);
  return ec ? target : p.string();
}

// The entry of target (its key) among the files the active run guard keeps, taken with the
// guard's lock held: for a target that stands, its older version is linked to a hidden name
// beside it the first time (a hard link: the older file itself stays whole). Null when no
// older version can be kept (a file system without hard links).
KeptFile* keep_older_version(GuardState& g, const std::string& key, const std::string& name) {
  for (KeptFile& k : g.kept)
    if (k.target == key) return &k;
  // Room for the entry before its link is made, so that the link never stands unentered.
  g.kept.reserve(g.kept.size() + 1);
  struct stat st {};
  if (::lstat(key.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    g.kept.push_back({key, "", name, -1});  // created by this run: nothing to put back
    return &g.kept.back();
  }
  const fs::path p(key);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string kept = hidden_name(p.parent_path().string(), p.filename().string(), unique_suffix() + ".tmp");
    int slot = reserve_slot(kept, key);
    int err = 0;
    {
      SignalBlock block;
      if (::link(key.c_str(), kept.c_str()) == 0) enter_slot(slot, Slot_Kept);
      else err = errno;
    }
    if (err == 0) {
      g.kept.push_back({key, std::move(kept), name, slot});
      return &g.kept.back();
    }
    release_slot(slot);
    if (err != EEXIST) return nullptr;  // a file system without hard links: no older version kept
  }
  return nullptr;
}

// The line written on standard error when a signal ends the program, once name joins the
// files written outside the guard.
std::string stop_note_text(const std::vector<std::string>& outside, const std::string& name) {
  std::string note = " => Stopped by a signal: ";
  for (const std::string& n : outside) note += n + ", ";
  note += name;
  note += outside.empty() ? " already holds" : " already hold";
  note += " the results of this run\n";
  return note;
}

// Renames this process's written file temp (mine) onto target and lets its slot go: 0, or
// the system's error number (temp is then removed). While a run guard is active, a guarded
// target's older version is kept first, and the rename makes its slot put that version back
// onto this file at a signal; a target written outside the guard joins the line a signal
// writes. The guard's lock is held through the change, taken before it.
int put_in_place(const std::string& temp, int& temp_slot, const std::string& target, bool guarded,
                 const struct stat& mine) {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  KeptFile* kept = nullptr;
  std::string outside_name, note;  // a name new among those written outside the guard, and the new line
  if (g.active) {
    const std::string key = key_of(target);
    if (guarded) {
      kept = keep_older_version(g, key, target);
    } else {
      outside_name = target;
      for (const std::string& n : g.outside)
        if (n == outside_name) outside_name.clear();
      if (!outside_name.empty()) {
        note = stop_note_text(g.outside, outside_name);
        g.outside.reserve(g.outside.size() + 1);
      }
    }
  }
  int err = 0;
  {
    SignalBlock block;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      err = errno;
      ::unlink(temp.c_str());
    } else if (kept != nullptr) {
      enter_slot(kept->slot, Slot_Replaced, mine.st_dev, mine.st_ino);
    } else if (!note.empty() && note.size() <= sizeof stop_note) {
      stop_note_size.store(0);
      std::memcpy(stop_note, note.data(), note.size());
      stop_note_size.store(note.size());
    }
    release_slot(temp_slot);
  }
  if (err != 0) return err;
  if (kept != nullptr) {
    kept->replaced = true;
    kept->dev = mine.st_dev;
    kept->ino = mine.st_ino;
  }
  if (!outside_name.empty()) g.outside.push_back(std::move(outside_name));
  return 0;
}

// The opens and commits that failed, under a lock of their own: no change takes it.
struct FailureList {
  std::mutex m;
  std::vector<WriteFailure> list;
};
FailureList& failure_list() {
  static FailureList f;
  return f;
}

void note_failure(const std::string& message, const std::string& path) {
  struct stat st {};
  WriteFailure failure{message, ::lstat(path.c_str(), &st) == 0};
  FailureList& f = failure_list();
  std::lock_guard lock(f.m);
  f.list.push_back(std::move(failure));
}

// ---- the stream of an open file ----

// Writes through a buffer to a file descriptor; the first error the system reports is kept
// (its number), and every later write fails.
class FdBuf : public std::streambuf {
 public:
  explicit FdBuf(int fd) : fd_(fd), buf_(new char[Size]) { setp(buf_.get(), buf_.get() + Size); }
  int fd() const { return fd_; }
  int error() const { return err_; }
  bool drain() {
    const char* p = pbase();
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(buf_.get(), buf_.get() + Size);
    return write_all(p, n);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (err_ != 0 || n <= 0) return err_ != 0 ? 0 : n;
    const std::size_t len = static_cast<std::size_t>(n);
    if (len > static_cast<std::size_t>(epptr() - pptr())) {
      if (!drain()) return 0;
      if (len >= Size) return write_all(s, len) ? n : 0;
    }
    std::memcpy(pptr(), s, len);
    pbump(static_cast<int>(len));
    return n;
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool write_all(const char* p, std::size_t n) {
    if (err_ != 0) return false;
    while (n > 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        err_ = w < 0 && errno != 0 ? errno : EIO;
        return false;
      }
      p += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }
  static constexpr std::size_t Size = std::size_t(1) << 16;
  int fd_;
  int err_ = 0;
  std::unique_ptr<char[]> buf_;
};

std::ostream& failed_stream() {
  static std::ostream s(nullptr);
  s.setstate(std::ios::badbit);
  return s;
}

// Writes what the buffers hold to the disk before the file is renamed into place, so that a
// power cut after the rename cannot leave an empty file under the old name.
int flush_to_disk(int fd) {
  const int err = ::fdatasync(fd) == 0 ? 0 : errno;
  return err == EINVAL ? 0 : err;  // a file system that cannot sync (EINVAL) has nothing to wait for
}

}  // namespace

struct AtomicFile::Sink {
  FdBuf buf;
  std::ostream os;
  explicit Sink(int fd) : buf(fd), os(&buf) {}
};

std::string hidden_name(const std::string& dir, const std::string& name, const std::string& tag) {
  return (fs::path(dir) / (hidden_prefix(fs::path(dir), name) + tag)).string();
}

namespace run_guard {

void begin() {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  g.active = true;
  g.outside.clear();
  stop_note_size.store(0);
}

std::vector<std::string> finish(bool run_good) {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  std::vector<std::string> restored;
  for (KeptFile& k : g.kept) {
    if (k.kept.empty()) continue;
    bool back = false;
    {
      SignalBlock block;
      struct stat now {};
      const bool ours = k.replaced && ::stat(k.target.c_str(), &now) == 0 && now.st_dev == k.dev && now.st_ino == k.ino;
      if (!run_good && ours) back = ::rename(k.kept.c_str(), k.target.c_str()) == 0;
      else ::unlink(k.kept.c_str());
      release_slot(k.slot);
    }
    if (back) restored.push_back(k.name);
  }
  g.kept.clear();
  g.outside.clear();
  stop_note_size.store(0);
  g.active = false;
  return restored;
}

std::vector<std::string> written_outside() {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  return g.outside;
}

}  // namespace run_guard

void remove_unfinished_files() noexcept { clean_up_slots(); }

std::vector<WriteFailure> take_write_failures() {
  FailureList& f = failure_list();
  std::vector<WriteFailure> taken;
  std::lock_guard lock(f.m);
  taken.swap(f.list);
  return taken;
}

void note_write_failure(const std::string& message, const std::string& path) { note_failure(message, path); }

AtomicFile::AtomicFile() = default;

AtomicFile::AtomicFile(const std::string& path, bool binary) { open(path, binary); }

AtomicFile::~AtomicFile() { discard(); }

AtomicFile::AtomicFile(AtomicFile&& o) noexcept
    : sink_(std::move(o.sink_)), path_(std::move(o.path_)), temp_(std::move(o.temp_)), status_(std::move(o.status_)),
      guarded_(o.guarded_), in_place_(o.in_place_), slot_(o.slot_) {
  o.temp_.clear();
  o.slot_ = -1;
  o.in_place_ = false;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    discard();
    sink_ = std::move(o.sink_);
    path_ = std::move(o.path_);
    temp_ = std::move(o.temp_);
    status_ = std::move(o.status_);
    guarded_ = o.guarded_;
    in_place_ = o.in_place_;
    slot_ = o.slot_;
    o.temp_.clear();
    o.slot_ = -1;
    o.in_place_ = false;
  }
  return *this;
}

std::ostream& AtomicFile::stream() { return sink_ ? sink_->os : failed_stream(); }

Status AtomicFile::fail_open(int err, const std::string& reason) {
  status_ = Status::error(err != 0 ? err : EPERM,
                          "Cannot open file '" + path_ + "': " + (reason.empty() ? reason_of(err != 0 ? err : EIO) : reason));
  note_failure(status_.message, path_);
  return status_;
}

Status AtomicFile::open(const std::string& path, bool /*binary*/) {
  discard();
  path_ = path;
  status_ = {};
  if (path.empty()) return fail_open(ENOENT, "a file needs a name");
  // The gate first: a file the program has loaded is refused under every name that reaches
  // it, a symbolic link included, before anything else is said of the name.
  if (Status refused = pass_write_gate(path); !refused.ok()) return status_ = refused;
  struct stat here {};
  const bool exists = ::lstat(path.c_str(), &here) == 0;
  if (!exists && errno != ENOENT) return fail_open(errno);
  bool device = false;
  if (exists && S_ISLNK(here.st_mode)) {
    std::error_code ec;
    const std::string to = fs::read_symlink(path, ec).string();
    struct stat there {};
    if (::stat(path.c_str(), &there) != 0)
      return fail_open(errno, "it is a symbolic link to " + to + ", which does not stand: the link is left as it is");
    if (S_ISCHR(there.st_mode) || S_ISFIFO(there.st_mode)) device = true;
    else if (S_ISDIR(there.st_mode)) return fail_open(EISDIR, "it is a symbolic link to the folder " + to);
    else
      return fail_open(EPERM, "it is a symbolic link to " + to +
                                  ": only a regular file is replaced, so the link and the file it points to are left "
                                  "as they are (write the output under a name of its own, or remove the link)");
  } else if (exists) {
    if (S_ISDIR(here.st_mode)) return fail_open(EISDIR);
    if (S_ISCHR(here.st_mode) || S_ISFIFO(here.st_mode)) device = true;
    else if (!S_ISREG(here.st_mode)) return fail_open(EPERM, "it is neither a regular file, a character device nor a FIFO");
  }
  install_cleanup_handler();
  if (device) {
    // Written into as it stands. A FIFO without a reader refuses at once instead of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail_open(errno, errno == ENXIO ? "it is a FIFO that no program reads" : std::string());
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    in_place_ = true;
    attach_sink(fd);
    return status_;
  }
  // The temporary file is named by its full path: the program may change its folder before
  // the write is given up (a run that goes back to the folder it started in as it ends), and
  // the removal of an unfinished file must still find it.
  const fs::path dir = folder_of(path);
  const std::string name = fs::path(path).filename().string();
  remove_stale_temporaries(dir, name);
  // A fresh name beside the target (the same file system, so the rename is atomic),
  // created exclusively so that no existing file is ever overwritten.
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    std::string t = hidden_name(dir.string(), name, unique_suffix() + ".tmp");
    int slot = reserve_slot(t);
    int err = 0;
    {
      SignalBlock block;
      fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      err = errno;
      if (fd >= 0) {
        temp_.swap(t);  // a swap: nothing allocated nor given back within the change
        slot_ = slot;
        enter_slot(slot_, Slot_Temporary);
      }
    }
    if (fd < 0) release_slot(slot);
    if (fd < 0 && err != EEXIST) return fail_open(err);
  }
  if (fd < 0) return fail_open(EEXIST, "no free temporary name beside it");
  attach_sink(fd);
  return status_;
}

// The stream over the open descriptor. When it cannot be made (no memory left), the descriptor
// is closed and the temporary removed before the exception goes on: an open that fails
// leaves nothing behind, the constructor's included, whose object never gets its destructor.
void AtomicFile::attach_sink(int fd) {
  try {
    sink_ = std::make_unique<Sink>(fd);
  } catch (...) {
    ::close(fd);
    in_place_ = false;
    discard();
    throw;
  }
}

Status AtomicFile::commit() {
  if (!sink_) {
    if (!status_.ok()) return status_;
    return Status::error(5000, "File '" + path_ + "' is not open for writing");
  }
  sink_->os.flush();
  int err = sink_->buf.error();
  if (err == 0 && !sink_->os) err = EIO;
  const int fd = sink_->buf.fd();
  if (in_place_) {
    if (::close(fd) != 0 && err == 0) err = errno;
    sink_.reset();
    in_place_ = false;
    if (err == 0) return {};
    Status s = os_error(err, "Cannot write file '" + path_ + "'");
    note_failure(s.message, path_);
    return s;
  }
  if (err == 0) err = flush_to_disk(fd);
  // The replacement keeps the permissions of the file it replaces.
  struct stat older {};
  if (err == 0 && ::lstat(path_.c_str(), &older) == 0 && S_ISREG(older.st_mode)) ::fchmod(fd, older.st_mode & 07777);
  struct stat mine {};
  ::fstat(fd, &mine);
  if (::close(fd) != 0 && err == 0) err = errno;
  sink_.reset();
  if (err != 0) {
    {
      SignalBlock block;
      ::unlink(temp_.c_str());
      temp_.clear();
      release_slot(slot_);
    }
    Status s = os_error(err, "Cannot write file '" + path_ + "'");
    note_failure(s.message, path_);
    return s;
  }
  err = put_in_place(temp_, slot_, path_, guarded_, mine);
  temp_.clear();
  if (err == 0) {
    note_run_wrote(path_);
    return {};
  }
  Status s = os_error(err, "Cannot replace file '" + path_ + "'");
  note_failure(s.message, path_);
  return s;
}

std::string AtomicFile::discard_written() {
  std::string text;
  if (sink_ && !in_place_) {
    sink_->os.flush();
    ::close(sink_->buf.fd());
    sink_.reset();
    if (!read_file(temp_, text).ok()) text.clear();
  }
  discard();
  return text;
}

void AtomicFile::discard() {
  if (sink_) {
    if (in_place_) sink_->os.flush();  // what was written into a device stays written
    ::close(sink_->buf.fd());
    sink_.reset();
  }
  in_place_ = false;
  if (!temp_.empty()) {
    SignalBlock block;
    ::unlink(temp_.c_str());
    temp_.clear();
    release_slot(slot_);
  }
}

namespace {

// The text a lock file holds: its holder's process number and a line end (what acquire writes).
bool lock_text_of_a_run(std::string_view text, long& pid) {
  if (text.size() < 2 || text.size() > 20 || text.back() != '\n') return false;
  const char* last = text.data() + text.size() - 1;
  const auto r = std::from_chars(text.data(), last, pid);
  return r.ec == std::errc() && r.ptr == last && pid > 0;
}

// What stands under the name of a lock that could not be made.
enum class LockFound {
  Gone,     // nothing any more: try again
  Held,     // a live run holds it
  Taken,    // a lock of a run that ended, removed: try again
  Making,   // an empty file that no process holds, perhaps a lock being made: try again
  Foreign,  // any other file: never written nor removed
};

// Judges the file under the name of a lock without writing it: a regular file of one name
// that holds a process number is a lock. One that a process holds is that run's (its number
// in holder); one that none holds is a lock left by a run that ended, and is removed while it is
// still the file judged. On a file system without locks the process number decides.
LockFound judge_lock_file(const std::string& path, long& holder) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return errno == ENOENT ? LockFound::Gone : LockFound::Foreign;
  if (!S_ISREG(named.st_mode) || named.st_nlink != 1) return LockFound::Foreign;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LockFound::Gone : LockFound::Foreign;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_dev != named.st_dev || st.st_ino != named.st_ino) {
    ::close(fd);
    return LockFound::Gone;  // replaced as it was opened
  }
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const int lock_error = locked ? 0 : errno;
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  long pid = 0;
  const bool a_lock = n > 0 && lock_text_of_a_run(std::string_view(text, static_cast<std::size_t>(n)), pid);
  LockFound found = LockFound::Foreign;
  if (lock_error == EWOULDBLOCK) {
    holder = a_lock ? pid : 0;
    found = LockFound::Held;
  } else if (n == 0) {
    found = LockFound::Making;
  } else if (a_lock && !locked && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) {
    holder = pid;
    found = LockFound::Held;
  } else if (a_lock) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) ::unlink(path.c_str());
    found = LockFound::Taken;
  }
  ::close(fd);
  return found;
}

}  // namespace

Status NameLock::acquire(const std::string& path) {
  release();
  holder_ = 0;
  install_cleanup_handler();
  // The name reached from any folder where the full path reaches it, and its slot, made before
  // the lock file is: the change that makes the file allocates nothing, and no lack of memory
  // can end the run between the file's making and its entry for removal.
  std::string full = (folder_of(path) / fs::path(path).filename()).string();
  int slot = reserve_slot(full);
  struct SlotLeft {
    int& slot;
    ~SlotLeft() { release_slot(slot); }  // unless the lock took it
  } const left{slot};
  constexpr int Attempts = 200;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    LockFound found = LockFound::Gone;
    int err = 0;
    {
      // A signal waits until the lock is made and entered for removal, or given up.
      SignalBlock block;
      // Made new, never opened for writing when it stands: a user's file of that name is left
      // as it is.
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd >= 0) {
        // Another run judging the new file holds its lock for a moment at most.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        char pid[24];
        const auto r = std::to_chars(pid, pid + sizeof pid - 1, static_cast<long>(::getpid()));
        *r.ptr = '\n';
        const ssize_t ignored = ::pwrite(fd, pid, static_cast<std::size_t>(r.ptr + 1 - pid), 0);
        (void)ignored;
        struct stat mine {};
        ::fstat(fd, &mine);
        fd_ = fd;
        dev_ = mine.st_dev;
        ino_ = mine.st_ino;
        path_.swap(full);  // a swap: nothing allocated nor given back within the change
        std::swap(slot_, slot);
        enter_slot(slot_, Slot_Lock, dev_, ino_);
        return {};
      }
      err = errno;
      if (err == EEXIST) found = judge_lock_file(path, holder_);
    }
    if (err != EEXIST) return os_error(err, "Cannot make the lock file '" + path + "'");
    if (found == LockFound::Held) return Status::error(EWOULDBLOCK, "Cannot take the lock file '" + path + "': it is held by a run");
    if (found == LockFound::Foreign || (found == LockFound::Making && attempt + 1 == Attempts))
      return Status::error(EEXIST, "Cannot take the lock file '" + path + "': a file of that name stands that is not the lock of a run");
    if (found == LockFound::Making) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return Status::error(EAGAIN, "Cannot take the lock file '" + path + "': it keeps being replaced");
}

void NameLock::release() {
  if (fd_ < 0) return;
  SignalBlock block;
  // Only while it is still this lock's file; removed while still held, so that a run judging
  // the old file tries again.
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == dev_ && now.st_ino == ino_) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  release_slot(slot_);
  path_.clear();
}

namespace {

// The name made full, so that a removal finds it from any folder (as it stands when it cannot
// be made full), without the slashes at its end.
std::string full_name(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return (folder_of(path) / fs::path(path).filename()).string();
}

}  // namespace

Status TemporaryPath::make_folder(const std::string& path) {
  remove();
  install_cleanup_handler();
  std::string full = full_name(path);
  int slot = reserve_slot(full);
  int err = 0;
  struct stat st {};
  {
    // A signal waits until the folder is made and entered for removal, or refused.
    SignalBlock block;
    if (::mkdir(full.c_str(), 0700) != 0) err = errno;
    // One of this user's, left by an earlier process of the same number, is taken; anything
    // else is never written into nor removed.
    if (err == EEXIST && ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) err = 0;
    if (err == 0) enter(full, slot);
  }
  if (err == 0) return {};
  release_slot(slot);
  if (err == EEXIST)
    return Status::error(EEXIST, "Cannot make the folder '" + path + "': a file of that name stands that is no folder of this user");
  return os_error(err, "Cannot make the folder '" + path + "'");
}

Status TemporaryPath::make_file(const std::string& path) {
  remove();
  install_cleanup_handler();
  std::string full = full_name(path);
  int slot = reserve_slot(full);
  int err = 0;
  {
    // A signal waits until the file is made and entered for removal, or refused.
    SignalBlock block;
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      err = errno;
    } else {
      ::close(fd);
      enter(full, slot);
    }
  }
  if (err == 0) return {};
  release_slot(slot);
  return os_error(err, "Cannot make the file '" + path + "'");
}

void TemporaryPath::enter_file(const std::string& path) {
  std::string full = full_name(path);
  if (!path_.empty() && full == path_) return;
  remove();
  install_cleanup_handler();
  int slot = reserve_slot(full);
  SignalBlock block;
  enter(full, slot);
}

// Within the change: full (swapped in, as nothing is allocated there) and its slot are this
// object's.
void TemporaryPath::enter(std::string& full, int slot) noexcept {
  path_.swap(full);
  slot_ = slot;
  enter_slot(slot_, Slot_Tree);
}

void TemporaryPath::remove() {
  if (path_.empty()) return;
  SignalBlock block;
  remove_tree_at(AT_FDCWD, path_.c_str(), Tree_Depth);
  release_slot(slot_);
  path_.clear();
}

std::string failure_reason(const Status& st) {
  const std::size_t at = st.message.find("': ");
  return at == std::string::npos ? st.message : st.message.substr(at + 3);
}

namespace {

// The path made absolute and normal, the links of the folders that stand followed.
fs::path resolved_path(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(name, ec), ec);
  return ec ? fs::absolute(name, ec).lexically_normal() : p;
}

}  // namespace

std::string entry_key(const std::string& path) {
  const fs::path p = resolved_path(path);
  struct stat folder {};
  if (p.filename().empty() || ::stat(p.parent_path().c_str(), &folder) != 0) return p.string();
  // Not a spelling of any path (a path never starts with a blank): the two keys never meet.
  return " " + std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + p.filename().string();
}

bool same_entry(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  return entry_key(a) == entry_key(b);
}

bool same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ea, eb;
  const fs::file_status sa = fs::status(a, ea), sb = fs::status(b, eb);
  const bool a_stands = fs::exists(sa), b_stands = fs::exists(sb);
  if (a_stands != b_stands) return false;
  if (!a_stands) return same_entry(a, b);
  if (!fs::is_regular_file(sa) || !fs::is_regular_file(sb)) return false;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

Status check_run_files(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  for (std::size_t o = 0; o < outputs.size(); ++o) {
    for (const std::string& in : inputs)
      if (std::error_code ec; fs::exists(in, ec) && same_file(outputs[o], in))
        return Status::error(EEXIST, "Cannot open file '" + outputs[o] + "': it would replace the input file '" + in +
                                         "' of this run, which is left as it was");
    for (std::size_t other = 0; other < o; ++other)
      if (same_file(outputs[o], outputs[other]))
        return Status::error(EEXIST, "Cannot open file '" + outputs[o] + "': it is also the output file '" +
                                         outputs[other] + "' of this run");
  }
  return {};
}

Status write_file_atomic(const std::string& path, std::string_view content, bool binary) {
  AtomicFile f;
  if (Status s = f.open(path, binary); !s.ok()) return s;
  f.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
  return f.commit();
}

namespace {

// Writes all of data from offset on: 0, or the system's error number.
int write_all_at(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t w = ::pwrite(fd, data.data(), data.size(), offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 && errno != 0 ? errno : EIO;
    data.remove_prefix(static_cast<std::size_t>(w));
    offset += w;
  }
  return 0;
}

// The open file's content made data: written over it from its start, cut to its length and
// put on the disk. 0, or the system's error number.
int rewrite_whole(int fd, std::string_view data) {
  int err = write_all_at(fd, data, 0);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(data.size())) != 0) err = errno;
  return err == 0 ? flush_to_disk(fd) : err;
}

// The open file's content, read from its start: 0, or the system's error number.
int read_whole(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno != 0 ? errno : EIO;
    if (n == 0) return 0;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
}

// A copy of content on the disk under the name copy, made new (a hidden name beside the file,
// one that the removal of stale temporary files leaves alone): 0, or the system's error
// number (EEXIST when a file of that name stands), and then no copy stands. Allocates
// nothing: it runs within a change.
int keep_copy(const std::string& copy, std::string_view content) {
  const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno != 0 ? errno : EIO;
  int err = write_all_at(fd, content, 0);
  if (err == 0) err = flush_to_disk(fd);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(copy.c_str());
  return err;
}

}  // namespace

Status write_file_in_place(const std::string& path, std::string_view content) {
  auto failed = [&path](Status s) {
    note_failure(s.message, path);
    return s;
  };
  // Written into the file that stands, through every name it has: the write gate first.
  if (Status refused = pass_write_gate(path, {}, true); !refused.ok()) return refused;
  install_cleanup_handler();
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failed(os_error(errno, "Cannot open file '" + path + "'"));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(os_error(errno, "Cannot open file '" + path + "'"));
  if (!S_ISREG(st.st_mode)) return failed(Status::error(EPERM, "Cannot open file '" + path + "': it is no regular file"));
  std::string old;
  if (const int err = read_whole(fd, old); err != 0) return failed(os_error(err, "Cannot read file '" + path + "'"));
  int err = EEXIST;
  std::string copy;
  bool whole = false;  // the file holds the new content or the old one again, and its copy is gone
  const fs::path p(path);
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    std::string name = hidden_name(p.parent_path().string(), p.filename().string(), unique_suffix() + ".copy");
    // A signal that would end the program waits until the file is whole again: no half-written
    // file and no copy stay behind it.
    SignalBlock block;
    err = keep_copy(name, old);
    if (err != 0) continue;
    copy.swap(name);  // a swap: nothing allocated nor given back within the change
    err = rewrite_whole(fd, content);
    whole = err == 0 || rewrite_whole(fd, old) == 0;
    if (whole) ::unlink(copy.c_str());
    break;
  }
  if (copy.empty())
    return failed(Status::error(err, "Cannot write file '" + path + "': no copy of it could be kept beside it (" +
                                         reason_of(err) + "), so it is left as it was"));
  if (whole) return err == 0 ? Status{} : failed(os_error(err, "Cannot write file '" + path + "'"));
  return failed(Status::error(err, "Cannot write file '" + path + "': " + reason_of(err) +
                                       "; its former content is kept in " + copy));
}

Status read_file(const std::string& path, std::string& content) {
  content.clear();
  // C streams: a read error (EISDIR for a directory, EIO) is a status, not an exception.
  errno = 0;
  std::FILE* f = nullptr;
  if (reads_regular_files_only()) {
    // Not fopen, whose open of a FIFO would wait for a writer.
    std::string refused;
    const int fd = open_for_reading(path, &refused);
    if (!refused.empty()) return Status::error(errno, "Cannot open file '" + path + "': " + refused);
    if (fd >= 0 && (f = ::fdopen(fd, "rb")) == nullptr) {
      const int err = errno;
      ::close(fd);
      errno = err;
    }
  } else {
    f = std::fopen(path.c_str(), "rb");
  }
  if (!f) return os_error(errno, "Cannot open file '" + path + "'");
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    content.append(buf, n);
    if (n < sizeof buf) break;
  }
  const int err = std::ferror(f) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(f);
  if (err != 0) {
    content.clear();
    errno = err;
    return os_error(err, "Cannot read file '" + path + "'");
  }
  return {};
}

}  // namespace fio
