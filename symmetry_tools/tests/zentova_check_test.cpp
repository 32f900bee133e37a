// The space-group test: the possible groups of synthesised and real data against the same rule
// computed with cctbx (tools/gen_zentova_fixtures.py), the report and the information window
// byte for byte against goldens written by gfortran in the checker's layouts, and the edge
// cases of the rule (equality with the threshold, weak absent reflections, too few good ones,
// the systems' row ranges).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/scratch_support.h"
#include "symmetry_tools/zentova.h"

namespace {

namespace fs = std::filesystem;
using zentova::settings;

// The settings of one checker run with the groups expected from it. A format of 9 stands for
// powder data, which run() translates into the separate powder flag.
struct Oracle_Run {
  std::string name, file;
  int32_t format = 0;
  char system = ' ';
  bool centred = true;
  float threshold = 0, n_sigma = 0, dfw = 0, max_angle = 0, lambda = 0;
  std::array<float, 6> cell{};
  std::vector<std::string> groups;  // number|hm|hall|value
};

// A "run " line opens an entry and the lines after it are its groups, until the next "run "; "end"
// lines and anything before the first run are skipped. The fields are read by position, so their
// order in the file must match.
std::vector<Oracle_Run> oracle_runs() {
  std::ifstream in(fs::path(KV_TEST_DATA) / "zentova_oracle.txt");
  std::vector<Oracle_Run> runs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("run ", 0) == 0) {
      Oracle_Run r;
      std::istringstream w(line.substr(4));
      std::string centred;
      w >> r.name >> r.file >> r.format >> r.system >> centred >> r.threshold >> r.n_sigma >> r.dfw >> r.max_angle >>
          r.lambda;
      for (float& c : r.cell) w >> c;
      r.centred = centred == "Y";
      runs.push_back(r);
    } else if (line != "end" && !runs.empty()) {
      runs.back().groups.push_back(line);
    }
  }
  return runs;
}

// The table rows of a report: number|hm|hall|value, in the order listed.
std::vector<std::string> listed_groups(const std::string& report) {
  // Finds the table by its rules of 69 dashes: the headings lie between the first and the second,
  // so rows are taken from the second on, and only if they are exactly 74 characters long. The
  // symbol in columns 29 to 40 keeps its padding, as in "4|P 1 21 1    |P 2yb|2".
  std::vector<std::string> out;
  std::istringstream in(report);
  std::string line;
  int rules = 0;
  while (std::getline(in, line)) {
    if (line == "     " + std::string(69, '-')) {
      ++rules;
      continue;
    }
    if (rules < 2 || line.size() != 74) continue;
    out.push_back(fio::trim(fio::adjustl(line.substr(0, 10))) + "|" + line.substr(29, 12) + "|" +
                  fio::trim(line.substr(51, 15)) + "|" + fio::trim(fio::adjustl(line.substr(66, 8))));
  }
  return out;
}

// Calls the checker directly, without its dialog, in a scratch folder. Its boxes and windows go to
// a recorder instead of the screen, so a test can compare their texts.
class Zentova_Check : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().reset();
    murv::messages_state.reset();
    murv::set_spgr_info();
    scratch_ = std::make_unique<murv_test::ScratchDir>("zentova_check", true);
  }
  void TearDown() override { scratch_.reset(); }

  // The run of an oracle case in the scratch folder; the report's text.
  std::string run(const Oracle_Run& r, const std::string& code, const std::string& title = "") {
    // The copy goes under its bare name into the current folder. Overwriting is allowed because
    // one test may run the same case several times.
    fs::copy_file(fs::path(KV_TEST_DATA) / r.file, r.file, fs::copy_options::overwrite_existing);
    zentova::Checker_Settings& s = settings();
    // Starts from the defaults so that nothing of an earlier run remains, in particular the
    // threshold, which a run changes.
    s.reset();
    s.code = code;
    s.title = title;
    s.hkl_file = r.file;
    s.powder = r.format == 9;
    s.hkl_format = s.powder ? 0 : r.format;
    s.system_letter = r.system;
    s.centred_letter = r.centred ? 'Y' : 'N';
    s.check_centred = r.centred;
    s.threshold = r.threshold;
    s.n_sigma = r.n_sigma;
    s.dfw = r.dfw;
    s.max_angle = r.max_angle;
    s.lambda = r.lambda;
    s.cell = r.cell;
    // Clears what earlier runs recorded, so that boxes() and window() speak of this run alone.
    messages_.clear();
    murv::messages_state.reset();
    zentova::Check_Space_Groups();
    return murv_test::slurp(code + ".spg");
  }
  std::string window() const { return messages_.windows.empty() ? "" : messages_.windows.back().text; }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& b : messages_.boxes) out.push_back(b.message);
    return out;
  }

  // The order matters: the binding refers to the recorder, so it must be declared after it, which
  // also makes it end first.
  murv::RecordingMessages messages_;
  murv::ScopedMessageBinding binding_{messages_};
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Zentova_Check, PossibleGroupsAgreeWithCctbx) {
  const std::vector<Oracle_Run> runs = oracle_runs();
  // The count makes an unreadable oracle file fail here; without it the loop below would have no
  // cases and the test would pass.
  ASSERT_EQ(runs.size(), 9u);
  for (const Oracle_Run& r : runs) {
    SCOPED_TRACE(r.name);
    const std::vector<std::string> listed = listed_groups(run(r, r.name));
    EXPECT_TRUE(boxes().empty());
    // Compared as multisets: the order of groups with equal values is left open, while a group
    // listed twice or missing still shows.
    EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()),
              std::multiset<std::string>(r.groups.begin(), r.groups.end()));
    // Highest merit or most absences first.
    std::vector<double> values;
    for (const std::string& g : listed) values.push_back(std::stod(g.substr(g.rfind('|') + 1)));
    // Reading backwards, the values must not decrease, so the list itself never rises: 9, 7, 7
    // passes and 7, 9 does not.
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    if (!r.centred) {
      // The character after the first bar is the lattice letter of the symbol, so without centred
      // cells only P groups may be listed.
      for (const std::string& g : listed) EXPECT_EQ(g[g.find('|') + 1], 'P') << g;
    }
  }
}

