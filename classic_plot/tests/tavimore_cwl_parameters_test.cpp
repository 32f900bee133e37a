// The starting-parameter box of the constant-wavelength fit, answered by script: what it
// opens with, what OK stores (cycles, Eta0, kept and dropped peaks with their flags, the
// wavelength job), and the other three ways out.
#include <array>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

// Three peaks: item numbers of the box (1-based, as the script counts them).
constexpr int peaks = 3;
constexpr int peak_row(int k) { return 46 + 9 * (k - 1); }  // + 2 position, + 3 its flag, ...
constexpr int cycles = 75, ok = 76, cancel = 77, add = 78, keep1 = 80;

class CwlParameters : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    s.reset();
    p.eps = 1e-6f, p.alpha1 = 1.5406f, p.alpha2 = 1.5444f, p.ratio_I = 0.5f, p.IRESO = 0, p.IRF_known = false;
    p.pelvora_again = false, p.npeak = peaks, p.log_file = false, p.file_type.PELVORA = false;
    s.ain = 20, s.afin = 40;
    s.vs.pv[3] = 0.3f, s.vs.pv[4] = -0.2f, s.vs.code[3] = 1, s.vs.pv[6] = 0.7f;  // U, V, Z
    for (int k = 1; k <= peaks; ++k) pv(12 + 4 * (k - 1)) = 20.0f + 5.0f * k, pv(13 + 4 * (k - 1)) = 100.0f * k;
  }
  static float& pv(int k) { return tvm::cw_diffraction_pv().vs.pv[static_cast<std::size_t>(k - 1)]; }
  static int32_t code(int k) { return tvm::cw_diffraction_pv().vs.code[static_cast<std::size_t>(k - 1)]; }
  void run(const std::string& script) {
    it::play_script(script);
    tvm::cwl_dialog_box_pelvora_parameters();
    EXPECT_TRUE(it::script_finished());
  }
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
};

TEST_F(CwlParameters, OpensWithTheUsualFlagsAndStoresCyclesAndEta0) {
  run("type " + std::to_string(cycles) + " \"150\"\ntype 37 \"0.00001\"\nclick " + std::to_string(ok) + "\n");
  EXPECT_EQ(p.nb_item, 10 * peaks + 55);
  // Without a resolution file U and V are cleared and fixed; Z always.
  EXPECT_EQ(pv(4), 0.0f);
  EXPECT_EQ(pv(5), 0.0f);
  EXPECT_EQ(code(4), 0);
  EXPECT_EQ(pv(7), 0.0f);
  // First call, three peaks, IRESO 0: both backgrounds, W, Eta0, positions and intensities.
  const std::array<int, 11> want_global = {0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0};  // ratio, LB, RB, S_L, ... X
  const std::array<int, 11> index = {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::size_t k = 0; k < index.size(); ++k) EXPECT_EQ(code(index[k]), want_global[k]) << index[k];
  for (int k = 1; k <= peaks; ++k) {
    const int b = 12 + 4 * (k - 1);
    EXPECT_EQ(code(b), 1);
    EXPECT_EQ(code(b + 1), 1);
    EXPECT_EQ(code(b + 2), 0);
    EXPECT_EQ(code(b + 3), 0);
  }
  EXPECT_EQ(s.c.icyc, 99);
  EXPECT_FLOAT_EQ(pv(8), 0.0002f);
  EXPECT_FLOAT_EQ(pv(1), 0.5f);  // the ratio opened from ratio_I
  EXPECT_TRUE(p.pelvora_calcul);
  EXPECT_FALSE(p.add_peaks);
  EXPECT_EQ(s.jobtyp, 1);
  EXPECT_FLOAT_EQ(s.rla, 1.5444f / 1.5406f);
  EXPECT_EQ(s.bac_pos[1], 40.0f);
}

TEST_F(CwlParameters, EmptyCyclesOpenAsThirtyAndEta0OpensAsATenth) {
  run("click " + std::to_string(cancel) + "\n");
  EXPECT_EQ(s.c.icyc, 30);
  EXPECT_FLOAT_EQ(pv(8), 0.1f);
  EXPECT_FALSE(p.pelvora_calcul);
  EXPECT_FALSE(p.add_peaks);
  EXPECT_FALSE(p.load_irf_file);
}

