// The apparent-size and strain files: along each direction u of the grid the reciprocal vector
// of length 1/Angstrom (h, k, l) = GD Orth_Cr_cel u enters the size or strain model of the
// phase with 1/d^2 = 1; the Gaussian and Lorentzian breadths give the pseudo-Voigt H and eta by
// the TCH relations, and the integral breadth H/(2b) the size or the maximum strain. The
// standard deviations are propagated from the refined parameters through the models'
// derivatives and the TCH derivatives.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "murvlib/murv_math_general.h"
#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_export_state.h"
#include "refinement/exports/kv_size_strain_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Sqrt_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)
constexpr float Db_Deta = 0.15140873f;     // |db/deta| = sqrt(ln 2 / pi) - 1/pi
constexpr float Deg_Half = 0.008726646f;   // pi / 360

// Phase slots read here.
constexpr int32_t S_U = 3, S_Sig1 = 4, S_X = 15, S_Y = 16, S_Strain0 = 17, S_Xi = 33, S_GauSiz = 34, S_Gam1 = 47,
                  S_LStr = 49, S_Size0 = 50;

float value(int32_t phase, int32_t slot, int32_t p) { return params().Phase_Values(phase, slot, p); }
int32_t number(int32_t phase, int32_t slot, int32_t p) { return params().Phase_Numbers(phase, slot, p); }
// The standard deviation of a refined parameter. A slot without a parameter number, or with one
// beyond the end of SVALX, gives 0, so a fixed parameter adds nothing to the variances built from
// it.
float sigma(int32_t phase, int32_t slot, int32_t p) {
  const int32_t n = number(phase, slot, p);
  const Refinement_Arrays& a = arrays();
  return n > 0 && n <= a.SVALX.ubound(1) ? a.SVALX(n) : 0.0f;
}
// Parameter name for the listing; a slot with no usable number gives 20 blanks instead of an
// out-of-range read of NAMPAR.
std::string name(int32_t phase, int32_t slot, int32_t p) {
  const int32_t n = number(phase, slot, p);
  const Refinement_Arrays& a = arrays();
  if (n <= 0 || n > a.NAMPAR.ubound(1) || n < a.NAMPAR.lbound(1)) return std::string(20, ' ');
  return std::string(a.NAMPAR(n).view());
}

// The cell-coefficient matrix of the models: the six metric slots of the phase.
fio::Mat3f cell_coefficients(int32_t phase, int32_t p) {
  // Only the diagonal and the upper triangle are filled; the elements below the diagonal stay 0.
  // Slots 9, 10 and 11 go to (2,3), (1,3) and (1,2), in that order.
  fio::Mat3f Q{};
  Q(1, 1) = value(phase, 6, p);
  Q(2, 2) = value(phase, 7, p);
  Q(3, 3) = value(phase, 8, p);
  Q(2, 3) = value(phase, 9, p);
  Q(1, 3) = value(phase, 10, p);
  Q(1, 2) = value(phase, 11, p);
  return Q;
}

// The direction, its orthonormal components and its real indices.
DirectionValue direction(int32_t phase, float theta, float phi) {
  DirectionValue d;
  // Unit vector from the polar angle theta, measured from the Cartesian z axis, and the azimuth
  // phi. At theta = 0 it is (0, 0, 1) for any phi, so h, k, l are then the third column of T.
  const float st = murv::sind_sp(theta);
  d.Hc = st * murv::cosd_sp(phi);
  d.Kc = st * murv::sind_sp(phi);
  d.Lc = murv::cosd_sp(theta);
  const murv::Crystal_Cell& c = ph(phase).Phase_Cell;
  float T[3][3];
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) {
      float s = 0.0f;
      for (int32_t m = 1; m <= 3; ++m) s += c.GD(i, m) * c.Orth_Cr_cel(m, j);
      T[i - 1][j - 1] = s;
    }
  d.h = T[0][0] * d.Hc + T[0][1] * d.Kc + T[0][2] * d.Lc;
  d.k = T[1][0] * d.Hc + T[1][1] * d.Kc + T[1][2] * d.Lc;
  d.l = T[2][0] * d.Hc + T[2][1] * d.Kc + T[2][2] * d.Lc;
  return d;
}

