// Hall symbols whose change of basis is written as an operator, "-R 3 2" (-y+z,x+z,-x+y+z)":
// the group of the Hall symbol before the parenthesis is carried into the new basis in exact
// rational arithmetic, P S P^-1 for every operator S (P = (M, v) reads x' = M x + v, as the
// origin shift "(0 0 1)" is the operator x, y, z+1/12), its lattice translations included,
// and the transformed set is matched to the settings-table row that holds the same set.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv::symdetail {

namespace {

// A fraction n/d in lowest terms, d > 0. The entries met here (matrices of a change of basis,
// translations in twelfths) stay far from the range of 64-bit integers; a larger one stops
// the reading before it can overflow.
struct Frac {
  int64_t n = 0, d = 1;
  Frac() = default;
  Frac(int64_t num, int64_t den = 1) : n(num), d(den) {
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const int64_t g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) {
      n /= g;
      d /= g;
    }
  }
  friend Frac operator+(const Frac& a, const Frac& b) { return Frac(a.n * b.d + b.n * a.d, a.d * b.d); }
  friend Frac operator-(const Frac& a, const Frac& b) { return Frac(a.n * b.d - b.n * a.d, a.d * b.d); }
  friend Frac operator*(const Frac& a, const Frac& b) { return Frac(a.n * b.n, a.d * b.d); }
  friend Frac operator/(const Frac& a, const Frac& b) { return Frac(a.n * b.d, a.d * b.n); }
  friend bool operator==(const Frac& a, const Frac& b) { return a.n == b.n && a.d == b.d; }
  bool zero() const { return n == 0; }
  bool small() const { return std::llabs(n) < (int64_t(1) << 24) && d < (int64_t(1) << 24); }
  // Reduced into [0, 1).
  Frac cell() const { return Frac(((n % d) + d) % d, d); }
};

using FMat = std::array<std::array<Frac, 3>, 3>;  // by rows
using FVec = std::array<Frac, 3>;

FMat mul(const FMat& a, const FMat& b) {
  FMat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] = c[i][j] + a[i][k] * b[k][j];
  return c;
}

FVec mul(const FMat& a, const FVec& v) {
  FVec r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] = r[i] + a[i][k] * v[k];
  return r;
}

Frac det(const FMat& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

FMat inverse(const FMat& m, const Frac& d) {
  FMat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / d;
    }
  return r;
}

// Reads one component of the operator, a sum of terms such as "-x", "+1/2*y", "2z", "x/2",
// "+1/4": its row of the matrix and its translation. False when the text is something else.
bool read_component(std::string_view s, std::array<Frac, 3>& row, Frac& shift) {
  row = {Frac(0), Frac(0), Frac(0)};
  shift = Frac(0);
  std::size_t k = 0;
  bool any = false;
  auto number = [&](int64_t& v) {
    if (k >= s.size() || s[k] < '0' || s[k] > '9') return false;
    v = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
      if (v > 100000) return false;
      v = 10 * v + (s[k++] - '0');
    }
    return true;
  };
  while (k < s.size()) {
    int64_t sign = 1;
    if (s[k] == '+' || s[k] == '-') {
      sign = s[k] == '-' ? -1 : 1;
      ++k;
    } else if (any) {
      return false;  // terms are joined by a sign
    }
    Frac coef(sign);
    bool has_number = false;
    int64_t num = 0, den = 1;
    if (number(num)) {
      has_number = true;
      if (k < s.size() && s[k] == '/') {
        ++k;
        if (!number(den) || den == 0) return false;
      }
      coef = Frac(sign * num, den);
      if (k < s.size() && s[k] == '*') ++k;
    }
    if (k < s.size() && (s[k] == 'X' || s[k] == 'Y' || s[k] == 'Z')) {
      const int axis = s[k++] - 'X';
      if (k < s.size() && s[k] == '/') {  // x/2
        ++k;
        if (!number(den) || den == 0) return false;
        coef = coef / Frac(den);
      }
      row[std::size_t(axis)] = row[std::size_t(axis)] + coef;
    } else if (has_number) {
      shift = shift + coef;
    } else {
      return false;
    }
    any = true;
  }
  return any;
}

