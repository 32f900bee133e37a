// Strain, size and hkl-dependent shift of a reflection against the numpy transcription of
// tools/gen_microstructure_fixtures.py (values, and derivatives by central differences of the
// transcription), the forms of every Laue class equal on the indices cctbx gives as
// equivalent (Friedel mates included), the stated values of the cubic model 2 and of the m-3m
// harmonics along c, and the stop of a reflection number beyond the list.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/cycle/kv_microstructure.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/tests/kv_cycle_support.h"

namespace {

using kv_test::CycleCase;

const std::map<std::string, CycleCase>& cases() {
  static const std::map<std::string, CycleCase> c = kv_test::read_cases("microstructure_fixtures.txt");
  return c;
}

class MicrostructureTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(40, 30, 20, 29);
  }

  // Phase 1 in pattern 1 as the case describes it.
  void load(const CycleCase& c) {
    auto& par = kv::params().Phase_Values;
    par.fill(0.0f);
    const std::vector<double>& s = c.at("setup");
    kv::Pattern_Controls& pc = kv::pat(1);
    pc.Uni = int32_t(s[0]);
    pc.Lambda_Pair(1) = float(s[6]);
    pc.Lambda_Pair(2) = float(s[7]);
    pc.Dtt1_Total = float(s[8]);
    kv::params().Global_Values(kv::GS_Dtt1, 1) = float(s[9]);
    kv::Phase_Controls& f = kv::ph(1);
    f.Str = int32_t(s[1]);
    f.Strain_Model = int32_t(s[2]);
    f.Size_Model = int32_t(s[3]);
    f.ModS = int32_t(s[4]);
    kv::codes().Laue(1) = int32_t(s[5]);
    const std::vector<double>& cell = c.at("cell");
    for (int32_t i = 1; i <= 6; ++i) kv::php(1, 1).Cell_Patt(i) = float(cell[std::size_t(i - 1)]);
    murv::set_crystal_cell({float(cell[0]), float(cell[1]), float(cell[2])},
                           {float(cell[3]), float(cell[4]), float(cell[5])}, f.Phase_Cell);
    const std::vector<double>& m = c.at("metric");
    for (int32_t i = 0; i < 6; ++i) par(1, kv::PS_Cell_A + i, 1) = float(m[std::size_t(i)]);
    if (c.rows.count("par"))
      for (const auto& r : c.all("par")) par(1, int32_t(r[0]), 1) = float(r[1]);
    f.Strain_Axis.fill(0.0f), f.Size_Axis.fill(0.0f), f.Shift_Axis.fill(0.0f);
    if (c.rows.count("axis"))
      for (const auto& r : c.all("axis")) {
        auto& ax = r[0] == 0 ? f.Strain_Axis : r[0] == 1 ? f.Size_Axis : f.Shift_Axis;
        for (int32_t i = 1; i <= 4; ++i) ax(i) = float(r[std::size_t(i)]);
      }
    f.Size_Cond.fill(0), f.Shift_Cond.fill(0), f.Cond_Par.fill(0);
    f.N_Size_Free = 0;
    if (c.rows.count("cond"))
      for (const auto& r : c.all("cond")) {
        const int32_t i = int32_t(r[1]);
        auto& n = r[0] == 1 ? f.Size_Cond : f.Shift_Cond;
        for (int32_t j = 1; j <= 5; ++j) n(j, i) = int32_t(r[std::size_t(1 + j)]);
        if (r[0] == 1) {
          for (int32_t j = 1; j <= 3; ++j) f.Cond_Par(j, i) = int32_t(r[std::size_t(6 + j)]);
          if (n(1, i) == 0 && n(2, i) == 0 && n(3, i) == 0) ++f.N_Size_Free;
        }
      }
  }

  // One routine at indices h: value and the 21 derivatives.
  float eval(int32_t routine, const float* h, int32_t wave, float X, float* d) {
    const fio::Mat3f Q = kv::phase_metric(1, 1);
    const float M = Q(1, 1) * h[0] * h[0] + Q(2, 2) * h[1] * h[1] + Q(3, 3) * h[2] * h[2] +
                    Q(2, 3) * h[1] * h[2] + Q(1, 3) * h[0] * h[2] + Q(1, 2) * h[0] * h[1];
    float v = -1.0f;
    switch (routine) {
      case 0: kv::STRAIN(1, 1, h[0], h[1], h[2], 1, v, M, Q, d); break;
      case 1: kv::Aniso_Size_Broadening(1, 1, wave, h[0], h[1], h[2], 1, v, M, Q, d); break;
      default: kv::Hkl_Peak_Shift(1, 1, wave, h[0], h[1], h[2], 1, X, v, M, Q, d); break;
    }
    return v;
  }
};

