// The numor commands with their dialogs answered by script: ranges of dialog 182 (missing
// files, the trimming of the newest profile, the profile limit, unknown instruments, empty
// patterns, Browse), files chosen by name with the instrument from the path or dialog 180,
// compressed numors, and the header viewer. The numors are the numor module's fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_numor_data.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"

namespace {

namespace res = kit::res;
namespace fs = std::filesystem;
using pelv::profile_slots;

std::string numor_fixture(const std::string& name) {
  return std::string(KV_SOURCE_DIR) + "/murvlib/tests/data/numor_data/" + name;
}

class TavimoreNumors : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    pelv::startup.Path_Sep = "/";
    pelv::startup.Compress_Prog = "gzip -d";
    for (int i = 1; i <= 5; ++i) pelv::startup.Recent_Files(i) = "-";
    root_ = fs::temp_directory_path() / ("pelv_numors_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "tmp");
    ::setenv("TEMP", (root_ / "tmp").c_str(), 1);
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    ::unsetenv("TEMP");
    Root_Window_Test::TearDown();
    fs::remove_all(root_);
  }
  // Copies of a fixture numor under the names of numbers first..last in dir.
  std::string numors(const std::string& dir, const std::string& fixture, int first, int last, int skip = -1) {
    const fs::path d = root_ / dir;
    fs::create_directories(d);
    for (int n = first; n <= last; ++n) {
      if (n == skip) continue;
      char name[16];
      std::snprintf(name, sizeof name, "%06d", n);
      fs::copy_file(numor_fixture(fixture), d / name, fs::copy_options::overwrite_existing);
    }
    return d.string();
  }
  // Dialog 182: instrument entry, directory, range, then OK.
  static std::string range(int instrument, const std::string& dir, int first, int last) {
    return "select 1664 " + std::to_string(instrument) + "\ntype 1659 \"" + dir + "\"\ntype 1661 " +
           std::to_string(first) + "\ntype 1662 " + std::to_string(last) + "\nclick 1\n";
  }
  static murv::Diffraction_Pattern& slot(int i) { return profile_slots.Profiles(i); }
  static pelv::Profile_Info& info(int i) { return profile_slots.Profiles_Info(i); }
  fs::path root_, old_cwd_;
};

TEST_F(TavimoreNumors, InstrumentFromPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/data/d1b/exp_5", "d1b "},
      {"/srv/data-1/D20", "D20 "},
      {"/archive/151/d20/run", "d20 "},
      {"/srv/data/orientexpress", "orie"},
      {"/srv/Data/d1b", "    "},     // the word compares with its case
      {"/srv/000/d1b", "    "},      // a cycle is above 0
      {"/srv/15a/d1b", "    "},
      {"/srv/1511/d1b", "    "},     // three characters exactly
      {"/srv/data", "    "},         // nothing after it
      {"/home/user/numors", "    "},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(pelv::Instrument_From_Path(path), name) << path;
}

TEST_F(TavimoreNumors, InstrumentDialogByGroupAndType) {
  std::string name(4, 'x');
  play("click 1\n");
  pelv::Select_Instrument_Dialog(name);
  EXPECT_EQ(name, "D1A ");
  // Single crystal, OrientExpress: cut to the caller's length.
  play("select 1643 2\nselect 1644 8\nclick 1\n");
  pelv::Select_Instrument_Dialog(name);
  EXPECT_EQ(name, "Orie");
  // Triple axis, then its blank second type: the names stay the triple-axis ones.
  std::string longer(10, ' ');
  play("select 1642 4\nselect 1643 2\nselect 1644 6\nclick 1\n");
  pelv::Select_Instrument_Dialog(longer);
  EXPECT_EQ(longer, "IN22      ");
  play("select 1642 2\nclick 2\n");
  pelv::Select_Instrument_Dialog(name);
  EXPECT_EQ(name, "    ");
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreNumors, RangeWithAMissingNumorEndsTheLoad) {
  const std::string dir = numors("d1b", "102577", 10, 12, 11);
  profile_slots.nperfiles = 4;  // earlier profiles are dropped by the load
  play(range(1, dir, 10, 12) + "answer 1\n");
  pelv::Load_Powder_Numors();
  EXPECT_TRUE(res::script_finished());
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].substr(0, 16), "Error Message | ");
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).file_name.trim(), dir + "/000010");
  EXPECT_EQ(info(1).file_dir.trim(), "");
  EXPECT_EQ(info(1).kind.trim(), "DATA");
  EXPECT_EQ(info(1).data_format.trim(), "D1B");
  EXPECT_EQ(pelv::startup.Recent_Files(1).trim(), dir + "/000010");
  EXPECT_GT(slot(1).npts, 1);
  // The first numor command set the numor directory; a later one leaves it.
  EXPECT_TRUE(pelv::root_window.NumorDirReady);
  EXPECT_EQ(pelv::root_window.NumorDataDir.trim(), old_cwd_.string() + "/");
  fs::current_path(root_);
  play("click 2\n");
  pelv::Load_Powder_Numors();
  EXPECT_EQ(pelv::root_window.NumorDataDir.trim(), old_cwd_.string() + "/");
  EXPECT_EQ(profile_slots.nperfiles, 1);  // Cancel changes nothing
}

