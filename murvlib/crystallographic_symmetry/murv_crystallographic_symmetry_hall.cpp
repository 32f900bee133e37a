// Operators of a space group from its Hall symbol and from a list of generators: the
// generators are built as integer matrices with translations in twelfths of the cell edges
// and closed into the group modulo the lattice, so that every comparison is exact.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"

namespace murv {

using namespace symdetail;

namespace {

// An operator with its translation in twelfths (the augmented 4x4 matrix).
struct Aug {
  fio::Mat3i r{};
  Vec3i t{};
  bool operator==(const Aug&) const = default;
};

constexpr std::size_t table_capacity = 24;

Vec3i mod12(Vec3i t) {
  for (auto& c : t) c = fio::modulo(c, 12);
  return t;
}

// (R1, t1)(R2, t2) = (R1 R2, R1 t2 + t1); rotations are stored column by column, entry (i, j)
// at 3 (j - 1) + i - 1.
Aug mul(const Aug& a, const Aug& b) {
  Aug p;
  p.r = a.r * b.r;
  p.t = a.r * b.t + a.t;
  return p;
}

// Entries of a product that no finite group reaches: powers of a shear or of a matrix with
// large coefficients grow without end, and the closure stops before its integer arithmetic
// overflows. Operands are table entries (translations 0..11).
bool runaway_product(const Aug& a, const Aug& b) {
  constexpr int64_t bound = int64_t(1) << 20;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) {
        const int64_t term = int64_t(a.r(i, k)) * int64_t(b.r(k, j));
        if (term > bound || term < -bound) return true;
      }
  return false;
}

// Centring vectors (twelfths) subtracted from a product's translation, by lattice index
// 1 P, 2 A, 3 B, 4 C, 5 I, 6 R, 7 F (8 Z: none).
std::span<const Vec3i> reduction_vectors(int32_t lattice) {
  static constexpr std::array<Vec3i, 1> A{{{0, 6, 6}}}, B{{{6, 0, 6}}}, C{{{6, 6, 0}}},
      I{{{6, 6, 6}}};
  static constexpr std::array<Vec3i, 2> Rv{{{8, 4, 4}, {4, 8, 8}}};
  static constexpr std::array<Vec3i, 3> F{{{0, 6, 6}, {6, 6, 0}, {6, 0, 6}}};
  switch (lattice) {
    case 2: return A;
    case 3: return B;
    case 4: return C;
    case 5: return I;
    case 6: return Rv;
    case 7: return F;
    default: return {};
  }
}

void reduce_by_lattice(Vec3i& t, int32_t lattice) {
  for (const auto& v : reduction_vectors(lattice))
    if (v[0] <= t[0] && v[1] <= t[1] && v[2] <= t[2]) {
      t -= v;
      return;
    }
}

// Whether a translation pattern (sum or difference of two translations, reduced to 0..11)
// marks two operators with the same rotation as equal modulo the lattice.
bool lattice_pattern(const Vec3i& s, int32_t lattice) {
  auto pair = [](int32_t a, int32_t b) { return (a == 0 && b == 0) || (a == 6 && b == 6); };
  switch (lattice) {
    case 2: return pair(s[1], s[2]);
    case 3: return pair(s[0], s[2]);
    case 4: return pair(s[0], s[1]);
    case 5: return (s[0] == 0 && s[1] == 0 && s[2] == 0) || (s[0] == 6 && s[1] == 6 && s[2] == 6);
    case 6: {
      const Vec3i a{0, 0, 0}, b{8, 4, 4}, c{4, 8, 8};
      return s == a || s == b || s == c;
    }
    case 7: {
      const int sixes = int(s[0] == 6) + int(s[1] == 6) + int(s[2] == 6);
      const int zeros = int(s[0] == 0) + int(s[1] == 0) + int(s[2] == 0);
      return sixes >= 2 || zeros >= 2;
    }
    default: return false;
  }
}

// Passes of pairwise products T(i)·T(j), i <= j, until a pass adds nothing. False (with the
// message set) when the table would exceed its capacity. A pair whose two entries were both
// in the table at the start of the previous pass gave a known entry then and gives it again
// (entries are never removed), so each pass forms only the pairs with a newer entry, in the
// order of the full pass.
//
// Rotations are compared by a code of their nine entries (base 3, for entries -1..1, as every
// crystallographic rotation has them; a rotation with a larger entry is compared whole), and
// only products of such rotations can never run away.
uint32_t rotation_code(const fio::Mat3i& r) {
  constexpr uint32_t large = 0xffffffffu;
  uint32_t c = 0;
  for (int32_t v : r.a) {
    if (v < -1 || v > 1) return large;
    c = c * 3 + uint32_t(v + 1);
  }
  return c;
}

bool close_table(std::vector<Aug>& table, int32_t lattice) {
  constexpr uint32_t large = 0xffffffffu;
  std::array<uint32_t, table_capacity + 1> code{};
  for (std::size_t k = 0; k < table.size(); ++k) code[k] = rotation_code(table[k].r);
  std::size_t done = 0;  // entries whose pairs among themselves were all formed
  while (table.size() > 1) {
    const std::size_t n = table.size();
    bool added = false;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = std::max(i, done); j < n; ++j) {
        if ((code[i] == large || code[j] == large) && runaway_product(table[i], table[j])) {
          symmetry_error.set(" Dimension of Table exceeded (II)");
          return false;
        }
        Aug q = mul(table[i], table[j]);
        q.t = mod12(q.t);
        reduce_by_lattice(q.t, lattice);
        const uint32_t qc = rotation_code(q.r);
        bool known = false;
        for (std::size_t k = 0; k < table.size(); ++k) {
          const Aug& e = table[k];
          if (code[k] != qc || (qc == large && !(e.r == q.r))) continue;
          if (e.t[0] == q.t[0] && e.t[1] == q.t[1] && e.t[2] == q.t[2]) {
            known = true;
            break;
          }
          Vec3i s{}, d{};
          for (std::size_t m = 0; m < 3; ++m) {
            s[m] = fio::modulo(e.t[m] + q.t[m], 12);
            d[m] = fio::modulo(e.t[m] - q.t[m], 12);
          }
          if (lattice_pattern(s, lattice) || lattice_pattern(d, lattice)) {
            known = true;
            break;
          }
        }
        if (known) continue;
        if (table.size() >= table_capacity) {
          symmetry_error.set(" Dimension of Table exceeded (II)");
          return false;
        }
        code[table.size()] = qc;
        table.push_back(q);
        added = true;
      }
    if (!added) break;
    done = n;
  }
  return true;
}

