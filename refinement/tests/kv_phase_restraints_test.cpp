// Soft restraints of a phase: the three kinds by the phase job, the sigma floors, labels matched
// to run-wide atom numbers (a later phase, a repeated label, an unknown one).
#include <gtest/gtest.h>

#include <string>

#include "kv_phase_test_support.h"

namespace {

using kv::ph;
using kv_test::error_lines;

class PhaseRestraints : public kv_test::PhaseReaderTest {};

// Each label yields two lines, the atom's values and then its codes, so nat in the header must
// equal the number of labels passed here.
std::string atoms(std::initializer_list<const char*> labels) {
  std::string s;
  for (const char* l : labels) s += std::string(l) + "  O  0.1 0.2 0.3 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n";
  return s;
}

// The field third is the count after the distances: angles for most phases, moments when jbt is
// magnetic. The restraint text goes last because the restraints are read after the profile lines.
std::string phase(int32_t nat, int32_t dis, int32_t third, int32_t jbt, const std::string& atom_lines,
                  const std::string& restraints) {
  return "Ph\n " + std::to_string(nat) + " " + std::to_string(dis) + " " + std::to_string(third) + " 0 0 1 " +
         std::to_string(jbt) + " 0 0 0 0 0.0 0 5 0\nP -1\n" + atom_lines + kv_test::profile_lines() + restraints;
}

TEST_F(PhaseRestraints, LabelsGiveRunWideAtomNumbersOfThePhase) {
  kv::runc().Nph = 2;
  bind(phase(5, 0, 0, 0, atoms({"A1", "A2", "A3", "A4", "A5"}), "") +
       phase(4, 2, 1, 0, atoms({"O1", "Fe", "O3", "Fe"}),
             "O1   O3   2 0.0 1.0 0.0 2.5 0.0\nFe   Xx   1 0 0 0 3.1 0.01\n"
             "O1   Fe   O3   1 2 0 0 0 1 0 0 109.5 0.0\n"));
  ASSERT_TRUE(read_phase(1) && read_phase(2)) << error_lines().front();
  const kv::Phase_Controls& f = ph(2);
  const kv::DistanceRestraint& d = f.Dist_Restraints(1);
  // Phase 1 holds five atoms, so O1, the first atom of phase 2, gets 5 + 1 = 6.
  EXPECT_EQ(d.Dist_Atom_Num(1), 6);
  EXPECT_EQ(d.Dist_Atom_Num(2), 8);  // the phase's third atom after five of phase 1
  EXPECT_EQ(d.Dist_Int, 2);
  EXPECT_EQ(d.Dist_Trans(2), 1.0f);
  EXPECT_EQ(d.Dist_Value, 2.5f);
  // The line gives sigma as 0.0 and the stored value is the floor, 1.0e-5 for distances and 1.0e-4
  // for angles; the 0.01 of the second line is kept.
  EXPECT_EQ(d.Dist_Sigma, 1.0e-5f);
  const kv::DistanceRestraint& e = f.Dist_Restraints(2);
  EXPECT_EQ(e.Dist_Atom_Num(1), 7);  // the first atom labelled Fe
  EXPECT_EQ(e.Dist_Atom_Num(2), 0);  // no atom Xx
  EXPECT_EQ(e.Dist_Sigma, 0.01f);
  const kv::AngleRestraint& a = f.Angle_Restraints(1);
  EXPECT_EQ(a.Angle_Atom_Num(2), 7);
  EXPECT_EQ(a.Angle_Atom_Num(3), 8);
  EXPECT_EQ(a.Angle_Int(2), 2);
  EXPECT_EQ(a.Angle_Trans(1, 2), 1.0f);
  EXPECT_EQ(a.Angle_Value, 109.5f);
  EXPECT_EQ(a.Angle_Sigma, 1.0e-4f);
  EXPECT_TRUE(kv::runc().Restraints_Present);
}

TEST_F(PhaseRestraints, MagneticPhasesReadMomentsInPlaceOfAngles) {
  // |Jbt| = 5 is magnetic; two distance lines and one moment line.
  bind(phase(0, 2, 1, 5, "", "Fe Fe 1 0 0 0 3.0 0.1\nFe Fe 1 1 0 0 3.5 0.1\nFe 4.5 0.05\nSENTINEL\n"));
  // The steps run one at a time so that the counts can be checked before a restraint is read: the
  // header's third number has already gone to Mom, and Ang is 0.
  kv::Read_Phase_Commands(1);
  ASSERT_TRUE(kv::pcr_ok());
  EXPECT_EQ(ph(1).Mom, 1);
  EXPECT_EQ(ph(1).Ang, 0);
  kv::Read_Phase_Lines(1);
  kv::Read_Phase_Restraints(1);
  ASSERT_TRUE(kv::pcr_ok()) << error_lines().front();
  EXPECT_EQ(ph(1).Moment_Restraints(1).Mom_Restr_Atom, "Fe");
  EXPECT_EQ(ph(1).Moment_Restraints(1).Mom_Restr_Value, 4.5f);
  // The next line being SENTINEL proves that exactly two distance lines and one moment line were
  // consumed.
  kv::PcrLine next;
  ASSERT_TRUE(kv::pcr_text_line(next));
  EXPECT_EQ(next.trimmed(), "SENTINEL");
}

TEST_F(PhaseRestraints, AMalformedLineEndsTheReadingKeepingEarlierRestraints) {
  bind(phase(0, 2, 0, 0, "", "Fe Fe 1 0 0 0 3.0 0.1\nFe Fe 1.5 0 0 0 3.5 0.1\n"));
  EXPECT_FALSE(read_phase(1));
  EXPECT_EQ(murv::findfmt_error_code, murv::findfmt_integer_found_real);
  EXPECT_EQ(error_lines().back(), kv_test::at_line(17));
  EXPECT_EQ(ph(1).Dist_Restraints(1).Dist_Value, 3.0f);
}

}  // namespace