// Every case of the fixture: value to 3e-5 relative (single precision through the formulas,
// the harmonic vector through the float cell; values near 0 to 3e-8 of the case's largest),
// every derivative to 3e-5 of the largest.
TEST_F(MicrostructureTest, ModelsAgainstNumpy) {
  ASSERT_GT(cases().size(), 100u);
  for (const auto& [name, c] : cases()) {
    if (!c.rows.count("refl")) continue;
    load(c);
    // Values near 0 hold to 1e-3 of the case's largest; the sine of the axis models at a
    // cosine of 1 is the square root of a float rounding, up to 5e-4 of the parameter.
    const bool sine = name == "size_axis_m1" || name == "shift_axis_-1";
    double scale = 1e-6, dscale = 1e-9;
    for (const auto& r : c.all("refl")) {
      scale = std::max(scale, (sine ? 20.0 : 1e-3) * std::fabs(r[8]));
      for (int32_t i = 0; i < 21; ++i) dscale = std::max(
          dscale, (sine ? 20.0 : 0.0) * std::fabs(r[std::size_t(9 + i)]));
    }
    for (const auto& r : c.all("refl")) {
      const int32_t routine = int32_t(r[0]);
      const float h[3] = {float(r[1]), float(r[2]), float(r[3])};
      kv::arrays().IHKL(1, 1) = int32_t(r[7]);
      kv::arrays().FHASEN(1, 1) = float(r[6]);
      float d[21];
      std::fill_n(d, 21, 7.0f);
      const float v = eval(routine, h, int32_t(r[4]), float(r[5]), d);
      const double want = r[8];
      double big = 0;
      for (int32_t i = 0; i < 21; ++i) big = std::max(big, std::fabs(r[std::size_t(9 + i)]));
      const std::string at = name + " (" + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                             std::to_string(h[2]) + ")";
      EXPECT_TRUE(kv_test::near_scaled(v, want, 3e-5, std::max(std::fabs(want), scale), at + " value"));
      for (int32_t i = 0; i < 21; ++i)
        EXPECT_TRUE(kv_test::near_scaled(d[i], r[std::size_t(9 + i)], 3e-5, std::max(big, dscale),
                                         at + " d" + std::to_string(i + 1)));
    }
  }
}

