// The crystallographic tools run headless through their commands with scripted answers, in
// a scratch folder as the current directory: the reflection lists against cctbx and the
// gfortran layouts, the group list against cctbx, the space-group window, the resolution
// curves against gfortran and scipy, the resolution-file reader, the molecular-weight
// calculator against periodictable and the volume calculator against gemmi.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "classic_plot/shell/menus.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/irf_state.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_vol.h"
#include "classic_plot/processing/w8_atom.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/processing/lsg_mod.h"
#include "classic_plot/processing/weight_module.h"
#include "classic_plot/records/dialog_state.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string data(const std::string& name) { return slurp(KV_TEST_DATA + "/processing/" + name); }
// The rows of a committed reference table, comments left out, split at tabs.
std::vector<Lines> table(const std::string& name) {
  std::vector<Lines> rows;
  for (const std::string& l : lines_of(data(name))) {
    if (l.empty() || l[0] == '#') continue;
    Lines cols;
    std::size_t at = 0;
    for (std::size_t tab; (tab = l.find('\t', at)) != std::string::npos; at = tab + 1) cols.push_back(l.substr(at, tab - at));
    cols.push_back(l.substr(at));
    rows.push_back(cols);
  }
  return rows;
}

class Processing : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::hkl_gen_module().reset();
    tvm::list_space_groups_module().reset();
    tvm::resolution_state().reset();
    tvm::cw_diffraction_pv().reset();
    tvm::tof_fit_params().reset();
    tvm::dialog_state().reset();  // each dialog built afresh, as in a new run
    tvm::set_redraw_hook(tvm::dessin);
    // The store as the start sequence leaves it, without a settings file.
    p.MaxCourbes = 8, p.MaxPoints = 2000, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm::definition_couleurs();
    tvm_test::record_redraws();
    tvm_test::clear_recorded_calls();
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    it::play_script("");
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    Tavimore::TearDown();
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }
  static Lines window_lines(int32_t w) { return lines_of(it::text_window_contents(w)); }
  static bool exists(const std::string& f) { return std::filesystem::exists(f); }
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }

  // The hkl dialog: typed fields (item, text), the group chosen, OK, then the report box.
  void hkl_dialog(const std::vector<std::pair<int, std::string>>& typed, int group, bool report = true) {
    std::string s;
    for (const auto& [item, text] : typed) s += "type " + std::to_string(item) + " " + quoted(text) + "\n";
    if (group > 0) s += "select 22 " + std::to_string(group) + "\n";
    s += "click 23\n";
    if (report) s += "answer 1\n";
    script(s);
    tvm::rw_control(1006, 0, 0, 0);
    done();
  }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_processing"};
  std::filesystem::path before;
};

// --- the group list --------------------------------------------------------------------

TEST_F(Processing, EverySymbolOfTheListBuildsItsGroupWithCctbxsOrder) {
  tvm::definition_space_groups();
  const auto rows = table("space_groups_reference.tsv");
  ASSERT_EQ(rows.size(), 230u);
  for (const Lines& r : rows) {
    const int k = std::stoi(r[0]);
    const std::string symbol = tvm::list_space_groups_module().list_space_groups[k - 1].trim();
    EXPECT_EQ(symbol, r[1]);
    murv::Space_Group g;
    murv::Set_SpaceGroup(symbol, g);
    EXPECT_EQ(g.number, k) << symbol;
    EXPECT_EQ(g.multiplicity, std::stoi(r[2])) << symbol;
  }
  // The rows printed in the description of the list.
  const std::map<int, std::string> printed = {{1, "P 1"},     {2, "P -1"},     {14, "P 21/C"},  {39, "A B M 2"},
                                              {41, "A B A 2"}, {64, "C M C A"}, {67, "C M M A"}, {68, "C C C A"},
                                              {81, "P -4"},    {148, "R -3"},   {200, "P M 3"},  {221, "P M 3 M"},
                                              {227, "F D 3 M"}, {230, "I A 3 D"}};
  for (const auto& [k, s] : printed) EXPECT_EQ(tvm::list_space_groups_module().list_space_groups[k - 1].trim(), s);
}

// --- reflection lists ------------------------------------------------------------------

