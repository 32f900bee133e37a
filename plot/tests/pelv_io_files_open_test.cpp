// The openers of the plot program with their dialogs answered by script: calculated-profile
// files with the overwrite question, pattern files (selections, the ".xy" rule, dialog 104,
// ISIS banks, the acceptance checks, the arrays of the newest profile), the recent-files rule,
// buffer files and the recent entries. The pattern readers go through the library against
// xyconv's reading of the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"

namespace {

namespace res = kit::res;
using pelv::open_files;
using pelv::profile_slots;
using pelv::startup;

std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

class TavimoreOpen : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    startup.Path_Sep = "/";
    for (int i = 1; i <= 5; ++i) startup.Recent_Files(i) = "-";
    dir_ = (std::filesystem::temp_directory_path() / ("pelv_open_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // An XYSIGMA file of three points whose first count tells the files apart.
  std::string xy(const std::string& name, float first, const std::string& x = "10.0 10.5 11.0") {
    std::istringstream xs(x);
    std::string text = "Title " + name + "\n";
    float v = first;
    for (std::string w; xs >> w; v += 1.0f) text += w + " " + std::to_string(v) + " 2.0\n";
    return write(name, text);
  }
  static murv::Diffraction_Pattern& slot(int i) { return profile_slots.Profiles(i); }
  static pelv::Profile_Info& info(int i) { return profile_slots.Profiles_Info(i); }
  std::string dir_;
};

TEST_F(TavimoreOpen, RecentFilesRule) {
  struct Case {
    std::vector<std::string> before;
    std::string path;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {{"a", "b", "c", "d", "e"}, "c", {"c", "b", "a", "d", "e"}},     // entry 3 swaps with 1
      {{"a", "b", "c", "d", "e"}, "f", {"f", "a", "b", "c", "d"}},     // entry 5 is pushed out
      {{"a", "b", "c", "d", "e"}, "a  ", {"a", "b", "c", "d", "e"}},   // already first
      {{"a", "b", "a", "d", "a"}, "a", {"a", "b", "a", "d", "a"}},     // the last match is 5: swap 1 and 5
      {{"x", "b", "a", "d", "a"}, "a", {"a", "b", "a", "d", "x"}},
      {{"A", "b", "c", "d", "e"}, "a", {"a", "A", "b", "c", "d"}},     // case-sensitive
  };
  for (const Case& c : cases) {
    for (int i = 1; i <= 5; ++i) startup.Recent_Files(i) = c.before[std::size_t(i - 1)];
    pelv::Add_Recent_File(c.path);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(startup.Recent_Files(i).trim(), c.after[std::size_t(i - 1)]) << c.path << i;
  }
}

TEST_F(TavimoreOpen, PrfFileAndTheOverwriteQuestion) {
  // Copies in the test's folder: the recent list keeps a chosen path of up to 200 characters,
  // which the checkout's own path may pass.
  const auto copy = [&](const std::string& name) {
    std::ifstream in(fixture("prf/" + name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return write(name, text.str());
  };
  const std::string first = copy("cw2_c.prf"), second = copy("tof10_m.prf");
  play("");
  pelv::Open_Prf_File(first);
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_TRUE(profile_slots.ProfilePRFloaded);
  EXPECT_EQ(profile_slots.ProfilePRFactive, 1);
  EXPECT_EQ(pelv::xspace.PresentXspace.trim(), "2theta");
  EXPECT_EQ(startup.Recent_Files(1).trim(), first);
  EXPECT_EQ(kit::qt::Backend::instance().menu_text(pelv::Recent_File_Items[0]), "1. " + first);

  // No: the loaded profile stays, the count too, and the name still enters the list.
  play("answer 2\n");
  pelv::Open_Prf_File(second);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Warning | The main window contain a PRF profile:\r\rcw2_c.prf\r\rDo "
                                               "you want overwrite this profile?"}));
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).file_name.trim(), "cw2_c.prf");
  EXPECT_EQ(startup.Recent_Files(1).trim(), second);
  EXPECT_EQ(startup.Recent_Files(2).trim(), first);
  // Yes: the new file replaces it in its slot.
  play("answer 1\n");
  pelv::Open_Prf_File(second);
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).file_name.trim(), "tof10_m.prf");
  EXPECT_EQ(slot(1).npts, 10);

  // Failures: the reader's message; a selection of two names; the full list.
  play("answer 1\nanswer 1\nanswer 1\n");
  pelv::Open_Prf_File(dir_ + "/absent.prf");
  pelv::Open_Prf_File(dir_ + std::string(1, '\0') + "a.prf" + std::string(1, '\0') + "b.prf");
  profile_slots.nperfiles = pelv::Max_Profiles;
  pelv::Open_Prf_File(first);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | ERROR Opening file: " + dir_ +
                                               "/absent.prf\rERROR 00: File not found",
                                               "Error Message | Trying to select more than one file!",
                                               "Error Message | The maximum number of profiles has been attained!"}));
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_TRUE(res::script_finished());
  // A one-name selection ends in NUL and a blank: read as that one name.
  profile_slots.nperfiles = 1;
  play("answer 2\n");
  pelv::Open_Prf_File(first + std::string(1, '\0') + " x");
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(TavimoreOpen, BrokenProfileInvariantStopsTheProgram) {
  profile_slots.ProfilePRFloaded = true;
  profile_slots.ProfilePRFactive = 0;
  play("");
  try {
    pelv::Open_Prf_File(fixture("prf/cw2_c.prf"));
    FAIL() << "no stop";
  } catch (const fio::ProgramStop& stop) {
    EXPECT_STREQ(stop.what(), "Fault /pelv_io_files/Open_Prf_File/37");
  }
}