// Copies the table into the caller's arrays (translations as fractions) and fills the
// crystal system and the Bravais symbol.
void deliver(const std::vector<Aug>& table, std::size_t count, int32_t& crystal_system, int32_t& n_ops,
             std::span<fio::Mat3i> rotations, std::span<Vec3f> translations, fio::CharSpan bravais,
             char letter) {
  n_ops = int32_t(count);
  for (std::size_t k = 0; k < count; ++k) {
    rotations[k] = table[k].r;
    translations[k] = {float(table[k].t[0]) / 12.0f, float(table[k].t[1]) / 12.0f, float(table[k].t[2]) / 12.0f};
  }
  fio::FStr<1> family;
  get_crystal_system_r_op(int32_t(count), rotations, crystal_system, family);
  const char b[2] = {family[0], letter};
  bravais = std::string_view(b, 2);
}

// ---- Hall symbols ---------------------------------------------------------------------------

// Rotation parts by order (1, 2, 3, 4, 6) and axis (x, y, z), as the images of x, y, z.
fio::Mat3i axis_rotation(int order, int axis) {
  using M = fio::Mat3i;
  switch (order) {
    case 1: return M::identity();
    case 2:
      if (axis == 1) return M::from_rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
      if (axis == 2) return M::from_rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
      return M::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}});
    case 3:
      if (axis == 1) return M::from_rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}});
      if (axis == 2) return M::from_rows({{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});
      return M::from_rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
    case 4:
      if (axis == 1) return M::from_rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
      if (axis == 2) return M::from_rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});
      return M::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
    default:  // 6
      if (axis == 1) return M::from_rows({{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}});
      if (axis == 2) return M::from_rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}});
      return M::from_rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
  }
}

