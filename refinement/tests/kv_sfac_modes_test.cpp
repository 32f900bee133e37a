// The symmetry-mode kernel (job +-6) against cctbx on the structures displaced by their modes
// (refinement/tests/data/sfac_job6_cases.txt, tools/gen_sfac_model_fixtures.py): two mode
// phases in one cycle, each with its own cache; the rebuild after the amplitudes change; the
// amplitude and atom derivatives against central differences; the set-up refusal.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "refinement/tests/kv_sfac_support.h"
#include "runtime/errors.h"

namespace {

using kv_test::SfacCase;
using kv_test::SfacTest;

class ModesTest : public SfacTest {
 protected:
  void SetUp() override {
    SfacTest::SetUp();
    cases_ = kv_test::read_sfac_cases("sfac_job6_cases.txt");
    ASSERT_EQ(cases_.size(), 2u);
    kv::runc().Nph = 2;
    kv::Model& m = kv::model();
    int32_t most = 0;
    for (const SfacCase& c : cases_) {
      int32_t n = 0;
      for (const SfacCase::Extra& e : c.extra) n += e.key == "mode";
      most = std::max(most, n);
    }
    m.Mode_Vectors.assign(std::size_t(most) * std::size_t(kv::NPHT), kv::Symmetry_Mode_Vector{});
    std::map<std::string, int32_t> species;
    kv::SpeciesTable& s = m.Species;
    int32_t iat0 = 0;
    for (std::size_t k = 0; k < cases_.size(); ++k) {
      const SfacCase& c = cases_[k];
      const int32_t n = int32_t(k + 1);
      set_phase(n, c.group, c.cell);
      kv::Phase_Controls& f = kv::ph(n);
      f.Jbt = 6;
      f.Nat = int32_t(c.atoms.size());
      kv::php(n, 1).Contrib = 1;
      for (const SfacCase::Species& sp : c.species) {
        if (species.count(sp.type)) continue;
        const int32_t q = int32_t(species.size()) + 1;
        species[sp.type] = q;
        for (int32_t j = 1; j <= 9; ++j) s.Sp_Coef(j, q, 1) = sp.coef[std::size_t(j - 1)];
        s.Sp_Dfp(q, 1) = sp.fp;
        s.Sp_Dfpp(q, 1) = sp.fpp;
      }
      for (std::size_t j = 0; j < c.atoms.size(); ++j) {
        const int32_t i = iat0 + int32_t(j) + 1;
        const SfacCase::Atom& a = c.atoms[j];
        kv::atom(i).Atom_Label = a.label;
        kv::atom(i).Typ = a.type;
        kv::Atom_Species(i, 1) = species.at(a.type);
        auto& v = kv::params().Atom_Values;
        v(i, 1) = a.x, v(i, 2) = a.y, v(i, 3) = a.z, v(i, 4) = a.biso, v(i, 5) = a.occ;
      }
      int32_t nv = 0, na = 0;
      for (const SfacCase::Extra& e : c.extra) {
        std::istringstream is(e.text);
        if (e.key == "mode") {
          kv::Symmetry_Mode_Vector& mv = kv::mode_vector(++nv, n);
          std::string atm;
          is >> mv.Nm >> atm >> mv.Vx >> mv.Vy >> mv.Vz >> mv.Coeff;
          mv.Atm = atm;
        } else if (e.key == "amp") {
          is >> kv::Mode_Amp(n, ++na);
        }
      }
      m.N_vector_modes(n) = nv;
      f.Furth = na;
      iat0 += f.Nat;
    }
  }
  static float job6(int32_t n, int32_t r, const SfacCase::Refl& x) {
    const kv::Phase_Controls& f = kv::ph(n);
    float f2 = 0;
    kv::Sfac_Job6({1, r, n, f.Nsym, f.Nat, n == 1 ? 0 : kv::ph(1).Nat, f.Cen, x.h, x.stl2}, f2);
    return f2;
  }
  std::vector<SfacCase> cases_;
};

// Both phases in one cycle, reflection by reflection in turn: each phase's cache is its own.
TEST_F(ModesTest, TwoPhasesAgreeWithCctbx) {
  const kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t n = 1; n <= 2; ++n) kv::sfac().Mode_Pos_Ready(n) = 0;
  const std::size_t nr = std::max(cases_[0].refl.size(), cases_[1].refl.size());
  double f2max[2] = {0, 0};
  for (int32_t n = 0; n < 2; ++n)
    for (const SfacCase::Refl& r : cases_[std::size_t(n)].refl) f2max[n] = std::max(f2max[n], std::norm(r.fp));
  for (std::size_t j = 0; j < nr; ++j)
    for (int32_t n = 1; n <= 2; ++n) {
      const SfacCase& c = cases_[std::size_t(n - 1)];
      if (j >= c.refl.size()) continue;
      const SfacCase::Refl& r = c.refl[j];
      const int32_t row = int32_t(j) + 1 + (n - 1) * 100;
      const float f2 = job6(n, row, r);
      const double ref = 0.5 * (std::norm(r.fp) + std::norm(r.fm));
      ASSERT_NEAR(f2, ref, 2e-5 * f2max[n - 1] + 1e-4 * ref) << c.name << " " << r.h[0] << r.h[1] << r.h[2];
      EXPECT_NEAR(a.ASFA(row, 1), r.fp.real(), 2e-5 * std::sqrt(f2max[n - 1]) + 1e-4 * std::abs(r.fp));
      EXPECT_NEAR(a.BSFA(row, 1), r.fp.imag(), 2e-5 * std::sqrt(f2max[n - 1]) + 1e-4 * std::abs(r.fp));
      EXPECT_EQ(kv::sfac().Mode_Pos_Ready(n), 1);
    }
  // A rebuild of phase 2 leaves phase 1's amplitude derivatives in place (its mark stays 1).
  kv::Mode_ParNum(1, 1) = 1;
  kv::Mode_Mult(1, 1) = 1.0f;
  kv::codes().Refined_Count = 1;
  kv::sfac().Mode_Pos_Ready(1) = kv::sfac().Mode_Pos_Ready(2) = 0;
  const SfacCase::Refl& r = cases_[0].refl[7];
  kv::arrays().DERIV(1) = 0.0f;
  job6(1, 1, r);
  const float d1 = kv::arrays().DERIV(1);
  EXPECT_NE(d1, 0.0f);
  job6(2, 1, cases_[1].refl[7]);
  kv::arrays().DERIV(1) = 0.0f;
  job6(1, 1, r);
  EXPECT_EQ(kv::arrays().DERIV(1), d1);
}

