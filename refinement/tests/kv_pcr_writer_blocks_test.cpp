// The control-file writer's frame, job, pattern-level and global blocks against lines made by
// hand from the layouts (numeric lines checked with gfortran): one table of model -> lines,
// the counts refused beyond their tables, and the model left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::pat;
using kv::runc;
using Lines = std::vector<std::string>;

using kv_test::split_lines;

// Sets the value and the refinement code of global parameter s in pattern p together. The code
// defaults to 0, so a case that passes no code expects a zero in the code column: gset(14, 1,
// 120.5f, 21) is written as 120.5000 with 21.00, gset(15, 1, 98.25f) as 98.2500 with 0.00.
void gset(int32_t s, int32_t p, float v, float c = 0) {
  kv::params().Global_Values(s, p) = v;
  kv::params().Global_Codes(s, p) = c;
}

// Builds a small model with one phase and room for two patterns, runs a writer block into memory
// and hands back its lines. Two results stay behind for the test to look at: failed_ from the last
// write(), and the message that error() takes from the shared message table.
class PcrWriterBlocks : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::Read_Dimension_File();
    // The arrays are sized from npatt at the moment of allocation, so it has to be 2 before the
    // call even though most cases use one pattern.
    kv::dims().npatt = 2;  // the arrays of two patterns
    kv::Allocate_Refinement_Arrays();
    // Back to one pattern as the default. Cases that need the second set npatt to 2 themselves and
    // rely on the arrays allocated above, without allocating again.
    kv::dims().npatt = 1;
    runc().Nph = 1;
    runc().Pcr_Title = "A test";
    // The model keeps the size of Nba and its sign apart, and the writer joins them: Nba 3 with
    // sign -1 is written -3. The loop covers all NPATT patterns, so a case touches the sign where
    // it wants a negative Nba and nowhere else.
    for (int32_t p = 1; p <= kv::NPATT; ++p) pat(p).Bkg_Sign = 1;
  }
  // Each call starts from an empty PcrOutput, so the lines returned are those of this block alone.
  // The output object dies on return, which is why its failure flag is copied to failed_ first.
  Lines write(const std::function<void(kv::PcrOutput&)>& block) {
    kv::PcrOutput out;
    block(out);
    failed_ = out.failed();
    return split_lines(out.text());
  }
  std::string error() const {
    // The view points into the shared message table, so the result is copied into a string before
    // a later message can replace the text.
    const std::string_view t = murv::findfmt_messages.txt[0].trimmed();
    // Strips the leading blanks. For a blank message find_first_not_of gives npos, and
    // substr(npos) would throw; std::min turns it into the length, which gives an empty string.
    return std::string(t.substr(std::min(t.find_first_not_of(' '), t.size())));
  }
  // As members, the directory and the environment setting are in place before SetUp reads the
  // dimension file. They last for the whole test, also across the further SetUp calls that the
  // table tests make.
  kv_test::Temp_Dir dir_;
  kv_test::EnvVar no_dimension_dir_{"KORVALIN", nullptr};
  bool failed_ = false;
};

// One row of the table: model changes the fresh state, block writes from it, and expected is the
// complete output, so an extra or missing line fails the case as well as a wrong one.
struct BlockCase {
  const char* name;
  std::function<void()> model;
  std::function<void(kv::PcrOutput&)> block;
  Lines expected;
};

// The name is written at its full length with its padding: 10 characters and 502 blanks make 512.
const std::string Spr_Name = "my_profile" + std::string(502, ' ');

