// Refinement profiles: the loading entry (curves booked and named, failures giving the
// curves back, the folder's profile list) and the refinement program's own .prf layouts,
// read back from the files the engine's writer produced (refinement/tests/data/prf, each
// with the .fix list of what was written) and from small files that show one rule each.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"

namespace {

using tvm_test::PatternLoading;
namespace it = kit::items;

// What the engine's writer was given for one .prf file.
struct Written {
  int32_t layout = 0, space = 0, points = 0, phases = 0;
  std::vector<std::array<float, 3>> point;  // x, observed, calculated
  struct Refl {
    int32_t code, vk;
  };
  std::vector<Refl> refl;
  std::vector<std::pair<float, float>> excl;
};

Written written(const std::string& path) {
  Written w;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "prf") s >> w.layout;
    else if (key == "uni") s >> w.space;
    else if (key == "nph") s >> w.phases;
    else if (key == "point") {
      std::array<float, 3> v{};
      s >> v[0] >> v[1] >> v[2];
      w.point.push_back(v);
      w.points = static_cast<int32_t>(w.point.size());
    } else if (key == "refl") {
      int32_t code = 0, vk = 0;
      float pos = 0, d = 0;
      s >> code >> pos >> d >> vk;
      w.refl.push_back({code, vk});
    } else if (key == "excl") {
      float a = 0, b = 0;
      s >> a >> b;
      w.excl.emplace_back(a, b);
    }
  }
  return w;
}

class Profiles : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    store().MaxRefl = 60;
    tvm::allocate_arrays();
  }
  // A file the refinement engine wrote, copied into the scratch folder: its short name.
  std::string engine_file(const std::string& name, const std::string& folder = "prf") const {
    return murv_test::fixture_in(dir, KV_TEST_DATA + "/../../../refinement/tests/data/" + folder + "/" + name);
  }
  // A profile load on an empty plot, as the open command does it.
  bool load_profile(const std::string& path, int32_t format = 101, int boxes = 0) {
    store().Npat = store().nb_pattern_to_plot = 0;
    return load_as(path, format, boxes);
  }
  bool load_as(const std::string& path, int32_t format, int boxes = 0) {
    std::string script;
    for (int i = 0; i < boxes; ++i) script += "answer 1\n";
    it::play_script(script);
    store().current_file_name = path;
    store().Num_file_format = format;
    tvm::lecture_rietveld_file();
    EXPECT_TRUE(it::script_finished()) << path << ": fewer boxes than expected";
    return store().Lecture_ok;
  }
};

// --- the engine's files ----------------------------------------------------------------

