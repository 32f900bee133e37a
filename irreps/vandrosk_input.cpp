// The input of a job: keyword lines (TITLE, SPGR, GEN, LITTLE_GROUP, KVEC, BASIR, ATOM,
// SUBL), the little group and its irreps at the KVEC line, and the sites with their atoms.
#include <cmath>
#include <span>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_math_general_cells.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "murvlib/murv_symmetry_tables.h"

namespace vdk {

namespace {

// Writes the lines of an input fault to the listing and the console, then stops.
[[noreturn]] void line_stop(Vandrosk_State& vs, std::string_view message, std::size_t line_index) {
  const std::string where = fio::line("(a,i6,a)", " => Please check your input file at line: ", int32_t(line_index + 1), " !");
  const std::string file = " => Input file: " + vs.input_name;
  for (std::ostream* o : {vs.bsr, vs.con}) {
    *o << message << '\n' << file << '\n' << where << '\n';
  }
  vs.file_named = true;
  throw fio::ProgramStop("");
}

// Stops the run at a number of the input that is not finite: " => file, line N: why". Any
// finite coordinate, component of k and modulus or phase of a LITTLE_GROUP matrix is taken.
void check_numbers(Vandrosk_State& vs, std::span<const float> v, std::string_view what, std::size_t line_index) {
  for (const float x : v) {
    const std::string why = murv::number_fault(what, x);
    if (why.empty()) continue;
    const std::string m = murv::file_line_refusal(vs.input_name, int64_t(line_index + 1), why);
    for (std::ostream* o : {vs.bsr, vs.con}) *o << m << '\n';
    vs.file_named = true;
    throw fio::ProgramStop("");
  }
}

// Takes what follows the first keyword_length characters, without blanks at either end. The length
// is clamped to the line, so a line that holds just its keyword gives an empty value instead of an
// out-of-range substr.
std::string value_after_keyword(std::string_view line, std::size_t keyword_length) {
  return fio::trim(fio::adjustl(line.substr(std::min(keyword_length, line.size()))));
}

// Offers GETNUM a buffer of room numbers and resizes it to the count reported, a negative count
// becoming an empty vector. Callers must therefore compare the size with what they need before
// they index it.
std::vector<float> numbers_of(std::string_view text, int32_t room) {
  std::vector<float> v(std::size_t(room), 0.0f);
  std::vector<int32_t> iv(std::size_t(room), 0);
  int32_t n = 0;
  murv::GETNUM(text, v, iv, n);
  v.resize(std::size_t(std::max(n, 0)));
  return v;
}

void write_start(Vandrosk_State& vs) {
  const std::string version = "   +++ PROGRAM:Vandrosk (Version 4.10, November 2012)+++";
  const std::string plus = "   " + std::string(version.size() - 3, '+');
  *vs.bsr << '\n';
  fio::write(*vs.bsr, "(/,a)", plus);
  fio::write(*vs.bsr, "(a)", version);
  fio::write(*vs.bsr, "(a,/)", plus);
  for (std::string_view s : {"  The calculation of the IRREPS of the little group is based in ",
                             "  Zak's procedure: a chain of normal subgroups of G_k of index 2 or 3, each step",
                             "  extending or inducing the irreps of the subgroup before it (small representations).",
                             "  The program is built on the crystallographic library Murvlib.",
                             "  Vandrosk, version 4.10 (November 2012), of the Korvalin Suite."})
    fio::write(*vs.bsr, "(a)", s);
  *vs.bsr << '\n';
}

// A symbol for which get_generators succeeds brings its own generators and clears gen_keyword, so
// it replaces an earlier GEN line. When the lookup fails, the symbol is still stored and the
// generators given before it stay; a GEN line that comes later sets gen_keyword again and wins in
// read_kvec.
void read_spgr(Vandrosk_State& vs, std::string_view value) {
  Repr_Analysis_Job& j = vs.job;
  j.spg_symbol = value;
  fio::write(*vs.bsr, "(a,a)", " => Symbol of the space group: ", j.spg_symbol.trimmed());
  fio::FStr<120> gens;
  murv::get_generators(j.spg_symbol.view(), gens);
  if (!murv::tables_error().failed) {
    j.generators = gens;
    fio::write(*vs.bsr, "(3a)", " => The given space group ", j.spg_symbol.trimmed(), " is standard, IT generators will be used ");
    fio::write(*vs.bsr, "(a,a)", " => List of space group generators: ", j.generators.trimmed());
    j.generators_given = true;
    j.standard_symbol = true;
    j.gen_keyword = false;
  }
  j.symbol_given = true;
}

// The LITTLE_GROUP block: counts on its line, then per operator its x,y,z line and the
// moduli (and phases, for a negative dimension) of each irrep's matrix.
void read_little_group(Vandrosk_State& vs, std::size_t at) {
  Repr_Analysis_Job& j = vs.job;
  const std::vector<fio::FStr<130>>& lines = j.lines;
  const std::vector<float> head = numbers_of(lines[at].view().substr(12), 27);
  if (head.size() < 2) line_stop(vs, " => Error reading the numbers of the LITTLE_GROUP line", at);
  // A line "LITTLE_GROUP 4 2 1 -2" gives order 4 and two irreps, the first of dimension 1 with
  // moduli alone, the second of dimension 2 with moduli and phases.
  const int32_t order = int32_t(head[0]), nir = int32_t(head[1]);
  if (order < 1 || order > max_gk || nir < 1 || nir > max_irreps || int32_t(head.size()) < 2 + nir)
    line_stop(vs, " => The LITTLE_GROUP line needs 1 to 48 operators, 1 to 24 irreps and their dimensions", at);
  Little_Group_Record& gk = vs.gk;
  Irreps_Record& ir = vs.irreps;
  for (int32_t r = 0; r < nir; ++r) {
    const int32_t d = int32_t(head[std::size_t(2 + r)]);
    if (d == 0 || std::abs(d) > max_irrep_dim) line_stop(vs, " => The dimension of an irrep of LITTLE_GROUP must be 1 to 6", at);
    ir.irrep_dim[std::size_t(r)] = std::abs(d);
    j.phased[std::size_t(r)] = d < 0;
  }
  gk.gk_order = order;
  ir.n_irreps = nir;
  std::size_t i = at;
  auto next_line = [&]() -> std::string_view {
    if (++i >= lines.size()) line_stop(vs, " => The LITTLE_GROUP block ends before its last line", lines.size() - 1);
    return lines[i].view();
  };
  // One operator uses its x,y,z line and then one line per irrep, two if the irrep is phased. With
  // dimensions 1 and -2 that is 1 + 1 + 2 = 4 lines, or 16 for four operators.
  for (int32_t e = 1; e <= order; ++e) {
    const std::size_t el = std::size_t(e - 1);
    gk.gk_label[el] = fio::line("(a,i2,a)", "SYMM_K(", e, ")");
    const std::string op = fio::cut_pad(fio::adjustl(next_line().substr(9)), 20);
    murv::read_xsym(op, 1, gk.gk_rotation[el], gk.gk_translation[el]);
    if (murv::symmetry_error.failed) {
      *vs.con << " => Error reading " << fio::trim_view(lines[i].view()) << '\n';
      line_stop(vs, " => Error reading " + fio::trim(lines[i].view()), i);
    }
    for (int32_t r = 1; r <= nir; ++r) {
      const int32_t d = ir.irrep_dim[std::size_t(r - 1)];
      for (int pass = 0; pass < (j.phased[std::size_t(r - 1)] ? 2 : 1); ++pass) {
        const std::vector<float> v = numbers_of(next_line().substr(9), d * d + 1);
        if (int32_t(v.size()) < d * d) line_stop(vs, " => Error reading " + fio::trim(lines[i].view()), i);
        check_numbers(vs, std::span(v).first(std::size_t(d * d)), pass == 0 ? "a modulus of an irrep matrix" : "a phase of an irrep matrix", i);
        // The line lists a matrix column by column, as the third index runs fastest. For d = 2 the
        // four numbers go to (1,1), (2,1), (1,2) and (2,2).
        for (int32_t q = 0; q < d * d; ++q) {
          float& target = pass == 0 ? ir.irrep_modulus(e, r, q % d + 1, q / d + 1) : ir.irrep_phase(e, r, q % d + 1, q / d + 1);
          target = v[std::size_t(q)];
        }
      }
    }
  }
  // read_kvec tests this flag, so the block must stand before KVEC for its matrices to be listed
  // in place of calculated ones.
  j.read_irreps = true;
}

// The three components of k, snapped to the nearest simple fraction within 0.001.
void snap_k(murv::Vec3f& k) {
  // Neighbouring values are at least 1/24 apart, so a component can match no more than one of them
  // within 0.001. Zero and whole numbers are not in the list and stay as read.
  static constexpr std::array<double, 11> fractions{1.0 / 2, 1.0 / 3, 2.0 / 3, 1.0 / 4, 3.0 / 4, 1.0 / 6,
                                                    5.0 / 6, 1.0 / 8, 3.0 / 8, 5.0 / 8, 7.0 / 8};
  for (float& c : k)
    for (double f : fractions)
      if (std::abs(std::abs(double(c)) - f) <= 0.001) {
        // The match is made on the absolute value and the sign is put back: -0.3334 becomes -1/3,
        // and 0.3334 becomes 1/3.
        c = float(c < 0.0f ? -f : f);
        break;
      }
}

// Fixes the propagation vector and builds what depends on it: the little group with its irreps,
// their listing and the k group. Space group lines, and a LITTLE_GROUP block if there is one, must
// come earlier; ATOM and SUBL lines must come later.
void read_kvec(Vandrosk_State& vs, std::string_view value, std::size_t at) {
  Repr_Analysis_Job& j = vs.job;
  murv::Vec3f k{};
  const fio::Status st = fio::read_list(value, k[0], k[1], k[2]);
  if (!st.ok()) line_stop(vs, " => Error reading the propagation vector of the KVEC line", at);
  check_numbers(vs, k, "a component of the propagation vector", at);
  snap_k(k);
  j.k = k;
  const std::string t = fio::trim(j.lines[at].view());
  j.bz_label = t.size() >= 2 ? t.substr(t.size() - 2) : t;
  fio::write(*vs.bsr, "(a,3f8.4,/,a,a2)", " => Propagation vector: ", k[0], k[1], k[2], " => BZ-point labelled as ",
             j.bz_label.sub_view(1, 2));
  if (!j.symbol_given && !j.generators_given) {
    const std::string m = " => No information on space group is given, please provide SPGR/GEN before KVEC !";
    *vs.bsr << m << '\n';
    *vs.con << m << '\n';
    throw fio::ProgramStop("");
  }
  // Irreps read earlier take precedence. Otherwise GEN generators are used first, then a standard
  // symbol, which is also passed as a string pointer, and last a symbol that get_generators did
  // not know.
  if (j.read_irreps) {
    fio::write(*vs.bsr, "(a)", " => The representations of Gk are read from the input file ");
    List_Read_Little_Group(vs, *vs.bsr, k, j.bz_label.view(), j.spg_symbol.view(), j.lines);
  } else {
    fio::write(*vs.bsr, "(a)", " => The representations of Gk will be calculated ");
    if (j.gen_keyword) {
      Little_Group_Irreps(vs, *vs.bsr, k, j.bz_label.view(), j.generators.view(), true, nullptr);
    } else if (j.standard_symbol) {
      const std::string sym = j.spg_symbol.str();
      Little_Group_Irreps(vs, *vs.bsr, k, j.bz_label.view(), j.spg_symbol.view(), false, &sym);
    } else {
      Little_Group_Irreps(vs, *vs.bsr, k, j.bz_label.view(), j.spg_symbol.view(), false, nullptr);
    }
  }
  // This has to follow the branches above, which set up the group; the site functions hand the
  // letter to lattice_trans when they compare atoms.
  j.lattice = j.group.lattice_letter.view()[0];
  for (Site& s : j.sites) {
    s.op_text.fill(fio::FStr<60>());
    s.op_xyz.fill(fio::FStr<60>());
  }
  // Write_Irreps also changes the record: it moves the translations into [0,1), corrects the
  // phases and fills gk_xyz. The atoms are expanded with those reduced operators, so this must be
  // done before kvec_given lets ATOM and SUBL lines through.
  Write_Irreps(vs);
  fio::write(*vs.bsr, "(/,/,a)", " => Alternative evaluation of the propagation vector group. ");
  fio::write(*vs.bsr, "(a)", "    The ordering of the symmetry operators may be different ");
  fio::write(*vs.bsr, "(a)", "    than the sequence numbering given above                 ");
  fio::write(*vs.bsr, "(a)", "    --------------------------------------------------------");
  murv::Build_K_Group(k, j.group, j.kgroup);
  murv::Write_K_Group(j.kgroup, vs.bsr);
  j.kvec_given = true;
}

std::string atom_name(std::string_view label, int32_t n) {
  return fio::trim(label) + "_" + (n <= 9 ? fio::line("(i1)", n) : fio::line("(i2)", n));
}

std::string xyz_packed(const fio::Mat3i& r, const murv::Vec3f& t) {
  fio::FStr<60> s;
  murv::get_symsymbi(r, t, s);
  return fio::trim(murv::pack_string(s.view()));
}

// Claims the next site number. The count goes up even past max_sites and is printed that way
// later, so a caller must look at overflow before it uses n_sites to index sites.
void new_site_or_overflow(Vandrosk_State& vs, bool& overflow) {
  Repr_Analysis_Job& j = vs.job;
  ++j.n_sites;
  overflow = j.n_sites > max_sites;
  if (overflow) j.too_many_sites = true;
}

// Turns one ATOM line into one or more sites: the operators of the k group may divide the atom's
// orbit into parts that they do not mix, and each part becomes a site of its own.
void read_atom(Vandrosk_State& vs, std::string_view rest_of_line, std::size_t at) {
  Repr_Analysis_Job& j = vs.job;
  if (!j.kvec_given) line_stop(vs, " => The ATOM lines must follow the KVEC line", at);
  std::string rest(rest_of_line);
  fio::FStr<5> label;
  fio::FStr<20> skipped;
  murv::cutst(rest, nullptr, label);
  murv::cutst(rest, nullptr, skipped);
  const std::vector<float> v = numbers_of(rest, 25);
  if (v.size() < 3) line_stop(vs, " => Error reading the position of the ATOM line", at);
  check_numbers(vs, std::span(v).first(3), "a coordinate of the atom", at);
  murv::Vec3f x{v[0], v[1], v[2]};
  // With cell 0 the start point is moved into the cell, in keeping with Expand_Site_Orbit, which
  // then stores reduced images. BASIR sets this flag, so it has to come before the ATOM lines it
  // is meant for.
  if (j.cell == 0) x = murv::modulo_lat(x);
  std::array<murv::Vec3f, 192> orbit{};
  std::array<int32_t, 192> sub{};
  std::vector<int32_t> ops(std::size_t(j.kgroup.gk_count) + 1, 0);
  for (int32_t i = 1; i <= j.kgroup.gk_count; ++i) ops[std::size_t(i - 1)] = j.kgroup.gk_ops(i);
  int32_t count = 0;
  murv::get_suborbits(x, j.group, ops, count, orbit, sub);
  int32_t ns = 0;
  std::array<int32_t, 193> first{};
  // Remembers where each suborbit number first appears: sub = 1,1,2,2 gives ns = 2, first[1] = 0
  // and first[2] = 2. Numbers start at 1, so first[0] is not used.
  for (int32_t p = 0; p < count; ++p)
    if (sub[std::size_t(p)] > ns) ns = sub[std::size_t(p)], first[std::size_t(ns)] = p;
  std::string lab = label.trim();
  if (ns >= 2) {
    j.split_messages.push_back(fio::line("(a,i2,a)", "   -> The atom site: " + fio::cut_pad(lab, 5) + " is split in ", ns, " orbits"));
    // A split site is numbered by a last digit: Fe becomes Fe1 here, and the loop below overwrites
    // that digit to give Fe2, Fe3 and so on.
    lab = fio::trim(fio::cut_pad(lab + "1", 5));
  }
  bool overflow = false;
  new_site_or_overflow(vs, overflow);
  if (overflow) return;
  Expand_Site_Orbit(vs, j.cell, lab, x, j.n_sites);
  for (int32_t m = 2; m <= ns; ++m) {
    new_site_or_overflow(vs, overflow);
    if (overflow) break;
    lab.back() = char('0' + m % 10);
    Expand_Site_Orbit(vs, j.cell, lab, orbit[std::size_t(first[std::size_t(m)])], j.n_sites);
  }
  j.atoms_given = true;
}

// Finds for each listed atom an operator of G_k that carries the first atom onto it up to a
// lattice translation. Operators are tried in order, one can serve a single atom, and the search
// ends once left reaches 0.
void match_sublattice(Vandrosk_State& vs, int32_t site, int32_t na) {
  Repr_Analysis_Job& j = vs.job;
  const Little_Group_Record& gk = vs.gk;
  Site& s = j.sites[std::size_t(site - 1)];
  const std::string lat(1, j.lattice);
  std::vector<bool> matched(std::size_t(na), false);
  int32_t left = na;
  for (int32_t m = 1; m <= gk.gk_order && left > 0; ++m) {
    const murv::Vec3f y = gk.gk_rotation[std::size_t(m - 1)] * s.pos[0] + gk.gk_translation[std::size_t(m - 1)];
    for (int32_t i = 0; i < na; ++i) {
      const murv::Vec3f d = s.pos[std::size_t(i)] - y;
      if (matched[std::size_t(i)] || !murv::lattice_trans(d, lat)) continue;
      matched[std::size_t(i)] = true;
      --left;
      const std::array<float, 3> dv{d[0], d[1], d[2]};
      s.op_text[std::size_t(i)] = "(" + gk.gk_xyz[std::size_t(m - 1)].trim() + ") + " + murv::frac_trans_1dig(dv).trim();
      // d is added to the translation so that the stored operator lands on the listed position
      // itself: an image at 0.75 and an atom at 1.75 give d = 1.
      s.op_xyz[std::size_t(i)] = xyz_packed(gk.gk_rotation[std::size_t(m - 1)], gk.gk_translation[std::size_t(m - 1)] + d);
      break;
    }
  }
  if (left == 0) return;
  fio::write(*vs.bsr, "(/,/,a,i2)", " Fatal error: analysis for site ", site);
  for (int32_t i = 0; i < na; ++i) {
    if (matched[std::size_t(i)]) continue;
    *vs.bsr << fio::line("(2(a,3f8.4),a)", " => The atom at (", s.pos[std::size_t(i)],
                         ") does not belong to the same sublattice as that of (", s.pos[0], ")")
            << '\n';
  }
  *vs.con << " => The program has finished with errors!\n";
  throw fio::ProgramStop("");
}

// The part of an atom line after SUBL that holds the atom's three coordinates. The line's
// layout gives the label the first four columns and the coordinates the rest, and so it is
// read (a label of four characters may touch its x: "Fe_10.1 0.2 0.3"). A first word that
// runs on past column 4 and is followed by three numbers is a longer label ("Fe2_1 0.1 0.2
// 0.3"): read from column 5, its tail would be taken for x and the last number dropped, so
// the coordinates are the numbers after it. The first word ends at a value separator of the
// free format (blank, TAB, comma or semicolon); one comma or semicolon after it is skipped.
std::string_view sublattice_coordinates_text(std::string_view line) {
  constexpr std::size_t label_columns = 4;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto separator = [&](char c) { return blank(c) || c == ',' || c == ';'; };
  const std::string_view columns = line.substr(std::min(label_columns, line.size()));
  std::size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !separator(line[end])) ++end;
  if (start >= label_columns || end <= label_columns) return columns;
  std::size_t next = end;
  while (next < line.size() && blank(line[next])) ++next;
  if (next < line.size() && (line[next] == ',' || line[next] == ';')) ++next;
  const std::string_view after_label = line.substr(next);
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // The trial read settles it. In "Fe_10.1 0.2 0.3" the word ends at column 7 and two numbers
  // follow, so the read of three fails and the text from column 5 is returned.
  return fio::read_list(after_label, x, y, z).ok() ? after_label : columns;
}

// A SUBL line names a site and its number of atoms, and the atoms follow on the next na lines.
// Their positions are kept as written, not moved into the cell, and match_sublattice then supplies
// the operators.
void read_subl(Vandrosk_State& vs, std::string_view rest_of_line, std::size_t at) {
  Repr_Analysis_Job& j = vs.job;
  if (!j.kvec_given) line_stop(vs, " => The SUBL lines must follow the KVEC line", at);
  std::string rest(rest_of_line);
  fio::FStr<5> label;
  murv::cutst(rest, nullptr, label);
  const std::vector<float> v = numbers_of(rest, 3);
  const int32_t na = v.empty() ? 0 : int32_t(v[0]);
  if (na < 1 || na > max_site_atoms) line_stop(vs, " => The number of atoms of a SUBL site must be 1 to 48", at);
  bool overflow = false;
  new_site_or_overflow(vs, overflow);
  if (overflow) return;
  Site& s = j.sites[std::size_t(j.n_sites - 1)];
  s.atom_count = na;
  for (int32_t i = 1; i <= na; ++i) {
    const std::size_t li = at + std::size_t(i);
    murv::Vec3f x{};
    const fio::Status st = li < j.lines.size()
                               ? fio::read_list(sublattice_coordinates_text(j.lines[li].view()), x[0], x[1], x[2])
                               : fio::Status{-1, ""};
    if (!st.ok()) {
      *vs.bsr << "  ERROR! -> exception occurred when reading sublattice positions \n";
      line_stop(vs, " => Error reading a sublattice position of the SUBL site " + label.trim(), std::min(li, j.lines.size() - 1));
    }
    check_numbers(vs, x, "a coordinate of the sublattice atom", li);
    s.name[std::size_t(i - 1)] = atom_name(label.view(), i);
    s.pos[std::size_t(i - 1)] = x;
  }
  match_sublattice(vs, j.n_sites, na);
  j.atoms_given = true;
}

void write_atoms_data(Vandrosk_State& vs) {
  Repr_Analysis_Job& j = vs.job;
  fio::write(*vs.bsr, "(/,/,a)", "      DATA ABOUT ATOMS ");
  fio::write(*vs.bsr, "(a,/)", "      ================ ");
  for (const std::string& m : j.split_messages) *vs.bsr << m << '\n';
  if (!j.split_messages.empty()) *vs.bsr << "   -> The total number of sites has been increased consequently\n";
  fio::write(*vs.bsr, "(/,a,i5)", " => No. of sites:", j.n_sites);
  // n_sites now exceeds the sites that were stored, so the loop below must not run; atoms_given is
  // cleared as well, even if earlier atoms had set it.
  if (j.too_many_sites) {
    *vs.bsr << " \n => Too many sites! Diminish the input number of atoms!\n";
    fio::write(*vs.bsr, "(a,i3)", " => The number of sites is limited to: ", max_sites);
    j.atoms_given = false;
    return;
  }
  if (!j.basir_given) *vs.bsr << "\n => Warning no BASIR keyword given ... default calculation for polar vectors\n";
  *vs.bsr << (j.polar == 1 ? "\n => Calculation for polar vectors\n" : "\n => Calculation for axial vectors\n");
  *vs.bsr << "\n => List of atoms within a primitive unit cell: \n";
  for (int32_t s = 1; s <= j.n_sites; ++s) {
    const Site& st = j.sites[std::size_t(s - 1)];
    fio::write(*vs.bsr, "(a,i2)", "                 X       Y       Z           for site: ", s);
    for (int32_t a = 0; a < st.atom_count; ++a)
      fio::write(*vs.bsr, "(a,a8,a,3f8.4,2a)", " -> ", st.name[std::size_t(a)], ": ", st.pos[std::size_t(a)], "  : ",
                 st.op_text[std::size_t(a)]);
  }
}

}  // namespace

