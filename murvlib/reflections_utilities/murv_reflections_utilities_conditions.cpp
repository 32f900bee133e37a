// Reflection conditions: which rows of the condition catalogue the systematic absences of a
// group obey. A condition holds when every reflection with indices from -6 to 6 that it
// forbids is absent in the group; the reports list every row that holds, implied or not.
#include <functional>
#include <sstream>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/reflections_utilities/murv_reflections_utilities_detail.h"

namespace murv {

namespace {

// Works out a group's reflection conditions by trial: small scanners run the free indices of a
// row, a zone or the whole lattice over a fixed range, ask hkl_absenti about the forbidden
// reflections and report whether all were absent. Each of the three condition functions collects
// the catalogue numbers of the rows that pass and hands them to write_report, which takes the
// texts from the shared reflections_utilities_state. That table must be filled first;
// search_extinctions_iunit does so before it runs the three in turn, and search_extinctions_file
// splits the same report into the caller's lines.
constexpr int32_t index_limit = 6;

// Comparing with zero rather than with 1 keeps the test right for negative indices whichever sign
// the remainder takes.
bool odd(int32_t x) { return fio::mod(x, 2) != 0; }
bool not_multiple(int32_t x, int32_t n) { return fio::mod(x, n) != 0; }

// Counts the tried reflections that the condition forbids and those of them that are absent.
struct Tally {
  int32_t tested = 0, absent = 0;
  void add(const Vec3i& h, const Space_Group& g) {
    ++tested;
    if (hkl_absenti(h, g)) ++absent;
  }
  // Without tested > 0 a condition that forbids nothing in the scanned range would hold for every
  // group.
  bool holds() const { return tested > 0 && tested == absent; }
};

// One free index: tried(a) is the reflection, forbidden(h) whether the condition forbids it.
template <class Tried, class Forbidden>
bool row_holds(const Space_Group& g, Tried tried, Forbidden forbidden) {
  Tally t;
  // With l_odd the 13 values give six tested reflections, l = ±1, ±3 and ±5; one of them present
  // is enough to reject the row. The origin is never tested, since zero passes none of the
  // forbidden tests used here.
  for (int32_t a = -index_limit; a <= index_limit; ++a) {
    const Vec3i h = tried(a);
    if (forbidden(h)) t.add(h, g);
  }
  return t.holds();
}

// The same count over two free indices, 169 pairs. The limit bounds a and b, not the reflection: a
// zone such as (-2a a b) reaches -12 and 12 in its first index.
template <class Tried, class Forbidden>
bool zone_holds(const Space_Group& g, Tried tried, Forbidden forbidden) {
  Tally t;
  for (int32_t a = -index_limit; a <= index_limit; ++a)
    for (int32_t b = -index_limit; b <= index_limit; ++b) {
      const Vec3i h = tried(a, b);
      if (forbidden(h)) t.add(h, g);
    }
  return t.holds();
}

// Three free indices make 2197 trials for each condition, the dearest of the scans, and it does
// not stop at the first reflection found present.
template <class Forbidden>
bool space_holds(const Space_Group& g, Forbidden forbidden) {
  Tally t;
  for (int32_t a = -index_limit; a <= index_limit; ++a)
    for (int32_t b = -index_limit; b <= index_limit; ++b)
      for (int32_t c = -index_limit; c <= index_limit; ++c)
        if (forbidden(Vec3i{a, b, c})) t.add(Vec3i{a, b, c}, g);
  return t.holds();
}

// The closing line is printed only when no row held. The length of the dashed rule is stored, not
// measured, so a changed title needs its number changed too.
struct Family {
  std::string_view title, closing;
  int32_t rule_length;
};
constexpr Family integral_family{" >>> Integral reflections conditions for centred lattices:",
                                  "     =====>>> no general reflection condition", 58};
constexpr Family zonal_family{" >>> Zonal reflections conditions for glide planes:",
                              "     =====>>> no zonal reflection condition", 51};
constexpr Family serial_family{" >>> Serial reflections conditions for screw axes:",
                               "     =====>>> no serial reflection condition", 51};

// Writes a family's report from the rows that held (in row order).
void write_report(std::ostream* unit, const Family& f, const std::vector<int32_t>& rows) {
  // A null unit drops the result: the rows are not returned to the caller in any other way.
  if (!unit) return;
  fio::write_list(*unit, " ");
  fio::write_list(*unit, f.title);
  fio::write_list(*unit, std::string(std::size_t(f.rule_length), '-'));
  fio::write_list(*unit, " ");
  // Rows count from 1 and the text table from 0, so row 7 prints entry 6.
  for (int32_t row : rows)
    fio::write(*unit, "(5x,a,i2,a,a)", "#", row, ": ", reflections_utilities_state.ref_cond_text[std::size_t(row - 1)]);
  if (rows.empty()) fio::write_list(*unit, f.closing);
}

// A prefix match, case included. A stored name shorter than the prefix simply compares unequal.
bool system_is(const Space_Group& g, std::string_view name) {
  return g.crystal_system.view().substr(0, name.size()) == name;
}

// Flags that choose which rows are tried at all. The first four come from the crystal system's
// name, but hex comes from the lattice symbol, so it is independent of them.
struct Systems {
  bool mono, tetra, ortho, cubic, hex;
  explicit Systems(const Space_Group& g)
      : mono(system_is(g, "Monoclinic")),
        tetra(system_is(g, "Tetragonal")),
        ortho(system_is(g, "Orthorhombic")),
        cubic(system_is(g, "Cubic")),
        hex(g.lattice_symbol.view()[0] == 'h') {}
  bool mtoc() const { return mono || tetra || ortho || cubic; }
  bool oc() const { return ortho || cubic; }
  bool tc() const { return tetra || cubic; }
};

// The flag is looked at first, so a row that does not apply costs no scan. Rows are appended,
// which makes the order of the calls the order of the report.
void add_if(std::vector<int32_t>& rows, int32_t row, bool applies, const std::function<bool()>& test) {
  if (applies && test()) rows.push_back(row);
}

// Zonal rows 7-18: the three axial zones 0kl, h0l, hk0 (zero: the component that is 0) with
// their two axial glides, the n glide and the d glide.
void axial_zone_rows(const Space_Group& g, const Systems& sys, int32_t first_row, int zero,
                     std::vector<int32_t>& rows) {
  // For zero = 1 this gives i = 2, j = 0, hence p = 0 and q = 2, the order h, l. The tried lambda
  // puts a in l and b in h, which does not matter because both run over the same range.
  const int i = (zero + 1) % 3, j = (zero + 2) % 3;
  // The free components in the order the texts name them: (0 k l) k, l; (h 0 l) h, l; (h k 0) h, k.
  const int p = std::min(i, j), q = std::max(i, j);
  auto tried = [zero](int32_t a, int32_t b) {
    Vec3i h{};
    h[std::size_t((zero + 1) % 3)] = a;
    h[std::size_t((zero + 2) % 3)] = b;
    return h;
  };
  auto c1 = [p](const Vec3i& h) { return odd(h[std::size_t(p)]); };
  auto c2 = [q](const Vec3i& h) { return odd(h[std::size_t(q)]); };
  auto n = [p, q](const Vec3i& h) { return odd(h[std::size_t(p)] + h[std::size_t(q)]); };
  // (0 2 4) has the sum 6 and is forbidden. An odd sum is never a multiple of 4, so whenever this
  // row holds the n row before it holds and is listed as well.
  auto d = [p, q](const Vec3i& h) { return not_multiple(h[std::size_t(p)] + h[std::size_t(q)], 4); };
  add_if(rows, first_row, sys.mtoc(), [&] { return zone_holds(g, tried, c1); });
  add_if(rows, first_row + 1, sys.mtoc(), [&] { return zone_holds(g, tried, c2); });
  add_if(rows, first_row + 2, sys.mtoc(), [&] { return zone_holds(g, tried, n); });
  add_if(rows, first_row + 3, sys.oc(), [&] { return zone_holds(g, tried, d); });
}

// Shared by the hexagonal, diagonal and serial rows; it reads only the third index, so it fits any
// zone that keeps l there.
constexpr auto l_odd = [](const Vec3i& h) { return odd(h[2]); };

void hexagonal_zone_rows(const Space_Group& g, const Systems& sys, std::vector<int32_t>& rows) {
  using Z = Vec3i;
  // These six rows differ only in the zone scanned; the forbidden test is l odd throughout.
  add_if(rows, 19, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{a, -a, b}; }, l_odd); });
  add_if(rows, 20, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{0, a, b}; }, l_odd); });
  add_if(rows, 21, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{a, 0, b}; }, l_odd); });
  add_if(rows, 22, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{a, a, b}; }, l_odd); });
  add_if(rows, 23, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{-2 * a, a, b}; }, l_odd); });
  add_if(rows, 24, sys.hex, [&] { return zone_holds(g, [](int32_t a, int32_t b) { return Z{a, -2 * a, b}; }, l_odd); });
}

