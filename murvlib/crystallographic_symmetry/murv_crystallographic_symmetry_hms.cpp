// Reduced operators of a space group from its Hermann-Mauguin symbol: the symbol is cut into
// a lattice letter and up to three direction words, checked, and the generators of each
// crystal system are built from the characters of the words.
#include <algorithm>
#include <cmath>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv {

using namespace symdetail;

namespace {

constexpr std::string_view axis_digits = "123456";
constexpr std::string_view plane_letters = "ABCDMN";
constexpr std::string_view allowed = "123456ABCDMNP/- ";

bool in(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

fio::Mat3i rows(std::array<std::array<int32_t, 3>, 3> r) { return fio::Mat3i::from_rows(r); }

// Two-fold rotation about axis u (1 x, 2 y, 3 z) and the mirror normal to it.
fio::Mat3i two_fold(int u) {
  fio::Mat3i m = -fio::Mat3i::identity();
  m(u, u) = 1;
  return m;
}
fio::Mat3i mirror(int u) {
  fio::Mat3i m = fio::Mat3i::identity();
  m(u, u) = -1;
  return m;
}

bool near(float a, float b) { return std::fabs(a - b) <= eps_sym; }

// The symbol's parts in the work storage of one call.
struct HmWork {
  // D[d][p], d and p from 1; index 0 unused.
  std::array<std::array<char, 5>, 4> D{};
  char dir(int d, int p) const { return D[std::size_t(d)][std::size_t(p)]; }
  bool has(int d, char c) const {
    for (int p = 1; p <= 4; ++p)
      if (dir(d, p) == c) return true;
    return false;
  }
};

// Operator m + j = g applied after operator j, for j = 1..m.
void apply_after(const fio::Mat3i& M, const Vec3f& u, int m, std::span<fio::Mat3i> R, std::span<Vec3f> T) {
  for (int j = 0; j < m; ++j) {
    R[std::size_t(m + j)] = M * R[std::size_t(j)];
    T[std::size_t(m + j)] = M * T[std::size_t(j)] + u;
  }
}

// Operator j + 1 = operator 2 applied after operator j, for j = 2..last - 1.
void powers(int last, std::span<fio::Mat3i> R, std::span<Vec3f> T) {
  const fio::Mat3i M = R[1];
  const Vec3f u = T[1];
  for (int j = 2; j < last; ++j) {
    R[std::size_t(j)] = M * R[std::size_t(j - 1)];
    T[std::size_t(j)] = M * T[std::size_t(j - 1)] + u;
  }
}

}  // namespace

void check_symbol_hm(const Hm_Directions& directions) {
  init_err_symm();
  auto at = [&](int d, int p) { return directions[std::size_t(d - 1)][std::size_t(p - 1)]; };
  // Allowed characters; no five-fold axis.
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) {
      const char c = at(d, p);
      if (!in(allowed, c)) {
        symmetry_error.set(std::string(" The symbol: ") + c + " is not allowed");
        return;
      }
      if (p == 1 && c == '5') {
        symmetry_error.set(" The fivefold axis is not allowed");
        return;
      }
    }
  // Repeated characters, axes directly followed by planes and planes by axes.
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 3; ++p) {
      const char c = at(d, p);
      if (c == ' ') continue;
      for (int q = p + 1; q <= 4; ++q)
        if (at(d, q) == c) {
          symmetry_error.set(std::string(" The symbol: ") + c + " has been repeated within the same symmetry direction");
          return;
        }
      const char next = at(d, p + 1);
      if (in(axis_digits, c) && in(plane_letters, next)) {
        symmetry_error.set(" A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction");
        return;
      }
      if (in(plane_letters, c) && in(axis_digits, next)) {
        symmetry_error.set(" A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction");
        return;
      }
    }
  // One plane per direction.
  for (int d = 1; d <= 3; ++d) {
    int planes = 0;
    for (int p = 1; p <= 4; ++p)
      if (in(plane_letters, at(d, p))) ++planes;
    if (planes > 1) {
      symmetry_error.set(" There is more than one plane within the same symmetry direction");
      return;
    }
  }
  // A screw axis is written with the larger digit first.
  for (int d = 1; d <= 3; ++d) {
    int digits = 0;
    for (int p = 1; p <= 4; ++p)
      if (in(axis_digits, at(d, p))) ++digits;
    if (digits > 1 && static_cast<unsigned char>(at(d, 1)) < static_cast<unsigned char>(at(d, 2))) {
      symmetry_error.set(std::string(" Screw axis: ") + at(d, 1) + " " + at(d, 2) + " not allowed");
      return;
    }
  }
}