// H and eta of the pseudo-Voigt of breadths HG, HL with their variances, and b.
struct Pv {
  // These zeros are what remains when the breadths are too small to treat; b is still set in that
  // case.
  float H = 0, eta = 0, varH = 0, varEta = 0, b = 0;
};
Pv pseudo_voigt(float hg, float hl, float s_hg, float s_hl) {
  Pv v;
  // Below this limit the TCH relations and their derivatives are skipped, and H, eta and both
  // variances stay 0.
  if (std::fabs(hg) + std::fabs(hl) >= 1.0e-6f) {
    Pv_Fwhm_Eta(hg, hl, v.H, v.eta);
    float dh_g = 0, dh_l = 0, de_g = 0, de_l = 0;
    Pv_Fwhm_Eta_Deriv(hg, hl, v.H, dh_g, dh_l, de_g, de_l);
    // HG and HL are taken as independent: the squared terms are added without a covariance.
    v.varH = (dh_g * s_hg) * (dh_g * s_hg) + (dh_l * s_hl) * (dh_l * s_hl);
    v.varEta = (de_g * s_hg) * (de_g * s_hg) + (de_l * s_hl) * (de_l * s_hl);
  }
  // b runs linearly from 0.4697 for a pure Gaussian (eta 0) to 0.3183 for a pure Lorentzian (eta
  // 1). The integral breadth H/(2b) is then 1.064 H and 1.571 H. It is never 0 for eta between 0
  // and 1, so callers can divide by it.
  v.b = v.eta / Pi + (1.0f - v.eta) / Sqrt_Pi_Ln2;
  return v;
}

// Returns a variance, not a standard deviation: the sum of (derivative x sigma)^2 over the 21
// places, without correlations. deriv must hold at least 21 values, in the same order as s.
float propagated(const float* deriv, const std::array<float, 21>& s) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < s.size(); ++i) sum += (deriv[i] * s[i]) * (deriv[i] * s[i]);
  return sum;
}

std::string dashes(std::size_t lead, std::size_t n) { return std::string(lead, ' ') + std::string(n, '-'); }

void cell_lines(std::ostream& out, int32_t phase, int32_t p) {
  fio::write(out, "(a)", "  ");
  fio::write(out, "(a)", " => Unit cell parameters: ");
  const Phase_Pattern_Controls& c = php(phase, p);
  fio::write(out, "(6f10.4)", c.Cell_Patt(1), c.Cell_Patt(2), c.Cell_Patt(3), c.Cell_Patt(4), c.Cell_Patt(5),
             c.Cell_Patt(6));
}

void parameter_lines(std::ostream& out, int32_t phase, int32_t p, int32_t first_slot, int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    // first_slot is the slot before the first parameter: 50 with n = 9 lists slots 51 to 59, and
    // 17 with n = 15 lists 18 to 32, ending just before the Xi slot.
    const int32_t slot = first_slot + i;
    fio::write(out, "(a,i2,a,f12.6,a,f12.6,a)", "             P(", i, ")  : ", value(phase, slot, p), "   +/-",
               sigma(phase, slot, p), "    " + name(phase, slot, p));
  }
}

// The direction lines, theta outer and phi inner, with the grid and its maximum.
template <class F>
void direction_lines(std::ostream& out, std::vector<float>& grid, F&& along) {
  // The grid is sized here, before the loops store into it by index, so values of an earlier call
  // are discarded.
  grid.assign(std::size_t(Grid_Size), 0.0f);
  fio::OutItems items;
  for (int32_t t = 0; t < Grid_Theta; ++t)
    for (int32_t f = 0; f < Grid_Phi; ++f) {
      // The calls follow the order of the printed lines, which matters to a callback that keeps
      // state between directions, as the size one does with last_F.
      const DirectionValue d = along(float(t), float(f));
      items.clear();
      for (float v : {float(t), float(f), d.value, d.sigma, d.h, d.k, d.l, d.Hc, d.Kc, d.Lc}) fio::add_item(items, v);
      fio::write_items(out, fio::format("(2f8.2,2f10.4,3f8.3,6x,3f9.5)"), items);
      // Theta runs fastest in the grid although phi runs fastest in the text: theta 30, phi 2 is
      // element 30 + 91 x 2 = 212. The voxel map indexes the grid in the same way, so both must
      // change together.
      grid[std::size_t(t + Grid_Theta * f)] = d.value;
    }
}

