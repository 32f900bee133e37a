// The time-of-flight and energy-dispersive paths on a small orthorhombic phase: every
// derivative of the stored entries and their point factors against central differences of YC
// (time of flight: profiles 9 with and without the Lorentzian, 10, 13 and 7; energy
// dispersive: profiles 5 and 7), the reflection values of the edge cases (negative widths, the
// Lorentzian threshold, the layer term, phases 9-16, the crossover weight), the stop on an
// illegal profile and the phases that do not contribute.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tof_profiles.h"
#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_profile_support.h"

namespace {

constexpr int32_t MAXR = 120;
constexpr int32_t MAXP = 64;

// F2 = 400 (1 + x (h + 2k + 3l))^2 + 50 with its derivative by the atom's x.
void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t iat0 = call.atom_offset;
  const kv::HklReal3& h = call.hkl;
  const float x = kv::params().Atom_Values(iat0 + 1, kv::AS_X);
  const float g = std::round(h[0]) + 2.0f * std::round(h[1]) + 3.0f * std::round(h[2]);
  const float u = 1.0f + x * g;
  F2 = 400.0f * u * u + 50.0f;
  const int32_t n = kv::params().Atom_Numbers(iat0 + 1, kv::AS_X);
  if (n > 0) kv::arrays().DERIV(n) += 800.0f * u * g;
}

struct Param {
  std::string name;
  enum Where { Phase, Global, Atom } where;
  int32_t row;
  float step;  // absolute, or (negative) relative to the value
  float tol = 1e-3f;
};

class TofEdTest : public kv_test::EngineTest {
 protected:
  int32_t npts_ = 0;
  bool tof_ = true;

  void SetUp() override {
    EngineTest::SetUp();
    kv::cycle_links() = kv::CycleLinks{};
    kv_test::allocate_small_arrays(1200, MAXR, MAXP, MAXR - 1);
    kv::runc().Nph = 1;
    kv::kernel_table().Sfac_Nuclear = stand_in_kernel;
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = 0;
    f.Nat = 1;
    f.Nsym = 1;
    f.Cen = 1;
    kv::php(1, 1).Contrib = 1;
    murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
    auto pv = [](int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; };
    pv(kv::PS_Scale, 0.8f);
    pv(kv::PS_Cell_A, 1.0f / 25.0f);
    pv(kv::PS_Cell_B, 1.0f / 36.0f);
    pv(kv::PS_Cell_C, 1.0f / 49.0f);
    pv(kv::PS_Cell_D, 0.0006f);
    pv(kv::PS_Cell_E, -0.0004f);
    pv(kv::PS_Cell_F, 0.0008f);
    kv::params().Atom_Values(1, kv::AS_X) = 0.13f;
  }
  void TearDown() override {
    kv::cycle_links() = kv::CycleLinks{};
    murv::tof_profiles_state.reset();
    EngineTest::TearDown();
  }

  static void pv(int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; }
  static void gv(int32_t s, float v) { kv::params().Global_Values(s, 1) = v; }