TEST_F(Processing, FccListIsByteExactAndReported) {
  hkl_dialog({{4, "4"}, {6, "4"}, {8, "4"}, {16, "1.540598"}}, 225);
  EXPECT_EQ(slurp("gen_hkl.out"), data("gen_hkl_out.golden"));
  EXPECT_EQ(slurp("gen_hkl_out.txt"), data("gen_hkl_out_txt.golden"));
  const std::string out = (std::filesystem::current_path() / "gen_hkl.out").string();
  const std::string txt = (std::filesystem::current_path() / "gen_hkl_out.txt").string();
  EXPECT_EQ(boxes().back(), "Tavimore message: | hkl list stored in the " + out + " and " + txt + " file | style 0");
  const auto& m = tvm::hkl_gen_module();
  EXPECT_EQ(window_lines(m.hkl_window), lines_of(data("gen_hkl_out.golden")));
  EXPECT_EQ(m.hkl_spg.number, 225);
  EXPECT_EQ(m.hkl_spg_symbol.str(), " F M 3 M            ");
  EXPECT_EQ(m.hkl_nref, 9);
}

TEST_F(Processing, ListsEqualCctbxInThreeSystems) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> typed;
    int group;
  };
  const Case cases[] = {
      {"fm3m", {{4, "4"}, {16, "1.540598"}}, 225},
      {"p21c", {{4, "5.1"}, {6, "6.2"}, {8, "7.3"}, {12, "101.5"}, {16, "1.540598"}}, 14},
      {"p63mmc", {{4, "3.2"}, {8, "5.2"}, {16, "1.540598"}}, 194},
  };
  std::multimap<std::string, std::pair<double, int>> expected;
  for (const Lines& r : table("hkl_reference.tsv")) expected.emplace(r[0], std::pair{std::stod(r[1]), std::stoi(r[2])});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hkl_dialog(c.typed, c.group);
    std::vector<std::pair<double, int>> got;
    const Lines lines = lines_of(slurp("gen_hkl.out"));
    for (std::size_t i = 15; i < lines.size(); ++i)
      got.emplace_back(std::stod(lines[i].substr(31, 8)), std::stoi(lines[i].substr(19, 6)));
    std::sort(got.begin(), got.end());
    auto [first, last] = expected.equal_range(c.name);
    std::vector<std::pair<double, int>> want;
    for (auto e = first; e != last; ++e) want.emplace_back(std::round(e->second.first * 1e5) / 1e5, e->second.second);
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1.01e-5) << i;  // one unit of the 5th decimal
      EXPECT_EQ(got[i].second, want[i].second) << i;
    }
  }
}

TEST_F(Processing, ListDefaultsMetricAndLimits) {
  // First use: the dialog's defaults, written back into the file by OK at once.
  p.unit_cell.param = {};
  hkl_dialog({}, 0);
  Lines l = lines_of(slurp("gen_hkl.out"));
  EXPECT_EQ(l[4], " Wavelength:     1.54060");
  EXPECT_EQ(l[5], " 2theta_min:     0.00000");
  EXPECT_EQ(l[6], " 2theta_max:   180.00000");
  EXPECT_EQ(l[7], " Space group:  P 1                ");
  EXPECT_EQ(l[8], " Cell parameters:   10.00000  10.00000  10.00000");
  EXPECT_EQ(l[9], " Cell angles:       90.00000  90.00000  90.00000");
  // A cubic group computes the cubic metric; unit_cell keeps what was typed.
  hkl_dialog({{4, "4"}, {6, "5"}, {8, "6"}, {10, "80"}}, 225);
  l = lines_of(slurp("gen_hkl.out"));
  EXPECT_EQ(l[8], " Cell parameters:    4.00000   4.00000   4.00000");
  EXPECT_EQ(l[9], " Cell angles:       90.00000  90.00000  90.00000");
  EXPECT_EQ(p.unit_cell.param, (std::array<float, 6>{4, 5, 6, 80, 90, 90}));
  EXPECT_EQ(tvm::hkl_gen_module().hkl_cell, (std::array<float, 3>{4, 4, 4}));
  // Reversed limits give the whole range.
  hkl_dialog({{18, "60"}, {20, "30"}}, 0);
  l = lines_of(slurp("gen_hkl.out"));
  EXPECT_EQ(l[5], " 2theta_min:     0.00000");
  EXPECT_EQ(l[6], " 2theta_max:   180.00000");
}