Vec3i translation_symbol(char c, bool& found) {
  found = true;
  switch (c) {
    case 'A': return {6, 0, 0};
    case 'B': return {0, 6, 0};
    case 'C': return {0, 0, 6};
    case 'N': return {6, 6, 6};
    case 'U': return {3, 0, 0};
    case 'V': return {0, 3, 0};
    case 'W': return {0, 0, 3};
    case 'D': return {3, 3, 3};
    default: found = false; return {0, 0, 0};
  }
}

struct Generator {
  Aug op;
  int order = 1;  // 1, 2, 3, 4, 6
  int axis = 3;   // 1 x, 2 y, 3 z, 4 prime, 5 double prime, 6 star
};

// Reads one rotation part, text(p..e) (1-based, the part may be empty): an optional "-", the
// order, then at most one axis mark, at most one screw digit and translation letters. False
// with the message set when the part is malformed.
bool read_rotation_part(const std::string& text, std::size_t p, std::size_t e, int part_number,
                        const std::vector<Generator>& gens, Generator& g, const std::string& symbol) {
  auto fail = [&](const std::string& what) {
    symmetry_error.set(" " + what + " in the Hall symbol: " + fio::trim(symbol));
    return false;
  };
  auto at = [&](std::size_t k) { return k >= 1 && k <= text.size() ? text[k - 1] : ' '; };
  std::size_t k = p;
  bool improper = false;
  if (at(k) == '-') {
    improper = true;
    ++k;
  }
  const char oc = at(k);
  const std::size_t op = std::string_view("12346").find(oc);
  if (k > e || op == std::string_view::npos) return fail(std::string("Wrong rotation order '") + oc + "'");
  static constexpr int orders[5] = {1, 2, 3, 4, 6};
  g.order = orders[op];
  ++k;
  int axis = part_number == 1 ? 3 : 0;
  bool axis_given = false;
  Vec3i t{0, 0, 0};
  auto default_axis = [&]() {
    if (axis != 0) return;
    if (part_number == 2) axis = (g.order == 2 && (gens[0].order == 3 || gens[0].order == 6)) ? 4 : 1;
    else if (part_number == 3) axis = g.order == 3 ? 6 : 1;
    else axis = 1;
  };
  int screw = 0;
  for (; k <= e; ++k) {
    const char c = at(k);
    const std::size_t ax = std::string_view("XYZ'\"*").find(c);
    if (ax != std::string_view::npos) {
      if (axis_given) return fail(std::string("Second axis mark '") + c + "'");
      axis = int(ax) + 1;
      axis_given = true;
      continue;
    }
    default_axis();
    bool is_t = false;
    const auto v = translation_symbol(c, is_t);
    if (is_t) {
      t += v;
    } else if (c >= '1' && c <= '5') {
      if (g.order == 1 || g.order == 2) return fail(std::string("Screw component ") + c + " on a rotation of order " + std::to_string(g.order));
      // The axis is known here (a default was set above).
      if (axis > 3) return fail("Screw component on a diagonal axis");
      if (screw != 0) return fail(std::string("Second screw component ") + c);
      screw = c - '0';
      t = {0, 0, 0};
      t[std::size_t(axis - 1)] = 12 * screw / g.order;
    } else {
      return fail(std::string("Wrong character '") + c + "'");
    }
  }
  default_axis();
  // Diagonal axes exist for orders 2 and 3 only.
  fio::Mat3i r;
  if (axis <= 3) {
    r = axis_rotation(g.order, axis);
  } else {
    if (g.order == 1 || g.order == 4 || g.order == 6) return fail("Diagonal axis on a rotation of order " + std::to_string(g.order));
    if (g.order == 3) {
      if (axis != 6) return fail("Face-diagonal axis on a three-fold rotation");
      r = fio::Mat3i::from_rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}});
    } else {
      if (axis == 6) return fail("Body-diagonal axis on a two-fold rotation");
      const int first = gens.empty() ? axis : gens[0].axis;
      if (axis == 4) {
        if (first == 4 || first == 5) return fail("Face-diagonal two-fold after a face-diagonal first axis");
        if (first == 1) r = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}});
        else if (first == 2) r = fio::Mat3i::from_rows({{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}});
        else r = fio::Mat3i::from_rows({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}});
      } else {
        if (first < 1 || first > 3) return fail("Double-prime two-fold without a first axis along x, y or z");
        if (first == 1) r = fio::Mat3i::from_rows({{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}});
        else if (first == 2) r = fio::Mat3i::from_rows({{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}});
        else r = fio::Mat3i::from_rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}});
      }
    }
  }
  g.axis = axis;
  g.op.r = improper ? -r : r;
  g.op.t = t;
  return true;
}

