// Hall symbol of a space group built from generators: up to four of its reduced operators,
// chosen by their rotation among nineteen reference rotations, written as Hall generators
// (order, axis, translation letters) in the conventional order, checked to generate the group
// and completed from the settings table (murv_symmetry_tables) when a row matches.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/crystallographic_symmetry/murv_crystallographic_symmetry_detail.h"
#include "murvlib/murv_symmetry_tables.h"

namespace murv {

using namespace symdetail;

namespace {

constexpr char prime = '\'';
constexpr char dprime = '"';

struct Reference {
  int32_t order;
  fio::Mat3i rotation;
  char axis[2];
};

fio::Mat3i rows(std::array<std::array<int32_t, 3>, 3> r) { return fio::Mat3i::from_rows(r); }

// The nineteen reference rotations and their axis symbols.
const std::array<Reference, 19>& references() {
  static const std::array<Reference, 19> refs{{
      {2, rows({{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}), {'x', ' '}},
      {2, rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), {'y', ' '}},
      {2, rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}), {'z', ' '}},
      {2, rows({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}), {prime, 'x'}},
      {2, rows({{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}), {prime, 'y'}},
      {2, rows({{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}), {prime, 'z'}},
      {2, rows({{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}), {dprime, 'x'}},
      {2, rows({{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}), {dprime, 'y'}},
      {2, rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}), {dprime, 'z'}},
      {3, rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}), {'x', ' '}},
      {3, rows({{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}), {'y', ' '}},
      {3, rows({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}), {'z', ' '}},
      {3, rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}), {'*', ' '}},
      {4, rows({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}), {'x', ' '}},
      {4, rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}), {'y', ' '}},
      {4, rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), {'z', ' '}},
      {6, rows({{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}), {'x', ' '}},
      {6, rows({{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}), {'y', ' '}},
      {6, rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}), {'z', ' '}},
  }};
  return refs;
}

using Twelfths = Vec3i;

struct Letter {
  char c;
  Twelfths v;
};
constexpr std::array<Letter, 8> letters{{{'n', {6, 6, 6}},
                                          {'a', {6, 0, 0}},
                                          {'b', {0, 6, 0}},
                                          {'c', {0, 0, 6}},
                                          {'d', {3, 3, 3}},
                                          {'u', {3, 0, 0}},
                                          {'v', {0, 3, 0}},
                                          {'w', {0, 0, 3}}}};

std::vector<Twelfths> centring_twelfths(char letter) {
  switch (letter) {
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    default: return {};
  }
}

// The translation with the smallest component sum among t and its centring partners.
Twelfths reduce_over_centring(const Twelfths& t, char letter) {
  Twelfths best = t;
  int32_t best_sum = best[0] + best[1] + best[2];
  for (const Twelfths& L : centring_twelfths(letter)) {
    Twelfths c{};
    for (std::size_t i = 0; i < 3; ++i) c[i] = fio::modulo(t[i] - L[i] + 48, 12);
    const int32_t s = c[0] + c[1] + c[2];
    if (s < best_sum) {
      best = c;
      best_sum = s;
    }
  }
  return best;
}

// Translation letters covering t, at most three; twelfths no letter covers are dropped.
std::string spell(Twelfths t) {
  std::string s;
  for (int pass = 0; pass < 3; ++pass) {
    if (t[0] == 0 && t[1] == 0 && t[2] == 0) break;
    for (const Letter& l : letters)
      if (t[0] >= l.v[0] && t[1] >= l.v[1] && t[2] >= l.v[2]) {
        s += l.c;
        t -= l.v;
        break;
      }
  }
  return s;
}

struct Entry {
  int32_t order = 0;
  std::string axis;  // one or two characters
  std::string translation;
};

// Every operator of a group, rotation and translation in 24ths reduced into the cell, sorted:
// two groups are equal when their lists are.
using Op_Key = std::array<int32_t, 12>;
Op_Key key_of(const fio::Mat3i& r, const Vec3f& t) {
  Op_Key k{};
  for (std::size_t i = 0; i < 9; ++i) k[i] = r.a[i];
  for (std::size_t i = 0; i < 3; ++i) k[9 + i] = fio::modulo(fio::nint(24.0f * t[i]), 24);
  return k;
}

