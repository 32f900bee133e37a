// The whole control file through the real phase readers and writers. Loose hand-made files
// (hand_*.pcr) cover every phase job and atom-line form, every run mode, scattering variable,
// background, instrument and scattering-factor kind; their normal forms (rt_*.pcr) read to the
// same model, and each normal form F0 gives M1 = read(F0), F1 = write(M1) = F0,
// M2 = read(F1) = M1 field by field and F2 = write(M2) = F1, the model untouched by writing.
// The normal forms were made by one reading and writing of the hand-made files and reviewed
// against the layouts; the independent checks of the layouts themselves are the
// block tests. Then the writer's deliberate normalisations, one case each, every one idempotent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"

namespace {

using kv_test::expect_same_lines;
using kv_test::expect_same_whole_model;
using kv_test::WholeModel;
using kv_test::split_lines;

// The fixtures: normal form rt_<name>.pcr and the hand-made hand_<name>.pcr it was made from.
//  * phases_nuclear: symmetry modes with the multiple cell, nuclear atoms of every line kind
//    (betas, betas to come, form factors, SASH), restraints, bond valence, special
//    reflections, rigid bodies and Z-matrix with TLS, profile matching (Irf 2), a reflection
//    file; MORE 2 with background-profile file codes, Nsc 1 with coefficients.
//  * phases_magnetic: listed operators with magnetic matrices, MAGDOM domains, a moment
//    restraint and a chiral vector; basis functions (Jbt -1, Isy -2); time reversal with the
//    multipolar forms; job 15 with displacement matrices and waves; job 5 with Nvk -1;
//    Nba -3, two excluded regions, MORE 1, Nsc -2 with a neutron entry and a table.
//  * phases_integrated: two patterns, size and strain models, multi-axial orientation, phase
//    shifts, special reflections of two phases, integrated phases with eight domains and
//    twenty scale factors, vectors with and without chirality; Nba -5 and Nba -7 points.
//  * tof_energy: time of flight with Res 6, Npr 10 and the Fourier window (Nba -2); energy
//    dispersive with Res 1, MORE 2 and Nba 1; Nsc 2 with an entry without table; Rpa 2.
//  * laue: a powder pattern (Nba -1, negative muR) beside Laue patterns with the Chebychev
//    spectrum, exponential absorption and efficiency (read as a profile pattern too, Int 0),
//    a histogram spectrum with pseudo-spherical absorption, and a spectrum file.
//  * single_search: single layout, Monte Carlo search (Cry 2) with a limit line, a magnetic
//    phase with the transposed multiple cell and a nuclear phase.
//  * integrated: integrated powder intensities (Cry 1) with a tabulated factor.
//  * single_profile: single layout, constant wavelength with three points and a region, a
//    structure beside a profile-matching phase, Aut 1.
//  * anneal_basis: simulated annealing (Cry 3) of a basis-function phase: limits with steps,
//    the seed and the real/imaginary switch list.
//  * single_crystal: single-crystal calculation (Cry 4) with anisotropic betas, extinction and
//    the UB matrix.
//  * magnetic_centred: a C-centred magnetic phase (Isy -1) whose stored symmetry lines list the
//    centring copies, with the CONTENT, layer, merge and moment commands and TWIN domains.
//  * profile_models: a negative Ratio (the second wavelength's widths), selective shift and size
//    conditions with the axial microstrain, shift and size axes with a Laue-class strain, and
//    Laue-class shift coefficients with a harmonic size and the extra strain terms.
const char* const Fixtures[] = {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy",
                                "laue",           "single_search",   "integrated",        "single_profile",
                                "anneal_basis",   "single_crystal",  "magnetic_centred",  "profile_models"};

class WholeFile : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    make_files({"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "lx.int", "lx1.int",
                "lx2.int", "spec.his", "sx1.int", "job.dat", "an.dat", "sx.int"});
  }
  // Reads a file as a fresh job: a single-layout file takes its data file from the job code.
  bool read_file(const std::string& text) {
    kv::front().File_Code(1) = "";
    return read(text);
  }
  bool read_first(const std::string& text) override { return read_file(text); }
};