// The operator "(...)" of the change of basis, blanks ignored: three components.
bool read_operator(std::string_view inner, FMat& m, FVec& v) {
  std::string s;
  for (char c : inner)
    if (c != ' ') s += c;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = s.find(',', start);
    if ((i < 2) != (comma != std::string::npos)) return false;
    const std::string_view part = std::string_view(s).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!read_component(part, m[std::size_t(i)], v[std::size_t(i)])) return false;
    start = comma + 1;
  }
  return true;
}

// An operator of a transformed group: rotation by rows, translation in 24ths in [0, 24).
using OpKey = std::array<int32_t, 12>;

OpKey key_of(const Sym_Op& o) {
  OpKey k{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) k[std::size_t(3 * (i - 1) + j - 1)] = o.rotation(i, j);
  for (std::size_t i = 0; i < 3; ++i) k[9 + i] = fio::modulo(fio::nint(24.0f * o.translation[i]), 24);
  return k;
}

// The whole operator list of a Hall symbol without change of basis (the builder's list with
// its inversion partners and centring translations). False with the builder's message.
bool full_list(std::string_view hall, std::vector<Sym_Op>& ops) {
  auto g = std::make_unique<Space_Group>();
  Set_SpaceGroup(hall, *g, std::nullopt, std::nullopt, "HAL");
  if (symmetry_error.failed) return false;
  ops.assign(g->ops.begin(), g->ops.begin() + g->multiplicity);
  return true;
}

// Every row's operator set, sorted, made on first use (a row whose Hall symbol was changed in
// the table since is made again).
struct RowSet {
  std::string hall;
  std::vector<OpKey> keys;
};
std::vector<RowSet>& row_sets() {
  static std::vector<RowSet> sets;
  return sets;
}

const std::vector<OpKey>& row_set(int row) {
  auto& sets = row_sets();
  if (sets.size() != std::size_t(spgr_row_count)) sets.assign(std::size_t(spgr_row_count), RowSet{});
  RowSet& r = sets[std::size_t(row - 1)];
  const std::string hall(Spgr_Info(row).hall_symbol.trim());
  if (r.hall != hall || r.keys.empty()) {
    r.hall = hall;
    r.keys.clear();
    std::vector<Sym_Op> ops;
    const fio::ModuleError before = symmetry_error;
    if (full_list(hall, ops))
      for (const Sym_Op& o : ops) r.keys.push_back(key_of(o));
    symmetry_error = before;
    std::sort(r.keys.begin(), r.keys.end());
  }
  return r.keys;
}

}  // namespace

bool has_basis_change_operator(std::string_view text) {
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return false;
  return text.substr(open).find_first_of(",XYZxyz") != std::string_view::npos;
}