  // A time-of-flight pattern of 1,001 points from 10,000 to 20,000 us (d from 2 to 4 A).
  void tof_pattern(int32_t npr) {
    tof_ = true;
    npts_ = 1001;
    kv_test::make_pattern(1, 10000.0f, 10.0f, npts_);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 1;
    c.Wdt = 8.0f;
    kv::php(1, 1).Npr = npr;
    gv(kv::GS_Zero, 5.0f);
    gv(kv::GS_Dtt1, 5000.0f);
    gv(kv::GS_Dtt2, -2.0f);
    gv(kv::GS_Lambda, 1.4142135f);
    pv(3, 2.0f);     // Sig-2
    pv(4, 300.0f);   // Sig-1
    pv(5, 50.0f);    // Sig-0
    pv(46, 0.5f);    // Gam-2
    pv(47, 4.0f);    // Gam-1
    pv(48, 2.0f);    // Gam-0
    pv(49, 0.0f);
    pv(34, 0.0f);
    switch (npr) {
      case 9: pv(14, 0.02f); pv(36, 0.1f); pv(35, 0.02f); pv(37, 0.5f); break;
      case 13: pv(14, 5.0f); pv(36, 10.0f); pv(35, 30.0f); pv(37, 40.0f); break;
      case 10:
        pv(14, 20.0f); pv(36, 40.0f); pv(35, 15.0f); pv(37, 30.0f);
        pv(60, 60.0f); pv(62, 30.0f); pv(61, 40.0f); pv(63, 20.0f);
        gv(kv::GS_Zerot, -20.0f);
        gv(kv::GS_Dtt1t, 4990.0f);
        gv(kv::GS_Dtt2t, 15.0f);
        gv(kv::GS_Xcross, 0.35f);
        gv(kv::GS_Width, 6.0f);
        break;
      default: break;
    }
    sync_totals();
  }
  // An energy-dispersive pattern of 901 points from 20 to 65 keV (StE1 = 150 keV A).
  void ed_pattern(int32_t npr) {
    tof_ = false;
    npts_ = 901;
    kv_test::make_pattern(1, 20.0f, 0.05f, npts_);
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 2;
    c.Wdt = 10.0f;
    kv::php(1, 1).Npr = npr;
    gv(kv::GS_Zero, 0.02f);
    gv(kv::GS_Dtt1, 150.0f);
    gv(kv::GS_Dtt2, 0.05f);
    pv(3, 4.0e-5f);   // U
    pv(4, 2.0e-4f);   // V
    pv(5, 0.01f);     // W
    pv(34, 0.002f);   // G-Size
    if (npr == 5) pv(17, 0.3f), pv(15, 0.004f);
    if (npr == 7) pv(15, 0.002f), pv(16, 0.03f);
    sync_totals();
  }
  // The pattern's totals (the reflection windows read them).
  static void sync_totals() {
    kv::Pattern_Controls& c = kv::pat(1);
    c.Dtt1_Total = kv::params().Global_Values(kv::GS_Dtt1, 1);
    c.Dtt2_Total = kv::params().Global_Values(kv::GS_Dtt2, 1);
    c.Dtt1t_Total = kv::params().Global_Values(kv::GS_Dtt1t, 1);
    c.Dtt2t_Total = kv::params().Global_Values(kv::GS_Dtt2t, 1);
  }

  // The reflections of the cell whose d lies in [dlo, dhi], by decreasing d (increasing time of
  // flight) or increasing d (increasing energy).
  void make_reflections(float dlo, float dhi, bool satellites = false) {
    struct R {
      int32_t h, k, l, ivk;
      float d;
    };
    std::vector<R> list;
    auto p_ = [](int32_t r) { return kv::params().Phase_Values(1, r, 1); };
    for (int32_t ivk = 0; ivk <= (satellites ? 1 : 0); ++ivk)
      for (int32_t h = 0; h <= 3; ++h)
        for (int32_t k = -3; k <= 3; ++k)
          for (int32_t l = -3; l <= 3; ++l) {
            if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
            float v[3] = {float(h), float(k), float(l)};
            if (ivk) v[2] += kv::params().Kvec_Values(1, 1, 3);
            const float Q = p_(6) * v[0] * v[0] + p_(7) * v[1] * v[1] + p_(8) * v[2] * v[2] + p_(9) * v[1] * v[2] +
                            p_(10) * v[0] * v[2] + p_(11) * v[0] * v[1];
            const float d = 1.0f / std::sqrt(Q);
            if (d >= dlo && d <= dhi) list.push_back({h, k, l, ivk, d});
          }
    std::sort(list.begin(), list.end(), [this](const R& a, const R& b) { return tof_ ? a.d < b.d : a.d > b.d; });
    ASSERT_LT(int32_t(list.size()), MAXR - 2);
    kv::Refinement_Arrays& a = kv::arrays();
    int32_t n = 0;
    for (const R& r : list) {
      ++n;
      a.IREFS(n, 1) = kv::irefs_code(1, 1, r.h, r.k, r.l);
      a.IHKL(n, 1) = r.ivk;
      a.REFS(n, 3, 1) = 1.0f + 0.02f * float(n);
      a.SPEC_REF(n, 1) = 0;
      a.CORR(n, 1) = 1.0f;
    }
    kv::reflections().NREF(1, 1) = n;
  }
  int32_t nref() const { return kv::reflections().NREF(1, 1); }

