// The control-file reader as a whole on hand-made files: the single layout (constant
// wavelength, weighting scheme 3) and the multi layout (constant wavelength, time of flight
// with Npr 10, energy dispersive, four Laue patterns) compared field by field; the debug
// listing; a second file read in the same process; the frame's messages with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::coeff_slot;
using kv::pat;
using kv::runc;
using kv_test::error_lines;
using kv_test::fixture;

float code(int32_t j, int32_t p) { return kv::params().Global_Codes(coeff_slot(j), p); }
float value(int32_t j, int32_t p) { return kv::params().Global_Values(coeff_slot(j), p); }

class PcrFrame : public kv_test::PcrTest {};

TEST_F(PcrFrame, SingleLayoutConstantWavelength) {
  ASSERT_TRUE(read(fixture("single_cw.pcr"))) << testing::PrintToString(error_lines());
  const kv::Run_Controls& r = runc();
  EXPECT_EQ(r.Pcr_Title.trimmed(), "Single CW pattern print_pcr");
  EXPECT_FLOAT_EQ(r.Current_Global_Chi2, 12.3456f);
  EXPECT_TRUE(r.Old_Format_Flag);
  EXPECT_EQ(kv::dims().npatt, 1);
  EXPECT_TRUE(r.Opt);
  EXPECT_FALSE(kv::codes().Aut);
  // The data file of the single layout is the job code when the command line named none.
  EXPECT_EQ(kv::front().File_Code(1).trimmed(), "job");
  EXPECT_EQ(lines(), (std::vector<std::string>{"==> Give the name of data file (yy for yy.dat)",
                                               " =>                           (yy.uxd, or yy.acq)",
                                               " =>                 (<cr> =job):"}));
  const kv::Pattern_Controls& c = pat(1);
  EXPECT_EQ(c.Npr, 5);
  EXPECT_EQ(c.Nba, 4);
  EXPECT_EQ(c.Nsc, -1);
  EXPECT_EQ(c.Iwg, 3);
  const kv::WeightingRecord& w = kv::arrays().WGHT(1);
  EXPECT_TRUE(w.Refine);
  EXPECT_FLOAT_EQ(w.a, 0.1f);
  EXPECT_FLOAT_EQ(w.f, 0.3333f);
  EXPECT_EQ(c.Ls2, 4);
  EXPECT_EQ(r.NLI, 1);
  // Wavelength line: Ratio -0.5, muR 0.8 with 2nd-muR 0, Wdt 2.
  EXPECT_FLOAT_EQ(c.Lambda_Pair(1), 1.54056f);
  EXPECT_FLOAT_EQ(c.Lambda_Weight(2), 0.5f);
  EXPECT_EQ(c.Ratio_Negative_Flag, 1);
  EXPECT_FLOAT_EQ(c.MuR_Pair(1), 0.8f);
  EXPECT_FLOAT_EQ(c.MuR_Pair(2), 0.8f);
  EXPECT_EQ(c.Iabscor, 2);
  EXPECT_FLOAT_EQ(c.Wdt, 3.0f);
  EXPECT_FLOAT_EQ(c.Cthm, 0.91f);
  EXPECT_EQ(c.Vary_Line.trimmed(), "VARY zero backgd ratio");
  EXPECT_EQ(c.Fix_Line.trimmed(), "FIX sysin");
  EXPECT_FLOAT_EQ(value(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(code(0, 1), 1.0f);
  // Cycle line.
  EXPECT_EQ(r.NCY, 15);
  EXPECT_FLOAT_EQ(r.Eps, 0.01f);
  EXPECT_FLOAT_EQ(r.R_an, 0.9f);
  EXPECT_FLOAT_EQ(c.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(c.Step, 0.05f);
  EXPECT_FLOAT_EQ(c.Thmax, 120.0f);
  // Points: the one on the region's bound keeps its code under VARY backgd.
  EXPECT_FLOAT_EQ(c.Bkg_Position(3), 50.0f);
  EXPECT_FLOAT_EQ(value(3, 1), 120.0f);
  EXPECT_EQ(std::vector<float>({code(1, 1), code(2, 1), code(3, 1), code(4, 1)}), std::vector<float>({1, 0, 31, 1}));
  EXPECT_TRUE(c.Bkg_Refined_Flag);
  EXPECT_FLOAT_EQ(c.Excl_Low(1), 28.0f);
  EXPECT_FLOAT_EQ(c.Excl_High(1), 30.0f);
  // A tabulated X-ray entry of kind 0: label in lower case, two pairs.
  const kv::SpeciesTable& s = kv::model().Species;
  EXPECT_EQ(s.Sp_Name(1, 1).trimmed(), "fe1");
  EXPECT_FLOAT_EQ(s.Sp_Dfpp(1, 1), 1.2f);
  EXPECT_EQ(s.Sp_TabN(1, 1), 2);
  EXPECT_FLOAT_EQ(s.Sp_TabX(2, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(2, 1, 1), 8.0f);
  // Instrument: VARY zero keeps a code of 21, FIX sysin clears, microabsorption.
  EXPECT_EQ(kv::codes().Refined_Count, 7);
  EXPECT_FLOAT_EQ(value(-12, 1), 0.01f);
  EXPECT_FLOAT_EQ(code(-12, 1), 21.0f);
  EXPECT_FLOAT_EQ(code(-10, 1), 0.0f);
  EXPECT_EQ(c.MORE, 1);
  EXPECT_FLOAT_EQ(value(-2, 1), 0.2f);
  // The phase stand-in's lines and the trailing blocks.
  EXPECT_EQ(kv::ph(1).Phase_Name.trimmed(), "Phase one");
  EXPECT_EQ(kv::atom(2).Atom_Label.trimmed(), "O");
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 1, 1), 1.5f);
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_EQ(a.ILI(1), 1);
  EXPECT_EQ(a.ILI(2), 3);
  EXPECT_FLOAT_EQ(a.VLIM1(1), -0.1f);
  EXPECT_FLOAT_EQ(a.DVX(1), 0.5f);
  EXPECT_FLOAT_EQ(a.VX(1), 1.0f);
  EXPECT_EQ(a.JPOUT(2), 1);
  EXPECT_EQ(a.NAMPAR(3).trimmed(), "Scale");
  EXPECT_EQ(a.NUMPAR(3), 1);
  const kv::Linear_Restraint& lr = r.Linear_Restraints(1);
  EXPECT_EQ(r.N_Linear_Restraints, 1);
  EXPECT_EQ(lr.Linear_Set_Name.trimmed(), "Lin1");
  EXPECT_EQ(lr.LR_Nterm, 2);
  EXPECT_FLOAT_EQ(lr.LR_Coef(2), -1.0f);
  EXPECT_EQ(lr.LR_ParNum(2), 3);
  // Range line of the live-plot pattern.
  EXPECT_FLOAT_EQ(c.Range_Low, 15.0f);
  EXPECT_FLOAT_EQ(c.Range_High, 100.0f);
  EXPECT_EQ(r.Range_Pattern, 1);
  EXPECT_TRUE(kv::setup().Shift_Conv_Test);
}

TEST_F(PcrFrame, MultiLayoutWithEachKindOfPattern) {
  make_files({"cw.dat", "tof.old.dat", "ed.int", "laue1.int", "laue2.int", "laue3.int", "laue4.int", "tof.irf",
              "laue1a.int", "laue1b.int", "laue2a.int", "laue3a.int", "flux.his"});
  kv_test::IrfStandIn& tof = irf_[2];
  tof.two_theta = 150.0f;
  tof.dtt1 = 10.0f;
  tof.dtt1t = 0.5f;
  tof.range = true;
  tof.thmin = 2000.0f;
  tof.step = 5.0f;
  tof.thmax = 18000.0f;
  ASSERT_TRUE(read(fixture("multi.pcr"), 1)) << testing::PrintToString(error_lines());
  const kv::Run_Controls& r = runc();
  EXPECT_FLOAT_EQ(r.Current_Global_Chi2, 1.0e8f);
  EXPECT_FALSE(r.Old_Format_Flag);
  EXPECT_EQ(kv::dims().npatt, 7);
  // Weights over the refined patterns' sum 7; the excluded pattern is divided too.
  EXPECT_EQ(pat(7).Pattern_Refine_Flag, 0);
  EXPECT_FLOAT_EQ(pat(3).W_PAT, 2.0f / 7.0f);
  EXPECT_FLOAT_EQ(pat(7).W_PAT, 5.0f / 7.0f);
  EXPECT_FLOAT_EQ(pat(50).Excl_Edge_Factor, 1.0f);
  // File names: the last dot of the file's own name; no dot and no .dat file gives .int.
  const kv::Front_State& f = kv::front();
  EXPECT_EQ(f.File_Code(2).trimmed(), "tof.old");
  EXPECT_EQ(f.Data_File_Ext(2), ".dat");
  EXPECT_EQ(f.Data_File_Ext(3), ".int");
  EXPECT_EQ(kv::run().Irf_File_Name(2).trimmed(), "tof.irf");
  // Pattern 1: negative muR.
  EXPECT_EQ(pat(1).Iabscor, 4);
  EXPECT_FLOAT_EQ(pat(1).MuR_Pair(1), 0.5f);
  EXPECT_FLOAT_EQ(pat(1).Wdt, 8.0f);
  // Pattern 2, time of flight: the weighting line, Wdt kept, Npr 10, the resolution file's
  // bank angle, range by the larger values, the extra lines.
  const kv::Pattern_Controls& t = pat(2);
  EXPECT_FLOAT_EQ(kv::arrays().WGHT(2).a, 0.3f);
  EXPECT_FALSE(kv::arrays().WGHT(2).Refine);
  EXPECT_EQ(t.Bkg_Sign, -1);
  EXPECT_EQ(t.Nba, 5);
  EXPECT_FLOAT_EQ(t.Wdt, 2.0f);
  EXPECT_EQ(t.Iabscor, 3);
  EXPECT_EQ(t.Npr, 10);
  EXPECT_EQ(t.Prf, 3);
  EXPECT_FLOAT_EQ(t.Lambda_Weight(2), 1.0f);
  EXPECT_FLOAT_EQ(t.Thmin, 2000.0f);
  EXPECT_FLOAT_EQ(t.Thmax, 20000.0f);
  EXPECT_FLOAT_EQ(t.Two_Theta_Bank, 150.0f);
  EXPECT_NEAR(value(-4, 2), 2.0 * std::sin(75.0 * M_PI / 180.0), 1e-6);
  EXPECT_FLOAT_EQ(t.Dtt1_Total, 7010.0f);
  EXPECT_FLOAT_EQ(t.Dtt1t_Total, 2.5f);
  EXPECT_FLOAT_EQ(code(-11, 2), 1.0f);  // dtt1 inside dtt1t
  EXPECT_FLOAT_EQ(code(-8, 2), 1.0f);
  EXPECT_FLOAT_EQ(code(-7, 2), 51.0f);
  EXPECT_EQ(t.MORE, 2);
  EXPECT_EQ(t.Extra_Bkg_Count, 2);
  EXPECT_FLOAT_EQ(value(279, 2), 0.25f);
  EXPECT_FLOAT_EQ(code(278, 2), 1.0f);
  EXPECT_FLOAT_EQ(code(279, 2), 61.0f);
  EXPECT_EQ(t.Extra_Bkg_Code(2).trimmed(), "bkg2");
  EXPECT_FLOAT_EQ(value(18, 2), 18.0f);  // the third Chebyshev block was read
  EXPECT_FLOAT_EQ(value(19, 2), 0.0f);   // the comment line ended the series
  EXPECT_FLOAT_EQ(code(14, 2), 1.0f);    // back_14
  EXPECT_FLOAT_EQ(code(15, 2), 0.0f);
  // Pattern 3, energy dispersive without resolution file: Dtt1 from the bank angle.
  const kv::Pattern_Controls& e = pat(3);
  EXPECT_NEAR(e.Dtt1_Total, 12.398419 / (2.0 * std::sin(10.0 * M_PI / 180.0)), 1e-3);
  EXPECT_FLOAT_EQ(value(-11, 3), e.Dtt1_Total);
  EXPECT_FLOAT_EQ(e.Bkpos, 27.5f);
  EXPECT_FLOAT_EQ(e.Bkg_Position(2), 40.0f);
  EXPECT_FLOAT_EQ(e.Excl_High(1), 25.0f);
  // Pattern 1 background and scattering entry with its pair and coefficients.
  EXPECT_EQ(std::vector<float>({code(1, 1), code(2, 1), code(3, 1), code(4, 1)}), std::vector<float>({1, 41, 1, 0}));
  EXPECT_FLOAT_EQ(code(-12, 1), 1.0f);
  const kv::SpeciesTable& s = kv::model().Species;
  EXPECT_EQ(s.Sp_Name(1, 1).trimmed(), "Fe");
  EXPECT_FLOAT_EQ(s.Scatt_Pair_F(1, 1), 26.0f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(3, 1, 1), 7.3f);
  EXPECT_FLOAT_EQ(s.Sp_Coef(9, 1, 1), 1.0f);
  // Pattern 4, Laue: two sets past comment lines, Chebyshev spectrum, absorption 1, efficiency.
  const kv::Pattern_Controls& l = pat(4);
  EXPECT_EQ(l.Laue_Sets, 2);
  EXPECT_FLOAT_EQ(l.Delta_SinT_Lamb, 0.01f);
  EXPECT_FLOAT_EQ(l.Thmax, 0.8f);
  EXPECT_EQ(kv::program().Laue_File_Name(2, 4).trimmed(), "laue1b.int");
  EXPECT_FLOAT_EQ(l.Lambda_max, 3.0f);
  EXPECT_FLOAT_EQ(value(28, 4), 1.0f);
  EXPECT_FLOAT_EQ(value(87, 4), 60.0f);
  EXPECT_FLOAT_EQ(code(36, 4), 1.0f);  // flux 9 refined, 10 .. 260 fixed
  EXPECT_FLOAT_EQ(code(37, 4), 0.0f);
  EXPECT_FLOAT_EQ(code(287, 4), 0.0f);
  EXPECT_FLOAT_EQ(code(4, 4), 1.0f);  // abs 1 refined, 2 .. 12 fixed
  EXPECT_FLOAT_EQ(code(16, 4), 1.0f);
  EXPECT_FLOAT_EQ(code(5, 4), 0.0f);
  EXPECT_FLOAT_EQ(value(3, 4), 0.4f);
  EXPECT_FLOAT_EQ(code(2, 4), 31.0f);
  EXPECT_FLOAT_EQ(value(27, 4), 0.24f);
  EXPECT_FLOAT_EQ(value(-12, 4), 0.98f);
  EXPECT_FLOAT_EQ(code(-2, 4), 1.0f);  // eff 11
  EXPECT_FLOAT_EQ(code(-1, 4), 0.0f);  // the twelfth is never refined
  EXPECT_TRUE(l.Multiphase_Flag);
  // Pattern 5: histogram file after a line that is skipped; pseudo-spherical absorption.
  EXPECT_EQ(pat(5).Histogram_File_Name.trimmed(), "flux.his");
  EXPECT_FLOAT_EQ(value(5, 5), 6.0f);
  EXPECT_FLOAT_EQ(code(5, 5), 21.0f);
  // Pattern 6: a five-point histogram.
  EXPECT_FLOAT_EQ(pat(6).Lambda_min, 0.5f);
  EXPECT_FLOAT_EQ(pat(6).Lambda_max, 2.5f);
  EXPECT_FLOAT_EQ(value(30, 6), 300.0f);
  EXPECT_FLOAT_EQ(code(30, 6), 41.0f);
  // Pattern 7: no sets.
  EXPECT_EQ(pat(7).Laue_Sets, 0);
  // Cycles; the range lines; the windowed run's live plot on pattern 1; Range_Pattern 3.
  EXPECT_EQ(r.NCY, 1);
  EXPECT_FLOAT_EQ(r.Eps, 0.01f);
  EXPECT_EQ(kv::codes().Refined_Count, 12);
  EXPECT_FLOAT_EQ(pat(3).Range_High, 50.0f);
  EXPECT_FLOAT_EQ(pat(7).Range_High, 0.9f);
  EXPECT_EQ(r.Range_Pattern, 3);
  EXPECT_EQ(pat(1).Ls2, 4);
  EXPECT_EQ(pat(3).Ls2, 4);
  EXPECT_EQ(pat(2).Ls2, 0);
}

TEST_F(PcrFrame, DebugListingEchoesEachLineOnce) {
  const std::string text = fixture("single_cw.pcr");
  ASSERT_TRUE(read(text));
  std::string expected;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    expected += std::string(fio::trim_view(text.substr(from, end - from))) + "\n";
    from = end + 1;
  }
  EXPECT_EQ(kv_test::read_text(kv::Pcr_Debug_File), expected);
}

// Read again without a new run (the editor's path), a file gives what it gives alone, apart from
// the Laue set values that a reading keeps by design; a new run starts wholly clean.
TEST_F(PcrFrame, SecondFileStartsClean) {
  make_files({"cw.dat", "tof.old.dat", "ed.int", "laue1.int", "laue2.int", "laue3.int", "laue4.int", "tof.irf",
              "laue1a.int", "laue1b.int", "laue2a.int", "laue3a.int", "flux.his"});
  const std::string single = fixture("single_cw.pcr"), multi = fixture("multi.pcr");
  auto globals = [] {
    const auto f = kv::params().Global_Values.flat();
    return std::vector<float>(f.begin(), f.end());
  };
  ASSERT_TRUE(read(single));
  const kv::Run_Controls run_alone = runc();
  const std::vector<kv::Pattern_Controls> patterns_alone = kv::model().Patterns;
  const std::vector<float> globals_alone = globals();
  const std::string debug_alone = kv_test::read_text(kv::Pcr_Debug_File);

  kv::reset_run_state();
  kv::front().File_Code(1) = "";
  ASSERT_TRUE(read(multi, 1));
  kv::front().File_Code(1) = "";
  ASSERT_TRUE(read(single));
  EXPECT_TRUE(runc() == run_alone);
  EXPECT_TRUE(pat(1) == patterns_alone[0]);
  EXPECT_EQ(globals(), globals_alone);
  EXPECT_TRUE(kv::run().Irf_File_Name(2).blank());
  EXPECT_FALSE(kv::data().Irf_Wave(2));
  EXPECT_EQ(kv_test::read_text(kv::Pcr_Debug_File), debug_alone);

  kv::reset_run_state();
  kv::front().File_Code(1) = "";
  ASSERT_TRUE(read(multi, 1));
  kv::reset_run_state();
  kv::front().File_Code(1) = "";
  ASSERT_TRUE(read(single));
  EXPECT_TRUE(runc() == run_alone);
  EXPECT_TRUE(kv::model().Patterns == patterns_alone);
  EXPECT_EQ(globals(), globals_alone);
}

// The frame's own messages, each followed by the line it is about.
TEST_F(PcrFrame, FrameErrorsNameTheirLines) {
  using namespace std::string_literals;
  const std::string multi_head =
      "Title\nNPATT  2   1 1\nW_PAT 1 1\n   1 0 0 0 0 0 0\n"
      "   0 7 0 0 0 0 0 0 %RES 0 0 0 0 0\n   0 7 0 0 0 0 0 0 0 0 0 0 0 0\n";
  auto with_res = [&](const char* res) {
    std::string s = multi_head;
    s.replace(s.find("%RES"), 4, res);
    return s;
  };
  struct Case {
    std::string text;
    int32_t code;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", -2, {"  Error reading the *.PCR at the first line", " => Please check your input file at line:      1 !"}},
      {"Title\n! c\n", 100, {" => Unexpected end of file: line after the title and comments",
                             " => Please check your input file at line:      3 !"}},
      {"Title\nNPATT  2   1 1\n", 100, {" => Unexpected end of file: W_PAT line",
                                        " => Please check your input file at line:      3 !"}},
      {"Title\nNPATT 51\nW_PAT\n", 100, {" => Limit exceeded: number of patterns, maximum 50",
                                         " => Please check your input file at line:      2 !"}},
      {"Title\nNPATT      2      1 0\nW_PAT 0 3\n", 100,
       {" => W_PAT: the weights of the refined patterns sum to 0",
        " => Please check your input file at line:      3 !"}},
      {"Title\nNpatt  2\n", 0, {" => Please check your input file at line:      2 !"}},
      {with_res("0") + "! names\na.dat\n", 100, {" => Unexpected end of file: data file name of pattern  2",
                                                 " => Please check your input file at line:      9 !"}},
      {with_res("0") + "a.dat\nmissing.xy\n", 100, {" The data file: missing.xy does not exist! -> Pattern#  2",
                                                 " => Please check your input file at line:      8 !"}},
      {with_res("0") + "a.dat\nmissing\n", 100, {" The data file: missing.int does not exist! -> Pattern#  2",
                                              " => Please check your input file at line:      8 !"}},
      {with_res("0") + "a.dat\n\n", 100, {" The data file: .int does not exist! -> Pattern#  2",
                                       " => Please check your input file at line:      8 !"}},
      {with_res("0") + "a.dat\0x\n"s, 100,
       {" The data file: a.dat^@x does not exist! -> Pattern#  1"s,
        " => Please check your input file at line:      7 !"}},
      {with_res("1") + "a.dat\na.dat\n", 100, {" Error reading the name of resolution file of pattern   1",
                                               " => Please check your input file at line:      9 !"}},
      {with_res("1") + "a.dat\na.dat\n! irf\nnone.irf\n", 100,
       {" The IRF file: none.irf does not exist! -> Pattern#  1",
        " => Please check your input file at line:     10 !"}},
      {with_res("1") + "a.dat\na.dat\n! irf\nno\x1b[31m.irf\n", 100,
       {" The IRF file: no^[[31m.irf does not exist! -> Pattern#  1",
        " => Please check your input file at line:     10 !"}},
      {"Title\n 0 0 1 278 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 100,
       {"         Number of backg. points/pattern: 278", " Maximum Number of backg. points/pattern: 277",
        " Too many background points", " => Please check your input file at line:      2 !"}},
      {"Title\n 0 0 1 277 31 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 100,
       {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
        " Too many excluded regions", " => Please check your input file at line:      2 !"}},
      {"Title\n 0 0 1 0 0 17 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 100,
       {" => Limit exceeded: scattering-factor entries of pattern  1, maximum 16",
        " => Please check your input file at line:      2 !"}},
      {"Title\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n -2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n! spr\n", 100,
       {" Error reading the name of *.spr file of pattern   1", " => Please check your input file at line:      5 !"}},
      {"Title\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 31 0 0 0 0 0 0 0 0\n", 100,
       {" => Limit exceeded: number of linear restraints (NLI), maximum 30",
        " => Please check your input file at line:      3 !"}},
      {"Title\n 0 0 17 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 100,
       {" => Limit exceeded: number of phases, maximum 16", " => Please check your input file at line:      2 !"}},
      {"Title\n 0 0 1 0 0 0 0 0 3 0 0 0 0 0 0 0 0 0 0\n! only comments\n", 100,
       {" => Unexpected end of file: WGHT line of pattern  1", " => Please check your input file at line:      4 !"}},
      {"Title\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 1 2.5 0\n", 3,
       {" FindFMT: integer field found real !", " ' 1 2.5 0'", " -----^",
        " => Please check your input file at line:      3 !"}},
  };
  make_files({"a.dat"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(read(c.text));
    const std::vector<std::string> got = error_lines();
    if (c.code == 0) {  // a layout error of the finder: its line number
      EXPECT_GE(murv::findfmt_error_code, 1);
      EXPECT_LE(murv::findfmt_error_code, 12);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.back(), c.lines.back());
      continue;
    }
    EXPECT_EQ(murv::findfmt_error_code, c.code);
    if (c.code == murv::findfmt_integer_found_real) {
      ASSERT_EQ(got.size(), 4u);
      EXPECT_EQ(got.front(), c.lines.front());
      EXPECT_EQ(got.back(), c.lines.back());
    } else {
      EXPECT_EQ(got, c.lines);
    }
    // No half-read model.
    EXPECT_EQ(runc().Nph, 0);
    EXPECT_FALSE(kv::arrays().Refinement_Arrays_Allocated);
  }
}

TEST_F(PcrFrame, ResolutionReaderFailureEndsTheReading) {
  make_files({"a.irf"});
  irf_[1].fail = true;
  EXPECT_FALSE(read("Title\n 0 0 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\na.irf\n"));
  EXPECT_TRUE(kv::Run_Failed());
  EXPECT_EQ(kv::Run_Message(), " => Error in the resolution file");
  EXPECT_EQ(runc().Nph, 0);
}

}  // namespace

