// Site-symmetry constraints on the codes of an atom: the coordinates x, y, z follow the loci of
// the symmetry elements of the site stabiliser (read from their geometric symbols), and the six
// anisotropic betas follow the invariant pattern of a test tensor summed over the stabiliser.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <ostream>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

using murv::Vec3f;

// The stabiliser handed in, or computed.
SiteStabilizer stabilizer_of(const Vec3f& x, const murv::Space_Group& g, const SiteStabilizer* given) {
  if (given) return *given;
  SiteStabilizer s;
  murv::get_stabilizer(x, g, s.order, s.operators, s.shifts);
  return s;
}

// Stabiliser operator i (2..order): the group's operator with the lattice shift added.
murv::Sym_Op site_operator(const murv::Space_Group& g, const SiteStabilizer& s, int32_t i) {
  murv::Sym_Op op = g.ops[std::size_t(s.operators[std::size_t(i - 1)] - 1)];
  op.translation += s.shifts[std::size_t(i - 1)];
  return op;
}

// ---- positions --------------------------------------------------------------------------------

// A code string: three characters, right-adjusted ("  0", "  a", " -a", " 2b").
using CodeString = std::string;

CodeString right3(std::string_view t) {
  std::string s(t.substr(0, 3));
  return std::string(3 - s.size(), ' ') + s;
}
bool has(const CodeString& s, std::string_view what) { return s.find(what) != std::string::npos; }
std::string trim(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
}

// The locus of a symbol: after the first blank that follows its closing parenthesis, or after
// its first blank when it has none.
std::string_view locus_of(std::string_view symbol) {
  std::size_t from = 0;
  const auto paren = symbol.find(')');
  if (paren != std::string_view::npos) from = paren + 1;
  const auto blank = symbol.find(' ', from);
  return blank == std::string_view::npos ? std::string_view{} : symbol.substr(blank + 1);
}

// One part of the locus reduced to blanks, '-', '2' and x, y, z; empty when it fixes its
// coordinate. A trailing '2' (of a fraction) and then a trailing '-' are dropped.
std::string locus_part(std::string_view raw) {
  std::string p(raw.substr(0, 10));
  for (char& c : p)
    if (c != ' ' && c != '-' && c != '2' && c != 'x' && c != 'y' && c != 'z') c = ' ';
  if (p.find_first_of("xyz") == std::string::npos) return {};
  auto drop_last_if_first = [&p](char ch) {
    const auto first = p.find(ch), last = p.find_last_not_of(' ');
    if (first != std::string::npos && first == last) p[first] = ' ';
  };
  drop_last_if_first('2');
  drop_last_if_first('-');
  return trim(p);
}

bool is_one_of(const CodeString& s, std::initializer_list<std::string_view> set) {
  const std::string t = trim(s);
  return std::find(set.begin(), set.end(), t) != set.end();
}

void letter_for_axis(CodeString& s) {
  const auto last = s.find_last_not_of(' ');
  if (last == std::string::npos) return;
  if (s[last] == 'x') s[last] = 'a';
  else if (s[last] == 'y') s[last] = 'b';
  else if (s[last] == 'z') s[last] = 'c';
}

struct PositionStrings {
  std::array<CodeString, 3> s{"  x", "  y", "  z"};
};

// The point after a semicolon of the symbol, compared with the site (modulo whole cells).
bool inversion_point_is_site(std::string_view symbol, const Vec3f& x) {
  const auto semi = symbol.find(';');
  fio::Mat3i r;
  Vec3f p{};
  murv::read_xsym(symbol.substr(semi + 1), 1, r, p, false);
  float sum = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    const float d = p[j] - x[j];
    sum += std::fabs(d - std::round(d));
  }
  return sum < 0.001f;
}

void strings_from_symbol(std::string_view symbol, PositionStrings& ps) {
  const std::string_view loc = locus_of(symbol);
  const auto c1 = loc.find(','), c2 = c1 == std::string_view::npos ? c1 : loc.find(',', c1 + 1);
  std::array<std::string_view, 3> raw{loc.substr(0, c1), {}, {}};
  if (c1 != std::string_view::npos) raw[1] = loc.substr(c1 + 1, c2 == std::string_view::npos ? c2 : c2 - c1 - 1);
  if (c2 != std::string_view::npos) raw[2] = loc.substr(c2 + 1);
  static const std::initializer_list<std::string_view> keep[3] = {
      {"0", "a"}, {"0", "a", "b", "-a", "2a"}, {"0", "a", "b", "c", "-a", "-b", "2a", "2b"}};
  for (std::size_t j = 0; j < 3; ++j) {
    const std::string part = locus_part(raw[j]);
    if (part.empty()) ps.s[j] = "  0";
    else if (!is_one_of(ps.s[j], keep[j])) ps.s[j] = right3(part);
  }
  for (auto& s : ps.s) letter_for_axis(s);
}

