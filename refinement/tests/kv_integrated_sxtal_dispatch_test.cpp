// The structure-factor dispatch of integrated reflections with stand-in kernels: the branch of
// every job, domains and chirality domains summed with their populations, the chiral fraction,
// the magnetic part at the tail of BK, the options the kernels receive, every derivative
// (structural, populations, chiral fraction) against central differences of the dispatched
// value, the _mdom.hkl lines, and the stop of a job without a kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_search.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_integrated_sxtal_support.h"
#include "runtime/errors.h"

namespace {

// What the magnetic stand-in saw in its calls.
struct Seen {
  int calls = 0;
  std::vector<char> option;
  std::vector<bool> chirality, translation, matrix;
};
Seen seen;

// A magnetic value m^2 (1 + 0.1 trace D + 0.3 [other chirality] + 0.05 t1) (1 + 0.01 h.h), m the
// first atom's x, with its derivative into DERIV.
void standin_magnetic(const kv::KernelCall& call, float& F2, const kv::SfacOptions& o) {
  const int32_t Iat0 = call.atom_offset;
  const kv::HklReal3& h = call.hkl;
  ++seen.calls;
  seen.option.push_back(o.Option ? *o.Option : '-');
  seen.chirality.push_back(o.Chirality);
  seen.translation.push_back(o.t.has_value());
  seen.matrix.push_back(o.D.has_value());
  const kv::Param_State& p = kv::params();
  const float m = p.Atom_Values(Iat0 + 1, kv::AS_X);
  float k = 1.0f;
  if (o.D) k += 0.1f * float((*o.D)[0][0] + 2 * (*o.D)[1][1] + 3 * (*o.D)[2][2]);
  if (o.Chirality) k += 0.3f;
  if (o.t) k += 0.05f * (*o.t)[0];
  const float g = 1.0f + 0.01f * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  F2 = m * m * k * g;
  const int32_t n = p.Atom_Numbers(Iat0 + 1, kv::AS_X);
  if (n >= 1 && n <= kv::codes().Refined_Count) kv::arrays().DERIV(n) += p.Atom_Codes(
      Iat0 + 1, kv::AS_X) * 2 * m * k * g;
}

// A constant kernel of value v.
template <int V>
void constant(const kv::KernelCall&, float& F2, const kv::SfacOptions&) {
  F2 = float(V);
}

class SxtalDispatchTest : public kv_test::SxtalTest {
 protected:
  void SetUp() override {
    SxtalTest::SetUp();
    seen = Seen{};
    kv::KernelTable& t = kv::kernel_table();
    t.Sfac_Magnetic = t.Sfac_Magnetic_Basis = t.Sfac_Magnetic_Helix = standin_magnetic;
    t.Sfac_Job15 = constant<7>;
    t.Sfac_Job6 = constant<6>;
    t.Sfac_Magnetic_Job5 = constant<5>;
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = kv::ph(1);
    f.Nat = 2, f.Nsym = 1, f.Cen = 1;
    kv::params().Atom_Values(1, kv::AS_X) = 1.7f;
    kv::params().Atom_Values(2, kv::AS_Occ) = 1.0f;
    kv::params().Atom_Numbers(1, kv::AS_X) = 1;
    kv::params().Atom_Codes(1, kv::AS_X) = 1.0f;
    kv::codes().Refined_Count = 8;
    kv::cycle().Icyc = 2;
  }
  // Domains 1..n with populations and parameters 2, 3, ...; the last population dependent.
  static kv::Magnetic_Domain_Set& domains(int32_t n, bool chiral) {
    kv::ph(1).Mag_Dom_Set = 1;
    kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
    s.Num_Dom = n;
    s.Chiral_Dom = chiral;
    const int32_t members = chiral ? 2 * n : n;
    int32_t next = 2;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 3; ++c) s.Dom_Matrix(r, c, i) = r == c
            ? (i % 2 ? 1 : -1) : (r == 1 && c == 2 && i == 2);
      s.Dom_Trans(1, i) = 0.5f * float(i);
      for (int32_t j = 1; j <= (chiral ? 2 : 1); ++j) {
        s.Dom_Pop(j, i) = 1.0f / float(members);
        const bool last = i == n && j == (chiral ? 2 : 1);
        s.Dom_Par(j, i) = last ? 0 : next++;
        s.Dom_Code(j, i) = last ? 0.0f : 1.0f;
      }
    }
    // Unequal populations with the same sum.
    s.Dom_Pop(1, 1) += 0.1f;
    s.Dom_Pop(1, n) -= 0.1f;
    return s;
  }
  static float dispatch(int32_t row = 7, const kv::HklReal3& h = {1.0f, 2.0f, -1.0f}) {
    float v = 0.0f;
    const std::array<int32_t, 3> hi{int32_t(h[0]), int32_t(h[1]), int32_t(h[2])};
    kv::Sfac_Dispatch_Sxtal({1, row, 1, 1, 2, 0, 1, h, 0.05f}, hi, v);
    return v;
  }
  // DERIV of one dispatch against central differences of the value for parameters 1..n, each
  // moved by `shift`.
  void check_derivatives(int32_t n, const std::function<void(int32_t, float)>& shift) {
    for (int32_t j = 1; j <= 8; ++j) kv::arrays().DERIV(j) = 0.0f;
    dispatch();
    std::vector<float> an(9);
    for (int32_t j = 1; j <= 8; ++j) an[std::size_t(j)] = kv::arrays().DERIV(j);
    for (int32_t j = 1; j <= n; ++j) {
      const float d = 1e-3f;
      const double fd = kv_test::central_difference([&](float m) { shift(j, m); }, [] { return dispatch(); }, d);
      EXPECT_NEAR(an[std::size_t(j)], fd, 2e-3 * std::abs(fd) + 2e-3) << "parameter " << j;
    }
  }
  kv_test::Temp_Dir dir_;  // the domain file is written here
  // Parameter 1 the moment, 2.. the populations (the dependent one moves the other way), or the
  // chiral fraction in slot 39.
  std::function<void(int32_t, float)> shifter() {
    return [](int32_t j, float d) {
      if (j == 1) {
        kv::params().Atom_Values(1, kv::AS_X) += d;
        return;
      }
      if (kv::ph(1).Mag_Dom_Set == 0) {
        kv::params().Phase_Values(1, kv::PS_Chir_Frac, 1) += d;
        return;
      }
      kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
      for (int32_t i = 1; i <= s.Num_Dom; ++i)
        for (int32_t k = 1; k <= 2; ++k)
          if (s.Dom_Par(k, i) == j) s.Dom_Pop(k, i) += d;
      s.Dom_Pop(s.Chiral_Dom ? 2 : 1, s.Num_Dom) -= d;
    };
  }
};

