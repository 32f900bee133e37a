// The calculator's pattern calculation: the scattering atoms (the job's, or a supercell in P 1
// with atoms displaced at random), the unique reflections up to Smax, their structure factors,
// the profile, and the two output files (the pattern file and the ".powder" listing), each
// written whole or not at all.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_random_deviates.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/selvora.h"
#include "runtime/allocation.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"

namespace selvora {

namespace {

// Shows the message in an error box and marks the command failed.
void fail(Selvora_State& st, std::string_view message) {
  murv::Show_Error_Box(message);
  st.Command_State = command_state::failed;
}

// Values from a job file reach the calculation unchecked: those it cannot compute with are
// refused with the message of their dialog group.
bool job_values_usable(Selvora_State& st) {
  const Powder_Job& j = st.job;
  if (!(j.Lambda > 0.0f)) return fail(st, "Problem reading wavelength value!"), false;
  if (!(j.Step > 0.0f) || !(j.Thmax > j.Thmin)) return fail(st, "Problem reading Thmin, Step, Thmax parameters!"), false;
  if (!(j.Ls > 0.0f) || !(j.Gs > 0.0f)) return fail(st, "Problem reading Lorentzian/Gaussian size parameter!"), false;
  if (pattern_points(j) <= 0) return fail(st, "Problem reading Thmin, Step, Thmax parameters!"), false;
  if (st.Supercell_On)
    for (int32_t n : st.Supercell_N)
      if (n < 1) return fail(st, "Problem reading the Lomerine dimensions!"), false;
  return true;
}

// The orbits of the job atoms in the job's group, one entry per position.
struct Orbit_Positions {
  std::vector<murv::Vec3f> x;
  std::vector<float> biso;
  std::vector<fio::FStr<4>> symbol;
};

Orbit_Positions orbit_positions(const Selvora_State& st) {
  Orbit_Positions out;
  std::vector<murv::Vec3f> orbit(192);
  for (int32_t j = 1; j <= st.Job_Atoms.natoms; ++j) {
    const murv::Atom_Site& a = st.Job_Atoms.atom(j);
    int32_t count = 0;
    murv::get_orbit(a.x, st.Job_Group, count, orbit);
    for (int32_t k = 0; k < count; ++k) {
      out.x.push_back(orbit[std::size_t(k)]);
      out.biso.push_back(a.biso);
      out.symbol.emplace_back(a.chem_symbol.view());
    }
  }
  return out;
}

// A seed from the clock, so that every run displaces the atoms anew.
std::vector<int32_t> clock_seed() {
  const auto t = std::chrono::steady_clock::now().time_since_epoch().count() ^
                 std::chrono::system_clock::now().time_since_epoch().count();
  return {int32_t(t & 0x7fffffff) | 1, int32_t((t >> 31) & 0x7fffffff) | 1};
}

// The scattering atoms of a supercell run into Calc_Atoms; false (with the message shown)
// when they cannot be held.
bool supercell_atoms(Selvora_State& st) {
  const murv::Vec3f& abc = st.Job_Cell.cell_len;
  const murv::Vec3f box{0.5f * st.RandomB / abc[0], 0.5f * st.RandomB / abc[1], 0.5f * st.RandomB / abc[2]};
  const std::array<int32_t, 3>& n = st.Supercell_N;
  murv::set_crystal_cell({abc[0] * float(n[0]), abc[1] * float(n[1]), abc[2] * float(n[2])}, st.Job_Cell.cell_ang,
                         st.Super_Cell);
  if (murv::crys_error.failed) return fail(st, "The cell parameters describe no cell!"), false;
  const Orbit_Positions orbits = orbit_positions(st);
  st.P1_Group = murv::Space_Group{};
  murv::Set_SpaceGroup("P 1", st.P1_Group);
  const int64_t total = int64_t(n[0]) * int64_t(n[1]) * int64_t(n[2]) * int64_t(orbits.x.size());
  bool failed = total > std::numeric_limits<int32_t>::max();
  if (!failed) {
    try {
      const fio::RecoverableAllocation recoverable;
      murv::Alloc_Atom_List(int32_t(total), st.Calc_Atoms, &failed);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  }
  if (failed) {
    murv::Alloc_Atom_List(0, st.Calc_Atoms);
    return fail(st, "Error allocating the atom list"), false;
  }
  Generate_Supercell_Atoms(orbits.x, orbits.biso, orbits.symbol, n, box, st.Calc_Atoms, st.Random_Seed);
  return true;
}

// A copy of the job atoms into Calc_Atoms.
bool job_atoms(Selvora_State& st) {
  bool failed = false;
  murv::Alloc_Atom_List(st.Job_Atoms.natoms, st.Calc_Atoms, &failed);
  if (failed) return fail(st, "Error allocating the atom list"), false;
  for (int32_t j = 1; j <= st.Job_Atoms.natoms; ++j) st.Calc_Atoms.atom(j) = st.Job_Atoms.atom(j);
  return true;
}

// |F|, A, B and the phase of every reflection; false (with the message shown) when the
// scattering data cannot be set up.
bool structure_factors(Selvora_State& st, const murv::Space_Group& group) {
  const bool neutrons = st.job.Jobtype == jobtype::neutrons;
  if (neutrons) murv::Setup_Sfac_Single(st.Calc_Atoms, "NUC");
  else murv::Setup_Sfac_Single(st.Calc_Atoms, "XRA", st.job.Lambda);
  if (murv::err_sfac.failed) return fail(st, murv::err_sfac.text()), false;
  for (int32_t i = 1; i <= st.Calc_Reflections.nref; ++i) {
    murv::Hkl_Reflection& r = st.Calc_Reflections.ref(i);
    float sf2 = 0.0f;
    std::complex<float> f;
    murv::Sfac_Of_Reflection('P', neutrons ? 'N' : 'X', r.h, r.s * r.s, st.Calc_Atoms, group, sf2, std::nullopt, &f);
    r.fcalc = std::sqrt(sf2);
    r.a = f.real();
    r.b = f.imag();
    r.phase = murv::atan2d_sp(r.b, r.a);
  }
  return true;
}

void write_pattern_file(const Selvora_State& st, std::ostream& os) {
  const murv::Diffraction_Pattern& p = st.Calc_Pattern;
  fio::write(os, "(a)", "!" + std::string(p.title.trimmed()));
  fio::write(os, "(3f10.4)", p.xmin, p.step, p.xmax);
  std::vector<float> line;
  for (int32_t i = 1; i <= p.npts; ++i) {
    line.push_back(p.ycalc(i) + st.Backgd);
    if (line.size() == 8 || i == p.npts) {
      fio::write(os, "(8f16.4)", std::span<const float>(line));
      line.clear();
    }
  }
}

}  // namespace

void Generate_Supercell_Atoms(std::span<const murv::Vec3f> positions, std::span<const float> biso,
                              std::span<const fio::FStr<4>> symbols, const std::array<int32_t, 3>& n,
                              const murv::Vec3f& box, murv::Atom_Site_List& atoms,
                              const std::optional<std::vector<int32_t>>& seed) {
  murv::random_seed_put(seed ? *seed : clock_seed());
  const std::size_t e = positions.size();
  int32_t next = 1;
  for (int32_t i1 = 0; i1 < n[0]; ++i1)
    for (int32_t i2 = 0; i2 < n[1]; ++i2)
      for (int32_t i3 = 0; i3 < n[2]; ++i3)
        for (std::size_t m = 0; m < e && next <= atoms.natoms; ++m, ++next) {
          murv::Atom_Site& a = atoms.atom(next);
          murv::Vec3f d{};
          for (std::size_t k = 0; k < 3; ++k) d[k] = (2.0f * murv::random_number() - 1.0f) * box[k];
          const murv::Vec3f& x = positions[m];
          a.x = {(float(i1) + d[0] + x[0]) / float(n[0]), (float(i2) + d[1] + x[1]) / float(n[1]),
                 (float(i3) + d[2] + x[2]) / float(n[2])};
          std::string cells(6, ' ');
          fio::write_into(fio::CharSpan(cells), "(3i2.2)", i1, i2, i3);
          a.label = std::string(symbols[m].trimmed()) + "_" + cells;
          a.chem_symbol = symbols[m].view();
          a.scatt_symbol = symbols[m].view();
          a.occ = 1.0f;
          a.biso = biso[m];
        }
}

void Calc_Powder_Pattern(Selvora_State& st) {
  if (!job_values_usable(st)) return;
  st.Smax = smax_of(st.job);
  if (!(st.Supercell_On ? supercell_atoms(st) : job_atoms(st))) return;
  const murv::Crystal_Cell& cell = st.Supercell_On ? st.Super_Cell : st.Job_Cell;
  const murv::Space_Group& group = st.Supercell_On ? st.P1_Group : st.Job_Group;
  const int32_t mult = st.Supercell_On ? 1 : 2 * group.reduced_op_count;
  // The estimate divides the reflections of the sphere by the multiplicity, which undercounts
  // a small cell of high symmetry (its many reflections on mirror planes have fewer images):
  // a list that fills up is generated again with twice the room.
  int32_t capacity = std::max(murv::get_maxnumref(st.Smax, cell.Vol_cel, std::nullopt, mult), 16);
  try {
    const fio::RecoverableAllocation recoverable;
    for (;;) {
      murv::hkl_uni_refllist(cell, group, true, 0.0f, st.Smax, "s", capacity, st.Calc_Reflections);
      if (st.Calc_Reflections.nref < capacity || capacity > std::numeric_limits<int32_t>::max() / 2) break;
      capacity *= 2;
    }
  } catch (const std::bad_alloc&) {
    return fail(st, "Error allocating the reflection list");
  }
  if (!structure_factors(st, group)) return;
  st.job.Rec_Volume = cell.RVol_cel;
  Accumulate_Pattern(st.job, st.Calc_Reflections, st.Calc_Pattern);

  // Both files are written in full before either replaces an older one.
  const std::string pattern_name(st.Output_Data_File.trimmed());
  const std::string listing_name = std::string(st.Job_Code.trimmed()) + ".powder";
  // Neither lands on the job file read (a pattern name that spells it, a link to it: the
  // write gate), nor on the other output.
  fio::Status refused = fio::check_write(pattern_name);
  if (refused.ok()) refused = fio::check_write(listing_name);
  if (refused.ok()) refused = fio::check_run_files({}, {pattern_name, listing_name});
  if (!refused.ok()) return fail(st, refused.message);
  const auto not_written = [&st](const std::string& what, const fio::Status& why) {
    fail(st, what + " cannot be written: " + fio::failure_reason(why));
  };
  fio::AtomicFile pattern(pattern_name), listing(listing_name);
  if (!pattern.is_open()) return not_written("The pattern file " + pattern_name, pattern.status());
  if (!listing.is_open()) return not_written("The listing " + listing_name, listing.status());
  write_pattern_file(st, pattern.stream());
  Write_Powder_Listing(st, listing.stream());
  if (fio::Status s = pattern.commit(); !s.ok()) return not_written("The pattern file " + pattern_name, s);
  if (fio::Status s = listing.commit(); !s.ok()) return not_written("The listing " + listing_name, s);
}

void Write_Powder_Listing(const Selvora_State& st, std::ostream& os) {
  fio::write(os, "(/,/,a,/,a,/,a,/,a,/,a,/)", "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------",
             "                     ---- Version 0.1 April-2009----",
             "    ***********************************************************************",
             "    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *",
             "    ***********************************************************************");
  murv::write_crystal_cell(st.Job_Cell, os);
  murv::write_spacegroup(st.Job_Group, os);
  if (st.Supercell_On) {
    const murv::Vec3f& abc = st.Job_Cell.cell_len;
    fio::write(os, "(/,a)", " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    fio::write(os, "(a)", " -- The Effective Space Group after atom ramdomization is 'P 1' ");
    fio::write(os, "(a,f8.4)", " -- Box side for atom generation in angstroms: ", st.RandomB);
    fio::write(os, "(a,i3,a,i3,a,i3)", "    Lomerine : ", st.Supercell_N[0], " x ", st.Supercell_N[1], " x ",
               st.Supercell_N[2]);
    fio::write(os, "(a,3f9.5)", "    Fractional (Subcell) Box Values for atom generation: ",
               0.5f * st.RandomB / abc[0], 0.5f * st.RandomB / abc[1], 0.5f * st.RandomB / abc[2]);
    murv::write_crystal_cell(st.Super_Cell, os);
    fio::write(os, "(/,a)", "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  murv::Write_Atoms_Info(st.Calc_Atoms, 0, &os);
  fio::write(os, "(a,/,a)", " ", " ");
  const bool neutrons = st.job.Jobtype == jobtype::neutrons;
  fio::write(os, "(/,a)", neutrons ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                                   : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  const Powder_Job& j = st.job;
  fio::write(os, "(a,4f10.5)", " => Resolution parameters UVWX: ", j.U, j.V, j.W, j.X);
  fio::write(os, "(a,f10.5)", " => Lambda: ", j.Lambda);
  fio::write(os, "(a,f10.5,a)", " => Background level: ", st.Backgd, " counts");
  fio::write(os, "(a,2f10.2)", " => Lorentzian and Gaussian sizes: ", j.Ls, j.Gs);
  fio::write(os, "(a,3f10.5)", " => 2Theta range and step: ", j.Thmin, j.Step, j.Thmax);
  fio::write(os, "(a,f10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", st.Smax);
  if (st.List_Reflections) murv::Write_Sfac_List(os, st.Calc_Reflections, neutrons ? "NUC" : "XRA");
}

}  // namespace selvora