namespace {

// The work of one reading of a symbol: its direction words, the operators as they are built
// (operator k is R[k - 1], T[k - 1]), the count, the acentric flag, the mirror flags of the
// directions and the lattice letter.
struct HmBuild {
  HmWork w;
  std::span<fio::Mat3i> R;
  std::span<Vec3f> T;
  int32_t n_ops = 1;
  int acentric = 1;
  std::array<int, 4> mirror_flag{};  // per direction, from 1
  char letter = ' ';
  int words = 0;
  char d11 = ' ', d12 = ' ', d21 = ' ', d31 = ' ';

  float& t(int op, int comp) { return T[std::size_t(op - 1)][std::size_t(comp - 1)]; }
  fio::Mat3i& r(int op) { return R[std::size_t(op - 1)]; }

  void monoclinic();
  void orthorhombic();
  void orthorhombic_mm2(int rotation_op);
  void orthorhombic_222();
  void orthorhombic_mmm();
  void tetragonal();
  void trigonal_hexagonal();
  void cubic();
};

// The two-fold or the mirror of the unique direction, with the screw or glide translation.
void HmBuild::monoclinic() {
  n_ops = 2;
  const int u = d31 != '1' ? 3 : (d21 != '1' ? 2 : 1);
  r(2) = w.dir(u, 1) == '2' ? two_fold(u) : mirror(u);
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) {
      const char c = w.dir(d, p);
      if (p == 1 && c == '2' && w.dir(d, 2) == '1') t(2, d) = 0.5f;
      if (c == 'A') t(2, 1) = 0.5f;
      if (c == 'B') t(2, 2) = 0.5f;
      if (c == 'C') t(2, 3) = 0.5f;
      if (c == 'N')
        for (int k = 1; k <= 3; ++k)
          if (k != d) t(2, k) = 0.5f;
    }
}

// The three two-folds or mirrors along x, y, z with their base translations; the rules of the
// point group (mm2, 222, mmm) then fix the rest, unless a d glide has set them all.
void HmBuild::orthorhombic() {
  n_ops = 4;
  const bool any_two = d11 == '2' || d21 == '2' || d31 == '2';
  if (!any_two) acentric = 0;
  for (int d = 1; d <= 3; ++d) r(d + 1) = (!any_two || w.dir(d, 1) == '2') ? two_fold(d) : mirror(d);
  bool any_d = false;
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) {
      const char c = w.dir(d, p);
      const int op = d + 1;
      if (p == 1 && c == '2' && w.dir(d, 2) == '1') t(op, d) = 0.5f;
      if (c == 'A') t(op, 1) = 0.5f;
      if (c == 'B') t(op, 2) = 0.5f;
      if (c == 'C') t(op, 3) = 0.5f;
      if (c == 'N')
        for (int k = 1; k <= 3; ++k)
          if (k != d) t(op, k) = 0.5f;
      if (c == 'D') {
        any_d = true;
        for (int k = 1; k <= 3; ++k)
          if (acentric == 1 || k != d) t(op, k) = 0.25f;
      }
      if (c == 'M') mirror_flag[std::size_t(d)] = 1;
    }
  if (any_d) return;
  int rotations = 0;
  int rotation_op = 0;
  for (int d = 1; d <= 3; ++d)
    if (w.dir(d, 1) == '2') ++rotations, rotation_op = d + 1;
  if (acentric == 1 && rotations < 3) orthorhombic_mm2(rotation_op);
  else if (acentric == 1) orthorhombic_222();
  else orthorhombic_mmm();
}

