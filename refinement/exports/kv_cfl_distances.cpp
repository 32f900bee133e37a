// The CFL file of a phase and, read back from it through the library, the distance file
// (.dis) with the bond-valence program's banner: cell, group and atoms, distances and angles
// (with Jdi 3 also the restraints file), bond-valence sums with "BVS", and with Rpa -1 the
// distance CIF.
#include <cstdlib>
#include <optional>
#include <string>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_structure_files.h"
#include "refinement/exports/kv_cfl_lines.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace cfl {

// The phase number takes one digit below 10 and two from there on, with no padding: stem "abc_"
// gives "abc_3" for phase 3 and "abc_12" for phase 12.
std::string numbered(std::string_view stem, int32_t phase) {
  return std::string(stem) + fio::line(phase < 10 ? "(i1)" : "(i2)", phase);
}

std::string base_name(int32_t phase) { return numbered(std::string(front().Job_Code()) + "_", phase); }

// The library writes into a buffer of 30 blanks, so callers either trim the text or let the next
// field cut its tail.
std::string value_text(float value, float sigma) {
  std::string t(30, ' ');
  murv::setnum_std(value, sigma, t);
  return t;
}

// Parameter number 0 or below, or an array not yet allocated, gives 0, so a line can be built for
// values without a standard deviation. The number is not checked against the size of the array.
float sigma_of(int32_t number) {
  const Refinement_Arrays& a = arrays();
  if (number <= 0 || !a.SVALX.allocated()) return 0.0f;
  return a.SVALX(number);
}

// Columns count from 1. The text replaces everything from its column to the end, not just its own
// width, so fields must be put in rising column order: a later call with a lower column would wipe
// those already placed. Padding back to 256 keeps the next column inside the string, as replace
// throws when its start lies past the end.
void put_at(std::string& buf, std::size_t column, std::string_view text) {
  buf.replace(column - 1, std::string::npos, text);
  buf.resize(256, ' ');
}

// One species index runs over both name lists, A first and then B. With N_cations 2, Spc 2 takes
// the second name of list A and Spc 3 the first of list B. An index outside both gives four
// blanks, and without "BVS" the atom's own Typ is used.
std::string species(int32_t phase, int32_t a) {
  const Phase_Controls& f = ph(phase);
  const Atom_Record& r = atom(a);
  if (f.Bvs_Flag.view() != "BVS") return std::string(r.Typ.view());
  const int32_t s = r.Spc;
  if (s >= 1 && s <= f.N_cations) return std::string(f.Bvs_Names_A(s).view());
  if (s - f.N_cations >= 1 && s - f.N_cations <= N_BV_IONS) return std::string(f.Bvs_Names_B(s - f.N_cations).view());
  return std::string(4, ' ');
}

std::string atom_line(int32_t phase, int32_t a, const float xyz[3], const float sxyz[3]) {
  const auto& num = params().Atom_Numbers;
  const auto& val = params().Atom_Values;
  std::string buf(256, ' ');
  put_at(buf, 1, "Atom ");
  put_at(buf, 6, atom(a).Atom_Label.view());
  // The species starts at column 13 and so cuts a label that runs past column 12; it is itself
  // held to four characters.
  put_at(buf, 13, species(phase, a).substr(0, 4));
  const std::size_t columns[5] = {19, 33, 47, 61, 75};
  // Each coordinate is cut by the one after it: x starts at column 19 and y at 33, so x keeps at
  // most 14 characters. The same holds for z when the next field goes in at 61.
  for (int32_t k = 0; k < 3; ++k) put_at(buf, columns[k], value_text(xyz[k], sxyz[k]));
  put_at(buf, 61, value_text(val(a, AS_Biso), sigma_of(num(a, AS_Biso))));
  put_at(buf, 75, value_text(val(a, AS_Occ), sigma_of(num(a, AS_Occ))));
  return fio::trim(buf);
}

std::string cell_line(std::string_view head, const murv::Crystal_Cell& c) {
  std::string line(head);
  for (int32_t i = 0; i < 3; ++i) line += " " + fio::trim(value_text(c.cell_len[i], c.cell_len_std[i]));
  for (int32_t i = 0; i < 3; ++i) line += " " + fio::trim(value_text(c.cell_ang[i], c.cell_ang_std[i]));
  return line;
}

// DISTANCE and RESTRAINTS are added just for Jdi 3, while DMAX and TOL are written for every
// phase. DMAX holds the same two limits that are later passed directly to the distance
// calculation.
void instructions(std::ostream& out, int32_t phase) {
  const Phase_Controls& f = ph(phase);
  fio::write(out, "(a)", "!   Quendale instructions ");
  if (f.Jdi == 3) {
    fio::write(out, "(a)", "DISTANCE ");
    fio::write(out, "(a)", "RESTRAINTS ");
  }
  fio::write(out, "(a,2f8.4)", "DMAX ", f.Max_dst_dist, f.Max_dst_angles);
  fio::write(out, "(a,f8.4)", "TOL  ", f.Tolerance);
}