TEST_F(Profiles, EveryLayoutReadsBackWhatTheEngineWrote) {
  const char* files[] = {"cw2_b", "cw2_c", "cw2_m", "nine_b", "nine_c", "nine_m", "uni3_b", "uni3_c",
                         "uni3_m", "tof10_c", "tof10_m", "energy_c", "energy_m", "switch_m"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const Written w = written(engine_file(std::string(f) + ".fix"));
    ASSERT_TRUE(load_profile(engine_file(std::string(f) + ".prf")));
    tvm::Tavimore_params& p = store();
    EXPECT_EQ(p.Npat, 4);
    EXPECT_EQ(p.NPHASE, w.phases);
    ASSERT_EQ(p.nombre_de_points(1), w.points);
    // Energies lose their zero; 2theta values their angular shift and times of flight
    // the zero and quadratic term of the file's constants.
    // (by the kind flags the reader leaves, which the end of this test checks)
    auto want = [&](float x) {
      if (p.data_energy) return x - p.GLB1;
      if (p.data_tof) {
        float u = x, d = 0;
        tvm::calcul_tof(x, u, d);
        return u;
      }
      float shift = 0;
      tvm::decalage_angulaire(x, shift);
      return x - shift;
    };
    for (int32_t i = 1; i <= w.points; ++i) {
      const auto& v = w.point[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(p.X(i, 1), want(v[0]), 1e-3f * std::max(1.0f, std::fabs(v[0]))) << i;
      EXPECT_NEAR(p.Y(i, 1), v[1], 0.01f + 1e-3f * std::fabs(v[1])) << i;
      EXPECT_NEAR(p.Y(i, 2), v[2], 0.01f + 1e-3f * std::fabs(v[2])) << i;
      EXPECT_EQ(p.X(i, 2), p.X(i, 1));
    }
    const std::size_t refl = w.refl.size();
    ASSERT_EQ(p.nombre_de_points(4), static_cast<int32_t>(refl));
    for (std::size_t j = 1; j <= refl; ++j) {
      const auto& r = w.refl[j - 1];
      const tvm::Reflection_code c = tvm::decode_reflection_code(r.code);
      const tvm::Reflection& got = p.H_ref(static_cast<int32_t>(j));
      EXPECT_EQ(got.hkl.trim(), tvm::hkl_label(c.h, c.k, c.l)) << j;
      EXPECT_EQ(got.i_phase, c.phase) << j;
      EXPECT_EQ(got.i_vk, r.vk) << j;
      if (w.layout != -3) {
        EXPECT_EQ(got.i_wave, c.wave) << j;
      }
    }
    ASSERT_EQ(p.nombre_de_regions_exclues, static_cast<int32_t>(w.excl.size()));
    for (std::size_t k = 1; k <= w.excl.size(); ++k) {
      EXPECT_NEAR(p.ALOW(static_cast<int32_t>(k)), want(w.excl[k - 1].first), 0.005f);
      EXPECT_NEAR(p.AHIGH(static_cast<int32_t>(k)), want(w.excl[k - 1].second), 0.005f);
    }
    const int32_t space = w.layout == 1 ? 0 : w.space;
    if (space > 2) continue;  // another variable: the flags stay as they were
    EXPECT_EQ(p.data_2theta, space == 0);
    EXPECT_EQ(p.data_tof, space == 1);
    EXPECT_EQ(p.data_energy, space == 2);
  }
}

TEST_F(Profiles, TheEnginesIgorTextReadsBack) {
  tvm::Tavimore_params& p = store();
  for (const char* f : {"cw3", "calc", "energy"}) {
    SCOPED_TRACE(f);
    const Written w = written(engine_file(std::string(f) + ".fix", "plots"));
    ASSERT_TRUE(load_profile(engine_file(std::string(f) + ".igor", "plots")));
    ASSERT_EQ(p.nombre_de_points(1), w.points);
    const bool observed = std::string(f) != "calc";
    for (int32_t i = 1; i <= w.points; ++i) {
      const auto& v = w.point[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(p.X(i, 1), v[0], 1e-3f) << i;
      EXPECT_NEAR(p.Y(i, 1), observed ? v[1] : v[2], 0.01f) << i;
      EXPECT_NEAR(p.Y(i, 2), v[2], 0.01f) << i;
    }
    // The blocks come phase by phase: as many tics of each phase as the engine had.
    ASSERT_EQ(p.nombre_de_points(4), static_cast<int32_t>(w.refl.size()));
    std::map<int32_t, int32_t> written_phases, read_phases;
    for (const auto& r : w.refl) ++written_phases[tvm::decode_reflection_code(r.code).phase];
    for (int32_t j = 1; j <= p.nombre_de_points(4); ++j) ++read_phases[p.H_ref(j).i_phase];
    EXPECT_EQ(read_phases, written_phases);
    ASSERT_EQ(p.nombre_de_regions_exclues, static_cast<int32_t>(w.excl.size()));
    for (std::size_t k = 1; k <= w.excl.size(); ++k) {
      EXPECT_NEAR(p.ALOW(static_cast<int32_t>(k)), w.excl[k - 1].first, 0.005f);
      EXPECT_NEAR(p.AHIGH(static_cast<int32_t>(k)), w.excl[k - 1].second, 0.005f);
    }
  }
}

TEST_F(Profiles, AProfileOnAnEmptyPlotBooksFourNamedCurves) {
  ASSERT_TRUE(load_profile(engine_file("cw2_c.prf")));
  tvm::Tavimore_params& p = store();
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nb_pattern_to_plot, 4);
  EXPECT_EQ(p.num_file_on_screen, 1);
  const char* titles[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(p.data_file(i).title.trim(), titles[i - 1]);
    EXPECT_EQ(p.data_file(i).format, 101);
  }
  EXPECT_TRUE(p.prof_fit_type.Korvalin);
  EXPECT_TRUE(p.file_type.RIETVELD);
  EXPECT_GT(p.write_time[0], 2000);  // the file's write time, for the automatic reload
  EXPECT_EQ(p.PRF_reduit.trim(), "cw2_c.prf");
  EXPECT_EQ(p.legend_X.text.trim(), "2 Theta (deg.)");
  EXPECT_EQ(p.legend_main.text.trim().substr(0, 19), "Two phases, shifted");
  EXPECT_EQ(p.vecteur_k(2, 1).trim(), "[   0.50000   0.00000   0.25000]");
  EXPECT_FLOAT_EQ(p.longueur_d_onde(1), 1.5406f);
  // The drawn range from the first and last angles, freed of their shift (10 and 15.5 as written).
  EXPECT_FLOAT_EQ(p.zoom_Xmin, p.X(1, 1));
  EXPECT_FLOAT_EQ(p.zoom_Xmax, p.X(p.nombre_de_points(1), 1));
  EXPECT_NEAR(p.zoom_Xmin, 10.0f, 0.02f);
  // Difference and tic rows are computed from what was stored, after the reading: the
  // difference line shifted below both curves, the tics of each phase on one row below them.
  float lowest = 1.0e9f;
  for (int32_t i = 1; i <= p.nombre_de_points(1); ++i) {
    EXPECT_FLOAT_EQ(p.Y(i, 3), p.Y(i, 1) - p.Y(i, 2) + p.decalage_difference) << i;
    lowest = std::min({lowest, p.Y(i, 1), p.Y(i, 2)});
  }
  EXPECT_LT(p.decalage_difference, lowest);
  ASSERT_GT(p.nombre_de_points(4), 1);
  std::map<int32_t, float> tic_row;
  for (int32_t k = 1; k <= p.nombre_de_points(4); ++k) {
    EXPECT_LT(p.Y(k, 4), lowest) << k;
    const auto [at, fresh] = tic_row.emplace(p.H_ref(k).i_phase, p.Y(k, 4));
    if (!fresh) {
      EXPECT_EQ(p.Y(k, 4), at->second) << k;
    }
  }
  EXPECT_EQ(tic_row.size(), 2u);
  EXPECT_NE(tic_row.begin()->second, tic_row.rbegin()->second);

  // Time of flight: its own legend and the calibration as p1, p2; the user's legends stay.
  ASSERT_TRUE(load_profile(engine_file("tof10_c.prf")));
  EXPECT_EQ(p.legend_X.text.trim(), p.legend_tof.trim());
  EXPECT_FLOAT_EQ(p.p1(1), 7450.5f);
  EXPECT_FLOAT_EQ(p.p2(1), -3.1f);
  EXPECT_TRUE(p.coef_p1);
  p.change_legende = true;
  p.legend_X.text = "mine";
  ASSERT_TRUE(load_profile(engine_file("cw2_c.prf")));
  EXPECT_EQ(p.legend_X.text.trim(), "mine");
}

// --- small files, one rule each ----------------------------------------------------------

TEST_F(Profiles, ReflectionCodesPackPhaseWavelengthAndIndices) {
  struct Case {
    int32_t code;
    int32_t phase, wave, h, k, l;
    const char* label;
  };
  const int32_t one = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;
  const Case cases[] = {
      {one, 1, 1, 1, 0, 2, "(  1  0  2)"},
      {-one, 9, 1, 1, 0, 2, "(  1  0  2)"},
      {2 * (1 << 27) + 2 * (1 << 24) + 127 * 65536 + 130 * 256 + 128, 2, 2, -1, 2, 0, "( -1  2  0)"},
      {-(8 * (1 << 27) + (1 << 24) + 128 * 65536 + 128 * 256 + 129), 16, 1, 0, 0, 1, "(  0  0  1)"},
  };
  for (const Case& c : cases) {
    const tvm::Reflection_code r = tvm::decode_reflection_code(c.code);
    EXPECT_EQ(r.phase, c.phase) << c.code;
    EXPECT_EQ(r.wave, c.wave) << c.code;
    EXPECT_EQ(tvm::hkl_label(r.h, r.k, r.l), c.label) << c.code;
    EXPECT_EQ(r.h, c.h);
    EXPECT_EQ(r.k, c.k);
    EXPECT_EQ(r.l, c.l);
  }
}

// A current-layout file: title, line 2, the free counts, then the header and the lines.
std::string current_layout(const std::string& line2, const std::string& counts, const std::string& body,
                           bool combined = false) {
  const std::string header = combined ? " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK"
                                      : " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK";
  return "Test title CELL: 1 2 3\n" + line2 + "\n" + counts + "\n" + header + "\n" + body;
}
std::string point_line(double x, double y) {
  char b[80];
  std::snprintf(b, sizeof b, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 1, 1.0, 2.0);
  return b;
}
std::string refl_line(double x, double tic, int h, int k, int l) {
  char b[120];
  std::snprintf(b, sizeof b, "%12.4f\t        \t        \t        \t        \t%8.0f\t(%3d%3d%3d)\t  0  1\n", x, tic, h,
                k, l);
  return b;
}
std::string combined_line(double x, double y, double pos, double tic, int h) {
  char b[160];
  std::snprintf(b, sizeof b, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\t%12.4f\t%8.0f\t(%3d  0  0)\t  0  1\n", x, y, y - 1, 1.0,
                2.0, pos, tic, h);
  return b;
}

TEST_F(Profiles, TheSecondLineChoosesTheSpaceAndTicLevelsGiveThePhases) {
  tvm::Tavimore_params& p = store();
  const std::string body = point_line(10, 5) + point_line(10.5, 6) + refl_line(10.1f, -50, 1, 0, 0) +
                           refl_line(10.2f, -150, 2, 0, 0) + refl_line(10.3f, -50, 1, 1, 0);
  struct Case {
    const char* line2;
    bool two_theta, tof, energy;
  };
  const Case cases[] = {
      {"  2      2     1.54060     1.54440     0.00000    10.00000     0.00000", true, false, false},
      {"  2      2     1.54060     1.54440     0.00000    10.50000     0.00000", false, true, false},
      {"  2      2     1.54060     1.54440     0.00000     0.00000     0.00000    1", false, true, false},
      {"  2      2     1.54060     1.54440     0.00000    99.00000     0.00000    0", true, false, false},
      {"  2      2     1.54060     1.54440     0.00000     6.20000     0.00000    2", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    p.data_2theta = p.data_tof = p.data_energy = false;
    ASSERT_TRUE(load_profile(file("levels.prf", current_layout(c.line2, "2 1 0 0 0", body))));
    EXPECT_EQ(p.data_2theta, c.two_theta);
    EXPECT_EQ(p.data_tof, c.tof);
    EXPECT_EQ(p.data_energy, c.energy);
    EXPECT_EQ(p.H_ref(1).i_phase, 1);
    EXPECT_EQ(p.H_ref(2).i_phase, 2);
    EXPECT_EQ(p.H_ref(3).i_phase, 1);
    EXPECT_EQ(p.H_ref(2).hkl.trim(), "(  2  0  0)");
  }
  // A second line of another length is no profile; the slots go back.
  p.Npat = p.nb_pattern_to_plot = 0;
  EXPECT_FALSE(load_as(file("bad.prf", current_layout("  2      2     1.54060", "2 1 0 0 0", body)), 101, 2));
  EXPECT_EQ(p.Npat, 0);
  EXPECT_EQ(p.nb_pattern_to_plot, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message: " + dir.path("bad.prf") +
                                " | Problem reading the data file: erroneous format ? | style 0");
  // The title keeps its cell unless the setting removes it.
  p.exclude_CELL_from_title = true;
  ASSERT_TRUE(load_profile(file("levels.prf", current_layout(cases[0].line2, "2 1 0 0 0", body))));
  EXPECT_EQ(p.legend_main.text.trim(), "Test title");
}

TEST_F(Profiles, TheCombinedFormReadsThePointsLeftAfterTheReflections) {
  tvm::Tavimore_params& p = store();
  const std::string line2 = "  1   1000     1.54060     1.54440     0.00000     0.00000     0.00000    0";
  for (const int32_t points : {1000, 41, 30}) {
    SCOPED_TRACE(points);
    std::string body;
    for (int32_t i = 1; i <= points; ++i) {
      const float x = 10.0f + 0.01f * static_cast<float>(i);
      body += i <= 40 ? combined_line(x, float(i), 20.0f + float(i), 0, i) : point_line(x, float(i));
    }
    std::string l2 = line2;
    l2.replace(3, 7, fio::edit_i(points, 7));
    ASSERT_TRUE(load_profile(file("minus3.prf", current_layout(l2, "40 0 0", body, true))));
    EXPECT_EQ(p.nombre_de_points(1), points);
    EXPECT_FLOAT_EQ(p.Y(points, 1), float(points));
    EXPECT_NEAR(p.X(points, 1), 10.0f + 0.01f * float(points), 1e-4);
    // Reflections beyond the points are not in the file: the count is what was stored.
    const int32_t refl = std::min(points, 40);
    EXPECT_EQ(p.nombre_de_points(4), refl);
    EXPECT_NEAR(p.X(refl, 4), 20.0f + float(refl), 1e-4);
    EXPECT_EQ(p.H_ref(refl).hkl.trim(), tvm::hkl_label(refl, 0, 0));
  }
}

TEST_F(Profiles, CountsBeyondTheStoreAreRefusedOrMakeRoom) {
  tvm::Tavimore_params& p = store();
  const std::string body = point_line(10, 5) + point_line(10.5, 6);
  struct Case {
    const char* line2;
    const char* counts;
    const char* message;
  };
  const Case cases[] = {
      {" 17      2     1.54060     1.54440     0.00000     0.00000     0.00000", "", "! NPHASE = 17: at most 16 phases can be read !"},
      {"  1      2     1.54060     1.54440     0.00000     0.00000     0.00000", "0 65 0",
       "! Phase 1: 65 propagation vectors, at most 64 can be read !"},
      {"  1      2     1.54060     1.54440     0.00000     0.00000     0.00000", "0 0 101",
       "! 101 excluded regions: at most 100 can be read !"},
  };
  for (const Case& c : cases) {
    p.Npat = p.nb_pattern_to_plot = 0;
    EXPECT_FALSE(load_as(file("big.prf", current_layout(c.line2, c.counts, body)), 101, 3)) << c.message;
    EXPECT_EQ(p.Npat, 0);
    const auto b = boxes();
    EXPECT_EQ(b[b.size() - 3], "Tavimore message:" + dir.path("big.prf") + " | " + c.message + " | style 0");
  }
  // More points than the store holds: the arrays grow, the other slots keep their points.
  p.MaxPoints = 3;
  p.X.allocate_extents({3, p.MaxCourbes});
  p.Y.allocate_extents({3, p.MaxCourbes});
  p.X(2, 5) = 7.0f;
  std::string many;
  for (int32_t i = 1; i <= 5; ++i) many += point_line(10.0f + float(i), float(i));
  ASSERT_TRUE(load_profile(file("grow.prf", current_layout("  1      5     1.54060     1.54440     0.00000     0.00000     0.00000",
                                                          "0 0 0", many))));
  EXPECT_EQ(p.MaxPoints, 5);
  EXPECT_FLOAT_EQ(p.Y(5, 1), 5.0f);
  EXPECT_FLOAT_EQ(p.X(2, 5), 7.0f);
}

// A number no plot can draw (NaN, an infinity, 1e40 beyond single precision) is refused with
// its line, in the block layout (a curve's values eight to a line) and both column forms.
TEST_F(Profiles, UndrawableValuesAreRefusedWithTheirLine) {
  struct Case {
    const char* file;
    int line;
    const char* with;
    const char* layout;
  };
  const Case cases[] = {
      {"cw2_b.prf", 7, " 157.25  231.75    1e40  194.50", "(IPL2 = 1)"},                        // Yobs 11
      {"cw2_b.prf", 9, "  42.12     Inf    5.00   74.88", "(IPL2 = 1)"},                        // Ycalc 10
      {"cw2_b.prf", 11, "  11.200  11.230  12.700  13.900    -Inf  15.400", "(IPL2 = 1)"},   // a reflection
      {"cw2_c.prf", 10, "     11.0000\t     NaN\t  162.88\t -293.88\t   78.00", "(IPL2=+/- 3)"},
      {"cw2_m.prf", 9,
       "     10.5000\t  194.50\t   93.00\t -400.00\t   76.50\t    -1.0E+40\t       0\t(  1  1  0)\t  0  2",
       "(IPL2=+/- 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
    std::ifstream in(engine_file(c.file));
    std::string text;
    int n = 0;
    for (std::string l; std::getline(in, l);) text += (++n == c.line ? std::string(c.with) : l) + "\n";
    const std::string path = file("damaged.prf", text);
    EXPECT_FALSE(load_profile(path, 101, 2));  // the layout's refusal, then the loader's
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "Tavimore warning! | Error reading the " + path + " PRF file " + c.layout + ": line " +
                                   std::to_string(c.line) +
                                   ": a value that cannot be drawn (NaN, Inf or beyond 3.4E+38) | style 0");
  }
}

TEST_F(Profiles, OnlyTheOtherProgramsProfilesRefuseASinglePoint) {
  tvm::Tavimore_params& p = store();
  // Profiles of the other programs with one reflection, the one point of their last curve.
  const std::string path = file("one.pat",
                                "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n 10.0 5 4 1 0\n 10.5 6 5 1 0\nEND\n"
                                "WAVES/O xphase_1, yphase_1\nBEGIN\n 10.1 0 0\nEND\n"
                                "WAVES/B/O h_1, k_1, l_1\nBEGIN\n  1   0   0\nEND\nX Display yobs vs twoth\n");
  EXPECT_FALSE(load_profile(path, 103, 2));
  auto b = boxes();
  EXPECT_EQ(b[b.size() - 2], "Tavimore message: " + path + " | ! Erroneous format: NPTS = 1 ! | style 0");
  EXPECT_EQ(p.Npat, 0);
  char reflection[80];
  std::snprintf(reflection, sizeof reflection, "%4d%4d%4d%5.1f%4d%10.4f%10.4f%10.4f%15.6E\n", 1, 0, 2, 1.0, 1, 30.1,
                0.0, 0.0, 1.0);
  const std::string jana = file("one_jana.prf", std::string("2 0 0 2 3 3\n2 0 0 2 3 3\n") + reflection +
                                                    " 999\n 1 100 90 10 30.0\n 2 110 100 10 30.2\n 999.\n");
  EXPECT_FALSE(load_profile(jana, 102, 2));
  b = boxes();
  EXPECT_EQ(b[b.size() - 2], "Tavimore message: " + jana + " | ! Erroneous format: NPTS = 1 ! | style 0");
  EXPECT_EQ(p.Npat, 0);
  // The refinement program's own profile of one point is a profile.
  ASSERT_TRUE(load_profile(file("one.prf", current_layout("  1      1     1.54060     1.54440     0.00000     0.00000     0.00000",
                                                         "0 0 0", point_line(10, 5)))));
  EXPECT_EQ(p.Npat, 4);
  // A file that cannot be opened books nothing.
  p.Npat = p.nb_pattern_to_plot = 0;
  EXPECT_FALSE(load_as(dir.path("missing.prf"), 101, 1));
  EXPECT_EQ(p.Npat, 0);
  EXPECT_EQ(boxes().back(), "Tavimore message:  | ! ERROR OPENING THE " + dir.path("missing.prf") +
                                " FILE ! (No such file or directory) | style 0");
  // Fewer than four curves in the store.
  p.MaxCourbes = 3;
  EXPECT_FALSE(load_profile(engine_file("cw2_c.prf"), 101, 2));
  b = boxes();
  EXPECT_EQ(b[b.size() - 2], "Tavimore warning! | !! Max_Patterns has to be greater than 4 in Tavimore.set !! | style 0");
}

TEST_F(Profiles, SingleCrystalPlotsAndTheIgorText) {
  tvm::Tavimore_params& p = store();
  std::string crystal = "Crystal\n Sinthet/lamb  Fobs  Fcalc\n";
  char b[160];
  const double stl[] = {0.3, 0.1, 0.2};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(b, sizeof b, "%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d  note %d\n", stl[i], 1.5 + i, 1.0 + i, 0.0, 0.0,
                  i, 1, 2, i);
    crystal += b;
  }
  const std::string path = file("x.prf", crystal);
  // Flipping ratios: X is the reflection number, in file order; sorting changes nothing.
  it::play_script("check 3 1\ncheck 4 1\nclick 5\n");
  store().current_file_name = path;
  store().Num_file_format = 101;
  p.Npat = p.nb_pattern_to_plot = 0;
  tvm::lecture_rietveld_file();
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.Npat, 3);
  EXPECT_EQ(p.X_space, -2);
  EXPECT_EQ(p.data_file(1).title.trim(), "R+/-_obs");
  for (int32_t i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(p.X(i, 1), float(i));
  EXPECT_FLOAT_EQ(p.Y(2, 1), 2.5f);
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(  1  1  2)  note 1");
  // sin(theta)/lambda, sorted by X.
  it::play_script("check 2 1\ncheck 4 1\nclick 5\n");
  p.Npat = p.nb_pattern_to_plot = 0;
  tvm::lecture_rietveld_file();
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.X_space, 4);
  EXPECT_FLOAT_EQ(p.X(1, 1), 0.1f);
  EXPECT_FLOAT_EQ(p.Y(1, 1), 2.5f);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(  1  1  2)  note 1");
  // Cancel: nothing read, nothing booked, no message.
  it::play_script("click 6\n");
  p.Npat = p.nb_pattern_to_plot = 0;
  const std::size_t shown = boxes().size();
  tvm::lecture_rietveld_file();
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_FALSE(p.KV_Xtal);
  EXPECT_EQ(p.Npat, 0);
  EXPECT_EQ(boxes().size(), shown);

  // IGOR: the region given upside down is stored in order; phases from their blocks.
  const std::string igor =
      "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n 10.0 5 4 1\n 10.5 6 5 1\nEND\n"
      "WAVES     Phase1, tik1\nBEGIN\n 10.2 -3\nEND\nWAVES     Phase2, tik2\nBEGIN\n 10.3 -6\n 10.4 -6\nEND\n"
      "WAVES Excrg1, excl1\nBEGIN\n 40 0\n 35 0\nEND\nX Silent 1\n";
  p.KV_Xtal = false;
  ASSERT_TRUE(load_profile(file("i.prf", igor)));
  EXPECT_EQ(p.nombre_de_points(1), 2);
  EXPECT_FLOAT_EQ(p.Y(2, 2), 5.0f);
  EXPECT_EQ(p.NPHASE, 2);
  EXPECT_EQ(p.nombre_de_points(4), 3);
  EXPECT_EQ(p.H_ref(3).i_phase, 2);
  EXPECT_EQ(p.H_ref(3).hkl.trim(), "(  ?  ?  ?)");
  EXPECT_EQ(p.nombre_de_regions_exclues, 1);
  EXPECT_FLOAT_EQ(p.ALOW(1), 35.0f);
  EXPECT_FLOAT_EQ(p.AHIGH(1), 40.0f);
  // A file ending inside a block ends the reading.
  ASSERT_TRUE(load_profile(file("cut.prf", "IGOR\nWAVES     TwoTheta,       Icalc\nBEGIN\n 10 5\n")));
  EXPECT_EQ(p.nombre_de_points(1), 1);
}