// Applies the operators of G_k to x and keeps the images that are not lattice-equivalent to one
// already kept. Needs j.lattice and the gk_xyz texts, which read_kvec prepares, and a site number
// from 1 to max_sites.
void Expand_Site_Orbit(Vandrosk_State& vs, int32_t cell_flag, std::string_view label, const murv::Vec3f& x, int32_t site) {
  const Little_Group_Record& gk = vs.gk;
  const Repr_Analysis_Job& j = vs.job;
  Site& s = vs.job.sites[std::size_t(site - 1)];
  const std::string lat(1, j.lattice);
  s.atom_count = 1;
  s.pos[0] = x;
  s.name[0] = atom_name(label, 1);
  s.op_text[0] = "(" + gk.gk_xyz[0].trim() + ")";
  s.op_xyz[0] = fio::trim(murv::pack_string(gk.gk_xyz[0].view()));
  for (int32_t w = 2; w <= gk.gk_order; ++w) {
    const std::size_t e = std::size_t(w - 1);
    const murv::Vec3f y = gk.gk_rotation[e] * x + gk.gk_translation[e];
    murv::Vec3f yp = y, L{};
    // L gathers the shift, so that yp = y + L holds throughout. A component -0.25 becomes 0.75 and
    // adds 1 to L.
    for (std::size_t c = 0; c < 3; ++c) L[c] += murv::whole_steps_into_cell(yp[c]);
    // For a centred lattice one centring vector is taken off if no component turns negative: with
    // (1/2,1/2,1/2), the point (0.75,0.5,0.6) becomes (0.25,0,0.1). The first vector that fits is
    // used and L is lowered by it.
    if (j.lattice != 'P')
      for (int32_t c = 1; c < j.group.lattice_points; ++c) {
        const murv::Vec3f& cv = j.group.lattice_translations[std::size_t(c)];
        const murv::Vec3f t = yp - cv;
        if (t[0] >= 0.0f && t[1] >= 0.0f && t[2] >= 0.0f) {
          yp = t;
          L = L - cv;
          break;
        }
      }
    bool known = false;
    // The comparison uses yp, which differs from y by a lattice translation, so the result is the
    // same whether y or yp is stored below.
    for (int32_t a = 0; a < s.atom_count && !known; ++a) known = murv::lattice_trans(yp - s.pos[std::size_t(a)], lat);
    if (known) continue;
    if (s.atom_count >= max_site_atoms) throw fio::ProgramStop(" => More than 48 atoms in a site!");
    const std::size_t n = std::size_t(s.atom_count++);
    s.name[n] = atom_name(label, int32_t(n + 1));
    // Flag 1 keeps the image where the operator puts it; otherwise the reduced point is stored and
    // L is added to the operator, so text and position still agree.
    if (cell_flag == 1) {
      s.pos[n] = y;
      s.op_text[n] = "(" + gk.gk_xyz[e].trim() + ")";
      s.op_xyz[n] = xyz_packed(gk.gk_rotation[e], gk.gk_translation[e]);
    } else {
      s.pos[n] = yp;
      const std::array<float, 3> lv{L[0], L[1], L[2]};
      s.op_text[n] = "(" + gk.gk_xyz[e].trim() + ") + " + murv::frac_trans_1dig(lv).trim();
      s.op_xyz[n] = xyz_packed(gk.gk_rotation[e], gk.gk_translation[e] + L);
    }
  }
}