  void reflection_params(int32_t k, bool& ng, bool& nl) {
    if (tof_) kv::Reflection_Params_Tof(k, 1, ng, nl);
    else kv::Reflection_Params_Ed(k, 1, ng, nl);
  }

  void run(std::vector<float>& yc, std::vector<float>* derivs = nullptr) {
    sync_totals();
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref(); ++k) reflection_params(k, ng, nl);
    kv::Refinement_Arrays& a = kv::arrays();
    const int32_t R = kv::dims().MaxREFLX, npar = kv::codes().Refined_Count;
    yc.assign(std::size_t(npts_), 0.0f);
    if (derivs) derivs->assign(std::size_t(npts_ * npar), 0.0f);
    for (int32_t i = 1; i <= npts_; ++i) {
      const int32_t kr = a.KR(i, 1);
      kv::cycle().Cur_First(1) = kr % R;
      kv::cycle().Cur_Last(1) = (kr / R) % R;
      if (kr == 0 || kr == R) continue;
      int32_t ii = i;
      if (tof_) kv::Calc_Profile_Tof(ii, 1, a.TXV(i, 1));
      else kv::Calc_Profile_Ed(ii, 1, a.TXV(i, 1));
      yc[std::size_t(i - 1)] = a.YC(i, 1);
      if (derivs)
        for (int32_t j = 1; j <= npar; ++j) (*derivs)[std::size_t((i - 1) * npar + j - 1)] = a.DERIV(j);
    }
  }

  float& value_of(const Param& q) {
    switch (q.where) {
      case Param::Phase: return kv::params().Phase_Values(1, q.row, 1);
      case Param::Global: return kv::params().Global_Values(q.row, 1);
      default: return kv::params().Atom_Values(1, q.row);
    }
  }
  void number(const Param& q, int32_t n) {
    switch (q.where) {
      case Param::Phase: kv::params().Phase_Numbers(1, q.row, 1) = n; break;
      case Param::Global: kv::params().Global_Numbers(q.row, 1) = n; break;
      default: kv::params().Atom_Numbers(1, q.row) = n; break;
    }
  }

  // The peak position and window of reflection k.
  float peak(int32_t k) const {
    const kv::Refinement_Arrays& a = kv::arrays();
    const float d = a.REFS(k, 4, 1);
    if (!tof_) return kv::params().Global_Values(kv::GS_Zero, 1) + a.REFS(k, 2, 1) + kv::pat(1).Dtt2_Total / (d * d);
    if (kv::php(1, 1).Npr == 10) return a.REFS(k, 2, 1);
    return kv::params().Global_Values(kv::GS_Zero, 1) + a.REFS(k, 2, 1) + kv::pat(1).Dtt2_Total * d * d;
  }

  // Points near a peak and away from the edges of every window.
  std::vector<bool> comparable_points() {
    const kv::Refinement_Arrays& a = kv::arrays();
    std::vector<bool> use(std::size_t(npts_), false);
    const float W = kv::pat(1).Wdt;
    const bool expo = tof_ && kv::php(1, 1).Npr != 7;
    for (int32_t i = 1; i <= npts_; ++i) {
      const float x = a.TXV(i, 1);
      bool near = false, edge = false;
      for (int32_t k = 1; k <= nref(); ++k) {
        const float H = a.REFS(k, 1, 1), T = peak(k);
        const float L = expo ? W * (H + 1.3862944f / a.REFS(k, 5, 1)) : W * H;
        const float R = expo ? W * (H + 1.3862944f / a.REFS(k, 6, 1)) : W * H;
        if (std::fabs(x - T) < 2.5f * H) near = true;
        if (std::fabs(x - (T - L)) < 1.5f * H || std::fabs(x - (T + R)) < 1.5f * H) edge = true;
      }
      use[std::size_t(i - 1)] = near && !edge;
    }
    return use;
  }

  // Every analytic derivative against five-point central differences of YC, to tol of the
  // largest plus the differences' own error estimate (steps h against 2h).
  void check(const std::string& label, const std::vector<Param>& ps) {
    kv::params().Phase_Numbers.fill(0);
    kv::params().Global_Numbers.fill(0);
    kv::params().Atom_Numbers.fill(0);
    for (std::size_t j = 0; j < ps.size(); ++j) number(ps[j], int32_t(j + 1));
    kv::codes().Refined_Count = int32_t(ps.size());
    kv::cycle().Icyc += 1;
    std::vector<float> yc, der;
    {
      sync_totals();
      bool ng = false, nl = false;
      for (int32_t k = 1; k <= nref(); ++k) reflection_params(k, ng, nl);
      kv::Order_Reflections_Points(1, npts_);
    }
    run(yc, &der);
    const std::vector<bool> use = comparable_points();
    const int32_t npar = int32_t(ps.size());
    for (std::size_t j = 0; j < ps.size(); ++j) {
      float& v = value_of(ps[j]);
      const float v0 = v;
      const float h = ps[j].step > 0 ? ps[j].step : -ps[j].step * std::fabs(v0);
      const auto fd = kv_test::five_point_difference_at(
          [&](float d) {
            std::vector<float> y;
            v = v0 + d;
            run(y);
            v = v0;
            return y;
          },
          h);
      if (!kv_test::check_yc_derivatives(label + " " + ps[j].name, der, j, std::size_t(npar), fd, use, ps[j].tol,
                                         "x"))
        return;
    }
  }

  static std::vector<Param> tof_common() {
    return {
        {"Scale", Param::Phase, 1, -1e-2f},      {"Zero", Param::Global, kv::GS_Zero, 2.0f},
        {"Dtt1", Param::Global, kv::GS_Dtt1, 1.0f}, {"Dtt2", Param::Global, kv::GS_Dtt2, 0.25f},
        {"A", Param::Phase, 6, -1e-3f},          {"B", Param::Phase, 7, -1e-3f},
        {"C", Param::Phase, 8, -1e-3f},          {"D", Param::Phase, 9, 2e-5f},
        {"E", Param::Phase, 10, 2e-5f},          {"F", Param::Phase, 11, 2e-5f},
        {"Sig-2", Param::Phase, 3, -2e-2f},      {"Sig-1", Param::Phase, 4, -1e-2f},
        {"Sig-0", Param::Phase, 5, -2e-2f},      {"Z1", Param::Phase, 34, 0.05f},
        {"Gam-1", Param::Phase, 47, -2e-2f},     {"Gam-0", Param::Phase, 48, -2e-2f},
        {"Gam-2", Param::Phase, 46, -2e-2f},     {"LStr", Param::Phase, 49, 0.05f},
        {"x", Param::Atom, kv::AS_X, -1e-2f},
    };
  }
};

