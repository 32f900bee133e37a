// Niggli reduction (Krivy and Gruber's algorithm with a tolerance) of a cell given as its
// Niggli matrix, six parameters, a cell record or three basis vectors, with the Niggli point,
// the reduced cell record and the integer matrix from the input basis to the reduced one.
#include <cmath>
#include <utility>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/crystal_metrics/murv_crystal_metrics_detail.h"
#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

// The cell of the Niggli matrix (A, B, C, xi, eta, zeta), xi = 2D and so on.
void cell_of_niggli(float A, float B, float C, float xi, float eta, float zeta, Crystal_Cell& cell) {
  const float a = std::sqrt(A), b = std::sqrt(B), c = std::sqrt(C);
  const Vec3f ang{acosd_sp(xi / (2.0f * b * c)), acosd_sp(eta / (2.0f * a * c)), acosd_sp(zeta / (2.0f * a * b))};
  set_crystal_cell(Vec3f{a, b, c}, ang, cell);
}

// Niggli matrix (storage order A, D, B, E, C, F) from a direct metric tensor.
Niggli_Mat niggli_of_metric(const fio::Mat3f& gd) {
  return {gd(1, 1), gd(2, 3), gd(2, 2), gd(1, 3), gd(3, 3), gd(1, 2)};
}

}  // namespace

bool Niggli_Cell_NiggliMat(Niggli_Mat& nm, Niggli_Point* niggli_point, Crystal_Cell* reduced_cell, fio::Mat3f* trans) {
  crys_error.clear();
  float A = nm[0], B = nm[2], C = nm[4];
  float xi = 2.0f * nm[1], eta = 2.0f * nm[3], zeta = 2.0f * nm[5];
  const float eps = 1.0e-4f * std::pow(A * B * C, 1.0f / 6.0f);

  // The input cell is needed only for the matrix search, which runs only when the reduced
  // cell is asked for too.
  Crystal_Cell input_cell;
  if (trans && reduced_cell) cell_of_niggli(A, B, C, xi, eta, zeta, input_cell);

  auto sign3 = [eps](float x) { return std::fabs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
  auto sgn = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };
  // x within eps of y: neither y - eps > x nor x - eps > y.
  auto near = [eps](float x, float y) { return !(y - eps > x) && !(x - eps > y); };
  // x within eps of -y: neither -(y + eps) > x nor x - eps > -y.
  auto near_neg = [eps](float x, float y) { return !(-(y + eps) > x) && !(x - eps > -y); };

  bool converged = false;
  for (int pass = 1; pass <= 100; ++pass) {
    // N1
    if (A - eps > B || (!(B - eps > A) && std::fabs(xi) - eps > std::fabs(eta))) {
      std::swap(A, B);
      std::swap(xi, eta);
    }
    // N2
    if (B - eps > C || (!(C - eps > B) && std::fabs(eta) - eps > std::fabs(zeta))) {
      std::swap(B, C);
      std::swap(eta, zeta);
      continue;
    }
    // N3 / N4: all acute or all non-acute; a value within eps of zero counts as zero.
    if (sign3(xi) * sign3(eta) * sign3(zeta) > 0) {
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    // N5
    if (std::fabs(xi) - eps > B || (near(xi, B) && zeta - eps > 2.0f * eta) || (near_neg(xi, B) && zeta < -eps)) {
      const float s = sgn(xi);
      C = B + C - xi * s;
      eta = eta - zeta * s;
      xi = xi - 2.0f * B * s;
      continue;
    }
    // N6
    if (std::fabs(eta) - eps > A || (near(eta, A) && zeta - eps > 2.0f * xi) || (near_neg(eta, A) && zeta < -eps)) {
      const float s = sgn(eta);
      C = A + C - eta * s;
      xi = xi - zeta * s;
      eta = eta - 2.0f * A * s;
      continue;
    }
    // N7
    if (std::fabs(zeta) - eps > A || (near(zeta, A) && eta - eps > 2.0f * xi) || (near_neg(zeta, A) && eta < -eps)) {
      const float s = sgn(zeta);
      B = A + B - zeta * s;
      xi = xi - eta * s;
      zeta = zeta - 2.0f * A * s;
      continue;
    }
    // N8
    const float sum = A + B + xi + eta + zeta;
    if (sum < -eps || (std::fabs(sum) < eps && 2.0f * (A + eta) + zeta > eps)) {
      C = A + B + C + xi + eta + zeta;
      xi = 2.0f * B + xi + zeta;
      eta = 2.0f * A + eta + zeta;
      continue;
    }
    converged = true;
    break;
  }
  nm = {A, xi / 2.0f, B, eta / 2.0f, C, zeta / 2.0f};
  if (!converged) {
    crys_error.set(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    return false;
  }
  if (niggli_point) *niggli_point = {A / C, B / C, xi / C, eta / C, zeta / C};
  if (!reduced_cell) return true;
  cell_of_niggli(A, B, C, xi, eta, zeta, *reduced_cell);
  if (crys_error.failed) return false;
  if (!trans) return true;
  fio::Mat3f found;
  if (!detail_cell::search_transfm(input_cell, *reduced_cell, 0.3f, found)) {
    // The reduced basis needs coefficients beyond -2..2 of the input basis: no matrix to give.
    crys_error.set(" No matrix with elements in -2..2 transforms the cell into its Niggli cell!");
    return false;
  }
  *trans = found;
  return true;
}

void niggli_cell_abc(std::array<float, 6>& v, Niggli_Point* niggli_point, Crystal_Cell* reduced_cell,
                     fio::Mat3f* trans) {
  crys_error.clear();
  Niggli_Mat nm{v[0] * v[0],
                v[1] * v[2] * cosd_sp(v[3]),
                v[1] * v[1],
                v[2] * v[0] * cosd_sp(v[4]),
                v[2] * v[2],
                v[0] * v[1] * cosd_sp(v[5])};
  Crystal_Cell scratch;
  if (!Niggli_Cell_NiggliMat(nm, niggli_point, &scratch, trans)) return;
  if (reduced_cell) *reduced_cell = scratch;
  const float a = std::sqrt(nm[0]), b = std::sqrt(nm[2]), c = std::sqrt(nm[4]);
  v = {a, b, c, acosd_sp(nm[1] / (b * c)), acosd_sp(nm[3] / (a * c)), acosd_sp(nm[5] / (a * b))};
}

void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        Niggli_Point* niggli_point, Crystal_Cell* reduced_cell, fio::Mat3f* trans) {
  crys_error.clear();
  if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
    crys_error.set(" The provided angles cannot set a unit cell!");
    return;
  }
  Crystal_Cell scratch;
  set_crystal_cell(Vec3f{a, b, c}, Vec3f{alpha, beta, gamma}, scratch);
  if (crys_error.failed) return;
  Niggli_Mat nm = niggli_of_metric(scratch.GD);
  if (!Niggli_Cell_NiggliMat(nm, niggli_point, &scratch, trans)) return;
  if (reduced_cell) {
    *reduced_cell = scratch;
    return;
  }
  a = scratch.cell_len[0];
  b = scratch.cell_len[1];
  c = scratch.cell_len[2];
  alpha = scratch.cell_ang[0];
  beta = scratch.cell_ang[1];
  gamma = scratch.cell_ang[2];
}