TEST_F(Processing, ListRefusalsWriteNothing) {
  // A blank b, with OK; then Cancel; then angles that close no cell.
  script("type 6 \"\"\nclick 23\n");
  tvm::rw_control(1006, 0, 0, 0);
  script("click 24\n");
  tvm::rw_control(1006, 0, 0, 0);
  done();
  EXPECT_FALSE(exists("gen_hkl.out"));
  EXPECT_TRUE(boxes().empty());
  hkl_dialog({{10, "150"}, {12, "150"}, {14, "150"}}, 1);
  EXPECT_FALSE(exists("gen_hkl.out"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("cannot set a unit cell"), std::string::npos) << boxes()[0];
}

TEST_F(Processing, TwoThetaOfAReflection) {
  const struct {
    float s, lambda, tth;
  } cases[] = {{0.21651f, 1.540598f, 38.969f}, {0.5f, 2.0f, 180.0f}, {0.7f, 1.540598f, 180.0f}, {0.0f, 1.5f, 0.0f}};
  for (const auto& c : cases) {
    float tth = -1;
    tvm::calcul_2theta(c.s, c.lambda, tth);
    EXPECT_NEAR(tth, c.tth, 5e-4) << c.s;
  }
}

// --- the space-group window ------------------------------------------------------------

TEST_F(Processing, ControlFileGroupWithNoneBuiltShowsNothing) {
  tvm::rw_control(1004, 0, 0, 0);
  EXPECT_TRUE(it::log().of("window").empty());
  EXPECT_FALSE(exists("sg.out"));
}

TEST_F(Processing, SpaceGroupDialogueShowsEachGroupAndCleansUp) {
  // 225 with blanks and text past the 20th character (cut away), a symbol the library
  // refuses, another group, then an empty line.
  script("answer \"225                 garbage\"\nanswer \"999\"\nanswer 1\nanswer \"P 21/c\"\nanswer \"\"\n");
  tvm::rw_control(1005, 0, 0, 0);
  done();
  EXPECT_FALSE(exists("sg.out"));
  EXPECT_EQ(it::log().of("window"),
            (Lines{"open Space group infos (sg.out): ", "open Space group infos (sg.out): ",
                   "close Space group infos (sg.out): ", "open Space group infos (sg.out): ",
                   "close Space group infos (sg.out): ", "close Space group infos (sg.out): "}));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(it::log().of("line").size(), 4u);
  // The group typed last is the control-file command's group; its file stays.
  EXPECT_EQ(tvm::hkl_gen_module().hkl_spg.number, 14);
  tvm::rw_control(1004, 0, 0, 0);
  EXPECT_TRUE(exists("sg.out"));
  EXPECT_EQ(it::log().of("window").back(), "open PCR space group infos: ");
  const Lines out = window_lines(p.sg_infos_output_window);
  EXPECT_NE(std::find(out.begin(), out.end(), " => Hermann-Mauguin Symbol: P 21/c"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " => List of all Symmetry Operators and Symmetry Symbols"), out.end());
  EXPECT_NE(slurp("sg.out").find(" =>  Number of Space group:  14"), std::string::npos);
}

TEST_F(Processing, SpaceGroupDialogueLeavesTheUsersSgOut) {
  // A user's sg.out through a dialogue ended before any group and one with a group typed: the
  // dialogue's file is its own, elsewhere, and it goes at the dialogue's end.
  { std::ofstream("sg.out") << "the user's notes\n"; }
  for (const char* steps : {"answer \"\"\n", "answer \"P 21/c\"\nanswer \"\"\n"}) {
    SCOPED_TRACE(steps);
    script(steps);
    tvm::rw_control(1005, 0, 0, 0);
    done();
    EXPECT_EQ(slurp("sg.out"), "the user's notes\n");
  }
  EXPECT_EQ(it::log().of("window").back(), "close Space group infos (sg.out): ");
}

// --- resolution curves -----------------------------------------------------------------

class Resolution : public Processing {
 protected:
  // The answers of the Caglioti dialog: U, V, W, Z and the range typed, then OK (or Cancel).
  std::string caglioti_answers() const {
    std::string s;
    for (std::size_t k = 0; k < 4; ++k) s += "type " + std::to_string(4 + 2 * k) + " " + quoted(terms[k]) + "\n";
    return s + "type 12 " + quoted(range[0]) + "\ntype 14 " + quoted(range[1]) + "\n" +
           (accept ? "click 15\n" : "click 16\n");
  }
  // The answers of the HG/HL dialog: its six terms and the range, then OK.
  std::string hg_hl_answers() const {
    static constexpr std::array<const char*, 6> hg_hl = {"0.02", "-0.03", "0.015", "0.01", "0.02", "0.005"};
    std::string s;
    for (std::size_t k = 0; k < 6; ++k) s += "type " + std::to_string(5 + 2 * k) + " " + quoted(hg_hl[k]) + "\n";
    return s + "type 17 " + quoted(range[0]) + "\ntype 19 " + quoted(range[1]) + "\nclick 20\n";
  }
  // How many times the resolution dialogs were opened.
  static int asked() {
    int n = 0;
    for (const std::string& d : it::log().of("dialog"))
      if (d.rfind("open Instrumental resolution", 0) == 0) ++n;
    return n;
  }
  std::array<std::string, 2> range{"10.5", "150.7"};
  std::array<std::string, 4> terms{"0.0146", "-0.0201", "0.0129", "0.0025"};
  bool accept = true;
};

TEST_F(Resolution, CagliotiFileIsByteExactAndLoadsAsACurve) {
  tvm::menu_definition();
  tvm_test::mark_menus_unrefreshed();
  script(caglioti_answers() + "answer 1\n");
  tvm::rw_control(623, 0, 0, 0);
  done();
  EXPECT_EQ(slurp("caglioti.xy"), data("caglioti_xy.golden"));
  EXPECT_EQ(boxes(), Lines{"Tavimore message: | Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" "
                           "file | style 0"});
  EXPECT_TRUE(p.caglioti_IRF);
  EXPECT_EQ(p.Npat, 1);
  EXPECT_EQ(p.nombre_de_points(1), 141);
  EXPECT_FLOAT_EQ(p.X(141, 1), 150.0f);
  const Lines calls = tvm_test::recorded_calls();
  ASSERT_GE(calls.size(), 1u);
  EXPECT_EQ(calls.back(), "dessin()");
  EXPECT_TRUE(tvm_test::menus_refreshed());
}

TEST_F(Resolution, CagliotiZeroTermsAndNegativeSquare) {
  // Four zero terms: the dialog puts 0.05 in W, a constant width of its square root.
  terms = {"0", "0", "0", "0"};
  script(caglioti_answers() + "answer 1\n");
  tvm::fwhm_calculation();
  EXPECT_FLOAT_EQ(p.my_W, 0.05f);
  for (const std::string& l : lines_of(slurp("caglioti.xy"))) {
    if (l[0] != '!') {
      EXPECT_EQ(l.substr(8), "  0.2236");
    }
  }
  // A negative square: one message, one stop line; the file is still loaded, and the
  // pattern reader reports the stop line.
  terms = {"0", "0", "-0.01", "0"};
  const std::size_t before = boxes().size();
  script(caglioti_answers() + "answer 1\nanswer 1\nanswer 1\n");
  tvm::fwhm_calculation();
  done();
  const Lines l = lines_of(slurp("caglioti.xy"));
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3], "  10.00 problem");
  const Lines b = boxes();
  ASSERT_EQ(b.size(), before + 3);
  EXPECT_EQ(b[before], "Tavimore message: | ! Square of HG negative: check U,V,W parameters ! | style 0");
  EXPECT_EQ(b[before + 2].rfind("Tavimore message: ERROR in file caglioti.xy", 0), 0u) << b[before + 2];
}

