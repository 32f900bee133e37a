// Atomic file replacement through a temporary file and a rename.
#include "runtime/files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fio {

namespace fs = std::filesystem;

namespace {

// Status numbers of failures reported by the operating system: its error number, as the
// reference run time reports them.
Status os_error(int err, const std::string& what) {
  std::error_code ec(err, std::generic_category());
  return Status::error(err != 0 ? err : 5000, what + ": " + (err != 0 ? ec.message() : std::string("I/O error")));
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

// Removes the temporary files ".<stem>.<pid>-....tmp" beside the target that a process no
// longer running left behind (a write killed before its rename). Files of a live process,
// this one included, and names of any other form are left alone.
void remove_stale_temporaries(const fs::path& dir, const std::string& stem) {
  std::error_code ec;
  const std::string prefix = "." + stem + ".";
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    long long pid = 0;
    const char* first = name.data() + prefix.size();
    const auto r = std::from_chars(first, name.data() + name.size(), pid);
    if (r.ec != std::errc() || r.ptr == first || *r.ptr != '-' || pid <= 0) continue;
    if (pid == static_cast<long long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    std::error_code rm;
    fs::remove(it->path(), rm);
  }
}

// ---- what a terminating signal cleans up ----
//
// Fixed slots that the signal handler can read without allocating or locking: a temporary
// file being written (removed), or an older output kept by the run guard (renamed back onto
// its target). A path too long for a slot, or a write when every slot is taken, goes
// without; a later writer of the same file removes such a leftover temporary file.
constexpr std::size_t Slot_Path = 1024;
constexpr int Slot_Count = 256;
enum SlotState : int { Slot_Free = 0, Slot_Filling = 1, Slot_Temporary = 2, Slot_Kept = 3 };
struct CleanupSlot {
  std::atomic<int> state{Slot_Free};
  char path[Slot_Path];    // the temporary file, or the kept older file
  char target[Slot_Path];  // a kept file's place
};
CleanupSlot cleanup_slots[Slot_Count];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void clean_up_and_reraise(int sig) {
  const int saved = errno;
  for (CleanupSlot& s : cleanup_slots) {
    const int st = s.state.load();
    if (st == Slot_Temporary) ::unlink(s.path);
    else if (st == Slot_Kept) ::rename(s.path, s.target);
  }
  errno = saved;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);  // delivered as the handler returns: the program ends by the same signal
}

// Installs the handler for the signals the program left at their default action (a
// program with a handler of its own, or a signal ignored, keeps it).
void install_cleanup_handler() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
      struct sigaction sa {};
      sa.sa_handler = clean_up_and_reraise;
      ::sigemptyset(&sa.sa_mask);
      for (const int other : {SIGTERM, SIGINT, SIGHUP}) ::sigaddset(&sa.sa_mask, other);
      ::sigaction(sig, &sa, nullptr);
    }
  });
}

// A slot for path (and target), or -1.
int claim_slot(const std::string& path, const std::string& target, SlotState what) {
  if (path.size() >= Slot_Path || target.size() >= Slot_Path) return -1;
  for (int i = 0; i < Slot_Count; ++i) {
    int expected = Slot_Free;
    CleanupSlot& s = cleanup_slots[i];
    if (!s.state.compare_exchange_strong(expected, Slot_Filling)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    std::memcpy(s.target, target.c_str(), target.size() + 1);
    s.state.store(what);
    return i;
  }
  return -1;
}

void release_slot(int& slot) {
  if (slot >= 0) cleanup_slots[slot].state.store(Slot_Free);
  slot = -1;
}

// ---- the run guard and the failed writes ----

struct KeptFile {
  std::string target, kept;
  int slot = -1;
};
struct GuardState {
  std::mutex m;
  bool active = false;
  std::vector<KeptFile> kept;
  std::vector<std::string> failures;
};
GuardState& guard_state() {
  static GuardState g;
  return g;
}

// Before target is replaced under an active guard: its older version, the first time only,
// is linked to a hidden name beside it (a hard link: the older file itself stays whole).
void keep_older_version(const std::string& target) {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  if (!g.active) return;
  std::error_code ec;
  const std::string key = fs::weakly_canonical(fs::path(target), ec).string();
  for (const KeptFile& k : g.kept)
    if (k.target == key) return;
  if (!fs::is_regular_file(fs::path(key), ec)) {
    g.kept.push_back({key, "", -1});  // created by this run: nothing to put back
    return;
  }
  const fs::path p(key);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string kept = (p.parent_path() / ("." + p.filename().string() + "." + unique_suffix() + ".tmp")).string();
    if (::link(key.c_str(), kept.c_str()) == 0) {
      g.kept.push_back({key, kept, claim_slot(kept, key, Slot_Kept)});
      return;
    }
    if (errno != EEXIST) return;  // a file system without hard links: no older version kept
  }
}

void note_failure(const std::string& message) {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  g.failures.push_back(message);
}

// Writes what the buffers hold to the disk before the file is renamed into place, so that a
// power cut after the rename cannot leave an empty file under the old name.
int flush_to_disk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fdatasync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err == EINVAL ? 0 : err;  // a file system that cannot sync (EINVAL) has nothing to wait for
}

}  // namespace

