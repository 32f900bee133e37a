// The general constant-wavelength path on a small orthorhombic phase: every derivative class
// of the stored entries and their point factors against central differences of YC (Npr 5, 6,
// 7, 11 and 12, with and without asymmetry; special reflections, the second wavelength and
// satellites), the multiplier carried by DERIV, the kernel choice through the kernel table
// (the rigid-body job reached through a stand-in), the reflection beyond the sphere and the
// negative widths.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_profile_support.h"

namespace {

constexpr int32_t NPTS = 561;
constexpr int32_t MAXR = 60;
constexpr int32_t MAXP = 48;

// A structure factor of one refinable atom coordinate: F2 = 400 (1 + x (h + 2k + 3l))^2 + 50.
void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t iat0 = call.atom_offset;
  const kv::HklReal3& h = call.hkl;
  const float x = kv::params().Atom_Values(iat0 + 1, kv::AS_X);
  // The integer indices only: a satellite's vector components act on its position alone.
  const float g = std::round(h[0]) + 2.0f * std::round(h[1]) + 3.0f * std::round(h[2]);
  const float u = 1.0f + x * g;
  F2 = 400.0f * u * u + 50.0f;
  const int32_t n = kv::params().Atom_Numbers(iat0 + 1, kv::AS_X);
  if (n > 0) {
    const float m = kv::program().Codes_Decoded ? kv::params().Atom_Codes(iat0 + 1, kv::AS_X) : 1.0f;
    kv::arrays().DERIV(n) += m * 800.0f * u * g;
  }
}
int32_t rigid_calls = 0;
void stand_in_rigid(const kv::KernelCall&, float& F2, const kv::SfacOptions&) {
  ++rigid_calls;
  F2 = 321.0f;
}

// One refinable quantity: where its value lives and the scale of its step.
struct Param {
  std::string name;
  enum Where { Phase, Global, Atom, Kvec, Lambda } where;
  int32_t row;
  float step;  // absolute, or (negative) relative to the value
  // Agreement asked, relative to the largest derivative. The axial-divergence routine's
  // derivatives by S_L and D_L hold to about 2 per cent (its quadrature rule follows the
  // range S_L + D_L spans); the Pearson VII exponent's come through a gamma-ratio table
  // whose interpolated R' differs from the slope of the interpolated R by up to 2 per cent,
  // so the steps of m span a table node.
  float tol = 1e-3f;
};

class CwPathTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::cycle_links() = kv::CycleLinks{};
    kv_test::allocate_small_arrays(NPTS + 10, MAXR, MAXP, MAXR - 1);
    kv::runc().Nph = 1;
    kv::kernel_table().Sfac_Nuclear = stand_in_kernel;
    kv_test::make_pattern(1, 16.0f, 0.05f, NPTS);
    kv::Pattern_Controls& pc = kv::pat(1);
    pc.Wdt = 12.0f;
    pc.Lambda_Pair(1) = 1.54056f;
    pc.Lambda_Pair(2) = 1.54439f;
    pc.Lambda_Weight(1) = 1.0f;
    pc.Lambda_Weight(2) = 0.5f;
    pc.AsyLim = 90.0f;
    kv::Phase_Controls& f = kv::ph(1);
    f.Jbt = 0;
    f.Nat = 1;
    f.Nsym = 1;
    f.Cen = 1;
    kv::php(1, 1).Contrib = 1;
    kv::reflections().NREF(1, 1) = 0;
    auto pv = [](int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; };
    pv(kv::PS_Scale, 0.8f);
    pv(3, 0.02f);
    pv(4, -0.015f);
    pv(5, 0.012f);
    pv(kv::PS_Cell_A, 1.0f / 25.0f);
    pv(kv::PS_Cell_B, 1.0f / 36.0f);
    pv(kv::PS_Cell_C, 1.0f / 49.0f);
    pv(kv::PS_Cell_D, 0.0006f);
    pv(kv::PS_Cell_E, -0.0004f);
    pv(kv::PS_Cell_F, 0.0008f);
    kv::params().Atom_Values(1, kv::AS_X) = 0.13f;
    for (int32_t i = 1; i <= NPTS; ++i) kv::arrays().Y(i, 1) = 100.0f;
  }
  void TearDown() override {
    kv::cycle_links() = kv::CycleLinks{};
    EngineTest::TearDown();
  }

  // The reflections of the cell inside the pattern (and their lambda-2 copies, satellites of
  // vector 1 when asked), by position.
  void make_reflections(bool second_wavelength, bool satellites, float hi = 42.0f) {
    struct R {
      int32_t h, k, l, w, ivk;
      float tth;
    };
    std::vector<R> list;
    auto pvv = [](int32_t r) { return kv::params().Phase_Values(1, r, 1); };
    for (int32_t w = 1; w <= (second_wavelength ? 2 : 1); ++w)
      for (int32_t ivk = 0; ivk <= (satellites ? 1 : 0); ++ivk)
        for (int32_t h = 0; h <= 4; ++h)
          for (int32_t k = -4; k <= 4; ++k)
            for (int32_t l = -4; l <= 4; ++l) {
              if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
              float v[3] = {float(h), float(k), float(l)};
              if (ivk) v[2] += kv::params().Kvec_Values(1, 1, 3);
              const float Q = pvv(6) * v[0] * v[0] + pvv(7) * v[1] * v[1] + pvv(8) * v[2] * v[2] +
                              pvv(9) * v[1] * v[2] + pvv(10) * v[0] * v[2] + pvv(11) * v[0] * v[1];
              const float lam = kv::pat(1).Lambda_Pair(w);
              const float s2 = Q * lam * lam / 4;
              if (s2 >= 1) continue;
              const float tth = 2 * std::asin(std::sqrt(s2)) * 57.29578f;
              if (tth > 17.5f && tth < hi) list.push_back({h, k, l, w, ivk, tth});
            }
    std::sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.tth < b.tth; });
    ASSERT_LT(int32_t(list.size()), MAXR - 2);
    kv::Refinement_Arrays& a = kv::arrays();
    int32_t n = 0;
    for (const R& r : list) {
      ++n;
      a.IREFS(n, 1) = kv::irefs_code(1, r.w, r.h, r.k, r.l);
      a.IHKL(n, 1) = r.ivk;
      a.REFS(n, 3, 1) = 1.0f + 0.02f * float(n);
      a.SPEC_REF(n, 1) = 0;
    }
    kv::reflections().NREF(1, 1) = n;
  }

  int32_t nref() const { return kv::reflections().NREF(1, 1); }

  // The path under test: 0 general, 1 fast, 2 pseudo-Voigt.
  int32_t path_ = 0;
  void reflection_params(int32_t k, bool& ng, bool& nl) {
    if (path_ == 1) kv::Reflection_Params_Cw_Fast(k, 1, ng, nl);
    else if (path_ == 2) kv::Reflection_Params_Pv(k, 1, ng, nl);
    else kv::Reflection_Params_Cw(k, 1, ng, nl);
  }
  void calc_profile(int32_t& i, float x) {
    if (path_ == 1) kv::Calc_Profile_Cw_Fast(i, 1, x);
    else if (path_ == 2) kv::Calc_Profile_Pv(i, 1, x);
    else kv::Calc_Profile_Cw(i, 1, x);
  }

  // YC at every point and, when derivs is given, DERIV of every point (npar values each).
  void run(std::vector<float>& yc, std::vector<float>* derivs = nullptr) {
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref(); ++k) reflection_params(k, ng, nl);
    kv::Refinement_Arrays& a = kv::arrays();
    const int32_t R = kv::dims().MaxREFLX, npar = kv::codes().Refined_Count;
    yc.assign(NPTS, 0.0f);
    if (derivs) derivs->assign(std::size_t(NPTS * npar), 0.0f);
    for (int32_t i = 1; i <= NPTS; ++i) {
      const int32_t kr = a.KR(i, 1);
      kv::cycle().Cur_First(1) = kr % R;
      kv::cycle().Cur_Last(1) = (kr / R) % R;
      if (kr == 0) continue;
      int32_t ii = i;
      calc_profile(ii, a.TXV(i, 1));
      yc[std::size_t(i - 1)] = a.YC(i, 1);
      if (derivs)
        for (int32_t j = 1; j <= npar; ++j) (*derivs)[std::size_t((i - 1) * npar + j - 1)] = a.DERIV(j);
    }
  }

  float& value_of(const Param& q) {
    switch (q.where) {
      case Param::Phase: return kv::params().Phase_Values(1, q.row, 1);
      case Param::Global: return kv::params().Global_Values(q.row, 1);
      case Param::Atom: return kv::params().Atom_Values(1, q.row);
      case Param::Kvec: return kv::params().Kvec_Values(1, 1, q.row);
      default: return kv::pat(1).Lambda_Pair(1);
    }
  }
  void number(const Param& q, int32_t n) {
    switch (q.where) {
      case Param::Phase: kv::params().Phase_Numbers(1, q.row, 1) = n; break;
      case Param::Global: kv::params().Global_Numbers(q.row, 1) = n; break;
      case Param::Atom: kv::params().Atom_Numbers(1, q.row) = n; break;
      case Param::Kvec: kv::params().Kvec_Numbers(1, 1, q.row) = n; break;
      default: kv::params().Global_Numbers(kv::GS_Lambda, 1) = n; break;
    }
  }

  // Numbers the parameters 1..n, orders the points and compares every analytic derivative
  // with five-point central differences of YC at the points near the peaks (and away from the
  // edges of the windows), to 1e-3 of the largest plus the differences' own error estimate.
  void check(const std::string& label, const std::vector<Param>& ps) {
    kv::params().Phase_Numbers.fill(0);
    kv::params().Global_Numbers.fill(0);
    kv::params().Atom_Numbers.fill(0);
    if (kv::params().Kvec_Numbers.allocated()) kv::params().Kvec_Numbers.fill(0);
    for (std::size_t j = 0; j < ps.size(); ++j) number(ps[j], int32_t(j + 1));
    kv::codes().Refined_Count = int32_t(ps.size());
    kv::cycle().Icyc += 1;  // a new class table
    std::vector<float> yc, der;
    {
      bool ng = false, nl = false;
      for (int32_t k = 1; k <= nref(); ++k) reflection_params(k, ng, nl);
      kv::Order_Reflections_Points(1, NPTS);
    }
    run(yc, &der);
    const std::vector<bool> use = comparable_points();
    const int32_t npar = int32_t(ps.size());
    for (std::size_t j = 0; j < ps.size(); ++j) {
      float& v = value_of(ps[j]);
      const float v0 = v;
      const float lam2 = kv::pat(1).Lambda_Pair(2);
      auto set = [&](float x) {
        v = x;
        // The second wavelength keeps its ratio to the first.
        if (ps[j].where == Param::Lambda) kv::pat(1).Lambda_Pair(2) = lam2 * x / v0;
      };
      // A negative step is relative to the value.
      const float h = ps[j].step > 0 ? ps[j].step : -ps[j].step * std::fabs(v0);
      const auto fd = kv_test::five_point_difference_at(
          [&](float d) {
            std::vector<float> y;
            set(v0 + d);
            run(y);
            set(v0);
            return y;
          },
          h);
      if (!kv_test::check_yc_derivatives(label + " " + ps[j].name, der, j, std::size_t(npar), fd, use, ps[j].tol,
                                         "2theta"))
        return;
    }
  }

  // Points within 3 FWHM of a peak and not within 1 FWHM of a window's edge (the steps move
  // the edges), nor at a kink.
  std::vector<bool> comparable_points() {
    const kv::Refinement_Arrays& a = kv::arrays();
    std::vector<bool> use(NPTS, false);
    const float W = kv::pat(1).Wdt;
    for (int32_t i = 1; i <= NPTS; ++i) {
      const float x = a.TXV(i, 1);
      bool near = false, edge = false;
      for (int32_t k = 1; k <= nref(); ++k) {
        const float H = a.REFS(k, 1, 1);
        const float Hr = kv::php(1, 1).Npr == 11 ? a.HALFL(k, 1) : H;
        const float tt = a.REFS(k, 2, 1);
        const float xp = tt + kv::params().Global_Values(kv::GS_Zero, 1) +
                         kv::params().Global_Values(kv::GS_SyCos, 1) * std::cos(tt / 114.59155f) +
                         kv::params().Global_Values(kv::GS_SySin, 1) * std::sin(tt / 57.29578f) +
                         kv::params().Phase_Values(1, 95, 1);
        const float d = x - xp;
        const float u = d > 0 ? d / Hr : -d / H;
        if (u < 3.0f) near = true;
        if (std::fabs(u - W) < 1.0f) edge = true;
        // The split pseudo-Voigt changes its width at the centre: with the asymmetry the
        // slope has a kink there.
        if (kv::php(1, 1).Npr == 11 && kv::pat(1).AsyLim > 0 && u < 0.1f) edge = true;
      }
      use[std::size_t(i - 1)] = near && !edge;
    }
    return use;
  }

  void set_shape(int32_t npr, bool asym) {
    kv::php(1, 1).Npr = npr;
    kv::pat(1).AsyLim = asym ? 90.0f : 0.0f;
    auto pv = [](int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; };
    pv(kv::PS_Asy1, asym ? 0.08f : 0.0f);
    pv(35, asym ? 0.03f : 0.0f);
    pv(36, asym ? 0.05f : 0.0f);
    pv(37, asym ? -0.02f : 0.0f);
    switch (npr) {
      case 5: pv(17, 0.35f); pv(15, 0.004f); pv(33, 0.3f); pv(34, 0.003f); break;
      case 6: pv(17, 1.2f); pv(15, 0.05f); pv(16, 0.0f); break;
      case 7:
        pv(15, 0.03f); pv(16, 0.02f); pv(34, 0.004f); pv(33, 0.0f);
        pv(41, asym ? 0.02f : 0.0f); pv(42, asym ? 0.015f : 0.0f);
        break;
      case 11:
        pv(17, 0.3f); pv(15, 0.004f); pv(33, 0.2f); pv(46, 0.03f); pv(47, -0.01f); pv(48, 0.02f);
        pv(49, 0.6f); pv(50, -0.003f); pv(41, 0.002f); pv(42, 0.001f); pv(34, 0.003f);
        break;
      case 12:
        pv(17, 0.4f); pv(15, 0.003f); pv(33, 0.2f); pv(34, 0.003f);
        pv(41, asym ? 0.02f : 0.0f); pv(42, asym ? 0.015f : 0.0f);
        break;
      default: break;
    }
  }

  static std::vector<Param> common(bool asym) {
    std::vector<Param> ps = {
        {"Scale", Param::Phase, 1, -1e-2f},       {"U", Param::Phase, 3, -1e-2f},
        {"V", Param::Phase, 4, -1e-2f},           {"W", Param::Phase, 5, -1e-2f},
        {"Zero", Param::Global, kv::GS_Zero, 0.00390625f}, {"SyCos", Param::Global, kv::GS_SyCos, 0.00390625f},
        {"SySin", Param::Global, kv::GS_SySin, 0.00390625f}, {"Zero_ph", Param::Phase, 95, 0.00390625f},
        {"x", Param::Atom, kv::AS_X, -1e-2f},
    };
    if (asym) {
      ps.push_back({"Asy1", Param::Phase, 14, -1e-2f});
      ps.push_back({"Asy2", Param::Phase, 35, -1e-2f});
      ps.push_back({"Asy3", Param::Phase, 36, -1e-2f});
      ps.push_back({"Asy4", Param::Phase, 37, -1e-2f});
    }
    return ps;
  }
};

