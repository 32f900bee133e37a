// Atomic file replacement through a temporary file and a rename.
#include "runtime/files.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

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

}  // namespace

AtomicFile::AtomicFile(AtomicFile&& o) noexcept
    : out_(std::move(o.out_)), path_(std::move(o.path_)), target_(std::move(o.target_)),
      temp_(std::move(o.temp_)), status_(std::move(o.status_)) {
  o.temp_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    discard();
    out_ = std::move(o.out_);
    path_ = std::move(o.path_);
    target_ = std::move(o.target_);
    temp_ = std::move(o.temp_);
    status_ = std::move(o.status_);
    o.temp_.clear();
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
    break;
  }
  if (temp_.empty()) return status_ = Status::error(EEXIST, "Cannot open file '" + path + "': no free temporary name");
  out_.open(temp_, std::ios::out | std::ios::trunc | (binary ? std::ios::binary : std::ios::openmode{}));
  if (!out_.is_open()) {
    int err = errno;
    fs::remove(temp_, ec);
    temp_.clear();
    return status_ = os_error(err, "Cannot open file '" + path + "'");
  }
  return status_;
}

Status AtomicFile::commit() {
  if (temp_.empty() || !out_.is_open()) {
    if (!status_.ok()) return status_;
    return Status::error(5000, "File '" + path_ + "' is not open for writing");
  }
  out_.flush();
  bool ok = static_cast<bool>(out_);
  out_.close();
  ok = ok && !out_.fail();
  std::error_code ec;
  if (!ok) {
    int err = errno;
    fs::remove(temp_, ec);
    temp_.clear();
    return os_error(err, "Cannot write file '" + path_ + "'");
  }
  // The replacement keeps the permissions of the file it replaces.
  fs::file_status old = fs::status(target_, ec);
  if (!ec && fs::exists(old)) fs::permissions(temp_, old.permissions(), fs::perm_options::replace, ec);
  fs::rename(temp_, target_, ec);
  if (ec) {
    std::error_code ec2;
    fs::remove(temp_, ec2);
    temp_.clear();
    return Status::error(ec.value() ? ec.value() : 5000, "Cannot replace file '" + path_ + "': " + ec.message());
  }
  temp_.clear();
  return {};
}

void AtomicFile::discard() {
  if (out_.is_open()) out_.close();
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
    temp_.clear();
  }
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