TEST_F(Resolution, IrfFilesAreByteExactAndLoadInOrder) {
  script(hg_hl_answers() + "answer 1\n");
  tvm::rw_control(624, 0, 0, 0);
  done();
  EXPECT_EQ(p.IRESO, 1);
  for (const char* f : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) {
    std::string golden = f;
    golden.replace(golden.find('.'), 1, "_");
    EXPECT_EQ(slurp(f), data(golden + ".golden")) << f;
  }
  EXPECT_TRUE(p.NPROF7_IRF && p.IRF_known);
  EXPECT_EQ(p.Npat, 3);
  EXPECT_EQ(p.data_file(3).title.trim(), "IRF_Hpv.xy");
}

TEST_F(Resolution, DiffractometerKeepsTheAcceptedRangeAndCancelDoesNothing) {
  p.my_diffracto(1) = 3;
  accept = false;
  p.click_on_ok = true;  // left by an unrelated dialog: not taken for an answer
  script(caglioti_answers());
  tvm::fwhm_calculation();
  EXPECT_EQ(asked(), 1);
  EXPECT_FALSE(exists("caglioti.xy"));
  accept = true;
  range = {"20.0", "22.0"};
  script(caglioti_answers() + "answer 1\nanswer 1\n");
  tvm::fwhm_calculation();
  tvm::fwhm_calculation();  // no dialog: the kept range
  done();
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(lines_of(slurp("caglioti.xy")).size(), 6u);
}

