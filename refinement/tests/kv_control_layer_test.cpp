// The control layer (records, run core, codes, control-file reader and writer, store, names)
// stands on its own: this program links kv_control alone, so a call from those folders into a
// computing module fails to link here, and an include of a computing module's header fails
// the scan below. The engine's folders include one another in one direction only (the folder
// order below), and each folder's headers declare only the routines the folder defines. It
// also checks that every run-scoped record is reset through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_state.h"
#include "runtime/state_registry.h"

namespace {

namespace fs = std::filesystem;

const char* const Control_Folders[] = {"state", "run", "codes", "control_file", "store", "names"};
const char* const Compute_Folders[] = {"setup",   "data",     "integrated", "reflections", "kernels",
                                       "cycle",   "listings", "exports",    "search",      "console",
                                       "gui"};

TEST(Control_Layer, IncludesNoComputingModule) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "refinement";
  int scanned = 0;
  for (const char* folder : Control_Folders) {
    for (const auto& e : fs::directory_iterator(root / folder)) {
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::size_t at = line.find("#include \"refinement/");
        if (at == std::string::npos) continue;
        const std::size_t from = at + 21, slash = line.find('/', from);
        const std::string folder = line.substr(from, slash == std::string::npos ? 0 : slash - from);
        for (const char* bad : Compute_Folders)
          EXPECT_NE(folder, bad) << e.path().string() << ":" << n << ": " << line;
      }
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 60);
}

// The engine's folders from the bottom layer up: a folder's sources may include its own
// headers and those of the folders before it in this list, never one after it, so the folders
// form no loop and a new back arrow fails here with the line that makes it. A new folder takes
// its place in the list, or the scan fails on it.
const char* const Folder_Order[] = {"state",   "run",         "codes",   "control_file", "names",      "store",
                                    "data",    "reflections", "kernels", "cycle",        "integrated", "exports",
                                    "search",  "listings",    "setup",   "console",      "gui"};

int folder_rank(const std::string& folder) {
  const auto* at = std::find(std::begin(Folder_Order), std::end(Folder_Order), folder);
  return at == std::end(Folder_Order) ? -1 : int(at - std::begin(Folder_Order));
}

TEST(Engine_Folders, IncludeOnlyTheFoldersBelowThem) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "refinement";
  int scanned = 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    const std::string from = dir.path().filename().string();
    if (!dir.is_directory() || from == "tests") continue;
    const int from_rank = folder_rank(from);
    EXPECT_GE(from_rank, 0) << "refinement/" << from << " is not in the folder order";
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::size_t at = line.find("#include \"refinement/");
        if (at == std::string::npos) continue;
        const std::size_t start = at + 21, slash = line.find('/', start);
        const std::string to = line.substr(start, slash == std::string::npos ? 0 : slash - start);
        const int to_rank = folder_rank(to);
        EXPECT_TRUE(to_rank >= 0 && to_rank <= from_rank)
            << e.path().string() << ":" << n << ": " << from << " includes " << to << ": " << line;
      }
      ++scanned;
    }
  }
  EXPECT_GT(scanned, 300);
}

// The routine a line at the left margin of a source defines ("void run() {", "float
// code_word(float code,"), by name; a member's name keeps its class ("Run_State::reset").
// Declarations and statements end with ';' and are left out.
std::string defined_name(const std::string& line) {
  static const std::regex def(R"(^(?:\[\[\w+\]\] )?(?:[\w:<>,*&]+ )+?\**&?([\w:~]+)\()");
  static const std::regex skip(R"(^(return|if|for|while|switch|using|namespace|template|static_assert|typedef)\b)");
  std::smatch m;
  if (line.empty() || (!std::isalpha(static_cast<unsigned char>(line[0])) && line[0] != '[') ||
      line.back() == ';' || line.find('(') == std::string::npos || std::regex_search(line, skip) ||
      !std::regex_search(line, m, def))
    return "";
  std::string name = m[1];
  if (name.rfind("kv::", 0) == 0) name.erase(0, 4);
  return name;
}

