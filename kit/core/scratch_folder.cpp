// The folder of a program's own in a temporary folder.
#include "kit/core/scratch_folder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kit {

// Each path that returns false calls `failed` exactly once beforehand, so the caller has nothing
// more to report.
bool make_scratch_folder(fio::TemporaryPath& folder, const std::string& program,
                         const std::function<void(const ScratchFailure&)>& failed,
                         const std::optional<std::string>& temporary, const std::string& tail) {
  // Program "kedlo" as process 4711 with tail "-2" gives "kedlo-4711-2".
  const std::string name = program + "-" + std::to_string(::getpid()) + tail;
  std::string path;
  if (temporary) {
    // A blank folder is a failure, not a request for the system's; only nullopt asks for that.
    if (temporary->empty()) {
      failed(ScratchFailure{true, fio::Status{}});
      return false;
    }
    // Joined as plain text: without its final separator "/tmp" would give "/tmpkedlo-4711".
    path = *temporary + name;
  } else {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
      failed(ScratchFailure{true, fio::Status::error(ec.value(), ec.message())});
      return false;
    }
    path = (temp / name).string();
  }
  if (const fio::Status st = folder.make_folder(path); !st.ok()) {
    failed(ScratchFailure{false, st});
    return false;
  }
  return true;
}

}  // namespace kit