// Profile 9 with the Lorentzian part on and off, profiles 13, 10 and 7: every parameter.
TEST_F(TofEdTest, TofDerivativesAgainstCentralDifferences) {
  struct Case {
    const char* label;
    int32_t npr;
    bool lorentz;
  };
  for (const Case& c : {Case{"Npr 9 with the Lorentzian", 9, true}, Case{"Npr 9 Gaussian", 9, false},
                        Case{"Npr 13", 13, true}, Case{"Npr 10", 10, true}, Case{"Npr 7", 7, true}}) {
    tof_pattern(c.npr);
    std::vector<Param> ps = tof_common();
    if (!c.lorentz) {
      pv(46, 0.0f), pv(47, 0.0f), pv(48, 0.0005f);
      ps.erase(std::remove_if(ps.begin(), ps.end(),
                              [](const Param& q) { return q.row >= 46 && q.where == Param::Phase; }),
               ps.end());
    }
    if (c.npr == 9) {
      ps.push_back({"alph0", Param::Phase, 14, -2e-2f});
      ps.push_back({"alph1", Param::Phase, 36, -2e-2f});
      ps.push_back({"beta0", Param::Phase, 35, -2e-2f});
      ps.push_back({"beta1", Param::Phase, 37, -2e-2f});
    } else if (c.npr == 13) {
      ps.push_back({"alph0", Param::Phase, 14, -2e-2f});
      ps.push_back({"alph1", Param::Phase, 36, -2e-2f});
      ps.push_back({"beta0", Param::Phase, 35, -2e-2f});
      ps.push_back({"kappa", Param::Phase, 37, -2e-2f});
    } else if (c.npr == 10) {
      ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Param& q) { return q.name == "Dtt2"; }), ps.end());
      for (int32_t r : {14, 36, 35, 37, 60, 61, 62, 63}) ps.push_back(
          {"row " + std::to_string(r), Param::Phase, r, -2e-2f});
      ps.push_back({"Zerot", Param::Global, kv::GS_Zerot, 2.0f});
      ps.push_back({"Dtt1t", Param::Global, kv::GS_Dtt1t, 1.0f});
      ps.push_back({"Dtt2t", Param::Global, kv::GS_Dtt2t, 5.0f});
      ps.push_back({"x-cross", Param::Global, kv::GS_Xcross, 0.01f});
      ps.push_back({"Width", Param::Global, kv::GS_Width, 0.5f});
    }
    // The Ikeda-Carpenter shape's own derivatives hold to about 1 per cent of the largest at a
    // few points of the rising edge.
    if (c.npr == 13)
      for (Param& q : ps) q.tol = 1e-2f;
    make_reflections(2.05f, 3.95f);
    check(c.label, ps);
  }
}