// mm2 in any orientation: the translations of the two mirrors make the products a group.
void HmBuild::orthorhombic_mm2(int rotation_op) {
  const bool mn = (d11 == 'M' && d21 == 'N') || (d21 == 'M' && d31 == 'N') || (d31 == 'M' && d11 == 'N');
  for (int k = 1; k <= 3; ++k) {
    const float s = t(2, k) + t(3, k) + t(4, k);
    if (near(s, 0.0f) || near(s, 1.0f)) continue;
    if (mn) {
      static constexpr std::array<int, 4> before{0, 4, 2, 3};  // x of op 4, y of op 2, z of op 3
      t(before[std::size_t(k)], k) = 0.5f;
    } else {
      for (int op = 2; op <= 4; ++op)
        if (op != rotation_op && !near(t(op, k), 0.5f)) t(op, k) = 0.5f;
    }
  }
}

// 222: the translations that the screw axes call for.
void HmBuild::orthorhombic_222() {
  const float s = t(2, 1) + t(3, 2) + t(4, 3);
  if (s <= eps_sym) {
  } else if (s <= 0.5f + eps_sym) {
    if (t(2, 1) > 1e-6f) t(4, 1) = 0.5f;
    else if (t(3, 2) > 1e-6f) t(2, 2) = 0.5f;
    else t(3, 3) = 0.5f;
  } else if (s <= 1.0f + eps_sym) {
    if (t(2, 1) < 1e-6f) t(3, 3) = 0.5f, t(4, 2) = 0.5f;
    else if (t(3, 2) < 1e-6f) t(4, 1) = 0.5f, t(2, 3) = 0.5f;
    else t(2, 2) = 0.5f, t(3, 1) = 0.5f;
  } else {
    t(2, 2) = 0.5f, t(3, 3) = 0.5f, t(4, 1) = 0.5f;
  }
}

// mmm: the own-axis components follow from the other two operators, and the origin goes to an
// inversion centre for centred cells.
void HmBuild::orthorhombic_mmm() {
  auto own = [&](int op, int k, int a, int b) {
    const float s = t(a, k) + t(b, k);
    t(op, k) = near(s, 1.0f) ? 0.0f : s;
  };
  own(2, 1, 3, 4);
  own(3, 2, 4, 2);
  own(4, 3, 2, 3);
  // Origin on an inversion centre for centred cells.
  const int flagged = mirror_flag[1] + mirror_flag[2] + mirror_flag[3];
  Vec3f o{};
  bool shift = false;
  if (letter == 'I' && flagged == 2) {
    o = {0.25f, 0.25f, 0.25f};
    shift = true;
  } else if ((letter == 'A' || letter == 'B' || letter == 'C') && (flagged == 1 || flagged == 2)) {
    const int axis = letter - 'A' + 1;
    if (mirror_flag[std::size_t(axis)] == 0) {
      o = {0.25f, 0.25f, 0.25f};
      o[std::size_t(axis - 1)] = 0.0f;
      shift = true;
    }
  }
  if (shift)
    for (int op = 2; op <= 4; ++op) {
      const Vec3f ro = r(op) * o;
      for (int k = 1; k <= 3; ++k) {
        float v = t(op, k) + (o[std::size_t(k - 1)] - ro[std::size_t(k - 1)]);
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        t(op, k) = v;
      }
    }
}