TEST_F(Resolution, WidthsAtOneAngle) {
  // IRESO -1 with no eta terms: a Gaussian peak.
  p.IRESO = -1;
  p.my_U = 0.02f, p.my_V = -0.03f, p.my_W = 0.015f, p.my_X = p.my_Y = p.my_Z = 0;
  for (float tt : {10.0f, 60.0f, 140.0f}) {
    float hg = 0, hl = 1;
    tvm::calcul_hg_hl(tt, hg, hl);
    const float theta = 0.5f * tt * 3.14159265f / 180.0f;
    const float t = std::tan(theta);
    EXPECT_EQ(hl, 0.0f);
    EXPECT_NEAR(hg, std::sqrt(0.02f * t * t - 0.03f * t + 0.015f), 1e-5) << tt;
  }
  EXPECT_TRUE(boxes().empty());
  // A negative square: the message and HG -0.1, HL unchanged.
  p.my_W = -1;
  script("answer 1\n");
  float hg = 0, hl = 7;
  tvm::calcul_hg_hl(30, hg, hl);
  EXPECT_EQ(hg, -0.1f);
  EXPECT_EQ(hl, 7.0f);
  EXPECT_EQ(boxes().back(), "Tavimore message: | ! Square of H negative: check your U,V,W parameters ! | style 0");
  // Breadths: no Lorentzian part leaves the Gaussian one.
  float beta = 0;
  tvm::calcul_beta(0.25f, 0.0f, beta);
  EXPECT_FLOAT_EQ(beta, 0.25f);
  // The TCH total width is close to the numerical FWHM of the Voigt profile (scipy).
  for (const Lines& r : table("reference_values.tsv")) {
    if (r[0] != "voigt_fwhm") continue;
    const double h = tvm::tch_fwhm(std::stof(r[1]), std::stof(r[2]));
    EXPECT_NEAR(h / std::stod(r[3]), 1.0, 0.01) << r[1] << " " << r[2];
  }
}

// --- the resolution-file reader --------------------------------------------------------

class IrfReader : public Processing {
 protected:
  // Writes the file, reads it with the kind and data space given; the boxes shown.
  Lines read(const std::string& text, int32_t ireso, bool tof = false, bool show = false) {
    std::ofstream("job.irf", std::ios::binary) << text;
    p.scroll_name.irf = "job.irf";
    p.IRESO = ireso;
    p.data_tof = tof, p.data_2theta = !tof;
    const std::size_t before = boxes().size();
    tvm::read_irf_file(show);
    const Lines b = boxes();
    return Lines(b.begin() + static_cast<std::ptrdiff_t>(before), b.end());
  }
};

TEST_F(IrfReader, ConstantWavelengthFiles) {
  const char* reading = "Tavimore message: | Problem reading job.irf file | style 0";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"parameters", "title\nJOBT  Xrays\nWAVE 1.5406 1.5444\n! comment\nASYM 0.01 0.02\n0.1 -0.2 0.3 0 0.05 0\n", true},
      {"blank line first", "title\n\n0.1 -0.2 0.3 0 0.05 0\n", false},
      {"lower-case keyword", "title\njobt Xrays\n0.1 -0.2 0.3 0 0.05 0\n", false},
      {"no parameter line", "title\nJOBT Xrays\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script(c.ok ? "" : "answer 1\n");
    p.my_U = 9, p.IRF_known = false;
    const Lines b = read(c.text, 1);
    done();
    EXPECT_EQ(p.Lecture_ok, c.ok);
    EXPECT_EQ(b, c.ok ? Lines{} : Lines{reading});
  }
  // The last file: no parameters read, the resolution still known.
  EXPECT_EQ(p.my_U, 9.0f);
  EXPECT_TRUE(p.IRF_known);
  read(cases[0].text, -1);
  EXPECT_FLOAT_EQ(p.my_V, -0.2f);
  EXPECT_FLOAT_EQ(p.vs.pv[8], 0.05f);  // X of IRESO -1
  EXPECT_FLOAT_EQ(p.vs.pv[2], 0.02f);
  EXPECT_FLOAT_EQ(p.ratio_I, 0.5f);
  EXPECT_EQ(p.JOBT_string.trim(), "  Xrays");  // the text from column 5
}

TEST_F(IrfReader, TimeOfFlightBanks) {
  const std::string two = "title\nSIGMA 1 2 3\nEND\njobt x\nSIGMA 4 5 6\nD2TOF 7000\nEND\n";
  p.file_type.INSTRM14 = true;
  p.selected_BANK = 2;
  EXPECT_TRUE(read(two, 5, true).empty());
  EXPECT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.sig2, 4.0f);
  EXPECT_EQ(tvm::tof_fit_params().tof_param[4], 6.0f);
  EXPECT_EQ(tvm::tof_fit_params().tof_dtt1, 7000.0f);
  EXPECT_FALSE(p.JOBT_logical);
  for (int32_t bank : {2, 10}) {
    p.selected_BANK = bank;
    script("answer 1\n");
    const Lines b = read("title\nSIGMA 1 2 3\nEND\n", 5, true);
    EXPECT_EQ(b, Lines{"Tavimore message: | ! NO IRF defined for the BANK #" + std::string(bank < 10 ? "2" : "*") +
                       " in the job.irf IRF file ! | style 0"});
    EXPECT_FALSE(p.Lecture_ok);
  }
  done();
}