TEST_F(SxtalDispatchTest, DomainsChiralityAndTheirDerivatives) {
  kv::ph(1).Jbt = 1;
  // Three domains, one chirality.
  domains(3, false);
  check_derivatives(3, shifter());
  EXPECT_EQ(kv::stored_magnetic_part(7, 1), dispatch());
  // Two domains with their chirality domains: four populations, the last dependent.
  domains(2, true);
  check_derivatives(4, shifter());
  // No domain set, a chiral fraction: eta V2 + (1 - eta) V1 and d/d eta = V2 - V1.
  kv::ph(1).Mag_Dom_Set = 0;
  kv::ph(1).CHIRAL_FLAG = true;
  kv::params().Phase_Values(1, kv::PS_Chir_Frac, 1) = 0.3f;
  kv::params().Phase_Numbers(1, kv::PS_Chir_Frac, 1) = 2;
  kv::params().Phase_Codes(1, kv::PS_Chir_Frac, 1) = 1.0f;
  check_derivatives(2, shifter());
  kv::params().Phase_Values(1, kv::PS_Chir_Frac, 1) = 0.0f;
  const float v1 = dispatch();
  kv::params().Phase_Values(1, kv::PS_Chir_Frac, 1) = 1.0f;
  const float v2 = dispatch();
  EXPECT_NEAR(v2 / v1, 1.3f, 1e-6f);
}