// The parts of a Hall symbol once read: the lattice letter, the rotation generators, the
// inversion (a leading "-" or a "-1" part with its translation) and the origin shift.
struct HallParts {
  char letter = ' ';
  std::vector<Generator> gens;
  bool inversion = false;
  Vec3i inversion_t{0, 0, 0};
  Vec3i shift{0, 0, 0};
};

// An inversion part "-1" followed by translation letters only (the inversion through half
// that translation). False, with nothing set, when the part is something else.
bool read_inversion_part(std::string_view part, Vec3i& t) {
  if (part.size() < 2 || part[0] != '-' || part[1] != '1') return false;
  Vec3i sum{0, 0, 0};
  for (const char c : part.substr(2)) {
    bool is_t = false;
    const auto v = translation_symbol(c, is_t);
    if (!is_t) return false;
    sum += v;
  }
  t = sum;
  return true;
}

// The origin shift "(a b c)", three whole numbers of twelfths separated by blanks, the closing
// parenthesis the last character of the symbol.
bool read_origin_shift(std::string_view s, Vec3i& shift, const std::string& symbol) {
  auto fail = [&](const std::string& what) {
    symmetry_error.set(" " + what + " of the Hall symbol: " + fio::trim(symbol));
    return false;
  };
  if (s.size() < 2 || s.back() != ')') return fail("No closing parenthesis after the origin shift");
  const std::string_view inner = s.substr(1, s.size() - 2);
  int comp = 0;
  std::size_t k = 0;
  while (k < inner.size()) {
    if (inner[k] == ' ') {
      ++k;
      continue;
    }
    int32_t sign = 1;
    if (inner[k] == '-' || inner[k] == '+') {
      sign = inner[k] == '-' ? -1 : 1;
      ++k;
    }
    if (k >= inner.size() || !is_digit(inner[k])) {
      const char c = k < inner.size() ? inner[k] : ')';
      return fail(std::string("Wrong character '") + c + "' in the origin shift");
    }
    int32_t value = 0;
    while (k < inner.size() && is_digit(inner[k])) {
      if (value > 1000) return fail("Origin shift out of range");
      value = 10 * value + (inner[k] - '0');
      ++k;
    }
    if (k < inner.size() && inner[k] != ' ') return fail(std::string("Wrong character '") + inner[k] + "' in the origin shift");
    if (comp >= 3) return fail("More than three components in the origin shift");
    shift[std::size_t(comp++)] = sign * value;
  }
  if (comp < 3) return fail("Fewer than three components in the origin shift");
  return true;
}

// The rotation part "1" stands only alone ("P 1", "-P 1"): beside others it adds nothing, and
// a Hermann-Mauguin symbol such as C 1 1 2 read that way would give another group.
bool identity_stands_alone(const HallParts& h, const std::string& caller) {
  if (h.gens.size() < 2) return true;
  for (const Generator& g : h.gens)
    if (g.order == 1) {
      symmetry_error.set(" The rotation part 1 is allowed only as the only one in the Hall symbol: " + fio::trim(caller));
      return false;
    }
  return true;
}