struct CoordinateCode {
  int32_t n = 0;
  float m = 0;
};

// Ties from the strings (x's parameter is "a", y's "b").
void ties_from_strings(const PositionStrings& ps, std::array<CoordinateCode, 3>& c) {
  const auto& s = ps.s;
  for (std::size_t j = 0; j < 3; ++j)
    if (trim(s[j]) == "0") c[j] = {};
  if (has(s[0], "a")) {
    for (std::size_t j = 1; j < 3; ++j) {
      if (has(s[j], "-a")) c[j] = {c[0].n, -c[0].m};
      else if (has(s[j], "a")) {
        float m = c[0].m;
        if (has(s[j], "2")) m *= 2.0f;
        else if (has(s[0], "2")) m *= 0.5f;
        c[j] = {c[0].n, m};
      }
    }
  } else if (has(s[1], "b") && has(s[2], "b")) {
    c[2].n = c[1].n;
    if (s[1] == s[2]) c[2].m = c[1].m;
    else if ((trim(s[1]) == "b" && trim(s[2]) == "-b") || (trim(s[1]) == "-b" && trim(s[2]) == "b"))
      c[2].m = -c[1].m;
  }
}

// ---- the ties checked against the stabiliser ------------------------------------------------------

using Rotations = std::vector<fio::Mat3i>;

// Every parameter of the codes moves the site along a direction each rotation keeps, and there
// are as many as the site has free directions.
bool ties_keep_site(const std::array<CoordinateCode, 3>& c, const Rotations& rot, int32_t free_dims) {
  std::array<int32_t, 3> seen{};
  int32_t params = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    if (c[j].n == 0 && std::fabs(c[j].m) < 0.001f) continue;
    if (std::find(seen.begin(), seen.begin() + params, c[j].n) != seen.begin() + params && c[j].n != 0) continue;
    seen[std::size_t(params++)] = c[j].n;
    Vec3f d{};
    for (std::size_t i = 0; i < 3; ++i)
      if (c[i].n == c[j].n && (c[i].n != 0 || i == j)) d[i] = c[i].m;
    for (const auto& r : rot) {
      const Vec3f rd = r * d;
      for (std::size_t i = 0; i < 3; ++i)
        if (std::fabs(rd[i] - d[i]) > 1e-4f) return false;
    }
  }
  return params == free_dims;
}

// Reduced row echelon form of the rows of R - 1 over the columns z, y, x (so that x, then y,
// stay free); returns the rank, the pivot column of each row and the reduced rows.
struct SiteSpace {
  int32_t rank = 0;
  std::array<std::array<double, 3>, 3> rows{};  // coefficients of x, y, z
  std::array<int32_t, 3> pivot{};
};

SiteSpace site_space(const Rotations& rot) {
  std::vector<murv::Vec3d> m;
  for (const auto& r : rot)
    for (int i = 1; i <= 3; ++i)
      m.push_back({double(r(i, 1) - (i == 1)), double(r(i, 2) - (i == 2)), double(r(i, 3) - (i == 3))});
  SiteSpace s;
  std::size_t row = 0;
  for (int col = 2; col >= 0 && row < m.size(); --col) {
    std::size_t best = row;
    for (std::size_t k = row; k < m.size(); ++k)
      if (std::fabs(m[k][std::size_t(col)]) > std::fabs(m[best][std::size_t(col)])) best = k;
    if (std::fabs(m[best][std::size_t(col)]) < 1e-9) continue;
    std::swap(m[row], m[best]);
    const double p = m[row][std::size_t(col)];
    m[row] /= p;
    for (std::size_t k = 0; k < m.size(); ++k)
      if (k != row && std::fabs(m[k][std::size_t(col)]) > 0) {
        const double f = m[k][std::size_t(col)];
        m[k] -= f * m[row];
      }
    s.rows[std::size_t(s.rank)] = m[row];
    s.pivot[std::size_t(s.rank++)] = col;
    ++row;
  }
  return s;
}

