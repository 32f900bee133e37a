// The HKL generation's dialogs under scripts: every refusal of the set-up, the cell fields and
// trackbars each crystal system lets vary, a cubic a trackbar that carries b and c while the
// marks follow, the "Fine" boxes, and Stop, Change and Close.
#include <cmath>

#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/hklgen/pelv_hklgen.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using kit::FieldState;
using kit::MsgKind;

constexpr double Lambda = 1.5406;

class HklGen_Dialog_Test : public pelv_test::Root_Window_Test {
 protected:
  // A flat 2theta profile of 10..120 degrees with its wavelength, shown whole.
  void SetUp() override {
    Root_Window_Test::SetUp();
    murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
    murv::Allocate_Diffraction_Pattern(p, 111);
    p.scattering_variable = "2theta";
    for (int32_t i = 1; i <= 111; ++i) p.x(i) = float(i + 9), p.y(i) = 100;
    p.npts = 111, p.xmin = 10, p.xmax = 120, p.ymin = 100, p.ymax = 100;
    p.lambda1 = float(Lambda);
    profile_slots.Profiles_Info(1).file_name = "al.dat";
    profile_slots.nperfiles = 1;
    ASSERT_TRUE(Plot_ReMake_State());
    xspace.PresentXspace = "2theta";
    graphics_state.PlotXmin = 10, graphics_state.PlotXmax = 120;
    graphics_state.PlotYmin = 0, graphics_state.PlotYmax = 200;
  }
  // The set-up answered with `symbol` and OK, then dialog 156 open.
  static void open(const std::string& symbol) {
    play("type 1424 \"" + symbol + "\"\nclick 1\n");
    HKL_Gen_Command();
    ASSERT_TRUE(hklgen.hklgen_open) << symbol;
  }
  // The script played through the program's loop: dialog 156's messages go to its handler.
  static void serve(const std::string& script) {
    play(script);
    auto hand = [](const kit::Message& m) {
      main_loop.msg_record = m;
      if (m.win == HklGen_Dialog) HKL_Gen_Handler();
    };
    while (!res::script_finished()) hand(res::wait_message());
    for (kit::Message m; res::poll_message(m);) hand(m);
  }
  // The states of the fields, one digit each: 0 disabled, 1 enabled, 2 read-only.
  static std::string states(const std::vector<int32_t>& fields) {
    res::select_dialog(HklGen_Dialog);
    std::string s;
    for (const int32_t f : fields) s += char('0' + int(res::get_state(f)));
    return s;
  }
  static std::vector<float> positions() {
    std::vector<float> x;
    for (const auto& m : calc_lists.hklgen) x.push_back(m[0]);
    return x;
  }
};

const std::vector<int32_t> Fields{1423, 1425, 1427, 1429, 1432, 1433};
const std::vector<int32_t> Fields_B_To_Gamma{1425, 1427, 1429, 1432, 1433};
const std::vector<int32_t> Trackbars{1426, 1428, 1430, 1431, 1434, 1436};
const std::vector<int32_t> Start_Stop_Change{1437, 1438, 1441};

TEST_F(HklGen_Dialog_Test, EveryRefusalOfTheSetUpHasItsMessage) {
  struct Case {
    const char* xspace;
    std::string script, message;
  };
  const Case cases[] = {
      {"----", "", "xspace not permitted for this operation"},
      {"2theta", "click 2\n", "Cancelled"},
      {"2theta", "close\n", "Cancelled"},
      {"2theta", "type 1421 \"0\"\nclick 1\n", "Bad wavelength"},
      {"TOF", "type 1422 \"-3\"\ntype 1435 \"0\"\nclick 1\n", "Error: if dtt2=0 then dtt1 must be > 0"},
      {"2theta", "type 1424 \" \"\nclick 1\n", "Empty SPGR field"},
      {"2theta", "type 1424 \"Q 9 z\"\ntype 1421 \"1.2\"\nclick 1\n", "Bad SPGR, unknow CrystalSys"},
  };
  for (const Case& c : cases) {
    xspace.PresentXspace = c.xspace;
    play(c.script);
    bool error = false;
    std::string message;
    HKL_Gen_Open(error, message);
    EXPECT_TRUE(error) << c.message;
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(res::dialog_loaded(157)) << c.message;
  }
  // A refused symbol keeps the group, while the wavelength that passed its test stays stored.
  EXPECT_EQ(hklgen.hklgen_spgr.trim(), "P b m n");
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).lambda1, 1.2f);
}