void diagonal_zone_rows(const Space_Group& g, const Systems& sys, std::vector<int32_t>& rows) {
  using Z = Vec3i;
  auto hhl = [](int32_t a, int32_t b) { return Z{a, a, b}; };
  auto hkk = [](int32_t a, int32_t b) { return Z{a, b, b}; };
  auto hkh = [](int32_t a, int32_t b) { return Z{a, b, a}; };
  auto hml = [](int32_t a, int32_t b) { return Z{a, -a, b}; };
  auto hkmk = [](int32_t a, int32_t b) { return Z{a, b, -b}; };
  auto mhkh = [](int32_t a, int32_t b) { return Z{-a, b, a}; };
  auto h_odd = [](const Vec3i& h) { return odd(h[0]); };
  auto k_odd = [](const Vec3i& h) { return odd(h[1]); };
  // (1 1 0) gives 2 and is forbidden, (1 1 2) gives 4 and is not. The test serves (h -h l) as
  // well, since it reads h from the first index only.
  auto d_hhl = [](const Vec3i& h) { return not_multiple(2 * h[0] + h[2], 4); };
  // Also used for (h k -k): changing the sign of k shifts the sum by 4k, which leaves the
  // remainder by 4 unchanged.
  auto d_hkk = [](const Vec3i& h) { return not_multiple(h[0] + 2 * h[1], 4); };
  auto d_hkh = [](const Vec3i& h) { return not_multiple(2 * h[2] + h[1], 4); };
  // Rows 25 to 27 are tried for every system. Rows 28, 32 and 36 repeat the same scans for
  // narrower sets of systems, so a cubic group that passes row 25 also lists row 28.
  add_if(rows, 25, true, [&] { return zone_holds(g, hhl, l_odd); });
  add_if(rows, 26, true, [&] { return zone_holds(g, hkk, h_odd); });
  add_if(rows, 27, true, [&] { return zone_holds(g, hkh, k_odd); });
  add_if(rows, 28, sys.tc(), [&] { return zone_holds(g, hhl, l_odd); });
  add_if(rows, 29, sys.tc(), [&] { return zone_holds(g, hhl, d_hhl); });
  add_if(rows, 30, sys.tc(), [&] { return zone_holds(g, hml, l_odd); });
  add_if(rows, 31, sys.tc(), [&] { return zone_holds(g, hml, d_hhl); });
  add_if(rows, 32, sys.cubic, [&] { return zone_holds(g, hkk, h_odd); });
  add_if(rows, 33, sys.cubic, [&] { return zone_holds(g, hkk, d_hkk); });
  add_if(rows, 34, sys.cubic, [&] { return zone_holds(g, hkmk, h_odd); });
  add_if(rows, 35, sys.cubic, [&] { return zone_holds(g, hkmk, d_hkk); });
  add_if(rows, 36, sys.cubic, [&] { return zone_holds(g, hkh, k_odd); });
  add_if(rows, 37, sys.cubic, [&] { return zone_holds(g, hkh, d_hkh); });
  add_if(rows, 38, sys.cubic, [&] { return zone_holds(g, mhkh, k_odd); });
  add_if(rows, 39, sys.cubic, [&] { return zone_holds(g, mhkh, d_hkh); });
}