// The free routine a line at the left margin of a header declares, or "": its first line,
// which ends the declaration or goes on with the parameters on the next line.
std::string declared_name(const std::string& line) {
  static const std::regex decl(R"(^(?:\[\[\w+\]\] )?(?:[\w:<>,*&]+ )+?\**&?(\w+)\([^{}]*[;,(]$)");
  static const std::regex skip(
      R"(^(inline|template|constexpr|using|namespace|struct|class|enum|static|typedef|return)\b)");
  std::smatch m;
  if (line.empty() || (!std::isalpha(static_cast<unsigned char>(line[0])) && line[0] != '[') ||
      line.find('(') == std::string::npos || std::regex_search(line, skip) || !std::regex_search(line, m, decl))
    return "";
  return m[1];
}

// The sources of every folder of the engine, tests left out, as (folder, path), of one
// extension.
std::vector<std::pair<std::string, fs::path>> folder_files(const std::string& ext) {
  const fs::path root = fs::path(KV_SOURCE_DIR) / "refinement";
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& dir : fs::directory_iterator(root)) {
    const std::string folder = dir.path().filename().string();
    if (!dir.is_directory() || folder == "tests") continue;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (e.path().extension() == ext && e.path().string().find("/tests/") == std::string::npos)
        files.emplace_back(folder, e.path());
  }
  return files;
}

// The folders whose sources define each routine.
std::map<std::string, std::set<std::string>> definitions() {
  std::map<std::string, std::set<std::string>> defined_in;
  for (const auto& [folder, path] : folder_files(".cpp")) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (const std::string name = defined_name(line); !name.empty()) defined_in[name].insert(folder);
  }
  return defined_in;
}

// The hooks through which a folder reaches routines of a folder above it: a table declared,
// with its accessor, in the lower folder, and defined in the higher one that fills it with
// its built-in routines, whose entries tests substitute. Each names the folders below the
// owner whose sources call it (refinement/README.md, "Hooks").
struct Hook {
  const char* name;
  const char* declared_in;
  const char* defined_in;
  std::set<std::string> callers_below;
};
const Hook Bound_Hooks[] = {
    {"kernel_table", "state", "kernels", {"reflections"}},
    {"search_services", "state", "search", {"kernels", "integrated"}},
    {"reflection_services", "reflections", "setup", {"reflections"}},
    {"reset_reflection_services", "reflections", "setup", {}},
};

const Hook* hook_named(const std::string& name) {
  for (const Hook& h : Bound_Hooks)
    if (name == h.name) return &h;
  return nullptr;
}

// A header declares only what its own folder defines: a routine defined in another folder is
// declared in a header of that folder, so that reading a folder's headers tells what the
// folder holds and an include of another folder's header shows the call that crosses over.
// The hooks alone are declared below their definition, each in its own folder.
TEST(Engine_Folders, HeadersDeclareOnlyTheirOwnRoutines) {
  const std::map<std::string, std::set<std::string>> defined_in = definitions();
  EXPECT_EQ(defined_in.at("Read_Dimension_File"), std::set<std::string>{"run"});
  EXPECT_EQ(defined_in.at("Run_State::reset"), std::set<std::string>{"state"});
  int declared = 0;
  for (const auto& [folder, path] : folder_files(".h")) {
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string name = declared_name(line);
      if (name.empty()) continue;
      ++declared;
      const auto at = defined_in.find(name);
      if (at == defined_in.end() || at->second.count(folder)) continue;
      if (const Hook* h = hook_named(name); h && folder == h->declared_in) continue;
      std::string where;
      for (const std::string& f : at->second) where += " " + f + "/";
      ADD_FAILURE() << path.string() << ":" << n << ": declares " << name << ", defined in" << where;
    }
  }
  EXPECT_GT(declared, 800);
}