TEST_F(Profiles, TheFolderListFindsTheShownFileByItsExactName) {
  tvm::Tavimore_params& p = store();
  const std::string a = file("a.prf", "x\n"), b = file("b.prf", "x\n");
  p.current_file_name = b;
  tvm::dir_prf_files();
  EXPECT_EQ(p.nb_prf_in_folder, 2);
  EXPECT_EQ(p.index_prf, 2);
  EXPECT_TRUE(p.multi_prf_in_folder);
  EXPECT_EQ(p.prf_file_name(1).trim(), a);
  p.current_file_name = dir.path("B.prf");
  tvm::dir_prf_files();
  EXPECT_EQ(p.index_prf, 0);

  murv_test::ScratchDir alone{"tvm_one_prf"};
  p.multi_prf_in_folder = false;
  p.current_file_name = alone.file("b.prf", "x\n");
  tvm::dir_prf_files();
  EXPECT_EQ(p.nb_prf_in_folder, 1);
  EXPECT_FALSE(p.multi_prf_in_folder);
}

}  // namespace

// --- the other programs' profiles ----------------------------------------------------------

namespace {

std::string xnd_hkl_line(int phase, int h, int k, int l, int wave, double position) {
  char b[80];
  std::snprintf(b, sizeof b, "      %1d %3d%3d%3d  %1d %8.3f\n", phase, h, k, l, wave, position);
  return b;
}

TEST_F(Profiles, RietanBlocksAreReadToTheEnd) {
  tvm::Tavimore_params& p = store();
  const std::string rietan =
      "IGOR\nWAVES/O twoth, yobs, ycal, delta, bg\nBEGIN\n 10.0 5 4 1 0\n NaN NaN NaN NaN NaN\n 10.5 6 5 1 0\n"
      " 11.0 7 6 1 0\nEND\n"
      "WAVES/O xrefl, yrefl\nBEGIN\n 1 2\nEND\n"
      "WAVES/O xphase_1, yphase_1\nBEGIN\n 10.1 0 0\n 10.2 0 0\n 10.3 0 0\nEND\n"
      "WAVES/O xphase_2, yphase_2\nBEGIN\n 10.4 0 0\n 10.6 0 0\nEND\n"
      "WAVES/B/O h_1, k_1, l_1\nBEGIN\n  1   0   0\n  1   1   0\n  1   1   1\nEND\n"
      "WAVES/B/O h_2, k_2, l_2\nBEGIN\n  2   0   0\n -2   1  10\nEND\n"
      "WAVES Excrg1, excl1\nBEGIN\n 40.0 0\n 35.0 0\nEND\n"
      "WAVES Excrg2, excl2\nBEGIN\n 50.0 0\n 55.0 0\nEND\n"
      "X Display yobs vs twoth\n";
  ASSERT_TRUE(load_profile(file("r.pat", rietan), 103));
  EXPECT_EQ(p.Npat, 4);
  EXPECT_TRUE(p.prof_fit_type.Rietan2000);
  EXPECT_EQ(p.nombre_de_points(1), 3);  // the NaN line is no point
  EXPECT_FLOAT_EQ(p.X(3, 2), 11.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 2), 6.0f);
  EXPECT_EQ(p.NPHASE, 2);
  ASSERT_EQ(p.nombre_de_points(4), 5);
  EXPECT_EQ(p.H_ref(3).i_phase, 1);
  EXPECT_EQ(p.H_ref(4).i_phase, 2);
  EXPECT_FLOAT_EQ(p.X(5, 4), 10.6f);
  EXPECT_EQ(p.H_ref(5).hkl.trim(), "( -2  1 10)");
  // Both regions, the first given upside down.
  ASSERT_EQ(p.nombre_de_regions_exclues, 2);
  EXPECT_FLOAT_EQ(p.ALOW(1), 35.0f);
  EXPECT_FLOAT_EQ(p.AHIGH(1), 40.0f);
  EXPECT_FLOAT_EQ(p.AHIGH(2), 55.0f);
  EXPECT_TRUE(p.data_2theta);
  EXPECT_FLOAT_EQ(p.zoom_Xmax, 11.0f);