TEST_F(IrfReader, TablesAndFilesThatCannotBeRead) {
  std::string table = "title\n! table\nWAVE 1.5406\n3\n10 0.1 0.01\n80 0.2 0.02\n150 0.3 0.03\n";
  EXPECT_TRUE(read(table, 4).empty());
  EXPECT_EQ(p.npts_IRF, 3);
  EXPECT_EQ(p.HL_IRESO_4(3), 0.03f);
  std::string big = "title\n101\n";
  for (int i = 0; i < 101; ++i) big += std::to_string(i) + " 0.1 0.01\n";
  script("answer 1\nanswer 1\nanswer 1\n");
  EXPECT_EQ(read(big, 8), Lines{"Tavimore message: | ! The resolution table of job.irf has more than 100 points: "
                                "not read ! | style 0"});
  EXPECT_EQ(p.npts_IRF, 3);
  EXPECT_EQ(read("title\n2\n10 0.1\n", 4),
            Lines{"Tavimore message: | Problem reading values of HG,HL in job.irf file | style 0"});
  p.scroll_name.irf = "missing.irf";
  p.my_U = 5;
  tvm::read_irf_file(true);
  done();
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | ! The IRF file missing.irf cannot be opened ! (No such file or directory) | style 0");
  EXPECT_EQ(p.my_U, 5.0f);
}

TEST_F(IrfReader, WaveRatios) {
  const struct {
    const char* text;
    float a1, a2, ratio;
  } cases[] = {{"1.5406 1.5444", 1.5406f, 1.5444f, 0.5f}, {"1.5406 1.5406", 1.5406f, 1.5406f, 1.0f},
               {"1.5406", 1.5406f, 1.5406f, 1.0f}, {"1.5 1.6 0.4", 1.5f, 1.6f, 0.4f}};
  for (const auto& c : cases) {
    p.WAVE_logical = false;
    tvm::read_wave(c.text);
    EXPECT_TRUE(p.Lecture_ok && p.WAVE_logical) << c.text;
    EXPECT_EQ(std::tuple(p.alpha1, p.alpha2, p.ratio_I), std::tuple(c.a1, c.a2, c.ratio)) << c.text;
  }
}

TEST_F(IrfReader, InformationWindowShowsOnlyTheLastFile) {
  read("title\nJOBT Xrays\nGEOM Bragg\n0.1 -0.2 0.3 0 0.05 0\n", 1, false, true);
  read("title\nTOFRG 1000 5 20000\nSIGMA 1 2 3\n", 5, true, true);
  const Lines w = window_lines(tvm::resolution_state().info_window);
  EXPECT_EQ(w[0], " => Instrumental Resolution read from file: job.irf");
  EXPECT_EQ(w[2], " TOFRG  1000 5 20000");
  EXPECT_EQ(w[4], " => The resolution function is IRESOL:   5");
  EXPECT_EQ(w[9], "        Sig2          Sig1          Sig0");
  for (const std::string& l : w) EXPECT_EQ(l.find("JOBT"), std::string::npos);
  EXPECT_EQ(it::log().of("window"), (Lines{"open  Instrumental Resolution Function:  ",
                                           "close  Instrumental Resolution Function:  ",
                                           "open  Instrumental Resolution Function:  "}));
}

TEST_F(IrfReader, CommandAsksFileAndKindThenDrawsTheCurves) {
  std::ofstream("cw.irf") << "title\n0.02 -0.03 0.015 0.01 0.02 0.005\n";
  // The file, its kind, then the range 10..12 of the curves.
  script("answer 1 \"cw.irf\"\ncheck 2 1\nclick 8\ntype 17 \"10\"\ntype 19 \"12\"\nclick 20\nanswer 1\n");
  tvm::rw_control(625, 0, 0, 0);
  done();
  EXPECT_EQ(p.IRESO, 1);
  EXPECT_TRUE(p.data_2theta);
  EXPECT_EQ(p.Npat, 3);
  // The kind dialog cancelled: IRESO 0, nothing read.
  script("answer 1 \"cw.irf\"\nclick 9\n");
  tvm::select_irf_file("fit");
  done();
  EXPECT_EQ(p.IRESO, 0);
  EXPECT_FALSE(p.click_on_ok);
}

