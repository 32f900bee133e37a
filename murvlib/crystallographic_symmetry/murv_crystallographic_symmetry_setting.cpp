// Change of setting of a tabulated space group between the standard setting "IT" and the
// settings "ML", "KO", "BC" and "ZA" of the setting-equivalence table. Operators are
// conjugated in exact integer arithmetic on augmented matrices (translations in 24ths); the
// centring vectors, the centre and the class names follow the operators, and the fields that
// describe the old setting only are marked as not known.
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv {

namespace {

// An augmented 4x4 matrix N / s: rows and columns 1-3 the linear part, column 4 the
// translation in 24ths, row 4 = (0, 0, 0, s).
struct Aug {
  std::array<std::array<int64_t, 4>, 4> n{};
  int64_t s = 1;

  static Aug identity() {
    Aug a;
    for (int i = 0; i < 4; ++i) a.n[std::size_t(i)][std::size_t(i)] = 1;
    return a;
  }
  // An operator: translation t becomes mod(nint(24 t) + 48, 24).
  static Aug from(const fio::Mat3i& r, const Vec3f& t) {
    Aug a = identity();
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) a.n[std::size_t(i - 1)][std::size_t(j - 1)] = r(i, j);
      a.n[std::size_t(i - 1)][3] = fio::mod(fio::nint(24.0f * t[std::size_t(i - 1)]) + 48, 24);
    }
    return a;
  }
  int64_t& at(int i, int j) { return n[std::size_t(i - 1)][std::size_t(j - 1)]; }
  int64_t at(int i, int j) const { return n[std::size_t(i - 1)][std::size_t(j - 1)]; }

  // Linear-part determinant of N (3x3), exact.
  int64_t det3() const {
    return at(1, 1) * (at(2, 2) * at(3, 3) - at(2, 3) * at(3, 2)) - at(1, 2) * (at(2, 1) * at(3, 3) - at(2, 3) * at(3, 1)) +
           at(1, 3) * (at(2, 1) * at(3, 2) - at(2, 2) * at(3, 1));
  }
  void normalise() {
    int64_t g = s;
    for (const auto& row : n)
      for (int64_t v : row) g = std::gcd(g, v);
    if (g > 1) {
      for (auto& row : n)
        for (int64_t& v : row) v /= g;
      s /= g;
    }
  }
};

Aug operator*(const Aug& a, const Aug& b) {
  Aug c;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      int64_t v = 0;
      for (int k = 0; k < 4; ++k) v += a.n[std::size_t(i)][std::size_t(k)] * b.n[std::size_t(k)][std::size_t(j)];
      c.n[std::size_t(i)][std::size_t(j)] = v;
    }
  c.s = a.s * b.s;
  c.normalise();
  return c;
}

// Exact inverse of an augmented matrix with s = 1: (A⁻¹, -A⁻¹·a) = (adj A, -adj A·a) / det A.
bool inverse(const Aug& a, Aug& inv) {
  const int64_t d = a.det3();
  if (d == 0 || a.s != 1) return false;
  Aug r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int i1 = j % 3 + 1, i2 = (j + 1) % 3 + 1, j1 = i % 3 + 1, j2 = (i + 1) % 3 + 1;
      r.at(i, j) = a.at(i1, j1) * a.at(i2, j2) - a.at(i1, j2) * a.at(i2, j1);  // cofactor (j, i)
    }
  for (int i = 1; i <= 3; ++i) {
    int64_t v = 0;
    for (int k = 1; k <= 3; ++k) v -= r.at(i, k) * a.at(k, 4);
    r.at(i, 4) = v;
  }
  r.at(4, 4) = d;
  r.s = d;
  if (d < 0) {
    for (auto& row : r.n)
      for (int64_t& v : row) v = -v;
    r.s = -d;
  }
  r.normalise();
  inv = r;
  return true;
}

// A value N / s in 24ths as a translation in [0, 1), rounded to the nearest 24th.
float translation_of(int64_t n, int64_t s) {
  const double q = double(n) / double(s);
  const int64_t k = int64_t(std::llround(q));
  const int32_t r = int32_t(((k % 24) + 24) % 24);
  const float x = float(r) / 24.0f + 10.0f;
  return x - std::trunc(x);
}

bool known_code(std::string_view c) { return c == "IT" || c == "ML" || c == "KO" || c == "BC" || c == "ZA"; }

std::string_view column_of(const Setting_Equivalence_Entry& row, std::string_view code) {
  if (code == "ML") return row.ml_transform.view();
  if (code == "KO") return row.ko_transform.view();
  if (code == "BC") return row.bc_transform.view();
  return row.za_transform.view();
}

