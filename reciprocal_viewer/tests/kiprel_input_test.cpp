// The viewer's input file and the data files it names, read from the fixtures of
// tools/gen_kiprel_fixtures.py: one table of cases, each with the error box it shows (if
// any) and what the reading leaves in the viewer state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using namespace kiprel;

class Viewer_Input : public kiprel_test::Viewer_Window {
 protected:
  // Reads the fixture case's job.cfl (or `cfl`) in a scratch copy of its folder; the error
  // boxes shown.
  std::vector<std::string> read_case(const std::string& name, const std::string& cfl = "job.cfl") {
    scratch_.reset();  // back in the start folder before the next one is entered
    scratch_ = std::make_unique<murv_test::ScratchDir>("kiprel_input", true);
    for (const auto& e : fs::directory_iterator(fs::path(KV_TEST_DATA) / "input" / name))
      fs::copy_file(e.path(), fs::current_path() / e.path().filename());
    res::play_script("answer 1\n");
    viewer.cfl_file = cfl;
    Read_Reciprocal_Cfl();
    std::vector<std::string> boxes = res::log().of("box");
    boxes.erase(boxes.begin(), boxes.begin() + std::ptrdiff_t(std::min(boxes.size(), boxes_seen_)));
    boxes_seen_ += boxes.size();
    if (boxes.empty()) res::play_script("");  // the unused answer
    return boxes;
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  std::size_t boxes_seen_ = 0;
};

std::vector<std::string> error(const std::string& text) { return {"Error Message | " + text}; }

TEST_F(Viewer_Input, FixtureTable) {
  struct Case {
    const char* name;
    std::vector<std::string> boxes;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"cell_only", {}, [] {
         EXPECT_EQ(viewer.job_title, "Only a cube");
         ASSERT_EQ(viewer.cell_count, 1);
         EXPECT_FLOAT_EQ(viewer.cells[0].cell_len[2], 7.0f);
         EXPECT_FLOAT_EQ(viewer.cells[0].cell_ang[1], 95.0f);
         EXPECT_EQ(viewer.hkl_list.nref, 0);  // the data lists keep what they had
         EXPECT_EQ(viewer.geometry, -1);
       }},
      {"four_cells", {}, [] {
         ASSERT_EQ(viewer.cell_count, 3);
         EXPECT_FLOAT_EQ(viewer.cells[0].cell_len[0], 4.0f);
         EXPECT_FLOAT_EQ(viewer.cells[1].cell_len[0], 5.0f);
         EXPECT_FLOAT_EQ(viewer.cells[2].cell_len[0], 6.0f);
       }},
      {"wave_comment", {}, [] { EXPECT_FLOAT_EQ(viewer.wavelength, 1.5406f); }},
      // The keyword reader keeps its start before a line whose numbers end in a comment,
      // so each of the three searches finds line 5 again.
      {"cell_comment_line5", {}, [] {
         ASSERT_EQ(viewer.cell_count, 3);
         for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viewer.cells[i].cell_len[0], 4.0f);
         EXPECT_EQ(viewer.space_group.number, 221);
       }},
      {"five_cell_numbers", error("Number of values for define Cell Parameters was wrong"), [] {
         EXPECT_EQ(viewer.space_group.number, 0);  // SPGR unread
         EXPECT_FLOAT_EQ(viewer.wavelength, 9.0f);  // WAVE unread: not even reset
       }},
      // Six numbers whose volume single precision cannot hold build no cell.
      {"cell_edge_1e38", error("The cell parameters describe no cell"), [] {
         EXPECT_EQ(viewer.space_group.number, 0);  // SPGR unread
         EXPECT_FLOAT_EQ(viewer.wavelength, 9.0f);
       }},
      {"title_with_wave", {}, [] { EXPECT_EQ(viewer.wavelength, 0.0f); }},
      {"hkl_ten_lines", {}, [] {
         const auto& l = viewer.hkl_list;
         ASSERT_EQ(l.nref, 10);
         EXPECT_EQ(viewer.hkl_file, "ten.hkl");
         EXPECT_EQ(l.ref(1).h, (Vec3i{1, 2, 3}));
         EXPECT_FLOAT_EQ(l.ref(1).fobs, 100.0f);
         EXPECT_FLOAT_EQ(l.ref(1).sfobs, 5.0f);
         EXPECT_EQ(l.ref(1).fcalc, 0.0f);
         EXPECT_FLOAT_EQ(l.ref(2).fobs, 100.0f);
         EXPECT_FLOAT_EQ(l.ref(2).fcalc, 90.0f);
         EXPECT_FLOAT_EQ(l.ref(2).sfobs, 5.0f);
         EXPECT_EQ(l.ref(4).h, (Vec3i{-1, 2, 0}));  // integral parts
         EXPECT_EQ(l.ref(5).h, (Vec3i{0, 0, 0}));   // the blank line: a zero reflection
         EXPECT_EQ(l.ref(5).fobs, 0.0f);
         EXPECT_EQ(l.ref(5).s, 0.0f);
       }},
      {"ref_three_numbers", error("No valid reflections information could be read for three.ref"),
       [] { EXPECT_EQ(viewer.reference_count, 0); }},
      {"ref_points", {}, [] {
         ASSERT_EQ(viewer.reference_count, 2);
         EXPECT_EQ(viewer.reference_file, "points.ref");
         EXPECT_EQ(viewer.reference_points[1].hkl, (Vec3f{0.5f, 0.5f, 0.25f}));
         EXPECT_FLOAT_EQ(viewer.reference_points[1].intensity, 20.0f);
         EXPECT_EQ(res::log().of("cursor"), (std::vector<std::string>{"0 3", "0 0"}));
       }},
      {"geometry7_no_angles", {}, [] {
         EXPECT_EQ(viewer.geometry, 7);
         EXPECT_FLOAT_EQ(viewer.wavelength, 1.0f);
       }},
      {"geometry7_angles", error("Diffractometer Geometry not defined"), [] {}},
      {"geometry1_three_numbers", error("Error reading the angles for (4C+0D)"), [] {}},
      {"geometry0_angles", {}, [] {
         ASSERT_EQ(viewer.angle_count, 1);
         const Angle_Record& a = viewer.angle_records[0];
         EXPECT_EQ(viewer.hkl_file, "a.ang");
         EXPECT_FLOAT_EQ(viewer.detector_distance, 100.0f);
         EXPECT_EQ((std::array<float, 4>{a.detector_angle, a.omega, a.chi, a.phi}),
                   (std::array<float, 4>{0, 10, 20, 30}));
       }},
      {"geometry4_angles", {}, [] {
         ASSERT_EQ(viewer.angle_count, 1);
         const Angle_Record& a = viewer.angle_records[0];
         EXPECT_EQ((std::array<float, 6>{a.detector_angle, a.nu, a.omega, a.det_x, a.det_z, a.chi}),
                   (std::array<float, 6>{30, 5, 12, 1.5f, -2.5f, 0}));
       }},
      {"two_wavelengths", error("Error reading the Wavelength"), [] {}},
      {"two_distances", error("Error reading the Distance between Detector and Sample"), [] {}},
      {"two_geometries", error("Error reading the Diffractometer Geometry"), [] {}},
      {"missing_hkl", error("Reflection file not found. Please check it!"),
       [] { EXPECT_FLOAT_EQ(viewer.wavelength, 9.0f); }},
      {"empty_hkl", error("No lines could be read for empty.hkl"), [] {}},
      {"empty_cfl", error("No lines could be read for job.cfl"), [] {}},
      {"blank_lines_only", {}, [] { EXPECT_EQ(viewer.cell_count, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    res::finish();
    res::start(kiprel_resources());
    res::bind_window_messages();
    res::open_main_window("Kiprel Program", 0, 800, 600);
    Set_Viewer_Defaults();
    boxes_seen_ = 0;
    viewer.wavelength = 9.0f;  // what an earlier reading left
    EXPECT_EQ(read_case(c.name), c.boxes);
    EXPECT_EQ(viewer.read_failed, c.boxes.empty() ? 0 : -1);
    c.check();
    scratch_.reset();
  }
}

TEST_F(Viewer_Input, MissingOrBlankInputFile) {
  EXPECT_EQ(read_case("cell_only", "nothere.cfl"), error("No lines could be read for nothere.cfl"));
  EXPECT_EQ(viewer.read_failed, -1);
  // A folder by the input file's name cannot be read either, and the box says why.
  const murv_test::ScratchDir other("kiprel_folder");
  const std::string folder = other.file("folder.cfl/", "");
  EXPECT_EQ(read_case("cell_only", folder), error("No lines could be read for " + folder + " (is a folder)"));
  EXPECT_EQ(viewer.read_failed, -1);
  // A cancelled file selector leaves the name blank: a silent failure.
  EXPECT_TRUE(read_case("cell_only", "").empty());
  EXPECT_EQ(viewer.read_failed, -1);
}

TEST_F(Viewer_Input, SuccessfulReadingClearsTheFailureFlagAndKeepsAbsentLists) {
  read_case("hkl_ten_lines");
  ASSERT_EQ(viewer.hkl_list.nref, 10);
  viewer.read_failed = -1;  // a failed estimation
  read_case("cell_only");
  EXPECT_EQ(viewer.read_failed, 0);
  EXPECT_EQ(viewer.hkl_list.nref, 10);
}

}  // namespace
