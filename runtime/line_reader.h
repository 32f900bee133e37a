// Records of a text source, read one at a time: CR before LF is dropped, a last line without
// a line end is still a record, and a record can be given back (backspace) or the source
// rewound. List-directed reads pull further records through it. A UTF-8 byte-order mark that
// an editor put before the first line is no part of it: every source drops it there.
//
// A file opened with open() is read through a window of the file (64 KiB, or the longest
// record when that is longer), not loaded whole: the memory a reader takes does not grow
// with the file. Records that are asked for again (backspace, rewind, record(i)) are read
// again from the file. The other sources keep their records in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fio {

namespace detail {
// An open file descriptor, closed with its owner; a copy has a descriptor of its own.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor& o);
  FileDescriptor(FileDescriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~FileDescriptor();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A buffer whose growth keeps its bytes and leaves the new ones unset: they are read into
// before they are used, so that opening a small file does not clear a whole window first.
class WindowBytes {
 public:
  WindowBytes() = default;
  WindowBytes(const WindowBytes& o) { *this = o; }
  WindowBytes(WindowBytes&& o) noexcept { *this = std::move(o); }
  WindowBytes& operator=(const WindowBytes& o) {
    if (this == &o) return *this;
    p_.reset(o.size_ > 0 ? new char[o.size_] : nullptr);
    size_ = o.size_;
    if (size_ > 0) std::memcpy(p_.get(), o.p_.get(), size_);
    return *this;
  }
  WindowBytes& operator=(WindowBytes&& o) noexcept {
    p_ = std::move(o.p_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }
  char* data() { return p_.get(); }
  const char* data() const { return p_.get(); }
  std::size_t size() const { return size_; }
  // At least n bytes, the first size() of them kept.
  void resize(std::size_t n) {
    if (n <= size_) return;
    std::unique_ptr<char[]> q(new char[n]);
    if (size_ > 0) std::memcpy(q.get(), p_.get(), size_);
    p_ = std::move(q);
    size_ = n;
  }

 private:
  std::unique_ptr<char[]> p_;
  std::size_t size_ = 0;
};

// Bytes of a file from a given offset on, read on demand.
struct FileWindow {
  WindowBytes bytes;    // the buffer; bytes[0, len) hold the file from offset off on
  std::uint64_t off = 0;
  std::size_t len = 0;
  bool at_eof = false;  // the file ends at off + len
};
}  // namespace detail

class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(std::vector<std::string> records, std::string name = {});
  // Reads the whole stream now (a stream that fails to read gives the records read before).
  explicit LineReader(std::istream& in, std::string name = {});
  // Reads the stream one line at a time, when the line is asked for (interactive input: a
  // prompt can be answered before the input ends). Records already read stay available to
  // backspace and rewind.
  static LineReader streaming(std::istream& in, std::string name = {});
  static LineReader from_text(std::string_view text, std::string name = {});

  // Opens a file for reading; false when it cannot be read (the reader is then empty, errno
  // holds the system's reason and failure() says it in words). A folder, a
  // device or a socket, or a file whose first bytes cannot be read, is refused here; a read
  // error later on ends the file there. A FIFO is read whole at once, as it comes (opening
  // it waits for a writer, as cat does), unless only regular files are read: it is then
  // refused as a device is.
  bool open(const std::string& path);

  // The next record; false at end of file (rec is then left empty).
  bool next(std::string& rec);
  // As next(), but the record ends at its first carriage return, kept as its last
  // character: the formatted reader, for which a lone carriage return ends a record, takes
  // a line of many of them piece by piece without copying its rest each time.
  bool next_to_cr(std::string& rec);
  // As next(), without a copy: the view stays valid until the next call that reads a
  // record (a file's window or a streaming reader's records move when more is read).
  bool next_view(std::string_view& rec);
  // The next record is the rest of the one last returned, from offset on (a lone carriage
  // return inside a line ended the record there, and the formatted reader met it).
  void resume_at(std::size_t offset);
  // Whether the record last returned is the file's last one and no line end follows it.
  bool in_unterminated_last_record() const {
    if (fd_) return cur_valid_ && cur_unterminated_ && resume_ == npos_;
    return unterminated_ && pos_ == recs_.size() && live_ == nullptr && resume_ == npos_;
  }
  // The next record is the one most recently returned again (no effect at the start).
  // After a read that met the end of the file, the first backspace steps back over that
  // end only, so the next read meets it again; a second one gives the last record back.
  void backspace();
  void rewind();
  bool at_end();

  // Records returned so far: the 1-based number of the record last read.
  std::size_t line_number() const { return pos_; }
  // Records held (for a streaming reader: those read so far; for a file: all of its
  // records, counted when first asked for).
  std::size_t record_count() const;
  // Record i (1-based; std::out_of_range past the last). For a file the text is read again
  // and stays valid until the next call on the reader.
  const std::string& record(std::size_t i) const;

  // The unit number shown in messages (0 when the source has none) and the file's name.
  int unit_number() const { return unit_; }
  void set_unit_number(int u) { unit_ = u; }
  const std::string& name() const { return name_; }
  // Why the last open() failed, in the words of unreadable_reason ("is a folder", "Too many
  // open files"), kept from the failure itself: looking the file up again later may find it
  // readable (descriptors freed since) or give another reason. Empty after a good open.
  const std::string& failure() const { return failure_; }
  // The end of a message for that failure: "<path> is a folder", "<path> is not a regular
  // file", "<path> cannot be opened: <reason>"; empty after a good open and when nothing
  // stands under the name (the program's own message says it is not found).
  std::string failure_cause() const;

 private:
  bool open_file(const std::string& path);
  void split(std::string_view text);
  bool pull();  // one more record from a streaming source
  bool next_piece(std::string_view& rec, bool to_cr);
  // File sources: the record at next_off_ into the window, the start of the record before
  // the one at an offset, and the start of record i.
  bool scan_record();
  std::uint64_t start_before(std::uint64_t off) const;
  std::uint64_t locate(std::size_t i) const;

  std::vector<std::string> recs_;
  std::istream* live_ = nullptr;
  static constexpr std::size_t npos_ = static_cast<std::size_t>(-1);
  std::size_t pos_ = 0;
  bool past_end_ = false;  // the last next() met the end of the file
  bool unterminated_ = false;  // the last record has no line end
  std::size_t resume_ = npos_;  // next() returns the last record from here on
  std::size_t piece_ = npos_;   // where the record last returned began in its line
  int unit_ = 0;
  std::string name_;
  std::string failure_;  // why the last open() failed
  bool absent_ = false;  // the last open() failed since nothing stands under the name

  // A file source: the window the records are read from, where record pos_ + 1 starts, and
  // record pos_ while it is at hand in the window (not after a backspace).
  detail::FileDescriptor fd_;
  detail::FileWindow win_;
  std::uint64_t start_off_ = 0;  // where the first record starts (after a byte-order mark)
  std::uint64_t next_off_ = 0;
  std::uint64_t cur_off_ = 0;
  std::size_t cur_len_ = 0;
  bool cur_valid_ = false;
  bool cur_unterminated_ = false;
  // For record(i) and record_count(): a window of their own, the last record located there
  // (its number and start), the record's text and the number of records once counted.
  mutable detail::FileWindow probe_;
  mutable std::size_t probe_n_ = 0;
  mutable std::uint64_t probe_off_ = 0;
  mutable std::string probe_text_;
  mutable std::size_t count_ = npos_;
};

// A windowed program reads regular files only (program_entry says so at its start): a FIFO
// that no program writes, or a device, would hold its window in the open. From then on
// open(), unreadable_reason, is_text_source, open_for_reading and read_file refuse a FIFO as
// they refuse a device ("is not a regular file"). A console program waits on a FIFO for its
// writer, as cat does.
void read_regular_files_only(bool on);
bool reads_regular_files_only();

// A descriptor open for reading on path, or -1 with errno set. Where only regular files are
// read, the open does not wait (O_NONBLOCK, cleared again after it), and what it opens that is
// neither a regular file nor a folder (whose read fails by itself) is closed and refused:
// refused (when given) then holds "is not a regular file", errno EINVAL.
int open_for_reading(const std::string& path, std::string* refused = nullptr);

// The path names what open() reads: a regular file or, unless only regular files are read, a
// FIFO (a folder, a device or nothing gives false).
bool is_text_source(const std::string& path);

// The text without the UTF-8 byte-order mark it may begin with.
std::string_view without_byte_order_mark(std::string_view text);

// Why the file at path cannot be opened for reading, as the end of a message: empty when it
// can be (a regular file that opens, or a FIFO, which is not opened here since that waits for
// a writer); "is a folder"; "is not a regular file" (a device, a socket); else the system's
// reason ("No such file or directory", "Permission denied", "Too many open files").
std::string unreadable_reason(const std::string& path);
// What a program's own message for a file it cannot find or open is followed by: "<path> is
// a folder", "<path> is not a regular file" or "<path> cannot be opened: <the system's
// reason>". Empty when the file can be read, and when nothing stands under the name (the
// program's own message says so).
std::string unreadable_cause(const std::string& path);

}  // namespace fio