// --- the calculators -------------------------------------------------------------------

class Calculator : public Processing {
 protected:
  // Runs the weight dialogue with the answers; the window's lines.
  // Runs the weight dialogue with the answers; the window's lines while it waits for the
  // next one (the script runs out there).
  Lines weight(const Lines& answers) {
    std::string s;
    for (const std::string& a : answers) s += "answer " + quoted(a) + "\n";
    script(s);
    EXPECT_ANY_THROW(tvm::rw_control(1008, 0, 0, 0));
    EXPECT_TRUE(it::window_exists(p.mw_window));
    return window_lines(p.mw_window);
  }
  // The same with the last answer given: the window closes.
  void weight_to_the_end(const Lines& answers) {
    std::string s;
    for (const std::string& a : answers) s += "answer " + quoted(a) + "\n";
    script(s);
    tvm::rw_control(1008, 0, 0, 0);
    done();
    EXPECT_FALSE(it::window_exists(p.mw_window));
  }
  static std::string formula_line(const Lines& w) {
    for (const std::string& l : w)
      if (l.rfind(" >> Molecular formula", 0) == 0) return l;
    return "";
  }
};

// A row of the result table from its field texts; the formula and weight lines.
std::string row(const std::string& label, const std::string& weight, const std::string& count,
                const std::string& atomic, const std::string& by_weight) {
  return std::string(8 - label.size(), ' ') + label + std::string(10, ' ') + weight + std::string(8, ' ') + count +
         std::string(10, ' ') + atomic + std::string(10, ' ') + by_weight;
}
std::string formula(const std::string& f) {
  return " >> Molecular formula   :  " + std::string(f.size() < 22 ? 22 - f.size() : 0, ' ') + f;
}
std::string weight_line(const std::string& w) { return " >> Molecular weight (g):  " + std::string(22 - w.size(), ' ') + w; }