// Reads the whole (upper-case, trimmed) text into its parts. False with the message set.
bool read_hall_parts(const std::string& text, const std::string& caller, HallParts& h) {
  std::size_t lpos = 0;
  if (!text.empty() && text[0] == '-') {
    h.inversion = true;
    lpos = 1;
  }
  h.letter = lpos < text.size() ? text[lpos] : ' ';
  const std::size_t li = std::string_view("PABCIRF").find(h.letter);
  if (li == std::string_view::npos || h.letter == ' ') {
    symmetry_error.set(" IBRAVL is Equal Zero");
    return false;
  }
  if (lpos + 1 >= text.size()) {
    symmetry_error.set(" No rotation part in the Hall symbol: " + fio::trim(caller));
    return false;
  }
  if (text[lpos + 1] != ' ') {
    symmetry_error.set(" No blank after the lattice letter in the Hall symbol: " + fio::trim(caller));
    return false;
  }
  // Rotation parts separated by one blank, up to an origin shift in parentheses (1-based p).
  std::size_t p = lpos + 3;
  const std::size_t L = text.size();
  while (p <= L) {
    if (text[p - 1] == '(') return read_origin_shift(std::string_view(text).substr(p - 1), h.shift, caller);
    std::size_t e = p;
    while (e <= L && text[e - 1] != ' ') ++e;
    --e;  // last character of the part (p - 1 for an empty part)
    const std::string_view part = std::string_view(text).substr(p - 1, e + 1 - p);
    Vec3i it{};
    if (read_inversion_part(part, it)) {
      if (h.inversion) {
        symmetry_error.set(" More than one centre of symmetry in the Hall symbol: " + fio::trim(caller));
        return false;
      }
      h.inversion = true;
      h.inversion_t = it;
    } else {
      if (h.gens.size() >= 3) {
        symmetry_error.set(" More than three rotation parts in the Hall symbol: " + fio::trim(caller));
        return false;
      }
      Generator g;
      if (!read_rotation_part(text, p, e, int(h.gens.size()) + 1, h.gens, g, caller)) return false;
      // A four- or six-fold rotation is the principal axis: it stands first (P 4 4 would
      // read a second four-fold along x and give a cubic group).
      if (!h.gens.empty() && (g.order == 4 || g.order == 6)) {
        symmetry_error.set(" A rotation of order " + std::to_string(g.order) +
                           " stands only as the first part of the Hall symbol: " + fio::trim(caller));
        return false;
      }
      h.gens.push_back(g);
    }
    p = e + 2;
  }
  return identity_stands_alone(h, caller);
}

// Moves every generator, the inversion included, to the shifted origin: (R, t) becomes
// (R, t + V - R V), V the shift in twelfths.
void apply_origin_shift(HallParts& h) {
  const auto& V = h.shift;
  if (V[0] == 0 && V[1] == 0 && V[2] == 0) return;
  for (Generator& g : h.gens) g.op.t += V - g.op.r * V;
  if (h.inversion) h.inversion_t += 2 * V;
}

}  // namespace

void get_so_from_hall(int32_t& crystal_system, int32_t& centre, int32_t& lattice_index, int32_t& n_ops,
                      std::span<fio::Mat3i> rotations, std::span<Vec3f> translations, fio::CharSpan bravais,
                      Vec3f& centre_coords, int32_t& n_gen, std::string_view symbol) {
  crystal_system = 0;
  centre = inversion_centre::none;
  lattice_index = 0;
  n_ops = 0;
  for (auto& r : rotations) r = fio::Mat3i{};
  for (auto& t : translations) t = Vec3f{};
  bravais.fill();
  centre_coords = Vec3f{};
  n_gen = 1;
  init_err_symm();
  if (rotations.size() < table_capacity || translations.size() < table_capacity) {
    symmetry_error.set(" Operator arrays too small for a Hall symbol (24 needed)");
    return;
  }

  // The work text: the whole symbol, upper case, without leading and trailing blanks.
  const std::string caller(symbol);
  const std::string text = fio::upper(fio::trim(symbol));
  HallParts h;
  if (!read_hall_parts(text, caller, h)) return;
  lattice_index = int32_t(std::string_view("PABCIRF").find(h.letter) + 1);
  apply_origin_shift(h);

  // The centre: at the origin when the inversion carries no translation (modulo whole cells).
  if (h.inversion) {
    const auto tc = mod12(h.inversion_t);
    if (tc[0] == 0 && tc[1] == 0 && tc[2] == 0) {
      centre = inversion_centre::at_origin;
    } else {
      centre = inversion_centre::off_origin;
      for (std::size_t m = 0; m < 3; ++m) centre_coords[m] = float(tc[m]) / 12.0f * 0.5f;
    }
  }

  std::vector<Aug> table;
  table.reserve(table_capacity);
  table.push_back(Aug{fio::Mat3i::identity(), {0, 0, 0}});
  if (!(h.gens.size() == 1 && h.gens[0].order == 1)) {
    // A generator already in the table (a repeated axis such as the third 2 of "F 2 2 2")
    // adds nothing to the group: listing it twice would leave it twice in the result.
    for (const Generator& g : h.gens) {
      Aug a = g.op;
      a.t = mod12(a.t);
      if (std::find(table.begin(), table.end(), a) == table.end()) table.push_back(a);
    }
  }
  n_gen = h.gens.empty() ? 1 : int32_t(h.gens.size());
  if (!close_table(table, lattice_index)) return;

  deliver(table, table.size(), crystal_system, n_ops, rotations, translations, bravais, h.letter);
  if (symmetry_error.failed) return;
  latsym(std::string_view(&h.letter, 1));
}

