// The checker's input files: the keyword control file with its failures, the four reflection
// readers on files written in their fixed layouts by gfortran (tools/gen_zentova_fixtures.py)
// and on a real per-phase reflection file of the refinement program, and the CIF look-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/tests/fixture_support.h"
#include "runtime/line_reader.h"
#include "symmetry_tools/zentova.h"

namespace {

namespace fs = std::filesystem;
using zentova::settings;

// Settings and program state live outside the fixture and outlast a test, so SetUp resets both. A
// test that runs several cases must reset the settings itself between them, because SetUp runs
// once per test.
class Zentova_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().reset();
    zentova::program().reset();
    // The tests give bare names such as job.cfl, which resolve only because the working folder is
    // this scratch folder.
    scratch_ = std::make_unique<murv_test::ScratchDir>("zentova_files", true);
  }
  void TearDown() override { scratch_.reset(); }

  // Joins title and message so that one comparison covers both. A box with a blank title begins
  // with the bare separator, as in " | Illegal crystal system: Q".
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& b : messages_.boxes) out.push_back(fio::trim(b.title) + " | " + b.message);
    return out;
  }
  // Sets the argument directly, without the command-line step that would split off a folder and
  // add ".cfl"; the name therefore has to carry its extension here.
  void read_control(const std::string& text) {
    scratch_->file("job.cfl", text);
    zentova::program().argument = "job.cfl";
    zentova::Read_Checker_Control();
  }
  static std::string data(const std::string& name) { return (fs::path(KV_TEST_DATA) / name).string(); }
  // A reflection file named as the control file names it: a copy in the folder the test works in.
  std::string hkl(const std::string& name) const { return murv_test::fixture_in(*scratch_, data(name)); }

  murv::RecordingMessages messages_;
  // Has to stay below messages_: members are built in order and destroyed in reverse, so the
  // binding never refers to a recorder that is not yet built or already gone.
  murv::ScopedMessageBinding binding_{messages_};
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

// Keywords are matched in either case, and the system letter is stored as a capital: "syst o"
// gives 'O'. For CENT a letter other than n, here x, counts as yes.
TEST_F(Zentova_Files, ControlFileKeywordsAtTheirColumns) {
  read_control(
      "! a comment line\n"
      "TITL    Zircon at room temperature\n"
      "file /data/run 7/zr.hkl\n"
      "syst o\n"
      "CENT x\n"
      "THRE 2.5\n"
      "NSIG 4\n"
      "HKL_ 3\n"
      "LAMB 1.5406\n"
      "CELL 6.6 6.6 5.98 90 90 90\n"
      "POWD\n"
      "ANGM 120\n"
      "DFWH 0.8\n");
  const zentova::Checker_Settings& s = settings();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(s.error_flag, 0);
  EXPECT_EQ(s.title.trim(), "Zircon at room temperature");
  // The folder is dropped, and the blank inside "run 7" does not end the name.
  EXPECT_EQ(s.hkl_file.trim(), "zr.hkl");
  EXPECT_EQ(s.system_letter, 'O');
  EXPECT_EQ(s.centred_letter, 'Y');
  EXPECT_TRUE(s.check_centred);
  EXPECT_FLOAT_EQ(s.threshold, 2.5f);
  EXPECT_FLOAT_EQ(s.n_sigma, 4.0f);
  EXPECT_EQ(s.hkl_format, 3);
  EXPECT_FLOAT_EQ(s.lambda, 1.5406f);
  EXPECT_EQ(s.cell, (std::array<float, 6>{6.6f, 6.6f, 5.98f, 90, 90, 90}));
  EXPECT_TRUE(s.powder);
  EXPECT_FLOAT_EQ(s.max_angle, 120.0f);
  EXPECT_FLOAT_EQ(s.dfw, 0.8f);
}

TEST_F(Zentova_Files, ControlFileCentringAndUnreadableNumbers) {
  struct Case {
    const char* text;
    char centred;
    bool check;
    float threshold, lambda, a;
  };
  const Case cases[] = {
      {"SYST M\n", 'Y', true, 3.0f, 0.0f, 0.0f},                            // no CENT line
      {"SYST M\nCENT n\n", 'N', false, 3.0f, 0.0f, 0.0f},
      {"SYST M\nCENT\n", 'Y', true, 3.0f, 0.0f, 0.0f},                      // blank letter
      {"SYST M\nWAVE 0.71\nTHRE abc\n", 'Y', true, 3.0f, 0.71f, 0.0f},     // the bad number keeps 3.0
      {"SYST M\nCELL 5 6 x 90 90 90\nCELL 4 4\n", 'Y', true, 3.0f, 0.0f, 0.0f},  // six numbers or nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this reset a threshold or wavelength read in one case would still stand in the next,
    // where a default is expected.
    settings().reset();
    read_control(c.text);
    // An unreadable number is not an error: the earlier value stays and the run goes on, unlike a
    // missing or unknown crystal system.
    EXPECT_EQ(settings().error_flag, 0);
    EXPECT_EQ(settings().centred_letter, c.centred);
    EXPECT_EQ(settings().check_centred, c.check);
    EXPECT_FLOAT_EQ(settings().threshold, c.threshold);
    EXPECT_FLOAT_EQ(settings().lambda, c.lambda);
    // The first length is enough to show a partial store: it would be 5 after the first CELL line
    // or 4 after the second, but it stays 0.
    EXPECT_FLOAT_EQ(settings().cell[0], c.a);
  }
}

