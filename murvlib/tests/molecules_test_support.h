// Molecules for the molecule tests: records built from coordinate lists, distances between all
// atoms, and positions compared up to a rigid motion.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "murvlib/murv_molecules.h"

namespace murv::test {

// Literal atom lists are turned into molecule records, and coordinate sets are compared in two
// ways. The first compares all interatomic distances, which a mirror image passes too; the second
// puts each set in a frame fixed by its own first three atoms and so tells mirror images apart.
// Both match atoms by index, so the two sets must list their atoms in the same order.
struct Atom_Spec {
  Vec3f x;
  Vec3i partners{0, 0, 0};
  const char* symbol = "C";
};

inline Molecule_Record make_molecule(std::string_view type, std::initializer_list<Atom_Spec> atoms) {
  Molecule_Record m;
  // Takes the atom count, so it comes before any field of an atom is filled.
  Init_Molecule(m, int32_t(atoms.size()));
  m.name = "test";
  m.coordinate_type = type;
  int32_t i = 0;
  for (const Atom_Spec& a : atoms) {
    ++i;
    // Labels are the symbol and the running number: a third carbon becomes "C3".
    m.atom_labels(i) = std::string(a.symbol) + std::to_string(i);
    m.atom_symbols(i) = a.symbol;
    m.set_coords(i, a.x);
    // Both indices of connectivity count from 1, partners from 0; an atom given no partners gets
    // three zeros.
    for (int k = 1; k <= 3; ++k) m.connectivity(k, i) = a.partners[std::size_t(k - 1)];
    m.atom_biso(i) = 0.5f;
    m.atom_occupancy(i) = 1.0f;
  }
  return m;
}

inline std::vector<Vec3f> positions(const Molecule_Record& m) {
  std::vector<Vec3f> p;
  for (int32_t i = 1; i <= m.atom_count; ++i) p.push_back(m.coords(i));
  return p;
}

inline double distance(const Vec3f& a, const Vec3f& b) {
  // Widened to double before subtracting, so the difference is not rounded to single precision.
  const double dx = double(a[0]) - double(b[0]), dy = double(a[1]) - double(b[1]), dz = double(a[2]) - double(b[2]);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every interatomic distance of b equals that of a within tol (angstrom).
inline ::testing::AssertionResult same_distances(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b,
                                                 double tol) {
  // The loops take their bounds from a alone, so b must be of equal size before it is indexed.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "atom counts differ";
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = i + 1; j < a.size(); ++j) {
      const double da = distance(a[i], a[j]), db = distance(b[i], b[j]);
      if (std::fabs(da - db) > tol)
        return ::testing::AssertionFailure() << "distance " << i + 1 << "-" << j + 1 << ": " << da << " vs " << db;
    }
  return ::testing::AssertionSuccess();
}

// Coordinates of every atom in the right-handed frame of atoms 1, 2, 3 (origin at 1, x towards
// 2, y in the plane of 3): two sets that agree here differ by a rigid motion (no mirror).
inline std::vector<std::array<double, 3>> in_own_frame(const std::vector<Vec3f>& p) {
  auto sub = [](const Vec3f& a, const Vec3f& b) {
    return std::array<double, 3>{double(a[0]) - double(b[0]), double(a[1]) - double(b[1]), double(a[2]) - double(b[2])};
  };
  auto norm = [](std::array<double, 3> v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
  };
  auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  // Atoms 1 and 2 must not coincide, nor atom 3 lie on their line: norm would divide by zero.
  const auto e1 = norm(sub(p[1], p[0]));
  // The plane's normal comes first, then e2 from e3 and e1, which is already of unit length. Atoms
  // at (0,0,0), (2,0,0) and (1,1,0) give e1 = (1,0,0), e3 = (0,0,1) and e2 = (0,1,0).
  const auto e3 = norm(cross(e1, sub(p[2], p[0])));
  const auto e2 = cross(e3, e1);
  std::vector<std::array<double, 3>> out;
  for (const Vec3f& x : p) {
    // Atom 1 lands on the origin and atom 3 has a third component of about zero, so a mirror image
    // shows only from atom 4 on, as a changed sign there.
    const auto v = sub(x, p[0]);
    out.push_back({v[0] * e1[0] + v[1] * e1[1] + v[2] * e1[2], v[0] * e2[0] + v[1] * e2[1] + v[2] * e2[2],
                   v[0] * e3[0] + v[1] * e3[1] + v[2] * e3[2]});
  }
  return out;
}

inline ::testing::AssertionResult same_up_to_rigid_motion(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b,
                                                          double tol) {
  // Fewer than three atoms are turned down as well, since the frame reads p[0] to p[2].
  if (a.size() != b.size() || a.size() < 3) return ::testing::AssertionFailure() << "atom counts differ";
  const auto fa = in_own_frame(a), fb = in_own_frame(b);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k)
      if (std::fabs(fa[i][k] - fb[i][k]) > tol)
        return ::testing::AssertionFailure() << "atom " << i + 1 << " component " << k + 1 << ": " << fa[i][k]
                                             << " vs " << fb[i][k];
  return ::testing::AssertionSuccess();
}

inline void expect_near(const Vec3f& a, const Vec3f& b, float tol = 1e-5f) {
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k + 1;
}

}  // namespace murv::test