TEST_F(TavimoreOpen, SelectionWithXyReadsAllAsXysigmaLastFirst) {
  xy("a.dat", 100), xy("b.xys", 200), xy("c.dat", 300);
  play("answer 1 \"" + dir_ + "/a.dat\" \"" + dir_ + "/b.xys\" \"" + dir_ + "/c.dat\"\n");
  pelv::Open_Pattern_Files("");
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 3);
  const char* order[3] = {"c.dat", "b.xys", "a.dat"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(info(i).file_name.trim(), order[i - 1]);
    EXPECT_EQ(info(i).file_dir.trim(), dir_);
    EXPECT_EQ(info(i).kind.trim(), "DATA");
    EXPECT_EQ(info(i).data_format.trim(), "XYSIGMA");
    EXPECT_TRUE(info(i).ref_code.allocated());
    EXPECT_EQ(info(i).ref_label.ubound(1), 0);
  }
  EXPECT_FLOAT_EQ(slot(1).y(1), 300.0f);
  EXPECT_FLOAT_EQ(slot(3).y(1), 100.0f);
  EXPECT_EQ(startup.Recent_Files(1).trim(), dir_ + "/a.dat");
  EXPECT_EQ(startup.Recent_Files(3).trim(), dir_ + "/c.dat");
  EXPECT_TRUE(open_files.UniformProfiles);
  EXPECT_EQ(open_files.FormatChoice, 0);  // no dialog asked
  // At most 5 loaded: the newest keeps everything but its point status.
  EXPECT_TRUE(slot(3).sigma_allocated);
  EXPECT_FALSE(slot(3).status_allocated);
  EXPECT_TRUE(slot(2).status_allocated);

  // A later file: dialog 104 opens on row 1 the first time, on the last choice after.
  xy("d.dat", 400);
  play("click 1010\nclick 1\n");
  pelv::Open_Pattern_Files(dir_ + "/d.dat");
  EXPECT_EQ(open_files.FormatChoice, 9);
  EXPECT_FALSE(open_files.UniformProfiles);
  ASSERT_EQ(profile_slots.nperfiles, 4);
  EXPECT_FLOAT_EQ(slot(4).y(1), 400.0f);
  play("click 1\n");
  pelv::Open_Pattern_Files(dir_ + "/d.dat");
  EXPECT_EQ(open_files.FormatChoice, 9);
  EXPECT_EQ(profile_slots.nperfiles, 5);
  // The sixth profile loses the calculated profile, background and variances; the others keep theirs.
  play("click 1\n");
  pelv::Open_Pattern_Files(dir_ + "/d.dat");
  ASSERT_EQ(profile_slots.nperfiles, 6);
  EXPECT_FALSE(slot(6).sigma_allocated);
  EXPECT_FALSE(slot(6).background_allocated);
  EXPECT_TRUE(slot(5).sigma_allocated);
  // Cancel loads nothing and leaves UniformProfiles alone.
  open_files.UniformProfiles = true;
  play("click 2\n");
  pelv::Open_Pattern_Files(dir_ + "/d.dat");
  EXPECT_EQ(profile_slots.nperfiles, 6);
  EXPECT_TRUE(open_files.UniformProfiles);
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreOpen, FirstFormatIsPreselected) {
  // Free format: "start step end" then the counts (11 points at least).
  write("free.dat", "  10.0  0.1  11.0  Free title\n 5 6 7 8 9 10 11 12 13 14 15\n");
  play("click 1\n");
  pelv::Open_Pattern_Files(dir_ + "/free.dat");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(open_files.FormatChoice, 1);
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).data_format.trim(), "FreeFormat");
  EXPECT_FALSE(open_files.UniformProfiles);  // one profile only
  // A bare name is read from the current directory, which becomes its directory.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  play("click 1\n");
  pelv::Open_Pattern_Files("free.dat");
  std::filesystem::current_path(old);
  ASSERT_EQ(profile_slots.nperfiles, 2);
  EXPECT_EQ(info(2).file_dir.trim(), std::filesystem::canonical(dir_).string());
}