TEST_F(CwlParameters, UntickedAndOutsidePeaksGoWithTheirFlags) {
  // Untick peak 2 and free peak 3's eta shift: peaks 1 and 3 stay, peak 3's flags and
  // picked width follow it.
  s.fwhm1[2] = 0.33f;
  run("check " + std::to_string(keep1 + 1) + " 0\ncheck " + std::to_string(peak_row(3) + 9) + " 1\nclick " +
      std::to_string(ok) + "\n");
  EXPECT_EQ(p.npeak, 2);
  EXPECT_EQ(p.pelvora_selected_point, 6);
  EXPECT_EQ(pv(16), 35.0f);
  EXPECT_EQ(pv(17), 300.0f);
  EXPECT_EQ(code(19), 1);
  EXPECT_EQ(s.fwhm1[1], 0.33f);

  // A peak exactly at the range's start is outside; wavelength 2 of 0 gives a one-line job.
  s.reset();
  s.ain = 20, s.afin = 40;
  p.npeak = peaks, p.pelvora_again = true;
  for (int k = 1; k <= peaks; ++k) pv(12 + 4 * (k - 1)) = 20.0f + 5.0f * (k - 1);
  run("type 8 \"0\"\nclick " + std::to_string(ok) + "\n");
  EXPECT_EQ(p.npeak, 2);
  EXPECT_EQ(pv(12), 25.0f);
  EXPECT_EQ(pv(16), 30.0f);
  EXPECT_EQ(s.jobtyp, 2);
  EXPECT_EQ(s.rla, 1.0f);
}

TEST_F(CwlParameters, TheUVZAndXBoxesAreReadBackUAndVOnlyWithAResolutionFile) {
  constexpr int u = 26, v = 29, z = 35, x = 41;  // their check boxes
  const std::string ticks = "check " + std::to_string(u) + " 1\ncheck " + std::to_string(v) + " 1\ncheck " +
                            std::to_string(z) + " 1\ncheck " + std::to_string(x) + " 1\n";
  run(ticks + "click " + std::to_string(ok) + "\n");
  EXPECT_EQ(code(4), 0);
  EXPECT_EQ(code(5), 0);
  EXPECT_EQ(code(7), 1);
  EXPECT_EQ(code(9), 1);
  p.IRF_known = true;
  p.npeak = peaks;
  run(ticks + "check " + std::to_string(z) + " 0\nclick " + std::to_string(ok) + "\n");
  EXPECT_EQ(code(4), 1);
  EXPECT_EQ(code(5), 1);
  EXPECT_EQ(code(7), 0);
}

TEST_F(CwlParameters, NoPeakInsideWarnsAndAddPeaksDropsTheEdits) {
  run("type 2 \"50\"\ntype 4 \"60\"\nclick " + std::to_string(ok) + "\nanswer 1\n");
  EXPECT_EQ(p.npeak, 0);  // after the warning, which the script answered

  p.npeak = peaks;
  s.ain = 20, s.afin = 40;
  run("type 2 \"21\"\nclick " + std::to_string(add) + "\n");
  EXPECT_EQ(s.ain, 20.0f);
  EXPECT_TRUE(p.add_peaks);
  EXPECT_TRUE(p.pelvora_calcul);
  EXPECT_EQ(p.npeak, peaks);
}

// A work array of the box that cannot be had: named in a message, the box not shown, nothing
// else changed.
TEST_F(CwlParameters, AWorkArrayThatCannotBeHadIsNamedAndTheBoxIsNotShown) {
  for (const char* array : {"dialog", "edit_box", "check_box"}) {
    SCOPED_TRACE(array);
    p.add_peaks = p.load_irf_file = p.pelvora_calcul = true;
    p.nb_item = 5, s.c.icyc = 0, pv(8) = 0;
    tvm::fail_allocation_of(array);
    run("answer 1\n");
    EXPECT_EQ(it::log().of("box").back(),
              std::string("Tavimore message:  |  >> Allocation problem: ") + array + " ! | style 0");
    EXPECT_TRUE(p.add_peaks && p.load_irf_file && p.pelvora_calcul);
    EXPECT_EQ(p.nb_item, 5);
    EXPECT_EQ(s.c.icyc, 0);
    EXPECT_EQ(pv(8), 0.0f);
  }
  tvm::fail_allocation_of("");
}

}  // namespace