TEST_F(CwPathTest, PseudoVoigtDerivatives) {
  for (bool asym : {false, true}) {
    set_shape(5, asym);
    make_reflections(false, false);
    auto ps = common(asym);
    for (Param q : {Param{"Eta0", Param::Phase, 17, -1e-2f}, {"X", Param::Phase, 15, -1e-2f},
                    {"Xi", Param::Phase, 33, -1e-2f}, {"IG", Param::Phase, 34, -1e-2f}})
      ps.push_back(q);
    check(asym ? "Npr 5 asymmetric" : "Npr 5", ps);
  }
}

TEST_F(CwPathTest, PearsonViiDerivatives) {
  for (bool asym : {false, true}) {
    set_shape(6, asym);
    make_reflections(false, false);
    auto ps = common(asym);
    for (Param q : {Param{"m0", Param::Phase, 17, -1e-2f, 5e-3f}, {"X", Param::Phase, 15, -1e-1f, 5e-3f},
                    {"Y", Param::Phase, 16, 1e-3f, 5e-3f}})
      ps.push_back(q);
    check(asym ? "Npr 6 asymmetric" : "Npr 6", ps);
  }
}

TEST_F(CwPathTest, TchDerivatives) {
  for (bool asym : {false, true}) {
    set_shape(7, asym);
    make_reflections(false, false);
    auto ps = common(asym);
    for (Param q : {Param{"X", Param::Phase, 15, -1e-2f}, {"Y", Param::Phase, 16, -1e-2f},
                    {"IG", Param::Phase, 34, -1e-2f}})
      ps.push_back(q);
    if (asym) {
      ps.push_back({"S_L", Param::Phase, 41, -1e-2f, 2e-2f});
      ps.push_back({"D_L", Param::Phase, 42, -1e-2f, 2e-2f});
    }
    check(asym ? "Npr 7 asymmetric" : "Npr 7", ps);
  }
}

