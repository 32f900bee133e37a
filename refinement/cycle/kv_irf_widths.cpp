// Instrumental widths of a reflection from its pattern's resolution file: the analytical
// kinds (Res 1, 2, 3 and the pseudo-Voigt kind -1), the tables against 2theta or energy (Res 4
// and 8), and for time of flight the lists against d-spacing, each interpolated linearly.
#include <cmath>
#include <initializer_list>

#include "refinement/cycle/kv_irf_widths.h"
#include "refinement/cycle/kv_profiles.h"  // Pv_To_Voigt_Breadths
#include "refinement/data/kv_resolution.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"

namespace kv {

namespace {

using Column = Mat<float, N_IRF_ROWS, NPATT>;

// The row pair and weight that interpolate the table of pattern p at x: row 1 below the first
// position, row n from the last on, else the first i with P(i) <= x < P(i + 1). False when
// the table has no row, or when no such i exists (positions not increasing).
struct TablePoint {
  int32_t i = 1, j = 1;
  float dx = 0, span = 1;  // x - P(i) and P(j) - P(i)
  float at(const Column& v, int32_t p) const { return v(i, p) + (v(j, p) - v(i, p)) * dx / span; }
};

bool table_point(int32_t p, float x, TablePoint& t) {
  const Data_State& d = data();
  const int32_t n = d.Irf_Npts(p);
  if (n < 1) return false;
  if (x < d.Irf_Pos(1, p)) {
    t = {1, 1, 0.0f, 1.0f};
    return true;
  }
  if (x >= d.Irf_Pos(n, p)) {
    t = {n, n, 0.0f, 1.0f};
    return true;
  }
  for (int32_t i = 1; i < n; ++i) {
    const float a = d.Irf_Pos(i, p), b = d.Irf_Pos(i + 1, p);
    if (a <= x && x < b) {
      t = {i, i + 1, x - a, b - a};
      return true;
    }
  }
  return false;
}

}  // namespace

void Irf_Reflection_Widths(int32_t p, int32_t k, int32_t r, float x, float t2, float t1, float c) {
  const Data_State& d = data();
  Refinement_Arrays& a = arrays();
  const float U = d.U_inst(k, p), V = d.V_inst(k, p), W = d.W_inst(k, p);
  const float X = d.X_inst(k, p), Y = d.Y_inst(k, p), Z = d.Z_inst(k, p);
  const int32_t res = pat(p).Res;
  switch (res) {
    case 1:
      a.GGI(r, p) = U * t2 + V * t1 + W;
      a.CCI(r, p) = X * t1 + Y / c + Z;
      break;
    case 2:
      a.GGI(r, p) = U * t2 + V * t1 + W;
      a.CCI(r, p) = X * x * x + Y * x + Z;
      break;
    case 3:
      a.GGI(r, p) = U * x * x + V * x + W;
      a.CCI(r, p) = X * x * x + Y * x + Z;
      break;
    case -1: {
      const float h = std::sqrt(U * t2 + V * t1 + W);
      const float eta = X + Y * x;
      float hg = 0, hl = 0;
      Pv_To_Voigt_Breadths(h, eta, hg, hl);
      a.GGI(r, p) = hg * hg;
      a.CCI(r, p) = hl;
      break;
    }
    case 4:
    case 8: {
      TablePoint t;
      if (!table_point(p, x, t)) return;
      const float hg = t.at(d.Irf_Sig, p);
      a.GGI(r, p) = hg * hg;
      a.CCI(r, p) = t.at(d.Irf_Gam, p);
      if (res == 8) {
        a.SL_I(r, p) = t.at(d.Irf_SL, p);
        a.DL_I(r, p) = t.at(d.Irf_DL, p);
      }
      return;
    }
    default: return;
  }
  if (d.Irf_Asym(p)) {
    a.SL_I(r, p) = d.Irf_SL(1, p);
    a.DL_I(r, p) = d.Irf_DL(1, p);
  }
}

void Irf_Lookup_Reflection(int32_t p, int32_t r, float dspacing) {
  const Data_State& d = data();
  Refinement_Arrays& a = arrays();
  TablePoint t;
  if (!table_point(p, dspacing, t)) return;
  if (d.Irf_List_SigGam(p)) {
    a.GGI(r, p) = t.at(d.Irf_Sig, p);
    a.CCI(r, p) = t.at(d.Irf_Gam, p);
  }
  if (d.Irf_List_AlfBet(p)) {
    a.ALFI(r, p) = t.at(d.Irf_Alf, p);
    a.BETI(r, p) = t.at(d.Irf_Bet, p);
  }
  if (d.Irf_List_Shift(p)) a.SL_I(r, p) = t.at(d.Irf_Shift, p);
}

}  // namespace kv