void niggli_cell_type(Crystal_Cell& cell, Niggli_Point* niggli_point, Crystal_Cell* reduced_cell, fio::Mat3f* trans) {
  crys_error.clear();
  Crystal_Cell scratch = cell;
  Niggli_Mat nm = niggli_of_metric(scratch.GD);
  if (!Niggli_Cell_NiggliMat(nm, niggli_point, &scratch, trans)) return;
  if (reduced_cell)
    *reduced_cell = scratch;
  else
    cell = scratch;
}

void niggli_cell_vect(const Vec3f& va, const Vec3f& vb, const Vec3f& vc, Niggli_Point* niggli_point,
                      Crystal_Cell* reduced_cell, fio::Mat3f* trans) {
  crys_error.clear();
  if (std::fabs(determ_v_r(va, vb, vc)) < 1.0e-4f) {
    crys_error.set(" The three input vectors are nor linearly independent!");
    return;
  }
  Niggli_Mat nm{dot(va, va), dot(vb, vc), dot(vb, vb), dot(va, vc), dot(vc, vc), dot(va, vb)};
  Crystal_Cell scratch;
  if (!Niggli_Cell_NiggliMat(nm, niggli_point, &scratch, trans)) return;
  if (reduced_cell) *reduced_cell = scratch;
}

}  // namespace murv