TEST_F(TavimoreOpen, AcceptanceChecks) {
  xy("good.xy", 1);
  xy("one.xy", 1, "10.0");
  xy("down.xy", 1, "12.0 11.0 10.0");
  // GSAS ALT records carry their own x: a range from the bank line, points running down.
  write("down.gsa", "GSAS down\nBANK 1 3 1 CONST 1000.0 5.0 0 0 ALT\n"
                    "   64000  100.0 10.0   48000  120.0 10.0   38400  130.0 10.0\n");
  write("bad.xy", "");
  play("answer 1\nanswer 1\nanswer 1\n");
  pelv::Open_Pattern_Files(dir_ + std::string(1, '\0') + "good.xy" + std::string(1, '\0') + "one.xy" +
                           std::string(1, '\0') + "down.xy" + std::string(1, '\0') + "bad.xy" + std::string(2, '\0'));
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].substr(0, 36), "Error Message | ERROR in file: bad.x");
  EXPECT_EQ(b[1], "Error Message | ERROR Opening file: down.xy\rxmin value >= xmax value");
  EXPECT_EQ(b[2], "Error Message | ERROR Opening file: one.xy\rxmin value >= xmax value");
  ASSERT_EQ(profile_slots.nperfiles, 1);
  EXPECT_EQ(info(1).file_name.trim(), "good.xy");
  EXPECT_FALSE(open_files.UniformProfiles);

  play("click 1011\nclick 1\nanswer 1\n");
  pelv::Open_Pattern_Files(dir_ + "/down.gsa");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | ERROR Opening file: down.gsa\rx(1)>=x(npts)"}));
  EXPECT_EQ(profile_slots.nperfiles, 1);
  // The merge check refuses a 2theta profile among integrated intensities.
  play("answer 1\n");
  pelv::xspace.PresentXspace = "mono";
  pelv::Open_Pattern_Files(dir_ + "/good.xy");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Present space: Integrated Intensity, file in "
                                               "2theta,\rconversion of xspace is not permitted"}));
  EXPECT_EQ(profile_slots.nperfiles, 1);
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreOpen, IsisBanks) {
  std::string text = "ISIS title\n";
  for (int b = 1; b <= 3; ++b) {
    text += "BANK " + std::to_string(b) + " TOF data\n";
    // Bank 2 runs down: it fails a check and is skipped.
    for (int i = 0; i < 4; ++i) {
      const int x = b == 2 ? 5000 - 1000 * i : 1000 + 1000 * i;
      text += std::to_string(x) + " " + std::to_string(10 * b + i) + " 0.5\n";
    }
  }
  write("three.raw", text);
  play("click 1602\nclick 1\nanswer 1\n");
  pelv::Open_Pattern_Files(dir_ + "/three.raw");
  EXPECT_EQ(
      boxes(), (std::vector<std::string>{"Error Message | ERROR Opening file: three.raw\rxmin value >= xmax value"}));
  ASSERT_EQ(profile_slots.nperfiles, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(info(i).file_name.trim(), "three.raw");
    EXPECT_EQ(info(i).data_format.trim(), "ISIS");
    EXPECT_EQ(slot(i).file_name.trim(), "three.raw");
  }
  EXPECT_FLOAT_EQ(slot(1).y(1), 10000.0f);  // the reader's default factor 1000
  EXPECT_FLOAT_EQ(slot(2).y(1), 30000.0f);
  EXPECT_TRUE(open_files.UniformProfiles);
  EXPECT_EQ(open_files.FormatChoice, 14);
  // A file the multi-bank reader refuses adds nothing.
  write("none.raw", "title only\n");
  play("click 1\nanswer 1\n");
  pelv::Open_Pattern_Files(dir_ + "/none.raw");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 40), "Error Message | ERROR in file: none.raw\r");
  EXPECT_EQ(profile_slots.nperfiles, 2);
}