  // A blank top-level line is no Rietan file; more points than the store holds stop the read.
  EXPECT_FALSE(load_profile(file("blank.pat", "IGOR\n\nX\n"), 103, 1));
  EXPECT_EQ(p.Npat, 0);
  p.MaxPoints = 2;
  EXPECT_FALSE(load_profile(file("r.pat", rietan), 103, 2));
  EXPECT_EQ(boxes()[boxes().size() - 2], "Tavimore message: | ! NPTS = 3. Please increase Max_Points in \"tavimore.set ! | style 0");
}

TEST_F(Profiles, ZaderoAndXndColumnsAndReflectionFiles) {
  tvm::Tavimore_params& p = store();
  ASSERT_TRUE(load_profile(file("z.gra", " 10.0 5 4 -1\n 10.5 6 5 -2\n"), 104));
  EXPECT_TRUE(p.prof_fit_type.Zadero);
  EXPECT_EQ(p.nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(p.Y(2, 4), -2.0f);
  EXPECT_FLOAT_EQ(p.X(2, 4), 10.5f);
  EXPECT_EQ(p.data_file(4).title.trim(), "Background_points");
  // A first record that is not a number fails at once, with the reader's message.
  EXPECT_FALSE(load_profile(file("bad.gra", "two theta\n 10 5 4 1\n"), 104, 2));
  EXPECT_NE(boxes()[boxes().size() - 2].find("Error reading \"X Yobs Ycalc ...\" line !"), std::string::npos);

  // XND without its reflection file: four columns, every data line a point, the first
  // comment the title; a later comment does not drop a point.
  const std::string plot = "# XND title\n 10.0 5 4 -1\n# block\n 10.5 6 5 -2\n 11.0 7 6 -3\n";
  ASSERT_TRUE(load_profile(file("s.dat", plot), 106));
  EXPECT_FALSE(p.XND_hkl_exist);
  EXPECT_EQ(p.nombre_de_points(1), 3);
  EXPECT_FLOAT_EQ(p.X(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 4), -3.0f);
  EXPECT_EQ(p.legend_main.text.trim(), "XND title");
  // With sample.hkl beside sample.PLG (any case): three columns and the file's reflections.
  file("sample.hkl", "header 1\nheader 2\n" + xnd_hkl_line(0, 1, 0, 0, 1, 10.2) + xnd_hkl_line(1, 1, -1, 2, 2, 10.7));
  ASSERT_TRUE(load_profile(file("sample.Plg", " 10.0 5 4\n 10.5 6 5\n 11.0 7 6\n"), 106));
  EXPECT_TRUE(p.XND_hkl_exist);
  EXPECT_EQ(p.nombre_de_points(1), 3);
  ASSERT_EQ(p.nombre_de_points(4), 2);
  EXPECT_EQ(p.H_ref(1).i_phase, 1);
  EXPECT_EQ(p.H_ref(2).i_phase, 2);
  EXPECT_EQ(p.H_ref(2).i_wave, 2);
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(  1 -1  2)");
  EXPECT_FLOAT_EQ(p.X(2, 4), 10.7f);
  EXPECT_EQ(p.NPHASE, 2);
  EXPECT_EQ(p.data_file(4).title.trim(), "Bragg_position");
  // A reflection file that exists but cannot be read fails the load with a message.
  std::filesystem::create_directory(dir.path("locked.hkl"));
  EXPECT_FALSE(load_profile(file("locked.PLG", " 10.0 5 4\n 10.5 6 5\n"), 106, 2));
  EXPECT_NE(boxes()[boxes().size() - 2].find("cannot be read"), std::string::npos);
}

}  // namespace