// Energy dispersive, profiles 5 and 7: every parameter, the metric and StE1 also through the
// widths that grow with E0.
TEST_F(TofEdTest, EdDerivativesAgainstCentralDifferences) {
  for (int32_t npr : {5, 7}) {
    ed_pattern(npr);
    std::vector<Param> ps = {
        {"Scale", Param::Phase, 1, -1e-2f},      {"Zero", Param::Global, kv::GS_Zero, 0.002f},
        {"StE1", Param::Global, kv::GS_Dtt1, 0.02f}, {"StE2", Param::Global, kv::GS_Dtt2, 0.01f},
        {"A", Param::Phase, 6, -1e-3f},          {"B", Param::Phase, 7, -1e-3f},
        {"C", Param::Phase, 8, -1e-3f},          {"D", Param::Phase, 9, 2e-5f},
        {"E", Param::Phase, 10, 2e-5f},          {"F", Param::Phase, 11, 2e-5f},
        {"U", Param::Phase, 3, -2e-2f},          {"V", Param::Phase, 4, -2e-2f},
        {"W", Param::Phase, 5, -2e-2f},          {"G-Size", Param::Phase, 34, -2e-2f},
        {"x", Param::Atom, kv::AS_X, -1e-2f},
    };
    if (npr == 5) {
      ps.push_back({"eta0", Param::Phase, 17, 0.01f});
      ps.push_back({"X", Param::Phase, 15, 2e-4f});
    } else {
      ps.push_back({"X", Param::Phase, 15, 2e-4f});
      ps.push_back({"Y", Param::Phase, 16, 2e-3f});
    }
    make_reflections(2.4f, 7.0f);
    check("ED Npr " + std::to_string(npr), ps);
  }
}