namespace run_guard {

void begin() {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  g.active = true;
}

std::vector<std::string> finish(bool run_good) {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  std::vector<std::string> restored;
  for (KeptFile& k : g.kept) {
    if (k.kept.empty()) continue;
    std::error_code ec;
    if (run_good) fs::remove(k.kept, ec);
    else {
      fs::rename(k.kept, k.target, ec);
      if (!ec) restored.push_back(fs::path(k.target).filename().string());
    }
    release_slot(k.slot);
  }
  g.kept.clear();
  g.active = false;
  return restored;
}

}  // namespace run_guard

std::vector<std::string> take_write_failures() {
  GuardState& g = guard_state();
  std::lock_guard lock(g.m);
  std::vector<std::string> f;
  f.swap(g.failures);
  return f;
}

AtomicFile::AtomicFile(AtomicFile&& o) noexcept
    : out_(std::move(o.out_)), path_(std::move(o.path_)), target_(std::move(o.target_)),
      temp_(std::move(o.temp_)), status_(std::move(o.status_)), guarded_(o.guarded_), slot_(o.slot_) {
  o.temp_.clear();
  o.slot_ = -1;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    discard();
    out_ = std::move(o.out_);
    path_ = std::move(o.path_);
    target_ = std::move(o.target_);
    temp_ = std::move(o.temp_);
    status_ = std::move(o.status_);
    guarded_ = o.guarded_;
    slot_ = o.slot_;
    o.temp_.clear();
    o.slot_ = -1;
  }
  return *this;
}

Status AtomicFile::open(const std::string& path, bool binary) {
  discard();
  path_ = path;
  target_ = path;
  status_ = {};
  if (path.empty()) return status_ = Status::error(ENOENT, "Cannot open a file without a name");
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
    if (!ec) target_ = resolved.string();
  }
  if (fs::is_directory(target_, ec)) return status_ = Status::error(EISDIR, "Cannot open file '" + path + "': Is a directory");
  fs::path dir = fs::path(target_).parent_path();
  std::string stem = fs::path(target_).filename().string();
  remove_stale_temporaries(dir, stem);
  install_cleanup_handler();
  // A fresh name beside the target (the same file system, so the rename is atomic),
  // created exclusively so that no existing file is ever overwritten.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path t = dir / ("." + stem + "." + unique_suffix() + ".tmp");
    errno = 0;
    std::FILE* f = std::fopen(t.string().c_str(), "wbx");
    if (!f) {
      if (errno == EEXIST) continue;
      return status_ = os_error(errno, "Cannot open file '" + path + "'");
    }
    std::fclose(f);
    temp_ = t.string();
    slot_ = claim_slot(temp_, "", Slot_Temporary);
    break;
  }
  if (temp_.empty()) return status_ = Status::error(EEXIST, "Cannot open file '" + path + "': no free temporary name");
  out_.open(temp_, std::ios::out | std::ios::trunc | (binary ? std::ios::binary : std::ios::openmode{}));
  if (!out_.is_open()) {
    int err = errno;
    fs::remove(temp_, ec);
    temp_.clear();
    release_slot(slot_);
    return status_ = os_error(err, "Cannot open file '" + path + "'");
  }
  return status_;
}

Status AtomicFile::commit() {
  if (temp_.empty() || !out_.is_open()) {
    if (!status_.ok()) return status_;
    return Status::error(5000, "File '" + path_ + "' is not open for writing");
  }
  errno = 0;
  out_.flush();
  bool ok = static_cast<bool>(out_);
  int err = ok ? 0 : errno;
  out_.close();
  if (ok && out_.fail()) ok = false, err = errno;
  if (ok && (err = flush_to_disk(temp_)) != 0) ok = false;
  std::error_code ec;
  if (!ok) {
    fs::remove(temp_, ec);
    temp_.clear();
    release_slot(slot_);
    Status s = os_error(err, "Cannot write file '" + path_ + "'");
    note_failure(s.message);
    return s;
  }
  if (guarded_) keep_older_version(target_);
  // The replacement keeps the permissions of the file it replaces.
  fs::file_status old = fs::status(target_, ec);
  if (!ec && fs::exists(old)) fs::permissions(temp_, old.permissions(), fs::perm_options::replace, ec);
  fs::rename(temp_, target_, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(temp_, ec2);
    temp_.clear();
    release_slot(slot_);
    Status s = Status::error(ec.value() ? ec.value() : 5000, "Cannot replace file '" + path_ + "': " + ec.message());
    note_failure(s.message);
    return s;
  }
  temp_.clear();
  release_slot(slot_);
  return {};
}

void AtomicFile::discard() {
  if (out_.is_open()) out_.close();
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
    temp_.clear();
  }
  release_slot(slot_);
}

Status write_file_atomic(const std::string& path, std::string_view content, bool binary) {
  AtomicFile f;
  if (Status s = f.open(path, binary); !s.ok()) return s;
  f.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
  return f.commit();
}

Status read_file(const std::string& path, std::string& content) {
  content.clear();
  // C streams: a read error (EISDIR for a directory, EIO) is a status, not an exception.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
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