// --- powder CIF ------------------------------------------------------------------------------

namespace {

// A powder CIF block: its items, the profile loop and, when given, the reflection loop.
std::string cif_block(const std::string& id, const std::string& items, const std::string& profile_header,
                      const std::string& rows, const std::string& reflections = "") {
  std::string s = "data_" + id + "\n_pd_block_id " + id + "\n" + items + "\nloop_\n" + profile_header + "\n" + rows +
                  "_pd_proc_number_of_points 3\n\n";
  if (!reflections.empty()) s += reflections + "\n";
  return s;
}
const char* two_theta_header = "_pd_proc_point_id\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
                               "_pd_calc_intensity_total";
const char* refl_header = "loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_pd_refln_phase_id\n_refln_d_spacing\n";

TEST_F(Profiles, PowderCifLoopsAsGemmiReadsThem) {
  tvm::Tavimore_params& p = store();
  std::ifstream ref(KV_TEST_DATA + "/cif_profiles_reference.txt");
  struct Expected {
    std::string file;
    float lambda = 0;
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 6>> refl;  // h k l phase d position
  };
  std::vector<Expected> files;
  for (std::string line; std::getline(ref, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") {
      files.emplace_back();
      int n = 0;
      s >> files.back().file >> files.back().lambda >> n >> n;
      std::replace(files.back().file.begin(), files.back().file.end(), '_', ' ');
    } else if (key == "point") {
      std::array<float, 3> v{};
      s >> v[0] >> v[1] >> v[2];
      files.back().points.push_back(v);
    } else if (key == "refl") {
      std::array<float, 6> v{};
      for (float& x : v) s >> x;
      files.back().refl.push_back(v);
    }
  }
  ASSERT_EQ(files.size(), 4u);
  for (Expected& e : files) {
    // The names' own underscores came back as blanks: only the TOF file has a blank.
    std::string name = e.file;
    for (const char* fix : {"d1b prof", "d8 prof", "id31 prof", "bank 5 prof"}) {
      const std::string f(fix);
      if (const auto at = name.find(f); at != std::string::npos) {
        std::string good = f;
        good[good.rfind(' ')] = '_';
        name.replace(at, f.size(), good);
      }
    }
    SCOPED_TRACE(name);
    ASSERT_TRUE(load_profile(engine_file(name, "cif_runs"), 105));
    // The legend is the block's identifier: the data file's code the writer named the file by
    // (written in quotes for "gem bank 5").
    const std::string stem = std::filesystem::path(name).stem().string();
    EXPECT_EQ(p.legend_main.text.trim(), stem.substr(0, stem.size() - 5));
    const bool tof = e.lambda == 0;
    EXPECT_EQ(p.data_tof, tof);
    EXPECT_TRUE(p.prof_fit_type.CIF);
    ASSERT_EQ(p.nombre_de_points(1), static_cast<int32_t>(e.points.size()));
    for (std::size_t i = 1; i <= e.points.size(); ++i) {
      const auto& v = e.points[i - 1];
      const int32_t k = static_cast<int32_t>(i);
      EXPECT_NEAR(p.X(k, 1), v[0], 1e-4f);
      EXPECT_NEAR(p.Y(k, 1), v[1], 1e-3f);
      EXPECT_NEAR(p.Y(k, 2), v[2], 1e-3f);
    }
    const int32_t nref = static_cast<int32_t>(e.refl.size());
    EXPECT_EQ(p.nombre_de_points(4), tof ? 0 : nref);
    EXPECT_EQ(p.Npat, tof ? 3 : 4);
    for (int32_t j = 1; j <= nref; ++j) {
      const auto& r = e.refl[static_cast<std::size_t>(j - 1)];
      EXPECT_EQ(p.H_ref(j).hkl.trim(), "(" + fio::edit_i(int32_t(r[0]), 4) + fio::edit_i(int32_t(r[1]), 4) +
                                           fio::edit_i(int32_t(r[2]), 4) + ")");
      EXPECT_EQ(p.H_ref(j).i_phase, int32_t(r[3]));
      EXPECT_NEAR(p.X(j, 4), r[5], 2e-3f) << j;
    }
    if (tof) {
      // The tics come with the d space and go again with the time of flight.
      EXPECT_EQ(p.tmp_npts, nref);
      tvm::passage_tof_d_cif();
      EXPECT_EQ(p.nombre_de_points(4), nref);
      EXPECT_EQ(p.Npat, 4);
      EXPECT_EQ(p.data_file(4).title.trim(), "Bragg_position");
      tvm::passage_d_tof_cif();
      EXPECT_EQ(p.nombre_de_points(4), 0);
      EXPECT_EQ(p.Npat, 3);
      EXPECT_NEAR(p.X(1, 1), e.points[0][0], 1e-4f);
    }
  }
}

TEST_F(Profiles, PowderCifPatternsFieldsAndPositions) {
  tvm::Tavimore_params& p = store();
  const std::string rows = " 1 10.0 100(5) 90\n 2 10.5 1234.5(35) 1200\n 3 . 7 7\n 4 11.0 50 45\n";
  const std::string refl = std::string(refl_header) + "   1   0   2  1  1.5406\n   0.50  0  1  2  0.7\n"
                           "   1   1   1  1  0.0\n";
  const std::string items = "_diffrn_radiation_wavelength 1.5406\n_pd_block_diffractogram_id d1\n";
  ASSERT_TRUE(load_profile(file("one.cif", cif_block("d1", items + "\n", two_theta_header, rows, refl)), 105));
  EXPECT_FALSE(p.multi_pattern);
  EXPECT_EQ(p.nombre_de_points(1), 3);  // the row with "." is no point
  EXPECT_FLOAT_EQ(p.Y(2, 1), 1234.5f);
  EXPECT_FLOAT_EQ(p.X(3, 1), 11.0f);
  EXPECT_EQ(p.legend_main.text.trim(), "d1");
  ASSERT_EQ(p.nombre_de_points(4), 2);  // d = 0 has no position: no tic
  EXPECT_NEAR(p.X(1, 4), 60.0f, 1e-4);
  EXPECT_FLOAT_EQ(p.X(2, 4), 180.0f);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(   1   0   2)");
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(   0.50   0.00   1.00)");
  EXPECT_EQ(p.NPHASE, 2);
  EXPECT_FLOAT_EQ(p.H_ref(1).F2_obs, 0.0f);  // no such column: 0, never another column's value

  // Three patterns: the reading starts after the list, and steps from where it stopped.
  const std::string three = "_pd_block_diffractogram_id\n a\n b\n c\n\n" +
                            cif_block("a", "_diffrn_radiation_wavelength 1.5406\n", two_theta_header, rows, refl) +
                            cif_block("b", "_diffrn_radiation_wavelength 1.5406\n", two_theta_header,
                                      " 1 20.0 1 1\n 2 20.5 2 2\n", refl) +
                            cif_block("c", "", two_theta_header, rows);
  ASSERT_TRUE(load_profile(file("three.cif", three), 105));
  EXPECT_TRUE(p.multi_pattern);
  EXPECT_EQ(p.multi_NPAT, 3);
  EXPECT_EQ(p.index_prf, 1);
  EXPECT_EQ(p.legend_main.text.trim(), "a");
  tvm::lecture_fichier_cif_profile();
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.legend_main.text.trim(), "b");
  EXPECT_FLOAT_EQ(p.X(1, 1), 20.0f);
  EXPECT_EQ(p.multi_pat, 2);
  // The last block has no reflection loop: the read ends with the file and no tics.
  tvm::lecture_fichier_cif_profile();
  ASSERT_TRUE(p.Lecture_ok);
  EXPECT_EQ(p.legend_main.text.trim(), "c");
  EXPECT_EQ(p.nombre_de_points(4), 0);