void normalise(std::vector<float>& grid) {
  float top = 0.0f;
  for (float v : grid) top = std::max(top, v);
  // A grid without a positive value is left as it is, which also avoids a division by zero.
  if (top <= 0.0f) return;
  // The largest value becomes 1/1.05 = 0.952, so the surface stays a little inside the cube from
  // -1 to 1 in which the diagram is drawn.
  const float s = 1.05f * top;
  for (float& v : grid) v /= s;
}

}  // namespace

std::string size_strain_base_name(int32_t phase, int32_t pattern, std::string_view kind) {
  std::string b = std::string(front().Job_Code()) + "_" + std::string(kind) + "_" + std::to_string(phase);
  if (dims().npatt > 1) b += "_" + std::to_string(pattern);
  return b;
}

DirectionValue size_along(int32_t phase, int32_t p, float theta, float phi, float& last_F) {
  DirectionValue d = direction(phase, theta, phi);
  const std::array<float, 21>& s = export_state().Size_Sigma;
  // Takes H from degrees to half its value in radians and divides by the wavelength, so H c1 / b
  // is the integral breadth in reciprocal Angstroms. The wavelength must not be 0; Write_Size_File
  // tests this before any direction is computed.
  const float c1 = Deg_Half / pat(p).Lambda_Pair(1);
  // The slot holds the square of the Gaussian breadth, hence the root, and its sigma is halved and
  // divided by hg. A value of 0.04 with sigma 0.004 gives hg = 0.2 and s_hg = 0.01. The limit on
  // hg keeps the division finite.
  const float hg = std::sqrt(std::fabs(value(phase, S_GauSiz, p)));
  const float s_hg = hg > 1.0e-9f ? 0.5f * sigma(phase, S_GauSiz, p) / hg : 0.0f;
  float F = 0.0f, deriv[Micro_Deriv_Count] = {};
  Aniso_Size_Broadening(p, 1, 1, d.h, d.k, d.l, phase, F, 1.0f, cell_coefficients(phase, p), deriv);
  // A negative breadth from the model is replaced by the last one that was not negative, so the
  // result can depend on the directions computed before. The caller owns last_F and must keep it
  // from one call to the next.
  if (F < 0.0f) F = last_F;
  else last_F = F;
  const float sy = sigma(phase, S_Y, p);
  const float hl = F + value(phase, S_Y, p);
  const float s_hl = std::sqrt(propagated(deriv, s) + sy * sy);
  const Pv v = pseudo_voigt(hg, hl, s_hg, s_hl);
  // For a wavelength of 1.54, H = 0.1 and eta = 0, c1 is 0.005667 and beta is 0.001206, a size of
  // about 829 Angstroms.
  const float beta = v.H * c1 / v.b;
  // Sizes above 100000 Angstroms, including the infinite one of H = 0, are written as 99999 with
  // sigma 0. This also protects the divisions by beta and H below.
  if (beta < 1.0e-5f) {
    d.value = 99999.0f;
    d.sigma = 0.0f;
    return d;
  }
  d.value = 1.0f / beta;
  // Absolute derivatives of the size b/(c1 H) with respect to H and to eta, the latter through b.
  const float a = v.b / (c1 * v.H * v.H), e = Db_Deta / (c1 * v.H);
  d.sigma = std::sqrt(a * a * v.varH + e * e * v.varEta);
  return d;
}