TEST_F(TavimoreNumors, NewestProfileTrimmedByCount) {
  const std::string dir = numors("d1b", "102577", 1, 6);
  play(range(1, dir, 1, 5));
  pelv::Load_Powder_Numors();
  ASSERT_EQ(profile_slots.nperfiles, 5);
  EXPECT_FALSE(slot(5).status_allocated);  // "RIETV": the point status only
  EXPECT_TRUE(slot(4).status_allocated);
  EXPECT_FALSE(pelv::open_files.UniformProfiles);
  play(range(1, dir, 1, 6));
  pelv::Load_Powder_Numors();
  ASSERT_EQ(profile_slots.nperfiles, 6);
  EXPECT_FALSE(slot(6).status_allocated);
  EXPECT_FALSE(slot(6).sigma_allocated);  // "DATA" drops the variances too
  EXPECT_TRUE(slot(5).status_allocated);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(TavimoreNumors, ProfileLimitStopsAt2000) {
  const std::string dir = numors("d1b", "102577", 1, 2001);
  play(range(1, dir, 1, 2001) + "answer 1\n");
  pelv::Load_Powder_Numors();
  EXPECT_EQ(
      boxes(), std::vector<std::string>{"Information Message | The maximum number of profiles has been attained!"});
  ASSERT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_FALSE(slot(2000).sigma_allocated);
  EXPECT_TRUE(slot(1999).status_allocated);
}

TEST_F(TavimoreNumors, RangeRefusals) {
  const std::string d1b = numors("d1b", "102577", 1, 1);
  const std::string d2b = numors("d2b", "200001", 7, 7);
  profile_slots.nperfiles = 2;
  // SALSA passes SALS, which no reader knows.
  play(range(6, d1b, 1, 1) + "answer 1\n");
  pelv::Load_Powder_Numors();
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error Message |  Not Implemented for the Powder Instrument name: SALS"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
  // A D2B numor gives an empty pattern.
  play(range(3, d2b, 7, 7) + "answer 1\n");
  pelv::Load_Powder_Numors();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | ERROR Opening file: " + d2b +
                                              "/000007\rxmin value >= xmax value"});
  EXPECT_EQ(profile_slots.nperfiles, 0);
  // Ranges the dialog refuses: nothing loaded, the profiles stay.
  profile_slots.nperfiles = 2;
  play(range(1, d1b, 5, 4) + "answer 1\n" + range(1, d1b, 999999, 1000000) + "answer 1\n");
  pelv::Load_Powder_Numors();
  pelv::Load_Powder_Numors();
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | No Numors for allocating are present!!!",
                                               "Information Message | Numor numbers above 999999 are not supported"}));
  EXPECT_EQ(profile_slots.nperfiles, 2);
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreNumors, PresentSpaceConvertsOrRefusesEveryNumor) {
  const std::string dir = numors("d1b", "102577", 1, 2);
  // 2theta first, then the same numors while d-space is shown: converted, d = lambda / 2 sin theta.
  play(range(1, dir, 1, 2));
  pelv::Load_Powder_Numors();
  ASSERT_EQ(profile_slots.nperfiles, 2);
  const float lambda = slot(1).lambda1, tt_min = slot(1).xmin;
  ASSERT_GT(lambda, 0.0f);
  pelv::xspace.PresentXspace = "d-space";
  play(range(1, dir, 1, 2));
  pelv::Load_Powder_Numors();
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 2);
  const double d_max = double(lambda) / (2.0 * std::sin(double(tt_min) * 3.14159265358979 / 360.0));
  EXPECT_NEAR(slot(2).xmax, d_max, 1e-4 * d_max);
  // Time of flight shown: every numor is refused.
  pelv::xspace.PresentXspace = "TOF";
  play(range(1, dir, 1, 2) + "answer 1\nanswer 1\n");
  pelv::Load_Powder_Numors();
  EXPECT_EQ(boxes().size(), 2u);
  EXPECT_EQ(profile_slots.nperfiles, 0);
}