// The cache holds until it is cleared: new amplitudes take effect at the next cycle. Without
// amplitudes the phase is the parent structure through the nuclear kernel.
TEST_F(ModesTest, CacheRebuildAndNoModes) {
  const SfacCase::Refl& r = cases_[0].refl[5];
  const float before = job6(1, 1, r);
  kv::Mode_Amp(1, 1) += 0.3f;
  EXPECT_EQ(job6(1, 1, r), before);
  kv::sfac().Mode_Pos_Ready(1) = 0;
  const float after = job6(1, 1, r);
  EXPECT_NE(after, before);
  kv::Mode_Amp(1, 1) -= 0.3f;
  kv::sfac().Mode_Pos_Ready(1) = 0;
  EXPECT_EQ(job6(1, 1, r), before);
  // A_MODES 0: the parent positions.
  kv::ph(1).Furth = 0;
  kv::sfac().Mode_Pos_Ready(1) = 0;
  const kv::Phase_Controls& f = kv::ph(1);
  for (const SfacCase::Refl& x : cases_[0].refl) {
    float nuc = 0;
    kv::Sfac_Nuclear({1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, x.h, x.stl2}, nuc);
    EXPECT_EQ(job6(1, 1, x), nuc);
  }
}

// The amplitude derivatives (multipliers 1, 2 and -1, two amplitudes sharing one parameter),
// an atom's directly refined x (which passes nothing to the amplitudes while its y and z do),
// B and Occ, against central differences, in the centric phase and in the acentric one with f''.
TEST_F(ModesTest, DerivativesAgainstCentralDifferences) {
  kv::Param_State& p = kv::params();
  auto& v = p.Atom_Values;
  struct Amp {
    int32_t phase, amp, number;
    float mult;
  };
  const std::vector<Amp> amps{{1, 1, 1, 1.0f}, {1, 2, 2, 2.0f}, {1, 3, 3, -1.0f}, {1, 4, 3, 2.0f},
                              {2, 1, 4, 1.0f}, {2, 2, 5, -1.0f}, {2, 3, 6, 2.0f}};
  for (const Amp& a : amps) kv::Mode_ParNum(a.phase, a.amp) = a.number, kv::Mode_Mult(a.phase, a.amp) = a.mult;
  struct Slot {
    int32_t atom, slot, number;
    float mult;
  };
  // Ti1 (atom 1, moved by amplitudes 1 and 4) with x refined; B of O2, Occ of Ti2.
  const std::vector<Slot> slots{{1, 1, 7, 1.0f}, {3, 4, 8, 1.0f}, {5, 5, 9, -1.0f}};
  for (const Slot& s : slots) p.Atom_Numbers(s.atom, s.slot) = s.number, p.Atom_Codes(s.atom, s.slot) = s.mult;
  const int32_t npar = 9;
  kv::codes().Refined_Count = npar;
  for (int32_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(cases_[std::size_t(n - 1)].name);
    const std::vector<SfacCase::Refl>& refl = cases_[std::size_t(n - 1)].refl;
    auto eval = [&](std::size_t j) {
      kv::sfac().Mode_Pos_Ready(1) = kv::sfac().Mode_Pos_Ready(2) = 0;
      return job6(n, 1, refl[j]);
    };
    auto shift = [&](int32_t q, float d) {
      for (const Amp& a : amps) {
        if (a.number != q) continue;
        kv::Mode_Amp(a.phase, a.amp) += a.mult * d;
        // Ti1's x is its own parameter: the amplitudes leave it where it is.
        for (int32_t r = 1; r <= kv::model().N_vector_modes(1); ++r) {
          const kv::Symmetry_Mode_Vector& mv = kv::mode_vector(r, 1);
          if (a.phase == 1 && mv.Nm == a.amp && mv.Atm.view() == "Ti1   ") v(1, 1) -= a.mult * d * mv.Vx * mv.Coeff;
        }
      }
      for (const Slot& s : slots)
        if (s.number == q) v(s.atom, s.slot) += s.mult * d;
    };
    auto step = [](int32_t q) { return q <= 6 ? 2e-2f : q == 7 ? 4e-3f : q == 8 ? 5e-2f : 1e-2f; };
    // The parameters of the other phase move nothing here: check only this phase's.
    std::vector<int32_t> mine;
    for (const Amp& a : amps)
      if (a.phase == n) mine.push_back(a.number);
    for (const Slot& s : slots)
      if ((n == 1) == (s.atom <= 4)) mine.push_back(s.number);
    for (int32_t single = 0; single <= 1; ++single) {
      kv::php(n, 1).Irf = single ? 4 : 0;
      // Map this phase's parameters to 1..m for the checker.
      std::sort(mine.begin(), mine.end());
      mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
      const int32_t m = int32_t(mine.size());
      auto eval_m = [&](std::size_t j) {
        const float f2 = eval(j);
        std::vector<float> d(std::size_t(npar) + 1);
        for (int32_t q = 1; q <= npar; ++q) d[std::size_t(q)] = kv::arrays().DERIV(q);
        for (int32_t q = 1; q <= npar; ++q) kv::arrays().DERIV(q) = 0.0f;
        for (int32_t k = 0; k < m; ++k) kv::arrays().DERIV(k + 1) = d[std::size_t(mine[std::size_t(k)])];
        return f2;
      };
      kv_test::check_derivatives(
          m, refl.size(), eval_m, [&](int32_t k, float d) { shift(mine[std::size_t(k - 1)], d); },
          [&](int32_t k) { return step(mine[std::size_t(k - 1)]); });
    }
  }
}

// Set-up: a polarisation vector whose amplitude number lies beyond A_MODES is refused.
TEST_F(ModesTest, AmplitudeNumberBeyondTheCountRefused) {
  EXPECT_NO_THROW(kv::check_structure_models());
  kv::mode_vector(3, 2).Nm = 4;  // phase 2 has 3 amplitudes
  EXPECT_THROW(kv::check_structure_models(), fio::ProgramStop);
  ASSERT_FALSE(sink_->events.empty());
  EXPECT_EQ(sink_->events.front().text,
            " => Phase # 2: polarisation vector #   3 refers to mode amplitude      4, outside 1 .. A_MODES =   3");
  EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Stop_Box);
}

}  // namespace