// The four-fold (or -4) and its powers, then the second generator of the second and third
// directions.
void HmBuild::tetragonal() {
  n_ops = words == 3 ? 8 : 4;
  if (d11 == '-') {
    r(2) = rows({{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}});
  } else {
    r(2) = rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
    if (d12 == '1') t(2, 3) = 0.25f;
    if (d12 == '2') t(2, 3) = 0.5f;
    if (d12 == '3') t(2, 3) = 0.75f;
    if (w.dir(1, 3) == 'N') t(2, 1) = 0.5f;
    if (w.dir(1, 4) == 'N') {
      if (words == 3) t(2, 1) = 0.5f;
      else if (words == 1) t(2, 2) = 0.5f;
    }
    bool skip4 = false;
    if (d12 == '1' && letter == 'I') {
      if (acentric == 1) {
        t(2, 2) = 0.5f;
      } else if (words == 1) {
        t(2, 1) = 0.75f, t(2, 2) = 0.25f;
      } else {
        t(2, 1) = 0.25f, t(2, 2) = 0.75f;
      }
      skip4 = true;
    }
    if (!skip4 && (w.dir(2, 2) == '1' || (w.dir(1, 4) != 'N' && d21 == 'N' && d31 == 'M')))
      t(2, 1) = 0.5f, t(2, 2) = 0.5f;
  }
  powers(4, R, T);
  if (words > 1) {
    fio::Mat3i M;
    Vec3f u{};
    if (acentric == 1 && d21 == '2' && d31 == '2') {
      M = rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});
      if (w.dir(2, 2) != '1' && letter != 'I') {
        if (d12 == '1') u[2] = 0.75f;
        if (d12 == '2') u[2] = 0.5f;
        if (d12 == '3') u[2] = 0.25f;
      }
    } else if (acentric == 1 && d21 == '2') {
      M = rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
      if (d31 == 'C') u[2] = 0.5f;
      if (d31 == 'D') u[2] = 0.25f, u[1] = 0.5f;
      if (w.dir(2, 2) == '1') u[0] = 0.5f, u[1] = 0.5f;
    } else {
      M = rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
      if (d21 == 'C' || d21 == 'N') u[2] = 0.5f;
      if (d21 == 'B' || d21 == 'N') u[0] = 0.5f, u[1] = 0.5f;
      if (acentric == 0 && (w.dir(1, 3) == 'N' || w.dir(1, 4) == 'N')) u[0] += 0.5f;
    }
    if (words == 3) apply_after(M, u, 4, R, T);
  }
}

// The three- or six-fold block (or -6) and the generator of the second and third directions.
void HmBuild::trigonal_hexagonal() {
  const bool six = d11 == '6';
  const bool bar_six = d11 == '-' && d12 == '6';
  if (six) {
    n_ops = 6;
    r(2) = rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
    static constexpr std::array<float, 6> screw{0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f};
    if (d12 >= '1' && d12 <= '5') t(2, 3) = screw[std::size_t(d12 - '0')];
    powers(6, R, T);
  } else {
    n_ops = 3;
    r(2) = rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
    if (d11 == '3' && d12 == '1') t(2, 3) = 1.0f / 3.0f;
    if (d11 == '3' && d12 == '2') t(2, 3) = 2.0f / 3.0f;
    if (d11 == '-' && d12 == '3') acentric = 0;
    powers(3, R, T);
    if (bar_six) {
      Vec3f u{};
      if (words > 1 && (d21 == 'C' || d31 == 'C')) u[2] = 0.5f;
      apply_after(rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), u, 3, R, T);
      n_ops = 6;
    }
  }
  if (words > 1) {
    const float s = t(2, 3);
    fio::Mat3i M;
    Vec3f u{};
    if (d21 == '1' && d31 != '2') {
      M = rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}});
      if (d31 == 'C') u[2] = 0.5f;
    } else if (d21 == '1') {
      M = rows({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});
      u[2] = 2.0f * s;
      if (u[2] > 1.0f) u[2] -= 1.0f;
    } else if (d21 != '2') {
      M = rows({{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}});
      if (d21 == 'C') u[2] = 0.5f;
    } else {
      M = rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});
      u[2] = (d11 == '3' && (d12 == '1' || d12 == '2')) ? 0.0f : 2.0f * s;
    }
    apply_after(M, u, n_ops, R, T);
    n_ops *= 2;
  }
}

