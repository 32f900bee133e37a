// The plot program's folders include one another in one direction only: a folder's files may
// include its own headers and those of the folders below it in Folder_Order, never one above
// it, so the folders form no loop and a new back arrow fails here with the line that makes it.
// A new folder takes its place in the list, or the scan fails on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the bottom layer up: the records, then the modules in the order they call each other;
// the root window, which starts every other window and dialog, is the top.
const char* const Folder_Order[] = {"state",       "profile_slots", "initialize", "xspace",
                                    "io",          "graphics",      "quick_view", "preferences",
                                    "detector2d",  "generic_graphics", "peak_fit", "calculations",
                                    "detection",   "dialogs",       "model3d",    "hklgen",
                                    "root_window"};

int folder_rank(const std::string& folder) {
  const auto* at = std::find(std::begin(Folder_Order), std::end(Folder_Order), folder);
  return at == std::end(Folder_Order) ? -1 : int(at - std::begin(Folder_Order));
}

// The lines of `in` (file `name` of folder `from`) that include a header of a folder above
// `from` or of a folder missing from the order, each as "name:line: text".
std::vector<std::string> back_arrows(const std::string& from, const std::string& name, std::istream& in) {
  std::vector<std::string> found;
  const int from_rank = folder_rank(from);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string key = "#include \"plot/";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const std::size_t start = at + key.size(), slash = line.find('/', start);
    if (slash == std::string::npos) continue;  // a header directly in plot/
    const std::string to = line.substr(start, slash - start);
    if (to == "tests") continue;
    const int to_rank = folder_rank(to);
    if (from_rank < 0 || to_rank < 0 || to_rank > from_rank)
      found.push_back(name + ":" + std::to_string(n) + ": " + line);
  }
  return found;
}

TEST(Plot_Folders, IncludeOnlyTheFoldersBelowThem) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "plot";
  int scanned = 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    const std::string from = dir.path().filename().string();
    if (!dir.is_directory() || from == "tests" || from == "resources") continue;
    EXPECT_GE(folder_rank(from), 0) << "plot/" << from << " is not in the folder order";
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      for (const std::string& arrow : back_arrows(from, e.path().string(), in)) ADD_FAILURE() << arrow;
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 90);
}

// The scan itself: a planted include of a folder above, or of a folder the order does not
// know, is reported with its line; includes of the own folder, of lower folders, of the
// tests' helpers and of other programs' folders are not.
TEST(Plot_Folders, ReportsAPlantedBackArrow) {
  std::istringstream file(
      "#include \"plot/graphics/pelv_graphics.h\"\n"
      "#include \"plot/state/pelv_graphics_state.h\"\n"
      "#include \"plot/io/pelv_io_files.h\"\n"
      "#include \"kit/core/messages.h\"\n"
      "#include \"plot/root_window/pelv_win_root.h\"\n"
      "#include \"plot/tests/pelv_window_test_support.h\"\n"
      "#include \"plot/elsewhere/pelv_elsewhere.h\"\n");
  EXPECT_EQ(back_arrows("graphics", "g.cpp", file),
            (std::vector<std::string>{"g.cpp:5: #include \"plot/root_window/pelv_win_root.h\"",
                                      "g.cpp:7: #include \"plot/elsewhere/pelv_elsewhere.h\""}));
  std::istringstream same("#include \"plot/graphics/pelv_graphics.h\"\n");
  EXPECT_EQ(back_arrows("elsewhere", "e.cpp", same).size(), 1u);  // a folder outside the order
}

}  // namespace
