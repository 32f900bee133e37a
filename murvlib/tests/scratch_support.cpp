// The scratch folders and listing checks of scratch_support.h, compiled once for every test
// program.
#include "murvlib/tests/scratch_support.h"

namespace murv_test {

// Reads whole files as bytes, keeps a test's scratch folder from its creation to its removal,
// optionally as the working folder, and searches a listing for texts in order.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

ScratchDir::ScratchDir(const std::string& prefix, bool enter) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  // mkdtemp replaces the X's inside tmpl itself, hence the writable buffer.
  dir_ = mkdtemp(tmpl.data());
  if (enter) {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // An empty old_ means the folder was never entered. The error_code overloads keep the destructor
  // from throwing.
  if (!old_.empty()) std::filesystem::current_path(old_, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::string ScratchDir::file(const std::string& name, const std::string& text) const {
  const std::filesystem::path p = dir_ / name;
  if (name.ends_with("/"))
    std::filesystem::create_directory(p);
  else
    std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

std::string ScratchDir::path(const std::string& name) const { return (dir_ / name).string(); }
bool ScratchDir::has(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
std::string ScratchDir::read(const std::string& name) const { return slurp(dir_ / name); }

::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& marks) {
  std::size_t at = 0;
  for (const std::string& m : marks) {
    const std::size_t p = text.find(m, at);
    if (p == std::string::npos) return ::testing::AssertionFailure() << "\"" << m << "\" missing or out of order";
    // Searching on from the end of the match forbids overlaps: "ab", "ba" fails in "aba".
    at = p + m.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace murv_test