// The ties derived from the stabiliser itself: each bound coordinate follows the one free
// coordinate it depends on (or is fixed when it depends on none).
void ties_from_stabilizer(const SiteSpace& sp, std::array<CoordinateCode, 3>& c) {
  for (int32_t r = 0; r < sp.rank; ++r) {
    const auto& row = sp.rows[std::size_t(r)];
    const std::size_t p = std::size_t(sp.pivot[std::size_t(r)]);
    int32_t free_col = -1, count = 0;
    for (std::size_t j = 0; j < 3; ++j)
      if (j != p && std::fabs(row[j]) > 1e-9) free_col = int32_t(j), ++count;
    if (count == 1) c[p] = {c[std::size_t(free_col)].n, float(-row[std::size_t(free_col)]) * c[std::size_t(free_col)].m};
    else c[p] = {};
  }
}

float code_of(const CoordinateCode& c) {
  if (std::fabs(c.m) < 0.001f) return 0.0f;
  const float v = 10.0f * float(c.n) + std::fabs(c.m);
  return c.m < 0.0f ? -v : v;
}

void debug_positions(std::ostream& os, std::span<const float, 3> codes, const PositionStrings& ps) {
  fio::write(os, "(a,3f10.4)", "     Codes positions: ", codes[0], codes[1], codes[2]);
  fio::write(os, "(7a)", "     Codes   string : ( ", ps.s[0], " ", ps.s[1], " ", ps.s[2], " )");
}

// ---- betas ----------------------------------------------------------------------------------------

struct BetaPattern {
  const char* letters;
  std::array<float, 6> mu;
};

