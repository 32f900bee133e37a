// Conversions of the refinement molecule record between its Z-matrix and Cartesian
// coordinates of the molecule frame, the connectivity search that a Z-matrix needs, and the
// Z-matrix values of one point. Angles in degrees.
//
// The molecule frame of a Z-matrix: atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane
// with y >= 0; atom i is placed from its N1 (bonded), N2 (bond angle i-N1-N2) and N3 (torsion
// i-N1-N2-N3), all earlier atoms, so the conversion runs in atom order.
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "runtime/format.h"

namespace kv {

namespace {

using V3 = fio::Vec3<float>;

ProgMoleculeErrorState& error() { return rigid().Prog_Molecule_Error; }

void clear_error() { error() = ProgMoleculeErrorState{}; }

void set_error(const std::string& text) {
  error().flag = true;
  error().message = text;
}

// "<text> <molecule name>, atom <n> (<label>)": the message of a bad reference.
std::string atom_error(const Prog_Molecule_Record& m, std::size_t i, std::string_view text) {
  return fio::line("(a,a,a,i3,a,a,a)", text, m.name.trimmed(), ", atom", int32_t(i + 1), " (",
                   m.labels[i].trimmed(), ")");
}

float norm(const V3& v) { return std::sqrt(dot(v, v)); }

// Angle (degrees) between two vectors by the arc cosine of their normalised dot product.
float angle_between(const V3& a, const V3& b) {
  const float na = norm(a), nb = norm(b);
  if (na <= 0.0f || nb <= 0.0f) return 0.0f;
  return murv::acosd_sp(dot(a, b) / na / nb);
}

// A reference number usable for atom i (1-based): an earlier atom.
bool earlier(int32_t n, std::size_t i) { return n >= 1 && std::size_t(n) < i + 1; }

// The position of atom i from the already Cartesian atoms j (bonded), k (angle), l (torsion).
V3 place_atom(const V3& a, const V3& b, const V3& c, float d, float ang, float tor) {
  const float ca = murv::cosd_sp(ang);
  const float sa = std::sqrt(std::abs(1.0f - ca * ca));
  const float ct = murv::cosd_sp(tor);
  const float s = tor < 0.0f ? -1.0f : 1.0f;
  V3 u = b - a;
  u = u / norm(u);
  V3 n = murv::cross_product_sp(b - a, c - b);
  n = n / norm(n);
  const V3 mm = murv::cross_product_sp(n, u);
  // The normal term enters with -s: a positive torsion i-j-k-l is then positive by the IUPAC
  // rule of Dihedral_Angle_Points (and of the reverse conversion), not its mirror image.
  return a + (d * ca) * u + (d * sa * ct) * mm - (s * d * std::sqrt(std::abs(sa * sa - sa * sa * ct * ct))) * n;
}

// The frame of a Cartesian molecule: e1 along atom 1 -> 2, e3 normal to atoms 1, 2, 3, e2 =
// e3 x e1. Without a third atom off the line (or a second atom), a frame with e1 on that line
// (or the identity). False when atoms 1 and 2 coincide.
bool molecule_frame(const Prog_Molecule_Record& m, fio::Mat3f& f) {
  const std::size_t n = m.coords.size();
  f = fio::Mat3f::identity();
  if (n < 2) return true;
  const V3 x1 = m.coords[0];
  V3 e1 = m.coords[1] - x1;
  const float l1 = norm(e1);
  if (l1 <= 1.0e-6f) return false;
  e1 = e1 / l1;
  V3 e3{0, 0, 0};
  if (n >= 3) e3 = murv::cross_product_sp(e1, m.coords[2] - x1);
  if (norm(e3) <= 1.0e-6f) {
    // Any axis off the line gives a normal.
    int k = 0;
    for (int c = 1; c < 3; ++c)
      if (std::abs(e1[std::size_t(c)]) < std::abs(e1[std::size_t(k)])) k = c;
    V3 axis{0, 0, 0};
    axis[std::size_t(k)] = 1.0f;
    e3 = murv::cross_product_sp(e1, axis);
  }
  e3 = e3 / norm(e3);
  const V3 e2 = murv::cross_product_sp(e3, e1);
  f = fio::Mat3f::from_columns(e1, e2, e3);
  return true;
}

}  // namespace

void Prog_Point_To_Zmatrix_Coords(std::array<float, 3>& result, const V3& p1, const V3& p2, const V3& p3,
                                  const V3& p4) {
  const V3 p = p1 - p2, q = p3 - p2;
  result[0] = norm(p);
  result[1] = murv::acosd_sp(dot(p, q) / norm(p) / norm(q));
  float t = murv::Dihedral_Angle_Points(p1, p2, p3, p4);
  if (std::abs(t + 180.0f) <= 0.001f) t = 180.0f;
  result[2] = t;
}

void Prog_Zmatrix_to_Cartesian(Prog_Molecule_Record& m) {
  clear_error();
  const std::size_t n = m.coords.size();
  std::vector<V3>& x = m.coords;
  if (n >= 1) {
    x[0] = {0, 0, 0};
    m.connectivity[0] = {0, 0, 0};
  }
  if (n >= 2) {
    x[1] = {x[1][0], 0, 0};
    m.connectivity[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const float d = x[2][0], a = x[2][1];
    const int32_t n1 = m.connectivity[2][0];
    if (n1 == 1) {
      m.connectivity[2] = {1, 2, 0};
      x[2] = {d * murv::cosd_sp(a), d * murv::sind_sp(a), 0};
    } else if (n1 == 2) {
      m.connectivity[2] = {2, 1, 0};
      x[2] = {x[1][0] + d * murv::cosd_sp(180.0f - a), d * murv::sind_sp(180.0f - a), 0};
    } else {
      set_error(atom_error(m, 2, "Error in Zmatrix_to_Cartesian: bad connectivity in molecule "));
    }
  }
  for (std::size_t i = 3; i < n; ++i) {
    const auto [j, k, l] = m.connectivity[i];
    if (!earlier(j, i) || !earlier(k, i) || !earlier(l, i) || j == k || j == l || k == l) {
      set_error(atom_error(m, i, "Error in Zmatrix_to_Cartesian: bad connectivity in molecule "));
      continue;
    }
    const V3 z = x[i];
    x[i] = place_atom(x[std::size_t(j - 1)], x[std::size_t(k - 1)], x[std::size_t(l - 1)], z[0], z[1], z[2]);
  }
  m.coordinate_type = "C";
}

void Prog_Connectivity(Prog_Molecule_Record& m, std::optional<float> dmin, std::optional<float> dmax) {
  clear_error();
  const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
  const std::size_t n = m.coords.size();
  // Distance and bond tables (0: not bonded); bond(i, j) holds the lower atom number.
  std::vector<float> dist(n * n, 0.0f);
  std::vector<int32_t> bond(n * n, 0);
  auto at = [n](std::size_t i, std::size_t j) { return i * n + j; };
  auto is_h = [&](std::size_t i) {
    const std::string_view s = m.labels[i].trimmed();
    const std::size_t p = s.find_first_not_of(' ');
    return p != std::string_view::npos && s.substr(p) == "H";
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const float d = murv::Distance_Sph_Cart(m.coords[i], m.coords[j]);
      if (d < lo || d > hi || (is_h(i) && is_h(j))) continue;
      dist[at(i, j)] = dist[at(j, i)] = d;
      bond[at(i, j)] = bond[at(j, i)] = int32_t(i + 1);
    }
  std::vector<std::array<int32_t, 3>> c(n, {0, 0, 0});
  // The smallest positive entry of row r over columns 1..i-1 that is none of the excluded.
  auto lowest_in_row = [&](std::size_t r, std::size_t i, int32_t ex1, int32_t ex2) {
    int32_t best = 0;
    for (std::size_t q = 0; q < i; ++q) {
      const int32_t v = bond[at(r, q)];
      if (v > 0 && v != ex1 && v != ex2 && (best == 0 || v < best)) best = v;
    }
    return best;
  };
  auto lowest_atom = [](std::size_t i, int32_t ex1, int32_t ex2) {
    for (int32_t k = 1; k < int32_t(i + 1); ++k)
      if (k != ex1 && k != ex2) return k;
    return 0;
  };
  for (std::size_t i = 1; i < n; ++i) {
    int32_t n1 = 1;
    float best = 0.0f;
    for (std::size_t k = 0; k < i; ++k) {
      const float d = dist[at(i, k)];
      if (d > 0.0f && (best == 0.0f || d < best)) {
        best = d;
        n1 = int32_t(k + 1);
      }
    }
    c[i][0] = n1;
    if (i < 2) continue;
    const std::size_t j = std::size_t(n1 - 1);
    int32_t n2 = lowest_in_row(j, i, n1, n1);
    if (n2 == 0) n2 = lowest_in_row(i, i, n1, n1);
    if (n2 == 0) n2 = lowest_atom(i, n1, n1);
    c[i][1] = n2;
    if (i < 3) continue;
    int32_t n3 = n2 > 0 ? lowest_in_row(std::size_t(n2 - 1), i, n1, n2) : 0;
    if (n3 == 0) n3 = lowest_in_row(j, i, n1, n2);
    if (n3 == 0) n3 = lowest_in_row(i, i, n1, n2);
    if (n3 == 0) n3 = lowest_atom(i, n1, n2);
    c[i][2] = n3;
  }
  m.connectivity = c;
  for (std::size_t i = 1; i < n; ++i) {
    const auto& v = c[i];
    const bool bad = i == 1 ? v[0] == 0 : i == 2 ? (v[0] == 0 || v[1] == 0) : (v[0] == 0 || v[1] == 0 || v[2] == 0);
    if (bad) set_error("Error in Connectivity: Some Index are zeros");
  }
}

void Prog_Cartesian_to_Zmatrix(Prog_Molecule_Record& m, const murv::Crystal_Cell& cell, std::optional<float> dmin,
                               std::optional<float> dmax) {
  clear_error();
  if (!m.has_connectivity) {
    Prog_Connectivity(m, dmin, dmax);
    if (error().flag) {
      error().message = "Error in Cartesian_to_Zmatrix: the connectivity is wrong";
      return;
    }
    m.has_connectivity = true;
  }
  const std::size_t n = m.coords.size();
  const std::vector<V3>& x = m.coords;
  Prog_Molecule_Record t = m;
  fio::Mat3f f;
  if (!molecule_frame(m, f)) {
    set_error(atom_error(m, 1, "Error in Cartesian_to_Zmatrix: atoms 1 and 2 coincide in molecule "));
    return;
  }
  if (n >= 1) {
    t.coords[0] = {0, 0, 0};
    t.connectivity[0] = {0, 0, 0};
  }
  if (n >= 2) {
    t.coords[1] = {norm(x[1] - x[0]), 0, 0};
    t.connectivity[1] = {1, 0, 0};
  }
  if (n >= 3) {
    if (m.connectivity[2][0] == 1) {
      t.connectivity[2] = {1, 2, 0};
      t.coords[2] = {norm(x[2] - x[0]), angle_between(x[2] - x[0], x[1] - x[0]), 0};
    } else {
      t.connectivity[2] = {2, 1, 0};
      t.coords[2] = {norm(x[2] - x[1]), angle_between(x[2] - x[1], x[0] - x[1]), 0};
    }
  }
  for (std::size_t i = 3; i < n; ++i) {
    const auto [j, k, l] = m.connectivity[i];
    if (!earlier(j, i) || !earlier(k, i) || !earlier(l, i) || j == k || j == l || k == l) {
      set_error(std::string("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: ") +
                std::string(m.labels[i].view()));
      return;
    }
    std::array<float, 3> z{};
    Prog_Point_To_Zmatrix_Coords(z, x[i], x[std::size_t(j - 1)], x[std::size_t(k - 1)], x[std::size_t(l - 1)]);
    t.coords[i] = {z[0], z[1], z[2]};
  }
  // The new frame E F and an origin on atom 1 keep every atom where it was in the cell:
  // centre' + M E F y = centre + M E (x1 + F y) = centre + M E x.
  const fio::Mat3f e = m.has_euler_matrix ? m.euler_matrix : fio::Mat3f::identity();
  const fio::Mat3f ef = e * f;
  t.euler_matrix = ef;
  murv::Get_PhiTheChi(ef, t.orientation[0], t.orientation[1], t.orientation[2], "D");
  t.has_euler_matrix = true;
  if (n >= 1) t.centre = m.centre + cell.Orth_Cr_cel * (e * x[0]);
  t.coordinate_type = "Z";
  m = std::move(t);
}

}  // namespace kv