namespace {

// A reading that fails still closes the debug listing with every line it read.
TEST_F(PcrFrame, DebugListingIsClosedWhenTheReadingFails) {
  EXPECT_FALSE(read("Title print_pcr\n! c\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 1 2.5\n"));
  EXPECT_EQ(kv_test::read_text(kv::Pcr_Debug_File),
            "Title print_pcr\n! c\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 1 2.5\n");
  EXPECT_EQ(kv::front().Units.find(kv::Unit_Pcr_Debug), nullptr);
}

}  // namespace

namespace {

// The line after NPATT is the W_PAT line whatever it holds: a comment there gives weights 1.
TEST_F(PcrFrame, LineAfterNpattIsTheWeightsLine) {
  make_files({"a.dat"});
  const std::string text =
      "Title\nNPATT      2      1 1\n! a comment\n   1 0 0 0 0 0 0\n"
      "   0 7 0 0 0 0 0 0 0 0 0 0 0 0\n   0 7 0 0 0 0 0 0 0 0 0 0 0 0\na.dat\na.dat\n"
      "   0 1 0 0 0 0\n   0 0 0 0 0 0 0 0 0 0 0\n   0 0 0 0 0 0 0 0 0 0 0\n"
      " 1.5406 1.5444 0.5 40 8 0.91 0 60 0 0\n 1.5406 1.5444 0.5 40 8 0.91 0 60 0 0\n"
      "  5 0.1 1 1 1 1\n 10 0.05 100 0 0\n 10 0.05 100 0 0\n  0\n"
      " 0 0 0 0 0 0 1.54 0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n"
      " 0 0 0 0 0 0 1.54 0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\nPhase\n 0 3 0 0\n 1 0\n";
  ASSERT_TRUE(read(text)) << testing::PrintToString(error_lines());
  EXPECT_FLOAT_EQ(pat(1).W_PAT, 0.5f);
  EXPECT_FLOAT_EQ(pat(2).W_PAT, 0.5f);
  EXPECT_EQ(kv::dims().npatt, 2);
}

// A data-file line is read whole and split at the last dot of the file's own name: a folder
// whose name holds dots keeps them, and a dated name keeps the extension of its format. A name longer than the
// code's 512 characters is refused, naming its line, rather than cut to another file's name.
TEST_F(PcrFrame, DataFileNamesAreSplitInTheFilesOwnNameAndNeverCut) {
  std::filesystem::create_directories("run.v2/set.b");
  make_files({"run.v2/set.b/data.xy.dat"});
  const std::string deep = std::string(520, 'd') + ".dat";
  auto job = [](const std::string& data) {
    return "Title\nNPATT      1      1\n! a comment\n   1 0 0 0 0 0 0\n"
           "   0 7 0 0 0 0 0 0 0 0 0 0 0 0\n" + data + "\n"
           "   0 1 0 0 0 0\n   0 0 0 0 0 0 0 0 0 0 0\n"
           " 1.5406 1.5444 0.5 40 8 0.91 0 60 0 0\n"
           "  5 0.1 1 1 1 1\n 10 0.05 100 0 0\n  0\n"
           " 0 0 0 0 0 0 1.54 0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\nPhase\n 0 3 0 0\n 1 0\n";
  };
  ASSERT_TRUE(read(job("run.v2/set.b/data.xy.dat"))) << testing::PrintToString(error_lines());
  EXPECT_EQ(kv::front().File_Code(1).trimmed(), "run.v2/set.b/data.xy");
  EXPECT_EQ(kv::front().Data_File_Ext(1), ".dat");
  EXPECT_FALSE(read(job(deep)));
  const std::vector<std::string> lines = error_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(
      lines[0], " => The name of the data file of pattern  1 is longer than 512 characters, which the job cannot hold");
  EXPECT_NE(lines.back().find("line:      6"), std::string::npos) << lines.back();
}

// A code of an additional background file names the file (code + ".bac"): the Codes line's
// format refuses a word longer than its nine characters, so no code is cut to another name.
TEST_F(PcrFrame, ALongerBackgroundFileCodeIsRefused) {
  make_files({"cw.dat", "tof.old.dat", "ed.int", "laue1.int", "laue2.int", "laue3.int", "laue4.int", "tof.irf",
              "laue1a.int", "laue1b.int", "laue2a.int", "laue3a.int", "flux.his"});
  kv_test::IrfStandIn& tof = irf_[2];
  tof.two_theta = 150.0f, tof.dtt1 = 10.0f, tof.dtt1t = 0.5f, tof.range = true;
  tof.thmin = 2000.0f, tof.step = 5.0f, tof.thmax = 18000.0f;
  std::string text = fixture("multi.pcr");
  const std::size_t at = text.find("bkg1  bkg2");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 10, "bkg1  background2");
  EXPECT_FALSE(read(text, 1));
  const std::vector<std::string> lines = error_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], " FindFMT: separator missing !");
}

}  // namespace