// Atoms of all phases share one numbering from 1. If phases 1 and 2 have 4 and 6 atoms, phase 3
// gets offset 10 and its first atom is number 11; phase 1 gets 0.
int32_t atom_offset(int32_t phase) {
  int32_t offset = 0;
  for (int32_t q = 1; q < phase; ++q) offset += ph(q).Nat;
  return offset;
}

}  // namespace cfl

namespace {

// The library's tolerance is widened for the duration of one call and restored on every exit.
struct WideTolerance {
  WideTolerance() { murv::set_epsg(0.001f); }
  // No earlier value is saved: the destructor calls the library's default setter, whatever was in
  // force before.
  ~WideTolerance() { murv::set_epsg_default(); }
};

// A null result means either that no unit was free or that the open failed; callers can't tell
// which. An opened unit belongs to the caller, who closes it by number.
fio::Unit* open_on_free_unit(const std::string& name) {
  fio::UnitTable& units = front().Units;
  const int32_t u = units.free_unit();
  if (u < 0 || !units.open(u, name, fio::OpenMode::Replace).ok()) return nullptr;
  return units.find(u);
}

// Without an open listing unit the lines are dropped silently.
void listing_lines(std::initializer_list<std::string_view> lines) {
  if (fio::Unit* u = run_unit(Unit_Listing))
    for (std::string_view l : lines) fio::write(u->out(), "(a)", l);
}

// The CFL file; false when the group is unknown (the file then says so and nothing follows).
bool write_cfl(int32_t phase, const std::string& name) {
  const Phase_Controls& f = ph(phase);
  fio::Unit* u = open_on_free_unit(name);
  if (u == nullptr) {
    Write_Message_Line(" => Error opening the CFL file: " + name + " (no distances calculated)");
    return false;
  }
  std::ostream& out = u->out();
  const int32_t n = u->number();
  fio::write(out, "(a)", "!");
  fio::write(out, "(a)", "Title  CFL-file generated from Korvalin for phase: " + fio::trim(f.Phase_Name.view()));
  fio::write(out, "(a)", "!");
  fio::write(out, "(a)", cfl::cell_line("Cell  ", f.Phase_Cell));
  fio::write(out, "(a)", "!");
  const std::string_view hm = f.Phase_SpaceGroup.hm_symbol.view();
  // The test comes after the title and cell are written, so a file for an unknown group still
  // holds them above the explanation. The unit is closed here because this return skips the close
  // at the end.
  if (hm.find("unknown") != std::string_view::npos) {
    fio::write(out, "(a)", " Space group unknown! Calculation impossible!");
    fio::write(out, "(a)", " In a future release the user-given symmetry operators will be used");
    front().Units.close(n);
    return false;
  }
  fio::write(out, "(a)", "SpGR  " + fio::trim(hm));
  fio::write(out, "(a)", "!");
  const int32_t offset = cfl::atom_offset(phase);
  if (f.Nat > 0) {
    fio::write(out, "(a)", cfl::Atom_Comment);
    const auto& num = params().Atom_Numbers;
    for (int32_t j = 1; j <= f.Nat; ++j) {
      const int32_t a = offset + j;
      const murv::Vec3f x{params().Atom_Values(a, AS_X), params().Atom_Values(a, AS_Y), params().Atom_Values(a, AS_Z)};
      const float xyz[3] = {x[0], x[1], x[2]};
      const float s[3] = {cfl::sigma_of(num(a, AS_X)), cfl::sigma_of(num(a, AS_Y)), cfl::sigma_of(num(a, AS_Z))};
      fio::write(out, "(a)", cfl::atom_line(phase, a, xyz, s));
    }
    fio::write(out, "(a)", "!");
  }
  cfl::instructions(out, phase);
  // The caller reads this file back by name, so it has to be closed, and its text written out,
  // before returning true.
  front().Units.close(n);
  return true;
}

void distance_header(std::ostream& dis, const murv::File_Lines& lines) {
  fio::write(dis, "(/,/,6(a,/))", "                      ==============================",
             "                      ====== PROGRAM QUENDALE ======",
             "                      ==============================",
             "    ***********************************************************************",
             "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *",
             "    ***********************************************************************",
             "            (MKT - KVR, version: February 2010, bound to Korvalin )");
  fio::write(dis, "(/,a,/)", " => Content of the Korvalin generated CFL file: ");
  for (int32_t i = 1; i <= lines.nlines; ++i) fio::write(dis, "(a)", "         " + fio::trim(lines.line(i).view()));
  // The temperature is that of pattern 1 whichever phase is handled, and the file number is shown
  // one higher than stored: Numfile 0 prints as 1.
  const float temperature = data().Tsample(1);
  fio::write(dis, "(/,a,i9,f10.3,/)", " => PARVAL (Numfile/Temperature): ", front().Numfile + 1, temperature);
}

// Bond-valence list and parameters; false after the failure lines in the distance file.
bool prepare_bvs(int32_t phase, const murv::Atom_Site_List& atoms, const murv::Space_Group& group,
                 murv::Bvs_Atom_List& list, std::ostream& dis) {
  murv::Alloc_Bvs_Atom_List(atoms, list);
  for (int32_t i = 1; i <= atoms.natoms; ++i) list.Atoms(i) = atoms.atom(i);
  // The error state is global to the library; clearing it keeps an older failure from being taken
  // for one of this call.
  murv::Init_Err_Bvs();
  // The tolerance is passed by pointer, so a local copy keeps the phase's own value out of the
  // call's reach.
  float tol = ph(phase).Tolerance;
  murv::Set_Bvs_Species(list, &group.multiplicity, &tol);
  // The table is filled only if the species were accepted, so the first failure's message is the
  // one reported.
  if (!murv::err_bvs.failed) murv::Fill_Table_d0(list);
  if (!murv::err_bvs.failed) return true;
  fio::write(dis, "(a)", murv::err_bvs.message);
  fio::write(dis, "(a)", "");
  fio::write(dis, "(a)", " => PROGRAM QUENDALE finished in error!");
  return false;
}

}  // namespace