TEST_F(HklGen_Dialog_Test, SetUpStoresTheGroupAndTheConstantsOfTheXspace) {
  xspace.PresentXspace = "TOF";
  play("type 1424 \"f m -3 m\"\ntype 1422 \"5000\"\ntype 1435 \"2.5\"\nclick 1\n");
  bool error = true;
  std::string message;
  HKL_Gen_Open(error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(hklgen.hklgen_spgr.trim(), "F m -3 m");
  EXPECT_EQ(hklgen.hklgen_crystal_system.trim(), "Cubic");
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).lambda1, 5000);
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).lambda2, 2.5f);

  // In d-space nothing can be typed but the group; the 2theta wavelength is shown.
  xspace.PresentXspace = "d-space";
  profile_slots.Profiles(1).lambda1 = 1.5406f;
  play("click 1\n");
  HKL_Gen_Open(error, message);
  EXPECT_FALSE(error);
  EXPECT_EQ(profile_slots.Profiles(1).lambda1, 1.5406f);
}

TEST_F(HklGen_Dialog_Test, FieldsAndTrackbarsFollowTheCrystalSystem) {
  struct Case {
    const char* symbol;
    const char* system;
    const char* fields_b_to_gamma;  // stopped: 1 typed, 2 read-only
    const char* trackbars;          // running: 1 moves, 2 read-only
  };
  const Case cases[] = {
      {"P 1", "Triclinic", "11111", "111111"},      {"P 1 2/m 1", "Monoclinic", "11212", "111212"},
      {"P b m n", "Orthorhombic", "11222", "111222"}, {"P 4/m m m", "Tetragonal", "21222", "121222"},
      {"P -3 m 1", "Trigonal", "21222", "121222"},    {"P 6/m m m", "Hexagonal", "21222", "121222"},
      {"F m -3 m", "Cubic", "22222", "122222"},
  };
  for (const Case& c : cases) {
    hklgen.hklgen_cell = {4, 5, 6, 80, 100, 110};
    open(c.symbol);
    EXPECT_EQ(hklgen.hklgen_crystal_system.trim(), c.system);
    EXPECT_EQ(states(Fields_B_To_Gamma), c.fields_b_to_gamma) << c.system;
    EXPECT_EQ(states(Trackbars), "000000") << c.system;
    EXPECT_EQ(states(Start_Stop_Change), "101") << c.system;
    serve("click 1437\n");
    ASSERT_GT(hklgen.hklgen_nref, 0) << c.system;
    EXPECT_EQ(states(Trackbars), c.trackbars) << c.system;
    EXPECT_EQ(states(Fields), "222222") << c.system;
    EXPECT_EQ(states(Start_Stop_Change), "010") << c.system;
    serve("click 1438\nclick 2\n");
  }
  // The tied values were fixed by the last system's rule.
  EXPECT_EQ(hklgen.hklgen_cell, (std::array<float, 6>{4, 4, 4, 90, 90, 90}));
}

