// Shared set-up of the structure-factor tests: a run with small refinement arrays, phases
// built from a space-group symbol and a cell, atoms and species set directly, and the
// reference structures of refinement/tests/data/sfac_nuclear_cases.txt (written by
// tools/gen_sfac_fixtures.py from cctbx and gemmi).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/test_support.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/tests/kv_derivative_check.h"
#include "refinement/tests/kv_test_support.h"

namespace kv_test {

// One reference structure with its reflections.
struct SfacCase {
  struct Species {
    std::string type;
    std::array<float, 9> coef{};  // a1 b1 a2 b2 a3 b3 a4 b4 c
    float fp = 0, fpp = 0;
    int32_t z = 0;
  };
  struct Atom {
    std::string label, type;
    float x = 0, y = 0, z = 0, biso = 0, occ = 0;
    std::array<float, 6> beta{};
  };
  struct Refl {
    std::array<float, 3> h{};
    float stl2 = 0;
    std::complex<double> fp, fm;  // F(h) and F(-h) of the whole cell
  };
  // Lines of other keys (mode, amp, kvec, depmat, block, wave): key, the rest of the line, and
  // the number of atoms read before it.
  struct Extra {
    std::string key, text;
    std::size_t atoms = 0;
  };
  std::string name, group, radiation;
  std::array<float, 6> cell{};
  std::vector<Species> species;
  std::vector<Atom> atoms;
  std::vector<Refl> refl;
  std::vector<Extra> extra;
};

// The cases of a file of this layout (by default the nuclear kernel's own).
inline std::vector<SfacCase> read_sfac_cases(const std::string& file = "sfac_nuclear_cases.txt") {
  std::ifstream in(murv_test::data_path(file));
  std::vector<SfacCase> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string key;
    is >> key;
    if (key == "case") {
      out.emplace_back();
      is >> out.back().name;
      continue;
    }
    SfacCase& c = out.back();
    if (key == "group") {
      std::getline(is >> std::ws, c.group);
    } else if (key == "cell") {
      for (float& v : c.cell) is >> v;
    } else if (key == "radiation") {
      is >> c.radiation;
    } else if (key == "species") {
      SfacCase::Species s;
      is >> s.type;
      for (float& v : s.coef) is >> v;
      is >> s.fp >> s.fpp >> s.z;
      c.species.push_back(s);
    } else if (key == "atom") {
      SfacCase::Atom a;
      is >> a.label >> a.type >> a.x >> a.y >> a.z >> a.biso >> a.occ;
      for (float& v : a.beta) is >> v;
      c.atoms.push_back(a);
    } else if (key == "refl") {
      SfacCase::Refl r;
      double re, im, rm, imm;
      is >> r.h[0] >> r.h[1] >> r.h[2] >> r.stl2 >> re >> im >> rm >> imm;
      r.fp = {re, im};
      r.fm = {rm, imm};
      c.refl.push_back(r);
    } else if (key != "end") {
      std::string rest;
      std::getline(is >> std::ws, rest);
      c.extra.push_back({key, rest, c.atoms.size()});
    }
  }
  return out;
}

class SfacTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Dimensions& d = kv::dims();
    d.MaxREFLX = max_reflx_;
    d.MaxPOINT = max_reflx_ + 600;
    d.MaxPARAM = max_param_;
    d.MaxOVERL = 16;
    d.npatt = 2;
    kv::Allocate_Refinement_Arrays();
    kv::runc().Nph = 1;
  }

  int32_t max_reflx_ = 400;
  int32_t max_param_ = 40;

  // Phase ph with the group of a symbol, Nsym the reduced set, Cen 2 for an inversion at the
  // origin, and the lattice multipliers.
  static void set_phase(int32_t ph, const std::string& symbol, const std::array<float, 6>& cell) {
    kv::Phase_Controls& f = kv::ph(ph);
    murv::init_err_symm();
    murv::Set_SpaceGroup(symbol, f.Phase_SpaceGroup);
    ASSERT_FALSE(murv::symmetry_error.failed) << symbol << ": " << murv::symmetry_error.text();
    murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, f.Phase_Cell);
    const murv::Space_Group& g = f.Phase_SpaceGroup;
    f.Nsym = g.reduced_op_count;
    f.Cen = g.centre_code == 2 ? 2 : 1;
    f.CenMult = float(g.lattice_points * f.Cen);
    f.CenMult2 = (g.lattice_points * f.Cen) * (g.lattice_points * f.Cen);
  }

  // Loads a reference case as phase 1 of pattern p: species 1.. in the order of the case, the
  // atoms after `offset` earlier ones.
  static void load_case(const SfacCase& c, int32_t p = 1) {
    set_phase(1, c.group, c.cell);
    kv::Phase_Controls& f = kv::ph(1);
    f.Nat = int32_t(c.atoms.size());
    kv::php(1, p).Contrib = 1;
    kv::php(1, p).Jtyp = c.radiation == "neutron" ? 1 : c.radiation == "electron" ? 4 : 0;
    kv::SpeciesTable& s = kv::model().Species;
    std::map<std::string, int32_t> index;
    for (std::size_t k = 0; k < c.species.size(); ++k) {
      const int32_t n = int32_t(k + 1);
      const SfacCase::Species& sp = c.species[k];
      index[sp.type] = n;
      s.Sp_Name(n, p) = sp.type;
      for (int32_t j = 1; j <= 9; ++j) s.Sp_Coef(j, n, p) = sp.coef[std::size_t(j - 1)];
      s.Sp_Coef(11, n, p) = float(sp.z);
      s.Sp_Dfp(n, p) = sp.fp;
      s.Sp_Dfpp(n, p) = sp.fpp;
    }
    s.Sp_Count(p) = int32_t(c.species.size());
    for (std::size_t j = 0; j < c.atoms.size(); ++j) {
      const int32_t i = int32_t(j + 1);
      const SfacCase::Atom& a = c.atoms[j];
      kv::atom(i).Atom_Label = a.label;
      kv::atom(i).Typ = a.type;
      kv::Atom_Species(i, p) = index.at(a.type);
      auto& v = kv::params().Atom_Values;
      v(i, kv::AS_X) = a.x, v(i, kv::AS_Y) = a.y, v(i, kv::AS_Z) = a.z;
      v(i, kv::AS_Biso) = a.biso, v(i, kv::AS_Occ) = a.occ;
      for (int32_t m = 0; m < 6; ++m) v(i, 13 + m) = a.beta[std::size_t(m)];
    }
  }

  // F2 of reflection r through the nuclear kernel of phase 1.
  static float nuclear(int32_t p, int32_t r, const std::array<float, 3>& h, float stl2) {
    const kv::Phase_Controls& f = kv::ph(1);
    float f2 = 0;
    kv::Sfac_Nuclear({p, r, 1, f.Nsym, f.Nat, 0, f.Cen, h, stl2}, f2);
    return f2;
  }
};

// DERIV after one kernel call against central differences of F2 for parameters 1..npar over a
// list of reflections: eval(r) computes F2 of reflection r (with DERIV cleared before), shift(p,
// d) moves parameter p by d (every slot with that number by its multiplier times d), step(p)
// is the difference step (the larger of two, extrapolated). Agreement within 2e-3 of the difference plus 1e-3 of the
// largest difference of the parameter, plus the rounding of F2 over the step. Every parameter must move
// F2 but those in still, which the model ignores by design: their analytic derivatives are 0.
inline void check_derivatives(int32_t npar, std::size_t nrefl, const std::function<float(std::size_t)>& eval,
                              const std::function<void(int32_t, float)>& shift,
                              const std::function<float(int32_t)>& step, const std::vector<int32_t>& still = {}) {
  std::vector<std::vector<double>> an(nrefl, std::vector<double>(std::size_t(npar) + 1)), fd = an, noise = an;
  std::vector<double> scale(std::size_t(npar) + 1, 0.0);
  const int32_t refined = kv::codes().Refined_Count;
  for (std::size_t j = 0; j < nrefl; ++j) {
    for (int32_t p = 1; p <= npar; ++p) kv::arrays().DERIV(p) = 0.0f;
    const double f2 = std::abs(eval(j));
    for (int32_t p = 1; p <= npar; ++p) an[j][std::size_t(p)] = kv::arrays().DERIV(p);
    kv::codes().Refined_Count = 0;
    for (int32_t p = 1; p <= npar; ++p) {
      // Extrapolated differences: d may be large enough for the float kernel's rounding.
      const float d = step(p);
      fd[j][std::size_t(p)] = richardson_difference([&](float m) { shift(p, m); }, [&] { return eval(j); }, d);
      // What the float kernel's rounding of F2 leaves in the differences.
      noise[j][std::size_t(p)] = 4e-6 * f2 / double(d);
      scale[std::size_t(p)] = std::max(scale[std::size_t(p)], std::abs(fd[j][std::size_t(p)]));
    }
    kv::codes().Refined_Count = refined;
  }
  for (std::size_t j = 0; j < nrefl; ++j)
    for (int32_t p = 1; p <= npar; ++p) {
      const double a = an[j][std::size_t(p)], f = fd[j][std::size_t(p)];
      ASSERT_NEAR(a, f, 2e-3 * std::abs(f) + 1e-3 * scale[std::size_t(p)] + noise[j][std::size_t(p)] + 1e-6)
          << "parameter " << p << " reflection " << j;
    }
  for (int32_t p = 1; p <= npar; ++p)
    if (std::find(still.begin(), still.end(), p) == still.end())
      EXPECT_GT(scale[std::size_t(p)], 0.0) << "parameter " << p << " moves nothing";
    else
      for (std::size_t j = 0; j < nrefl; ++j)
        EXPECT_EQ(an[j][std::size_t(p)], 0.0) << "parameter " << p << " reflection " << j;
}

}  // namespace kv_test