TEST_F(TavimoreNumors, BrowseTwiceGivesTheUnionRange) {
  const std::string a = numors("a", "102577", 120, 125), b = numors("b", "102577", 90, 100);
  std::ofstream(root_ / "b" / "notes.txt") << "x";
  play("click 1660\nanswer 1 \"" + a + "\"\nclick 1660\nanswer 1 \"" + b + "\"\nclick 2\n");
  std::string instrument, directory;
  int32_t first = -1, last = -1;
  bool compressed = true;
  // Read the fields before Cancel: the dialog is driven through its loop only.
  pelv::Numor_Range_Dialog(instrument, directory, first, last, compressed);
  EXPECT_EQ(instrument, "    ");
  EXPECT_FALSE(compressed);
  EXPECT_EQ(fs::current_path(), fs::path(b));
  play("click 1660\nanswer 1 \"" + a + "\"\nclick 1660\nanswer 1 \"" + b + "\"\nclick 1\n");
  pelv::Numor_Range_Dialog(instrument, directory, first, last, compressed);
  EXPECT_EQ(first, 90);
  EXPECT_EQ(last, 125);
  EXPECT_EQ(directory, b);
  EXPECT_EQ(instrument, "D1B ");
}

TEST_F(TavimoreNumors, FilesChosenByNameTakeTheInstrumentFromThePath) {
  const std::string dir = numors("data/d1b/exp", "102577", 1, 2);
  play("answer 1 \"" + dir + "/000002\" \"" + dir + "/000001\"\n");
  pelv::Open_Numor_Files();
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 2);
  EXPECT_EQ(info(1).file_name.trim(), dir + "/000002");
  EXPECT_EQ(info(2).file_name.trim(), dir + "/000001");
  // A path with neither: dialog 180 asks; Cancel loads nothing.
  const std::string plain = numors("plain", "102577", 3, 3);
  play("answer 1 \"" + plain + "/000003\"\nclick 2\n");
  pelv::Open_Numor_Files();
  EXPECT_EQ(profile_slots.nperfiles, 2);
  play("answer 1 \"" + plain + "/000003\"\nselect 1644 2\nclick 1\n");
  pelv::Open_Numor_Files();
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreNumors, CompressedNumorsAreReadFromATemporaryCopy) {
  const fs::path d = root_ / "data" / "d1b";
  fs::create_directories(d);
  fs::copy_file(numor_fixture("compressed/102577.Z"), d / "102577.Z");
  const auto archive_size = fs::file_size(d / "102577.Z");
  // Files of the copy's and the numor's names in the temporary directory are another's.
  std::ofstream(root_ / "tmp" / "102577.Z") << "another's archive\n";
  std::ofstream(root_ / "tmp" / "102577") << "another's numor\n";
  const auto others = [&] {
    std::ostringstream s;
    for (const char* f : {"102577.Z", "102577"}) s << std::ifstream(root_ / "tmp" / f).rdbuf();
    return s.str();
  };
  play("answer 1 \"" + (d / "102577.Z").string() + "\"\n");
  pelv::Open_Numor_Files();
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_GT(slot(1).npts, 1);
  // The profile and the recent list name the archive; the temporary files are gone, the
  // others' files left as they were.
  EXPECT_EQ(info(1).file_name.trim(), (d / "102577.Z").string());
  EXPECT_EQ(pelv::startup.Recent_Files(1).trim(), (d / "102577.Z").string());
  EXPECT_EQ(others(), "another's archive\nanother's numor\n");
  fs::remove(root_ / "tmp" / "102577.Z");
  fs::remove(root_ / "tmp" / "102577");
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  EXPECT_EQ(fs::file_size(d / "102577.Z"), archive_size);

  // A program that leaves no file: the box names the command, the numor is skipped.
  pelv::startup.Compress_Prog = "true";
  play("answer 1 \"" + (d / "102577.Z").string() + "\"\nanswer 1\n");
  pelv::Open_Numor_Files();
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].find("\"true 102577.Z\""), std::string::npos) << b[0];
  EXPECT_EQ(profile_slots.nperfiles, 0);
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  // No temporary directory: the numor is skipped.
  ::unsetenv("TEMP");
  ::unsetenv("TMP");
  ::unsetenv("USERPROFILE");
  play("answer 1 \"" + (d / "102577.Z").string() + "\"\nanswer 1\n");
  pelv::Open_Numor_Files();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | No temporary directory was found in your system"});
}

TEST_F(TavimoreNumors, ADotZOfAFolderMakesNoNumorCompressed) {
  // No temporary directory: a numor taken for compressed could not be uncompressed.
  ::unsetenv("TEMP");
  ::unsetenv("TMP");
  ::unsetenv("USERPROFILE");
  const std::string dir = numors("data/d1b/run.Zr", "102577", 1, 1);
  play("answer 1 \"" + dir + "/000001\"\n");
  pelv::Open_Numor_Files();
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).file_name.trim(), dir + "/000001");
}