// xyconv (libxy-bin) read the same files: its point count, first and last x.
TEST_F(TavimoreOpen, PatternReadersAgreeWithXyconv) {
  struct Case {
    const char* file;
    int32_t row_radio;
    int32_t npts;
    float first, last;
  };
  std::ifstream table(fixture("patterns/xyconv_summary.tsv"));
  ASSERT_TRUE(table) << "xyconv_summary.tsv";
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string file;
    int32_t radio = 0, npts = 0;
    float first = 0, last = 0;
    f >> file >> radio >> npts >> first >> last;
    SCOPED_TRACE(file);
    fio::reset_states(fio::State_Scope::Program);
    pelv::root_window.window_open = true;
    startup.Path_Sep = "/";
    play(radio == 0 ? "" : "click " + std::to_string(radio) + "\nclick 1\n");
    pelv::Open_Pattern_Files(fixture("patterns/" + file));
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(profile_slots.nperfiles, 1);
    EXPECT_EQ(slot(1).npts, npts);
    EXPECT_NEAR(slot(1).x(1), first, 1e-4);
    EXPECT_NEAR(slot(1).x(npts), last, 1e-4);
    ++rows;
  }
  EXPECT_EQ(rows, 3);
}

TEST_F(TavimoreOpen, BufferFiles) {
  const std::string sub = dir_ + "/sub";
  std::filesystem::create_directories(sub);
  xy("one.xy", 100);
  xy("two.xy", 200);
  xy("three.xy", 300);
  xy("sub/four.xy", 400);
  // A bare name is read from the buffer's directory; the blank third line ends the list.
  const std::string buf = write("set.buf", "one.xy\n" + sub + "/four.xy\n\n" + dir_ + "/two.xy\n");
  play("click 1010\nclick 1\n");
  pelv::Open_Buffer_File(buf);
  ASSERT_EQ(profile_slots.nperfiles, 2);
  EXPECT_EQ(info(1).file_name.trim(), "one.xy");
  EXPECT_TRUE(info(1).file_dir.blank());
  EXPECT_EQ(info(2).file_dir.trim(), sub);
  EXPECT_TRUE(info(1).data_format.blank());
  EXPECT_FLOAT_EQ(slot(1).y(1), 100.0f);
  EXPECT_FALSE(slot(1).sigma_allocated);  // x and y only
  EXPECT_TRUE(open_files.UniformProfiles);
  EXPECT_EQ(startup.Recent_Files(1).trim(), buf);
  EXPECT_EQ(startup.Recent_Files(2).trim(), "-");  // the listed files are not entered

  // Saved with a calculated profile among them: only the pattern files, the bare name with a
  // leading separator.
  play("");
  pelv::Open_Prf_File(fixture("prf/cw2_c.prf"));
  ASSERT_EQ(profile_slots.nperfiles, 3);
  const std::string saved = dir_ + "/saved.buf";
  play("answer 1 \"" + saved + "\"\n");
  pelv::Save_Buffer_File();
  std::stringstream got;
  got << std::ifstream(saved).rdbuf();
  EXPECT_EQ(got.str(), "/one.xy\n" + sub + "/four.xy\n");
  // Read again from a buffer elsewhere: the bare name is found beside that buffer.
  const std::string moved = sub + "/moved.buf";
  std::filesystem::copy_file(saved, moved);
  xy("sub/one.xy", 700);
  profile_slots.nperfiles = 0;
  pelv::xspace.PresentXspace = "----";
  play("click 1\n");
  pelv::Open_Buffer_File(moved);
  ASSERT_EQ(profile_slots.nperfiles, 2);
  EXPECT_FLOAT_EQ(slot(1).y(1), 700.0f);
  EXPECT_EQ(open_files.FormatChoice, 9);

  // A buffer named without a directory: its bare names are read from the current directory.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(sub);
  profile_slots.nperfiles = 0;
  pelv::xspace.PresentXspace = "----";
  play("click 1\n");
  pelv::Open_Buffer_File("moved.buf");
  std::filesystem::current_path(old);
  ASSERT_EQ(profile_slots.nperfiles, 2);
  EXPECT_FLOAT_EQ(slot(1).y(1), 700.0f);

  // Overwrite: No keeps the file; Yes replaces it whole.
  play("answer 1 \"" + saved + "\"\nanswer 2\n");
  profile_slots.nperfiles = 1;
  pelv::Save_Buffer_File();
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Over Write BUF file? | The file exist,\rDo you want overwrite it?"}));
  std::stringstream kept;
  kept << std::ifstream(saved).rdbuf();
  EXPECT_EQ(kept.str(), got.str());
  play("answer 1 \"" + saved + "\"\nanswer 1\n");
  pelv::Save_Buffer_File();
  std::stringstream replaced;
  replaced << std::ifstream(saved).rdbuf();
  EXPECT_EQ(replaced.str(), "/one.xy\n");
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreOpen, BufferFileWithAnUnreadableFile) {
  xy("one.xy", 100);
  xy("two.xy", 200);
  play("");
  pelv::Open_Pattern_Files(dir_ + "/one.xy");
  ASSERT_EQ(profile_slots.nperfiles, 1);
  // The second file is missing: it is shown and skipped, the others stay.
  const std::string buf = write("gap.buf", dir_ + "/two.xy\n" + dir_ + "/missing.xy\n" + dir_ + "/one.xy\n");
  play("click 1010\nclick 1\nanswer 1\n");
  pelv::Open_Buffer_File(buf);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 47), "Error Message | ERROR Opening file: missing.xy\r");
  ASSERT_EQ(profile_slots.nperfiles, 3);
  EXPECT_FLOAT_EQ(slot(2).y(1), 200.0f);
  EXPECT_FLOAT_EQ(slot(3).y(1), 100.0f);
  EXPECT_FALSE(open_files.UniformProfiles);

  // A missing buffer: Cancel leaves everything; OK enters it in the list and fails to read.
  play("answer 3\n");
  pelv::Open_Buffer_File(dir_ + "/nothing.buf");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"File doesn't exist | File doesn't exist..."}));
  EXPECT_NE(startup.Recent_Files(1).trim(), dir_ + "/nothing.buf");
  play("answer 1\nclick 1\nanswer 1\n");
  pelv::Open_Buffer_File(dir_ + "/nothing.buf");
  EXPECT_EQ(boxes().back(), "Error Message | Unable to read buffer file (No such file or directory)");
  EXPECT_EQ(startup.Recent_Files(1).trim(), dir_ + "/nothing.buf");
  EXPECT_EQ(profile_slots.nperfiles, 3);
  EXPECT_TRUE(res::script_finished());
}