// Serial rows of one axis (0 a, 1 b, 2 c) in the cubic, tetragonal and orthorhombic groups.
void axis_rows(const Space_Group& g, int axis, int32_t first_row, bool two_fold, bool four_fold,
               std::vector<int32_t>& rows) {
  auto tried = [axis](int32_t a) {
    Vec3i h{};
    h[std::size_t(axis)] = a;
    return h;
  };
  auto is_odd = [axis](const Vec3i& h) { return odd(h[std::size_t(axis)]); };
  auto not4 = [axis](const Vec3i& h) { return not_multiple(h[std::size_t(axis)], 4); };
  // This row and the next share one test and differ only in the flag, so a cubic group lists both
  // or neither.
  add_if(rows, first_row, two_fold, [&] { return row_holds(g, tried, is_odd); });
  add_if(rows, first_row + 1, four_fold, [&] { return row_holds(g, tried, is_odd); });
  // One scan decides two rows, which therefore appear together. It forbids l = 2 as well as the
  // odd values, so the rows above hold whenever it does.
  if (four_fold && row_holds(g, tried, not4)) {
    rows.push_back(first_row + 2);
    rows.push_back(first_row + 3);
  }
}

// Does not check the lattice itself; the caller must have found sys.hex true.
void hexagonal_axis_rows(const Space_Group& g, std::vector<int32_t>& rows) {
  auto tried = [](int32_t a) { return Vec3i{0, 0, a}; };
  // The prefix takes in both 6/m and 6/mmm.
  const bool six = g.laue_class.view().substr(0, 3) == "6/m";
  if (row_holds(g, tried, l_odd)) rows.push_back(52);
  if (row_holds(g, tried, [](const Vec3i& h) { return not_multiple(h[2], 3); })) {
    rows.insert(rows.end(), {53, 54});
    if (six) rows.insert(rows.end(), {55, 56});
  }
  // Forbids ±1 to ±5, which includes everything the tests for 2 and 3 forbid, so a group that
  // passes lists all of rows 52 to 58.
  if (six && row_holds(g, tried, [](const Vec3i& h) { return not_multiple(h[2], 6); }))
    rows.insert(rows.end(), {57, 58});
}

}  // namespace

