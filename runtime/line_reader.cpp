// Text sources split into records.
#include "runtime/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace fio {

namespace detail {

FileDescriptor::FileDescriptor(const FileDescriptor& o) : fd_(o.fd_ >= 0 ? ::fcntl(o.fd_, F_DUPFD_CLOEXEC, 0) : -1) {}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace detail

namespace {

using detail::FileWindow;

// The window's size: large enough that reading it costs little per record, small enough
// that a reader's memory stays the same for any file.
constexpr std::size_t kWindow = 64 * 1024;

// Up to n bytes of the file at offset off; 0 at its end, -1 on a read error.
long read_at(int fd, char* p, std::size_t n, std::uint64_t off) {
  for (;;) {
    const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(off));
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

// The window from offset off on; false when nothing could be read there.
bool load(int fd, FileWindow& w, std::uint64_t off) {
  if (w.bytes.size() < kWindow) w.bytes.resize(kWindow);
  w.off = off;
  const long n = read_at(fd, w.bytes.data(), w.bytes.size(), off);
  w.len = n > 0 ? static_cast<std::size_t>(n) : 0;
  w.at_eof = n <= 0;
  return n > 0;
}

// Where the line that goes on at offset from ends: the offset of its line end and true, or
// the file's end and false.
std::pair<std::uint64_t, bool> line_end(int fd, FileWindow& w, std::uint64_t from) {
  for (;;) {
    if (from < w.off || from >= w.off + w.len) {
      if (w.at_eof && from == w.off + w.len) return {from, false};
      if (!load(fd, w, from)) return {from, false};
    }
    const char* b = w.bytes.data();
    const std::size_t at = static_cast<std::size_t>(from - w.off);
    if (const void* nl = std::memchr(b + at, '\n', w.len - at))
      return {w.off + static_cast<std::size_t>(static_cast<const char*>(nl) - b), true};
    from = w.off + w.len;
  }
}

}  // namespace

LineReader::LineReader(std::vector<std::string> records, std::string name)
    : recs_(std::move(records)), name_(std::move(name)) {
  if (!recs_.empty()) recs_[0].erase(0, recs_[0].size() - without_byte_order_mark(recs_[0]).size());
}

LineReader::LineReader(std::istream& in, std::string name) : name_(std::move(name)) {
  // istream::read turns a failing read of the stream's buffer (a directory opened as a file)
  // into a failed state; the records read until then are kept.
  std::string text;
  char buf[16384];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<std::size_t>(in.gcount()));
  split(text);
}

LineReader LineReader::from_text(std::string_view text, std::string name) {
  LineReader r;
  r.name_ = std::move(name);
  r.split(text);
  return r;
}

LineReader LineReader::streaming(std::istream& in, std::string name) {
  LineReader r;
  r.name_ = std::move(name);
  r.live_ = &in;
  return r;
}

bool LineReader::pull() {
  if (!live_) return false;
  std::string line;
  if (!std::getline(*live_, line)) {
    live_ = nullptr;  // end of input: nothing more will come
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (recs_.empty()) line.erase(0, line.size() - without_byte_order_mark(line).size());
  recs_.push_back(std::move(line));
  unterminated_ = live_->eof();
  return true;
}

bool LineReader::at_end() {
  if (resume_ != npos_) return false;
  if (fd_) {
    if (next_off_ >= win_.off && next_off_ < win_.off + win_.len) return false;
    if (win_.at_eof && next_off_ == win_.off + win_.len) return true;
    char c;
    return read_at(fd_.get(), &c, 1, next_off_) <= 0;
  }
  if (pos_ < recs_.size()) return false;
  if (live_ && live_->peek() != std::char_traits<char>::eof()) return false;
  return true;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The whole content of an open FIFO, read until its writers close it; false on a read error.
bool read_stream(int fd, std::string& text) {
  char buf[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got == 0) return true;
    if (got > 0) text.append(buf, static_cast<std::size_t>(got));
    else if (errno != EINTR) return false;
  }
}

// errno for a file of a kind that is not read: a folder, or a device or socket.
int refused_kind_error(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// A reason of unreadable_reason's, said with its file: "<path> is a folder", "<path> cannot
// be opened: <reason>".
std::string cause_with_name(const std::string& path, const std::string& reason) {
  return path + (reason.starts_with("is ") ? " " : " cannot be opened: ") + reason;
}

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

namespace {
constinit std::atomic<bool> regular_files_only{false};
}  // namespace

void read_regular_files_only(bool on) { regular_files_only.store(on); }

bool reads_regular_files_only() { return regular_files_only.load(); }

int open_for_reading(const std::string& path, std::string* refused) {
  if (!reads_regular_files_only()) return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Not blocking: a FIFO put under the name after a look at it opens at once, without a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    if (refused != nullptr) *refused = "is not a regular file";
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool is_text_source(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) || (S_ISFIFO(st.st_mode) && !reads_regular_files_only());
}

std::string unreadable_reason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (S_ISFIFO(st.st_mode) && !reads_regular_files_only()) return {};
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  std::string refused;
  errno = 0;
  const int fd = open_for_reading(path, &refused);
  if (fd < 0) return refused.empty() ? std::strerror(errno) : refused;
  ::close(fd);
  return {};
}

std::string unreadable_cause(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
  std::string reason = unreadable_reason(path);
  if (reason.empty()) return {};
  return cause_with_name(path, reason);
}

bool LineReader::open(const std::string& path) {
  *this = LineReader({}, path);
  errno = 0;
  if (open_file(path)) return true;
  const int err = errno ? errno : EIO;
  if (failure_.empty()) failure_ = std::strerror(err);
  absent_ = err == ENOENT || err == ENOTDIR;
  errno = err;
  return false;
}

std::string LineReader::failure_cause() const {
  if (failure_.empty() || absent_) return {};
  return cause_with_name(name_, failure_);
}

bool LineReader::open_file(const std::string& path) {
  // The kind first: a device is not opened at all (opening one may act on it).
  // A program that reads regular files only refuses a FIFO here too, before it waits for a
  // writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && (!S_ISFIFO(st.st_mode) || reads_regular_files_only())) {
    failure_ = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    errno = refused_kind_error(st.st_mode);
    return false;
  }
  const int fd = open_for_reading(path, &failure_);
  if (fd < 0) return false;
  detail::FileDescriptor file(fd);
  if (::fstat(fd, &st) != 0) return false;
  if (S_ISFIFO(st.st_mode)) {
    // Its bytes come once: they are kept, for backspace and rewind.
    std::string text;
    if (!read_stream(fd, text)) return false;
    split(text);
    return true;
  }
  if (!S_ISREG(st.st_mode)) {
    failure_ = "is not a regular file";
    errno = refused_kind_error(st.st_mode);
    return false;
  }
  // The first window now: a file that cannot be read is refused here, as a whole read was.
  if (!load(fd, win_, 0) && errno != 0) {
    const int err = errno;
    win_ = {};
    errno = err;
    return false;
  }
  if (std::string_view(win_.bytes.data(), win_.len).starts_with(kByteOrderMark)) start_off_ = kByteOrderMark.size();
  next_off_ = start_off_;
  fd_ = std::move(file);
  return true;
}

void LineReader::split(std::string_view text) {
  text = without_byte_order_mark(text);
  unterminated_ = !text.empty() && text.back() != '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t e = text.find('\n', start);
    std::size_t end = (e == std::string_view::npos) ? text.size() : e;
    std::size_t len = end - start;
    // CR before LF is dropped, and so is a CR that ends the text.
    if (len > 0 && text[end - 1] == '\r') --len;
    recs_.emplace_back(text.substr(start, len));
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
}

// The record at next_off_ becomes the current one, in the window. The window moves on over
// the file; what it keeps is the current record (a read that meets the end of the file
// leaves it current) and the part of the next one read so far. It grows only for a record
// longer than itself.
bool LineReader::scan_record() {
  FileWindow& w = win_;
  if (next_off_ < w.off || next_off_ > w.off + w.len) {
    w.off = next_off_;
    w.len = 0;
    w.at_eof = false;
  }
  std::size_t start = static_cast<std::size_t>(next_off_ - w.off);
  std::size_t searched = start;
  for (;;) {
    char* b = w.bytes.data();
    if (const void* nl = std::memchr(b + searched, '\n', w.len - searched)) {
      const std::size_t e = static_cast<std::size_t>(static_cast<const char*>(nl) - b);
      cur_off_ = w.off + start;
      cur_len_ = e - start - (e > start && b[e - 1] == '\r' ? 1 : 0);  // CR before LF is dropped
      cur_unterminated_ = false;
      cur_valid_ = true;
      next_off_ = w.off + e + 1;
      return true;
    }
    searched = w.len;
    if (w.at_eof) {
      if (start == w.len) return false;
      cur_off_ = w.off + start;
      cur_len_ = w.len - start - (b[w.len - 1] == '\r' ? 1 : 0);  // and so is a CR that ends the file
      cur_unterminated_ = true;
      cur_valid_ = true;
      next_off_ = w.off + w.len;
      return true;
    }
    std::size_t keep = start;
    if (cur_valid_ && cur_off_ >= w.off && cur_off_ - w.off < keep) keep = static_cast<std::size_t>(cur_off_ - w.off);
    if (keep > 0) {
      std::memmove(b, b + keep, w.len - keep);
      w.off += keep;
      w.len -= keep;
      start -= keep;
      searched -= keep;
    }
    if (w.bytes.size() < kWindow) w.bytes.resize(kWindow);
    else if (w.len == w.bytes.size()) w.bytes.resize(w.bytes.size() * 2);
    const long n = read_at(fd_.get(), w.bytes.data() + w.len, w.bytes.size() - w.len, w.off + w.len);
    if (n <= 0) w.at_eof = true;  // the end of the file, or a read error that ends it here
    else w.len += static_cast<std::size_t>(n);
  }
}

// The start of the record that ends at offset off (off - 1 is its line end, or its last
// character when it is the file's unterminated last record): after the line end before it.
std::uint64_t LineReader::start_before(std::uint64_t off) const {
  if (off <= start_off_) return start_off_;
  std::uint64_t end = off - 1;  // the search stops before this offset
  while (end > 0) {
    const std::uint64_t lo = end > kWindow ? end - kWindow : 0;
    FileWindow& w = probe_;
    if (lo < w.off || end > w.off + w.len) {
      if (w.bytes.size() < kWindow) w.bytes.resize(kWindow);
      const long n = read_at(fd_.get(), w.bytes.data(), static_cast<std::size_t>(end - lo), lo);
      w.off = lo;
      w.len = n > 0 ? static_cast<std::size_t>(n) : 0;
      w.at_eof = false;
      if (w.len < end - lo) return start_off_;  // the file shrank under the reader
    }
    const char* b = w.bytes.data() + (lo - w.off);
    if (const void* nl = ::memrchr(b, '\n', static_cast<std::size_t>(end - lo)))
      return std::max(start_off_, lo + static_cast<std::size_t>(static_cast<const char*>(nl) - b) + 1);
    end = lo;
  }
  return start_off_;
}

// The start of record i, walked to from the nearest record before it whose start is known.
std::uint64_t LineReader::locate(std::size_t i) const {
  std::size_t n = 1;
  std::uint64_t off = start_off_;
  auto consider = [&](std::size_t m, std::uint64_t at) {
    if (m <= i && m > n) {
      n = m;
      off = at;
    }
  };
  consider(pos_ + 1, next_off_);
  if (cur_valid_) consider(pos_, cur_off_);
  if (probe_n_ > 0) consider(probe_n_, probe_off_);
  for (; n < i; ++n) {
    const auto [end, found] = line_end(fd_.get(), probe_, off);
    if (!found) throw std::out_of_range("LineReader::record: no record " + std::to_string(i));
    off = end + 1;
  }
  // Record i exists when its start is not the file's end.
  const auto [end, found] = line_end(fd_.get(), probe_, off);
  if (!found && end == off) throw std::out_of_range("LineReader::record: no record " + std::to_string(i));
  return off;
}

std::size_t LineReader::record_count() const {
  if (!fd_) return recs_.size();
  if (count_ != npos_) return count_;
  std::size_t n = pos_;
  std::uint64_t off = next_off_;
  for (;;) {
    const auto [end, found] = line_end(fd_.get(), probe_, off);
    if (found) {
      ++n;
      off = end + 1;
      continue;
    }
    if (end > off) ++n;  // an unterminated last record
    break;
  }
  count_ = n;
  return n;
}

const std::string& LineReader::record(std::size_t i) const {
  if (!fd_) return recs_.at(i - 1);
  if (i == 0) throw std::out_of_range("LineReader::record: no record 0");
  if (i == pos_ && cur_valid_) {
    probe_text_.assign(win_.bytes.data() + (cur_off_ - win_.off), cur_len_);
    return probe_text_;
  }
  const std::uint64_t start = locate(i);
  const auto [end, found] = line_end(fd_.get(), probe_, start);
  probe_text_.resize(static_cast<std::size_t>(end - start));
  if (start >= probe_.off && end <= probe_.off + probe_.len) {
    probe_text_.assign(probe_.bytes.data() + (start - probe_.off), static_cast<std::size_t>(end - start));
  } else if (read_at(fd_.get(), probe_text_.data(), probe_text_.size(), start) != static_cast<long>(probe_text_.size())) {
    throw std::out_of_range("LineReader::record: record " + std::to_string(i) + " cannot be read again");
  }
  if (!probe_text_.empty() && probe_text_.back() == '\r') probe_text_.pop_back();
  probe_n_ = i;
  probe_off_ = start;
  return probe_text_;
}

bool LineReader::next(std::string& rec) {
  std::string_view v;
  const bool got = next_piece(v, false);
  rec.assign(v);
  return got;
}
bool LineReader::next_to_cr(std::string& rec) {
  std::string_view v;
  const bool got = next_piece(v, true);
  rec.assign(v);
  return got;
}
bool LineReader::next_view(std::string_view& rec) { return next_piece(rec, false); }

bool LineReader::next_piece(std::string_view& rec, bool to_cr) {
  std::size_t from = 0;
  std::string_view line;
  if (fd_) {
    if (resume_ != npos_ && cur_valid_) {
      from = std::min(resume_, cur_len_);
    } else if (!scan_record()) {
      resume_ = npos_;
      piece_ = 0;
      rec = {};
      past_end_ = true;
      return false;
    } else {
      ++pos_;
    }
    resume_ = npos_;
    line = std::string_view(win_.bytes.data() + (cur_off_ - win_.off), cur_len_);
  } else {
    if (resume_ != npos_) {
      from = std::min(resume_, recs_[pos_ - 1].size());
      resume_ = npos_;
    } else if (pos_ >= recs_.size() && !pull()) {
      piece_ = 0;
      rec = {};
      past_end_ = true;
      return false;
    } else {
      ++pos_;
    }
    line = recs_[pos_ - 1];
  }
  piece_ = from;
  past_end_ = false;
  std::size_t len = std::string::npos;
  if (to_cr) {
    const std::size_t cr = line.find('\r', from);
    if (cr != std::string::npos) len = cr + 1 - from;
  }
  rec = line.substr(from, len);
  return true;
}

void LineReader::resume_at(std::size_t offset) {
  if (pos_ == 0 || piece_ == npos_) return;
  resume_ = piece_ + offset;
}

void LineReader::backspace() {
  resume_ = piece_ = npos_;
  if (past_end_) {
    past_end_ = false;
    return;
  }
  if (pos_ == 0) return;
  if (fd_) {
    // The record given back starts where the current one did; the one before it is found
    // again in the file when it is needed.
    next_off_ = cur_valid_ ? cur_off_ : start_before(next_off_);
    cur_valid_ = false;
  }
  --pos_;
}

void LineReader::rewind() {
  pos_ = 0;
  past_end_ = false;
  resume_ = piece_ = npos_;
  next_off_ = start_off_;
  cur_valid_ = false;
}

}  // namespace fio
