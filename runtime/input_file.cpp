// A file read as a stream, opened so that a FIFO or a device can refuse instead of waiting.
#include "runtime/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/line_reader.h"

namespace fio {

namespace detail {

InputFileBuf::~InputFileBuf() { close(); }

bool InputFileBuf::open(const std::string& path, std::string& refused) {
  close();
  const int fd = open_for_reading(path, &refused);
  if (fd < 0) return false;
  fd_ = fd;
  if (!buf_) buf_.reset(new char[Size]);
  setg(buf_.get(), buf_.get(), buf_.get());
  return true;
}

void InputFileBuf::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  setg(nullptr, nullptr, nullptr);
}

InputFileBuf::int_type InputFileBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  for (;;) {
    const ssize_t got = ::read(fd_, buf_.get(), Size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return traits_type::eof();  // the end, or a read error that ends the file here
    setg(buf_.get(), buf_.get(), buf_.get() + got);
    return traits_type::to_int_type(*gptr());
  }
}

InputFileBuf::pos_type InputFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  if (fd_ < 0) return pos_type(off_type(-1));
  // The file's offset is past what the buffer holds still unread.
  const off_type unread = egptr() - gptr();
  off_type at = -1;
  if (dir == std::ios_base::cur) at = ::lseek(fd_, off - unread, SEEK_CUR);
  else at = ::lseek(fd_, off, dir == std::ios_base::beg ? SEEK_SET : SEEK_END);
  if (at < 0) return pos_type(off_type(-1));
  setg(buf_.get(), buf_.get(), buf_.get());
  return pos_type(at);
}

InputFileBuf::pos_type InputFileBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

}  // namespace detail

InputFile::InputFile(const std::string& path, std::ios_base::openmode mode) : std::istream(&buf_) { open(path, mode); }

void InputFile::open(const std::string& path, std::ios_base::openmode) {
  failure_.clear();
  errno = 0;
  if (buf_.open(path, failure_)) {
    clear();
    return;
  }
  if (failure_.empty()) failure_ = std::strerror(errno != 0 ? errno : EIO);
  setstate(std::ios_base::failbit);
}

void InputFile::close() {
  if (!buf_.is_open()) setstate(std::ios_base::failbit);
  buf_.close();
}

}  // namespace fio