// The two-folds along x, y, z, the three-fold along the body diagonal and, with three words,
// the generator of the diagonal direction.
void HmBuild::cubic() {
  n_ops = words == 3 ? 24 : 12;
  if (d11 != '2' && d11 != '4' && d11 != '-') acentric = 0;
  r(2) = two_fold(1);
  r(3) = two_fold(2);
  r(4) = two_fold(3);
  if (d11 == 'N' || d11 == 'D') {
    const float h = d11 == 'N' ? 0.5f : 0.25f;
    T[1] = {0.0f, h, h};
    T[2] = {h, 0.0f, h};
    T[3] = {h, h, 0.0f};
  }
  if (letter != 'F' && (d11 == 'A' || d31 == 'D' || d12 == '1' || d12 == '3')) {
    t(2, 1) = 0.5f, t(2, 2) = 0.5f;
    t(3, 2) = 0.5f, t(3, 3) = 0.5f;
    t(4, 3) = 0.5f, t(4, 1) = 0.5f;
  }
  const fio::Mat3i three = rows({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}});
  apply_after(three, Vec3f{}, 4, R, T);
  // Operators 9..12: the three-fold after operators 5..8.
  for (int j = 0; j < 4; ++j) {
    R[std::size_t(8 + j)] = three * R[std::size_t(4 + j)];
    T[std::size_t(8 + j)] = three * T[std::size_t(4 + j)];
  }
  if (words == 3) {
    const fio::Mat3i M = d31 == '2' ? rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}})
                                    : rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}});
    Vec3f u{};
    if (d31 == 'C') u[2] = 0.5f;
    if (d31 == 'N' || d12 == '2') u = {0.5f, 0.5f, 0.5f};
    if (d31 == 'D' || d12 == '1' || d12 == '3') u = {0.25f, 0.25f, 0.25f};
    if (d12 == '1' && letter == 'P') u[0] = 0.75f;
    if (d12 == '1' && letter == 'I') u[1] = 0.75f, u[2] = 0.75f;
    if (d12 == '3' && letter == 'P') u[1] = 0.75f, u[2] = 0.75f;
    apply_after(M, u, 12, R, T);
  }
}

// Cuts the upper-cased symbol into the lattice letter (lattice number P 1, A 2, B 3, C 4,
// I 5, R 6, F 7) and up to three direction words of up to four characters; a slash makes the
// group centrosymmetric. False with the message set when there is no lattice letter or no
// direction.
bool split_symbol(std::string_view symbol, const fio::FStr<20>& buffer, HmBuild& b, int32_t& lattice) {
  static constexpr std::string_view letters_by_number = "PABCIRF";
  const std::size_t L = buffer.len_trim();
  int direction = 0, position = 0;
  bool word_start = false;
  for (std::size_t i = 0; i < L; ++i) {
    const char c = buffer[i];
    if (c == ' ') {
      if (b.letter != ' ') word_start = true;
      position = 0;
      continue;
    }
    if (b.letter == ' ') {
      const std::size_t k = letters_by_number.find(c);
      if (k == std::string_view::npos) {
        symmetry_error.set(" Wrong space-group symbol: " + std::string(symbol));
        return false;
      }
      lattice = int32_t(k + 1);
      b.letter = c;
      word_start = true;
      position = 0;
      continue;
    }
    if (word_start) {
      direction = std::min(direction + 1, 3);
      position = 0;
      word_start = false;
    }
    position = std::min(position + 1, 4);
    b.w.D[std::size_t(direction)][std::size_t(position)] = c;
    if (c == '/') b.acentric = 0;
  }
  b.words = direction;
  if (b.letter == ' ') {
    // A blank symbol has no lattice letter: refused like a wrong one.
    symmetry_error.set(" Wrong space-group symbol: " + std::string(symbol));
    return false;
  }
  if (b.words == 0) {
    symmetry_error.set(" No symmetry direction in the Hermann-Mauguin symbol: " + fio::trim(fio::adjustl(symbol)));
    return false;
  }
  return true;
}

