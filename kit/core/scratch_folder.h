// The folder of a windowed program's own in a temporary folder, for the files it makes for a
// while (a view of an unsaved job, a list a window shows, a numor it uncompresses): named by
// the program and its process number, so that no file of another program or run there is
// replaced or removed, and entered for removal as it is made (fio::TemporaryPath).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/files.h"
#include "runtime/status.h"

namespace kit {

// Why the folder was not made: no temporary folder to make it in (the system's cannot be
// used, status its reason; or the one given is blank, status ok), else the folder's own
// failure to be made there (status make_folder's, naming the folder).
struct ScratchFailure {
  bool no_temporary_folder = false;
  fio::Status status;
};

// Makes `folder` the folder "<program>-<pid><tail>" in `temporary` (a folder named with its
// final separator, as the numor module keeps it), else in the system's temporary folder
// (std::filesystem::temp_directory_path). When it cannot be made, `failed` is called with why
// (the program's box) and false returned. A tail tells apart folders that one run holds at once.
bool make_scratch_folder(fio::TemporaryPath& folder, const std::string& program,
                         const std::function<void(const ScratchFailure&)>& failed,
                         const std::optional<std::string>& temporary = std::nullopt, const std::string& tail = "");

}  // namespace kit