TEST_F(TavimoreNumors, HeaderViewer) {
  const std::string dir = numors("data/d1b", "102577", 1, 1);
  fs::copy_file(numor_fixture("102600"), fs::path(dir) / "000002");
  fs::copy_file(numor_fixture("102576"), fs::path(dir) / "000003");
  pelv::root_window.NumorDataDir = (root_.string() + "/");
  pelv::root_window.NumorDirReady = true;
  profile_slots.nperfiles = 3;
  // A user's headerinfo.tmp in the data folder: the listing is the viewer's own, elsewhere.
  const fs::path file = root_ / "headerinfo.tmp";
  std::ofstream(file) << "the user's notes\n";
  play("answer 1 \"" + dir + "/000003\" \"" + dir + "/000001\" \"" + dir + "/000002\"\nclose\n");
  pelv::View_Numor_Header();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(res::log().of("viewer"), std::vector<std::string>{"Internal Viewer Window"});
  {
    std::ifstream notes(file);
    std::ostringstream kept;
    kept << notes.rdbuf();
    EXPECT_EQ(kept.str(), "the user's notes\n");
  }
  EXPECT_EQ(profile_slots.nperfiles, 3);
  // The blocks in the order chosen, as the module writes them.
  std::ostringstream expected;
  murv::Powder_Numor n;
  for (const char* f : {"102576", "102577", "102600"}) {
    murv::Read_Powder_Numor(numor_fixture(f), "D1B", n, true);
    murv::Write_Powder_Numor_Header(n, expected);
  }
  ASSERT_TRUE(pelv::Write_Numor_Headers(file.string(), dir, {"000003", "000001", "000002"}, "d1b "));
  std::ifstream in(file);
  std::ostringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), expected.str());

  // D10 from dialog 180: its box, then an empty viewer.
  const std::string plain = numors("plain", "102577", 4, 4);
  play("answer 1 \"" + plain + "/000004\"\nselect 1643 2\nselect 1644 4\nclick 1\nanswer 1\nclose\n");
  pelv::View_Numor_Header();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | Impossible to read Numor of Instrument D10"});
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(profile_slots.nperfiles, 3);

  // A single-crystal numor under .../data/d9/...: its block with the orientation matrix.
  const fs::path d9 = root_ / "data" / "d9";
  fs::create_directories(d9);
  fs::copy_file(numor_fixture("300001"), d9 / "300001");
  play("answer 1 \"" + (d9 / "300001").string() + "\"\nclose\n");
  pelv::View_Numor_Header();
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(res::script_finished());
  murv::SXTAL_Numor sx;
  murv::Read_SXTAL_Numor(numor_fixture("300001"), "D9", sx, true);
  std::ostringstream block;
  murv::Write_SXTAL_Numor_Header(sx, block);
  ASSERT_TRUE(pelv::Write_Numor_Headers(
      file.string(), d9.string(), {"300001"}, pelv::Instrument_From_Path(d9.string())));
  std::ifstream sx_in(file);
  std::ostringstream sx_written;
  sx_written << sx_in.rdbuf();
  EXPECT_EQ(sx_written.str(), block.str());
  EXPECT_FALSE(block.str().empty());

  // No folder of its own can be made for the listing: a box naming it, no viewer.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept_tmpdir = tmpdir ? tmpdir : "";
  std::ofstream(root_ / "not_a_folder") << "x\n";
  setenv("TMPDIR", (root_ / "not_a_folder").c_str(), 1);
  play("answer 1 \"" + dir + "/000001\"\nanswer 1\n");
  pelv::View_Numor_Header();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_TRUE(boxes()[0].starts_with("Error Message | Unable to create the file headerinfo.tmp: ")) << boxes()[0];
  EXPECT_TRUE(res::script_finished());
  if (tmpdir) setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  else unsetenv("TMPDIR");

  // A headerinfo.tmp of the data folder that is a hard link of a numor it reads: left alone,
  // the listing shown, and the numor keeps its bytes.
  const fs::path numor = fs::path(dir) / "000001";
  std::ostringstream before;
  before << std::ifstream(numor, std::ios::binary).rdbuf();
  fs::remove(file);
  fs::create_hard_link(numor, file);
  play("answer 1 \"" + numor.string() + "\"\nclose\n");
  pelv::View_Numor_Header();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(res::log().of("viewer"), std::vector<std::string>{"Internal Viewer Window"});
  EXPECT_TRUE(res::script_finished());
  std::ostringstream after;
  after << std::ifstream(numor, std::ios::binary).rdbuf();
  EXPECT_EQ(after.str(), before.str());
}

}  // namespace