// Copies the texts but leaves ref_cond_ready alone; the flag is set by search_extinctions_iunit.
void init_ref_cond() {
  for (std::size_t i = 0; i < detail::ref_cond_rows.size(); ++i)
    reflections_utilities_state.ref_cond_text[i] = detail::ref_cond_rows[i];
}

void integral_conditions(const Space_Group& group, std::ostream* unit) {
  std::vector<int32_t> rows;
  add_if(rows, 1, true, [&] { return space_holds(group, [](const Vec3i& h) { return odd(h[0] + h[1]); }); });
  add_if(rows, 2, true, [&] { return space_holds(group, [](const Vec3i& h) { return odd(h[1] + h[2]); }); });
  add_if(rows, 3, true, [&] { return space_holds(group, [](const Vec3i& h) { return odd(h[0] + h[2]); }); });
  add_if(rows, 4, true, [&] { return space_holds(group, [](const Vec3i& h) { return odd(h[0] + h[1] + h[2]); }); });
  add_if(rows, 5, true, [&] {
    return space_holds(group, [](const Vec3i& h) {
      // Mixed parity is forbidden: (1 1 0) is, (1 1 1) and (2 0 4) are not. A group that passes
      // also lists rows 1 to 3, because an odd sum of two indices means mixed parity; row 4 does
      // not follow, since (1 1 1) has an odd sum.
      const bool all_even = !odd(h[0]) && !odd(h[1]) && !odd(h[2]);
      const bool all_odd = odd(h[0]) && odd(h[1]) && odd(h[2]);
      return !all_even && !all_odd;
    });
  });
  // The signs matter: (1 0 1) gives 0 and is allowed, (0 1 1) gives 2 and is forbidden.
  add_if(rows, 6, true,
         [&] { return space_holds(group, [](const Vec3i& h) { return not_multiple(-h[0] + h[1] + h[2], 3); }); });
  write_report(unit, integral_family, rows);
}