// Crystal system (1 triclinic ... 7 cubic) and family letter of the direction words; a short
// monoclinic symbol is rewritten in its full form with unique axis b.
int32_t crystal_system_of(HmBuild& b, char& family) {
  HmWork& w = b.w;
  namespace cs = crystal_system_code;
  int32_t system = 0;
  family = ' ';
  for (int p = 1; p <= 4 && system == 0; ++p) {
    if (w.dir(2, p) == '3') system = cs::cubic, family = 'c';
    else if (w.dir(1, p) == '3') system = cs::trigonal, family = 'h';
    else if (w.dir(1, p) == '6') system = cs::hexagonal, family = 'h';
    else if (w.dir(1, p) == '4') system = cs::tetragonal, family = 't';
  }
  if (system != 0) return system;
  if (b.words <= 1) {
    if (w.dir(1, 1) == '1' || w.dir(1, 1) == '-') {
      family = 'a';
      return cs::triclinic;
    }
    w.D[2] = w.D[1];
    w.D[1] = {' ', '1', ' ', ' ', ' '};
    w.D[3] = {' ', '1', ' ', ' ', ' '};
    family = 'm';
    return cs::monoclinic;
  }
  if (w.dir(1, 1) == '1' || w.dir(2, 1) == '1') {
    family = 'm';
    return cs::monoclinic;
  }
  family = 'o';
  return cs::orthorhombic;
}

// The syntax checks of check_symbol_hm on the split words.
bool words_pass_checks(const HmWork& w) {
  Hm_Directions table{};
  for (int d = 1; d <= 3; ++d)
    for (int p = 1; p <= 4; ++p) table[std::size_t(d - 1)][std::size_t(p - 1)] = w.dir(d, p);
  check_symbol_hm(table);
  return !symmetry_error.failed;
}

}  // namespace

void get_so_from_hms(std::string_view symbol, int32_t& crystal_system, int32_t& centre, int32_t& lattice,
                     int32_t& n_ops, std::span<fio::Mat3i> R, std::span<Vec3f> T, fio::CharSpan bravais) {
  init_err_symm();
  n_ops = 1;
  lattice = 0;
  if (R.size() < 24 || T.size() < 24) {
    symmetry_error.set(" Operator arrays too small for a Hermann-Mauguin symbol (24 needed)");
    return;
  }
  for (std::size_t k = 0; k < 24; ++k) {
    R[k] = fio::Mat3i{};
    T[k] = Vec3f{};
  }
  R[0] = fio::Mat3i::identity();
  fio::FStr<20> buffer(symbol);
  ucase(buffer);
  HmBuild b;
  b.R = R;
  b.T = T;
  for (auto& d : b.w.D) d.fill(' ');
  if (!split_symbol(symbol, buffer, b, lattice)) return;

  char family = ' ';
  const int32_t system = crystal_system_of(b, family);
  crystal_system = system;
  const char bv[2] = {family, system == crystal_system_code::hexagonal ? 'P' : b.letter};
  bravais = std::string_view(bv, 2);
  if (!words_pass_checks(b.w)) return;
  latsym(std::string_view(&b.letter, 1));

  b.d11 = b.w.dir(1, 1);
  b.d12 = b.w.dir(1, 2);
  b.d21 = b.w.dir(2, 1);
  b.d31 = b.w.dir(3, 1);
  namespace cs = crystal_system_code;
  switch (system) {
    case cs::triclinic:
      if (b.d11 == '-') b.acentric = 0;
      break;
    case cs::monoclinic: b.monoclinic(); break;
    case cs::orthorhombic: b.orthorhombic(); break;
    case cs::tetragonal: b.tetragonal(); break;
    case cs::trigonal:
    case cs::hexagonal: b.trigonal_hexagonal(); break;
    case cs::cubic: b.cubic(); break;
    default: break;
  }
  n_ops = b.n_ops;
  // Translations into the cell; the centre code follows the acentric flag.
  mod_trans(n_ops, b.acentric, T, centre);
}

}  // namespace murv
