// The classic plot program's folders include one another in one direction only: a folder's
// files may include its own headers and those of the folders below it in Folder_Layers,
// never one above it, so that a new back arrow fails here with the line that makes it. A new
// folder takes its place in the layers, or the scan fails on it. A header declares only
// routines its own folder defines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the bottom up; the folders of one layer may include each other.
const std::vector<std::vector<std::string>> Folder_Layers = {
    {"records", "utilities"}, {"pattern_io"}, {"processing"}, {"fitting"}, {"drawing"},
    {"dialogs"},              {"launch"},     {"sequential"}, {"shell"}};

int folder_rank(const std::string& folder) {
  for (std::size_t i = 0; i < Folder_Layers.size(); ++i)
    if (std::find(Folder_Layers[i].begin(), Folder_Layers[i].end(), folder) != Folder_Layers[i].end())
      return static_cast<int>(i);
  return -1;
}

// The includes of `in` (file `name`, from classic_plot/, of folder `from`) of a header of a
// folder above `from` or of a folder missing from the layers, each as "name -> header"
// with its line number in `lines`.
std::vector<std::string> back_arrows(const std::string& from, const std::string& name, std::istream& in,
                                     std::vector<int>* lines = nullptr) {
  std::vector<std::string> found;
  const int from_rank = folder_rank(from);
  const std::string key = "#include \"classic_plot/";
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const std::size_t start = at + key.size(), slash = line.find('/', start), end = line.find('"', start);
    if (slash == std::string::npos || end == std::string::npos || slash > end) continue;  // classic_plot/x.h
    const std::string to = line.substr(start, slash - start);
    if (to == "tests") continue;
    const int to_rank = folder_rank(to);
    if (from_rank >= 0 && to_rank >= 0 && to_rank <= from_rank) continue;
    found.push_back(name + " -> " + line.substr(start, end - start));
    if (lines) lines->push_back(n);
  }
  return found;
}

TEST(Tavimore_Folders, IncludeOnlyTheLayersBelowThem) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "classic_plot";
  int scanned = 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    const std::string from = dir.path().filename().string();
    if (!dir.is_directory() || from == "tests" || from == "resources") continue;
    EXPECT_GE(folder_rank(from), 0) << "classic_plot/" << from << " is not in the folder layers";
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      const std::string name = fs::relative(e.path(), root).generic_string();
      std::ifstream in(e.path());
      std::vector<int> lines;
      const std::vector<std::string> arrows = back_arrows(from, name, in, &lines);
      for (std::size_t i = 0; i < arrows.size(); ++i)
        ADD_FAILURE() << e.path().string() << ":" << lines[i] << ": " << arrows[i];
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 200);
}

// The routines a file declares or defines at namespace level, by the name before the first
// "(" of each statement that starts in the first column: a statement ending in ";" is a
// declaration, one reaching "{" first a definition (a qualified name counts by its last part).
struct Routines {
  std::vector<std::pair<std::string, int>> declared;  // name, line
  std::set<std::string> defined;
};

Routines routines_of(std::istream& in) {
  Routines r;
  std::string line, statement, name;
  int start = 0;
  for (int n = 1; std::getline(in, line); ++n) {
    if (statement.empty()) {
      const bool top = !line.empty() && line[0] != ' ' && line[0] != '#' && line[0] != '/' && line[0] != '}' &&
                       line.rfind("namespace", 0) != 0 && line.rfind("template", 0) != 0 &&
                       line.rfind("using", 0) != 0 && line.rfind("struct", 0) != 0 && line.rfind("class", 0) != 0 &&
                       line.rfind("enum", 0) != 0;
      const std::size_t paren = line.find('(');
      if (!top || paren == std::string::npos) continue;
      std::size_t end = paren, begin = paren;
      while (begin > 0 && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '_')) --begin;
      name = line.substr(begin, end - begin);
      if (name.empty() || line.find('=') < paren) continue;  // a variable with an initialiser
      start = n;
    }
    statement += line + "\n";
    const std::size_t semi = statement.find(';'), brace = statement.find('{');
    if (semi == std::string::npos && brace == std::string::npos) continue;
    if (brace < semi) r.defined.insert(name);
    else r.declared.emplace_back(name, start);
    statement.clear();
  }
  return r;
}