bool read_basis_changed_hall(std::string_view text, Basis_Changed_Hall& out) {
  out = Basis_Changed_Hall{};
  const std::string shown = fio::trim(fio::adjustl(text));
  const std::string upper = fio::upper(shown);
  const std::size_t open = upper.rfind('(');
  auto fail = [&](const std::string& what) {
    symmetry_error.set(" " + what + " of the Hall symbol: " + shown);
    return false;
  };
  if (open == std::string::npos) return fail("No change of basis");
  if (upper.back() != ')') return fail("No closing parenthesis after the change of basis");
  const std::string base = fio::trim(upper.substr(0, open));
  const std::string inner = shown.substr(open + 1, shown.size() - open - 2);  // as typed, for the messages
  if (base.find('(') != std::string::npos) return fail("More than one change of basis or origin shift");
  FMat m{};
  FVec v{};
  if (!read_operator(upper.substr(open + 1, upper.size() - open - 2), m, v)) return fail("Unreadable change of basis (" + inner + ")");
  const Frac dm = det(m);
  if (dm.zero()) return fail("Singular change of basis (" + inner + ")");
  int64_t den = 1;  // the common denominator of the matrix
  for (const auto& row : m)
    for (const Frac& e : row) {
      den = std::lcm(den, e.d);
      if (!e.small() || den > 12) return fail("Change of basis (" + inner + ") with entries finer than twelfths");
    }
  for (const Frac& e : v)
    if (24 % e.d != 0) return fail("Change of basis (" + inner + ") with a translation finer than 1/24");
  const FMat mi = inverse(m, dm);

  std::vector<Sym_Op> old_ops;
  if (!full_list(base, old_ops)) {
    // The builder's message names the text it read: the whole symbol is shown instead.
    std::string msg = fio::trim(symmetry_error.message.view());
    if (msg.size() > base.size() && msg.compare(msg.size() - base.size(), base.size(), base) == 0)
      msg = msg.substr(0, msg.size() - base.size()) + shown;
    symmetry_error.set(" " + fio::trim(fio::adjustl(msg)));
    return false;
  }
  std::vector<std::pair<fio::Mat3i, FVec>> old_exact;  // rotations and translations in twelfths
  for (const Sym_Op& o : old_ops) {
    FVec t{};
    for (std::size_t i = 0; i < 3; ++i) t[i] = Frac(fio::nint(12.0f * o.translation[i]), 12).cell();
    old_exact.push_back({o.rotation, t});
  }

  // The new basis vectors must be translations of the group: M^-1 e_j, in the old basis, one of
  // its lattice translations (else the group is not periodic with the new cell).
  for (int j = 0; j < 3; ++j) {
    const FVec u{mi[0][std::size_t(j)].cell(), mi[1][std::size_t(j)].cell(), mi[2][std::size_t(j)].cell()};
    const bool found = std::any_of(old_exact.begin(), old_exact.end(), [&](const auto& e) {
      return is_identity(e.first) && e.second[0] == u[0] && e.second[1] == u[1] && e.second[2] == u[2];
    });
    if (!found) return fail("Change of basis (" + inner + ") to a cell that is no cell of the group");
  }

  // P (R, t + n) P^-1 for every operator and every old whole-cell translation n whose image
  // differs modulo the new cell (n in [0, den)^3 covers them), each kept once.
  std::set<OpKey> seen;
  for (const auto& [r, t] : old_exact) {
    FMat rf{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rf[std::size_t(i)][std::size_t(j)] = Frac(r(i + 1, j + 1));
    const FMat rn = mul(mul(m, rf), mi);
    fio::Mat3i ri{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const Frac& e = rn[std::size_t(i)][std::size_t(j)];
        if (e.d != 1) return fail("Change of basis (" + inner + ") giving rotations that are not integer");
        ri(i + 1, j + 1) = int32_t(e.n);
      }
    const FVec rv = mul(rn, v);
    for (int64_t a = 0; a < den; ++a)
      for (int64_t b = 0; b < den; ++b)
        for (int64_t c = 0; c < den; ++c) {
          const FVec tn{t[0] + Frac(a), t[1] + Frac(b), t[2] + Frac(c)};
          const FVec mt = mul(m, tn);
          Sym_Op op{ri, Vec3f{}};
          for (std::size_t i = 0; i < 3; ++i) {
            const Frac x = (mt[i] + v[i] - rv[i]).cell();
            if (24 % x.d != 0) return fail("Change of basis (" + inner + ") giving translations finer than 1/24");
            op.translation[i] = float(x.n * (24 / x.d)) / 24.0f;
          }
          if (seen.insert(key_of(op)).second) out.ops.push_back(op);
        }
  }
  // The cell changes its volume by 1/|det M|: so does the number of operators per cell.
  const Frac expected = Frac(int64_t(old_ops.size())) / Frac(dm.n < 0 ? -dm.n : dm.n, dm.d);
  if (expected.d != 1 || int64_t(out.ops.size()) != expected.n) return fail("Change of basis (" + inner + ") giving no space group");
  if (out.ops.size() > 192) return fail("Change of basis (" + inner + ") giving more than 192 operators");

  // The row of the table with the same set, the first in table order.
  std::vector<OpKey> keys(seen.begin(), seen.end());
  for (int row = 1; row <= spgr_row_count; ++row)
    if (row_set(row) == keys) {
      out.row = row;
      break;
    }
  init_err_symm();
  return true;
}

void forget_basis_change_rows() { row_sets().clear(); }

}  // namespace murv::symdetail