TEST_F(Zentova_Files, ControlFileFailuresSetTheErrorFlag) {
  struct Case {
    const char* text;  // nullptr: no file
    std::string box;
  };
  const Case cases[] = {
      {"TITL no system\nSYST\n", " | Crystallographic system was undefined!"},
      {"SYST q\n", " | Illegal crystal system: Q"},
      {nullptr, "Error Message | Error opening the file: job.cfl (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    settings().reset();
    // Recorded boxes pile up over the cases; the comparison below expects exactly one.
    messages_.clear();
    // The file of the case before would otherwise still be there, and the case without a file
    // would read "SYST q". Removing a file that does not exist is no error.
    fs::remove("job.cfl");
    if (c.text) {
      read_control(c.text);
    } else {
      zentova::program().argument = "job.cfl";
      zentova::Read_Checker_Control();
    }
    EXPECT_EQ(settings().error_flag, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
  }
}

// ---- reflection files ----------------------------------------------------------------------

struct Read_Case {
  const char* file;
  int32_t format;
  int32_t n;
  // Compared only when asked for: first needs an intensity above zero, last needs max_intensity
  // above zero. An empty {} therefore means not checked, not expected to be zero.
  zentova::Checker_Reflection first, last;
  float max_intensity;
};

TEST_F(Zentova_Files, SingleCrystalReaders) {
  const Read_Case cases[] = {
      // Implied decimals (12345 reads 123.45) and a kept 0 0 0 record.
      {"zen_shelx_small.hkl", zentova::Format_Shelx, 4, {1, 0, 0, 120.5f, 2.25f}, {0, 0, 0, 0, 0}, 123.45f},
      {"zen_p21c.hkl", zentova::Format_Shelx, 384, {-3, 0, -5, 0.92f, 1.94f}, {}, 0},
      {"zen_pnma.hkl", zentova::Format_Free, 323, {}, {}, 0},
      // Two lines per reflection, ended by 0 0 0: the two reflections after it are not read.
      {"zen_i41amd.cif", zentova::Format_Cif, 764, {-4, 2, -2, 135.39f, 7.27f}, {}, 0},
      {"zen_r3c.cif", zentova::Format_Cif, 854, {}, {}, 0},
      {"zen_no_sigma.cif", zentova::Format_Cif, 0, {}, {}, 0},
  };
  for (const Read_Case& c : cases) {
    SCOPED_TRACE(c.file);
    settings().reset();
    settings().hkl_file = hkl(c.file);
    settings().hkl_format = c.format;
    zentova::Reflection_Set set;
    // Leaves the whole test on failure, so the remaining cases do not run, but no element of an
    // unread set is looked at.
    ASSERT_TRUE(zentova::Read_Reflections(set));
    EXPECT_EQ(set.n, c.n);
    // The list keeps at least 100 places even when nothing was read, so n, not size(), tells how
    // many reflections are valid.
    EXPECT_GE(set.refl.size(), 100u);
    if (c.first.intensity > 0) {
      const auto& r = set.refl[0];
      EXPECT_EQ((std::array<int32_t, 3>{r.h, r.k, r.l}), (std::array<int32_t, 3>{c.first.h, c.first.k, c.first.l}));
      EXPECT_FLOAT_EQ(r.intensity, c.first.intensity);
      EXPECT_FLOAT_EQ(r.sigma, c.first.sigma);
    }
    if (c.max_intensity > 0) {
      // With n at 0 this index would wrap round to a huge number. A case that expects no
      // reflections must therefore leave max_intensity at 0, as zen_no_sigma.cif does.
      const auto& r = set.refl[std::size_t(set.n - 1)];
      EXPECT_EQ((std::array<int32_t, 3>{r.h, r.k, r.l}), (std::array<int32_t, 3>{c.last.h, c.last.k, c.last.l}));
      EXPECT_FLOAT_EQ(set.max_intensity, c.max_intensity);
    }
  }
  // Nothing clears the recorder in the loop, so this covers all the cases, including the file that
  // yields no reflections: that is a successful read without a box.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Zentova_Files, PowderListStopsAtTheAngularLimit) {
  // 30 declared; the 12th lies beyond 40 + 1.5 * FWHM and ends the list, its intensity still
  // counting for the maximum.
  std::string text = "Pattern test\n  30  0  0.0\n";
  for (int i = 1; i <= 30; ++i) {
    // With a width of 0.1 the limit is 40 + 0.15 = 40.15, so 41.6 lies beyond it. Number 13 falls
    // back to 39, below the limit, so a count of 11 shows that reading stops there and does not
    // just skip one line.
    const double tt = i == 12 ? 41.6 : 3.0 * i;
    const double intensity = i == 12 ? 5000.0 : 10.0 * i;
    // The comma after the intensity has to separate values just as a blank does.
    text += std::to_string(i) + " 0 0 2 " + std::to_string(intensity) + ", 1.0 " + std::to_string(tt) + " 0.1\n";
  }
  scratch_->file("p.hkl", text);
  settings().powder = true;
  settings().hkl_file = "p";  // ".hkl" is added
  zentova::Reflection_Set set;
  ASSERT_TRUE(zentova::Read_Reflections(set));
  EXPECT_EQ(set.n, 11);
  // The eleven kept reflections reach only 110, so 5000 can come only from the one that ended the
  // list.
  EXPECT_FLOAT_EQ(set.max_intensity, 5000.0f);
  EXPECT_EQ(settings().title.trim(), "Pattern test");
  EXPECT_EQ(settings().hkl_file.trim(), "p.hkl");
}

TEST_F(Zentova_Files, RealPerPhaseReflectionFile) {
  // Written by kv2k for PbSO4 (profile matching in P m m m): 204 reflections up to 155.8
  // degrees, every one below 160 + 1.5 FWHM.
  settings().powder = true;
  // Raised so that the angular limit cannot end the list early and the count covers the whole
  // file.
  settings().max_angle = 160.0f;
  settings().hkl_file = hkl("pbso4_pmmm1.hkl");
  zentova::Reflection_Set set;
  ASSERT_TRUE(zentova::Read_Reflections(set));
  EXPECT_EQ(set.n, 204);
  EXPECT_FLOAT_EQ(set.refl[3].intensity, 32.932f);
  EXPECT_FLOAT_EQ(set.refl[3].two_theta, 29.0073f);
  EXPECT_FLOAT_EQ(set.refl[3].fwhm, 0.5065f);
  // Only the start of the header line is compared, with its leading blank; what follows in the
  // title is left open.
  EXPECT_EQ(settings().title.view().substr(0, 26), " Pattern#  1 Phase No:   1");
}

TEST_F(Zentova_Files, ReflectionFileFailures) {
  struct Case {
    const char* content;  // nullptr: no file
    bool powder, cif;
    const char* name;
    std::string box;
  };
  const Case cases[] = {
      {nullptr, false, false, "missing",
       "Error Message | Sorry, not found the reflection file missing.hkl (No such file or directory)"},
      {nullptr, false, true, "missing",
       "Error Message | Sorry, not found the reflection file missing (No such file or directory)"},
      {"Pattern\n  4\n1 0 0 1 10 1 10 0.1\n", true, false, "few.hkl",
       "Error Message | The number of reflections read  4 is too low!"},
      {"Pattern\n  many\n", true, false, "bad.hkl",
       "Error Message | Error reading the number of reflections in file bad.hkl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    messages_.clear();
    settings().reset();
    if (c.content) scratch_->file(c.name, c.content);
    settings().powder = c.powder;
    // Decides how a bare name is completed: "missing" is looked for as it stands for a CIF, and as
    // "missing.hkl" otherwise.
    settings().cif_input = c.cif;
    settings().hkl_file = c.name;
    zentova::Reflection_Set set;
    EXPECT_FALSE(zentova::Read_Reflections(set));
    // In the few.hkl case the box gives 4, the count declared in the header, although only one
    // reflection line follows.
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
  }
}

TEST_F(Zentova_Files, CifLookUps) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"data_x\n  _symmetry_cell_setting   'monoclinic'\n", "SYMMETRY", "monoclinic"},
      {"_symmetry_cell_setting ?\n_symmetry_cell_setting cubic\n", "symmetry", ""},  // only the first counts
      {"_cell_length_a 5\n", "symmetry", ""},
      {"_diffrn_radiation_wavelength 0.71073\n", "wave", "0.71073"},
      // A one-row loop: the value follows the identifier tag.
      {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 1.54056 1\n", "wave", "1.54056"},
      // The first 28 characters are compared: the identifier tag met first matches.
      {"_diffrn_radiation_wavelength_id 1\n_diffrn_radiation_wavelength 1.5\n", "wave", "_id 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fio::LineReader in = fio::LineReader::from_text(c.text);
    // Starts filled, so that the cases expecting an empty value show that the look-up clears it
    // when the tag is absent or its value is "?".
    fio::FStr<64> value("stale");
    zentova::Read_Cif_Cell_Setting(in, c.key, value);
    EXPECT_EQ(value.trim(), c.value);
  }
  // The reflection loop of a file with the direction-cosine tag takes two lines a reflection.
  fio::LineReader in;
  ASSERT_TRUE(in.open(data("zen_i41amd.cif")));
  bool two_lines = false;
  // Has to leave the reader just before the first reflection: the next line read below is already
  // -4 2 -2, the same first record that the reader test expects from this file.
  zentova::Read_Cif_Refl_Columns(in, two_lines);
  EXPECT_TRUE(two_lines);
  std::string line;
  ASSERT_TRUE(in.next(line));
  EXPECT_EQ(line.substr(0, 14), "  -4    2   -2");
}

}  // namespace