TEST_F(CwPathTest, SplitPseudoVoigtDerivatives) {
  for (bool asym : {false, true}) {
    set_shape(11, asym);
    make_reflections(false, false);
    auto ps = common(asym);
    for (Param q : {Param{"Eta0", Param::Phase, 17, -1e-2f}, {"X", Param::Phase, 15, -1e-2f},
                    {"Xi", Param::Phase, 33, -1e-2f}, {"IG", Param::Phase, 34, -1e-2f},
                    {"U-Rght", Param::Phase, 46, -1e-2f}, {"V-Rght", Param::Phase, 47, -1e-2f},
                    {"W-Rght", Param::Phase, 48, -1e-2f}, {"EtaRght0", Param::Phase, 49, -1e-2f},
                    {"X-Rght", Param::Phase, 50, -1e-2f}, {"CPar-L", Param::Phase, 41, -1e-2f}})
      ps.push_back(q);
    check(asym ? "Npr 11 asymmetric" : "Npr 11", ps);
  }
}

TEST_F(CwPathTest, AxialPseudoVoigtDerivatives) {
  for (bool asym : {false, true}) {
    set_shape(12, asym);
    make_reflections(false, false);
    auto ps = common(asym);
    for (Param q : {Param{"Eta0", Param::Phase, 17, -1e-2f}, {"X", Param::Phase, 15, -1e-2f},
                    {"Xi", Param::Phase, 33, -1e-2f}, {"IG", Param::Phase, 34, -1e-2f}})
      ps.push_back(q);
    if (asym) {
      ps.push_back({"S_L", Param::Phase, 41, -1e-2f, 2e-2f});
      ps.push_back({"D_L", Param::Phase, 42, -1e-2f, 2e-2f});
    }
    check(asym ? "Npr 12 asymmetric" : "Npr 12", ps);
  }
}

// The lambda-2 copies with their own U, V, W; special reflections; satellites of one vector.
TEST_F(CwPathTest, SecondWavelengthSpecialReflectionsSatellites) {
  for (int32_t npr : {5, 7}) {
    set_shape(npr, false);
    kv::pat(1).Ratio_Negative_Flag = 1;
    kv::params().Phase_Values(1, 43, 1) = 0.025f;
    kv::params().Phase_Values(1, 44, 1) = -0.012f;
    kv::params().Phase_Values(1, 45, 1) = 0.014f;
    kv::ph(1).Nvk = 1;
    kv::params().Kvec_Values(1, 1, 3) = 0.23f;
    make_reflections(true, true, 27.0f);
    // Reflection 4 is special: its three rows after the phase's last slot.
    kv::params().Last_Slot(1) = 97;
    kv::php(1, 1).Nsp_Ref = 1;
    kv::arrays().SPEC_REF(4, 1) = 1;
    kv::arrays().ICOD(4, 1) = 98;
    kv::params().Phase_Values(1, 98, 1) = 0.003f;
    kv::params().Phase_Values(1, 99, 1) = 0.01f;
    kv::params().Phase_Values(1, 100, 1) = 0.02f;
    std::vector<Param> ps = {{"U", Param::Phase, 3, -1e-2f},      {"U2", Param::Phase, 43, -1e-2f},
                             {"V2", Param::Phase, 44, -1e-2f},    {"W2", Param::Phase, 45, -1e-2f},
                             {"dHG2", Param::Phase, 98, 3e-4f},
                             {"shift", Param::Phase, 100, 0.00390625f}};
    if (npr == 7) ps.push_back({"dHL", Param::Phase, 99, -1e-2f});
    check(npr == 7 ? "Npr 7 two wavelengths" : "Npr 5 two wavelengths", ps);
  }
}

// The metric coefficients, the wavelength and the vector components act on the peak position
// alone (only their position derivatives are stored): checked with widths and shapes that do not depend
// on the angle, on one and two wavelengths with satellites.
TEST_F(CwPathTest, GeometryDerivatives) {
  for (int32_t npr : {5, 7, 11, 12}) {
    set_shape(npr, false);
    for (int32_t r : {3, 4, 15, 16, 34, 41, 42, 46, 47, 50}) kv::params().Phase_Values(1, r, 1) = 0.0f;
    kv::ph(1).Nvk = 1;
    kv::params().Kvec_Values(1, 1, 3) = 0.23f;
    make_reflections(npr == 5 || npr == 7, true, 27.0f);
    std::vector<Param> ps = {{"Cell_A", Param::Phase, 6, 4e-6f},  {"Cell_B", Param::Phase, 7, 4e-6f},
                             {"Cell_C", Param::Phase, 8, 4e-6f},  {"Cell_D", Param::Phase, 9, 4e-6f},
                             {"Cell_E", Param::Phase, 10, 4e-6f}, {"Cell_F", Param::Phase, 11, 4e-6f},
                             {"Lambda", Param::Lambda, 0, 1e-4f}, {"kz", Param::Kvec, 3, -1e-2f}};
    check("geometry, Npr " + std::to_string(npr), ps);
  }
}