// The operator x -> L·(W, w)·L⁻¹ as an integer rotation and a translation in [0, 1); false
// when the rotation does not stay integral.
bool conjugate(const Aug& l, const Aug& q, const Sym_Op& op, Sym_Op& out) {
  const Aug w = l * Aug::from(op.rotation, op.translation) * q;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      if (w.at(i, j) % w.s != 0) return false;
      out.rotation(i, j) = int32_t(w.at(i, j) / w.s);
    }
  for (int i = 1; i <= 3; ++i) out.translation[std::size_t(i - 1)] = translation_of(w.at(i, 4), w.s);
  return true;
}

bool same_modulo_one(const Vec3f& a, const Vec3f& b) {
  for (std::size_t i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    if (std::abs(d - std::round(d)) > 2e-4f) return false;
  }
  return true;
}

// Transformed translation L_lin·v in [0, 1) (a pure translation keeps no shift).
Vec3f moved_vector(const Aug& l, const Vec3f& v) {
  Sym_Op t;
  t.rotation = fio::Mat3i::identity();
  t.translation = v;
  const Aug lin = [&] {
    Aug a = l;
    for (int i = 1; i <= 3; ++i) a.at(i, 4) = 0;
    return a;
  }();
  const Aug r = lin * Aug::from(t.rotation, t.translation);
  Vec3f out{};
  for (int i = 1; i <= 3; ++i) out[std::size_t(i - 1)] = translation_of(r.at(i, 4), r.s);
  return out;
}

}  // namespace