// Works through the input once, in file order, and each keyword acts as soon as it is met. Order
// therefore matters: SPGR or GEN, then KVEC, then ATOM and SUBL; atoms are reported after the last
// line.
void Irreps_Driver(Vandrosk_State& vs, const std::vector<std::string>& file_lines) {
  Repr_Analysis_Job& j = vs.job;
  write_start(vs);
  for (const std::string& l : file_lines) j.lines.emplace_back(l);
  murv::set_epsg(0.001f);
  for (std::size_t i = 0; i < j.lines.size(); ++i) {
    const std::string_view line = j.lines[i].view();
    // A keyword must start in the first column, since a line with a leading blank is passed over
    // like a comment.
    if (line.empty() || line[0] == '!' || line[0] == '#' || line[0] == ' ') continue;
    const std::size_t blank = std::min(line.find(' '), line.size());
    const std::string key = fio::upper(line.substr(0, std::min<std::size_t>(blank, 12)));
    const std::string value = value_after_keyword(line, blank);
    if (key == "TITLE") {
      j.title = value;
      fio::write(*vs.bsr, "(a,a)", " => Title:", j.title.trimmed());
    } else if (key == "SPGR") {
      read_spgr(vs, value);
    } else if (key == "GEN") {
      j.generators = value;
      fio::write(*vs.bsr, "(a,a)", " => List of space group generators: ", j.generators.trimmed());
      j.generators_given = j.gen_keyword = true;
    } else if (key == "LITTLE_GROUP") {
      // The loop index is not moved past the block, so its lines come round again here; they are
      // ignored as long as their first word is no keyword. The same holds for the atoms under
      // SUBL.
      read_little_group(vs, i);
    } else if (key == "KVEC") {
      read_kvec(vs, value, i);
    } else if (key == "BASIR") {
      const std::string up = fio::upper(line);
      if (up.find("AXI") != std::string::npos) j.polar = 0;
      if (up.find("CEL") != std::string::npos) j.cell = 0;
      j.basir_given = true;
    } else if (key == "ATOM") {
      read_atom(vs, line.substr(blank), i);
    } else if (key == "SUBL") {
      read_subl(vs, line.substr(blank), i);
    }
  }
  // too_many_sites is tested too, because read_atom and read_subl can return on an overflow
  // without setting atoms_given.
  if (j.atoms_given || j.too_many_sites) write_atoms_data(vs);
}

}  // namespace vdk