  // The later X name of the header wins: 2theta, then d, is time of flight.
  const std::string later = "_pd_proc_point_id\n_pd_proc_2theta_corrected\n_pd_proc_d_spacing\n"
                            "_pd_proc_intensity_total\n_pd_calc_intensity_total";
  ASSERT_TRUE(load_profile(file("later.cif", cif_block("t", "", later, " 1 10 1.1 5 4\n 2 11 1.2 6 5\n", refl)), 105));
  EXPECT_TRUE(p.data_tof);
  EXPECT_EQ(p.nombre_de_points(4), 0);
  EXPECT_FLOAT_EQ(p.tmp_X(2), 1.2f);

  struct Refused {
    const char* name;
    std::string text;
    const char* box;
  };
  const Refused refused[] = {
      {"noblock.cif", "loop_\n_pd_proc_2theta_corrected\n_pd_calc_intensity_total\n 10 5\n",
       "Tavimore message: CIF file | '_pd_block_id' not detected: No profile data included in the CIF file !! | style 0"},
      {"nowl.cif", cif_block("w", "", two_theta_header, rows, refl),
       "Tavimore message: CIF file: | Wavelength is missing in the CIF file. | style 0"},
  };
  for (const Refused& r : refused) {
    p.wl = false;
    EXPECT_FALSE(load_profile(file(r.name, r.text), 105, 2)) << r.name;
    const auto b = boxes();
    EXPECT_EQ(b[b.size() - 2], r.box) << r.name;
    EXPECT_EQ(p.Npat, 0) << r.name;
  }
}

}  // namespace