std::vector<Op_Key> keys_of_group(const Space_Group& g) {
  std::vector<Op_Key> keys;
  const int32_t m = std::clamp<int32_t>(g.multiplicity, 0, int32_t(g.ops.size()));
  for (int32_t i = 0; i < m; ++i) keys.push_back(key_of(g.ops[std::size_t(i)].rotation, g.ops[std::size_t(i)].translation));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The operators a Hall symbol generates, completed by its inversion and centring, or empty
// when the symbol cannot be read. Leaves the module's error state and lattice as they were.
std::vector<Op_Key> keys_of_hall(std::string_view symbol) {
  const fio::ModuleError error = symmetry_error;
  const Current_Lattice lattice = current_lattice;
  std::array<fio::Mat3i, 24> rot{};
  std::array<Vec3f, 24> tra{};
  int32_t system = 0, centre = 1, lattice_index = 0, n = 0, ngen = 0;
  fio::FStr<2> bravais;
  Vec3f centre_at{};
  get_so_from_hall(system, centre, lattice_index, n, rot, tra, bravais, centre_at, ngen, symbol);
  std::vector<Op_Key> keys;
  if (!symmetry_error.failed && n >= 1 && n <= 24) {
    std::vector<Sym_Op> ops;
    for (int32_t i = 0; i < n; ++i) ops.push_back({rot[std::size_t(i)], tra[std::size_t(i)]});
    if (centre == 0 || centre == 2)
      for (int32_t i = 0; i < n; ++i) {
        const Vec3f t = (centre == 0 ? 2.0f * centre_at : Vec3f{}) - tra[std::size_t(i)];
        ops.push_back({-rot[std::size_t(i)], t});
      }
    const std::size_t base = ops.size();
    for (int32_t p = 1; p < current_lattice.points; ++p)
      for (std::size_t i = 0; i < base; ++i) {
        const Vec3f& L = current_lattice.translations[std::size_t(p)];
        const Vec3f& t = ops[i].translation;
        ops.push_back({ops[i].rotation, t + L});
      }
    for (const Sym_Op& o : ops) keys.push_back(key_of(o.rotation, o.translation));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }
  symmetry_error = error;
  current_lattice = lattice;
  return keys;
}

}  // namespace

namespace {

// Retained operators: rotations among the references or their negatives, by decreasing
// order, list order kept within one order. In a centric group an improper operator stands
// for its partner by the inversion (a proper rotation with the partner's translation), so
// that the symbol carries no minus sign besides the centre's and still generates the group.
std::vector<Sym_Op> retained_operators(const Space_Group& group, std::vector<Sym_Op> work) {
  const int32_t code = group.centre_code;
  const auto& refs = references();
  std::vector<Sym_Op> kept;
  for (Sym_Op& o : work) {
    bool ref = false;
    for (const Reference& r : refs)
      if (o.rotation == r.rotation || o.rotation == -r.rotation) ref = true;
    if (!ref) continue;
    if ((code == 0 || code == 2) && determ_a_i(o.rotation) < 0) {
      const Vec3f t = (code == 0 ? 2.0f * group.centre_coords : Vec3f{}) - o.translation;
      o = Sym_Op{-o.rotation, t};
    }
    kept.push_back(o);
  }
  std::vector<Sym_Op> sorted;
  for (int32_t ord : {6, 4, 3, 2, 1})
    for (const Sym_Op& o : kept)
      if (std::abs(axes_rotation(o.rotation)) == ord) sorted.push_back(o);
  return sorted;
}

// How many retained operators there are of each order (none of order 3 beside a six-fold).
struct Order_Counts {
  int32_t c2 = 0, c3 = 0, c4 = 0, c6 = 0;
  int32_t of(int32_t n) const { return n == 2 ? c2 : n == 3 ? c3 : n == 4 ? c4 : n == 6 ? c6 : 0; }
};
Order_Counts order_counts(const std::vector<Sym_Op>& sorted) {
  Order_Counts c;
  for (const Sym_Op& o : sorted) {
    const int32_t v = std::abs(axes_rotation(o.rotation));
    if (v == 2) ++c.c2;
    if (v == 3) ++c.c3;
    if (v == 4) ++c.c4;
    if (v == 6) ++c.c6;
  }
  if (c.c6 >= 1) c.c3 = 0;
  return c;
}

// The axis marks (two characters) of a retained operator, blank when its order is not counted.
std::string axis_marks(const Sym_Op& o, const Order_Counts& counts) {
  const int32_t v = axes_rotation(o.rotation);
  const int32_t n = std::abs(v);
  if (counts.of(n) == 0) return "  ";
  const fio::Mat3i r = v < 0 ? -o.rotation : o.rotation;
  for (const Reference& ref : references())
    if (ref.order == n && ref.rotation == r) return std::string(ref.axis, 2);
  return "  ";
}

// The translation part of an operator's entry: a screw digit along the axis of a three- or
// six-fold, else the translation letters, reduced over the centring.
std::string translation_marks(const Sym_Op& o, int32_t n, const std::string& axis, char letter) {
  Twelfths t{};
  for (std::size_t i = 0; i < 3; ++i) t[i] = fio::modulo(fio::nint(12.0f * o.translation[i]) + 48, 12);
  t = reduce_over_centring(t, letter);
  const int along = axis[0] == 'x' ? 0 : axis[0] == 'y' ? 1 : axis[0] == 'z' ? 2 : -1;
  if ((n == 3 || n == 6) && along >= 0 && t[std::size_t((along + 1) % 3)] == 0 && t[std::size_t((along + 2) % 3)] == 0) {
    const int32_t a = t[std::size_t(along)];
    char digit = 0;
    if (n == 3) digit = a == 4 ? '1' : a == 8 ? '2' : 0;
    else digit = a == 2 ? '1' : a == 4 ? '2' : a == 8 ? '4' : a == 10 ? '5' : 0;
    if (digit) return std::string(1, digit);
  }
  return spell(t);
}

// One generator entry per chosen operator: which operators a symbol of this point group
// names, by the highest order present. False when more than four entries would be needed.
bool add_generator_entries(const std::vector<Sym_Op>& sorted, const Order_Counts& counts, char letter,
                           std::vector<Entry>& entries) {
  for (const Sym_Op& o : sorted) {
    const int32_t v = axes_rotation(o.rotation);
    const int32_t n = std::abs(v);
    const std::string axis = axis_marks(o, counts);
    const std::string trans = translation_marks(o, n, axis, letter);
    auto add = [&](bool both_axis_chars) {
      if (entries.size() >= 4) return false;
      entries.push_back({v, both_axis_chars ? axis : axis.substr(0, 1), trans});
      return true;
    };
    bool ok = true;
    if (sorted.size() == 1) {
      ok = add(false);
    } else if (counts.c6 > 0) {
      if ((n == 6 && axis[0] == 'z') || (n == 2 && (axis == "'z" || axis == "\"z"))) ok = add(true);
    } else if (counts.c4 > 0) {
      if ((n == 4 && axis[0] == 'z') || (n == 3 && axis[0] == '*') || (n == 2 && axis == "x ")) ok = add(false);
    } else if (counts.c3 > 0) {
      if (n == 3 && (axis[0] == 'z' || axis[0] == '*')) ok = add(false);
      else if (n == 2 && (axis[0] == 'z' || axis[0] == 'x' || axis[0] == prime || axis[0] == dprime)) ok = add(true);
    } else if (counts.c2 > 0) {
      if (n == 2 && (axis == "z " || axis == "x ")) ok = add(false);
    }
    if (!ok) return false;
  }
  return true;
}

// A prime and a double prime entry: one of them goes.
void drop_prime_or_double_prime(std::vector<Entry>& entries) {
  if (entries.size() >= 2) {
    int ip = -1, id = -1;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].axis[0] == prime) ip = int(k);
      if (entries[k].axis[0] == dprime) id = int(k);
    }
    if (ip >= 0 && id >= 0) {
      const bool drop_double = entries[std::size_t(ip)].axis.size() > 1 && entries[std::size_t(ip)].axis[1] == 'z';
      entries.erase(entries.begin() + (drop_double ? id : ip));
    }
  }
}