DirectionValue strain_along(int32_t phase, int32_t p, float theta, float phi) {
  DirectionValue d = direction(phase, theta, phi);
  const std::array<float, 21>& s = export_state().Strain_Sigma;
  const int32_t uni = pat(p).Uni;
  // When Uni is neither 0 nor 1, G, k and c keep these zeros, and so the strain and its sigma come
  // out as 0.
  float G = 0, sG = 0, X = 0, sX = 0, k = 0, c = 0;
  if (uni == 0) {
    G = value(phase, S_U, p), sG = sigma(phase, S_U, p);
    X = value(phase, S_X, p), sX = sigma(phase, S_X, p);
    k = 1.0f, c = 21.816616f;
  } else {
    X = value(phase, S_Gam1, p) + value(phase, S_LStr, p);
    // Although X is the sum of two parameters, a single sigma is used: that of the S_LStr slot
    // when it is refined, else that of S_Gam1.
    sX = number(phase, S_LStr, p) != 0 ? sigma(phase, S_LStr, p)
         : number(phase, S_Gam1, p) != 0 ? sigma(phase, S_Gam1, p)
                                         : 0.0f;
    if (uni == 1) {
      G = value(phase, S_Sig1, p), sG = sigma(phase, S_Sig1, p);
      // 2.35482 is 2 sqrt(2 ln 2), the ratio of full width at half maximum to standard deviation
      // of a Gaussian; G is a variance in this case.
      k = 2.35482f, c = 1250.0f;
    }
  }
  const float xi = value(phase, S_Xi, p), s_xi = sigma(phase, S_Xi, p);
  float dst2 = 0.0f, deriv[Micro_Deriv_Count] = {};
  STRAIN(p, 1, d.h, d.k, d.l, phase, dst2, 1.0f, cell_coefficients(phase, p), deriv);
  // The variance of sqrt(dst2), which is var(dst2)/(4 dst2); set to 0 when dst2 is not positive,
  // to avoid the division.
  const float var_d = dst2 > 0.0f ? 0.25f * propagated(deriv, s) / dst2 : 0.0f;
  // Xi shares the anisotropic strain between the two breadths: 0 puts it wholly in the Gaussian
  // one, 1 wholly in the Lorentzian one. With dst2 = 0.04 and xi = 0.25, hl gains 0.25 x 0.2 =
  // 0.05 and the Gaussian sum under the root gains 0.5625 x 0.04 = 0.0225.
  const float hl = X + xi * std::sqrt(std::fabs(dst2));
  const float s_hl = std::sqrt(sX * sX + dst2 * s_xi * s_xi + xi * xi * var_d);
  const float m = (1.0f - xi) * (1.0f - xi);
  const float hg = k * std::sqrt(std::fabs(G + m * dst2));
  const float s_hg =
      hg > 0.0f ? 0.5f * k * std::sqrt(sG * sG + m * (4.0f * dst2 * dst2 * s_xi * s_xi + m * var_d)) / hg : 0.0f;
  const Pv v = pseudo_voigt(hg, hl, s_hg, s_hl);
  d.value = c * v.H / v.b;
  // Absolute derivatives of c H / b with respect to H and to eta; b stands in the denominator
  // here, hence its square in the second.
  const float a = c / v.b, e = Db_Deta * c * v.H / (v.b * v.b);
  d.sigma = std::sqrt(a * a * v.varH + e * e * v.varEta);
  return d;
}

