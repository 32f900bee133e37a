// The pattern exports with their dialogs answered by script: every layout byte for byte against
// the gfortran goldens (tools/gen_tavimore_export_goldens.py), the spline resampling against
// scipy, the files read back by the suite's pattern readers, and the cases that write nothing.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;
namespace fs = std::filesystem;

// Loads sample profiles into the program's profile slots, runs the two export commands with
// scripted dialog answers, and compares the written files with stored goldens. load() fills the
// next slot from a table that profiles() parses once, and the exports take their data from the
// slots, not from arguments. The slots are shared program state, so the looped export cases call
// fresh() before loading. Exported files are named relative to the current directory, while
// fixtures are found through KV_TEST_DATA.
std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/export/" + name; }

// Point i is x[i], y[i]; both vectors grow together and keep the same length.
struct Profile_Data {
  std::string title, variable;
  std::vector<float> x, y;
};

// The profiles of profiles.txt: "profile name | title | variable", then x y lines.
const std::map<std::string, Profile_Data>& profiles() {
  static const std::map<std::string, Profile_Data> table = [] {
    std::map<std::string, Profile_Data> t;
    std::ifstream in(fixture("profiles.txt"));
    // Null until the first "profile" line, so a header must come before any point. The pointer
    // stays valid as more profiles are added, since a std::map does not move its elements.
    Profile_Data* cur = nullptr;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("profile ", 0) == 0) {
        // For "profile run25 | title | angle", a is 13 and b is 21: the name is the 5 characters
        // from 8, the title the 5 from 16, and the variable starts at 24. A title may therefore
        // not contain " | " itself.
        const std::size_t a = line.find(" | "), b = line.find(" | ", a + 3);
        cur = &t[line.substr(8, a - 8)];
        cur->title = line.substr(a + 3, b - a - 3);
        cur->variable = line.substr(b + 3);
        continue;
      }
      std::istringstream w(line);
      std::string x, y;
      w >> x >> y;
      // std::stof throws on an empty or non-numeric word, so a damaged line stops the test instead
      // of shortening the profile.
      cur->x.push_back(std::stof(x));
      cur->y.push_back(std::stof(y));
    }
    return t;
  }();
  return table;
}

// Puts the named profile into the next slot.
void load(const std::string& name) {
  // at() throws for a name that profiles.txt does not have.
  const Profile_Data& d = profiles().at(name);
  // Slots count from 1 and nperfiles is the number in use, so the raised count is also the index
  // of the new slot.
  const int32_t slot = ++profile_slots.nperfiles;
  murv::Diffraction_Pattern& p = profile_slots.Profiles(slot);
  murv::Allocate_Diffraction_Pattern(p, int32_t(d.x.size()));
  // The pattern's arrays start at 1 and the vectors at 0, hence the shift.
  for (std::size_t i = 0; i < d.x.size(); ++i) p.x(int32_t(i + 1)) = d.x[i], p.y(int32_t(i + 1)) = d.y[i];
  p.npts = int32_t(d.x.size());
  // Taking the ends as the limits needs at least one point and x in ascending order.
  p.xmin = d.x.front(), p.xmax = d.x.back();
  p.title = d.title;
  p.scattering_variable = d.variable;
  profile_slots.Profiles_Info(slot).kind = "DATA";
}

