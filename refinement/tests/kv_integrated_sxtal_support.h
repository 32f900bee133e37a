// Shared set-up of the tests of integrated data in the cycle: the dataset of
// tools/gen_sxtal_lsq_fixture.py (one phase of 5 atoms, 300 reflections from row MaxREFLX
// down) loaded into a small run, with the stand-in nuclear kernel that the fixture's model
// uses: F = sum occ exp(-B s2) exp(2 pi i h.x) over the phase's atoms, F2 = |F|^2, with the
// derivatives of the refined x, B and occupancies times their multipliers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_test_support.h"

namespace kv_test {

// Computes a model structure factor with analytic derivatives, reads a text dataset into plain
// structs and copies one case of it into the engine's global state. SetUp sizes the arrays and
// installs the kernel, so it must run before load, which writes into those arrays and counts rows
// from MaxREFLX. The engine then calls the kernel, which reads the parameters load stored and adds
// its derivatives to the shared DERIV. The expected matrices and vectors stay in the fixture for
// tests to compare.
inline void standin_nuclear(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const int32_t Nat = call.nat, Iat0 = call.atom_offset;
  const kv::HklReal3& h = call.hkl;
  const float s2 = call.s2;
  const kv::Param_State& p = kv::params();
  const float two_pi = 6.2831855f;
  float A = 0, B = 0;
  const std::size_t n_at = std::size_t(Nat);
  // Each atom's cosine, sine and damping are kept because the derivatives need the complete sums A
  // and B, known only after this loop.
  std::vector<float> c(n_at), s(n_at), e(n_at);
  for (int32_t i = 1; i <= Nat; ++i) {
    const int32_t a = Iat0 + i;
    const float arg = two_pi * (h[0] * p.Atom_Values(a, kv::AS_X) + h[1] * p.Atom_Values(a, kv::AS_Y) +
                                h[2] * p.Atom_Values(a, kv::AS_Z));
    e[std::size_t(i - 1)] = std::exp(-p.Atom_Values(a, kv::AS_Biso) * s2);
    c[std::size_t(i - 1)] = std::cos(arg), s[std::size_t(i - 1)] = std::sin(arg);
    const float w = p.Atom_Values(a, kv::AS_Occ) * e[std::size_t(i - 1)];
    A += w * c[std::size_t(i - 1)];
    B += w * s[std::size_t(i - 1)];
  }
  F2 = A * A + B * B;
  const int32_t npar = kv::codes().Refined_Count;
  kv::Refinement_Arrays& ra = kv::arrays();
  // Numbers outside 1..npar are skipped as not refined. DERIV is added to, not set, so slots
  // sharing a number sum up, and the caller must have cleared it beforehand.
  auto add = [&](int32_t a, int32_t slot, float d) {
    const int32_t n = p.Atom_Numbers(a, slot);
    if (n >= 1 && n <= npar) ra.DERIV(n) += p.Atom_Codes(a, slot) * d;
  };
  for (int32_t i = 1; i <= Nat; ++i) {
    const int32_t a = Iat0 + i;
    const std::size_t k = std::size_t(i - 1);
    const float w = p.Atom_Values(a, kv::AS_Occ) * e[k];
    // Chain rule on F2 = A^2 + B^2: 2 (A dA/dx + B dB/dx), where dA/dx = -w sin(arg) 2 pi h and
    // dB/dx = w cos(arg) 2 pi h. The y and z slots get no derivative here, so they must stay
    // unrefined.
    add(a, kv::AS_X, 2.0f * (A * (-w * s[k] * two_pi * h[0]) + B * (w * c[k] * two_pi * h[0])));
    add(a, kv::AS_Biso, 2.0f * (A * (-s2 * w * c[k]) + B * (-s2 * w * s[k])));
    // Uses e rather than w, since the derivative by occupancy drops that factor; it stays right at
    // zero occupancy.
    add(a, kv::AS_Occ, 2.0f * (A * e[k] * c[k] + B * e[k] * s[k]));
  }
}

// The dataset and the expected normal equations of its cases.
struct SxtalFixture {
  // The fields ending in 3 are loaded for a domain case, those ending in 2 otherwise.
  struct Refl {
    int32_t h, k, l, code2, code3, iww2, iww3;
    float fobs2, sig2, fobs3, sig3;
  };
  struct Case {
    std::string name;
    bool domains = false;
    int32_t iwg = 0;
    float c = 0, rmuc = 0;
    // Stored from the diagonal, so the column index is offset: with rows in file order, element
    // (3, 5) counted from 1 is rjac[2][2].
    std::vector<std::vector<double>> rjac;  // row j from column j on
    std::vector<double> vx, vxabs;  // the vector and the sums of its terms' magnitudes
  };
  int32_t nref = 0, npar = 0;
  float lambda = 0, rmua = 0, rmub = 0, wpat = 0, meanvar = 0, chi2 = 0;
  std::vector<float> cell, wght;
  std::vector<std::vector<float>> atoms;
  std::vector<Refl> refl;
  std::vector<Case> cases;
};

inline SxtalFixture read_sxtal_fixture() {
  std::ifstream in(murv_test::data_path("sxtal_lsq_fixture.txt"));
  SxtalFixture f;
  std::string line;
  float unused = 0;
  // The first word of a line selects its target, and lines with other keys are ignored. A file
  // that can't be opened yields an empty fixture, not an error.
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    auto floats = [&] {
      std::vector<float> v;
      float x;
      while (s >> x) v.push_back(x);
      return v;
    };
    if (key == "global") {
      s >> f.nref >> f.npar >> f.lambda >> f.rmua >> f.rmub >> f.wpat >> f.meanvar >> f.chi2 >> unused;
    } else if (key == "cell") {
      f.cell = floats();
    } else if (key == "wght") {
      f.wght = floats();
    } else if (key == "atom") {
      f.atoms.push_back(floats());
    } else if (key == "refl") {
      SxtalFixture::Refl r{};
      int32_t zero = 0;
      // The eighth column is read and dropped so that the four floats after it land in their
      // fields.
      s >> r.h >> r.k >> r.l >> r.code2 >> r.code3 >> r.iww2 >> r.iww3 >> zero >> r.fobs2 >> r.sig2 >> r.fobs3 >> r.sig3;
      f.refl.push_back(r);
    } else if (key == "case") {
      SxtalFixture::Case c;
      int32_t dom = 0;
      s >> c.name >> dom >> c.iwg >> c.c >> c.rmuc;
      c.domains = dom != 0;
      f.cases.push_back(c);
    } else if (key == "rjac") {
      std::vector<double> v;
      double x;
      while (s >> x) v.push_back(x);
      // Each such line adds one row to the latest case, so a case line must come first.
      f.cases.back().rjac.push_back(v);
    } else if (key == "vx" || key == "vxabs") {
      // Values are appended, so a vector may run over several lines, unlike a matrix row.
      double x;
      while (s >> x) (key == "vx" ? f.cases.back().vx : f.cases.back().vxabs).push_back(x);
    }
  }
  return f;
}

class SxtalTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    // The limits must be set before the allocation that uses them. With 300 reflections in 400
    // rows, 100 rows stay free below for the half-lambda companions.
    d.MaxREFLX = 400, d.MaxPOINT = 1000, d.MaxPARAM = 24, d.MaxOVERL = 4, d.npatt = 1;
    kv::Allocate_Refinement_Arrays();
    kv::kernel_table().Sfac_Nuclear = standin_nuclear;
  }
  static int32_t top() { return kv::dims().MaxREFLX; }

  // The fixture's phase as phase 1 of pattern 1, its rows from MaxREFLX down; the domain
  // variant takes the three-domain codes and observations.
  static void load(const SxtalFixture& f, const SxtalFixture::Case& c) {
    kv::runc().Nph = 1;
    kv::Phase_Controls& ph = kv::ph(1);
    ph.Nat = 5, ph.Jbt = 0, ph.Nsym = 1, ph.Cen = 1, ph.Ext_Model = 1, ph.N_Domains = c.domains ? 3 : 0;
    kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
    // With iPow 1, a line of negative observed value is summed with the lines after it into one
    // observation; with 0 it would be left out.
    pp.Contrib = 1, pp.Irf = 4, pp.Jtyp = 1, pp.iPow = 1, pp.Lambda = f.lambda;
    pp.Rmua = f.rmua, pp.Rmub = f.rmub, pp.Rmuc = c.rmuc;
    kv::pat(1).Iwg = c.iwg;
    kv::pat(1).W_PAT = f.wpat;
    kv::WeightingRecord& w = kv::arrays().WGHT(1);
    // The third weight comes from the case, not from wght[2]; the fixture must still supply six
    // values.
    w.a = f.wght[0], w.b = f.wght[1], w.c = c.c, w.d = f.wght[3], w.e = f.wght[4], w.f = f.wght[5];
    kv::NREF_Int(1, 1) = f.nref;
    kv::MeanVariance(1, 1) = f.meanvar;
    kv::Chi2_Intens(1, 1) = f.chi2;
    kv::Param_State& p = kv::params();
    for (int32_t k = 0; k < 6; ++k) p.Phase_Values(1, kv::PS_Cell_A + k, 1) = f.cell[std::size_t(k)];
    auto slot = [&](int32_t s, float v, int32_t n) {
      p.Phase_Values(1, s, 1) = v;
      p.Phase_Numbers(1, s, 1) = n;
      p.Phase_Codes(1, s, 1) = 1.0f;
    };
    // Numbers 13 to 17 follow the atoms' 1 to 12, so no two slots share a parameter.
    slot(kv::PS_Scale, 1.4f, 13);
    slot(2, c.domains ? 0.35f : 0.9f, 14);
    slot(3, 0.25f, 17);
    slot(kv::PS_Ext1, 0.4f, 15);
    slot(kv::PS_Half_Lambda, 0.06f, 16);
    for (int32_t a = 1; a <= 5; ++a) {
      const std::vector<float>& v = f.atoms[std::size_t(a - 1)];
      for (int32_t s = 0; s < 5; ++s) p.Atom_Values(a, s + 1) = v[std::size_t(s)];
      auto num = [&](int32_t s, int32_t n, float m) {
        p.Atom_Numbers(a, s) = n;
        p.Atom_Codes(a, s) = m;
      };
      // The multiplier 0.5 makes a shift d of parameter 5 move x by d/2, so a derivative that
      // ignored multipliers would come out twice too large.
      num(kv::AS_X, a, a == 5 ? 0.5f : 1.0f);
      num(kv::AS_Biso, 5 + a, 1.0f);
      if (a == 2) num(kv::AS_Occ, 11, 1.0f);
      if (a == 3) num(kv::AS_Occ, 12, 1.0f);
    }
    kv::codes().Refined_Count = f.npar;
    kv::Refinement_Arrays& ra = kv::arrays();
    for (std::size_t i = 0; i < f.refl.size(); ++i) {
      const SxtalFixture::Refl& r = f.refl[i];
      // Reflection 0 goes to row 400 and reflection 299 to row 101.
      const int32_t row = top() - int32_t(i);
      ra.IREFS(row, 1) = kv::irefs_code(1, 1, r.h, r.k, r.l);
      ra.IHKL(row, 1) = 0;
      ra.ICOD(row, 1) = c.domains ? r.code3 : r.code2;
      ra.IWW(row, 1) = c.domains ? r.iww3 : r.iww2;
      ra.FOBS(row, 1) = c.domains ? r.fobs3 : r.fobs2;
      ra.SIGM(row, 1) = c.domains ? r.sig3 : r.sig2;
      // The cross terms are taken without a factor 2, in the order kl, hl, hk. For example, a
      // first coefficient of 0.04 and (2, 0, 0) give s2 = 0.25 * 0.04 * 4 = 0.04.
      const float s2 = 0.25f * (f.cell[0] * float(r.h * r.h) + f.cell[1] * float(r.k * r.k) +
                                f.cell[2] * float(r.l * r.l) +
                                f.cell[3] * float(r.k * r.l) + f.cell[4] * float(r.h * r.l) +
                                    f.cell[5] * float(r.h * r.k));
      // Column 4 holds s, not s2: 0.2 in that example.
      ra.REFS(row, 4, 1) = std::sqrt(s2);
    }
  }
  // Clears both triangles, but only up to npar; entries beyond keep their old contents.
  static void clear_normal_equations(int32_t npar) {
    kv::Refinement_Arrays& ra = kv::arrays();
    for (int32_t j = 1; j <= npar; ++j) {
      ra.VX(j) = 0.0f;
      for (int32_t k = 1; k <= npar; ++k) ra.RJAC(j, k) = 0.0f;
    }
  }
};

}  // namespace kv_test
