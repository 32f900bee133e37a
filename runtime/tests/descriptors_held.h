// Every file descriptor a process may open, taken for as long as a record lives: the limit is
// lowered for the test (so that filling it takes few descriptors), every free descriptor under
// it is opened on /dev/null, and the code run meanwhile finds none. give_back() (or the end of
// the record) closes them and restores the limit, before anything is checked: the checks
// themselves may need a descriptor.
#pragma once

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace kv_test {

class DescriptorsHeld {
 public:
  explicit DescriptorsHeld(rlim_t limit = 1024) {
    if (::getrlimit(RLIMIT_NOFILE, &was_) != 0) return;
    rlimit low = was_;
    low.rlim_cur = std::min<rlim_t>(was_.rlim_cur, limit);
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return;
    lowered_ = true;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    error_ = errno;
  }
  DescriptorsHeld(const DescriptorsHeld&) = delete;
  DescriptorsHeld& operator=(const DescriptorsHeld&) = delete;
  ~DescriptorsHeld() { give_back(); }

  // EMFILE when every descriptor was taken; what ended the taking otherwise (0: the limit
  // could not be lowered).
  int error() const { return error_; }
  void give_back() {
    for (const int fd : held_) ::close(fd);
    held_.clear();
    if (lowered_) ::setrlimit(RLIMIT_NOFILE, &was_);
    lowered_ = false;
  }

 private:
  rlimit was_{};
  bool lowered_ = false;
  int error_ = 0;
  std::vector<int> held_;
};

}  // namespace kv_test