// The strain, size and shift parameters: quartic strain, size quadratic form and the mmm
// shift form; then harmonic strain, harmonic size and the shift along an axis (Npr 5 and 7;
// the size terms act on the Lorentzian width of Npr 7 only). The values make each term a few
// per cent of its width or a hundredth of a degree, and the steps move YC by many roundings.
TEST_F(CwPathTest, MicrostructureDerivatives) {
  murv::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, kv::ph(1).Phase_Cell);
  kv::codes().Laue(1) = 3;
  for (int32_t round = 0; round < 3; ++round)
    for (int32_t npr : {5, 7}) {
      // Round 2: a strain term below zero with Lorentzian mixing (Npr 7 only).
      if (round == 2 && npr != 7) continue;
      set_shape(npr, false);
      kv::Phase_Controls& f = kv::ph(1);
      auto pv = [](int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; };
      std::vector<Param> ps;
      auto add = [&](const char* name, int32_t first, const std::vector<float>& v, float step, float tol = 1e-3f) {
        for (std::size_t i = 0; i < v.size(); ++i) {
          const int32_t r = first + int32_t(i);
          pv(r, v[i]);
          if (v[i] != 0.0f) ps.push_back({name + std::to_string(r), Param::Phase, r, step, tol});
        }
      };
      // A steep eta slope of Npr 5: the shift moves the shape too.
      if (npr == 5 && round == 0) pv(17, 0.0f), pv(15, 0.015f);
      if (round == 0) {
        f.Str = 1, f.Strain_Model = 3, f.Size_Model = 30, f.ModS = 103;
        add("strain row ", 18, {0.5f, 0.4f, 0.6f, 0.3f, -0.2f, 0.35f}, -1e-2f);
        if (npr == 7) add("size row ", 51, {0.01f, 0.008f, 0.012f, 0.002f, -0.001f, 0.003f}, 0.002f);
        // The shape's share of the shift derivative is about 1e-3 of the largest: held to 1e-4.
        add("shift row ", 64, {0.05f, -0.04f, 0.03f}, 0.04f, npr == 5 ? 1e-4f : 1e-3f);
        add("shift row ", 70, {0.004f, -0.003f, 0.002f}, 0.002f);
      } else if (round == 2) {
        // S < 0 on every reflection: sqrt|S| in the Lorentzian width, S itself in the Gaussian.
        f.Str = 1, f.Strain_Model = 3, f.Size_Model = 0, f.ModS = 0;
        add("negative strain row ", 18, {-0.3f, -0.2f, -0.4f, -0.1f, -0.15f, -0.05f}, 1e-2f);
        add("xi ", 33, {0.4f}, 0.02f);
      } else {
        f.Str = 4, f.Strain_Model = 3, f.Size_Model = 18, f.ModS = 1;
        add("strain harmonic row ", 18, {3.0f, 0.7f, -0.6f, 0.45f, 0.3f, -0.15f}, 0.05f);
        if (npr == 7) add("size harmonic row ", 51, {0.04f, 0.01f, -0.008f, 0.006f, 0.004f, -0.003f}, 0.004f);
        f.Shift_Axis(1) = 1.0f, f.Shift_Axis(2) = 0.0f, f.Shift_Axis(3) = 1.0f;
        f.Shift_Axis(4) = 1.0f / 25.0f + 1.0f / 49.0f - 0.0004f;
        add("Shift1 ", 38, {0.02f}, 0.004f);
      }
      make_reflections(false, false);
      check((round == 0 ? "forms, Npr " : round == 1 ? "harmonics, Npr " : "negative strain, Npr ") +
            std::to_string(npr),
            ps);
    }
}