// The conventional order of the entries (highest order first, the three-fold after the
// two-folds of cubic groups).
void conventional_order(std::vector<Entry>& entries) {
  auto ord = [&](std::size_t k) { return std::abs(entries[k].order); };
  auto rotate_left = [&](std::size_t from, std::size_t to) {
    std::rotate(entries.begin() + long(from), entries.begin() + long(from) + 1, entries.begin() + long(to) + 1);
  };
  auto rule2 = [&]() {
    if (ord(0) < ord(1) || (ord(0) == ord(1) && entries[1].axis[0] == 'z')) std::swap(entries[0], entries[1]);
  };
  const std::size_t k = entries.size();
  if (k == 2) {
    rule2();
  } else if (k == 3) {
    if (ord(0) == 1 || ord(0) == 3) rotate_left(0, 2);
    if (ord(1) == 1 || ord(1) == 3) std::swap(entries[1], entries[2]);
    rule2();
  } else if (k == 4) {
    if (ord(0) == 1) rotate_left(0, 3);
    if (ord(1) == 1) rotate_left(1, 3);
    if (ord(2) == 1) std::swap(entries[2], entries[3]);
    if (ord(0) == 3) rotate_left(0, 2);
    if (ord(1) == 3) std::swap(entries[1], entries[2]);
    rule2();
  }
}