TEST_F(HklGen_Dialog_Test, CubicATrackbarCarriesBAndCAndTheMarksFollow) {
  hklgen.hklgen_cell = {4.05f, 4.05f, 4.05f, 90, 90, 90};
  open("F m -3 m");
  EXPECT_EQ(Graphic_Mode(), "calculation");
  serve("click 1437\n");
  // Between 10 and 120 degrees: 111 to 420 at 1.5406 A.
  ASSERT_EQ(hklgen.hklgen_nref, 8);
  EXPECT_EQ(hklgen.hklgen_label[0].trim(), " 1 1 1");
  const std::vector<float> start = positions();
  for (const int32_t p : {20, -20}) {
    serve("spin 1426 " + std::to_string(p) + "\n");
    const double a = 4.05 * (p / 200.0 + 1);
    res::select_dialog(HklGen_Dialog);
    for (const int32_t t : {1428, 1430}) EXPECT_EQ(res::get_value(t), p);
    for (const int32_t f : {1423, 1425, 1427}) EXPECT_NEAR(res::get_real(f), a, 5e-4) << p;
    // 111 moves to 2 asin(lambda sqrt(3) / (2a)).
    EXPECT_NEAR(positions()[0], 2 * std::asin(Lambda * std::sqrt(3.0) / (2 * a)) * 180 / M_PI, 2e-3) << p;
  }
  EXPECT_NE(positions()[0], start[0]);
  // Stop keeps the marks; Close returns to "single".
  const std::vector<float> moved = positions();
  serve("click 1438\n");
  EXPECT_EQ(positions(), moved);
  EXPECT_EQ(states({1426, 1423}), "01");
  serve("click 2\n");
  EXPECT_FALSE(hklgen.hklgen_open);
  EXPECT_FALSE(res::dialog_loaded(HklGen_Dialog));
  EXPECT_EQ(Graphic_Mode(), "single");
  EXPECT_EQ(positions(), moved);
}

TEST_F(HklGen_Dialog_Test, FineBoxChangesOnlyItsOwnDivisorAndLabels) {
  hklgen.hklgen_cell = {4, 5, 6, 80, 100, 110};
  open("P 1");
  serve("click 1437\nspin 1436 100\ncheck 1512\n");
  EXPECT_EQ(hklgen.hklgen_divisor, (std::array<float, 6>{200, 200, 200, 200, 200, 2000}));
  res::select_dialog(HklGen_Dialog);
  EXPECT_EQ(res::get_text(1517), "-5%");
  EXPECT_EQ(res::get_text(1519), "+5%");
  EXPECT_EQ(res::get_text(1513), "-50%");
  EXPECT_EQ(res::get_value(1436), 0);
  // gamma went to 165 at +100 and is now the base: +100 adds 5 %.
  serve("spin 1436 100\n");
  EXPECT_NEAR(hklgen.hklgen_cell[5], 165 * 1.05, 1e-3);
  serve("check 1507\ncheck 1507\n");
  EXPECT_EQ(hklgen.hklgen_divisor[0], 200);
  res::select_dialog(HklGen_Dialog);
  EXPECT_EQ(res::get_text(1513), "-50%");
}

TEST_F(HklGen_Dialog_Test, RefusedStartAndChangeKeepTheMarks) {
  hklgen.hklgen_cell = {4.05f, 4.05f, 4.05f, 90, 90, 90};
  open("F m -3 m");
  serve("click 1437\nclick 1438\n");
  const std::vector<float> marks = positions();
  ASSERT_FALSE(marks.empty());
  // A cell of 0 is refused with its box; a Change to a hexagonal group recomputes nothing.
  serve("type 1423 \"0\"\nclick 1437\nanswer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Wrong cell parameters"});
  EXPECT_EQ(positions(), marks);
  serve("click 1441\ntype 1424 \"P 63/m m c\"\nclick 1\n");
  EXPECT_EQ(hklgen.hklgen_crystal_system.trim(), "Hexagonal");
  res::select_dialog(HklGen_Dialog);
  EXPECT_EQ(res::get_text(1439), "P 63/m m c");
  EXPECT_NEAR(res::get_real(1433), 120, 1e-3);
  EXPECT_EQ(positions(), marks);
  // A second command keeps the open dialog and its marks.
  play("click 1\n");
  HKL_Gen_Command();
  EXPECT_EQ(positions(), marks);
}

}  // namespace