// DERIV carries the multiplier of the word while the codes are decoded.
TEST_F(CwPathTest, DerivativesCarryTheMultiplier) {
  set_shape(5, false);
  make_reflections(false, false);
  kv::params().Phase_Numbers(1, 3, 1) = 1;
  kv::params().Atom_Numbers(1, kv::AS_X) = 2;
  kv::codes().Refined_Count = 2;
  bool ng = false, nl = false;
  for (int32_t k = 1; k <= nref(); ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  kv::Order_Reflections_Points(1, NPTS);
  std::vector<float> yc, d1, d2;
  run(yc, &d1);
  kv::program().Codes_Decoded = true;
  kv::params().Phase_Codes(1, 3, 1) = 0.5f;
  kv::params().Atom_Codes(1, kv::AS_X) = -2.0f;
  run(yc, &d2);
  for (std::size_t i = 0; i < d1.size(); i += 2) {
    EXPECT_FLOAT_EQ(d2[i], 0.5f * d1[i]);
    EXPECT_FLOAT_EQ(d2[i + 1], -2.0f * d1[i + 1]);
  }
}

// The kernel comes from the table by job: the rigid-body job through its entry; a job without
// a kernel stops at its first reflection, naming phase and job.
TEST_F(CwPathTest, KernelChoiceThroughTheTable) {
  set_shape(5, false);
  make_reflections(false, false);
  kv::ph(1).Jbt = 4;
  kv::kernel_table().Sfac_Rigid_Body = stand_in_rigid;
  rigid_calls = 0;
  bool ng = false, nl = false;
  kv::Reflection_Params_Cw(1, 1, ng, nl);
  EXPECT_EQ(rigid_calls, 1);
  EXPECT_EQ(kv::arrays().FF(1, 1), 321.0f);
  EXPECT_FLOAT_EQ(kv::arrays().CORR(1, 1), 1.0f);
  // Profile matching keeps FF.
  kv::ph(1).Jbt = 2;
  kv::arrays().FF(2, 1) = 77.0f;
  kv::Reflection_Params_Cw(2, 1, ng, nl);
  EXPECT_EQ(kv::arrays().FF(2, 1), 77.0f);
  kv::ph(1).Jbt = 4;
  kv::kernel_table().Sfac_Rigid_Body = nullptr;
  EXPECT_THROW(kv::Reflection_Params_Cw(1, 1, ng, nl), fio::ProgramStop);
  EXPECT_NE(sink_->events.back().text.find("Phase # 1: no structure-factor kernel for phase job   4"),
            std::string::npos)
      << sink_->events.back().text;
}

// A reflection beyond the sphere adds nothing and its stale values are never read; negative
// widths are fixed with the caller's flags.
TEST_F(CwPathTest, BeyondTheSphereAndNegativeWidths) {
  set_shape(7, false);
  make_reflections(false, false);
  bool ng = false, nl = false;
  for (int32_t k = 1; k <= nref(); ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  kv::Order_Reflections_Points(1, NPTS);
  EXPECT_FALSE(ng || nl);
  // Reflection 3 without intensity, then beyond the sphere (its wavelength made 20 A) with a
  // stale width of 0: the same pattern.
  std::vector<float> without, beyond;
  const float q3 = kv::arrays().REFS(3, 3, 1);
  kv::arrays().REFS(3, 3, 1) = 0.0f;
  run(without);
  kv::arrays().REFS(3, 3, 1) = q3;
  const auto hkl = kv::irefs_hkl(kv::arrays().IREFS(3, 1));
  kv::arrays().IREFS(3, 1) = kv::irefs_code(1, 2, hkl[0], hkl[1], hkl[2]);
  kv::pat(1).Lambda_Pair(2) = 20.0f;
  kv::arrays().REFS(3, 1, 1) = 0.0f;
  run(beyond);
  for (int32_t i = 0; i < NPTS; ++i) EXPECT_EQ(beyond[std::size_t(i)], without[std::size_t(i)]) << i;
  // Negative widths.
  kv::params().Phase_Values(1, 5, 1) = -1.0f;
  kv::params().Phase_Values(1, 16, 1) = -5.0f;
  kv::Reflection_Params_Cw(1, 1, ng, nl);
  EXPECT_TRUE(ng);
  EXPECT_TRUE(nl);
  EXPECT_EQ(kv::arrays().HALFG(1, 1), 1.0e-10f);
  EXPECT_EQ(kv::arrays().HALFL(1, 1), 1.0e-10f);
}

// The intensity factor of a reflection follows its position from one pass of the cycles to the
// next: REFS(k, 3) is scaled by the neutron Lorentz factor 1/(sin^2(theta) cos(theta)) of the
// new angle over that of the old one (the cell 1 % longer in a). Within a pass it stays put, and
// a row whose factor was written anew starts again from its new value.
TEST_F(CwPathTest, IntensityFactorFollowsThePosition) {
  kv::pat(1).Job = 1;  // neutrons: the Lorentz factor alone
  set_shape(5, false);
  make_reflections(false, false);
  kv::Refinement_Arrays& a = kv::arrays();
  const int32_t n = nref();
  const double lambda = kv::pat(1).Lambda_Pair(1);
  auto lorentz = [&](double d) {
    const double s = lambda / (2.0 * d);
    return 1.0 / (s * s * std::sqrt(1.0 - s * s));
  };
  bool ng = false, nl = false;
  auto pass = [&] {
    kv::new_intensity_factor_pass();
    for (int32_t k = 1; k <= n; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  };
  pass();
  std::vector<float> q0(std::size_t(n + 1)), d0(std::size_t(n + 1));
  for (int32_t k = 1; k <= n; ++k) {
    q0[std::size_t(k)] = a.REFS(k, 3, 1);
    d0[std::size_t(k)] = a.REFS(k, 4, 1);
    EXPECT_EQ(q0[std::size_t(k)], 1.0f + 0.02f * float(k)) << k;  // the first visit keeps it
  }
  float& A = kv::params().Phase_Values(1, kv::PS_Cell_A, 1);
  const float A0 = A;
  A = A0 / 1.0201f;
  for (int32_t k = 1; k <= n; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);  // the same pass
  for (int32_t k = 1; k <= n; ++k) EXPECT_EQ(a.REFS(k, 3, 1), q0[std::size_t(k)]) << k;
  pass();
  int32_t moved = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const double d1 = a.REFS(k, 4, 1), d = d0[std::size_t(k)];
    const double want = double(q0[std::size_t(k)]) * lorentz(d1) / lorentz(d);
    EXPECT_NEAR(a.REFS(k, 3, 1), want, 2e-6 * want) << k;
    if (std::fabs(d1 - d) > 1e-4 * d) ++moved;
  }
  EXPECT_GT(moved, n / 2);
  // Row 2 written anew at the new cell, then the cell back: row 2 scales from its new value.
  const double d2 = a.REFS(2, 4, 1);
  a.REFS(2, 3, 1) = 7.0f;
  pass();
  EXPECT_EQ(a.REFS(2, 3, 1), 7.0f);
  A = A0;
  pass();
  EXPECT_NEAR(a.REFS(2, 3, 1), 7.0 * lorentz(d0[2]) / lorentz(d2), 2e-5);
  for (int32_t k = 3; k <= n; ++k) EXPECT_NEAR(
      a.REFS(k, 3, 1), q0[std::size_t(k)], 4e-6 * double(q0[std::size_t(k)])) << k;
}

}  // namespace

namespace {

// The distributions that the other paths call give, for one reflection at one point, what the
// general path adds for Npr 7 and 12 (without the asymmetry, whose position and width terms
// only the general path forms).
TEST_F(CwPathTest, SharedDistributionsMatchThePath) {
  for (int32_t npr : {7, 12}) {
    set_shape(npr, false);
    make_reflections(false, false);
    kv::params().Phase_Numbers.fill(0);
    const int32_t rows[] = {1, 3, 4, 5, 15, 16, 17, 34, 6, 8};
    int32_t n = 0;
    for (int32_t r : rows) kv::params().Phase_Numbers(1, r, 1) = ++n;
    kv::params().Global_Numbers(kv::GS_Zero, 1) = ++n;
    kv::codes().Refined_Count = n;
    kv::cycle().Icyc += 1;
    kv::NREF(1, 1) = 1;  // one reflection alone
    bool ng = false, nl = false;
    kv::Reflection_Params_Cw(1, 1, ng, nl);
    kv::Refinement_Arrays& a = kv::arrays();
    const int32_t slot = 1 % kv::dims().MaxOVERL + 1;
    const float x = a.REFS(1, 2, 1) + 0.3f * a.REFS(1, 1, 1);
    kv::cycle().Cur_First(1) = kv::cycle().Cur_Last(1) = 1;
    int32_t i = 1;
    kv::Calc_Profile_Cw(i, 1, x);
    std::vector<float> path(static_cast<std::size_t>(n), 0.0f);
    for (int32_t j = 1; j <= n; ++j) path[std::size_t(j - 1)] = a.DERIV(j);
    for (int32_t j : {1, 2, 4, 11}) EXPECT_NE(path[std::size_t(j - 1)], 0.0f) << j;  // scale, U, W, Zero
    // The peak block is the reflection's; its value and common factor again.
    kv::Peak_Block& b = kv::cycle().Peak;
    const float t = b.Delta * b.Delta / (b.Hw * b.Hw);
    const float value = kv::Profile_Function(1, npr, t, b.X_Peak);
    const float c = value * a.REFS(1, 3, 1) * kv::params().Phase_Values(1, 1, 1);
    for (int32_t j = 1; j <= n; ++j) a.DERIV(j) = 0.0f;
    if (npr == 7) kv::Add_Tch_Derivatives(1, 1, slot, 0, c, value, 0.0f, 0.0f, 1.0f, false);
    else kv::Add_Axial_Pv_Derivatives(1, 1, slot, c, value, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t j = 1; j <= n; ++j)
      EXPECT_FLOAT_EQ(a.DERIV(j), path[std::size_t(j - 1)]) << "Npr " << npr << " parameter " << j;
  }
}

}  // namespace

namespace {

// The fast path (Npr 5, 7, 12) and the pseudo-Voigt path (Npr 7, also with strain, size and
// shift models) give the general path's YC, point derivatives and normal equations on two
// wavelengths with a special reflection and a layer phase; their own derivatives against
// central differences.
TEST_F(CwPathTest, FastAndPseudoVoigtPathsAgreeWithTheGeneralPath) {
  // A long c: the layer broadening d l c*^2 stays a fraction of a degree.
  murv::set_crystal_cell({5.0f, 6.0f, 70.0f}, {90.0f, 90.0f, 90.0f}, kv::ph(1).Phase_Cell);
  kv::codes().Laue(1) = 3;
  struct Case {
    int32_t path, npr;
    bool micro;
  };
  kv::Refinement_Arrays& a = kv::arrays();
  for (Case c : {Case{1, 5, false}, Case{1, 7, false}, Case{1, 12, false}, Case{2, 7, false}, Case{2, 7, true}}) {
    const std::string label = std::string(c.path == 1 ? "fast" : "pseudo-Voigt") + " Npr " + std::to_string(c.npr) +
                              (c.micro ? " with microstructure" : "");
    set_shape(c.npr, true);
    kv::Phase_Controls& f = kv::ph(1);
    f.Layer_Axis = 3;
    kv::pat(1).Ratio_Negative_Flag = 1;
    auto pv = [](int32_t r, float v) { kv::params().Phase_Values(1, r, 1) = v; };
    pv(43, 0.025f), pv(44, -0.012f), pv(45, 0.014f);
    f.Str = 0, f.Strain_Model = 0, f.Size_Model = 0, f.ModS = 0;
    if (c.micro) {
      f.Str = 1, f.Strain_Model = 3, f.Size_Model = 30, f.ModS = 103;
      for (int32_t i = 0; i < 6; ++i) pv(18 + i, 0.3f + 0.05f * float(i));
      for (int32_t i = 0; i < 6; ++i) pv(51 + i, 0.006f - 0.001f * float(i));
      pv(64, 0.05f), pv(65, -0.04f), pv(70, 0.004f);
    }
    make_reflections(true, false, 32.0f);
    kv::params().Last_Slot(1) = 97;
    kv::php(1, 1).Nsp_Ref = 1;
    a.SPEC_REF(4, 1) = 1;
    a.ICOD(4, 1) = 98;
    pv(98, 0.003f), pv(99, 0.01f), pv(100, 0.02f);
    std::vector<Param> ps = {{"Scale", Param::Phase, 1, -1e-2f}, {"U", Param::Phase, 3, -1e-2f},
                             {"W", Param::Phase, 5, -1e-2f},     {"U2", Param::Phase, 43, -1e-2f},
                             {"Zero", Param::Global, kv::GS_Zero, 0.00390625f},
                             {"Asy1", Param::Phase, 14, -1e-2f}, {"x", Param::Atom, kv::AS_X, -1e-2f},
                             {"X", Param::Phase, 15, -1e-2f}};
    if (c.micro) {
      for (int32_t r : {18, 20}) ps.push_back({"row " + std::to_string(r), Param::Phase, r, -1e-2f});
      for (int32_t r : {51, 53}) ps.push_back({"row " + std::to_string(r), Param::Phase, r, 0.002f});
      for (int32_t r : {64, 70}) ps.push_back({"row " + std::to_string(r), Param::Phase, r, 0.04f});
    }
    kv::params().Phase_Numbers.fill(0);
    kv::params().Global_Numbers.fill(0);
    kv::params().Atom_Numbers.fill(0);
    for (std::size_t j = 0; j < ps.size(); ++j) number(ps[j], int32_t(j + 1));
    const int32_t npar = int32_t(ps.size());
    kv::codes().Refined_Count = npar;
    kv::cycle().Icyc += 1;
    // YC, DERIV and the normal equations of the general path, then of the path under test.
    std::vector<float> yc[2], der[2], rjac[2], vx[2];
    for (int32_t pass = 0; pass < 2; ++pass) {
      path_ = pass == 0 ? 0 : c.path;
      {
        bool ng = false, nl = false;
        for (int32_t k = 1; k <= nref(); ++k) reflection_params(k, ng, nl);
        kv::Order_Reflections_Points(1, NPTS);
      }
      a.RJAC.fill(0.0f);
      a.VX.fill(0.0f);
      run(yc[pass], &der[pass]);
      for (int32_t j = 1; j <= npar; ++j) {
        vx[pass].push_back(a.VX(j));
        for (int32_t k = 1; k <= npar; ++k) rjac[pass].push_back(a.RJAC(j, k));
      }
    }
    double top = 0;
    for (float y : yc[0]) top = std::max(top, double(std::fabs(y)));
    ASSERT_GT(top, 0.0) << label;
    for (std::size_t i = 0; i < yc[0].size(); ++i)
      ASSERT_NEAR(yc[1][i], yc[0][i], 1e-5 * std::max(double(std::fabs(yc[0][i])), 1e-3 * top)) << label << " " << i;
    for (int32_t j = 0; j < npar; ++j)
      for (int32_t k = 0; k < npar; ++k) {
        const double s =
            std::sqrt(double(rjac[0][std::size_t(j * npar + j)]) * double(rjac[0][std::size_t(k * npar + k)]));
        EXPECT_NEAR(rjac[1][std::size_t(j * npar + k)], rjac[0][std::size_t(j * npar + k)], 1e-5 * s) << label;
      }
    for (int32_t j = 0; j < npar; ++j)
      EXPECT_NEAR(vx[1][std::size_t(j)], vx[0][std::size_t(j)],
                  1e-5 * std::sqrt(double(rjac[0][std::size_t(j * npar + j)]) * double(NPTS)))
          << label;
    path_ = c.path;
    check(label, ps);
    path_ = 0;
  }
}

// The listing lines of a fixed negative width on the fast and pseudo-Voigt paths, the fast
// path's stop at a profile function it does not know, the fast kernel and the mode names.
TEST_F(CwPathTest, FastAndPseudoVoigtListingStopKernelAndNames) {
  set_shape(7, false);
  make_reflections(false, false);
  kv_test::Temp_Dir dir;
  auto& u = kv::front().Units;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  kv::params().Phase_Values(1, 5, 1) = -1.0f;
  kv::params().Phase_Values(1, 16, 1) = -5.0f;
  bool ng = false, nl = false;
  kv::Reflection_Params_Cw_Fast(1, 1, ng, nl);
  EXPECT_TRUE(ng && nl);
  const float t1 = kv::arrays().REFS(1, 2, 1);
  ng = nl = false;
  kv::Reflection_Params_Pv(2, 1, ng, nl);
  EXPECT_TRUE(ng && nl);
  const float t2 = kv::arrays().REFS(2, 2, 1);
  u.close(kv::Unit_Listing);
  char a1[16], a2[16];
  std::snprintf(a1, sizeof a1, "%8.3f", double(t1));
  std::snprintf(a2, sizeof a2, "%8.3f", double(t2));
  EXPECT_EQ(kv_test::read_text("listing.txt"),
            std::string(" => Square of FWHM(G) < 0 at 2theta: ") + a1 + " for phase no.    1  Fixing to HG=1.0e-10\n" +
                " => Lorentzian FWHM <0 at 2theta: " + a1 + " for phase no.    1  Fixing to HL=1.0e-10\n" +
                " => Square of FWHM(G) < 0 at 2theta: " + a2 + " for phase no.    1 -> Fixing to HG=1.0e-10\n" +
                " => Lorentzian FWHM < 0 at 2theta: " + a2 + " for phase no.    1 -> Fixing to HL=1.0e-10\n");
  // Npr 6 on the fast path.
  kv::params().Phase_Values(1, 5, 1) = 0.012f;
  kv::params().Phase_Values(1, 16, 1) = 0.02f;
  kv::php(1, 1).Npr = 6;
  kv::Reflection_Params_Cw_Fast(1, 1, ng, nl);
  kv::cycle().Cur_First(1) = kv::cycle().Cur_Last(1) = 1;
  int32_t i = 1;
  EXPECT_THROW(kv::Calc_Profile_Cw_Fast(i, 1, kv::arrays().REFS(1, 2, 1)), fio::ProgramStop);
  EXPECT_EQ(sink_->events.back().text, " Illegal profile function request");
  // The fast kernel is the nuclear kernel of the table.
  float f_fast = 0, f_nuc = 0;
  kv::Sfac_Nuclear_Fast({1, 1, 1, 1, 1, 0, 1, {1.0f, 2.0f, 3.0f}, 0.05f}, f_fast, {});
  kv::kernel_table().Sfac_Nuclear({1, 1, 1, 1, 1, 0, 1, {1.0f, 2.0f, 3.0f}, 0.05f}, f_nuc, {});
  EXPECT_EQ(f_fast, f_nuc);
}

}  // namespace