namespace {

// The maps of a change of setting from the table row: l takes old coordinates to new ones and
// q is its inverse; the inverse of the last step and the translation of the first step's
// inverse are what the operator text shows. transform_text receives the last column read.
struct Setting_Maps {
  Aug l = Aug::identity(), q = Aug::identity();
  fio::Mat3i shown_rotation = fio::Mat3i::identity();
  Vec3f shown_translation{};
};

bool maps_between(const Setting_Equivalence_Entry& row, const std::string& from, const std::string& to,
                  fio::CharSpan transform_text, Setting_Maps& maps) {
  auto read_code = [&](const std::string& code, Aug& t, fio::Mat3i& r, Vec3f& v, Aug& inv) {
    transform_text = column_of(row, code);
    read_xsym(transform_text.view(), 1, r, v);
    if (symmetry_error.failed) return false;
    t = Aug::from(r, v);
    if (!inverse(t, inv)) {
      symmetry_error.set("Inversion Matrix Failed");
      return false;
    }
    return true;
  };
  fio::Mat3i r1, r2;
  Vec3f v1{}, v2{};
  Aug t1, t2, inv1, inv2;
  if (from == "IT") {
    if (!read_code(to, t1, r1, v1, inv1)) return false;
    inverse_symm(r1, v1, r2, maps.shown_translation);
    maps.l = t1;
    maps.q = inv1;
    return true;
  }
  if (!read_code(from, t1, r1, v1, inv1)) return false;
  maps.shown_translation = v1;
  if (to == "IT") {
    maps.l = inv1;
    maps.q = t1;
    return true;
  }
  if (!read_code(to, t2, r2, v2, inv2)) return false;
  Vec3f unused{};
  inverse_symm(r2, v2, maps.shown_rotation, unused);
  if (symmetry_error.failed) return false;
  maps.l = t2 * inv1;
  maps.q = t1 * inv2;
  return true;
}

// The new integer lattice must be made of lattice translations of the group: every column
// of the inverse's linear part is the origin or a centring vector, modulo whole cells.
bool new_cell_is_a_lattice_cell(const Aug& q, const Space_Group& group, int32_t points, const std::string& to) {
  for (int j = 1; j <= 3; ++j) {
    Vec3f col{};
    for (int i = 1; i <= 3; ++i) col[std::size_t(i - 1)] = float(double(q.at(i, j)) / double(q.s));
    bool lattice = false;
    for (int32_t k = 0; k < points && !lattice; ++k) lattice = same_modulo_one(col, group.lattice_translations[std::size_t(k)]);
    if (!lattice) {
      symmetry_error.set(" The " + to + " cell of the table is not a cell of the lattice of this group");
      return false;
    }
  }
  return true;
}

// Centring vectors of the new setting: images of the old ones and of the old cell edges,
// closed under addition (the origin first).
bool new_centrings(const Aug& l, const Space_Group& group, int32_t points, const std::string& to,
                   std::vector<Vec3f>& centrings) {
  centrings.assign(1, Vec3f{});
  auto add_centring = [&](const Vec3f& v) {
    for (const Vec3f& c : centrings)
      if (same_modulo_one(c, v)) return true;
    if (centrings.size() >= group.lattice_translations.size()) return false;
    centrings.push_back(v);
    return true;
  };
  bool fits = true;
  for (int32_t k = 1; k < points; ++k) fits = fits && add_centring(moved_vector(l, group.lattice_translations[std::size_t(k)]));
  for (int j = 0; j < 3; ++j) {
    Vec3f m{};
    for (int i = 1; i <= 3; ++i) m[std::size_t(i - 1)] = translation_of(24 * l.at(i, j + 1), l.s);
    fits = fits && add_centring(m);
  }
  for (std::size_t a = 1; a < centrings.size() && fits; ++a)
    for (std::size_t b = 1; b <= a && fits; ++b) {
      Vec3f s{};
      for (std::size_t i = 0; i < 3; ++i) {
        const float x = centrings[a][i] + centrings[b][i] + 10.0f;
        s[i] = x - std::trunc(x);
      }
      fits = add_centring(s);
    }
  if (!fits) symmetry_error.set(" More than 12 centring vectors in the " + to + " setting");
  return fits;
}

// Operators of the new setting: the base ones (no centring translation) transformed in order,
// each distinct modulo the new lattice, then their copies by every centring vector.
bool new_operators(const Setting_Maps& maps, const Space_Group& group, int32_t points,
                   const std::vector<Vec3f>& centrings, const std::string& to, std::vector<Sym_Op>& ops) {
  const int32_t m = std::clamp(group.multiplicity, 0, int32_t(group.ops.size()));
  const int32_t base_count = m / points;
  std::vector<Sym_Op> base;
  for (int32_t k = 0; k < m; ++k) {
    Sym_Op op;
    if (!conjugate(maps.l, maps.q, group.ops[std::size_t(k)], op)) {
      symmetry_error.set(" The change of setting gives operators that are not integral");
      return false;
    }
    bool known = false;
    for (const Sym_Op& b : base)
      for (const Vec3f& c : centrings) known = known || (b.rotation == op.rotation && same_modulo_one(b.translation + c, op.translation));
    if (!known) {
      if (k >= base_count && points == int32_t(centrings.size())) {
        // Same number of lattice points: a centred copy must repeat a base operator.
        symmetry_error.set(" The change of setting does not keep the group");
        return false;
      }
      base.push_back(op);
    }
  }
  const std::size_t total = base.size() * centrings.size();
  if (total > group.ops.size()) {
    symmetry_error.set(" More than 192 operators in the " + to + " setting");
    return false;
  }
  ops.clear();
  ops.reserve(total);
  for (const Vec3f& c : centrings)
    for (const Sym_Op& b : base) {
      Sym_Op o = b;
      for (std::size_t i = 0; i < 3; ++i) {
        const float x = b.translation[i] + c[i] + 10.0f;
        o.translation[i] = x - std::trunc(x);
      }
      ops.push_back(o);
    }
  return true;
}

// The Wyckoff representatives and orbits in the new coordinates, x' = L·(R0·p + t0): the same
// free parameters, new coordinates.
bool moved_wyckoff(const Aug& l, Wyckoff_Set& wyckoff) {
  auto move_site = [&](fio::FStr<40>& text) {
    if (text.blank()) return true;
    Sym_Op site;
    read_xsym(text.view(), 1, site.rotation, site.translation, false);
    if (symmetry_error.failed) {
      symmetry_error.set(" Wyckoff position text not read: " + text.trim());
      return false;
    }
    const Aug w = l * Aug::from(site.rotation, site.translation);
    fio::Mat3f mr;
    Vec3f tr{};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) mr(i, j) = float(double(w.at(i, j)) / double(w.s));
      tr[std::size_t(i - 1)] = translation_of(w.at(i, 4), w.s);
    }
    fio::FStr<40> moved;
    get_symsymbr(mr, tr, moved);
    text = fio::adjustl(moved.view());
    return true;
  };
  const int32_t nw = std::clamp(wyckoff.count, 0, int32_t(wyckoff.positions.size()));
  for (int32_t p = 0; p < nw; ++p) {
    Wyckoff_Position& pos = wyckoff.positions[std::size_t(p)];
    const int32_t size = std::clamp(pos.point_count, 0, int32_t(pos.points.size()));
    for (int32_t k = 0; k < size; ++k)
      if (!move_site(pos.points[std::size_t(k)])) return false;
    if (!move_site(pos.representative)) return false;
  }
  return true;
}

// The operators, their texts and the centring of the new setting into the record.
void write_operators_and_centring(Space_Group& group, const std::vector<Sym_Op>& ops, const std::vector<Vec3f>& centrings) {
  for (std::size_t k = 0; k < ops.size(); ++k) {
    group.ops[k] = ops[k];
    get_symsymbi(ops[k].rotation, ops[k].translation, group.op_symbols[k]);
  }
  for (std::size_t k = ops.size(); k < group.ops.size(); ++k) {
    group.ops[k] = Sym_Op{};
    group.op_symbols[k] = "";
  }
  group.multiplicity = int32_t(ops.size());
  group.lattice_points = int32_t(centrings.size());
  group.lattice_translations = {};
  for (std::size_t k = 0; k < centrings.size(); ++k) group.lattice_translations[k] = centrings[k];
  fio::FStr<1> letter;
  get_lattice_type(int32_t(centrings.size()) - 1, std::span<const Vec3f>(centrings).subspan(1), letter);
  group.lattice_letter = letter;
  group.lattice_symbol = std::string(1, group.lattice_symbol[0]) + letter.str();
}

