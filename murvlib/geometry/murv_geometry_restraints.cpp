// The restraints file: every distinct distance in the control-file restraint layout and as
// DFIX lines, and the angles at the neighbours of every atom in the control-file layout and as
// AFIX lines, for a user who edits restraints by hand.
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"

namespace murv::geo {

namespace {

// Turns bond and angle records into restraint lines in two layouts. open must come first, since it
// sets the group and the operator numbers that the other methods look up. Distance lines wait in
// help_ and dfix_ until close, while the control-file angle lines go straight to the stream and
// only their AFIX counterparts wait in afix_. close writes the waiting lists, adds what was
// dropped for lack of room, and commits the file.
constexpr std::string_view header_lines[] = {
    " FILE with lines for soft distance and angle constraints (restraints).",
    " It is intended to help editing PCR files with restraints by pasting, ",
    " after correcting the values as wished, to the appropriate lines.  ",
    " Lines with repeated identical distances have been excluded because symmetry ",
    " already force a hard constraint.",
    " Accidental coincidences have also been excluded, check that in list of distances! ",
};

std::string trimmed(std::string_view s) { return fio::trim(s); }

}  // namespace

void Restraints_Writer::open(std::string_view file_name, const Space_Group& group) {
  // Only the address is kept, so the group must outlive the writer's use of it.
  group_ = &group;
  // A blank name selects the default file.
  const std::string name = fio::trim(file_name).empty() ? std::string(default_restraints_file) : fio::trim(file_name);
  file_.open(name);
  std::ostream& out = file_.stream();
  for (std::string_view l : header_lines) fio::write(out, "(a)", l);
  fio::write(out, "(/,a)", " Warning! ");
  fio::write(out, "(a,/,a,/)", " Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!");
  const bool hexagonal = group.hexagonal_axes;
  itnum_.assign(std::size_t(std::max(group.multiplicity, 0)), 0);
  // Looked up once per operator, as every output line needs the number; hexagonal axes search
  // entries 25 to 36, other axes 1 to 24.
  for (int32_t k = 1; k <= group.multiplicity; ++k)
    searchop(group.ops[std::size_t(k - 1)].rotation, hexagonal ? 25 : 1, hexagonal ? 36 : 24, itnum_[std::size_t(k - 1)]);
  help_.clear();
  dfix_.clear();
  afix_.clear();
  dropped_distances_ = dropped_angles_ = 0;
}

// Adds the operator's own translation to the lattice translation: (0.5, 0, 0.5) with tn (1, 0, -1)
// gives (1.5, 0, -0.5). op counts from 1.
Vec3f Restraints_Writer::total_translation(int32_t op, const Vec3f& tn) const {
  return tn + group_->ops[std::size_t(op - 1)].translation;
}

std::string Restraints_Writer::symmetry_code(int32_t op, const Vec3f& tn) const {
  fio::FStr<8> code;
  write_symtrans_code(op, tn, code);
  return code.trim();
}

// Lines are compared as formatted text, so two distances that agree to the four printed decimals
// are one.
void Restraints_Writer::distance(const Bond_Data& b, const Atom_Site_List& atoms) {
  const fio::FStr<10>& li = atoms.atom(b.i).label;
  const fio::FStr<10>& lj = atoms.atom(b.j).label;
  const Vec3f T = total_translation(b.op, b.tn);
  fio::FStr<132> help;
  // The labels land in columns 1-4 and 7-10, and the distance and deviation from column 51. The
  // comparison below cuts the line at these columns, so format and column numbers must change
  // together.
  fio::write_into(help, "(A4,2X,A4,I5,3F10.5,5X,2F7.4)", li.view(), lj.view(), itnum_[std::size_t(b.op - 1)], T[0], T[1],
                  T[2], b.d, b.sigma);
  // The same two labels (in either order) with the same distance and deviation as written.
  auto repeats = [&](const fio::FStr<132>& s) {
    const bool same = (help.sub_view(1, 4) == s.sub_view(1, 4) && help.sub_view(7, 10) == s.sub_view(7, 10)) ||
                      (help.sub_view(1, 4) == s.sub_view(7, 10) && help.sub_view(7, 10) == s.sub_view(1, 4));
    // Columns 11 to 50, with the operator number and translation, are left out: the same bond
    // reached through another operator is a repeat.
    return same && help.sub_view(51, 132) == s.sub_view(51, 132);
  };
  for (auto it = help_.rbegin(); it != help_.rend(); ++it)
    if (repeats(*it)) return;
  // Comes after the repeat test, so dropped_distances_ counts new distances and not repeats.
  if (int32_t(help_.size()) >= line_capacity) {
    ++dropped_distances_;
    return;
  }
  // Trailing blanks are trimmed first so that the symmetry code joins directly onto the second
  // label.
  const std::string dfix = fio::trim(fio::line("(A,2F9.5,A)", "DFIX ", b.d, b.sigma,
                                               "  " + trimmed(li.view()) + "  " + trimmed(lj.view()))) +
                           symmetry_code(b.op, b.tn);
  // Both lists grow together, which lets close use one count for the two.
  help_.push_back(help);
  dfix_.push_back(fio::FStr<132>(dfix));
}

void Restraints_Writer::angle_heading(std::string_view label) {
  fio::write(file_.stream(), "(a,a)", "=> Help for possible angle restraints around atom ", fio::cut_pad(label, 10));
}

// Reads the neighbour row of atom a.i from coord_info, so that row must still be the one the angle
// was computed from.
void Restraints_Writer::angle(const Angle_Data& a, const Atom_Site_List& atoms) {
  const Coord_Info& ci = coord_info;
  const int32_t on = ci.Neigh_Op(a.i, a.n), om = ci.Neigh_Op(a.i, a.m);
  const Vec3f tnn{ci.Neigh_Trans(1, a.i, a.n), ci.Neigh_Trans(2, a.i, a.n), ci.Neigh_Trans(3, a.i, a.n)};
  const Vec3f tnm{ci.Neigh_Trans(1, a.i, a.m), ci.Neigh_Trans(2, a.i, a.m), ci.Neigh_Trans(3, a.i, a.m)};
  const Vec3f Tn = total_translation(on, tnn), Tm = total_translation(om, tnm);
  const fio::FStr<10>& li = atoms.atom(a.i).label;
  const fio::FStr<5> nn = display_name(atoms.atom(ci.Neigh_Index(a.i, a.n)).label.view());
  const fio::FStr<5> nm = display_name(atoms.atom(ci.Neigh_Index(a.i, a.m)).label.view());
  constexpr std::string_view help_format = "(3(A4,1X),I3,I4,1X,3F8.4,1X,3F8.4,2F7.2)";
  std::ostream& out = file_.stream();
  // The atom at the corner stands in the middle: this line gives the angle at neighbour n, and the
  // next one, with all pairs swapped, the angle at m.
  fio::write(out, help_format, li.view(), nn.view(), nm.view(), itnum_[std::size_t(on - 1)], itnum_[std::size_t(om - 1)],
             Tn[0], Tn[1], Tn[2], Tm[0], Tm[1], Tm[2], a.at_n, a.s_n);
  fio::write(out, help_format, li.view(), nm.view(), nn.view(), itnum_[std::size_t(om - 1)], itnum_[std::size_t(on - 1)],
             Tm[0], Tm[1], Tm[2], Tn[0], Tn[1], Tn[2], a.at_m, a.s_m);
  auto afix = [&](float ang, float sig, const fio::FStr<5>& first, const std::string& code1,
                  const fio::FStr<5>& second, const std::string& code2) {
    return fio::trim(fio::line("(A,2F9.3,A)", "AFIX ", ang, sig, "  " + trimmed(li.view()) + " " + trimmed(first.view()))) +
           code1 + " " + trimmed(second.view()) + code2;
  };
  const std::string cn = symmetry_code(on, tnn), cm = symmetry_code(om, tnm);
  const std::string a1 = afix(a.at_n, a.s_n, nn, cn, nm, cm);
  const std::string a2 = afix(a.at_m, a.s_m, nm, cm, nn, cn);
  // The first two lines are stored without being compared with each other; later ones go through
  // store_afix.
  if (afix_.empty()) {
    afix_.push_back(fio::FStr<132>(a1));
    afix_.push_back(fio::FStr<132>(a2));
    return;
  }
  store_afix(a1);
  store_afix(a2);
}

// Stores an AFIX line unless a stored one agrees with it up to and including its first
// underscore (or over its whole length when it has none).
void Restraints_Writer::store_afix(const std::string& line) {
  const std::size_t us = line.find('_');
  // The key holds the angle, its deviation and the labels up to the first underscore. With a code
  // after the first neighbour, as in "C1 O1_", neither that code nor the second neighbour is
  // compared, so lines differing only there count as one.
  const std::size_t r = us == std::string::npos ? fio::len_trim(line) : us + 1;
  const std::string_view key = std::string_view(line).substr(0, r);
  for (auto it = afix_.rbegin(); it != afix_.rend(); ++it)
    if (it->view().substr(0, r) == fio::cut_pad(key, r)) return;
  if (int32_t(afix_.size()) >= line_capacity) {
    ++dropped_angles_;
    return;
  }
  afix_.push_back(fio::FStr<132>(line));
}

// Returns an empty string when all went well, otherwise the message for the caller to report.
std::string Restraints_Writer::close() {
  std::ostream& out = file_.stream();
  const int32_t nd = int32_t(help_.size()), na = int32_t(afix_.size());
  fio::write(out, "(/,a,i5)", "=> Total number of independent distances: ", nd);
  fio::write(out, "(a,/)", "   List of possible restraints: ");
  fio::write(out, "(a)", " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const auto& l : help_) fio::write(out, "(2x,a)", l.view());
  fio::write(out, "(/,a)", "   ========================================= ");
  fio::write(out, "(a)", "   List of possible restraints in CFL format ");
  fio::write(out, "(a,/)", "   ========================================= ");
  fio::write(out, "(/,a,i5)", "=> Total number of independent distance restraints: ", nd);
  for (const auto& l : dfix_) fio::write(out, "(a)", l.view());
  fio::write(out, "(/,a,i5)", "=> Total number of possible angle restraints: ", na);
  for (const auto& l : afix_) fio::write(out, "(a)", l.view());
  std::string message;
  if (dropped_distances_ > 0 || dropped_angles_ > 0) {
    message = " => Restraints file: the " + std::to_string(line_capacity) + "-line lists are full; " +
              std::to_string(dropped_distances_) + " distances and " + std::to_string(dropped_angles_) +
              " angles are not listed";
    fio::write(out, "(/,a)", message);
  }
  // An earlier stream error prevents the commit.
  const fio::Status st = file_.status().ok() ? file_.commit() : file_.status();
  // Replaces any message about full lists, as a file that was not written matters more.
  if (!st.ok()) message = " => Restraints file not written: " + st.message;
  return message;
}

}  // namespace murv::geo