// ---- generators ---------------------------------------------------------------------------

namespace {

Vec3f fractions_of(const Vec3i& k) {
  return {float(k[0]) / 12.0f, float(k[1]) / 12.0f, float(k[2]) / 12.0f};
}

}  // namespace

namespace {

bool is_special(const fio::Mat3i& r) { return is_zero(r) || is_identity(r) || is_minus_identity(r); }

// Pairs of generators with the same rotation become the second one dropped (same
// translation) or a centring translation (their difference); pairs with opposite rotations
// become an inversion (the sum). Translations are reduced first, so that the sums and
// differences of huge translations stay in range.
void reduce_generator_pairs(std::vector<fio::Mat3i>& R, std::vector<Vec3f>& T) {
  const std::size_t ng = R.size();
  for (std::size_t i = 0; i < ng; ++i) {
    if (is_special(R[i])) continue;
    for (std::size_t m = i + 1; m < ng; ++m) {
      if (is_special(R[i])) break;
      if (is_special(R[m])) continue;
      const auto ti = mod12(twelfths(T[i])), tm = mod12(twelfths(T[m]));
      if (R[m] == R[i]) {
        if (ti == tm) {
          R[m] = fio::Mat3i{};
          T[m] = Vec3f{};
        } else {
          R[m] = fio::Mat3i::identity();
          T[m] = fractions_of(mod12(ti - tm));
        }
      } else if (R[m] == -R[i]) {
        R[m] = -fio::Mat3i::identity();
        T[m] = fractions_of(mod12(ti + tm));
      }
    }
  }
}

// The centring letter of the identity-rotation generators (each then dropped), their
// translations kept in cvec (completed for Z), and the current lattice set from them.
char centring_of_generators(std::vector<fio::Mat3i>& R, const std::vector<Vec3f>& T, std::array<Vec3f, 11>& cvec,
                            int32_t& nc) {
  Centring_Flags flags{};
  bool zflag = false;
  for (std::size_t k = 0; k < R.size(); ++k) {
    if (!is_identity(R[k])) continue;
    const auto tw = twelfths(T[k]);
    R[k] = fio::Mat3i{};
    if (tw[0] == 0 && tw[1] == 0 && tw[2] == 0) continue;
    if (nc < int32_t(cvec.size())) cvec[std::size_t(nc++)] = T[k];
    const int e = standard_match(tw);
    if (e >= 0) flags[std::size_t(e)] = true;
    else zflag = true;
  }
  // The last flag set wins, F for two of A, B, C, Z for any other vector.
  const char letter = zflag ? 'Z' : letter_of_flags(flags);
  if (letter == 'Z') get_centring_vectors(nc, cvec);
  return letter;
}

// The centre of the inversion generators (each then dropped; the last one decides).
void centre_of_generators(std::vector<fio::Mat3i>& R, const std::vector<Vec3f>& T, int32_t& centre,
                          Vec3f& centre_coords) {
  for (std::size_t k = 0; k < R.size(); ++k) {
    if (!is_minus_identity(R[k])) continue;
    const auto tw = twelfths(T[k]);
    R[k] = fio::Mat3i{};
    if (tw[0] == 0 && tw[1] == 0 && tw[2] == 0) {
      centre = inversion_centre::at_origin;
      centre_coords = Vec3f{};
    } else {
      centre = inversion_centre::off_origin;
      centre_coords = 0.5f * T[k];
    }
  }
}

// A closure that holds the inversion keeps one operator of each pair related by it; an
// inversion found only by the closure sets the centre.
void keep_one_of_inversion_pairs(std::vector<Aug>& table, int32_t lattice_index, int32_t& centre, Vec3f& centre_coords) {
  std::size_t inv = table.size();
  for (std::size_t k = 0; k < table.size(); ++k)
    if (is_minus_identity(table[k].r)) {
      inv = k;
      break;
    }
  if (inv == table.size()) return;
  const Aug J = table[inv];
  std::vector<bool> taken(table.size(), false);
  std::vector<Aug> kept;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    kept.push_back(table[k]);
    Aug partner = mul(J, table[k]);
    partner.t = mod12(partner.t);
    for (std::size_t m = 0; m < table.size(); ++m) {
      if (taken[m] || !(table[m].r == partner.r)) continue;
      Vec3i d{};
      for (std::size_t c = 0; c < 3; ++c) d[c] = fio::modulo(table[m].t[c] - partner.t[c], 12);
      const bool same = (d[0] == 0 && d[1] == 0 && d[2] == 0) ||
                        (lattice_index != lattice_number::P && lattice_index != lattice_number::Z && lattice_pattern(d, lattice_index));
      if (same) {
        taken[m] = true;
        break;
      }
    }
  }
  if (centre == inversion_centre::none) {
    if (J.t[0] == 0 && J.t[1] == 0 && J.t[2] == 0) {
      centre = inversion_centre::at_origin;
    } else {
      centre = inversion_centre::off_origin;
      centre_coords = fractions_of(J.t);
      for (auto& c : centre_coords) c = 0.5f * c;
    }
  }
  table = std::move(kept);
}

}  // namespace