TEST(Tavimore_Folders, HeadersDeclareOnlyTheirFoldersRoutines) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "classic_plot";
  std::map<std::string, std::set<std::string>> defined_in;  // routine, folders
  std::vector<std::pair<std::string, Routines>> headers;     // file from classic_plot/, routines
  for (const auto& dir : fs::directory_iterator(root)) {
    const std::string folder = dir.path().filename().string();
    if (!dir.is_directory() || folder == "tests" || folder == "resources") continue;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      Routines r = routines_of(in);
      for (const std::string& name : r.defined) defined_in[name].insert(folder);
      if (ext == ".h") headers.emplace_back(fs::relative(e.path(), root).generic_string(), std::move(r));
    }
  }
  int declarations = 0;
  for (const auto& [file, r] : headers) {
    const std::string folder = file.substr(0, file.find('/'));
    for (const auto& [name, line] : r.declared) {
      const auto at = defined_in.find(name);
      if (at == defined_in.end()) continue;  // defined nowhere: a stand-in of the tests, or inline
      ++declarations;
      EXPECT_TRUE(at->second.contains(folder))
          << "classic_plot/" << file << ":" << line << ": " << name << " is defined in " << *at->second.begin() << "/";
    }
  }
  EXPECT_GT(declarations, 700);
}

TEST(Tavimore_Folders, ReadsDeclarationsAndDefinitions) {
  std::istringstream file(
      "// a comment (with a paren)\n"
      "void draw(Surface& s,\n"
      "          int32_t n);\n"
      "int32_t Tavimore::count(int32_t k) const {\n"
      "  return k;\n"
      "}\n"
      "inline constexpr float limit = std::max(1.0f, 2.0f);\n"
      "std::string name_of(const std::string& s) { return s; }\n"
      "  void indented();\n");
  const Routines r = routines_of(file);
  EXPECT_EQ(r.declared, (std::vector<std::pair<std::string, int>>{{"draw", 2}}));
  EXPECT_EQ(r.defined, (std::set<std::string>{"count", "name_of"}));
}

// The scan itself: a planted include of a folder above, or of a folder the layers do not
// know, is reported with its line; includes of the own folder, of the own layer, of lower
// folders, of the tests' helpers and of other programs' folders are not.
TEST(Tavimore_Folders, ReportsAPlantedBackArrow) {
  std::istringstream file(
      "#include \"classic_plot/fitting/fit_common.h\"\n"
      "#include \"classic_plot/records/fit_state.h\"\n"
      "#include \"classic_plot/utilities/macros.h\"\n"
      "#include \"classic_plot/processing/tvm_peak.h\"\n"
      "#include \"kit/front_items/front_items.h\"\n"
      "#include \"classic_plot/drawing/drawing.h\"\n"
      "#include \"classic_plot/tests/tavimore_test_support.h\"\n"
      "#include \"classic_plot/elsewhere/other.h\"\n");
  std::vector<int> lines;
  EXPECT_EQ(back_arrows("fitting", "fitting/f.cpp", file, &lines),
            (std::vector<std::string>{"fitting/f.cpp -> drawing/drawing.h", "fitting/f.cpp -> elsewhere/other.h"}));
  EXPECT_EQ(lines, (std::vector<int>{6, 8}));
  std::istringstream sideways("#include \"classic_plot/records/tavimore_params.h\"\n");
  EXPECT_TRUE(back_arrows("utilities", "utilities/u.cpp", sideways).empty()) << "one layer";
  std::istringstream unknown("#include \"classic_plot/records/tavimore_params.h\"\n");
  EXPECT_EQ(back_arrows("elsewhere", "elsewhere/e.cpp", unknown).size(), 1u) << "a folder outside the layers";
}

}  // namespace