// The pattern of T11, T22, T33, T12, T13, T23 (Beta_TOT x 1000, rounded).
BetaPattern beta_pattern(const std::array<int32_t, 6>& t) {
  const int32_t t11 = t[0], t22 = t[1], t33 = t[2], t12 = t[3], t13 = t[4], t23 = t[5];
  auto h = [](int32_t v) { return v / 2; };
  const std::array<float, 6> one{1, 1, 1, 1, 1, 1};
  if (t11 == t22 && t11 != t33) {
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aac000", {1, 1, 1, 0, 0, 0}};
    if (t13 == t23 && t13 != 0) return {"aacdee", one};
    if (t13 == 0 && t23 == 0 && t12 == h(t11)) return {"aaca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"aacd00", {1, 1, 1, 1, 0, 0}};
    if (t13 == -t23) return {"aacdee", {1, 1, 1, 1, 1, -1}};
  } else if (t11 == t22 && t11 == t33) {
    if (t12 == t13 && t12 == t23 && t12 != 0) return {"aaaddd", one};
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"aaa000", {1, 1, 1, 0, 0, 0}};
    if (t13 == -t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, -1, -1}};
    if (t13 == -t12 && t23 == t12) return {"aaaddd", {1, 1, 1, 1, -1, 1}};
    if (t13 == t12 && t23 == -t12) return {"aaaddd", {1, 1, 1, 1, 1, -1}};
  } else if (t11 == t33) {
    if (t12 == t23 && t12 != 0) return {"abaded", one};
    if (t12 == 0 && t23 == 0 && t13 != 0) return {"aba0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == 0 && t23 == 0 && t13 == 0) return {"aba000", {1, 1, 1, 0, 0, 0}};
    if (t12 == -t23) return {"abaded", {1, 1, 1, 1, 1, -1}};
  } else if (t22 == t33) {
    if (t12 == t13 && t12 != 0) return {"abbddf", one};
    if (t12 == 0 && t13 == 0 && t23 != 0) return {"abb00f", {1, 1, 1, 0, 0, 1}};
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abb000", {1, 1, 1, 0, 0, 0}};
    if (t13 == -t12) return {"abbddf", {1, 1, 1, 1, -1, 1}};
  } else {
    if (t12 == 0 && t13 == 0 && t23 != 0) return {"abc00f", {1, 1, 1, 0, 0, 1}};
    if (t12 == 0 && t13 == 0 && t23 == 0) return {"abc000", {1, 1, 1, 0, 0, 0}};
    if (t13 == 0 && t23 == 0 && t12 == h(t11)) return {"abca00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0 && t12 == h(t22)) return {"abcb00", {1, 1, 1, 0.5f, 0, 0}};
    if (t13 == 0 && t23 == 0) return {"abcd00", {1, 1, 1, 1, 0, 0}};
    if (t12 == 0 && t23 == 0) return {"abc0e0", {1, 1, 1, 0, 1, 0}};
    if (t12 == h(t11) && t13 == 0) return {"abca0f", {1, 1, 1, 0.5f, 0, 1}};
    if (t12 == h(t22) && t23 == 0) return {"abcbe0", {1, 1, 1, 0.5f, 1, 0}};
    if (t12 == h(t22) && t13 == h(t23)) return {"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}};
    if (t12 == h(t11) && t23 == h(t13)) return {"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  }
  return {"abcdef", one};
}

// Beta_TOT = B + sum of R B R^T over the stabiliser without the identity.
fio::Mat3f beta_tot(const murv::Space_Group& g, const SiteStabilizer& s) {
  const fio::Mat3f b = fio::Mat3f::from_rows({{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}});
  fio::Mat3f t = b;
  for (int32_t k = 2; k <= s.order; ++k) {
    const fio::Mat3i& r = site_operator(g, s, k).rotation;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float v = 0;
        for (int p = 1; p <= 3; ++p)
          for (int q = 1; q <= 3; ++q) v += float(r(i, p)) * b(p, q) * float(r(j, q));
        t(i, j) += v;
      }
  }
  return t;
}

// The text of an operator and its geometric symbol, worked out from the text as the listing
// shows it. The atoms of a job sit on the same few sites of their groups, and a sequential run
// reads its job again for every data file: each operator's pair is kept once made, with what
// making it left in the library's error records and scratch point, so that taking it again
// leaves them as making it would. The key holds the library's tolerances beside the operator.
// The table is emptied at program start and when full.
struct OperatorTexts {
  fio::FStr<40> text, symbol;
  fio::ModuleError symmetry_error, math_3d_error;
  Vec3f sense_point{};
};

using OperatorKey = std::array<int32_t, 14>;

std::map<OperatorKey, OperatorTexts>& operator_text_table() {
  static std::map<OperatorKey, OperatorTexts> table;
  return table;
}

const fio::Registered_State operator_text_registration{"kv::operator_texts", fio::State_Scope::Program,
                                                       [] { operator_text_table().clear(); }};

constexpr std::size_t Max_Operator_Texts = 4096;

const OperatorTexts& operator_texts(const murv::Sym_Op& op) {
  OperatorKey key{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) key[std::size_t(3 * (i - 1) + (j - 1))] = op.rotation(i, j);
  for (std::size_t j = 0; j < 3; ++j) key[9 + j] = std::bit_cast<int32_t>(op.translation[j]);
  key[12] = std::bit_cast<int32_t>(murv::math_3d_state.eps3d);
  key[13] = std::bit_cast<int32_t>(murv::math_general_state.epsg);
  auto& table = operator_text_table();
  auto& state = murv::crystallographic_symmetry_state;
  if (const auto it = table.find(key); it != table.end()) {
    state.symmetry_error = it->second.symmetry_error;
    murv::math_3d_state.error = it->second.math_3d_error;
    state.sense_point = it->second.sense_point;
    return it->second;
  }
  if (table.size() >= Max_Operator_Texts) table.clear();
  OperatorTexts t;
  murv::get_symsymbi(op.rotation, op.translation, t.text);
  murv::symmetry_symbol_xyz(t.text.view(), t.symbol);
  t.symmetry_error = state.symmetry_error;
  t.math_3d_error = murv::math_3d_state.error;
  t.sense_point = state.sense_point;
  return table.emplace(key, std::move(t)).first->second;
}

void debug_betas(std::ostream& os, std::span<const float, 6> codes, const BetaPattern& p, const fio::Mat3f& t) {
  fio::write(os, "(a,6f10.4)", "     Codes on Betas       : ", codes[0], codes[1], codes[2], codes[3], codes[4],
             codes[5]);
  fio::write(os, "(a,a,a,6f7.3)", "     Codes and multipliers:  ", p.letters, " ", p.mu[0], p.mu[1], p.mu[2], p.mu[3],
             p.mu[4], p.mu[5]);
  fio::write(os, "(a)", "     Beta_TOT matrix:  ");
  for (int i = 1; i <= 3; ++i) fio::write(os, "(22x,3f12.4)", t(i, 1), t(i, 2), t(i, 3));
}

// The pattern of a site's Beta_TOT t (its terms times 1000, rounded).
BetaPattern beta_pattern_of(const fio::Mat3f& t) {
  return beta_pattern({fio::nint(1000.0f * t(1, 1)), fio::nint(1000.0f * t(2, 2)), fio::nint(1000.0f * t(3, 3)),
                       fio::nint(1000.0f * t(1, 2)), fio::nint(1000.0f * t(1, 3)), fio::nint(1000.0f * t(2, 3))});
}

}  // namespace

void Get_atompos_ctr(const Vec3f& x, const murv::Space_Group& group, int32_t& max_code, std::span<float, 3> codes,
                     const SiteStabilizer* stabilizer, std::ostream* debug) {
  std::array<CoordinateCode, 3> c;
  for (std::size_t j = 0; j < 3; ++j) {
    const Split_Code s = split_code(codes[j]);
    c[j] = {s.number, s.mult};
    if (c[j].n == 0 && std::fabs(c[j].m) > 0.001f) c[j].n = ++max_code;
  }
  const SiteStabilizer st = stabilizer_of(x, group, stabilizer);
  PositionStrings ps;
  if (debug) {
    fio::write(*debug, "(a)", "");
    fio::write(*debug, "(a,3f10.5)", " => Atom Position:", x[0], x[1], x[2]);
    if (st.order >= 2) fio::write(*debug, "(a)", " => List of symmetry element of the stabilizer without identity:");
  }
  Rotations rot;
  if (st.order < 2) {
    ps.s = {"  a", "  b", "  c"};
  } else {
    for (int32_t i = 2; i <= st.order; ++i) {
      const murv::Sym_Op op = site_operator(group, st, i);
      rot.push_back(op.rotation);
      const OperatorTexts& texts = operator_texts(op);
      const fio::FStr<40>& text = texts.text;
      std::string_view sym = texts.symbol.view();
      if (sym.find(';') != std::string_view::npos) {
        if (inversion_point_is_site(sym, x)) ps.s = {"  0", "  0", "  0"};
        else strings_from_symbol(sym.substr(0, sym.find(';')), ps);
      } else {
        strings_from_symbol(sym, ps);
      }
      if (debug)
        fio::write(*debug, "(a,i2,4a,3(a,a))", "     Operator ", i, ": ", text, texts.symbol, "  ssymb:", ps.s[0], "  ",
                   ps.s[1], "  ", ps.s[2], "  ");
    }
  }
  std::array<CoordinateCode, 3> tied = c;
  ties_from_strings(ps, tied);
  if (st.order >= 2) {
    // The strings' ties of three free coordinates must keep the atom on its site.
    std::array<CoordinateCode, 3> probe{{{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}};
    ties_from_strings(ps, probe);
    const SiteSpace sp = site_space(rot);
    if (!ties_keep_site(probe, rot, 3 - sp.rank)) {
      tied = c;
      ties_from_stabilizer(sp, tied);
    }
  }
  for (std::size_t j = 0; j < 3; ++j) codes[j] = code_of(tied[j]);
  if (debug) debug_positions(*debug, codes, ps);
}

void get_atombet_ctr(const Vec3f& x, std::span<float, 6> betas, const murv::Space_Group& group, int32_t& max_code,
                     std::span<float, 6> codes, const SiteStabilizer* stabilizer, std::ostream* debug) {
  std::array<int32_t, 6> n{};
  std::array<float, 6> m{};
  float sum = 0;
  for (std::size_t j = 0; j < 6; ++j) {
    const float a = std::fabs(codes[j]);
    sum += a;
    n[j] = int32_t(a / 10.0f);
    m[j] = std::fmod(codes[j], 10.0f);
    if (n[j] < 1 && std::fabs(m[j]) > 0.01f) n[j] = ++max_code;
  }
  if (sum < 0.01f) return;
  const SiteStabilizer st = stabilizer_of(x, group, stabilizer);
  const fio::Mat3f t = beta_tot(group, st);
  const BetaPattern p = beta_pattern_of(t);
  const std::array<float, 6> given = m;
  for (std::size_t j = 0; j < 6; ++j) {
    const char l = p.letters[j];
    if (l == '0') {
      n[j] = 0, betas[j] = 0.0f;
    } else if (std::size_t(l - 'a') != j) {
      const std::size_t k = std::size_t(l - 'a');
      n[j] = n[k], betas[j] = betas[k] * p.mu[j];
    }
  }
  for (std::size_t j = 0; j < 6; ++j) {
    if (p.letters[j] == '0' || std::fabs(given[j]) < 0.01f) codes[j] = 0.0f;
    else codes[j] = (p.mu[j] < 0.0f ? -1.0f : 1.0f) * (10.0f * float(n[j]) + std::fabs(p.mu[j]));
  }
  if (debug) debug_betas(*debug, codes, p, t);
}

std::string_view beta_pattern_letters(const murv::Space_Group& group, const SiteStabilizer& s) {
  return beta_pattern_of(beta_tot(group, s)).letters;
}

}  // namespace kv