class PatternExport : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_export", true);
  }
  void TearDown() override {
    // The scratch folder is released before the window test is torn down, the reverse of SetUp.
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  // Empties the slots between cases of one test; otherwise load() would add to the profiles of the
  // case before. The window flag is set after the reset, which could otherwise wipe it.
  void fresh() {
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

TEST_F(PatternExport, LayoutsMatchTheGoldens) {
  struct Case {
    std::vector<std::string> loaded;
    int32_t hidden;  // a slot not shown, 0 none
    bool xys;
    std::string answer, golden;
  };
  const std::vector<Case> cases = {
      {{"run25"}, 0, false, "run25", "run25.dat"},           // 4 decimals, 1 + 3 lines
      {{"peak996"}, 0, false, "peak996.dat", "peak996.dat"},  // 99.6: 3 decimals
      {{"overflow"}, 0, false, "overflow", "overflow.dat"},   // 1 decimal and a field of asterisks
      {{"first", "second"}, 1, false, "second", "second.dat"},
      {{"run25"}, 0, true, "run25", "run25.xys"},
      {{"single"}, 0, true, "single.xys", "single.xys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    fresh();
    for (const std::string& name : c.loaded) load(name);
    // With "first" and "second" loaded and slot 1 hidden, the export has to take slot 2.
    if (c.hidden) profile_slots.Profile_Shown(c.hidden) = false;
    // Some answers carry the extension and some do not: "run25" must give run25.dat or run25.xys,
    // while "peak996.dat" must not get a second one.
    play("answer 1 \"" + c.answer + "\"\n");
    c.xys ? Export_XYS_Pattern() : Export_Free_Pattern();
    EXPECT_TRUE(res::script_finished());
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_EQ(murv_test::slurp(c.golden), murv_test::slurp(fixture(c.golden)));
  }
  // Six exports have run, but the log is expected to hold only the file dialog of the last one.
  EXPECT_EQ(res::log().of("file"),
            (std::vector<std::string>{"Export Pattern File | XY Pattern File Format (*.xys)|*.xys| | 1 |  "}));
}

TEST_F(PatternExport, UnequalStepsResampledAsTheSplineOfScipy) {
  load("unequal");
  float step = 0;
  // The step is returned through the second argument; the values come back as a vector counted
  // from 0.
  const std::vector<float> v = Resample_Constant_Step(profile_slots.Profiles(1), step);
  EXPECT_EQ(step, 1.0f);
  std::ifstream in(fixture("unequal_spline.tsv"));
  std::string line;
  // Skips the heading line of the table.
  std::getline(in, line);
  for (std::size_t i = 0; i < 5; ++i) {
    double x = 0, y = 0;
    ASSERT_TRUE(in >> x >> y);
    EXPECT_EQ(x, 10.0 + double(i));
    // Mostly a relative tolerance: for y = 1000 it allows 0.02 + 0.00001, and the constant part
    // covers values near zero.
    EXPECT_NEAR(v[i], y, 2e-5 * std::abs(y) + 1e-5) << "at " << x;
  }
  play("answer 1 \"unequal\"\n");
  Export_Free_Pattern();
  std::ifstream written("unequal.dat");
  std::getline(written, line);
  // The heading gives first x, step, last x and title, so 10 to 14 by 1 matches the five resampled
  // points above.
  EXPECT_EQ(line, "      10.000000       1.000000      14.000000  unequal steps");
}

TEST_F(PatternExport, DecimalsByTheNearestIntegerOfTheLargestValue) {
  // The limits apply after rounding, with halves going away from zero: 99.4 becomes 99 and keeps 4
  // decimals, 99.5 becomes 100 and gets 3. On the negative side -0.4 becomes 0 and keeps 4, but
  // -0.5 becomes -1 and drops to 1.
  const std::vector<std::pair<float, int32_t>> cases = {{99.4f, 4},   {99.5f, 3},  {99.6f, 3}, {999.49f, 3},
                                                        {999.5f, 2},  {9999.4f, 2}, {9999.5f, 1}, {1.0e7f, 1},
                                                        {-0.4f, 4},   {-0.5f, 1},  {0.0f, 4}};
  for (const auto& [largest, decimals] : cases) EXPECT_EQ(Free_Pattern_Decimals(largest), decimals) << largest;
}

// What the suite's own readers make of the two exports: every point back, within the decimals.
TEST_F(PatternExport, ReadBackByThePatternReaders) {
  load("run25");
  // The answers are used in order, so the .dat name must come first, as the free-format export
  // runs first.
  play("answer 1 \"back.dat\"\nanswer 1 \"back.xys\"\n");
  Export_Free_Pattern();
  Export_XYS_Pattern();
  const murv::Diffraction_Pattern& src = profile_slots.Profiles(1);
  for (const char* word : {"FreeFormat", "XYSIGMA"}) {
    SCOPED_TRACE(word);
    murv::Diffraction_Pattern p;
    murv::Read_Pattern(std::string(word) == "FreeFormat" ? "back.dat" : "back.xys", p, word);
    ASSERT_FALSE(murv::pattern_error.failed) << murv::pattern_error.text();
    ASSERT_EQ(p.npts, 25);
    for (int32_t i = 1; i <= 25; ++i) {
      // Four decimals are written for this profile, so rounding alone costs up to 0.00005; the
      // limit leaves the rest for float error.
      EXPECT_NEAR(p.x(i), src.x(i), 1e-4) << i;
      EXPECT_NEAR(p.y(i), src.y(i), 1e-4) << i;
    }
  }
  // The outside readers read the goldens the same (written down by the golden script).
  std::ifstream in(fixture("readback.tsv"));
  int32_t rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line[0] == '#' || line.rfind("run25", 0) != 0) continue;
    ++rows;
    EXPECT_NE(line.find("\t25\t"), std::string::npos) << line;
  }
  // Without the count, a table with no run25 row would pass, as the loop would have checked
  // nothing.
  EXPECT_EQ(rows, 3);
}

TEST_F(PatternExport, CasesThatWriteNothing) {
  // Needed by the last case, which saves into this folder.
  fs::create_directory("data.old");
  struct Case {
    const char* what;
    int32_t loaded;  // profiles "run25" loaded; -1: "single"
    bool shown, xys;
    std::string script, box, written;
  };
  const std::string ask = "The file exist,\rDo you want overwrite it?";
  const std::vector<Case> cases = {
      {"nothing loaded", 0, true, false, "", "Error Message | No profile shown to save", ""},
      {"nothing shown", 1, false, true, "", "Error Message | No profile shown to save", ""},
      {"cancelled", 1, true, false, "answer 0\n", "", ""},
      {"one point", -1, true, false, "answer 1 \"one\"\n", "Error Message | Number of Points to Save was Wrong!", ""},
      {"no such folder .dat", 1, true, false, "answer 1 \"missing/run.dat\"\n",
       "Error Message | Unable to write Free Format Pattern File!\rThe file missing/run.dat could not be saved: No "
       "such "
       "file or directory",
       ""},
      {"no such folder .xys", 1, true, true, "answer 1 \"missing/run.xys\"\n",
       "Error Message | Unable to write XY Pattern File!\rThe file missing/run.xys could not be saved: No such file or "
       "directory",
       ""},
      {"kept", 1, true, false, "answer 1 \"old.dat\"\nanswer 2\n", "Overwrite DAT file? | " + ask, ""},
      {"kept .xys", 1, true, true, "answer 1 \"old.xys\"\nanswer 2\n", "Overwrite XY file? | " + ask, ""},
      {"replaced", 1, true, false, "answer 1 \"old.dat\"\nanswer 1\n", "Overwrite DAT file? | " + ask, "old.dat"},
      // A point in the folder's name is no extension of the file: it gets one.
      {"a point in the folder name", 1, true, false, "answer 1 \"data.old/run\"\n", "", "data.old/run.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // Written anew for each case, because "replaced" overwrites old.dat and later cases check it
    // again.
    for (const char* name : {"old.dat", "old.xys"}) std::ofstream(name) << "old\n";
    if (c.loaded == 1) load("run25");
    if (c.loaded == -1) load("single");
    if (!c.shown) profile_slots.Profile_Shown(1) = false;
    // An error box is closed with OK.
    play(c.script + (c.box.rfind("Error", 0) == 0 ? "answer 1\n" : ""));
    c.xys ? Export_XYS_Pattern() : Export_Free_Pattern();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    // An empty script stands for a refusal that comes before any file name is asked for.
    if (c.script.empty()) {
      EXPECT_TRUE(res::log().of("file").empty());
    }
    // Both sides are truth values: old.dat must be unchanged exactly when the case is not the one
    // that replaces it.
    EXPECT_EQ(murv_test::slurp("old.dat") == "old\n", c.written != "old.dat");
    EXPECT_EQ(murv_test::slurp("old.xys"), "old\n");
    if (!c.written.empty()) {
      EXPECT_EQ(murv_test::slurp(c.written), murv_test::slurp(fixture("run25.dat")));
    }
    // The single-point profile is refused after the name was given, so this checks that no empty
    // file was left behind.
    EXPECT_FALSE(fs::exists("one.dat"));
  }
  EXPECT_FALSE(fs::exists("data.old/run"));
}

}  // namespace