// The reflection values of the edge cases on the time-of-flight path: the Lorentzian threshold,
// negative widths (fixed with the flags and the listing lines), the layer term, a phase coded
// 9-16, the crossover weight of profile 10 (scipy's erfc), an illegal profile and a phase that
// does not contribute.
TEST_F(TofEdTest, TofReflectionEdgeCases) {
  tof_pattern(9);
  make_reflections(2.05f, 3.95f);
  kv::Refinement_Arrays& a = kv::arrays();
  bool ng = false, nl = false;
  struct Widths {
    const char* label;
    float gam0, sig0;
    bool neg_g, neg_l, lorentz;
  };
  const float d1 = [&] {
    kv::Reflection_Params_Tof(1, 1, ng, nl);
    return a.REFS(1, 4, 1);
  }();
  const float g_rest = 4.0f * d1 + 0.5f * d1 * d1;     // Gam-1 d + Gam-2 d^2
  const float s_rest = (300.0f + 2.0f * d1 * d1) * d1 * d1;
  for (const Widths& w : {Widths{"gamma below 0.001", 0.0005f - g_rest, 50.0f, false, false, false},
                          Widths{"negative gamma", -1.0f - g_rest, 50.0f, false, true, false},
                          Widths{"negative variance", 2.0f, -10.0f - s_rest, true, false, true},
                          Widths{"both normal", 2.0f, 50.0f, false, false, true}}) {
    pv(48, w.gam0);
    pv(5, w.sig0);
    ng = nl = false;
    kv::Reflection_Params_Tof(1, 1, ng, nl);
    EXPECT_EQ(ng, w.neg_g) << w.label;
    EXPECT_EQ(nl, w.neg_l) << w.label;
    const float HG = 2.35482f * std::sqrt(a.HALFG(1, 1));
    if (w.neg_g) {
      EXPECT_EQ(a.HALFG(1, 1), 1.0e-10f) << w.label;
    }
    if (w.neg_l) {
      EXPECT_EQ(a.HALFL(1, 1), 1.0e-10f) << w.label;
    }
    if (!w.lorentz) {
      EXPECT_EQ(a.GAM(1, 1), 0.0f) << w.label;
      EXPECT_EQ(a.REFS(1, 1, 1), HG) << w.label;
      if (!w.neg_l) {
        EXPECT_NEAR(a.HALFL(1, 1), 0.0005f, 1e-6f) << w.label;
      }
    } else {
      EXPECT_GT(a.GAM(1, 1), 0.0f) << w.label;
      EXPECT_GT(a.REFS(1, 1, 1), HG) << w.label;
    }
  }
  // The listing lines of the two fixes.
  {
    kv_test::Temp_Dir dir;
    auto& u = kv::front().Units;
    ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
    pv(48, -1.0f - g_rest);
    pv(5, -10.0f - s_rest);
    kv::Reflection_Params_Tof(1, 1, ng, nl);
    u.close(kv::Unit_Listing);
    const std::string text = kv_test::read_text("listing.txt");
    EXPECT_NE(text.find(" => Square of Gaussian-FWHM <0 :"), std::string::npos) << text;
    EXPECT_NE(text.find(" for phase no.   1 at TOF:"), std::string::npos) << text;
    EXPECT_NE(text.find(" Fixing to HG=1.0e-10\n => Lorentzian-FWHM <0 :"), std::string::npos) << text;
    EXPECT_NE(text.find(" Fixing to HL=1.0e-10\n"), std::string::npos) << text;
    pv(48, 2.0f);
    pv(5, 50.0f);
  }
  // A layered phase along a: (h 0 0) has no layer term, (0 k 0) neither (h = 0); (1 1 0) has.
  kv::ph(1).Layer_Axis = 1;
  auto sigma2_of = [&](int32_t h, int32_t k, int32_t l) {
    a.IREFS(1, 1) = kv::irefs_code(1, 1, h, k, l);
    kv::Reflection_Params_Tof(1, 1, ng, nl);
    return a.HALFG(1, 1);
  };
  const float s200 = sigma2_of(2, 0, 0), s020 = sigma2_of(0, 2, 0), s110 = sigma2_of(1, 1, 0);
  kv::ph(1).Layer_Axis = 0;
  EXPECT_EQ(s200, sigma2_of(2, 0, 0));
  EXPECT_EQ(s020, sigma2_of(0, 2, 0));
  EXPECT_GT(s110, sigma2_of(1, 1, 0));
  // A phase coded 9-16 (a negative code word) decodes its indices from the magnitude.
  kv::runc().Nph = 10;
  kv::ph(10) = kv::ph(1);
  kv::php(10, 1) = kv::php(1, 1);
  for (int32_t r = 1; r <= 63; ++r) kv::params().Phase_Values(10, r, 1) = kv::params().Phase_Values(1, r, 1);
  a.IREFS(1, 1) = kv::irefs_code(10, 1, 1, 2, -1);
  ASSERT_LT(a.IREFS(1, 1), 0);
  kv::Reflection_Params_Tof(1, 1, ng, nl);
  const float d10 = a.REFS(1, 4, 1);
  a.IREFS(1, 1) = kv::irefs_code(1, 1, 1, 2, -1);
  kv::Reflection_Params_Tof(1, 1, ng, nl);
  EXPECT_EQ(d10, a.REFS(1, 4, 1));
  // Profile 10: the crossover weight n = erfc(Width (x-cross - 1/d)) / 2 (scipy: 0.66431342 at
  // d = 2.5, Width 6, x-cross 0.35), and the position between the two laws.
  tof_pattern(10);
  kv::params().Phase_Values(1, 6, 1) = 1.0f / 6.25f;
  kv::params().Phase_Values(1, 9, 1) = kv::params().Phase_Values(1, 10, 1) = kv::params().Phase_Values(1, 11, 1) = 0;
  a.IREFS(1, 1) = kv::irefs_code(1, 1, 1, 0, 0);
  kv::Reflection_Params_Tof(1, 1, ng, nl);
  const double n = 0.6643134166103271, d = 2.5;
  const double Te = 5.0 + 5000.0 * d, Tt = -20.0 + 4990.0 * d - 15.0 / d;
  EXPECT_NEAR(double(a.REFS(1, 2, 1)), n * Te + (1 - n) * Tt, 2e-3);
  EXPECT_NEAR(1.0 / double(a.REFS(1, 5, 1)), (1 - n) * (60.0 - 30.0 / d) + n * (20.0 + 40.0 * d), 1e-3);
  EXPECT_NEAR(1.0 / double(a.REFS(1, 6, 1)), (1 - n) * (40.0 - 20.0 / d) + n * (15.0 + 30.0 * d), 1e-3);
  // An illegal profile stops at its first reflection; a phase that does not contribute gets
  // nothing and its reflections never reach the profile.
  kv::php(1, 1).Npr = 5;
  EXPECT_THROW(kv::Reflection_Params_Tof(1, 1, ng, nl), fio::ProgramStop);
  EXPECT_EQ(sink_->events.back().text, " Illegal profile function request");
  kv::php(1, 1).Npr = 9;
  kv::php(1, 1).Contrib = 0;
  a.REFS(1, 1, 1) = -7.0f;
  kv::Reflection_Params_Tof(1, 1, ng, nl);
  EXPECT_EQ(a.REFS(1, 1, 1), -7.0f);
  kv::cycle().Cur_First(1) = kv::cycle().Cur_Last(1) = 1;
  int32_t i = 1;
  kv::Calc_Profile_Tof(i, 1, a.TXV(1, 1));
  EXPECT_EQ(a.YC(1, 1), 0.0f);
}

