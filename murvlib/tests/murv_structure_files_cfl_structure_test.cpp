// The CFL structure reader and job description: what Write_CFL writes reads back to the
// same structure, phases are chosen by their PHASE_ lines, zero occupancies and
// anisotropic values are completed, and the job's patterns get their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"  // lines

namespace {

using namespace murv;

// Gathers the outputs of one call of the structure reader, so that a test can hold the results of
// several phases side by side.
struct Read {
  Crystal_Cell cell;
  Space_Group group;
  Atom_Site_List atoms;
  Job_Info job;
};

// Passes the whole list as the range to read. Phase 0 stands for no choice of phase. A failed read
// still returns a Read with whatever was stored so far, so err_strfile must be checked before its
// contents are relied on.
Read read(const std::vector<std::string>& lines, int32_t phase = 0) {
  Read r;
  Cfl_Get_Structure(Const_Text_List(lines), static_cast<int32_t>(lines.size()), r.cell, r.group, r.atoms, "", phase,
                    &r.job);
  return r;
}

TEST(CflStructure, WhatTheWriterWritesReadsBack) {
  Crystal_Cell cell;
  set_crystal_cell({5.4f, 6.1f, 7.3f}, {90, 101.5f, 90}, cell, "A", Vec3f{0.001f, 0.002f, 0.003f}, Vec3f{0, 0.02f, 0});
  Space_Group g;
  Set_SpaceGroup("P 1 21/c 1", g);
  Atom_Site_List atoms;
  Alloc_Atom_List(2, atoms);
  // Resetting first gives defined values to the fields that are not set below, such as the biso of
  // the second atom, before the writer puts them out.
  for (int32_t i = 1; i <= 2; ++i) Reset_Atom_Site(atoms.atom(i));
  atoms.atom(1).label = "Fe1_long_9";
  atoms.atom(1).chem_symbol = "Fe";
  atoms.atom(1).x = {0.1234f, 0.25f, 0.375f};
  atoms.atom(1).x_std = {0.0012f, 0, 0};
  atoms.atom(1).biso = 0.45f;
  atoms.atom(1).occ = 1;
  atoms.atom(2).label = "O1";
  atoms.atom(2).chem_symbol = "O";
  // The origin is an inversion centre of P 1 21/c 1, so the four operators give just two distinct
  // positions, (0,0,0) and (0,1/2,1/2). That is the multiplicity 2 expected below, against 4 for
  // the first atom.
  atoms.atom(2).x = {0, 0, 0};
  // An occupancy that is not zero comes back as written; a zero would be replaced by a computed
  // one, as the phase test below shows.
  atoms.atom(2).occ = 0.5f;
  atoms.atom(2).thermal_type = "aniso";
  atoms.atom(2).u_type = "u_ij";
  atoms.atom(2).u = {0.011f, 0.012f, 0.013f, 0.001f, 0.002f, 0.003f};
  std::ostringstream out;
  Write_CFL(out, cell, g, atoms, "round trip");
  Read r = read(murv_test::lines(out.str()));
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  EXPECT_FLOAT_EQ(r.cell.cell_len[1], 6.1f);
  EXPECT_FLOAT_EQ(r.cell.cell_ang[1], 101.5f);
  EXPECT_FLOAT_EQ(r.cell.cell_len_std[2], 0.003f);
  EXPECT_EQ(r.group.multiplicity, 4);
  EXPECT_EQ(r.group.hm_symbol.trimmed(), g.hm_symbol.trimmed());
  ASSERT_EQ(r.atoms.natoms, 2);
  EXPECT_EQ(r.atoms.atom(1).label.view(), "Fe1_long_9");  // labels keep their ten characters
  EXPECT_NEAR(r.atoms.atom(1).x[0], 0.1234f, 1e-6);
  EXPECT_NEAR(r.atoms.atom(1).x_std[0], 0.0012f, 1e-7);
  EXPECT_EQ(r.atoms.atom(1).mult, 4);
  EXPECT_EQ(r.atoms.atom(2).mult, 2);
  EXPECT_FLOAT_EQ(r.atoms.atom(2).occ, 0.5f);
  EXPECT_EQ(r.atoms.atom(2).u_type.view(), "beta");
  // The atom was written with u_ij values but is read back as betas, so the expected numbers are
  // converted here with the cell it was written with. The tolerance leaves room for the decimals
  // lost in the text.
  Adp6 beta = convert_u_betas(atoms.atom(2).u, cell);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(r.atoms.atom(2).u[k], beta[k], 2e-6f) << k;
  // The title is stored in upper case.
  EXPECT_EQ(r.job.title.trimmed(), "ROUND TRIP");
}

TEST(CflStructure, PhasesOccupanciesAndFailures) {
  const std::string two_phase =
      "TITLE Two phases\n"
      "PHASE_1 Silicon\n"
      "CELL 5.431 5.431 5.431 90 90 90\n"
      "SPGR F d -3 m\n"
      "ATOM Si1 Si 0.125 0.125 0.125 0.4 0\n"
      "PHASE_2 Rutile\n"
      "CELL 4.594 4.594 2.959 90 90 90\n"
      "SPGR P 42/m n m\n"
      "ATOM Ti1 Ti 0 0 0 0.3 0\n"
      "ATOM O1 O 0.305 0.305 0 0.5 0\n"
      "ATOM O2 O 0.1 0.2 0.3 0.5 0\n";
  auto lines = murv_test::lines(two_phase);
  Read p1 = read(lines, 1);
  ASSERT_FALSE(err_strfile.failed);
  EXPECT_EQ(p1.atoms.natoms, 1);
  EXPECT_EQ(p1.atoms.capacity(), 4);  // room for the ATOM lines of every phase
  // An occupancy of 0 in the file is replaced by site multiplicity over group multiplicity:
  // silicon sits on an 8-fold site of a group with 192 general positions, so it gets 8/192. In
  // rutile below, titanium on a 2-fold site gets 2/16.
  EXPECT_FLOAT_EQ(p1.atoms.atom(1).occ, 8.0f / 192.0f);
  EXPECT_EQ(p1.job.n_phases, 2);      // the range ends at the second PHASE_ line
  EXPECT_EQ(p1.job.phase_name(2).trimmed(), " Rutile");  // from the 8th character on
  Read p2 = read(lines, 2);
  ASSERT_EQ(p2.atoms.natoms, 3);
  EXPECT_EQ(p2.group.multiplicity, 16);
  EXPECT_FLOAT_EQ(p2.atoms.atom(1).occ, 2.0f / 16.0f);
  EXPECT_FLOAT_EQ(p2.atoms.atom(3).occ, 1.0f);  // a general position
  // Without PHASE_ lines phase 2 is the last line alone: no cell there.
  auto single = murv_test::lines("CELL 4 4 4 90 90 90\nSPGR P 1\nATOM A1 C 0 0 0\nATOM A2 C 0.5 0.5 0.5\n");
  // With the default phase 0 and no PHASE_ lines, the full list is read and both atoms are found.
  EXPECT_EQ(read(single).atoms.natoms, 2);
  read(single, 2);
  EXPECT_EQ(err_strfile.text(), " Bad Cell Parameters...");
  // Here the cell is good and the group is missing, so the message changes from the cell's to the
  // space group's.
  read(murv_test::lines("CELL 4 4 4 90 90 90\nATOM A1 C 0 0 0\n"));
  EXPECT_EQ(err_strfile.text(), " Problems reading the Space Group symbol/number");
  // A failing last atom leaves the stored atoms untreated.
  Read bad = read(murv_test::lines("CELL 4 4 4 90 90 90\nSPGR P -1\nATOM A1 C 0 0 0\nATOM A2 C 0.5\n"));
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_EQ(bad.atoms.natoms, 1);
  EXPECT_EQ(bad.atoms.atom(1).mult, 1);
}

TEST(CflStructure, JobDescriptionPatterns) {
  auto none = murv_test::lines("TITLE Mixed Case\nNPATT 3\n");
  Job_Info job;
  // NPATT asks for three patterns, but no PATT_ line follows, so the job falls back to one X-ray
  // pattern with default wavelength and range.
  Cfl_Get_Job_Info(Const_Text_List(none), 1, 2, job);
  EXPECT_EQ(job.title.trimmed(), "MIXED CASE");
  ASSERT_EQ(job.n_patterns, 1);
  EXPECT_EQ(job.pattern_kind(1).trimmed(), "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.wavelengths(1).low, 1.5405f);
  // The upper limit is sin(theta)/lambda at a 2theta of 120 degrees, hence the sine of 60: 0.8660
  // / 1.5405 is about 0.562.
  EXPECT_FLOAT_EQ(job.stl_range(1).high,
                  static_cast<float>(std::sin(60.0 * 3.141592653589793 / 180) / double(1.5405f)));
  // As d is 1/(2s) with s = sin(theta)/lambda, a lower limit of zero in s goes with an infinite
  // upper limit in d.
  EXPECT_TRUE(std::isinf(job.d_range(1).high));
  // Without a PHASE_ line the title serves as the name of the first phase.
  EXPECT_EQ(job.phase_name(1).trimmed(), "MIXED CASE");
  auto patt = murv_test::lines(
      "NPATT 3\nPATT_1 NEUT_2THE 1.594 0 0 10 5\nPATT_2 NEUT_TOF 5000 0 2000 1000 0\nPATT_3 XRAY_ENER 0 0 5 20 0\n"
      "CMDL   Calc pattern\n");
  // The same job is filled again, so its one default pattern must give way to the three described
  // here.
  Cfl_Get_Job_Info(Const_Text_List(patt), 1, 5, job);
  ASSERT_EQ(job.n_patterns, 3);
  // The second wavelength is written as 0 and takes the value of the first, with a ratio of 0.
  EXPECT_FLOAT_EQ(job.wavelengths(1).high, 1.594f);
  EXPECT_FLOAT_EQ(job.ratio(1), 0);
  EXPECT_FLOAT_EQ(job.twotheta_range(1).low, 10);
  // The limits are written as 10 and 5. An upper limit below the lower one is replaced by 120.
  EXPECT_FLOAT_EQ(job.twotheta_range(1).high, 120);
  EXPECT_FLOAT_EQ(job.tof_range(2).high, 4000);  // w3 >= w4: twice the lower limit
  // The first number of the time-of-flight line, 5000, turns times into d: 2000/5000 = 0.4 and
  // 4000/5000 = 0.8.
  EXPECT_FLOAT_EQ(job.d_range(2).low, 0.4f);
  EXPECT_FLOAT_EQ(job.d_range(2).high, 0.8f);
  EXPECT_FLOAT_EQ(job.dtt1(3), 12.4f);
  // Energy and d run in opposite directions, so the highest energy, 20, gives the lowest d:
  // 12.4/20 = 0.62.
  EXPECT_FLOAT_EQ(job.d_range(3).low, 12.4f / 20);
  EXPECT_FLOAT_EQ(job.energy_range(3).high, 20);
  ASSERT_EQ(job.n_commands, 1);
  // The blanks between CMDL and the text are dropped, whereas a phase name keeps its leading
  // blank.
  EXPECT_EQ(job.command(1).trimmed(), "Calc pattern");
}

}  // namespace
