// A CIF reader of other hands for the tests: the `gemmi` program (Debian package gemmi, which
// scripts/install-deps installs) turns a CIF into JSON, and the values of an item are taken
// from that JSON. A test calls GTEST_SKIP with gemmi_missing() where the program is missing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace murv_test {

// The gemmi program found on PATH, empty when there is none.
inline std::string gemmi_program() {
  const char* path = std::getenv("PATH");
  std::istringstream in(path != nullptr ? path : "");
  for (std::string dir; std::getline(in, dir, ':');) {
    if (dir.empty()) continue;
    const std::filesystem::path p = std::filesystem::path(dir) / "gemmi";
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

inline const char* gemmi_missing() { return "the gemmi program is not installed (scripts/install-deps installs it)"; }

// What gemmi made of a CIF: whether it read the file, the JSON it wrote and what it said.
struct GemmiRead {
  bool read = false;
  std::string json, said;
};

// gemmi cif2json on the file; `scratch` is a folder of the test's own for gemmi's output.
inline GemmiRead gemmi_read(const std::filesystem::path& cif, const std::filesystem::path& scratch) {
  const std::filesystem::path out = scratch / "gemmi.json", log = scratch / "gemmi.log";
  std::filesystem::remove(out);
  fio::ProcessOptions o;
  o.stdout_path = log.string();
  o.stderr_to_stdout = true;
  const fio::ProcessResult r = fio::start_process({gemmi_program(), "cif2json", cif.string(), out.string()}, o);
  GemmiRead g;
  g.said = slurp(log);
  g.json = slurp(out);
  g.read = r.finished && r.exit_code == 0 && !g.json.empty();
  return g;
}

namespace gemmi_detail {

// The JSON string at `at` (its opening quote), unescaped; `at` moves past it.
inline std::string json_string(std::string_view j, std::size_t& at) {
  std::string s;
  for (++at; at < j.size() && j[at] != '"'; ++at) {
    if (j[at] != '\\' || at + 1 >= j.size()) {
      s += j[at];
      continue;
    }
    const char e = j[++at];
    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
  }
  ++at;
  return s;
}

}  // namespace gemmi_detail

// The values gemmi gave the item `tag` (lower case, as gemmi writes tags), in every block: the
// text of each string value, "null" for ? and . and a number as written.
inline std::vector<std::string> gemmi_values(std::string_view json, std::string_view tag) {
  std::vector<std::string> values;
  const std::string key = "\"" + std::string(tag) + "\": ";
  for (std::size_t at = json.find(key); at != std::string_view::npos; at = json.find(key, at)) {
    at += key.size();
    const bool list = at < json.size() && json[at] == '[';
    if (list) ++at;
    do {
      if (at < json.size() && json[at] == ',') ++at;
      if (at < json.size() && json[at] == '"') {
        values.push_back(gemmi_detail::json_string(json, at));
      } else {
        const std::size_t end = json.find_first_of(",]\n", at);
        values.emplace_back(json.substr(at, end - at));
        at = end;
      }
    } while (list && at < json.size() && json[at] == ',');
  }
  return values;
}

}  // namespace murv_test