TEST_F(Calculator, BenzeneAndTheTableRows) {
  const Lines w = weight({"2", "c", "6", "h", "6"});
  EXPECT_EQ(formula_line(w), formula("C6H6"));
  EXPECT_EQ(formula_line(w).size(), 49u);
  const auto head = std::find(w.begin(), w.end(), "    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
  ASSERT_NE(head, w.end());
  EXPECT_EQ(head[2], row("C", " 12.0110", "  6.00", " 50.00", " 92.26"));
  EXPECT_EQ(head[3], row("H", "  1.0079", "  6.00", " 50.00", "  7.74"));
  EXPECT_EQ(w.end()[-3], weight_line("78.11"));
  EXPECT_EQ(w.end()[-1], "   Press [return] key to exit");
}

TEST_F(Calculator, LabelsCountsAndRefusals) {
  const std::string bad = " >>> incorrect atomic symbol !!";
  struct Case {
    const char* name;
    Lines answers;
    std::string expect;  // a line the window holds
  } cases[] = {
      {"he", {"1", "he", "1"}, row("He", "  4.0026", "  1.00", "100.00", "100.00")},
      {"HE", {"1", "HE", "1"}, formula("He1")},
      {"deuterium", {"1", "D", "2"}, row("D", "  2.0158", "  2.00", "100.00", "100.00")},
      {"Lw", {"1", "Lw", "1"}, row("Lw", "260.0000", "  1.00", "100.00", "100.00")},
      {"first word", {"1", "Fe 2", "1"}, row("Fe", " 55.8470", "  1.00", "100.00", "100.00")},
      {"cut to four", {"1", "Fe2O3", "1"}, bad},
      {"Lr", {"1", "Lr", "1"}, bad},
      {"fractions", {"2", "O", "2.5", "C", "0.5"}, formula("O2C0")},
      {"thousand", {"1", "H", "1000"}, row("H", "  1.0079", "******", "100.00", "100.00")},
      {"asked again", {"x", "1", "", "H", "0", "-1", "y", "2"}, row("H", "  1.0079", "  2.00", "100.00", "100.00")},
      {"negative count", {"-1"}, weight_line("0.00")},
      {"ten, long formula",
       {"10", "H", "1", "He", "1", "Li", "1", "Be", "1", "B", "1", "C", "1", "N", "1", "O", "1", "F", "1", "Ne", "1"},
       " >> Molecular formula   :  H1He1Li1Be1B1C1N1O1F1Ne1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines w = weight(c.answers);
    EXPECT_NE(std::find(w.begin(), w.end(), c.expect), w.end()) << it::text_window_contents(p.mw_window);
  }
  // The window closes after the last answer, after a symbol not in the table, after a
  // count of 0, of 11 or a blank one.
  for (const Lines& answers : std::vector<Lines>{{"2", "c", "6", "h", "6", ""}, {"1", "Lr", "1", ""}, {"0"}, {"11"}, {""}})
    weight_to_the_end(answers);
}

TEST_F(Calculator, WeightsAgreeWithPeriodictable) {
  tvm::definition_data();
  const auto& m = tvm::weight_module();
  // The table keeps older values for these radioactive elements (the mass number of one
  // isotope, or an older standard weight).
  const std::map<int, std::string> other = {{43, "Tc"}, {61, "Pm"}, {84, "Po"}, {85, "At"}, {86, "Rn"},
                                            {87, "Fr"}, {88, "Ra"}, {93, "Np"}, {94, "Pu"}, {95, "Am"},
                                            {96, "Cm"}, {97, "Bk"}, {98, "Cf"}, {99, "Es"}, {100, "Fm"},
                                            {101, "Md"}, {102, "No"}, {103, "Lw"}};
  for (const Lines& r : table("element_weights_reference.tsv")) {
    const int z = std::stoi(r[0]);
    const std::string sym = fio::upper(z == 103 ? "Lw" : r[1]);
    EXPECT_EQ(m.atomic_symbol[static_cast<std::size_t>(z - 1)].trim(), sym);
    if (other.count(z)) continue;
    EXPECT_NEAR(m.atomic_weight[static_cast<std::size_t>(z - 1)], std::stod(r[2]), 0.1) << r[1];
  }
  EXPECT_EQ(m.atomic_symbol[tvm::deuterium_slot - 1].trim(), "D");
  EXPECT_FLOAT_EQ(m.atomic_weight[tvm::deuterium_slot - 1], 2.0158f);
  EXPECT_TRUE(m.atomic_symbol[103].blank());
}

TEST_F(Calculator, CellVolumes) {
  // At start: OK at once.
  script("click 13\nanswer 1\n");
  tvm::rw_control(1007, 0, 0, 0);
  EXPECT_NE(boxes().back().find(">>>> VOLUME (A3) = " + std::string(7, ' ') + "1000.000"), std::string::npos)
      << boxes().back();
  EXPECT_EQ(boxes().back().substr(0, 3), " | ");  // no title
  double gemmi = 0;
  for (const Lines& r : table("reference_values.tsv"))
    if (r[0] == "volume_hexagonal") gemmi = std::stod(r[1]);
  script("type 2 \"4\"\ntype 4 \"4\"\ntype 6 \"6\"\ntype 12 \"120\"\nclick 13\nanswer 1\n");
  tvm::uc_volume();
  done();
  EXPECT_NEAR(p.unit_cell.volume, gemmi, 5e-4);
  EXPECT_NE(boxes().back().find("     a (A) = " + std::string(5, ' ') + "4.00000"), std::string::npos);
  EXPECT_NE(boxes().back().find("gamma (deg) = " + std::string(5, ' ') + "120.000"), std::string::npos);
  EXPECT_EQ(tvm::hkl_gen_module().hkl_angles[2], 120.0f);
  // Refused: a zero angle, a negative length, a cleared box; the volume stays.
  const std::size_t shown = boxes().size();
  for (const char* s : {"type 8 \"0\"\nclick 13\n", "type 2 \"-4\"\nclick 13\n", "type 4 \"\"\nclick 13\n",
                        "click 14\n"}) {
    p.unit_cell.param = {4, 4, 6, 90, 90, 120};
    script(s);
    tvm::uc_volume();
    done();
  }
  EXPECT_EQ(boxes().size(), shown);
  EXPECT_NEAR(p.unit_cell.volume, gemmi, 5e-4);
  // Angles that close no cell: a message and no volume.
  script("type 8 \"150\"\ntype 10 \"150\"\ntype 12 \"150\"\nclick 13\nanswer 1\n");
  tvm::uc_volume();
  done();
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | ! These cell angles cannot form a unit cell: no volume ! | style 0");
  EXPECT_NEAR(p.unit_cell.volume, gemmi, 5e-4);
  // Edges whose volume single precision cannot hold: no cell, and no volume of Infinity.
  p.unit_cell.param = {4, 4, 6, 90, 90, 120};
  script("type 2 \"1e38\"\nclick 13\nanswer 1\n");
  tvm::uc_volume();
  done();
  EXPECT_EQ(boxes().back(), "Tavimore message: | ! These cell parameters describe no cell: no volume ! | style 0");
  EXPECT_NEAR(p.unit_cell.volume, gemmi, 5e-4);
}

}  // namespace