// --- Jana ----------------------------------------------------------------------------------

namespace {

std::string jana_reflection(int h, int k, int l, int phase, double pos, double shift) {
  char b[80];
  std::snprintf(b, sizeof b, "%4d%4d%4d%5.1f%4d%10.4f%10.4f%10.4f%15.6E\n", h, k, l, 1.0, phase, pos, shift, 0.0, 1.0);
  return b;
}
std::string jana_two_waves(int h, int k, int l, int phase, double p1, double s1, double p2, double s2) {
  char b[160];
  std::snprintf(b, sizeof b, "%4d%4d%4d%5.1f%4d%10.4f%10.4f%10.4f%15.6E%10.4f%10.4f%10.4f%15.6E\n", h, k, l, 1.0, phase,
                p1, s1, 0.0, 1.0, p2, s2, 0.0, 1.0);
  return b;
}

TEST_F(Profiles, JanaReflectionsPointsAndRegions) {
  tvm::Tavimore_params& p = store();
  // Jana2006: two header lines, the block notice, a shifted reflection, a point of sigma 0.
  const std::string jana = "Block 1\n2 0 0 2 3 3\n2 0 0 2 3 3\n" + jana_reflection(1, 0, 2, 1, 30.1234, 0.0250) +
                           jana_reflection(-1, 1, 0, 2, 31.0, 0.0) +
                           " 999\n 1 100 90 10 30.0\n 2 110 100 0 30.1\n 3 120 110 0 30.2\n 4 130 120 11 30.3\n"
                           " 5 140 130 0 30.4\n 999.\n";
  ASSERT_TRUE(load_profile(file("j.prf", jana), 102, 1));
  EXPECT_EQ(boxes()[boxes().size() - 1],
            "Tavimore message: " + dir.path("j.prf") +
                " |  ! Only the first data block of the Jana PRF file will be displayed  ! | style 0");
  EXPECT_TRUE(p.prof_fit_type.JANA2000_2006);
  EXPECT_EQ(p.Npat, 4);
  ASSERT_EQ(p.nombre_de_points(4), 2);
  EXPECT_NEAR(p.X(1, 4), 30.0984f, 1e-4);
  EXPECT_EQ(p.H_ref(1).hkl.trim(), "(  1  0  2)");
  EXPECT_EQ(p.H_ref(2).i_phase, 2);
  EXPECT_EQ(p.NPHASE, 2);
  EXPECT_EQ(p.nombre_de_points(1), 5);
  EXPECT_FLOAT_EQ(p.sigY(4, 1), 11.0f);
  // Sigma 0 excludes the point: 30.1-30.2 and, up to the last point, 30.4.
  ASSERT_EQ(p.nombre_de_regions_exclues, 2);
  EXPECT_FLOAT_EQ(p.ALOW(1), 30.1f);
  EXPECT_FLOAT_EQ(p.AHIGH(1), 30.2f);
  EXPECT_FLOAT_EQ(p.ALOW(2), 30.4f);
  EXPECT_FLOAT_EQ(p.AHIGH(2), 30.4f);
  EXPECT_EQ(p.code(2), 0);

  // Two wavelengths: two entries a line; an empty reflection block; six columns all
  // excluded leave no region; time of flight as d.
  const std::string two = "2 1 2 1 3\n2 1 2 1 3\n" + jana_two_waves(1, 1, 1, 1, 40.0, 0.0, 40.1, 0.0) +
                          " 999\n 1 5 4 1 2.0 0\n 2 6 5 1 2.1 0\n 999.\n";
  ASSERT_TRUE(load_profile(file("two.prf", two), 102));
  ASSERT_EQ(p.nombre_de_points(4), 2);
  EXPECT_EQ(p.H_ref(2).i_wave, 2);
  EXPECT_FLOAT_EQ(p.X(2, 4), 40.1f);
  EXPECT_EQ(p.H_ref(2).hkl.trim(), "(  1  1  1)");
  EXPECT_EQ(p.nombre_de_regions_exclues, 0);
  EXPECT_TRUE(p.data_tof);
  EXPECT_EQ(p.X_space, 3);
  ASSERT_TRUE(load_profile(file("none.prf", "2 0 0 1 3\n2 0 0 1 3\n 999\n 1 5 4 1 20.0\n 2 5 4 1 20.1\n 999.\n"), 102));
  EXPECT_EQ(p.nombre_de_points(4), 0);
  EXPECT_EQ(p.NPHASE, 0);

  // Jana2000: the indices come from the column of the first "."; the examinations leave the
  // reading at the fourth line.
  struct Dot {
    int column;
    const char* message;
  };
  const Dot dots[] = {{21, nullptr}, {33, "Dimension limited to 6 !"}, {19, "Error reading first line of Jana PRF file !"}};
  for (const Dot& d : dots) {
    SCOPED_TRACE(d.column);
    std::string dotted(static_cast<std::size_t>(d.column - 2), ' ');
    dotted[0] = '1';
    dotted += "1. 1 2 3 4 5 6 7\n";  // 4 + 5 fields: the narrow layout
    const std::string four = "   1   2   0   1  1.0   1   25.0000    0.0000   0.100000E+01\n";
    // Two reflections: a last curve of one point is no profile of another program.
    const std::string text = "1 0\n" + dotted + dotted + four + four + " 999\n 1 5 4 1 20.0\n 2 5 4 1 20.1\n 999.\n";
    if (d.message) {
      EXPECT_FALSE(load_profile(file("j2000.prf", text), 102, 2));
      const auto b = boxes();
      EXPECT_EQ(b[b.size() - 2], "Tavimore message: ERROR in file " + dir.path("j2000.prf") + " | " + d.message +
                                     " | style 0");
    } else {
      ASSERT_TRUE(load_profile(file("j2000.prf", text), 102));
      ASSERT_EQ(p.nombre_de_points(4), 2);
      EXPECT_EQ(p.H_ref(1).hkl.trim(), "(  1  2  0  1)");
      EXPECT_FLOAT_EQ(p.X(1, 4), 25.0f);
    }
  }
  // A file ending before its " 999" marker stops with the message.
  EXPECT_FALSE(load_profile(file("cut.prf", "2 0 0 1 3\n2 0 0 1 3\n" + jana_reflection(1, 0, 0, 1, 20, 0)), 102, 2));
  EXPECT_NE(boxes()[boxes().size() - 2].find("Error reading \"number of reflection\" line !"), std::string::npos);
}

}  // namespace