TEST_F(WholeFile, NormalFormFilesComeBackByteForByte) {
  for (const char* name : Fixtures) {
    SCOPED_TRACE(name);
    const std::string f0 = kv_test::fixture("rt_" + std::string(name) + ".pcr");
    expect_same_lines(round_trip(f0), f0, "F1 against F0");
  }
}

TEST_F(WholeFile, HandMadeFilesReadAsTheirNormalForms) {
  for (const char* name : Fixtures) {
    SCOPED_TRACE(name);
    const std::string normal = kv_test::fixture("rt_" + std::string(name) + ".pcr");
    ASSERT_TRUE(read_file(kv_test::fixture("hand_" + std::string(name) + ".pcr")))
        << testing::PrintToString(kv_test::error_lines());
    WholeModel hand = WholeModel::take();
    expect_same_lines(write_text(), normal, "written hand-made file against its normal form");
    ASSERT_TRUE(read_file(normal)) << testing::PrintToString(kv_test::error_lines());
    const WholeModel written = WholeModel::take();
    // Texts kept as the file gives them: the space-group line's tail (the normal form's
    // "<--Space group symbol") and the MAGDOM commands (their values written in the layout).
    for (std::size_t k = 0; k < hand.phases.size() && k < written.phases.size(); ++k) {
      hand.phases[k].Spg_Tail = written.phases[k].Spg_Tail;
      hand.phases[k].Commands_Text = written.phases[k].Commands_Text;
    }
    expect_same_whole_model(hand, written);
  }
}

