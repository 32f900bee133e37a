// The texts on the plot, as the recorded calls of a surface: the X legend's Greek pieces,
// the centred title, the file-name block, and the reflection labels with their merging,
// propagation-vector suffixes, position parts and heights.
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

namespace it = kit::items;
using Lines = std::vector<std::string>;

class Legends : public tvm_test::Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    p.MaxCourbes = 6, p.MaxPoints = 20, p.MaxRefl = 20;
    tvm::allocate_arrays();
    p.legend_2theta = "2 Theta (deg.)", p.legend_tof = "t.o.f. (microsec.)", p.legend_stl = "sinTheta / lambda (\xC5-1)";
    p.symbol_font = it::make_font("Symbol", 10);
    p.eps = 1e-6f;
    // The frame and the mapping: X 10..20 over 0.1..0.9, Y 0..100 over 0.9..0.1.
    p.cadre.gauche = 0.1f, p.cadre.droite = 0.9f, p.cadre.haut = 0.1f, p.cadre.bas = 0.9f;
    p.first_X = 10, p.coef_gr_X = 0.08f, p.first_y = 0, p.coef_gr_Y = 0.008f;
  }
  // The texts written, with their places.
  Lines texts(void (*draw)(tvm::Surface&)) {
    tvm::Surface s(0, true);
    draw(s);
    Lines out;
    for (const std::string& l : s.calls())
      if (l.rfind("text ", 0) == 0) out.push_back(l);
    return out;
  }
  tvm::Tavimore_params& p = tvm::tavimore_params();
};

TEST_F(Legends, XLegendPiecesAndTheTitle) {
  struct Case {
    const char* legend;
    bool modif_font;
    Lines texts;
    bool symbol;  // the Symbol font is selected
  };
  const Case cases[] = {
      {"2 Theta (deg.)", false, {"text \"2q (\xB0)\" 0.5000,0.9500 000000"}, true},
      {"2 Theta", false, {"text \"2q (\xB0)\" 0.5000,0.9500 000000"}, true},
      {"2 Theta (deg.)", true, {"text \"2q (\xB0)\" 0.5000,0.9500 000000"}, false},
      {"t.o.f. (microsec.)", false,
       {"text \"t.o.f. (\" 0.5000,0.9500 000000", "text \"m \" 0.5800,0.9500 000000", "text \"sec.)\" 0.6000,0.9500 000000"}, true},
      {"d-spacing (A)", false, {"text \"d-spacing (A)\" 0.5000,0.9500 000000"}, false},
  };
  p.legend_X.position_X = 0.5f, p.legend_X.position_Y = 0.95f;
  for (const Case& c : cases) {
    p.legend_X.text = c.legend;
    p.modif_font = c.modif_font;
    tvm::Surface s(0, true);
    tvm::display_legendes(s);
    Lines got;
    int fonts = 0;
    for (const std::string& l : s.calls()) {
      if (l.rfind("text ", 0) == 0) got.push_back(l);
      fonts += l == "font";
    }
    EXPECT_EQ(got, c.texts) << c.legend;
    // The Symbol font is selected for the Greek pieces only while the fonts are the program's.
    EXPECT_EQ(fonts > 0, c.symbol) << c.legend;
  }
  // A title at a negative position is centred, at 0 it starts at the left edge.
  p.legend_X.text = "";
  p.legend_main.text = "Quartz";  // 0.06 wide on the recording surface
  p.legend_main.position_X = -1, p.legend_main.position_Y = 0.05f;
  EXPECT_EQ(texts(tvm::display_legendes), Lines{"text \"Quartz\" 0.4700,0.0500 000000"});
  p.legend_main.position_X = 0;
  EXPECT_EQ(texts(tvm::display_legendes), Lines{"text \"Quartz\" 0.0000,0.0500 000000"});
}

TEST_F(Legends, FileNamesLeaveTheLineOfAnUnderscoreEmpty) {
  p.Npat = p.nb_pattern_to_plot = 3;
  p.first_file = 1, p.last_file = 3, p.step_file = 1;
  const char* titles[] = {"quartz.dat", "_", "corundum.dat"};
  for (int32_t i = 1; i <= 3; ++i) {
    p.trace_pattern(i) = true;
    p.data_file(i).title = titles[i - 1];
    p.set_pattern(i) = {255 * i, 1, 1.0f, 1, 1};
  }
  p.legend_filename.position_X = 0.7f, p.legend_filename.position_Y = 0.2f;
  EXPECT_EQ(texts(tvm::display_file_name), (Lines{"text \"quartz.dat\" 0.7000,0.2000 0000FF", "text \"corundum.dat\" 0.7000,0.2700 0002FD"}));
  // A refinement profile's block starts with its file name in the title's colour.
  p.file_type.RIETVELD = true;
  p.PRF_reduit = "job.prf";
  p.legend_main.color = 4;
  EXPECT_EQ(texts(tvm::display_file_name).front(), "text \"job.prf:\" 0.6750,0.1650 000004");
}