// Building the table touches no model state. The lambdas run later, one case at a time, after that
// case's reset, so calls such as pat(1) inside them reach the fresh model.
std::vector<BlockCase> block_cases() {
  using namespace kv;
  return {
      {"Chi2 line, multi layout for a title not beginning COMM",
       [] {
         // The flag asks for the single layout, but the title test is case-sensitive, so "comm"
         // does not select it and the Chi2 line appears. The title loses its trailing blanks, and
         // 12.3456 is rounded to 12.35.
         runc().Old_Format_Flag = true;
         runc().Pcr_Title = "comm lower case   ";
         runc().Current_Global_Chi2 = 12.3456f;
       },
       write_pcr_header_lines,
       {"comm lower case", "! Current global Chi2 (Bragg contrib.) =      12.35    "}},
      {"single layout: title COMM, no Chi2 line, the files line",
       [] {
         runc().Old_Format_Flag = true;
         runc().Pcr_Title = "COMM single";
         // File_Code(0) is the name of the control file and File_Code(n) that of the data file of
         // pattern n. The extension is kept separately and joined on writing: "data1" and ".xy"
         // give data1.xy.
         front().File_Code(0) = "job";
         front().File_Code(1) = "data1";
         front().Data_File_Ext(1) = ".xy";
       },
       write_pcr_header_lines,
       {"COMM single", "! Files => DAT-file: data1.xy,  PCR-file: job"}},
      {"multi job lines: flags, weights, Nba negative, WGHT of pattern 2 after the \"!\"",
       [] {
         dims().npatt = 2;
         runc().Nre = 2;
         runc().Opt = true;
         // Aut is written as 1 here because no phase is a profile-matching one; the next case
         // shows it suppressed.
         codes().Aut = true;
         pat(1).Pattern_Refine_Flag = 1;
         pat(2).Pattern_Refine_Flag = 0;
         pat(1).W_PAT = 0.75f;
         pat(2).W_PAT = 0.25f;
         pat(1).Npr = 5;
         pat(1).Nba = 3;
         pat(1).Bkg_Sign = -1;
         pat(2).Job = 1;
         pat(2).Npr = 7;
         pat(2).Nba = 2;
         pat(2).Nex = 1;
         pat(2).Nsc = -2;
         pat(2).Iwg = 3;
         // The first member chooses the closing word, "refine" for true and "fixed" for false; the
         // six numbers follow in order. Pattern 1 has Iwg 0, so there is a single WGHT line.
         arrays().WGHT(2) = WeightingRecord{true, 0.1f, 0, 0, 0, 0, 0.3333f};
       },
       write_pcr_job_lines,
       {"NPATT      2       1 0 <- Flags for patterns (1:refined, 0: excluded)", "W_PAT   0.750 0.250",
        "!Nph Dum Ias Nre Cry Opt Aut", "   1   0   0   2   0   1   1",
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int",
        "   0   5  -3   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
        "   1   7   2   1  -2   0   3   0   0   0   0   0   0   0  !-> Patt#: 2", "!",
        "WGHT    0.1000   0.0000   0.0000   0.0000   0.0000   0.3333  refine"}},
      {"single job line: WGHT follows it; Aut 0 with a profile-matching phase at Irf 0",
       [] {
         runc().Old_Format_Flag = true;
         // The single layout needs both the flag and a title beginning COMM; the fixture's "A
         // test" would give the multi layout.
         runc().Pcr_Title = "COMM x";
         codes().Aut = true;
         // With Jbt 2 and Irf still 0, the last column, Aut, is written 0 although the model holds
         // true.
         ph(1).Jbt = 2;
         pat(1).Iwg = 3;
         arrays().WGHT(1) = WeightingRecord{false, 0.1f, 0, 0, 0, 0, 0.3333f};
       },
       write_pcr_job_lines,
       {"!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   0   0   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   0",
        "WGHT    0.1000   0.0000   0.0000   0.0000   0.0000   0.3333  fixed"}},
      {"the refined count is written 0 under that Aut rule",
       [] {
         codes().Aut = true;
         // The 7 in the model must not reach the line, which shows 0. Old_Format_Flag is not set
         // here, so the rule does not depend on the single layout.
         codes().Refined_Count = 7;
         ph(1).Jbt = 2;
       },
       write_refined_count_line,
       {"!", "       0    !Number of refined parameters"}},
      {"file names: data files, a resolution file of pattern 2",
       [] {
         dims().npatt = 2;
         front().File_Code(1) = "d1";
         front().Data_File_Ext(1) = ".dat";
         front().File_Code(2) = "d2";
         front().Data_File_Ext(2) = ".xy";
         // Res is set for pattern 2 alone, so one resolution heading is expected, after the data
         // files of both patterns.
         pat(2).Res = 1;
         run().Irf_File_Name(2) = "inst.irf";
       },
       write_file_names,
       {"!File names of data(patterns) files", "d1.dat", "d2.xy", "!", "!  Resolution file for Pattern#   2",
        "inst.irf"}},
      {"multi output lines: Rpa -3 as -2, the .spr name after its own pattern, 512 characters",
       [] {
         dims().npatt = 2;
         runc().Rpa = -3;
         runc().Pcr = 1;
         // Ipr -2 is what brings the .spr heading and name. They must stand between the rows of
         // patterns 1 and 2, not after both.
         pat(1).Ipr = -2;
         pat(1).Spr_File_Name = "my_profile";
         pat(2).Ls2 = 4;
       },
       write_output_lines,
       {"!Mat Pcr NLI Rpa Sym Sho", "   0   1   0  -2   0   0", "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
        "  -2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
        "!  File name of the *.spr file containing profile points information", Spr_Name,
        "   0   0   0   0   4   0   0   0   0   0   0  !-> Patt#: 2", "!"}},
      {"wavelength line: Ratio and muR negative again, VARY and FIX lines",
       [] {
         Pattern_Controls& c = pat(1);
         c.Lambda_Pair(1) = 1.54056f;
         c.Lambda_Pair(2) = 1.54439f;
         c.Lambda_Weight(2) = 0.5f;
         // The model holds the ratio as positive 0.5 and this flag remembers the sign, so the
         // column shows -0.50000.
         c.Ratio_Negative_Flag = 1;
         c.Bkpos = 40;
         c.Wdt = 8;
         c.Cthm = 0.91f;
         c.MuR_Pair(1) = c.MuR_Pair(2) = 0.8f;
         // With Iabscor 4 the first muR, 0.8 in the model, is written -0.8000, while the second
         // one at the end of the line stays 0.8000.
         c.Iabscor = 4;
         c.AsyLim = 60;
         c.Vary_Flag = c.Fix_Flag = true;
         c.Vary_Line = "VARY zero";
         c.Fix_Line = "FIX sysin";
       },
       write_instrument_lines,
       {"! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1",
        " 1.540560 1.544390 -0.50000   40.000  8.0000  0.9100 -0.8000   60.00    0.0000  0.8000", "!",
        "VARY zero", "FIX sysin", "!"}},
      {"Cry 2: no instrument, point, region or zero-shift lines for a constant-wavelength pattern",
       [] {
         runc().Cry = 2;
         // Nonzero counts make the empty result meaningful: with Nba and Nex at 0 there would be
         // no points or regions to leave out.
         pat(1).Nba = 5;
         pat(1).Nex = 1;
       },
       [](PcrOutput& o) {
         write_instrument_lines(o);
         write_points_and_regions(o);
         write_zero_shift_lines(o);
       },
       {}},
      {"points with codes (Nba 2, and Nba -7 with its codes), regions",
       [] {
         dims().npatt = 2;
         pat(1).Nba = 2;
         pat(1).Nex = 1;
         pat(1).Bkg_Position(1) = 10;
         pat(1).Bkg_Position(2) = 20;
         // The background of point j is global parameter 13 + j: parameter 14 belongs to the point
         // at 10 and parameter 15 to the point at 20.
         gset(14, 1, 120.5f, 21);
         gset(15, 1, 98.25f);
         pat(1).Excl_Low(1) = 60;
         pat(1).Excl_High(1) = 65.5f;
         pat(2).Nba = 7;
         // The writer sees this as Nba -7. Points and codes are still written, unlike Nba -2,
         // which a later case shows giving a Fourier window instead.
         pat(2).Bkg_Sign = -1;
         for (int32_t j = 1; j <= 7; ++j) pat(2).Bkg_Position(j) = 10.0f * float(j);
         gset(14, 2, 1, 31);
       },
       write_points_and_regions,
       {"!2Theta/TOF/E(Kev)   Background  for Pattern#  1", "        10.0000       120.5000         21.00",
        "        20.0000        98.2500          0.00", "! ", "! Excluded regions (LowT  HighT) for Pattern#  1",
        "       60.00       65.50", "! ", "!2Theta/TOF/E(Kev)   Background  for Pattern#  2",
        "        10.0000         1.0000         31.00", "        20.0000         0.0000          0.00",
        "        30.0000         0.0000          0.00", "        40.0000         0.0000          0.00",
        "        50.0000         0.0000          0.00", "        60.0000         0.0000          0.00",
        "        70.0000         0.0000          0.00", "! "}},
      {"scattering: a neutron entry of a neutron pattern has no table; tables end with -100",
       [] {
         dims().npatt = 2;
         SpeciesTable& s = model().Species;
         pat(1).Job = 1;
         pat(1).Nsc = -1;
         s.Sp_Name(1, 1) = "b";
         s.Sp_Dfp(1, 1) = 0.5f;
         s.Sp_TabN(1, 1) = 3;  // not the reader's: never written
         // A negative Nsc asks for factors given as tables, one entry here; a positive one, as in
         // the next case, asks for a line of coefficients.
         pat(2).Nsc = -1;
         s.Sp_Name(1, 2) = "Fe3+";
         s.Sp_Dfp(1, 2) = 0.1f;
         s.Sp_Dfpp(1, 2) = 3.2f;
         s.Sp_Kind(1, 2) = 1;
         s.Sp_TabN(1, 2) = 1;
         s.Sp_TabX(1, 1, 2) = 0.1f;
         // Sp_Coef has two uses: in a table it holds the value that goes with Sp_TabX, here 2.5 at
         // 0.1, and with a positive Nsc it holds the nine coefficients. Its indices are the item,
         // the entry and the pattern.
         s.Sp_Coef(1, 1, 2) = 2.5f;
       },
       write_scattering_factors,
       {"! Additional scattering factors for Pattern#  1", "b       0.50000    0.00000   0",
        "! Additional scattering factors for Pattern#  2", "Fe3+    0.10000    3.20000   1",
        "   0.100      2.50000", "  -100.0"}},
      {"scattering Nsc positive: the coefficient line of an X-ray entry",
       [] {
         SpeciesTable& s = model().Species;
         pat(1).Nsc = 1;
         s.Sp_Name(1, 1) = "Fe3+";
         s.Sp_Dfp(1, 1) = 0.1f;
         s.Sp_Dfpp(1, 1) = 3.2f;
         s.Sp_Kind(1, 1) = 1;
         const float a[9] = {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f};
         for (int32_t i = 1; i <= 9; ++i) s.Sp_Coef(i, 1, 1) = a[i - 1];
       },
       write_scattering_factors,
       {"! Additional scattering factors for Pattern#  1", "Fe3+    0.10000    3.20000   1",
        "    11.76950      4.76110      7.35730      0.30720      3.52220     15.35350      2.30450     76.88050    "
        "  1.03690"}},
      {"zero-shift of a constant-wavelength pattern, MORE 3: microabsorption then the profiles",
       [] {
         // MORE 3 brings both blocks, the microabsorption line and then the profiles; MORE 2, used
         // in the count test below, reaches the profiles.
         pat(1).MORE = 3;
         pat(1).Nba = 2;  // points: no coefficient lines
         pat(1).Extra_Bkg_Count = 2;
         pat(1).Extra_Bkg_Code(1) = "bk1";
         pat(1).Extra_Bkg_Code(2) = "bk2";
         gset(GS_Zero, 1, -0.01234f, 11);
         gset(GS_SySin, 1, 0.00321f, 21);
         gset(GS_Lambda, 1, 1.54056f);
         gset(GS_P0, 1, 0.25f, 31);
         gset(GS_Cp, 1, 0.5f);
         gset(GS_Tau, 1, 1.0f);
         // The coefficients of the background profiles are global parameters from 291 on. Values
         // and codes go to separate rows, so the 41 stands below the 1.5.
         gset(291, 1, 1.5f, 41);
         gset(292, 1, 0.25f);
       },
       write_zero_shift_lines,
       {"!", "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        " -0.01234   11.0  0.00000    0.0  0.00321   21.0 1.540560    0.00   3", "!",
        "! Microabsorption coefficients for Pattern#  1", "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau",
        "  0.2500   31.00  0.5000    0.00  1.0000    0.00", "!",
        "! Number and coefficients of profiles contributing to background of Pattern#  1",
        "   2      1.5000      0.2500", "         41.0000      0.0000",
        "! Codes of files containing additional background profiles", "      bk1  bk2"}},
      {"time of flight, Res 5, Npr 10: resolution sums, the bank angle in degrees, the five values",
       [] {
         Pattern_Controls& c = pat(1);
         c.Uni = 1;
         c.Res = 5;
         c.Npr = 10;
         c.Nba = 2;
         c.Two_Theta_Bank = 145;
         // The first numeric row, itself behind a "!", shows the resolution file's value plus the
         // refined shift: 1.0 + 0.5 = 1.5, 6200 + 0.125 = 6200.125 and -2 - 0.5 = -2.5. The row
         // that follows holds the shifts alone.
         data().Zero_i(1) = 1.0f;
         data().Dtt1_i(1) = 6200.0f;
         data().Dtt2_i(1) = -2.0f;
         data().Irf_Two_Theta(1) = 145;
         gset(GS_Zero, 1, 0.5f, 11);
         gset(GS_Dtt1, 1, 0.125f, 21);
         gset(GS_Dtt2, 1, -0.5f);
         gset(GS_Lambda, 1, 1.9126f);  // 2 sin(theta): never the column
         gset(GS_Zerot, 1, 0.5f);
         gset(GS_Dtt1t, 1, 6000.0f, 31);
         gset(GS_Dtt2t, 1, -1.0f);
         gset(GS_Xcross, 1, 0.35f);
         gset(GS_Width, 1, 2.5f);
       },
       write_zero_shift_lines,
       {"!", "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)",
        "!       1.50000    6200.12500      -2.50000     145.00000",
        "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1",
        "     0.500   11.00     0.125   21.00    -0.500    0.00   145.000",
        "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code",
        "        0.5000     6000.0000       -1.0000        0.3500        2.5000",
        "          0.00         31.00          0.00          0.00          0.00"}},
      {"Nba -2: the Fourier window only",
       [] {
         // Together with the sign this is Nba -2, so the 12.50 window takes the place of
         // background coefficients.
         pat(1).Nba = 2;
         pat(1).Bkg_Sign = -1;
         pat(1).Fourier_Window = 12.5f;
         gset(GS_Lambda, 1, 1.54056f);
       },
       write_zero_shift_lines,
       {"!", "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "  0.00000    0.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0", "!",
        "     12.50    Window for Fourier filtering for Pattern#  1"}},
      {"Nba 1: the transformed coefficients of an energy-dispersive pattern",
       [] {
         pat(1).Uni = 2;
         pat(1).Nba = 1;
         pat(1).Two_Theta_Bank = 10.5f;
         // Parameters 14 onwards hold the transformed coefficients here, the same numbers that
         // hold point backgrounds when Nba counts points. Four are written, with the codes in a
         // row below, so the 61 stands under 0.50000.
         gset(14, 1, 1.0f);
         gset(15, 1, 0.5f, 61);
         gset(16, 1, 0.25f);
         gset(17, 1, 0.125f);
       },
       write_zero_shift_lines,
       {"!", "!    Zero    Code      StE1    Code      StE2    Code    2ThetaBank  -> Patt# 1",
        "   0.00000    0.00   0.00000    0.00   0.00000    0.00    10.500",
        "!   Background Tranf_coefficients/codes for Pattern#  1",
        "       1.00000       0.50000       0.25000       0.12500",
        "       0.00000      61.00000       0.00000       0.00000"}},
      {"Laue: the single-crystal heading when all three models are 0, VARY and FIX with their \"!\"",
       [] {
         Pattern_Controls& c = pat(1);
         // Inc_Spect, Abs_Model and Det_Eff stay 0, which chooses the single-crystal heading; the
         // next case sets two of them and gets the one for Laue patterns.
         c.Uni = 10;
         c.Laue_Sets = 1;
         c.Thmin = 0.05f;
         c.Thmax = 0.75f;
         c.Delta_SinT_Lamb = 0.01f;
         // The list is indexed by set and then pattern, and it needs its extents before a name can
         // be stored. The first extent matches Laue_Sets.
         program().Laue_File_Name.allocate_extents({1, NPATT});
         program().Laue_File_Name(1, 1) = "set1.int";
         c.Vary_Flag = c.Fix_Flag = true;
         c.Vary_Line = "VARY eff_2";
         c.Fix_Line = "FIX flux_3";
       },
       write_instrument_lines,
       {"!   Information about Monochromatic multiphasic single crystals",
        "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
        "         1         0         0         0          0.05000          0.75000          0.01000",
        "!   List of Intensity files:", "     set1.int", "!", "VARY eff_2", "FIX flux_3", "!"}},
      {"Laue: five histogram points, the efficiency with the polarisation line of an X-ray pattern",
       [] {
         Pattern_Controls& c = pat(1);
         c.Uni = 10;
         c.Inc_Spect = 5;
         c.Det_Eff = 1;
         c.Laue_Sets = 1;
         c.Thmin = 0.05f;
         c.Thmax = 0.75f;
         c.Delta_SinT_Lamb = 0.01f;
         program().Laue_File_Name.allocate_extents({1, NPATT});
         program().Laue_File_Name(1, 1) = "set1.int";
         for (int32_t j = 1; j <= 5; ++j) c.Bkg_Position(j) = 0.8f;
         // The histogram takes its wavelengths from Bkg_Position and its flux and codes from
         // global parameters 41 to 45, so the five points need both loops.
         for (int32_t j = 1; j <= 5; ++j) gset(40 + j, 1, 120, 71);
         // Parameters 1 and 2 open the efficiency coefficients, written as twelve values in two
         // rows of six.
         gset(1, 1, 0.9f);
         gset(2, 1, 0.1f);
       },
       write_instrument_lines,
       {"!   Information about Laue patterns",
        "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
        "         1         5         0         1          0.05000          0.75000          0.01000",
        "!   List of Intensity files:", "     set1.int", "!",
        "! Histogram coefficients for interpolating the incident spectrum ",
        "!    Wavelength         Flux             Code", "        0.80000      120.00000          71.00",
        "        0.80000      120.00000          71.00", "        0.80000      120.00000          71.00",
        "        0.80000      120.00000          71.00", "        0.80000      120.00000          71.00", "!",
        "! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)",
        "! The First coefficient is the synchrotron polarisation: rho ",
        "     0.90000     0.10000     0.00000     0.00000     0.00000     0.00000",
        "     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000"}},
      {"limits of a refinement: step 0.0 and condition 0, the name in 20 characters",
       [] {
         runc().Nre = 1;
         // ILI maps a place in the list of refined parameters to a parameter number. Limits and
         // names are looked up by that number, 3 here, while DVX and JPOUT go by the place, 1.
         arrays().ILI(1) = 3;
         arrays().VLIM2(3) = 1.0f;
         // DVX 0.5 and JPOUT 1 are set to show that they are not written: outside annealing the
         // step is 0.0000 and the condition 0.
         arrays().DVX(1) = 0.5f;
         arrays().JPOUT(1) = 1;
         arrays().NAMPAR(3) = "Scale_ph1";
       },
       write_limit_lines,
       {"! Limits for selected parameters :", "   3      0.0000      1.0000      0.0000   0  Scale_ph1           "}},
      {"limits of an annealing run: step -max(DVX, 0.001) when VX > 0.01; Cry -3 writes no search block",
       [] {
         runc().Cry = -3;
         runc().Nre = 2;
         Refinement_Arrays& a = arrays();
         a.ILI(1) = 5;
         a.ILI(2) = 6;
         a.VLIM1(5) = a.VLIM1(6) = -0.5f;
         a.VLIM2(5) = a.VLIM2(6) = 0.5f;
         // VX(1) is 0.5, above 0.01, so the step becomes -max(0.0004, 0.001) = -0.0010. VX(2) is
         // 0.005, below it, so parameter 6 keeps its plain step of 0.0200.
         a.DVX(1) = 0.0004f;
         a.VX(1) = 0.5f;
         a.JPOUT(1) = 1;
         a.DVX(2) = 0.02f;
         a.VX(2) = 0.005f;
         a.NAMPAR(5) = "X_Fe";
         a.NAMPAR(6) = "Y_Fe";
       },
       [](PcrOutput& o) {
         write_limit_lines(o);
         write_search_lines(o);
       },
       {"! Limits for selected parameters (+ steps & BoundCond for SA):",
        "   5     -0.5000      0.5000     -0.0010   1  X_Fe                ",
        "   6     -0.5000      0.5000      0.0200   0  Y_Fe                "}},
      {"annealing: Accept negative again, the seed, the switch list on one line",
       [] {
         Run_Controls& r = runc();
         r.Cry = 3;
         r.T_ini = 1.5f;
         r.Anneal = 0.9f;
         // With use_chi2 set, the positive 0.5 of the model is written -0.500.
         r.Accept = 0.5f;
         r.use_chi2 = true;
         r.NumTemps = 100;
         r.NumThCyc = 20;
         r.InitConf = 1;
         r.Seed_Random.fill(12345);
         r.Nconfg = 30;
         r.Nsolu = 2;
         r.Num_Ref = 100;
         r.Nscalef = 1;
         r.ISwap = 1;
         // This is the length of the switch list, so the three entries 4, 7 and 9 follow on one
         // line.
         r.Var_Real_Imag = 3;
         r.Real_Imag_Switch(1) = 4;
         r.Real_Imag_Switch(2) = 7;
         r.Real_Imag_Switch(3) = 9;
         ph(1).Isy = -2;
       },
       write_search_lines,
       {"! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random",
        "   1.500   0.900  -0.500      100       20        1        12345", "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor",
        "      30       2     100       1       0", "! ISwap     Var-Real/Imag", "       1       3",
        "! Coefficients for Real/Imag switch", "       4       7       9"}},
      {"single-crystal settings with the UB matrix by rows",
       [] {
         Run_Controls& r = runc();
         r.Cry = 4;
         r.Lambda = 0.832f;
         r.itypd = 1;
         r.Polarp = 0.95f;
         r.Polarm = -0.95f;
         // Puts the 1 in the UB_mat column and brings the three matrix rows. Element (1,2) is set
         // without (2,1), so a matrix written by columns would put -0.5 in the second row and
         // fail.
         r.UB_Given = true;
         r.UB_mat(1, 1) = 0.123456f;
         r.UB_mat(1, 2) = -0.5f;
       },
       write_search_lines,
       {"! Parameters for Single X-tal calculations", "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat",
        "  0.8320       1       0   0.95000  -0.95000    1", "! UB_matrix", "    0.123456   -0.500000    0.000000",
        "    0.000000    0.000000    0.000000", "    0.000000    0.000000    0.000000"}},
      {"Monte Carlo settings", [] {
         runc().Cry = 2;
         runc().Nconfg = 30;
         runc().Nsolu = 2;
       },
       write_search_lines, {"! Nconfg   Nsolu  Num_Ref  Nscalef", "      30       2       0       0"}},
      {"a linear restraint with its pairs",
       [] {
         Run_Controls& r = runc();
         r.NLI = 1;
         Linear_Restraint& lr = r.Linear_Restraints(1);
         lr.Linear_Set_Name = "occsum";
         lr.LR_Nterm = 2;
         lr.LR_Obs = 1.0f;
         lr.LR_Sig = 0.01f;
         // The calculated value follows the "->" as a note, after the observed value and sigma.
         lr.LR_Calc = 0.998f;
         lr.LR_Coef(1) = 1;
         lr.LR_ParNum(1) = 4;
         lr.LR_Coef(2) = -1;
         lr.LR_ParNum(2) = 5;
       },
       write_linear_restraints,
       {"!  Set of  1 linear restraints:",
        "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ",
        "occsum    2        1.000000        0.010000          -> Current calculated value:         0.998000",
        "  1.0000  4  -1.0000  5"}},
      {"range line of pattern 2 only (Ls2 -4, Rpa 0); Iscale lines of both patterns",
       [] {
         dims().npatt = 2;
         // Pattern 1 has no such Ls2 and gets no range line. The Iscale lines come for both
         // patterns, as Ppl is 1 in both, each with the 10 and -3 passed to the block.
         pat(2).Ls2 = -4;
         pat(2).Range_Low = 5;
         pat(2).Range_High = 95.5f;
         runc().Range_Pattern = 2;
         pat(1).Ppl = pat(2).Ppl = 1;
       },
       [](PcrOutput& o) { write_range_and_scale_lines(o, 10, -3); },
       {"!  2Th1/TOF1    2Th2/TOF2  Pattern # 2", "       5.000      95.500       2",
        "! Iscale    Idif   --> Pattern#  1", "      10      -3", "! Iscale    Idif   --> Pattern#  2",
        "      10      -3"}},
  };
}