TEST_F(Zentova_Check, ReportAndWindowMatchTheGoldens) {
  const std::vector<Oracle_Run> runs = oracle_runs();
  // The result of the search is dereferenced directly, so the name must exist in the oracle file.
  auto find = [&](const std::string& name) { return *std::find_if(runs.begin(), runs.end(), [&](auto& r) { return r.name == name; }); };
  struct Case {
    const char* run;
    const char* code;
    const char* title;
  };
  for (const Case& c : {Case{"p21c", "golden_p21c", "P 21/c synthetic data"}, Case{"powder", "golden_powder", ""}}) {
    SCOPED_TRACE(c.run);
    const std::string report = run(find(c.run), c.code, c.title);
    EXPECT_EQ(report, murv_test::slurp(fs::path(KV_TEST_DATA) / (std::string(c.code) + ".spg")));
    EXPECT_EQ(window(), murv_test::slurp(fs::path(KV_TEST_DATA) / (std::string(c.code) + "_window.txt")));
    ASSERT_EQ(messages_.windows.size(), 1u);
    EXPECT_EQ(messages_.windows[0].mode, 1);  // opened by the first line
  }
}

TEST_F(Zentova_Check, SystemsTestTheirRowRanges) {
  struct Case {
    char letter;
    const char* label;  // 12 characters
    const char* tested;
  };
  const Case cases[] = {{'R', "Trigonal    ", " 32"}, {'C', "Cubic       ", " 59"}, {'M', "Monoclinic  ", "148"},
                        {' ', "            ", "  0"}};
  // The same reflections serve all four cases, so the label and the number of groups tested depend
  // on the letter alone. The blank letter selects no rows, hence 0 tested and an empty list.
  Oracle_Run r = oracle_runs()[0];  // the P 21/c data
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    r.system = c.letter;
    const std::string report = run(r, "systems");
    EXPECT_NE(report.find(std::string("                Crystal System      : ") + c.label + "\n"), std::string::npos);
    EXPECT_NE(report.find(std::string("    Number of Space Group tested: ") + c.tested + "\n"), std::string::npos);
    if (c.letter == ' ') {
      EXPECT_NE(report.find("a total of   0 groups are possible"), std::string::npos);
      EXPECT_TRUE(listed_groups(report).empty());
    }
  }
}

