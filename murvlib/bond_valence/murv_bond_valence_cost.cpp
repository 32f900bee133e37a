// Cost values of a bond-valence configuration: a global instability index with a
// like-charge repulsion sum, or with a Coulomb plus short-range repulsion energy. Bonds
// follow the rule of the bond-valence report; every atom counts, bonded or not, and each
// atom's effective coordination number goes to its third free variable.
#include <cmath>

#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_geometry.h"  // coord_info

namespace murv {

namespace {

enum class Like_Term { repulsion, coulomb };

struct Cost_Sums {
  float a = 0;       // sum of |r1| w
  float b = 0;       // sum of r1^2 w
  float like = 0;    // repulsion or energy
};

// Bond-limit factor 1 + t, t the tolerance fraction (0.2 when it is at most 0.001).
float bond_factor(const Bvs_Atom_List& list) {
  const float t = list.Tolerance * 0.01f;
  const double td = double(t) <= 0.001 ? 0.2 : double(t);
  return float(1.0 + td);
}

float like_pair_term(Like_Term kind, float ri, float rk, float d, float qi, float qk) {
  if (kind == Like_Term::repulsion) {
    const float x = (0.8f * (ri + rk) / d) * (0.8f * (ri + rk) / d);
    return std::pow(x, 9.0f);
  }
  const float x = ((ri + rk) / d) * ((ri + rk) / d);
  const float x2 = x * x;
  return qi * qk / d + x * (x2 * x2) * (x2 * x2);
}

// Sums over every atom; an unlike pair without a parameter (d0 0) is no bond.
Cost_Sums cost_sums(Bvs_Atom_List& list, Like_Term kind) {
  const auto& s = bond_valence_state;
  const float factor = bond_factor(list);
  Cost_Sums c;
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    Atom_Site& ai = list.Atoms(i);
    const int32_t p = ai.ind[0];
    const float ri = list.Radius(p);
    float ne = 0.0f, bvs = 0.0f;
    for (int32_t j = 1; j <= coord_info.Neigh_Count(i); ++j) {
      const Atom_Site& ak = list.Atoms(coord_info.Neigh_Index(i, j));
      const int32_t r = ak.ind[0];
      const float rk = list.Radius(r);
      const float d = coord_info.Neigh_Dist(i, j);
      if ((ak.charge >= 0.0f) == (ai.charge >= 0.0f)) {
        c.like += like_pair_term(kind, ri, rk, d, ai.charge, ak.charge);
      } else if (d <= (ri + rk) * factor && s.Table_d0(p, r) > 0.0f) {
        ne += ak.free_values[0];
        bvs += ak.free_values[0] * std::exp((s.Table_d0(p, r) - d) / s.Table_B0(p, r));
      }
    }
    const float r1 = bvs - std::fabs(ai.charge);
    const float w = float(ai.mult) * ai.free_values[0];
    c.a += std::fabs(r1) * w;
    c.b += r1 * r1 * w;
    ai.free_values[2] = ne;
  }
  return c;
}

}  // namespace

void Cost_Bvs(Bvs_Atom_List& list, float& gii, float* repulsion, bool rms_form) {
  const Cost_Sums c = cost_sums(list, Like_Term::repulsion);
  if (repulsion) *repulsion = c.like;
  gii = rms_form ? std::sqrt(c.b / list.N_Atoms_UCell) * 100.0f : c.a * 100.0f / list.N_Atoms_UCell;
}

void Cost_Bvs_Coulomb_Rep(Bvs_Atom_List& list, float& gii, float& energy) {
  const Cost_Sums c = cost_sums(list, Like_Term::coulomb);
  energy = c.like;
  gii = c.a * 100.0f / list.N_Atoms_UCell;
}

}  // namespace murv
