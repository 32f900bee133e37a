// The direct and reciprocal cells an orientation matrix implies, and the listing of the
// cells, of UB^-1 and of the angles between the reciprocal axes and the diffractometer axes.
#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"
#include "runtime/format.h"

namespace murv {

namespace {

using Cell6 = std::array<float, 6>;

// G* = UB^T.UB: element (i, j) is the scalar product of columns i and j.
fio::Mat3f reciprocal_metric(const fio::Mat3f& ub) { return fio::transposed(ub) * ub; }

// Lengths sqrt(g_ii) and the angles (2,3), (3,1), (1,2) of a metric tensor.
Cell6 cell_of_metric(const fio::Mat3f& g) {
  const float l1 = std::sqrt(g(1, 1)), l2 = std::sqrt(g(2, 2)), l3 = std::sqrt(g(3, 3));
  return {l1, l2, l3, acosd_sp(g(2, 3) / (l2 * l3)), acosd_sp(g(3, 1) / (l3 * l1)), acosd_sp(g(1, 2) / (l1 * l2))};
}

bool all_zero(const fio::Mat3f& m) {
  for (float x : m.a)
    if (x != 0.0f) return false;
  return true;
}

void write_cells(std::ostream& out, const Cell6& d, const Cell6& r) {
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", " => Parameters deduced from the UB matrix ");
  fio::write(out, "(a,3f12.5,4x,3f9.4)", " => Direct     cell dimensions: ", d[0], d[1], d[2], d[3], d[4], d[5]);
  fio::write(out, "(a,3f12.8,4x,3f9.4)", " => Reciprocal cell dimensions: ", r[0], r[1], r[2], r[3], r[4], r[5]);
}

void write_inverse(std::ostream& out, const fio::Mat3f& ub_inv) {
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", " =>  Inverse of UB-Matrix ");
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  const char* label[] = {"          H", "          K", "          L"};
  for (int i = 1; i <= 3; ++i) fio::write(out, "(a,3f14.8)", label[i - 1], ub_inv(i, 1), ub_inv(i, 2), ub_inv(i, 3));
}

// Angle (i, j) between reciprocal axis j and diffractometer axis i, from x = UB(i, j)/l*_j.
// Rounding can put x above 1; that element gets an error line and the angle of x = 1.
fio::Mat3f axis_angles(const fio::Mat3f& ub, const Cell6& d, const Cell6& r, std::ostream& out) {
  fio::Mat3f ang;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float x = ub(i, j) / r[std::size_t(j - 1)];
      if (x > 1.0f)
        fio::write(out, "(a,3e12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub(i, j), d[std::size_t(i - 1)]);
      ang(i, j) = acosd_sp(x);
    }
  return ang;
}

void write_axis_angles(std::ostream& out, const fio::Mat3f& ang) {
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", "    With all diffractometer angles set to 0, the angles between the ");
  fio::write(out, "(a)", "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* label[] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (", "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 1; i <= 3; ++i)
    fio::write(out, "(a,3f12.4,a)", label[i - 1], ang(i, 1), ang(i, 2), ang(i, 3), ")");
}

void write_singular(std::ostream& out) {
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", " => Parameters deduced from the UB matrix ");
  fio::write(out, "(a)", " => The UB matrix is singular: no cell can be deduced from it");
}

}  // namespace

void Cell_From_UB(const fio::Mat3f& UB, std::ostream* lun, std::array<float, 6>* dcel, std::array<float, 6>* rcel) {
  const fio::Mat3f gr = reciprocal_metric(UB);
  const fio::Mat3f gd = invert_sp(gr);
  if (all_zero(gd)) {
    if (dcel) dcel->fill(0.0f);
    if (rcel) rcel->fill(0.0f);
    if (lun) write_singular(*lun);
    return;
  }
  const Cell6 r = cell_of_metric(gr), d = cell_of_metric(gd);
  if (dcel) *dcel = d;
  if (rcel) *rcel = r;
  if (!lun) return;
  write_cells(*lun, d, r);
  write_inverse(*lun, invert_sp(UB));
  write_axis_angles(*lun, axis_angles(UB, d, r, *lun));
}

}  // namespace murv