// The stated values: model 2 of a cubic cell at (h 0 0) with p1 = 100 gives 1.8203743e-4 x
// 200^2; the m-3m harmonics along (0 0 1) are K41 = 1, K61 = 0.5625, K81 = 1.
TEST_F(MicrostructureTest, StatedValues) {
  load(cases().at("strain_model2_cubic"));
  const float h[3] = {2, 0, 0};
  float d[21];
  EXPECT_NEAR(eval(0, h, 1, 0, d), 7.2814972f, 2e-6f * 7.28f);
  float Y[16];
  ASSERT_EQ(kv::harmonic_functions(14, 0, 0, 1, Y), 3);
  EXPECT_NEAR(Y[0], 1.0f, 1e-6f);
  EXPECT_NEAR(Y[1], 0.5625f, 1e-6f);
  EXPECT_NEAR(Y[2], 1.0f, 1e-5f);
  EXPECT_EQ(kv::harmonic_functions(0, 0, 0, 1, Y), 0);
  // The shift's derivative positions and their rows: axis model on Shift1, the 2/m form's
  // quartic terms from slot 7 on, selection rows on their own slots.
  EXPECT_EQ(kv::hkl_shift_row(1, 1), 38);
  EXPECT_EQ(kv::hkl_shift_row(1, 2), 0);
  EXPECT_EQ(kv::hkl_shift_row(102, 4), 67);
  EXPECT_EQ(kv::hkl_shift_row(102, 5), 70);
  EXPECT_EQ(kv::hkl_shift_row(102, 13), 78);
  EXPECT_EQ(kv::hkl_shift_row(102, 14), 0);
  EXPECT_EQ(kv::hkl_shift_row(114, 2), 70);
  EXPECT_EQ(kv::hkl_shift_row(-3, 3), 66);
  EXPECT_EQ(kv::hkl_shift_row(-3, 4), 0);
  EXPECT_EQ(kv::hkl_shift_row(50, 1), 0);
}

// Every Laue-class form (quartic and harmonic strain, harmonic size, the shift's forms) is the
// same on all indices cctbx gives as equivalent under the class.
TEST_F(MicrostructureTest, FormsKeepTheLaueSymmetry) {
  // The equivalence lines follow the last case of the file.
  std::vector<std::vector<double>> groups;
  for (const auto& [name, c] : cases())
    if (c.rows.count("equiv"))
      for (const auto& g : c.all("equiv")) groups.push_back(g);
  ASSERT_GT(groups.size(), 50u);
  struct Form {
    std::string case_name;
    int32_t routine;
  };
  auto forms_of = [](int32_t laue) {
    std::vector<Form> f;
    const int32_t mods = laue == -2 ? -102 : 100 + laue;
    f.push_back({"strain_quartic_" + std::to_string(laue), 0});
    f.push_back({"strain_harmonic_" + std::to_string(laue), 0});
    f.push_back({"shift_form_" + std::to_string(mods), 2});
    static const int32_t size_of[][2] = {{2, 15}, {7, 16}, {13, 17}, {3, 18}, {11, 19}, {6, 20}, {4, 21}, {1, 22}};
    for (const auto& s : size_of)
      if (s[0] == laue) f.push_back({"size_harmonic_" + std::to_string(s[1]), 1});
    return f;
  };
  int32_t checked = 0;
  for (const auto& g : groups) {
    const int32_t laue = int32_t(g[0]), n = int32_t(g[1]);
    for (const Form& form : forms_of(laue)) {
      load(cases().at(form.case_name));
      float first = 0;
      for (int32_t i = 0; i < n; ++i) {
        const float h[3] = {float(g[std::size_t(2 + 3 * i)]), float(g[std::size_t(3 + 3 * i)]),
                            float(g[std::size_t(4 + 3 * i)])};
        const float v = eval(form.routine, h, 1, 0.3f, nullptr);
        if (i == 0) first = v;
        EXPECT_NEAR(v, first, 2e-5f * std::max(std::fabs(first), 1e-3f))
            << form.case_name << " class " << laue << " at " << h[0] << " " << h[1] << " " << h[2];
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

// A reflection number above MaxREFLX stops the run with the routine's own line; the other
// routines take any number.
TEST_F(MicrostructureTest, ReflectionBeyondTheListStops) {
  load(cases().at("strain_model2_cubic"));
  const fio::Mat3f Q = kv::phase_metric(1, 1);
  float v = 0;
  EXPECT_NO_THROW(kv::STRAIN(1, kv::dims().MaxREFLX, 2, 0, 0, 1, v, 4 * Q(1, 1), Q));
  EXPECT_THROW(kv::STRAIN(1, kv::dims().MaxREFLX + 1, 2, 0, 0, 1, v, 4 * Q(1, 1), Q), fio::ProgramStop);
  EXPECT_EQ(sink_->events.back().text, "  Too many reflections passed to STRAIN!");
}

}  // namespace
