// The shared readers of test_support.h, compiled once for every test program.
#include "murvlib/tests/test_support.h"

namespace murv_test {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string item;
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

std::vector<std::string> lines(const std::string& text) { return split(text, '\n'); }

std::vector<std::string> split_fields(const std::string& s, char sep) {
  std::vector<std::string> out = split(s, sep);
  // With ',' as separator, "a,b," splits into two fields and gains its third here; an empty s
  // stays at zero fields, and back() is never called on it.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

std::vector<std::vector<std::string>> read_tsv_file(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Lines that pass hold at least one character, so each row has a first field to read.
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(split_fields(line, '\t'));
  }
  return rows;
}

std::filesystem::path scratch_path(const std::string& name) {
  // Nothing is created here, and one process gets the same path for the same name.
  return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

std::string module_message(const std::string& text) {
  std::string kept = text.substr(0, 150);
  // If all is blank, npos + 1 wraps to 0 and everything is erased.
  kept.erase(kept.find_last_not_of(' ') + 1);
  return kept;
}

}  // namespace murv_test
