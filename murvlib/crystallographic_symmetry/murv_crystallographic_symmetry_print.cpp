// Printouts of the symmetry module: the "Information on Space Group" block (compact or full
// operator list), the special Wyckoff positions of a group and one operator with its
// geometric symbol and Seitz symbol. The row texts of the operator printout are below.
#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_crystallographic_symmetry_texts.h"
#include "murvlib/murv_math_general.h"      // sort_i
#include "murvlib/murv_string_utilities.h"  // frac_trans_1dig

namespace murv {

namespace {

// One printed row of the operator tables: rotation in x,y,z form between parentheses,
// geometric symbol, rotation label and (hexagonal rows) the action on a moment.
struct OperatorRow {
  std::string_view rotation;
  std::string_view symbol;
  std::string_view label;
  std::string_view moment;  // empty in the cubic rows: built from the rotation text
};

// Cubic rows: 1..24 the proper rotations of m-3m in the order of the reference rotations,
// 25..48 their products with the inversion.
constexpr std::array<OperatorRow, 48> cubic_rows{{
    {"( x, y, z)", "  1", " h1", {}},
    {"(-x,-y, z)", "  2 ( 0, 0, z)", " h4", {}},
    {"(-x, y,-z)", "  2 ( 0, y, 0)", " h3", {}},
    {"( x,-y,-z)", "  2 ( x, 0, 0)", " h2", {}},
    {"( z, x, y)", " 3+ ( x, x, x)", " h9", {}},
    {"( z,-x,-y)", " 3+ (-x, x,-x)", "h10", {}},
    {"(-z,-x, y)", " 3+ ( x,-x,-x)", "h12", {}},
    {"(-z, x,-y)", " 3+ (-x,-x, x)", "h11", {}},
    {"( y, z, x)", " 3- ( x, x, x)", " h5", {}},
    {"(-y, z,-x)", " 3- ( x,-x,-x)", " h7", {}},
    {"( y,-z,-x)", " 3- (-x,-x, x)", " h6", {}},
    {"(-y,-z, x)", " 3- (-x, x,-x)", " h8", {}},
    {"( y, x,-z)", "  2 ( x, x, 0)", "h16", {}},
    {"(-y,-x,-z)", "  2 ( x,-x, 0)", "h13", {}},
    {"( y,-x, z)", " 4- ( 0, 0, z)", "h15", {}},
    {"(-y, x, z)", " 4+ ( 0, 0, z)", "h14", {}},
    {"( x, z,-y)", " 4- ( x, 0, 0)", "h20", {}},
    {"(-x, z, y)", "  2 ( 0, y, y)", "h18", {}},
    {"(-x,-z,-y)", "  2 ( 0, y,-y)", "h17", {}},
    {"( x,-z, y)", " 4+ ( x, 0, 0)", "h19", {}},
    {"( z, y,-x)", " 4+ ( 0, y, 0)", "h24", {}},
    {"( z,-y, x)", "  2 ( x, 0, x)", "h23", {}},
    {"(-z, y, x)", " 4- ( 0, y, 0)", "h22", {}},
    {"(-z,-y,-x)", "  2 (-x, 0, x)", "h21", {}},
    {"(-x,-y,-z)", " -1", "h25", {}},
    {"( x, y,-z)", "  m ( x, y, 0)", "h28", {}},
    {"( x,-y, z)", "  m ( x, 0, z)", "h27", {}},
    {"(-x, y, z)", "  m ( 0, y, z)", "h26", {}},
    {"(-z,-x,-y)", "-3+ ( x, x, x)", "h33", {}},
    {"(-z, x, y)", "-3+ (-x, x,-x)", "h34", {}},
    {"( z, x,-y)", "-3+ ( x,-x,-x)", "h36", {}},
    {"( z,-x, y)", "-3+ (-x,-x, x)", "h35", {}},
    {"(-y,-z,-x)", "-3- ( x, x, x)", "h29", {}},
    {"( y,-z, x)", "-3- ( x,-x,-x)", "h31", {}},
    {"(-y, z, x)", "-3- (-x,-x, x)", "h30", {}},
    {"( y, z,-x)", "-3- (-x, x,-x)", "h32", {}},
    {"(-y,-x, z)", "  m ( x,-x, z)", "h40", {}},
    {"( y, x, z)", "  m ( x, x, z)", "h37", {}},
    {"(-y, x,-z)", "-4- ( 0, 0, z)", "h39", {}},
    {"( y,-x,-z)", "-4+ ( 0, 0, z)", "h38", {}},
    {"(-x,-z, y)", "-4- ( x, 0, 0)", "h44", {}},
    {"( x,-z,-y)", "  m ( x, y,-y)", "h42", {}},
    {"( x, z, y)", "  m ( x, y, y)", "h41", {}},
    {"(-x, z,-y)", "-4+ ( x, 0, 0)", "h43", {}},
    {"(-z,-y, x)", "-4+ ( 0, y, 0)", "h48", {}},
    {"(-z, y,-x)", "  m (-x, y, x)", "h47", {}},
    {"( z,-y,-x)", "-4- ( 0, y, 0)", "h46", {}},
    {"( z, y, x)", "  m ( x, y, x)", "h45", {}},
}};

// Hexagonal rows: 1..12 the proper rotations of 6/mmm, 13..24 their products with the inversion.
constexpr std::array<OperatorRow, 24> hexagonal_rows{{
    {"( x  ,   y, z)", "  1", " h1", "( Mx   ,    My, Mz)"},
    {"(  -y, x-y, z)", " 3+ ( 0, 0, z)", " h3", "(   -My, Mx-My, Mz)"},
    {"(-x+y,-x  , z)", " 3- ( 0, 0, z)", " h5", "(-Mx+My,-Mx   , Mz)"},
    {"(-x  ,  -y, z)", "  2 ( 0, 0, z)", " h4", "(-Mx   ,   -My, Mz)"},
    {"(   y,-x+y, z)", " 6- ( 0, 0, z)", " h6", "(    My,-Mx+My, Mz)"},
    {"( x-y, x  , z)", " 6+ ( 0, 0, z)", " h2", "( Mx-My, Mx   , Mz)"},
    {"(   y, x  ,-z)", "  2 ( x, x, 0)", "h11", "(    My, Mx   ,-Mz)"},
    {"( x-y,  -y,-z)", "  2 ( x, 0, 0)", " h9", "( Mx-My,   -My,-Mz)"},
    {"(-x  ,-x+y,-z)", "  2 ( 0, y, 0)", " h7", "(-Mx   ,-Mx+My,-Mz)"},
    {"(  -y,-x  ,-z)", "  2 ( x,-x, 0)", " h8", "(   -My,-Mx   ,-Mz)"},
    {"(-x+y,   y,-z)", "  2 ( x,2x, 0)", "h12", "(-Mx+My,    My,-Mz)"},
    {"( x  , x-y,-z)", "  2 (2x, x, 0)", "h10", "( Mx   , Mx-My,-Mz)"},
    {"(-x  ,  -y,-z)", " -1", "h13", "(-Mx   ,   -My,-Mz)"},
    {"(   y,-x+y,-z)", "-3+ ( 0, 0, z)", "h15", "(    My,-Mx+My,-Mz)"},
    {"( x-y, x  ,-z)", "-3- ( 0, 0, z)", "h17", "( Mx-My, Mx   ,-Mz)"},
    {"( x  ,   y,-z)", "  m ( x, y, 0)", "h16", "( Mx   ,    My,-Mz)"},
    {"(  -y, x-y,-z)", "-6- ( 0, 0, z)", "h18", "(   -My, Mx-My,-Mz)"},
    {"(-x+y,-x  ,-z)", "-6+ ( 0, 0, z)", "h14", "(-Mx+My,-Mx   ,-Mz)"},
    {"(  -y,-x  , z)", "  m ( x,-x, z)", "h23", "(   -My,-Mx   , Mz)"},
    {"(-x+y,   y, z)", "  m ( x,2x, z)", "h21", "(-Mx+My,    My, Mz)"},
    {"( x  , x-y, z)", "  m (2x, x, z)", "h19", "( Mx   , Mx-My, Mz)"},
    {"(   y, x  , z)", "  m ( x, x, z)", "h20", "(    My, Mx   , Mz)"},
    {"( x-y,  -y, z)", "  m ( x, 0, z)", "h24", "( Mx-My,   -My, Mz)"},
    {"(-x  ,-x+y, z)", "  m ( 0, y, z)", "h22", "(-Mx   ,-Mx+My, Mz)"},
}};

// Translation fractions of the Seitz symbol, searched in this order.
struct SeitzFraction {
  float value;
  std::string_view text;
};
constexpr std::array<SeitzFraction, 16> seitz_fractions{{
    {0.0f, " 0 "},        {0.5f, "1/2"},        {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},       {0.75f, "3/4"},       {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"},      {0.375f, "3/8"},      {0.625f, "5/8"},      {0.875f, "7/8"},
    {1.0f, "1  "},        {2.0f, "2  "},        {3.0f, "3  "},        {4.0f, "4  "},
}};

// The moment text of a cubic row: x, y, z of the rotation text become Mx, My, Mz.
std::string moment_of(std::string_view rotation) {
  std::string m;
  for (char c : rotation) {
    if (c == 'x' || c == 'y' || c == 'z') {
      m += 'M';
      m += c;
    } else {
      m += c;
    }
  }
  return m;
}

std::string fit(std::string_view s, std::size_t w) {
  std::string t(s.substr(0, std::min(s.size(), w)));
  t.resize(w, ' ');
  return t;
}

// Two-column page: entries of up to 50 columns, odd entries on the left half of a line, even
// entries on the right half. The page grows with the list, so no entry is lost.
class TwoColumnPage {
 public:
  void add(std::string_view entry) {
    if (left_) {
      lines_.emplace_back(100, ' ');
      lines_.back().replace(0, 50, fit(entry, 50));
    } else {
      lines_.back().replace(50, 50, fit(entry, 50));
    }
    left_ = !left_;
  }
  // The lines written, plus the empty line that follows a completed pair (the line the next
  // entry would have opened).
  std::vector<std::string> lines() const {
    std::vector<std::string> l = lines_;
    if (left_) l.emplace_back(100, ' ');
    return l;
  }

 private:
  std::vector<std::string> lines_;
  bool left_ = true;
};

void blank_line(std::ostream& out) { fio::write(out, "(a)", ""); }

int32_t clamp_count(int32_t n, int32_t hi) { return std::clamp(n, 0, hi); }

}  // namespace

// ---- the operator texts by row ----------------------------------------------------------------

namespace {

// Each row's texts at their full widths: symbol 14, rotation 10 or 14, moment and
// displacement 19; the cubic moment texts are built from the rotation text, the displacement
// texts from the moment texts.
struct Padded_Row {
  std::string symbol, rotation, moment, displacement;
  Operator_Texts view;
};

// Fills the padded rows in place: the views point into the strings of their own row, so the
// rows are never copied afterwards.
template <std::size_t N>
bool fill_padded_rows(std::array<Padded_Row, N>& out, const std::array<OperatorRow, N>& rows) {
  for (std::size_t k = 0; k < N; ++k) {
    const OperatorRow& r = rows[k];
    Padded_Row& p = out[k];
    p.symbol = fit(r.symbol, 14);
    p.rotation = std::string(r.rotation);
    p.moment = fit(r.moment.empty() ? moment_of(r.rotation) : std::string(r.moment), 19);
    p.displacement = p.moment;
    std::replace(p.displacement.begin(), p.displacement.end(), 'M', 'D');
    p.view = {p.symbol, p.rotation, p.moment, p.displacement};
  }
  return true;
}

}  // namespace

const Operator_Texts* cubic_operator_texts(int32_t row) {
  static std::array<Padded_Row, 48> rows;
  static const bool filled = fill_padded_rows(rows, cubic_rows);
  (void)filled;
  if (row < 1 || row > 48) return nullptr;
  return &rows[std::size_t(row - 1)].view;
}

const Operator_Texts* hexagonal_operator_texts(int32_t row) {
  static std::array<Padded_Row, 24> rows;
  static const bool filled = fill_padded_rows(rows, hexagonal_rows);
  (void)filled;
  if (row < 1 || row > 24) return nullptr;
  return &rows[std::size_t(row - 1)].view;
}

// ---- one operator ---------------------------------------------------------------------------

void write_sym(std::ostream& out, int32_t index, const fio::Mat3i& rotation, const Vec3f& translation,
               float phase, bool moment) {
  init_err_symm();
  const bool hexagonal = current_hexagonal_axes;
  int32_t ref = 0;
  if (hexagonal)
    searchop(rotation, 25, 36, ref);
  else
    searchop(rotation, 1, 24, ref);
  // searchop reports a rotation outside the reference rows in symmetry_error; it stays set.

  const OperatorRow* row = nullptr;
  if (ref != 0) {
    if (hexagonal)
      row = &hexagonal_rows[std::size_t(ref > 0 ? ref - 25 : -ref - 13)];
    else
      row = &cubic_rows[std::size_t(ref > 0 ? ref - 1 : -ref + 23)];
  }

  fio::FStr<35> xyz;
  get_symsymbi(rotation, translation, xyz);

  // Rotation part of the Seitz symbol and the moment text: those of the row, or, for a
  // rotation that no row holds, its own x,y,z form.
  std::string rot_part;
  std::string moment_text;
  const std::size_t moment_width = hexagonal ? 19 : 13;
  if (row) {
    rot_part = std::string(row->rotation.substr(1, row->rotation.size() - 2));
    moment_text = row->moment.empty() ? moment_of(row->rotation) : std::string(row->moment);
  } else {
    fio::FStr<35> r;
    get_symsymbi(rotation, Vec3f{}, r);
    rot_part = r.trim();
    moment_text = "(" + moment_of(rot_part) + ")";
  }
  moment_text = fit(moment_text, moment_width);

  std::string seitz = "{" + rot_part + "|";
  for (float t : translation) {
    const float a = std::abs(t);
    for (const SeitzFraction& f : seitz_fractions) {
      if (std::abs(f.value - a) < 0.0002f) {
        seitz += t < 0.0f ? '-' : ' ';
        seitz += f.text;
        break;
      }
    }
  }
  seitz += "}";

  const std::string_view symbol = row ? fio::trim_view(row->symbol) : std::string_view("?");
  const std::string_view label = row ? fio::trim_view(row->label) : std::string_view("?");
  fio::write(out, "(i4,a,a,a,a,a,a,a,a)", index, " :: ", symbol, " :: ", label, " :: ", xyz.trimmed(),
             " :: ", seitz);
  if (moment) fio::write(out, "(a,i2,a,a,a,f12.4)", "      (", index, "): ", moment_text, " MPhas: ", phase);
}

// ---- Wyckoff positions ----------------------------------------------------------------------

void write_wyckoff(const Wyckoff_Set& set, std::string_view symbol, std::ostream& out, bool sort) {
  const int32_t n = clamp_count(set.count, int32_t(set.positions.size()));
  if (n == 0) return;
  std::array<int32_t, 26> key{};
  std::array<int32_t, 26> order{};
  for (int32_t k = 0; k < n; ++k) {
    key[std::size_t(k)] = set.positions[std::size_t(k)].point_count;
    order[std::size_t(k)] = k + 1;
  }
  if (sort) sort_i(key, n, order);

  blank_line(out);
  fio::write(out, "(a,a)", " => Special Wyckoff Positions for ", fio::trim_view(symbol));
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", "    Multp     Site        Representative Coordinates (centring translations excluded)");
  for (int32_t i = n; i >= 1; --i) {
    const Wyckoff_Position& p = set.positions[std::size_t(order[std::size_t(i - 1)] - 1)];
    fio::FStr<15> work;
    work.sub(1, 3) = fio::line("(i3)", p.multiplicity);
    work.sub(4, 15) = std::string(1, char('a' + i - 1));
    const int32_t size = clamp_count(p.point_count, int32_t(p.points.size()));
    // 48 texts make 16 full lines, so the three texts of a line are always in the record.
    for (int32_t j = 0; j < (size + 2) / 3; ++j) {
      const std::size_t t = std::size_t(3 * j);
      fio::write(out, "(4x,a,t15,a,t30,a,t50,a,t70,a)", work.sub_view(1, 3), work.sub_view(4, 15),
                 p.points[t], p.points[t + 1], p.points[t + 2]);
      work = "";
    }
    fio::write(out, "(a)", " ");
  }
}

// ---- the space-group block ------------------------------------------------------------------

void write_spacegroup(const Space_Group& g, std::ostream& out, bool full) {
  blank_line(out);
  blank_line(out);
  fio::write(out, "(a)", "        Information on Space Group: ");
  fio::write(out, "(a)", "        --------------------------- ");
  blank_line(out);
  fio::write(out, "(a,i3)", " =>  Number of Space group: ", g.number);
  fio::write(out, "(a,a)", " => Hermann-Mauguin Symbol: ", g.hm_symbol.trimmed());
  fio::write(out, "(a,a)", " =>            Hall Symbol: ", g.hall_symbol.trimmed());
  fio::write(out, "(a,a)", " =>   Table Setting Choice: ", g.setting_choice.trimmed());
  fio::write(out, "(a,a)", " =>           Setting Type: ", g.setting_note.trimmed());
  fio::write(out, "(a,a)", " =>         Crystal System: ", g.crystal_system.trimmed());
  fio::write(out, "(a,a)", " =>             Laue Class: ", g.laue_class.trimmed());
  fio::write(out, "(a,a)", " =>            Point Group: ", g.point_group.trimmed());
  fio::write(out, "(a,a)", " =>        Bravais Lattice: ", g.lattice_letter.trimmed());
  fio::write(out, "(a,a)", " =>         Lattice Symbol: ", g.lattice_symbol.trimmed());
  fio::write(out, "(a,i3)", " => Reduced Number of S.O.: ", g.reduced_op_count);
  fio::write(out, "(a,i3)", " =>   General multiplicity: ", g.multiplicity);
  fio::write(out, "(a,a)", " =>         Centrosymmetry: ", g.centre_text.trimmed());
  fio::write(out, "(a,i3)", " => Generators (exc. -1&L): ", g.generator_count);
  const Vec3f& lo = g.asym_unit[0];
  const Vec3f& hi = g.asym_unit[1];
  fio::write(out, "(a,f6.3,a,f6.3)", " =>        Asymmetric unit: ", lo[0], " <= x <= ", hi[0]);
  fio::write(out, "(a,f6.3,a,f6.3)", std::string(28, ' '), lo[1], " <= y <= ", hi[1]);
  fio::write(out, "(a,f6.3,a,f6.3)", std::string(28, ' '), lo[2], " <= z <= ", hi[2]);

  if (g.centre_code == 0)
    fio::write(out, "(a,a)", " =>              Centre at: ", frac_trans_1dig(g.centre_coords).trimmed());

  const bool z_lattice = g.lattice_letter == "Z";
  if (z_lattice || full) {
    // lattice_points counts the origin; the record holds at most 12 vectors.
    const int32_t points = clamp_count(g.lattice_points, int32_t(g.lattice_translations.size()));
    if (z_lattice)
      fio::write(out, "(a,i3)", " => Non-conventional Centring vectors:", g.lattice_points);
    else
      fio::write(out, "(a,i3)", " => Centring vectors:", g.lattice_points - 1);
    TwoColumnPage page;
    for (int32_t k = 1; k <= points - 1; ++k) {
      const fio::FStr<16> v = frac_trans_1dig(g.lattice_translations[std::size_t(k)]);
      page.add(fio::line("(a,i2,a,a)", " => Latt(", k, "): ", v.trimmed()));
    }
    for (const std::string& l : page.lines()) fio::write(out, "(a)", l);
  }

  if (full) {
    blank_line(out);
    fio::write(out, "(a)", " => List of all Symmetry Operators and Symmetry Symbols");
    blank_line(out);
    const int32_t m = clamp_count(g.multiplicity, int32_t(g.op_symbols.size()));
    for (int32_t k = 1; k <= m; ++k) {
      const fio::FStr<40>& text = g.op_symbols[std::size_t(k - 1)];
      fio::FStr<100> symbol;
      symmetry_symbol_xyz(text.view(), symbol);
      fio::write(out, "(a,i3,a,a,t50,a,a)", " => SYMM(", k, "): ", text.trimmed(), "Symbol: ", symbol.trimmed());
    }
    if (g.wyckoff.count != 0) write_wyckoff(g.wyckoff, g.hm_symbol.view(), out, false);
    return;
  }

  fio::write(out, "(a)", " => List of S.O. without inversion and lattice centring translations");
  TwoColumnPage page;
  const int32_t n = clamp_count(g.reduced_op_count, int32_t(g.op_symbols.size()));
  for (int32_t k = 1; k <= n; ++k)
    page.add(fio::line("(a,i2,a,a)", " => SYMM(", k, "): ", g.op_symbols[std::size_t(k - 1)].trimmed()));
  for (const std::string& l : page.lines()) fio::write(out, "(a)", fio::trim_view(l));
}

void write_spacegroup(const Space_Group& group) { write_spacegroup(group, std::cout, false); }

void write_wyckoff(const Wyckoff_Set& set, std::string_view symbol) { write_wyckoff(set, symbol, std::cout, false); }

}  // namespace murv