TEST_F(SxtalDispatchTest, OptionsPassedToTheKernels) {
  kv::ph(1).Jbt = -1;
  kv::Magnetic_Domain_Set& s = domains(2, true);
  s.Twin_Dom = true;
  s.Trans_Dom = true;
  dispatch();
  ASSERT_EQ(seen.calls, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen.option[std::size_t(i)], 'T');
    EXPECT_TRUE(seen.matrix[std::size_t(i)] && seen.translation[std::size_t(i)]);
    EXPECT_EQ(seen.chirality[std::size_t(i)], i % 2 == 1);
  }
  // The basis-function kernel gets no translation; without a set no matrix and no option.
  kv::KernelTable& t = kv::kernel_table();
  t.Sfac_Magnetic = constant<1>;
  kv::ph(1).Isy = -2;
  seen = Seen{};
  dispatch();
  EXPECT_EQ(seen.calls, 4);
  for (bool tr : seen.translation) EXPECT_FALSE(tr);
  kv::ph(1).Mag_Dom_Set = 0;
  seen = Seen{};
  dispatch();
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.option[0], '-');
  EXPECT_FALSE(seen.matrix[0]);
}

TEST_F(SxtalDispatchTest, JobsAndTheMagneticTail) {
  kv::Refinement_Arrays& a = kv::arrays();
  kv::Phase_Controls& f = kv::ph(1);
  kv::kernel_table().Sfac_Nuclear = constant<100>;
  auto tail = [&]() -> float& { return kv::stored_magnetic_part(7, 1); };
  struct Row {
    int32_t jbt, ihkl, icod, iww, magmat;
    float value, tail;  // tail -1: left alone
  };
  const float m = 1.7f * 1.7f * 1.06f;  // the stand-in at h = (1, 2, -1), no options
  const Row rows[] = {
      {0, 0, 1, 0, 0, 100.0f, -1.0f},  {4, 0, 1, 0, 0, 0.0f, -1.0f},   {6, 0, 1, 0, 0, 6.0f, -1.0f},
      {5, 0, 1, 0, 0, 5.0f, 5.0f},     {-5, 1, 1, 0, 0, 5.0f, 5.0f},   {10, 1, 1, 0, 1, m, m},
      {10, 0, 1, 0, 1, 100.0f + m, m}, {-10, 0, -1, 0, 1, m, m},       {-10, 0, -1, 2, 1, 100.0f + m, m},
      {10, 0, 1, 0, 0, 100.0f, -1.0f}, {15, 0, 1, 0, 1, 7.0f + m, m},  {15, 1, 1, 0, 1, 0.0f, -1.0f},
  };
  kv::kernel_table().Sfac_Rigid_Body = constant<0>;
  for (const Row& r : rows) {
    SCOPED_TRACE("job " + std::to_string(r.jbt) + " ihkl " + std::to_string(r.ihkl));
    f.Jbt = r.jbt, f.MagMat = r.magmat, f.Nvk = 0;
    f.Vek_Used(0) = 1, f.Vek_Used(1) = 0, f.Dvek_Used(1) = 0;
    a.IHKL(7, 1) = r.ihkl, a.ICOD(7, 1) = r.icod, a.IWW(7, 1) = r.iww;
    tail() = -1.0f;
    EXPECT_NEAR(dispatch(), r.value, 1e-5f * std::abs(r.value) + 1e-6f);
    EXPECT_NEAR(tail(), r.tail, 1e-5f);
  }
}

TEST_F(SxtalDispatchTest, DomainLinesInTheFirstCycleOnly) {
  kv::ph(1).Jbt = 1;
  domains(2, false);
  ASSERT_TRUE(kv::front().Units.open(30, "job_mdom.hkl", fio::OpenMode::Replace).ok());
  kv::pat(1).Hkl = 10;
  kv::cycle().Icyc = 1;
  const float v = dispatch();
  kv::cycle().Icyc = 2;
  dispatch();
  kv::cycle().Icyc = 1;
  kv::pat(1).Hkl = 0;
  dispatch();
  kv::front().Units.close(30);
  const std::vector<std::string> l = kv_test::split_lines(kv_test::read_text("job_mdom.hkl"));
  ASSERT_EQ(l.size(), 1u);
  // The domains' matrices give the stand-in the factors 1.6 and 0.4.
  const float m2 = 1.7f * 1.7f, g = 1.06f;
  EXPECT_EQ(l[0], fio::line("(3f7.2,48f10.4)", 1.0f, 2.0f, -1.0f, v, m2 * 1.6f * g, m2 * 0.4f * g));
}