void glide_planes_conditions(const Space_Group& group, std::ostream* unit) {
  const Systems sys(group);
  std::vector<int32_t> rows;
  // Each call owns four consecutive rows, so the first rows step by 4; keep the calls in this
  // order or the report is no longer in row order.
  axial_zone_rows(group, sys, 7, 0, rows);
  axial_zone_rows(group, sys, 11, 1, rows);
  axial_zone_rows(group, sys, 15, 2, rows);
  hexagonal_zone_rows(group, sys, rows);
  diagonal_zone_rows(group, sys, rows);
  write_report(unit, zonal_family, rows);
}

void screw_axis_conditions(const Space_Group& group, std::ostream* unit) {
  const Systems sys(group);
  std::vector<int32_t> rows;
  const bool mtoc = sys.mtoc();
  // Tetragonal groups get only the two-fold row on a and b, as the four-fold flag is cubic alone.
  axis_rows(group, 0, 40, mtoc, sys.cubic, rows);
  axis_rows(group, 1, 44, mtoc, sys.cubic, rows);
  // (0 0 l): the two-fold row for monoclinic, orthorhombic and cubic groups, the four-fold rows
  // for tetragonal and cubic ones.
  {
    auto tried = [](int32_t a) { return Vec3i{0, 0, a}; };
    add_if(rows, 48, sys.mono || sys.ortho || sys.cubic, [&] { return row_holds(group, tried, l_odd); });
    add_if(rows, 49, sys.tc(), [&] { return row_holds(group, tried, l_odd); });
    if (sys.tc() && row_holds(group, tried, [](const Vec3i& h) { return not_multiple(h[2], 4); }))
      rows.insert(rows.end(), {50, 51});
  }
  if (sys.hex) hexagonal_axis_rows(group, rows);
  write_report(unit, serial_family, rows);
}

void search_extinctions_iunit(const Space_Group& group, std::ostream& unit) {
  // The three condition functions read the texts without looking at this flag, so a caller that
  // uses one directly has to fill the table beforehand.
  if (!reflections_utilities_state.ref_cond_ready) {
    init_ref_cond();
    reflections_utilities_state.ref_cond_ready = true;
  }
  integral_conditions(group, &unit);
  glide_planes_conditions(group, &unit);
  screw_axis_conditions(group, &unit);
}

// The reports are gathered in memory, so nothing is written in the working directory and two
// searches never share a file.
void search_extinctions_file(const Space_Group& group, int32_t& n_lines, std::span<const fio::CharSpan> lines) {
  n_lines = 0;
  // Done for the whole array first, so entries the report does not reach keep no earlier text.
  for (const fio::CharSpan& l : lines) l.fill();
  std::ostringstream report;
  search_extinctions_iunit(group, report);
  std::istringstream in(report.str());
  std::string line;
  constexpr std::size_t line_buffer = 132;
  int32_t total = 0;
  while (std::getline(in, line)) {
    ++total;
    // Keeps reading once the array is full so that total counts the lines left out: 40 lines into
    // 30 entries leave n_lines at 30 and report 10.
    if (std::size_t(n_lines) >= lines.size()) continue;
    fio::CharSpan dest = lines[std::size_t(n_lines++)];
    // Text past 132 characters is cut without entering the count of lines left out.
    dest = fio::trim_view(std::string_view(line).substr(0, line_buffer));
  }
  if (total > n_lines)
    err_refl.set("The line array is too short: " + std::to_string(total - n_lines) +
                 " lines of the extinction report are left out");
}

}  // namespace murv
