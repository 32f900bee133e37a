// The fixture copies of fixture_support.h.
#include "murvlib/tests/fixture_support.h"

#include <algorithm>
#include <system_error>

#include "murvlib/tests/long_job_folder.h"

namespace murv_test {

std::string fixture_in(const ScratchDir& dir, const std::filesystem::path& source, const std::string& as) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Equivalence compares the folders themselves, not their spelling, so a path through a link is
  // accepted. The returned name is relative and would point elsewhere if the test worked in
  // another folder.
  if (!fs::equivalent(fs::current_path(ec), dir.dir(), ec))
    ADD_FAILURE() << "the fixture " << source.filename() << " is named relative to " << dir.dir()
                  << ", which is not the folder the test works in";
  const std::string name = as.empty() ? source.filename().string() : as;
  // An earlier copy under the same name is replaced. A failed copy marks the test as failed, but
  // the name is still returned.
  fs::copy_file(source, dir.dir() / name, fs::copy_options::overwrite_existing, ec);
  if (ec) ADD_FAILURE() << "the fixture " << source << " cannot be copied: " << ec.message();
  return name;
}

std::filesystem::path deep_folder(const ScratchDir& dir, std::size_t length) {
  return make_long_job_folder(std::filesystem::absolute(dir.dir()), length);
}

std::vector<std::filesystem::path> written_outside(const ScratchDir& dir, const std::filesystem::path& deep,
                                                   const std::vector<std::string>& kept) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  const fs::path top = fs::absolute(dir.dir());
  // Climbs from the deep folder to the top, listing at each level everything beside the step just
  // left: for top/a/b it looks in top/a for entries other than b, then in top for entries other
  // than a. Paths are compared as text, so deep must begin with the same absolute path as top;
  // otherwise the climb ends only at the root.
  for (fs::path up = deep; up != top && up.has_relative_path(); up = up.parent_path())
    for (const fs::directory_entry& e : fs::directory_iterator(up.parent_path()))
      if (e.path() != up && std::find(kept.begin(), kept.end(), e.path().filename().string()) == kept.end())
        found.push_back(e.path());
  return found;
}

}  // namespace murv_test