TEST_F(TavimoreOpen, RecentEntriesByExtension) {
  xy("run.DAT", 5);
  xy("run.Dat", 5);
  // A folder's dot is no extension: the entry's own name tells.
  std::filesystem::create_directory(dir_ + "/set.prf");
  xy("set.prf/noext", 5);
  xy("set.prf/run.DAT", 5);
  struct Case {
    std::string name, script, box;
    int32_t loaded;
  };
  const Case cases[] = {
      {"", "answer 1\n", "Error Message | Bad name: len_trim=0", 0},
      {dir_ + "/noext", "answer 1\n", "Error Message | Bad name: without extension", 0},
      {dir_ + "/run.Dat", "answer 1\n", "Error Message | Unknown file extension ", 0},
      {dir_ + "/run.DAT", "click 1010\nclick 1\n", "", 1},
      {dir_ + "/set.prf/noext", "answer 1\n", "Error Message | Bad name: without extension", 0},
      {dir_ + "/set.prf/run.DAT", "click 1010\nclick 1\n", "", 1},
      {fixture("prf/cw2_c.prf"), "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::reset_states(fio::State_Scope::Program);
    pelv::root_window.window_open = true;
    startup.Path_Sep = "/";
    play(c.script);
    pelv::Open_Recent_File(c.name);
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(profile_slots.nperfiles, c.loaded);
    EXPECT_TRUE(res::script_finished());
  }
  // A .prf entry while a calculated profile is loaded asks the overwrite question.
  play("answer 2\n");
  pelv::Open_Recent_File(fixture("prf/cw2_c.prf"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 10), "Warning | ");
}

}  // namespace

namespace {

TEST_F(TavimoreOpen, ProfileLimit) {
  xy("a.xy", 1), xy("b.xy", 2);
  profile_slots.nperfiles = pelv::Max_Profiles - 1;
  pelv::xspace.PresentXspace = "2theta";
  // The last name is read first and fills slot 2000; the limit then ends the loop, and the
  // newest profile's arrays are reduced for a load of more than 5.
  play("answer 1\n");
  pelv::Open_Pattern_Files(dir_ + std::string(1, '\0') + "a.xy" + std::string(1, '\0') + "b.xy");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | The maximum number of profiles has been attained!"}));
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_EQ(info(pelv::Max_Profiles).file_name.trim(), "b.xy");
  EXPECT_FALSE(slot(pelv::Max_Profiles).sigma_allocated);
  // A buffer stops there too and leaves UniformProfiles alone.
  open_files.UniformProfiles = true;
  const std::string buf = write("full.buf", dir_ + "/a.xy\n");
  play("click 1\nanswer 1\n");
  pelv::Open_Buffer_File(buf);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | The maximum number of profiles has been attained!"}));
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
  EXPECT_TRUE(open_files.UniformProfiles);
  EXPECT_TRUE(res::script_finished());
}

}  // namespace