// Each change the writer makes on purpose: a normal-form file with texts replaced, the lines
// the writer then writes, and idempotence: a second write gives the same bytes and leaves the
// model as the first left it, and the written file reads back and writes the same again.
TEST_F(WholeFile, Normalisations) {
  struct Case {
    const char* name;
    const char* fixture;
    kv_test::TextEdits edits;
    std::vector<std::string> written;
    bool same_after_reading = true;
  };
  const std::vector<Case> cases = {
      {"a single-layout file whose title does not begin COMM comes back in the multi layout "
       "(its data file, the job code, then reads as job.dat)",
       "single_profile",
       {{"COMM Profile", "Comm Profile"}},
       {"NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)", "W_PAT   1.000", "job"},
       false},
      {"Aut with a profile-matching phase at Irf 0: Aut and the refined count written as 0", "single_profile",
       {{"   0   0   0 0.0 0.0 1.0   2   2", "   0   0   0 0.0 0.0 1.0   2   0"}},
       {"   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   0   0   0   0",
        "       0    !Number of refined parameters"}},
      {"Rpa -3 written as -2", "single_profile",
       {{"   0   0   1   0   1   0   4   0   0   1   0   0", "   0   0   1   0   1   0   4   0   0   1   0  -3"}},
       {"   0   0   1   0   1   0   4   0   0   1   0  -2   0   0   0   0   0"}},
      {"the last magnetic domain's code set to 0", "phases_magnetic",
       {{"MAGDOM -u,-v,-w :   0.40000    0.00", "MAGDOM -u,-v,-w :   0.40000   21.00"}},
       {"MAGDOM -u,-v,-w :   0.40000    0.00"}},
      {"the last domain's second code set to 0 when the domains carry pairs", "phases_magnetic",
       {{"0.30000   0.70000   31.00    0.00", "0.30000   0.70000   31.00   41.00"}},
       {"MAGDOM -u,v,-w,0.25 :   0.30000   0.70000   31.00    0.00"}},
      {"MAGDOM values after the first colon", "phases_magnetic",
       {{"MAGDOM u,v,w :   0.60000   11.00", "MAGDOM u,v,w : 0.6 11.0"}},
       {"MAGDOM u,v,w :   0.60000   11.00"}},
      {"Irf 2 for a profile-matching phase in the multi layout", "phases_nuclear",
       {{"   2   5    0      0      0\n", "   0   5    0      0      0\n"}},
       {"   2   5    0      0      0"}},
      {"the same with Aut set: the phase is written with Irf 2, so Aut and the count stay", "phases_nuclear",
       {{"   2   5    0      0      0\n", "   0   5    0      0      0\n"},
        {"   5   1   1   0   0   0   0\n", "   5   1   1   0   0   0   1\n"},
        {"       0    !Number of refined parameters", "       4    !Number of refined parameters"}},
       {"   2   5    0      0      0", "   5   1   1   0   0   0   1", "       4    !Number of refined parameters"}},
      {"a coefficient line whose third value would be written 0 takes the next term there", "phases_nuclear",
       {{"    11.82940      3.37480      7.87860", "    11.82940      3.37480      0.000003"}},
       {"    11.82940      3.37480      4.39590     11.82940      0.00000      0.24400      2.25050     26.83560  "
        "    1.51080"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f0 = kv_test::edited(kv_test::fixture("rt_" + std::string(c.fixture) + ".pcr"), c.edits);
    ASSERT_TRUE(read_file(f0)) << testing::PrintToString(kv_test::error_lines());
    const std::string f1 = write_text();
    const std::vector<std::string> lines = split_lines(f1);
    for (const std::string& l : c.written)
      EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << "written: " << l;
    const WholeModel after_first = WholeModel::take();
    expect_same_lines(write_text(), f1, "a second write");
    {
      SCOPED_TRACE("the model after the second write");
      expect_same_whole_model(after_first, WholeModel::take());
    }
    ASSERT_TRUE(read(f1)) << testing::PrintToString(kv_test::error_lines());
    if (c.same_after_reading) expect_same_lines(write_text(), f1, "the written file read and written again");
  }
}

// A search (Cry 2) or annealing (Cry 3) run integrates every phase: a phase given with Irf 0
// reads with Irf 4 and the run-wide flag of integrated data set, as its written form (the
// normal form, which holds Irf 4) reads.
TEST_F(WholeFile, IrfZeroInASearchOrAnnealingRunReadsAsItsWrittenForm) {
  struct Case {
    const char* fixture;
    kv_test::TextEdits edits;  // every phase's Irf 4 as 0
  };
  const Case cases[] = {
      {"single_search",
       {{"   1   0   0 0.0 0.0 1.0   1   4   0", "   1   0   0 0.0 0.0 1.0   1   0   0"},
        {"   1   0   0 1.0 1.0 0.0   0   4   0", "   1   0   0 1.0 1.0 0.0   0   0   0"}}},
      {"anneal_basis", {{"Ph_Shift for Pattern#  1\n   4   0", "Ph_Shift for Pattern#  1\n   0   0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string normal = kv_test::fixture("rt_" + std::string(c.fixture) + ".pcr");
    ASSERT_TRUE(read_file(kv_test::edited(normal, c.edits))) << testing::PrintToString(kv_test::error_lines());
    for (int32_t k = 1; k <= kv::runc().Nph; ++k) EXPECT_EQ(kv::php(k, 1).Irf, 4) << "phase " << k;
    EXPECT_TRUE(kv::runc().Integrated_Data_Present);
    const WholeModel m1 = WholeModel::take();
    const std::string f1 = write_text();
    expect_same_lines(f1, normal, "the written file against the normal form");
    ASSERT_TRUE(read(f1)) << testing::PrintToString(kv_test::error_lines());
    expect_same_whole_model(m1, WholeModel::take());
  }
}

// Coefficients without any term a1 to a4 that the line can carry in its third place: the write
// is refused, nothing is written, and the message names the factor and the pattern.
TEST_F(WholeFile, CoefficientsWithoutATermToReadBackRefuseTheWrite) {
  const std::string f0 = kv_test::edited(
      kv_test::fixture("rt_phases_nuclear.pcr"),
      {{"    11.82940      3.37480      7.87860      0.24400      4.39590     11.82940      2.25050",
        "    0.000001      3.37480      0.000003      0.24400      0.000000     11.82940      0.00000"}});
  ASSERT_TRUE(read_file(f0)) << testing::PrintToString(kv_test::error_lines());
  EXPECT_FALSE(kv::Write_New_Pcr(5, 1));
  EXPECT_EQ(kv_test::error_lines(),
            std::vector<std::string>{
                " => The coefficients of the scattering factor Cu2+ of pattern 1 have no term to read back: a1 to a4 "
                "are all 0"});
  EXPECT_EQ(kv_test::read_text("job.pcr"), f0);
}

}  // namespace