void get_so_from_gener(int32_t& crystal_system, int32_t& centre, int32_t& lattice_index, int32_t& n_ops,
                       std::span<fio::Mat3i> rotations, std::span<Vec3f> translations, fio::CharSpan bravais,
                       Vec3f& centre_coords, int32_t& n_gen, fio::CharSpan lattice_letter) {
  crystal_system = 0;
  centre = inversion_centre::none;
  lattice_index = 0;
  bravais.fill();
  centre_coords = Vec3f{};
  lattice_letter.fill();
  n_gen = 0;
  const std::size_t ng = std::min({std::size_t(std::max(n_ops, 0)), rotations.size(), translations.size()});
  if (rotations.size() < table_capacity || translations.size() < table_capacity) {
    symmetry_error.set(" Operator arrays too small for the generated group (24 needed)");
    return;
  }
  std::vector<fio::Mat3i> R(rotations.begin(), rotations.begin() + std::ptrdiff_t(ng));
  std::vector<Vec3f> T(translations.begin(), translations.begin() + std::ptrdiff_t(ng));
  reduce_generator_pairs(R, T);

  std::array<Vec3f, 11> cvec{};
  int32_t nc = 0;
  const char letter = centring_of_generators(R, T, cvec, nc);
  lattice_index = int32_t(lattice_number::letters.find(letter) + 1);
  lattice_letter = std::string_view(&letter, 1);
  if (lattice_letter.size() == 0) {
    symmetry_error.set(" Lattice Type couldn't be determined");
    return;
  }
  latsym(std::string_view(&letter, 1), nc, std::span<const Vec3f>(cvec.data(), std::size_t(nc)));
  centre_of_generators(R, T, centre, centre_coords);

  // The kept generators and their closure.
  std::vector<Aug> table;
  table.reserve(table_capacity);
  table.push_back(Aug{fio::Mat3i::identity(), {0, 0, 0}});
  for (std::size_t k = 0; k < ng; ++k) {
    if (is_zero(R[k])) continue;
    ++n_gen;
    if (table.size() >= table_capacity) {
      symmetry_error.set(" Dimension of Table exceeded (II)");
      return;
    }
    table.push_back(Aug{R[k], mod12(twelfths(T[k]))});
  }
  if (!close_table(table, lattice_index)) return;
  keep_one_of_inversion_pairs(table, lattice_index, centre, centre_coords);
  deliver(table, table.size(), crystal_system, n_ops, rotations, translations, bravais, letter);
}

}  // namespace murv