void Write_Cfl_And_Distances(int32_t phase) {
  // Lives until the function ends, so reading, distances and bond-valence sums all run under the
  // wider tolerance, and each early return resets it.
  const WideTolerance tolerance;
  const Phase_Controls& f = ph(phase);
  const std::string base = cfl::base_name(phase);
  const std::string restraints = cfl::numbered("MURV_Restraints_", phase) + ".tpcr";
  // For |Jbt| 6 nothing is written and a file of that name must already be there; if it can't be
  // read, the check after the read ends the work.
  if (std::abs(f.Jbt) != 6 && !write_cfl(phase, base + ".cfl")) return;

  murv::Crystal_Cell cell;
  murv::Space_Group group;
  murv::Atom_Site_List atoms;
  murv::File_Lines lines;
  murv::Read_Structure_File(base + ".cfl", cell, group, atoms, "CFL", 0, nullptr, &lines);
  if (murv::err_strfile.failed) {
    const std::string msg = fio::trim(murv::err_strfile.text());
    Write_Message_Line(msg);
    listing_lines({"", " => " + msg, " => PROGRAM QUENDALE finished in error!", ""});
    return;
  }
  // Opened only after the structure was read, since Replace mode would otherwise destroy an
  // earlier distance file even when the read fails.
  fio::Unit* dis_unit = open_on_free_unit(base + ".dis");
  if (dis_unit == nullptr) {
    listing_lines({" => Error opening the file: " + base + ".dis," +
                       " probably there are two instances of the program running simultaneuously",
                   " => No calculation of distances/angles/BVS have been performed "});
    return;
  }
  const int32_t dis_number = dis_unit->number();
  // A CIF that can't be opened does not stop the run: the pointer stays null, the number becomes
  // -1, and the later steps test for these.
  fio::Unit* cif_unit = runc().Rpa == -1 ? open_on_free_unit(base + "_dis.cif") : nullptr;
  const int32_t cif_number = cif_unit != nullptr ? cif_unit->number() : -1;
  std::ostream& dis = dis_unit->out();
  // The library writes its loops without a block header, and a CIF needs one to be read: the
  // file's base name as a block name holds it ("data_sub_b_/pbso4_1_dis" for "sub b/pbso4").
  if (cif_unit != nullptr && f.Jdi == 3) fio::write(cif_unit->out(), "(a)", "data_" + cif::block_code(base, "_dis"));
  const auto close_all = [&] {
    front().Units.close(dis_number);
    if (cif_number >= 0) front().Units.close(cif_number);
  };

  distance_header(dis, lines);
  murv::write_crystal_cell(cell, dis);
  murv::write_spacegroup(group, dis, true);
  murv::Write_Atoms_Info(atoms, 0, &dis);

  const bool bvs = f.Bvs_Flag.view() == "BVS";
  murv::Bvs_Atom_List list;
  if (bvs && !prepare_bvs(phase, atoms, group, list, dis)) {
    close_all();
    murv::Free_Bvs_Atom_List(list);
    return;
  }
  murv::err_geom.clear();
  if (f.Jdi == 3)
    murv::Distances_Angles_Restraints(f.Max_dst_dist, f.Max_dst_angles, cell, group, atoms, &dis, true,
                                      cif_unit != nullptr ? &cif_unit->out() : nullptr, restraints);
  else
    murv::Distances_Angles_Restraints(f.Max_dst_dist, f.Max_dst_angles, cell, group, atoms);
  // A geometry failure is reported but does not return, so the bond-valence sums below are still
  // calculated.
  if (murv::err_geom.failed) {
    fio::write(dis, "(a)", "");
    fio::write(dis, "(a)", murv::err_geom.message);
    Write_Message_Line(murv::err_geom.text());
  }
  if (bvs) {
    murv::Init_Err_Bvs();
    murv::Calc_BVS(list, dis, {}, false, base);
    if (murv::err_bvs.failed) {
      fio::write(dis, "(a)", "");
      fio::write(dis, "(a)", murv::err_bvs.message);
    }
  }
  close_all();
  murv::Free_Bvs_Atom_List(list);
}

}  // namespace kv