// The symbol text after the lattice part: each entry with the axis mark where the default
// axis does not apply.
std::string entries_text(const std::vector<Entry>& entries) {
  auto ord = [&](std::size_t k) { return std::abs(entries[k].order); };
  std::string text;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const Entry& en = entries[e];
    const char a = en.axis.empty() ? ' ' : en.axis[0];
    bool show = false;
    if (e == 0) {
      show = a != 'z';
    } else if (e == 1) {
      const int32_t o1 = ord(0), o2 = ord(1);
      if (o2 == 2) {
        if (o1 == 2 || o1 == 4) show = a != 'x';
        else if (o1 == 3 || o1 == 6) show = a != prime;
      } else if (o2 != 1) {
        show = true;
      }
    } else if (e == 2) {
      show = !(ord(2) == 3 || ord(2) == 1);
    }
    text += ' ';
    text += en.order < 0 ? "-" + std::to_string(-en.order) : std::to_string(en.order);
    if (show) text += a;
    text += fio::trim(en.translation);
  }
  if (text.size() > 20) text.resize(20);
  return text;
}

// The symbol must generate the group; otherwise the settings row of the same group gives it.
std::string generating_symbol(const std::string& text, const Space_Group& group) {
  const int32_t code = group.centre_code;
  std::vector<Op_Key> own = keys_of_group(group);
  if (keys_of_hall(text) != own) {
    // The operators of each row's symbol, read once per symbol text.
    static std::map<std::string, std::vector<Op_Key>> row_keys;
    for (int i = 1; i <= spgr_row_count; ++i) {
      const std::string h = Spgr_Info(i).hall_symbol.trim();
      if (h.empty() || (h[0] == '-') != (code == 2)) continue;
      auto it = row_keys.find(h);
      if (it == row_keys.end()) it = row_keys.emplace(h, keys_of_hall(h)).first;
      if (it->second == own) return h;
    }
  }
  return text;
}

// The settings row whose Hall symbol is the text (first 16 characters), -1 for none.
int row_of_hall_text(const std::string& text) {
  const std::string key16 = text.substr(0, std::min<std::size_t>(16, text.size()));
  int row = -1;
  for (int i = 1; i <= spgr_row_count; ++i)
    if (fio::feq(Spgr_Info(i).hall_symbol.view(), key16)) {
      row = i;
      break;
    }
  return row;
}

// The record takes the symbol (a leading blank when not centric at the origin) and, with a
// row, the row's number, symbols, classes, setting code and asymmetric unit.
void take_symbol_and_row(Space_Group& group, std::string text, int row, fio::CharSpan* out) {
  if (text.empty() || text[0] != '-') text = " " + text;
  fio::FStr<20> full(text);
  group.hall_symbol = full.view().substr(0, 16);
  if (row > 0) {
    const Space_Group_Setting& s = Spgr_Info(row);
    group.number = s.number;
    group.hm_symbol = s.hm_symbol;
    const fio::ModuleError before = symmetry_error;
    get_laue_str(s.laue_index, group.laue_class);
    get_pointgroup_str(s.point_group_index, group.point_group);
    symmetry_error = before;
    group.setting_choice = s.setting_choice;
    for (std::size_t c = 0; c < 3; ++c) {
      group.asym_unit[0][c] = float(s.asu_bounds[c]) / 24.0f;
      group.asym_unit[1][c] = float(s.asu_bounds[c + 3]) / 24.0f;
    }
  }
  if (out) *out = full.view();
}

void hall_from_gener(Space_Group& group, fio::CharSpan* out) {
  const int32_t nops = std::clamp<int32_t>(group.reduced_op_count, 0, 24);
  std::vector<Entry> entries;
  const char letter = group.lattice_letter[0];
  const int32_t code = group.centre_code;

  // The lattice part and the inversion away from the origin, as an entry of order -1.
  std::string text;
  if (code == 0 || code == 1) text = std::string(1, letter);
  else if (code == 2) text = std::string("-") + letter;
  if (code == 0) {
    Twelfths s{};
    for (std::size_t i = 0; i < 3; ++i) s[i] = fio::modulo(fio::nint(24.0f * group.centre_coords[i]), 12);
    entries.push_back({-1, "z", spell(reduce_over_centring(s, letter))});
  }

  const std::vector<Sym_Op> sorted =
      retained_operators(group, std::vector<Sym_Op>(group.ops.begin(), group.ops.begin() + nops));
  if (sorted.empty()) entries.push_back({1, "z", ""});
  if (!add_generator_entries(sorted, order_counts(sorted), letter, entries)) {
    symmetry_error.set(" Error in generators");
    return;
  }
  drop_prime_or_double_prime(entries);
  conventional_order(entries);
  text += entries_text(entries);
  if (text.size() > 20) text.resize(20);
  text = generating_symbol(text, group);
  take_symbol_and_row(group, text, row_of_hall_text(text), out);
}

}  // namespace

void get_hallsymb_from_gener(Space_Group& group) { hall_from_gener(group, nullptr); }
void get_hallsymb_from_gener(Space_Group& group, fio::CharSpan text) { hall_from_gener(group, &text); }

}  // namespace murv
