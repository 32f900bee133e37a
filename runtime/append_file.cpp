// The append writer (see append_file.h).
#include "runtime/append_file.h"

#include <cerrno>
#include <system_error>

#include "runtime/files.h"
#include "runtime/loaded_files.h"

namespace fio {

Status AppendFile::open(const std::string& path) {
  close();
  out_.clear();
  if (Status refused = pass_write_gate(path, {}, true); !refused.ok()) {
    // No open was attempted and the state was just cleared, so without this bit the closed stream
    // would still test as good.
    out_.setstate(std::ios::badbit);
    return refused;
  }
  // Zeroed so that an older error is not reported as this one's; if the open fails without setting
  // it, EIO stands in.
  errno = 0;
  out_.open(path, std::ios::binary | std::ios::app);
  if (out_) return {};
  const int err = errno != 0 ? errno : EIO;
  Status failed = Status::error(
      err, "Cannot open file '" + path + "': " + std::error_code(err, std::generic_category()).message());
  note_write_failure(failed.message, path);
  return failed;
}

}  // namespace fio
