// CIF geometry output: the cell symmetry items, then the loops of bonds and angles with their
// standard deviations and the site symmetry codes of the atoms other than the central one.
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_string_utilities.h"
#include "runtime/text.h"

namespace murv::geo {

namespace {

// Writes the symmetry and geometry part of a CIF to a stream supplied by the caller. The writer
// prints the cell symmetry items as soon as it is opened, but holds bond and angle rows as
// finished text until it is closed, because the rows of a CIF loop must stand together under their
// own heading. Opening must come first: it sets the stream that closing dereferences and empties
// both stores. Bonds carry their operator and translation with them, while angles look theirs up
// in the shared neighbour table coord_info.
constexpr std::string_view banner_rule = "#=============================================================================#";

// " " op "_" and the three digits nint(t + 5), each in one column.
std::string site_code(int32_t op, const Vec3f& tn, std::string_view tail) {
  // Operator 12 with translation (1, 0, -1) gives "  12_654": 5 stands for no shift. One column
  // per digit holds translations that round to -5 up to 4.
  return fio::line("(A,I3,A,3I1,A)", " ", op, "_", fio::nint(tn[0] + 5.0f), fio::nint(tn[1] + 5.0f),
                   fio::nint(tn[2] + 5.0f), tail);
}
// A label's field as it stands, or the label quoted (and padded to the field) where a bare
// CIF value would not read as it ("_Pb", "#1", "loop_O").
std::string label_field(std::string_view field) {
  // The test runs on the label without its padding, as the blanks of the field are not part of the
  // value. A quoted three-character label takes five characters, so it widens a four-character
  // field instead of being cut.
  const std::string_view label = fio::strip_view(field);
  const std::string v = cif_value(label);
  if (v == label) return std::string(field);
  return v.size() < field.size() ? v + std::string(field.size() - v.size(), ' ') : v;
}

// Operator 1 with a lattice shift is not the identity: translation (1, 0, 0) still needs the code
// 1_655.
bool is_identity(int32_t op, const Vec3f& tn) { return op == 1 && tn[0] == 0.0f && tn[1] == 0.0f && tn[2] == 0.0f; }

Vec3f table_translation(int32_t i, int32_t s) {
  return {coord_info.Neigh_Trans(1, i, s), coord_info.Neigh_Trans(2, i, s), coord_info.Neigh_Trans(3, i, s)};
}

}  // namespace

// The stream is borrowed, not owned, and must stay alive until close() has run.
void Cif_Geometry_Writer::open(std::ostream& out, const Space_Group& group) {
  out_ = &out;
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", banner_rule);
  fio::write(out, "(a)", "#                      UNIT CELL INFORMATION                                  #");
  fio::write(out, "(a)", banner_rule);
  fio::write(out, "(a,a)", "_symmetry_cell_setting                ", group.crystal_system.view());
  fio::write(out, "(a,a,a)", "_symmetry_space_group_name_H-M       '", group.hm_symbol.view(), "'");
  fio::write(out, "(a,a,a)", "_symmetry_space_group_name_Hall      '", group.hall_symbol.view(), "'");
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", "loop_");
  fio::write(out, "(a)", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (int32_t k = 1; k <= group.multiplicity; ++k)
    fio::write(out, "(a,a,a)", "'", group.op_symbols[std::size_t(k - 1)].trimmed(), "'");
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", banner_rule);
  fio::write(out, "(a)", "#                       MOLECULAR GEOMETRY                                    #");
  fio::write(out, "(a)", banner_rule);
  bonds_.clear();
  angles_.clear();
  dropped_bonds_ = dropped_angles_ = 0;
}

void Cif_Geometry_Writer::bond(const Bond_Data& b, const Atom_Site_List& atoms) {
  // With 1500 rows stored, the next bond is only counted, and close() reports the count.
  if (int32_t(bonds_.size()) >= bond_capacity) {
    ++dropped_bonds_;
    return;
  }
  // Both forms are ten characters long, so the dot falls in the last column of a code and the
  // flags line up. Only the second atom gets a code, as the first is the central one.
  const std::string c = is_identity(b.op, b.tn) ? std::string("       . ?") : site_code(b.op, b.tn, " ?");
  bonds_.push_back(fio::line("(6A)", label_field(atoms.atom(b.i).label.sub_view(1, 4)), "  ",
                             label_field(atoms.atom(b.j).label.sub_view(1, 4)),
                             " ", value_sigma(b.d, b.sigma).sub_view(1, 12), fio::cut_pad(c, 12)));
}

void Cif_Geometry_Writer::angle(const Angle_Data& a, const Atom_Site_List& atoms) {
  if (int32_t(angles_.size()) >= angle_capacity) {
    ++dropped_angles_;
    return;
  }
  const Coord_Info& ci = coord_info;
  // Row a.i of the table must still hold the neighbours that slots n and m were taken from;
  // refilling it before this call would give the row other labels and codes.
  const int32_t on = ci.Neigh_Op(a.i, a.n), om = ci.Neigh_Op(a.i, a.m);
  const Vec3f tn = table_translation(a.i, a.n), tm = table_translation(a.i, a.m);
  const std::string s1 = is_identity(on, tn) ? std::string("       .") : site_code(on, tn, "");
  // The publication flag is the last column of the row, so it travels with the code of the third
  // atom and s1 has none.
  const std::string s3 = is_identity(om, tm) ? std::string("  .  ?") : site_code(om, tm, " ?");
  const fio::FStr<5> nn = display_name(atoms.atom(ci.Neigh_Index(a.i, a.n)).label.view());
  const fio::FStr<5> ni = display_name(atoms.atom(a.i).label.view());
  const fio::FStr<5> nm = display_name(atoms.atom(ci.Neigh_Index(a.i, a.m)).label.view());
  // The central atom stands in the middle, as the angle at_i is the one at its site; the other two
  // angles of the triangle are not listed.
  angles_.push_back(fio::line("(10A)", label_field(nn.sub_view(1, 4)), " ", label_field(ni.sub_view(1, 4)), " ",
                              label_field(nm.view()),
                              value_sigma(a.at_i, a.s_i).sub_view(1, 12), " ", fio::trim_view(fio::cut_pad(s1, 12)), " ",
                              fio::trim_view(fio::cut_pad(s3, 12))));
}

std::string Cif_Geometry_Writer::close() {
  std::ostream& out = *out_;
  // A loop heading without rows is not valid CIF, so an empty store writes nothing at all.
  if (!bonds_.empty()) {
    for (std::string_view l : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                               "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      fio::write(out, "(a)", l);
    for (const std::string& l : bonds_) fio::write(out, "(a)", fio::trim_view(l));
  }
  if (!angles_.empty()) {
    fio::write(out, "(a)", "");
    for (std::string_view l : {"loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                               "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                               "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      fio::write(out, "(a)", l);
    for (const std::string& l : angles_) fio::write(out, "(a)", fio::trim_view(l));
  }
  if (dropped_bonds_ == 0 && dropped_angles_ == 0) return {};
  // A CIF comment, so that the file stays readable and says what is missing.
  const std::string message = " => CIF geometry loops: " + std::to_string(dropped_bonds_) + " bonds beyond " +
                              std::to_string(bond_capacity) + " and " + std::to_string(dropped_angles_) +
                              " angles beyond " + std::to_string(angle_capacity) + " are not listed";
  fio::write(out, "(a,a)", "#", message);
  return message;
}

}  // namespace murv::geo
