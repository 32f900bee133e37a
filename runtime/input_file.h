// A file read as a stream, in place of std::ifstream: opened through open_for_reading, so that
// where only regular files are read (a windowed program, line_reader.h) a FIFO or a device is
// refused at once instead of holding the program in its open. Elsewhere it opens what
// std::ifstream opens. Reads, seeks and tellg go to the file; nothing is written.
#pragma once

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace fio {

namespace detail {
class InputFileBuf : public std::streambuf {
 public:
  InputFileBuf() = default;
  InputFileBuf(const InputFileBuf&) = delete;
  InputFileBuf& operator=(const InputFileBuf&) = delete;
  ~InputFileBuf() override;
  // False with errno set, and refused holding "is not a regular file" when that is why.
  bool open(const std::string& path, std::string& refused);
  void close();
  bool is_open() const { return fd_ >= 0; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  static constexpr std::size_t Size = std::size_t(1) << 16;
  int fd_ = -1;
  std::unique_ptr<char[]> buf_;
};
}  // namespace detail

class InputFile : public std::istream {
 public:
  InputFile() : std::istream(&buf_) {}
  // The mode is taken for std::ifstream's sake only: the bytes are read as they stand.
  explicit InputFile(const std::string& path, std::ios_base::openmode = std::ios_base::in);
  void open(const std::string& path, std::ios_base::openmode = std::ios_base::in);
  bool is_open() const { return buf_.is_open(); }
  void close();
  // Why the last open failed: "is not a regular file", or the system's reason; empty after a
  // good open.
  const std::string& failure() const { return failure_; }

 private:
  detail::InputFileBuf buf_;
  std::string failure_;
};

}  // namespace fio