// The inversion centre of the new operators (its text rewritten only when the centre moves on
// or off the origin), then the Laue class and point group of the new axes.
void update_centre_and_classes(Space_Group& group, const std::vector<Vec3f>& centrings) {
  if (group.centre_code != 1 && group.reduced_op_count < group.multiplicity) {
    const Sym_Op& inv = group.ops[std::size_t(group.reduced_op_count)];
    bool at_lattice_point = false;
    for (const Vec3f& c : centrings) at_lattice_point = at_lattice_point || same_modulo_one(inv.translation, c);
    const int32_t old_code = group.centre_code;
    if (at_lattice_point) {
      group.centre_code = 2;
      group.centre_coords = {};
      if (old_code != 2) group.centre_text = "Centric (-1 at origin)";
    } else {
      group.centre_code = 0;
      group.centre_coords = 0.5f * inv.translation;
      if (old_code != 0) group.centre_text = "Centric (-1 not at origin)";
    }
  }
  fio::FStr<5> laue, pg;
  get_laue_pg(group, laue, pg);
  if (!symmetry_error.failed) {
    group.laue_class = laue;
    group.point_group = pg;
  }
  init_err_symm();
}

// The two setting codes, two characters each, upper case; false with the message set when
// one is blank or unknown, or the group has no number.
bool read_setting_codes(std::string_view from_code, std::string_view to_code, const Space_Group& group,
                        std::string& from, std::string& to) {
  from = fio::trim(from_code.substr(0, std::min<std::size_t>(2, from_code.size())));
  to = fio::trim(to_code.substr(0, std::min<std::size_t>(2, to_code.size())));
  ucase(from);
  ucase(to);
  if (from.empty() || to.empty()) {
    symmetry_error.set(" Blank Option");
    return false;
  }
  if (group.number < 1 || group.number > 230) {
    symmetry_error.set(" Space Group Not Defined...");
    return false;
  }
  if (!known_code(from) || !known_code(to)) {
    symmetry_error.set(" Unknown setting code: " + (known_code(from) ? to : from));
    return false;
  }
  return true;
}

}  // namespace

void setting_change(std::string_view from_code, std::string_view to_code, Space_Group& group,
                    fio::CharSpan transform_text, fio::CharSpan operator_text) {
  init_err_symm();
  set_system_equiv();
  transform_text = "";
  operator_text = "";
  std::string from, to;
  if (!read_setting_codes(from_code, to_code, group, from, to)) return;
  std::string note = "Changed from ";
  note.append(from).append(" to ").append(to);
  if (from == to) {
    group.setting_note = note;
    return;
  }

  Setting_Maps maps;
  if (!maps_between(setting_equiv_table(group.number), from, to, transform_text, maps)) return;
  get_symsymbi(maps.shown_rotation, maps.shown_translation, operator_text);
  init_err_symm();

  const int32_t points = std::clamp(group.lattice_points, 1, int32_t(group.lattice_translations.size()));
  if (!new_cell_is_a_lattice_cell(maps.q, group, points, to)) return;
  std::vector<Vec3f> centrings;
  if (!new_centrings(maps.l, group, points, to, centrings)) return;
  std::vector<Sym_Op> ops;
  if (!new_operators(maps, group, points, centrings, to, ops)) return;

  // Wyckoff texts follow only when the cell keeps its lattice points.
  const bool same_cell = points == int32_t(centrings.size());
  Wyckoff_Set wyckoff;
  if (same_cell) {
    wyckoff = group.wyckoff;
    if (!moved_wyckoff(maps.l, wyckoff)) return;
  }

  group.setting_note = note;
  write_operators_and_centring(group, ops, centrings);
  update_centre_and_classes(group, centrings);

  // Symbols, table setting and asymmetric unit describe the old setting only (an identity
  // row of the table changes nothing of them).
  const Aug one = Aug::identity();
  if (maps.l.n == one.n && maps.l.s == one.s) return;
  group.hm_symbol = "unknown";
  group.hall_symbol = "unknown";
  group.setting_choice = "?";
  group.asym_unit = {Vec3f{0.0f, 0.0f, 0.0f}, Vec3f{1.0f, 1.0f, 1.0f}};
  group.wyckoff = same_cell ? wyckoff : Wyckoff_Set{};
}

}  // namespace murv