bool Write_Size_File(std::ostream& out, int32_t phase, int32_t p, std::string& why) {
  // Tested before the export state or the stream is touched, so a refusal leaves the earlier grid
  // and sigmas in place.
  if (pat(p).Lambda_Pair(1) == 0.0f) {
    why = " => Size file of phase " + std::to_string(phase) + " not written: the first wavelength of pattern " +
          std::to_string(p) + " is zero";
    return false;
  }
  ExportState& e = export_state();
  // These must be in place before direction_lines runs, because size_along reads them from the
  // export state.
  for (int32_t i = 1; i <= 9; ++i) e.Size_Sigma[std::size_t(i - 1)] = sigma(phase, S_Size0 + i, p);
  fio::write(out, "(a)", "  FILE containing size/correlation length (Angstroms) along any direction in space");
  fio::write(out, "(a)", dashes(2, 80));
  cell_lines(out, phase, p);
  fio::write(out, "(a)", " => Size parameters:  ");
  fio::write(out, "(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", value(phase, S_GauSiz, p), "   +/-",
             sigma(phase, S_GauSiz, p));
  fio::write(out, "(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", value(phase, S_Y, p), "   +/-",
             sigma(phase, S_Y, p));
  fio::write(out, "(a)", "    Anisotropic size parameters  : ");
  parameter_lines(out, phase, p, S_Size0, 9);
  fio::write(out, "(/,a)",
             "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  fio::write(out, "(a)", dashes(1, 92));
  // Starting value for the replacement of negative breadths, used if the first direction already
  // gives one.
  float last_F = 10.0f;
  direction_lines(out, e.Size_Grid, [&](float t, float f) { return size_along(phase, p, t, f, last_F); });
  return true;
}

bool Write_Strain_File(std::ostream& out, int32_t phase, int32_t p, std::string& why) {
  (void)why;
  ExportState& e = export_state();
  // Filled before the direction lines for the same reason as in the size file: strain_along takes
  // its sigmas from here.
  for (int32_t i = 1; i <= 15; ++i) e.Strain_Sigma[std::size_t(i - 1)] = sigma(phase, S_Strain0 + i, p);
  const int32_t uni = pat(p).Uni;
  float G = 0, sG = 0, X = 0, sX = 0;
  // The same choice of slots as in strain_along, repeated for the heading; a change in one must be
  // made in the other, or the printed parameters no longer match the values below them.
  if (uni == 0) {
    G = value(phase, S_U, p), sG = sigma(phase, S_U, p);
    X = value(phase, S_X, p), sX = sigma(phase, S_X, p);
  } else {
    if (uni == 1) G = value(phase, S_Sig1, p), sG = sigma(phase, S_Sig1, p);
    X = value(phase, S_Gam1, p) + value(phase, S_LStr, p);
    sX = number(phase, S_LStr, p) != 0 ? sigma(phase, S_LStr, p)
         : number(phase, S_Gam1, p) != 0 ? sigma(phase, S_Gam1, p)
                                         : 0.0f;
  }
  fio::write(out, "(a)", "  FILE containing strain along any direction in space");
  fio::write(out, "(a)", dashes(2, 51));
  cell_lines(out, phase, p);
  fio::write(out, "(a)", " => Strain parameters:  ");
  fio::write(out, "(2(a,f10.6))", "        Isotropic   Gaussian strain: ", G, "   +/-", sG);
  fio::write(out, "(2(a,f10.6))", "        Isotropic Lorentzian strain: ", X, "   +/-", sX);
  fio::write(out, "(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", value(phase, S_Xi, p), "   +/-",
             sigma(phase, S_Xi, p));
  fio::write(out, "(a)", "    Anisotropic strain parameters  : ");
  parameter_lines(out, phase, p, S_Strain0, 15);
  fio::write(out, "(/,a)",
             "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  fio::write(out, "(a)", dashes(1, 92));
  direction_lines(out, e.Strain_Grid, [&](float t, float f) { return strain_along(phase, p, t, f); });
  return true;
}

namespace {

using FileWriter = bool (*)(std::ostream&, int32_t, int32_t, std::string&);

void write_with_diagram(FileWriter write, std::vector<float>& grid, int32_t phase, int32_t p,
                        std::string_view kind) {
  // The text is formed in memory first, so when the writer refuses, a file of the same name from
  // an earlier run is not replaced.
  std::ostringstream text;
  std::string why;
  if (!write(text, phase, p, why)) {
    Write_Message_Line(why);
    Stop_Warning_Box(why, 0);
    return;
  }
  const std::string base = size_strain_base_name(phase, p, kind);
  const std::string path = base + (kind == "size" ? ".siz" : ".str");
  fio::UnitTable& units = front().Units;
  // Releases the unit in case it is still in use, before it is opened on the new path.
  units.close(Size_Strain_Unit);
  if (fio::Status st = units.open(Size_Strain_Unit, path, fio::OpenMode::Replace); !st.ok()) {
    Stop_Warning_Box(" => Error opening file: " + path + " (" + st.message + ")", 0);
    return;
  }
  units.find(Size_Strain_Unit)->out() << text.str();
  units.close(Size_Strain_Unit);
  // Done after the text is written, so the file keeps the unscaled values. The grid belongs to the
  // export state and stays normalised afterwards.
  normalise(grid);
  Write_Size_Strain_Diagram(phase, grid, base, kind);
}

}  // namespace

void Write_Size_File(int32_t phase, int32_t p) {
  // The cast picks the stream overload of the same name. The grid passed must be the one that
  // overload fills, since it is normalised and drawn after the call.
  write_with_diagram(static_cast<FileWriter>(&Write_Size_File), export_state().Size_Grid, phase, p, "size");
}

void Write_Strain_File(int32_t phase, int32_t p) {
  write_with_diagram(static_cast<FileWriter>(&Write_Strain_File), export_state().Strain_Grid, phase, p, "strain");
}

}  // namespace kv
