// Raw multi-detector files (.3t2) through the File menu's opener with dialog 158 answered by
// script: the detector count from line 5, the efficiency correction, empty scans, the slots
// after loaded profiles, the header failures, the profile limit and the x-space refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"

namespace {

namespace res = kit::res;
using pelv::profile_slots;

class TavimoreRaw : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    pelv::startup.Path_Sep = "/";
    dir_ = (std::filesystem::temp_directory_path() / ("pelv_raw_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The 12 header lines: efficiency of detector d is d/10 except detector 3 (0) and
  // detector 4 (-2); shift of detector d is d/100.
  static std::string fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
  // (Header lines are read to 400 characters: the numbers are kept short.)
  static std::vector<std::string> header(int shifts) {
    std::vector<std::string> h = {"Raw title", "D1B  lambda : 2.52  monitor", "free"};
    std::string eff, sh;
    for (int d = 1; d <= 50; ++d) eff += " " + std::string(d == 3 ? "0" : d == 4 ? "-2" : fixed(d / 10.0));
    for (int d = 1; d <= shifts; ++d) sh += " " + fixed(d / 100.0);
    h.push_back(eff);
    h.push_back(sh);
    for (const char* l : {"0.5", "100000", "12.0", "4.2", "Owner", "free", "descriptors"}) h.push_back(l);
    return h;
  }
  // Point i: x = 10 + i, count of detector d = 100 i + d, further value 300 + i.
  static std::string data(int points, int detectors) {
    std::string text;
    for (int i = 1; i <= points; ++i) {
      text += std::to_string(10 + i);
      for (int d = 1; d <= detectors; ++d) text += " " + std::to_string(100 * i + d);
      text += " " + std::to_string(300 + i) + "\n";
    }
    return text;
  }
  std::string write(const std::string& name, const std::vector<std::string>& lines, const std::string& tail = "") {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text << tail;
    return path;
  }
  static murv::Diffraction_Pattern& slot(int i) { return profile_slots.Profiles(i); }
  static pelv::Profile_Info& info(int i) { return profile_slots.Profiles_Info(i); }
  static void open(const std::string& path, bool correct, const std::string& more = "") {
    play(std::string(correct ? "click 1525\n" : "click 1526\n") + "click 1\n" + more);
    pelv::Open_Raw_Data_File(path);
    EXPECT_TRUE(res::script_finished());
  }
  std::string dir_;
};

TEST_F(TavimoreRaw, FiftyDetectorsCorrectedThenRawCounts) {
  const std::string path = write("scan.3t2", header(60), data(3, 50));
  open(path, true);
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 50);  // 60 shifts on line 5: still 50 detectors
  EXPECT_TRUE(pelv::raw_file.Efficiency_Correction);
  const murv::Diffraction_Pattern& d1 = slot(1);
  EXPECT_EQ(d1.title.trim(), "Detector No.      1 of scan.3t2");
  EXPECT_EQ(slot(50).title.trim(), "Detector No.     50 of scan.3t2");
  EXPECT_EQ(d1.npts, 3);
  EXPECT_FLOAT_EQ(d1.x(1), 11.0f - 0.01f);
  EXPECT_FLOAT_EQ(d1.y(2), 201.0f / 0.1f);
  EXPECT_FLOAT_EQ(slot(20).y(1), 120.0f / 2.0f);
  // Efficiencies of 0 and below leave the counts undivided.
  EXPECT_FLOAT_EQ(slot(3).y(1), 103.0f);
  EXPECT_FLOAT_EQ(slot(4).y(3), 304.0f);
  EXPECT_FLOAT_EQ(d1.tsample, 303.0f);
  EXPECT_FLOAT_EQ(d1.lambda1, 2.52f);
  EXPECT_FLOAT_EQ(d1.lambda2, 2.52f);
  EXPECT_EQ(d1.scattering_variable.trim(), "2theta");
  EXPECT_FLOAT_EQ(d1.xmin, 10.99f);
  EXPECT_FLOAT_EQ(d1.xmax, 12.99f);
  EXPECT_FLOAT_EQ(d1.ymin, 1010.0f);
  EXPECT_FLOAT_EQ(d1.ymax, 3010.0f);
  EXPECT_EQ(info(7).file_name.trim(), "scan.3t2");
  EXPECT_EQ(info(7).file_dir.trim(), dir_);
  EXPECT_EQ(info(7).kind.trim(), "RAW");

  // Raw counts after a corrected load: nothing divided.
  open(path, false);
  ASSERT_EQ(profile_slots.nperfiles, 100);
  EXPECT_FALSE(pelv::raw_file.Efficiency_Correction);
  EXPECT_FLOAT_EQ(slot(51).y(2), 201.0f);
  EXPECT_FLOAT_EQ(slot(70).y(1), 120.0f);
  EXPECT_EQ(slot(51).title.trim(), "Detector No.      1 of scan.3t2");
}

TEST_F(TavimoreRaw, TwentyDetectorsAfterThreeProfilesAndAnEmptyScan) {
  profile_slots.nperfiles = 3;
  pelv::xspace.PresentXspace = "2theta";
  open(write("short.3t2", header(20), data(2, 20)), true);
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(profile_slots.nperfiles, 23);
  EXPECT_EQ(slot(4).title.trim(), "Detector No.      1 of short.3t2");
  EXPECT_EQ(slot(23).title.trim(), "Detector No.     20 of short.3t2");
  EXPECT_FLOAT_EQ(slot(23).x(2), 12.0f - 0.2f);
  EXPECT_FLOAT_EQ(slot(23).y(2), 220.0f / 2.0f);
  EXPECT_FLOAT_EQ(slot(23).tsample, 302.0f);

  // A complete header and no record: empty profiles with the empty ranges.
  open(write("empty.3t2", header(20)), true);
  ASSERT_EQ(profile_slots.nperfiles, 43);
  EXPECT_EQ(slot(24).npts, 0);
  EXPECT_TRUE(slot(24).x.allocated());
  EXPECT_FLOAT_EQ(slot(24).xmin, 3.4028235e38f);
  EXPECT_FLOAT_EQ(slot(24).xmax, -3.4028235e38f);
  EXPECT_FLOAT_EQ(slot(24).ymin, 3.4028235e38f);
  EXPECT_FLOAT_EQ(slot(24).ymax, -3.4028235e38f);
}

TEST_F(TavimoreRaw, FailuresLeaveTheProfileCount) {
  // A header cut before line n fails with the message of line n.
  const std::pair<int, std::string> cuts[] = {
      {1, "ERROR: Reading line #1"},
      {2, "ERROR: Reading line #2: wavelength"},
      {4, "ERROR: Reading line #4:"},
      {5, "ERROR: Reading line #5: detectors shift"},
      {6, "ERROR: Reading line #6: alpha1 divergency"},
      {7, "ERROR: Reading line #7: monitor value"},
      {8, "ERROR: Reading line #8: omega"},
      {9, "ERROR: Reading line #9: sample temperature"},
      {10, "ERROR: Reading line #10: sample owner"},
      {12, "ERROR: Reading line #12: descriptors"},
  };
  profile_slots.nperfiles = 2;
  for (const auto& [line, message] : cuts) {
    std::vector<std::string> h = header(50);
    h.resize(std::size_t(line - 1));
    open(write("cut.3t2", h), false, "answer 1\n");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + message}) << line;
    EXPECT_EQ(profile_slots.nperfiles, 2);
  }
  open(dir_ + "/absent.3t2", false, "answer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | ERROR 00: File not found"});

  // Two names: refused before the dialog.
  play("answer 1\n");
  pelv::Open_Raw_Data_File(dir_ + std::string(1, '\0') + "a.3t2" + std::string(1, '\0') + "b.3t2");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Trying to select more than one file!"});
  EXPECT_TRUE(res::script_finished());

  // Not all 20 detectors fit in the slots left: refused, no slot touched.
  const std::string path = write("twenty.3t2", header(20), data(2, 20));
  profile_slots.nperfiles = pelv::Max_Profiles - 19;
  open(path, false, "answer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The maximum number of profiles has been attained!"});
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles - 19);
  EXPECT_EQ(slot(pelv::Max_Profiles).npts, 0);
  profile_slots.nperfiles = pelv::Max_Profiles - 20;
  open(path, false);
  EXPECT_EQ(profile_slots.nperfiles, pelv::Max_Profiles);
}

TEST_F(TavimoreRaw, XspaceRefusalDropsTheWholeFile) {
  profile_slots.nperfiles = 1;
  pelv::xspace.PresentXspace = "mono";
  open(write("scan.3t2", header(20), data(2, 20)), false, "answer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Present space: Integrated Intensity, file in "
                                              "2theta,\rconversion of xspace is not permitted"});
  EXPECT_EQ(profile_slots.nperfiles, 1);
}

}  // namespace