TEST_F(Legends, ReflectionLabelsMergeAndCarryTheirSuffixes) {
  // A refinement profile: pattern 1 observed, 4 reflections.
  p.prof_fit_type.Korvalin = true;
  p.Npat = p.nb_pattern_to_plot = 4;
  p.num_file_on_screen = 1;
  for (int32_t k = 1; k <= 4; ++k) p.trace_pattern(k) = true;
  p.longueur_d_onde(1) = 1.5406f;
  p.nombre_de_points(1) = p.nombre_de_points(2) = 6;
  for (int32_t i = 1; i <= 6; ++i) p.X(i, 1) = p.X(i, 2) = 10.0f + 2.0f * float(i - 1), p.Y(i, 1) = 50, p.Y(i, 2) = 40;
  p.Y(3, 1) = 200;  // above the frame's top: the label goes to 1.2 x top
  struct R {
    float x;
    int32_t phase, wave, vk;
    const char* hkl;
  };
  const R refl[] = {{11.0f, 1, 1, 0, "(  1  0  0)"}, {11.000001f, 1, 1, 0, "(  0  1  0)"}, {12.0f, 1, 2, 0, "(  1  0  0)"},
                    {15.0f, 2, 1, 12, "(  1  1  1)"}, {17.0f, 1, 1, 3, "(  2  0  0)"}};
  p.nombre_de_points(4) = 5;
  for (int32_t j = 1; j <= 5; ++j) {
    const R& r = refl[j - 1];
    p.X(j, 4) = r.x;
    p.H_ref(j).i_phase = r.phase, p.H_ref(j).i_wave = r.wave, p.H_ref(j).i_vk = r.vk, p.H_ref(j).hkl = r.hkl;
  }
  p.write_indices_reflexion(1) = p.write_indices_reflexion(2) = true;
  p.indices_hkl.write = true;
  p.indices_hkl.color = 7;
  EXPECT_EQ(texts(tvm::display_reflexion_text),
            (Lines{"text \"(  1  0  0)  (  0  1  0)\" 0.1700,0.4750 000007", "text \"(  1  1  1) + k12\" 0.4900,0.0950 000007",
                   "text \"(  2  0  0) + k3\" 0.6500,0.0950 000007"}));

  // The reduced labelling: every phase and wavelength, the label above the higher of the
  // two curves even beyond the frame's top.
  p.write_indices_reflexion(2) = false;
  EXPECT_EQ(texts(tvm::display_indices),
            (Lines{"text \"(  1  0  0)  (  0  1  0)\" 0.1700,0.4750 000007", "text \"(  1  0  0)\" 0.2500,-0.7250 000007",
                   "text \"(  1  1  1) + k12\" 0.4900,0.4750 000007", "text \"(  2  0  0) + k3\" 0.6500,0.4750 000007"}));
  p.write_indices_reflexion(2) = true;

  // Positions with their d-spacings; in Q space the position alone.
  p.indices_hkl.write = false;
  p.write_position = true;
  p.write_position_reflexion(1) = p.write_d_reflexion(1) = true;
  p.X_space = 1;
  Lines got = texts(tvm::display_reflexion_text);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "text \"     11.0000 [d = 8.0369 A]\" 0.1700,0.4750 000007");
  p.X_space = 2;
  got = texts(tvm::display_reflexion_text);
  EXPECT_EQ(got.front(), "text \"     11.0000\" 0.1700,0.4750 000007");
}

}  // namespace

namespace {

// The cursor read-out: data values from portions, the status fields by Y scale.
TEST_F(Legends, TheReadOutFollowsTheYScale) {
  p.last_X = 20, p.last_y = 100;
  p.nb_status_in_status_bar = 6;
  it::StatusBar& bar = tvm::menu_module().status_bar;
  struct Case {
    bool linear, sqrt, log, q2;
    const char* y;
  };
  // The cursor at X = 15 (portion 0.5), Y = 4 (portion 0.868).
  const Case cases[] = {
      {true, false, false, false, "Y =   4.0000    "},
      {false, false, true, false, "Y =   4.0000     / I =   54.598    "},
      {false, true, false, false, "Y =   4.0000     / I =   16.000    "},
      {false, false, false, true, "Y =   4.0000     / I =   16.000    "},  // I.Q**2: the last text stays
  };
  for (const Case& c : cases) {
    p.scale_Y = {c.linear, c.sqrt, c.log, c.q2};
    tvm::affichage_coordonnees(0.5f, 0.868f);
    EXPECT_EQ(bar[4].text, "X =     15.00000");
    EXPECT_EQ(bar[5].text, c.y);
  }
  // Left of the frame: the bare labels.
  tvm::affichage_coordonnees(0.05f, 0.5f);
  EXPECT_EQ(bar[4].text, "X = ");
  EXPECT_EQ(bar[5].text, "Y = ");
  // The conversions: Y portions are kept inside the frame; values are not.
  float v = 0;
  tvm::get_coord_pixel("Y", 200.0f, v);
  EXPECT_FLOAT_EQ(v, 0.1f);
  tvm::get_position_curseur("Y", 0.05f, v);
  EXPECT_NEAR(v, 106.25f, 1e-3);
  tvm::get_coord_pixel("X", 15.0f, v);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // On the plot: the numbers joined to their labels.
  p.scale_Y = {false, false, true, false};
  tvm::Surface s(0, true);
  tvm::affichage_coordonnees_point(s, 0.5f, 0.868f);
  EXPECT_EQ(s.calls().front(), "text \"X = 15.00000\" 0.1250,0.1250 000000");
  EXPECT_EQ(bar[5].text, "Y = 4.0000 / I = 54.598");
}

}  // namespace