TEST_F(Zentova_Check, AbsencesAtAndAboveTheThreshold) {
  // Maximum 200 and 50 % give the threshold 100 exactly. In P 1 21 1 (0k0: k odd absent):
  // 0 1 0 at 100 neither rejects nor counts; 0 3 0 at 99.99 counts; 0 5 0 at 150 is weak
  // (not above 3 sigma) and counts although above the threshold.
  scratch_->file("eq.hkl",
                 "   1   1   1  200.00    1.00\n"
                 "   1   2   1  150.00    1.00\n"
                 "   2   1   0  180.00    1.00\n"
                 "   1   0   1  190.00    1.00\n"
                 "   0   1   0  100.00    1.00\n"
                 "   0   3   0   99.99    1.00\n"
                 "   0   5   0  150.00  100.00\n");
  settings().reset();
  zentova::Checker_Settings& s = settings();
  s.code = "eq";
  s.hkl_file = "eq.hkl";
  s.system_letter = 'M';
  s.threshold = 50.0f;
  zentova::Check_Space_Groups();
  const std::vector<std::string> listed = listed_groups(murv_test::slurp("eq.spg"));
  // The 2 counts 0 3 0 (99.99 is below 100) and 0 5 0 (150 is not above 3 * 100). 0 1 0 at exactly
  // 100 adds nothing; were equality counted, the value would be 3.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "4|P 1 21 1    |P 2yb|2"), listed.end());
  // 1 0 1 at 190 rejects the c glide.
  for (const std::string& g : listed) EXPECT_EQ(g.find("P 1 c 1"), std::string::npos);
  // The run replaces the percentage by the intensity it stands for, 200 * 50 / 100. Another run
  // has to set the percentage again first.
  EXPECT_FLOAT_EQ(s.threshold, 100.0f);  // absolute after the run
}

TEST_F(Zentova_Check, TooFewGoodReflectionsEndTheProgram) {
  struct Case {
    bool powder;
    const char* text;
    std::string message;
  };
  // The first list has four strong reflections and one at a single sigma. In the second,
  // neighbours are 0.2 apart, while 1.5 times the width of 0.5 asks for 0.75.
  const Case cases[] = {
      {false,
       "   1   0   0  100.00    1.00\n   0   1   0  100.00    1.00\n   0   0   1  100.00    1.00\n"
       "   1   1   0  100.00    1.00\n   1   1   1    1.00    1.00\n",
       "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!"},
      // Neighbours closer than 1.5 mean FWHMs: only the first one is good.
      {true,
       "Pattern\n 6\n1 0 0 2 10 1 10.0 0.5\n1 1 0 2 10 1 10.2 0.5\n1 1 1 2 10 1 10.4 0.5\n"
       "2 0 0 2 10 1 10.6 0.5\n2 1 0 2 10 1 10.8 0.5\n2 1 1 2 10 1 11.0 0.5\n",
       "Too few GOOD reflections! \r\n... diminish de value of DFW, now DFW=   1.5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages_.clear();
    settings().reset();
    scratch_->file("few.hkl", c.text);
    settings().code = "few";
    settings().hkl_file = "few.hkl";
    settings().powder = c.powder;
    settings().lambda = 1.54f;
    settings().cell = {5, 5, 5, 90, 90, 90};
    EXPECT_FALSE(zentova::Check_Space_Groups());  // the program ends
    EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
    // The report is written up to the list of reflections before the run stops, so the file exists
    // but has no table of groups.
    const std::string report = murv_test::slurp("few.spg");
    EXPECT_NE(report.find(" => List of read reflections:"), std::string::npos);
    EXPECT_EQ(report.find("LIST OF POSSIBLE"), std::string::npos);
  }
}

TEST_F(Zentova_Check, PowderWithoutWavelengthIsRefused) {
  settings().powder = true;
  // The data file exists and the cell is valid; the wavelength is left as reset() sets it, so it
  // is the reason for the refusal. This comes before the report is opened, hence no file.
  settings().hkl_file = (fs::path(KV_TEST_DATA) / "zen_powder.hkl").string();
  settings().code = "nolambda";
  settings().cell = {6.5f, 6.5f, 14.1f, 90, 90, 90};
  zentova::Check_Space_Groups();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Powder data need a positive wavelength (Lambda) and a valid cell!"});
  EXPECT_FALSE(fs::exists("nolambda.spg"));
}

// An edge whose volume (1e38) or square (1e20) single precision cannot hold is no valid cell.
TEST_F(Zentova_Check, PowderWithACellBeyondSinglePrecisionIsRefused) {
  // Single precision ends near 3.4e38. The edge 1e38 gives a volume of about 9.2e39. The edge 1e20
  // gives a volume that fits, about 9.2e21, but its square is 1e40, so a check of the volume alone
  // would let it pass.
  for (const float edge : {1e38f, 1e20f}) {
    SCOPED_TRACE(edge);
    messages_.clear();
    settings().reset();
    settings().powder = true;
    settings().hkl_file = (fs::path(KV_TEST_DATA) / "zen_powder.hkl").string();
    settings().code = "huge";
    settings().lambda = 1.54f;
    settings().cell = {edge, 6.5f, 14.1f, 90, 90, 90};
    zentova::Check_Space_Groups();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Powder data need a positive wavelength (Lambda) and a valid cell!"});
    EXPECT_FALSE(fs::exists("huge.spg"));
  }
}

}  // namespace