TEST_F(PcrWriterBlocks, ModelToLines) {
  for (const BlockCase& c : block_cases()) {
    SCOPED_TRACE(c.name);
    // Google Test calls SetUp once per test, not per row, so each row clears what the last one
    // left, such as npatt 2, and builds the fixture again. The model function must come after
    // SetUp, which would overwrite its npatt, Nph, title and background signs.
    kv::reset_program_state();
    SetUp();
    c.model();
    EXPECT_EQ(write(c.block), c.expected);
    // Refers to the write() in the line above, which set failed_; the order of the two checks
    // matters.
    EXPECT_FALSE(failed_) << error();
  }
}

// Like BlockCase, but what is compared is the message of the refusal; the lines written before it
// are not looked at.
struct CountCase {
  const char* name;
  std::function<void()> model;
  std::function<void(kv::PcrOutput&)> block;
  std::string message;
};

TEST_F(PcrWriterBlocks, CountsBeyondTheirTablesRefuseTheWrite) {
  using namespace kv;
  // Each count is one above its limit, so a check that is off by one would let it through.
  // Messages give the size without the sign: Nsc -17 is reported as 17.
  const std::vector<CountCase> cases = {
      {"regions", [] { pat(1).Nex = 31; }, write_points_and_regions,
       "=> Too many excluded regions of pattern 1: 31 (maximum 30)"},
      {"points", [] { pat(1).Nba = 278; }, write_points_and_regions,
       "=> Too many background points of pattern 1: 278 (maximum 277)"},
      {"factors", [] { pat(1).Nsc = -17; }, write_scattering_factors,
       "=> Too many scattering factors of pattern 1: 17 (maximum 16)"},
      {"pairs",
       [] {
         // One entry is within its limit, so the refusal comes from the 60 pairs. The entry is of
         // kind 1 because the pair count of a neutron entry is not used.
         pat(1).Nsc = -1;
         model().Species.Sp_Name(1, 1) = "Xx";
         model().Species.Sp_Kind(1, 1) = 1;
         model().Species.Sp_TabN(1, 1) = 60;
       },
       write_scattering_factors, "=> Too many pairs in the scattering table Xx of pattern 1: 60 (maximum 59)"},
      {"profiles",
       [] {
         pat(1).MORE = 2;
         pat(1).Extra_Bkg_Count = 11;
       },
       write_zero_shift_lines, "=> Too many background profiles of pattern 1: 11 (maximum 10)"},
      {"restraints", [] { runc().NLI = 31; }, write_linear_restraints,
       "=> Too many linear restraints: 31 (maximum 30)"},
      {"terms",
       [] {
         runc().NLI = 1;
         runc().Linear_Restraints(1).LR_Nterm = 11;
       },
       write_linear_restraints, "=> Too many terms in linear restraint 1: 11 (maximum 10)"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    kv::reset_program_state();
    SetUp();
    c.model();
    // The returned lines are dropped; the call is made for failed_ and the message it leaves.
    write(c.block);
    EXPECT_TRUE(failed_);
    EXPECT_EQ(murv::findfmt_error_code, 100);
    EXPECT_EQ(error(), c.message);
  }
}

// Signs, steps, the layout flag and the Aut rule go to the written copy: the model is the same
// after writing, and a second writing gives the same bytes.
TEST_F(PcrWriterBlocks, WritingLeavesTheModelAsItWas) {
  using namespace kv;
  // The title set by SetUp does not begin COMM, so the multi layout is written while the flag in
  // the model has to stay true.
  runc().Old_Format_Flag = true;
  runc().Cry = 3;
  runc().Nre = 1;
  runc().use_chi2 = true;
  runc().Accept = 0.5f;
  arrays().ILI(1) = 1;
  // Written as -0.0010 because VX is 0.5; DVX itself has to remain 0.0004.
  arrays().DVX(1) = 0.0004f;
  arrays().VX(1) = 0.5f;
  codes().Aut = true;
  codes().Refined_Count = 4;
  ph(1).Jbt = 2;
  pat(1).Nba = 3;
  pat(1).Bkg_Sign = -1;
  pat(1).Ratio_Negative_Flag = 1;
  pat(1).Lambda_Weight(2) = 0.5f;
  pat(1).Iabscor = 4;
  pat(1).MuR_Pair(1) = 0.8f;
  // The phase writer is one setting shared by the whole process. auto makes a copy of it here, so
  // that the original can be put back below.
  const auto bound = pcr_phase_block_writer();
  // SetUp leaves one phase, so the text needs some phase writer; this one puts a single fixed line
  // and reads nothing from the model.
  pcr_phase_block_writer() = [](PcrOutput& o, int32_t) { o.put("(a)", "phase"); };
  // Whole copies are compared afterwards, so a change to a field that this test does not set is
  // noticed too, as far as operator== covers it.
  const Run_Controls run_before = runc();
  const Pattern_Controls pattern_before = pat(1);
  const float dvx = arrays().DVX(1);
  PcrOutput first, second;
  write_pcr_text(first, 0, 0);
  write_pcr_text(second, 0, 0);
  pcr_phase_block_writer() = bound;
  EXPECT_FALSE(first.failed()) << error();
  // A sign or step changed in the model by the first writing could show up here as a different
  // second text.
  EXPECT_EQ(first.text(), second.text());
  EXPECT_TRUE(runc() == run_before);
  EXPECT_TRUE(pat(1) == pattern_before);
  EXPECT_EQ(arrays().DVX(1), dvx);
  EXPECT_EQ(codes().Refined_Count, 4);
  EXPECT_TRUE(codes().Aut);
}

TEST_F(PcrWriterBlocks, PhasesNeedABoundWriter) {
  const auto bound = kv::pcr_phase_block_writer();
  // With the one phase from SetUp and no writer bound, the write has to end in a message instead
  // of a call through an empty function.
  kv::pcr_phase_block_writer() = nullptr;
  kv::PcrOutput out;
  kv::write_pcr_text(out, 0, 0);
  // Put back before the checks, so later tests in the same process find the writer bound again
  // whatever the outcome here.
  kv::pcr_phase_block_writer() = bound;
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(error(), "=> This build of the program has no writer of phase blocks");
}

}  // namespace