namespace {

// The run of a job reads its control file through the reader: unit 1 as the run opened it.
class PcrRun : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::RunStages& s = kv::stages();
    s.Read_Pcr_File = [](std::optional<int32_t> mode) { kv::Read_Pcr_File(mode); };
    s.Conditions_Of_Run = [this] { title = std::string(runc().Pcr_Title.trimmed()); };
    s.Refinement_Cycles = [](int32_t&, int32_t) {};
    s.End_Of_Run_Output = [](int32_t) {};
  }
  void TearDown() override {
    kv::stages() = kv::RunStages{};
    PcrTest::TearDown();
  }
  std::string title;
};

TEST_F(PcrRun, RunOfAJobReadsItsControlFile) {
  kv_test::write_text("job.pcr", fixture("single_cw.pcr"));
  kv::Run_One_Job(1);
  EXPECT_EQ(title, "Single CW pattern print_pcr");
  EXPECT_EQ(kv::codes().Refined_Count, 7);

  kv_test::write_text("job.pcr", "Title\n 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n 1 2.5\n");
  title.clear();
  EXPECT_THROW(kv::Run_One_Job(1), fio::ProgramStop);
  EXPECT_TRUE(title.empty());
  const std::vector<std::string> shown = lines();
  const auto at = std::find(shown.begin(), shown.end(), " => Error reading the PCR file:");
  ASSERT_NE(at, shown.end());
  ASSERT_GE(shown.end() - at, 5);
  EXPECT_EQ(at[4], " => Please check your input file at line:      3 !");
}

}  // namespace
