// The fixture copies of fixture_support.h.
#include "murvlib/tests/fixture_support.h"

#include <system_error>

namespace murv_test {

std::string fixture_in(const ScratchDir& dir, const std::filesystem::path& source, const std::string& as) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::equivalent(fs::current_path(ec), dir.dir(), ec))
    ADD_FAILURE() << "the fixture " << source.filename() << " is named relative to " << dir.dir()
                  << ", which is not the folder the test works in";
  const std::string name = as.empty() ? source.filename().string() : as;
  fs::copy_file(source, dir.dir() / name, fs::copy_options::overwrite_existing, ec);
  if (ec) ADD_FAILURE() << "the fixture " << source << " cannot be copied: " << ec.message();
  return name;
}

}  // namespace murv_test