// Energy dispersive: a negative squared Gaussian width and a negative Lorentzian width (profile
// 7) are fixed with the flags and their lines; the energy is StE1/d + StE2/d^2 + Zero; a
// reflection exactly Wdt FWHMs away contributes and one beyond it does not.
TEST_F(TofEdTest, EdReflectionEdgeCases) {
  ed_pattern(7);
  make_reflections(2.4f, 7.0f);
  kv::Refinement_Arrays& a = kv::arrays();
  bool ng = false, nl = false;
  kv::Reflection_Params_Ed(1, 1, ng, nl);
  const float d = a.REFS(1, 4, 1);
  EXPECT_NEAR(a.REFS(1, 2, 1), 150.0f / d, 1e-4f);
  EXPECT_FALSE(ng || nl);
  {
    kv_test::Temp_Dir dir;
    auto& u = kv::front().Units;
    ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
    pv(5, -10.0f);
    pv(16, -10.0f);
    kv::Reflection_Params_Ed(1, 1, ng, nl);
    u.close(kv::Unit_Listing);
    EXPECT_TRUE(ng && nl);
    EXPECT_EQ(a.HALFG(1, 1), 1.0e-10f);
    EXPECT_EQ(a.HALFL(1, 1), 1.0e-10f);
    char e[16];
    std::snprintf(e, sizeof e, "%10.4f", double(a.REFS(1, 2, 1)));
    EXPECT_EQ(kv_test::read_text("listing.txt"),
              std::string(" => Square of Gaussian FWHM < 0 at Energy: ") + e +
                  " for phase no.   1 -> Fixing to HG=1.0e-10\n" +
                  " => Lorentzian FWHM < 0 at Energy: " + e + " for phase no.   1 -> Fixing to HL=1.0e-10\n");
    pv(5, 0.01f);
    pv(16, 0.03f);
  }
  // The window: t = Wdt^2 contributes, beyond it nothing.
  kv::Reflection_Params_Ed(1, 1, ng, nl);
  const float Ep = 0.02f + a.REFS(1, 2, 1) + 0.05f / (d * d), H = a.REFS(1, 1, 1);
  kv::cycle().Cur_First(1) = kv::cycle().Cur_Last(1) = 1;
  for (int32_t i = 2; i <= kv::reflections().NREF(1, 1); ++i) a.FF(i, 1) = 0.0f;
  int32_t i = 1;
  kv::Calc_Profile_Ed(i, 1, Ep + 10.0f * H * 0.99999f);
  EXPECT_GT(a.YC(1, 1), 0.0f);
  kv::Calc_Profile_Ed(i, 1, Ep + 10.0f * H * 1.001f);
  EXPECT_EQ(a.YC(1, 1), 0.0f);
}