// Each hook is declared in its lower folder, defined in its owner above it, and called from
// the folders below the owner listed with it and no other: a new folder reaching up through a
// hook fails here with the file that does it.
TEST(Engine_Folders, HooksReachUpOnlyFromTheirListedFolders) {
  const std::map<std::string, std::set<std::string>> defined_in = definitions();
  std::map<std::string, std::set<std::string>> declared_in, called_below;
  for (const auto& [folder, path] : folder_files(".h")) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (const std::string name = declared_name(line); hook_named(name)) declared_in[name].insert(folder);
  }
  std::vector<std::regex> calls;  // a call of the hook, not of a member or a longer name
  for (const Hook& h : Bound_Hooks) calls.emplace_back(std::string(R"((^|[^\w.>]))") + h.name + R"(\(\))");
  for (const std::string ext : {".cpp", ".h"})
    for (const auto& [folder, path] : folder_files(ext)) {
      std::ifstream in(path);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string code = line.substr(0, line.find("//"));
        for (std::size_t k = 0; k < std::size(Bound_Hooks); ++k) {
          const Hook& h = Bound_Hooks[k];
          if (folder_rank(folder) >= folder_rank(h.defined_in) || declared_name(code) == h.name ||
              !std::regex_search(code, calls[k]))
            continue;
          called_below[h.name].insert(folder);
          EXPECT_TRUE(h.callers_below.count(folder))
              << path.string() << ":" << n << ": " << folder << "/ calls the hook " << h.name
              << " of " << h.defined_in << "/, which does not list it";
        }
      }
    }
  for (const Hook& h : Bound_Hooks) {
    EXPECT_LT(folder_rank(h.declared_in), folder_rank(h.defined_in)) << h.name << " is no hook: take it off";
    EXPECT_EQ(declared_in[h.name], std::set<std::string>{h.declared_in}) << h.name;
    const auto at = defined_in.find(h.name);
    EXPECT_TRUE(at != defined_in.end() && at->second == std::set<std::string>{h.defined_in}) << h.name;
    EXPECT_EQ(called_below[h.name], h.callers_below) << h.name << ": a listed caller is gone, or another came";
  }
}

class ControlLayerFile : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    make_files({"p1.dat", "p2.dat"});
  }
};

// Read, write and read again with nothing but the control layer linked.
TEST_F(ControlLayerFile, ReadsAndWritesBackAlone) {
  const std::string f0 = kv_test::fixture("rt_phases_integrated.pcr");
  kv_test::expect_same_lines(round_trip(f0), f0, "written file against the file read");
}

// A state of this test, registered as every run-scoped record is.
struct ProbeState {
  int value = 0;
};
ProbeState probe;
const fio::Registered_State probe_registration{"test::probe", fio::State_Scope::Run, [] { probe = {}; }};

TEST(Control_Layer, RunResetWalksTheRegistry) {
  std::vector<std::string> names;
  for (const fio::State_Entry& e : fio::registered_states())
    if (e.scope == fio::State_Scope::Run) names.emplace_back(e.name);
  for (const char* record : {"kv::run", "kv::codes", "kv::setup", "kv::params", "kv::model", "kv::dims",
                             "kv::arrays", "kv::data", "test::probe"})
    EXPECT_NE(std::find(names.begin(), names.end(), record), names.end()) << record;

  probe.value = 7;
  kv::model().Run.Pcr_Title = "dirty";
  kv::data().Irf_Two_Theta(1) = 90.0f;
  kv::reset_run_state();
  EXPECT_EQ(probe.value, 0);
  EXPECT_EQ(kv::model().Run.Pcr_Title.trimmed(), "");
  EXPECT_EQ(kv::data().Irf_Two_Theta(1), 0.0f);
}

TEST(Control_Layer, ProgramScopeOutlivesTheRun) {
  kv::front().Numfile = 3;
  kv::program().Codes_Decoded = true;
  kv::reset_run_state();
  EXPECT_EQ(kv::front().Numfile, 3);
  EXPECT_TRUE(kv::program().Codes_Decoded);
  kv::reset_program_state();
  EXPECT_EQ(kv::front().Numfile, 0);
  EXPECT_FALSE(kv::program().Codes_Decoded);
}

}  // namespace