TEST_F(SxtalDispatchTest, AJobWithoutKernelStopsNamingPhaseAndJob) {
  for (int32_t job : {2, -3, 7, 16}) {
    kv::ph(1).Jbt = job;
    EXPECT_THROW(dispatch(), fio::ProgramStop);
    const std::string want = fio::line("(a,i2,a,i4,a)", " => Phase #", 1,
                                       ": no structure factor of integrated data for phase job ", job,
                                       " in this program");
    bool found = false;
    for (const std::string& l : lines()) found = found || l.find(want.substr(4)) != std::string::npos;
    EXPECT_TRUE(found) << job;
  }
  kv::ph(1).Jbt = 1;
  kv::kernel_table().Sfac_Magnetic = nullptr;
  EXPECT_THROW(dispatch(), fio::ProgramStop);
}

}  // namespace

namespace {

// The first reflection of the cache each value-only call received.
std::vector<int32_t> first_rows;
void standin_magnetic_opt(const kv::KernelCall& call, float& F2, const kv::SfacOptions& o) {
  first_rows.push_back(o.First_Reflection ? *o.First_Reflection : 0);
  standin_magnetic(call, F2, o);
}

TEST_F(SxtalDispatchTest, Job15MixesTheChiralities) {
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = -15, f.MagMat = 1, f.CHIRAL_FLAG = true;
  f.Vek_Used(1) = 1, f.Dvek_Used(1) = 1;
  kv::arrays().IHKL(7, 1) = 1;
  kv::params().Phase_Values(1, kv::PS_Chir_Frac, 1) = 0.25f;
  kv::params().Phase_Numbers(1, kv::PS_Chir_Frac, 1) = 2;
  kv::params().Phase_Codes(1, kv::PS_Chir_Frac, 1) = 1.0f;
  // The nuclear part (7, no derivatives) plus the mixed magnetic part, its derivatives too.
  check_derivatives(2, shifter());
  const float m = 1.7f * 1.7f * 1.06f;
  EXPECT_NEAR(dispatch(), 7.0f + 0.25f * 1.3f * m + 0.75f * m, 1e-5f);
  EXPECT_NEAR(kv::stored_magnetic_part(7, 1), 0.25f * 1.3f * m + 0.75f * m, 1e-5f);
  // A satellite whose vector carries no modulation has no nuclear part.
  f.Dvek_Used(1) = 0;
  EXPECT_NEAR(dispatch(), 0.25f * 1.3f * m + 0.75f * m, 1e-5f);
}

TEST_F(SxtalDispatchTest, SimulationUsesTheValueOnlyKernelsWithTheirDomains) {
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 1;
  kv::Magnetic_Domain_Set& s = domains(2, false);
  s.Trans_Dom = true;
  kv::search_services().Sfac_Magnetic_Opt = standin_magnetic_opt;
  kv::runc().Cry = 4;
  kv::NREF_Int(1, 1) = 2;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t r : {top(), top() - 1}) {
    a.IREFS(r, 1) = kv::irefs_code(1, 1, 1, 2, -1);
    a.ICOD(r, 1) = 1;
  }
  kv::params().Phase_Values(1, kv::PS_Cell_A, 1) = 0.04f;
  first_rows.clear();
  seen = Seen{};
  kv::Simulate_Sxtal_Intensities(1);
  // Two domains per reflection, each with its matrix and translation, the cache's first row.
  ASSERT_EQ(first_rows.size(), 4u);
  for (int32_t r : first_rows) EXPECT_EQ(r, top());
  for (bool t : seen.translation) EXPECT_TRUE(t);
  // M = sum of the domains' values times their populations, unscaled, in FF and in the tail;
  // the translations 0.5 and 1.0 add 0.025 and 0.05 to the stand-in's factors 1.6 and 0.4.
  const float m2 = 1.7f * 1.7f, g = 1.06f;
  const float M = m2 * 1.625f * g * s.Dom_Pop(1, 1) + m2 * 0.45f * g * s.Dom_Pop(1, 2);
  EXPECT_NEAR(a.FF(top(), 1), M, 1e-4f);
  EXPECT_NEAR(kv::stored_magnetic_part(top(), 1), M, 1e-4f);
  EXPECT_EQ(a.CORR(top(), 1), 1.0f);
}

}  // namespace