// The intensity factor follows the d-spacing from one pass of the cycles to the next: with the
// cell 1 % longer in a, REFS(k, 3) scales as d^4 (time of flight) or d^2 (energy).
TEST_F(TofEdTest, IntensityFactorFollowsTheSpacing) {
  for (const bool tof : {true, false}) {
    SCOPED_TRACE(tof ? "time of flight" : "energy");
    if (tof) tof_pattern(9);
    else ed_pattern(5);
    pv(kv::PS_Cell_A, 1.0f / 25.0f);
    make_reflections(2.05f, tof ? 3.95f : 7.0f);
    kv::Refinement_Arrays& a = kv::arrays();
    const int32_t n = nref();
    bool ng = false, nl = false;
    auto pass = [&] {
      kv::new_intensity_factor_pass();
      for (int32_t k = 1; k <= n; ++k) reflection_params(k, ng, nl);
    };
    pass();
    std::vector<double> q0(std::size_t(n + 1)), d0(std::size_t(n + 1));
    for (int32_t k = 1; k <= n; ++k) {
      q0[std::size_t(k)] = a.REFS(k, 3, 1);
      d0[std::size_t(k)] = a.REFS(k, 4, 1);
    }
    pv(kv::PS_Cell_A, 1.0f / (25.0f * 1.0201f));
    pass();
    const double power = tof ? 4.0 : 2.0;
    for (int32_t k = 1; k <= n; ++k) {
      const double want = double(q0[std::size_t(k)]) * std::pow(double(a.REFS(k, 4, 1)) / d0[std::size_t(k)], power);
      EXPECT_NEAR(a.REFS(k, 3, 1), want, 2e-6 * want) << k;
    }
    EXPECT_GT(a.REFS(n, 3, 1), q0[std::size_t(n)] * 1.0001);
  }
}

}  // namespace
