// The end-of-run output: the order and conditions of its calls against recording stand-ins,
// the control-file update rule, the correlations, and the layouts of the files it writes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "refinement/tests/kv_end_of_run_support.h"

namespace {

using kv_test::EndOfRunTest;

// One row of the sequence table: setup runs after make_job and record_writers, so it changes
// single settings of a finished job, and expected lists the calls in their order.
struct SequenceCase {
  const char* name;
  int32_t npatt;
  // A std::function and not a plain pointer, because one of the cases captures the fixture to
  // write a file.
  std::function<void()> setup;
  std::vector<std::string> expected;
};

TEST_F(EndOfRunTest, CallSequenceOfFixtureRuns) {
  const std::vector<SequenceCase> cases = {
      {"plain", 1, [] {}, {"Write_New_Pcr(100,100) Pcr 1", "write_scene_files", "close_scene_files"}},
      {"profile files and CIF of one pattern", 1,
       [] {
         // Prf 3 asks for Write_Prf_File, Ipr 1 for the columns and Rpa -1 for the CIF files. With
         // one pattern the structure CIF is job.cif and comes before the powder CIF.
         kv::pat(1).Prf = 3;
         kv::pat(1).Ipr = 1;
         kv::runc().Rpa = -1;
       },
       {"Write_New_Pcr(100,100) Pcr 1", "write_scene_files", "close_scene_files", "Write_Prf_File(1,2,0)",
        "Write_Prf_Columns(1)", "Write_Structure_Cif(job.cif,1,1)", "Write_Powder_Cif(data_prof.cif,1)"}},
      {"several patterns, CIF per pattern", 2,
       [] {
         // With more than one pattern the order turns round: each pattern writes its powder CIF
         // first, named after its own file code, then a structure CIF with the pattern number in
         // its name, as in job_1.cif.
         kv::pat(1).Prf = 1;
         kv::pat(2).Prf = 2;
         kv::front().File_Code(2) = "data2";
         kv::runc().Rpa = -1;
       },
       {"Write_New_Pcr(100,100) Pcr 1", "write_scene_files", "close_scene_files", "Write_Prf_Header(1,0,2)",
        "Write_Igor_File(2,2,1,41)", "Write_Powder_Cif(data_prof.cif,1)", "Write_Structure_Cif(job_1.cif,1,1)",
        "Write_Powder_Cif(data2_prof.cif,2)", "Write_Structure_Cif(job_2.cif,1,2)"}},
      {"a search: only the first pattern, no profile files", 2,
       [] {
         // Both patterns ask for profile files and CIF output, yet with Cry 2 one structure CIF is
         // left, and it has the name without a pattern number although there are two patterns.
         kv::runc().Cry = 2;
         kv::pat(1).Prf = 3;
         kv::pat(2).Prf = 3;
         kv::pat(1).Ppl = 0;
         kv::runc().Rpa = -1;
       },
       {"Write_New_Pcr(100,100) Pcr 1", "write_scene_files", "close_scene_files", "Write_Structure_Cif(job.cif,1,1)"}},
      {"anomalous reference", 3,
       [] {
         // Pattern 1 with Anm -1 is the reference whose number is the second argument of both
         // calls: Anm 1 leads to Write_Pgf_Sintl, Anm 2 to Write_Anomalous_Prf. Both come before
         // the control file is written.
         kv::pat(1).Anm = -1;
         kv::pat(2).Anm = 1;
         kv::pat(3).Anm = 2;
       },
       {"Write_Pgf_Sintl(2,1,41,41)", "Write_Anomalous_Prf(3,1,41)", "Write_New_Pcr(100,100) Pcr 1",
        "write_scene_files", "close_scene_files"}},
      {"Fou 7 and Fou 3", 2,
       [] {
         // Fou 7 gives the two inputs for Superflip and Edma, Fou 3 the Fourier template.
         kv::pat(1).Fou = 7;
         kv::pat(2).Fou = 3;
       },
       {"Write_New_Pcr(100,100) Pcr 1", "write_scene_files", "close_scene_files", "Write_Superflip_Input(1)",
        "Write_Edma_Input(1)", "Write_Fourier_Template(2)"}},
      {"Ppl 1 reads Iscale and Idif after the comment lines", 1,
       [this] {
         // The values 25 and 40 must reach both the new control file and the plot, in place of the
         // 100 and 100 seen in the other cases. The file is opened here because make_job opens
         // only the listing.
         dir.file("job.pcr", "! Iscale    Idif   --> Pattern#  1\n!\n     25     40\n");
         kv::Open_Run_File(1, 1, 1);
         kv::pat(1).Ppl = 1;
       },
       {"Write_New_Pcr(25,40) Pcr 1", "write_scene_files", "close_scene_files", "Line_Printer_Plot(1,25,40)"}},
      {"integrated phase, modes, domains, analysis, contributions", 1,
       [] {
         kv::php(1, 1).Irf = 4;
         kv::ph(1).Jbt = 6;
         kv::ph(1).Nat = 3;
         kv::ph(1).Mag_Dom_Set = 1;
         kv::ph(1).Jdi = 3;
         kv::pat(1).Ana = 1;
         kv::pat(1).Ipr = 2;
         kv::codes().Refined_Count = 4;
         // With Pcr 0 no control file is written, so Write_New_Pcr is missing from this list. The
         // 4 refined parameters set above return as the last argument of Analysis_Of_Refinement.
         kv::runc().Pcr = 0;
       },
       {"Write_Mode_Structures(1,3)", "Write_Magdom_Studio_Files(1)", "write_scene_files", "Write_Cfl_And_Distances(1)",
        "close_scene_files", "Sxtal_Statistics(1,1,1,1)", "Write_Atom_Coordinates(1,0)",
        "Analysis_Of_Refinement(1,1,4)", "Write_Phase_Contributions(1,1)"}},
  };
  for (const SequenceCase& c : cases) {
    calls.clear();
    // The cases share one test body, so the state of the previous one has to be cleared by hand
    // before a new job is made.
    kv::reset_run_state();
    kv::front().Units.close_all();
    make_job(c.npatt);
    record_writers();
    c.setup();
    kv::End_Of_Run_Output(16);
    // The whole lists are compared, so a missing, an additional or a moved call fails the case.
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

// Chi2 1.2 times the initial one exactly, sequential mode, a calculation pattern, no Chi2 line.
TEST_F(EndOfRunTest, ControlFileUpdateRule) {
  // The two Chi2 values, the sequential flag and the job type go in; to_new tells whether the
  // parameters must go to the new file.
  struct Case {
    float initial, chi2;
    int32_t seq, job;
    bool to_new;
  };
  // The limit for an initial 10 is 12: 12.0 already goes to the new file, 11.99 does not. The
  // sequential flag or job type 2 switches the rule off. From 1e8 the limit is 1.2e8, so 500
  // passes. A NaN must count as a failure, which a plain "greater or equal" would miss, since
  // every ordered comparison with NaN is false.
  const Case cases[] = {{10.0f, 12.0f, 0, 0, true},  {10.0f, 11.99f, 0, 0, false}, {10.0f, 12.0f, 1, 0, false},
                        {10.0f, 12.0f, 0, 2, false}, {1.0e8f, 500.0f, 0, 0, false}, {10.0f, NAN, 0, 0, true}};
  for (const Case& c : cases) {
    calls.clear();
    kv::reset_run_state();
    kv::front().Units.close_all();
    make_job(1);
    record_writers();
    // Drops the messages of the set-up, so that lines() below holds only those of the update.
    sink_->events.clear();
    kv::runc().Current_Global_Chi2 = c.initial;
    kv::cycle().Chi2_Global = c.chi2;
    kv::front().Sequential_Flag = c.seq;
    kv::pat(1).Job = c.job;
    EXPECT_EQ(kv::update_control_file(), c.to_new) << c.chi2 << " " << c.seq << " " << c.job;
    // The control file is written exactly once in either case; only the value of Pcr at that
    // moment differs, 2 for the new file and 1 for the current one.
    EXPECT_EQ(calls, std::vector<std::string>{std::string("Write_New_Pcr(100,100) Pcr ") + (c.to_new ? "2" : "1")});
    // The texts as the window shows them (" =>" and the trimmed text).
    const std::vector<std::string> warned = {" => W A R N I N G!",
                                             " => Current parameters not saved to the current PCR file: final(Chi2) > "
                                             "1.2*initial(Chi2)",
                                             " => Current parameters are saved in a file of extension NEW"};
    std::vector<std::string> got;
    for (const std::string& l : lines()) got.push_back(l);
    EXPECT_EQ(got, c.to_new ? warned : std::vector<std::string>{});
    // Put back by hand so that the flag does not outlast its case.
    kv::front().Sequential_Flag = 0;
  }
}

// The pair line: both names in their 20-character fields, the second followed by "  -> ".
std::string pair_line(std::string a, std::string b, const std::string& percent) {
  // resize fills with blanks up to 20 characters and would cut a longer name to the same width.
  a.resize(20, ' ');
  b.resize(20, ' ');
  return " -> Correlation of parameter: " + a + "      with: " + b + "  -> " + percent + "%\n";
}

TEST_F(EndOfRunTest, InverseMatrixAndCorrelationsAboveFiftyPercent) {
  make_job(1);
  kv::codes().Refined_Count = 4;
  kv::Refinement_Arrays& a = kv::arrays();
  const char* names[] = {"Scale", "Zero", "Bck_1", "U-Cagl"};
  for (int32_t i = 1; i <= 4; ++i) {
    a.NAMPAR(i) = names[i - 1];
    // With 4 on the whole diagonal the root of each diagonal product is 4, so an element of 4c
    // stands for a correlation of exactly c.
    a.RJAC(i, i) = 4.0f;
    a.VX(i) = 0.01f * float(i);
  }
  // Writes both halves of the symmetric matrix, so the result does not depend on which half is
  // read.
  auto set = [&](int32_t i, int32_t j, float c) { a.RJAC(i, j) = a.RJAC(j, i) = c * 4.0f; };
  set(1, 2, -0.85f);  // -85 %: negative correlations are not listed
  set(1, 3, 0.504f);  // 50.4 % rounds to 50: not listed
  set(1, 4, 0.505f);  // 50.5 % rounds to 51: listed
  set(2, 3, 0.9f);
  set(3, 4, 0.7f);
  kv::list_correlations(true);
  const std::string out = listing_text();
  // The elements of 0.504 and 0.505 are 2.016 and 2.02 and both print as 2.02, yet only the second
  // pair appears in the list below: the selection works on the rounded percentage, not on the
  // printed matrix.
  EXPECT_NE(out.find("\n ==> Inverse of the LSQ matrix and final list of shifts:\n\n"
                     "    " "          1" "          2" "          3" "          4\n"
                     "   1" "   4.00    " "  -3.40    " "   2.02    " "   2.02    " "     0.100E-01\n"),
            std::string::npos)
      << out;
  // The pairs come row by row with the lower parameter first, not sorted by size: 51, 90, 70.
  EXPECT_NE(out.find("\n\n => Parameters with Correlation greater that 50% ==>\n" +
                     pair_line("Scale", "U-Cagl", "  51") +
                     pair_line("Zero", "Bck_1", "  90") + pair_line("Bck_1", "U-Cagl", "  70")),
            std::string::npos)
      << out;
  int32_t c = 0;
  a.RJAC(2, 2) = 0.0f;
  EXPECT_FALSE(kv::correlation_percent(1, 2, c));  // a zero diagonal product: the pair is not listed
  // The element is still -3.4, and the diagonal product is now -16: the -85 % that was left out
  // above becomes 85 and is accepted.
  a.RJAC(2, 2) = -4.0f;                             // a negative one turns the sign
  ASSERT_TRUE(kv::correlation_percent(1, 2, c));
  EXPECT_EQ(c, 85);
}

TEST_F(EndOfRunTest, BackgroundDifferenceAndXydataFiles) {
  make_job(1, {11.0f});
  kv::Refinement_Arrays& a = kv::arrays();
  // Shortens the pattern of 41 points to 25, which makes two full lines of ten values and one of
  // five.
  kv::data().NPTS(1) = 25;
  for (int32_t i = 1; i <= 25; ++i) {
    // The halves are chosen to show the rounding away from zero: -2.5 has to give -3, where
    // rounding to even would give -2. The third point is 101.5.
    a.BK(i, 1) = i == 1 ? -2.5f : 100.0f + 0.5f * float(i);
    a.Y(i, 1) = 130.0f;
    a.YC(i, 1) = 10.0f;
    // A variance of 16 gives the sigma of 4.00 in the XYDATA file.
    a.VAR(i, 1) = 16.0f;
  }
  // The zero shift is subtracted from the axis in the files: 10.0 becomes 9.98 and the end 12.4
  // becomes 12.38.
  kv::params().Global_Values(kv::GS_Zero, 1) = 0.02f;
  kv::pat(1).Thmax = 12.4f;
  kv::front().File_Code(1) = "d";
  kv::pat(1).Ppl = 2;
  kv::write_ppl_file(1);
  // The file code is printed at its full length, so the single letter "d" is followed by 511
  // blanks.
  const std::string code(512 - 1, ' ');  // the rest of the 512-character file code
  std::string bac = dir.read("job.bac");
  EXPECT_EQ(bac.substr(0, bac.find('\n')), "        9.980000        0.100000       12.379999  Background of: d" + code);
  const std::string ints = bac.substr(bac.find('\n') + 1);
  EXPECT_EQ(ints.substr(0, 24), "      -3     101     102");  // -2.5 to -3, 101.5 to 102
  EXPECT_EQ(kv_test::split_lines(bac).size(), 4u);             // header, 10, 10, 5
  kv::pat(1).Ppl = 3;
  // Each call writes job.bac anew, so the file read next holds only the latest layout.
  kv::write_ppl_file(1);
  const std::vector<std::string> dif = kv_test::split_lines(dir.read("job.bac"));
  // The three numbers of the header take 16 characters each, so the text starts at position 48.
  EXPECT_EQ(dif[0].substr(48, 18), "  Difference of: d");
  EXPECT_EQ(dif[1].substr(0, 16), "     123      19");  // 130 - (-2.5) - 10 = 122.5; 130 - 101 - 10
  // Variable steps: one x, value pair per point.
  kv::data().CONST_STEP(1) = 0;
  kv::pat(1).Ppl = 2;
  kv::write_ppl_file(1);
  const std::vector<std::string> var = kv_test::split_lines(dir.read("job.bac"));
  EXPECT_EQ(var[0], "!  Background of: d" + code);
  // Index 2 is the second point, as the header takes index 0: 10.1 less the shift of 0.02, with
  // the background 100 + 0.5 * 2.
  EXPECT_EQ(var[2], "       10.0800      101.0000");
  EXPECT_EQ(var.size(), 26u);
  kv::pat(1).Ppl = 4;
  kv::data().Tsample(1) = 295.0f;
  kv::write_ppl_file(1);
  const std::vector<std::string> xy = kv_test::split_lines(dir.read("job.bac"));
  // Six header lines and one line for each of the 25 points.
  ASSERT_EQ(xy.size(), 31u);
  EXPECT_EQ(xy[0], "XYDATA");
  EXPECT_EQ(xy[1], "Zero-corrected difference pattern + background of:d" + code);
  EXPECT_EQ(xy[2], "INTER   1.0  1.0  0      0.100000");
  EXPECT_EQ(xy[3], "TEMP      295.0000");
  EXPECT_EQ(xy[4], "2Theta/TOF/E(KeV)     Intensity         Sigma");
  EXPECT_EQ(xy[5], std::string(45, '-'));
  // The background cancels in "difference plus background", so its odd first value of -2.5 has no
  // effect: 130 - 10 = 120, and sigma is the root of 16.
  EXPECT_EQ(xy[6], "           9.9800        120.00          4.00");
}

TEST_F(EndOfRunTest, FinalProfileArraysAndCalculationJobs) {
  make_job(1, {11.0f});
  kv::Refinement_Arrays& a = kv::arrays();
  // One point lower than the 100 of the others, so the minimum has to be found inside the pattern
  // and not at its ends.
  a.BK(3, 1) = 50.0f;
  // Copied before the call because the arrays are changed in place.
  const float yc3 = a.YC(3, 1), y3 = a.Y(3, 1);
  kv::final_profile_arrays(1);
  EXPECT_FLOAT_EQ(a.YC(3, 1), yc3 + 50.0f);
  // In a refinement the observed counts stay as they are; only YC gets its background back.
  EXPECT_FLOAT_EQ(a.Y(3, 1), y3);
  EXPECT_FLOAT_EQ(kv::end_of_run().Min_Background(1), 50.0f);
  // A calculation job: Y becomes the calculated profile with background.
  kv::pat(1).Job = 2;
  kv::final_profile_arrays(1);
  // Compared with the present YC and not with yc3, since the calls change YC in place.
  EXPECT_FLOAT_EQ(a.Y(3, 1), a.YC(3, 1));
  // No points: the smallest background stays 1e20.
  kv::end_of_run().Min_Background(1) = 1.0e20f;
  kv::data().NPTS(1) = 0;
  kv::final_profile_arrays(1);
  EXPECT_FLOAT_EQ(kv::end_of_run().Min_Background(1), 1.0e20f);
}

TEST_F(EndOfRunTest, SymbolicNamesAndSequentialFile) {
  // Thirty patterns are more than one PARVAL line holds, so the continuation line is tested too.
  make_job(30);
  kv::codes().Refined_Count = 2;
  kv::runc().Nph = 1;
  kv::Refinement_Arrays& a = kv::arrays();
  a.NAMPAR(1) = "Scale_ph1_pat1";
  a.VALX(1) = 0.01f;
  a.SVALX(1) = 0.05f;
  a.NAMPAR(2) = "Zero_pat1";
  a.VALX(2) = -0.5f;
  a.SVALX(2) = 0.25f;
  for (int32_t p = 1; p <= 30; ++p) {
    kv::data().Tsample(p) = 10.0f * float(p);
    kv::data().Numor(p) = 1000 + p;
  }
  kv::front().File_Code(1) = "run_0001";
  kv::runc().Rpa = -3;
  kv::write_sequential_file();
  // The first write turns Rpa from -3 to -2, and the next one then appends: the file read below
  // holds both blocks.
  EXPECT_EQ(kv::runc().Rpa, -2);
  // The next file of a series started at 7: PARVAL carries the file counter.
  kv::front().Numfile = 7;
  kv::write_sequential_file();
  kv::front().Numfile = 0;
  const std::vector<std::string> seq = kv_test::split_lines(dir.read("job.seq"));
  // Two blocks of twelve lines; the PARVAL record takes two lines of each.
  ASSERT_EQ(seq.size(), 2u * 12u);
  EXPECT_EQ(seq[0], "NEW_REFINEMENT       run_0001");
  EXPECT_EQ(seq[1], "NUMPAR     2");
  EXPECT_EQ(seq[2], "N_PATT    30");
  EXPECT_EQ(seq[4].substr(0, 33), "PARVAL     0     10.0000     1001");
  // 14 characters in front and 25 pairs of 19 characters, 10 for the temperature and 9 for the run
  // number. Patterns 26 to 30 follow on the next line.
  EXPECT_EQ(seq[4].size(), 14u + 25u * 19u);
  EXPECT_EQ(seq[5], "  260.0000     1026  270.0000     1027  280.0000     1028  290.0000     1029  300.0000     1030");
  EXPECT_EQ(seq[6], "GLOBAL_CHI_2       2.00000    ");
  // 0.01 +/- 0.05: the value and its deviation as refined, as the listing has them.
  EXPECT_EQ(seq[10], "     1Scale_ph1_pat1      " "    0.99999998E-02" "    0.50000001E-01");
  // -0.5 and 0.25 are exact in binary and print without a rounding tail, whereas 0.01 in single
  // precision shows as 0.99999998E-02.
  EXPECT_EQ(seq[11], "     2Zero_pat1           " "   -0.50000000    " "    0.25000000    ");
  EXPECT_EQ(seq[12], seq[0]);
  // The second block differs from the first in the counter, which is 7 instead of 0.
  EXPECT_EQ(seq[16].substr(0, 33), "PARVAL     7     10.0000     1001");
  kv::write_symbolic_names();
  const std::string out = listing_text();
  EXPECT_NE(out.find("\n      ->  Parameter number    1 : Scale_ph1_pat1      " "    0.99999998E-02" "( +/-"
                     "    0.50000001E-01" " )\n"),
            std::string::npos)
      << out;
}

TEST_F(EndOfRunTest, ArrayDimensionListing) {
  make_job(1);
  std::ostringstream out;
  kv::Write_Array_Dimensions(out);
  const std::vector<std::string> l = kv_test::split_lines(out.str());
  ASSERT_EQ(l.size(), 38u);
  EXPECT_EQ(l[1], " " + std::string(66, '-'));
  // The expected text is built from the current value, so the test does not depend on how much
  // memory the job takes.
  EXPECT_EQ(l[6], " => Total approximate array memory (dynamic + static): " +
                      fio::line("(i9)", int32_t(kv::arrays().Allocated_Memory)) + " bytes");
  // 64 is the 56 points of the fixture and the eight spare rows of make_job.
  EXPECT_EQ(l[8].substr(0, 75), "    MaxPOINT=       64 Max.num. of points(+int. Inten.)/diffraction pattern");
  // The comparison above covers 75 characters while the line has 82, so the length check guards
  // the blanks at the end.
  EXPECT_EQ(l[8].size(), 14u + 8u + 60u);
  EXPECT_EQ(l[9].size(), 14u + 8u + 59u);
  EXPECT_EQ(l[27], "    N_EQ    =       48 Max.num. of user-supplied symmetry operators/propagation vectors");
  EXPECT_EQ(l[29].size(), 14u + 8u + 61u);
  // Ten digits do not fit the nine columns of the i9 format, which Fortran shows as a field of
  // asterisks.
  kv::arrays().Allocated_Memory = 1000000000;
  std::ostringstream big;
  kv::Write_Array_Dimensions(big);
  EXPECT_NE(big.str().find("static): ********* bytes"), std::string::npos);
}

TEST_F(EndOfRunTest, MicrostructureAverages) {
  make_job(1);
  std::ostringstream av;
  // No size values and two strain values with the sum 3 and the sum of squares 5: the mean is 1.5
  // and the deviation the root of 5/2 - 1.5 * 1.5 = 0.25, that is 0.5. The size part has to
  // explain its absence instead of dividing by zero.
  kv::write_microstructure_averages(av, 0, 2, 0, 0, 3.0f, 5.0f);
  EXPECT_EQ(av.str(),
            "\n  Average apparent size cannot be calculated (no size broadening)! \n"
            "  Possible reasons: (1) The broadening of reflections is resolution limited\n"
            "                    (2) No size parameter has been refined\n"
            "                    (3) The resolution function is not properly given\n"
            "  Average maximum strain and standard deviation (anisotropy):    1.5000 (   0.5000)\n");
  std::ostringstream eq;
  // Two sizes of 200 each: the sum is 400, the sum of squares 80000, and 80000/2 - 200 * 200
  // leaves a deviation of 0.
  kv::write_microstructure_averages(eq, 2, 0, 400.0f, 80000.0f, 0, 0);
  EXPECT_EQ(kv_test::split_lines(eq.str())[1],
            "  Average apparent size   and standard deviation (anisotropy):    200.00 (     0.00)");
}

// A TOF pattern without a resolution file: the block of the look-up file; two reflections
// 0.0005 apart in d give one row; Ioc 0 gives a block without rows.
TEST_F(EndOfRunTest, TofLookUpFile) {
  for (int32_t ioc : {1, 0}) {
    kv::reset_run_state();
    kv::front().Units.close_all();
    make_job(1, {11.0f, 12.5f});
    record_writers();
    kv::Pattern_Controls& c = kv::pat(1);
    c.Uni = 1;
    c.Ioc = ioc;
    c.Two_Theta_Bank = 145.0f;
    kv::php(1, 1).Npr = 9;
    kv::Refinement_Arrays& a = kv::arrays();
    // Replaces the spacings computed by make_job, which would be too far apart to fall into one
    // row.
    a.REFS(1, 4, 1) = 1.2345f;
    a.REFS(2, 4, 1) = 1.2350f;
    for (int32_t k = 1; k <= 2; ++k) {
      a.REFS(k, 5, 1) = 0.5f;
      a.REFS(k, 6, 1) = 0.05f;
      a.HALFG(k, 1) = 0.01f;
      a.GAM(k, 1) = 0.1f;
    }
    // The first reflection is special: its shift parameter (third slot after ICOD) is added.
    kv::params().Last_Slot(1) = 97;
    // Marks only the first reflection as special, so the shift must show up in the row that this
    // reflection gives.
    a.SPEC_REF(1, 1) = 1;
    a.ICOD(1, 1) = 98;
    // Counted from ICOD 98, the third slot is 100. The 2.5 comes out as the last column of the
    // row.
    kv::params().Phase_Values(1, 100, 1) = 2.5f;
    kv::End_Of_Run_Output(16);
    const std::vector<std::string> irf = kv_test::split_lines(dir.read("TOF_irf_file.irf"));
    // The one row of the table makes the difference between 16 and 15 lines; the header and the
    // two closing lines are there in both cases.
    ASSERT_EQ(irf.size(), ioc ? 16u : 15u);
    EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
    EXPECT_EQ(irf[2], "! ----------------------------------------------------  Bank 1");
    EXPECT_EQ(irf[10], "TWOTH     145.000");
    if (ioc) {
      // The columns are d, HALFG, a zero, the REFS entries 5 and 6, and the shift. The d is that
      // of the first reflection, 1.2345, so the second one is the one dropped.
      EXPECT_EQ(irf[13], "     1.23450       0.01000       0.00000       0.50000       0.05000       2.50000");
    }
    EXPECT_EQ(irf[irf.size() - 2],
              std::string("NPOINTS") + (ioc ? "     1" : "     0") +
                  "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET");
    EXPECT_EQ(irf.back(), "END");
  }
}

TEST_F(EndOfRunTest, ReflectionTableHeadersEverySixtyRecords) {
  std::vector<float> pos;
  // 130 positions from 10.5 to 13.08, all inside the pattern that ends at 14.
  for (int32_t k = 0; k < 130; ++k) pos.push_back(10.5f + 0.02f * float(k));
  make_job(1, pos, 140);
  kv::End_Of_Run_Output(16);
  const std::vector<std::string> l = kv_test::split_lines(listing_text());
  std::vector<std::string> before;
  // The first record stands two lines below its header line, so the loop starts at 2 and looks
  // back; the first seven characters hold the record number.
  for (std::size_t i = 2; i < l.size(); ++i)
    if (l[i - 2].find("   No.  Code") == 0) before.push_back(l[i].substr(0, 7));
  // Groups of 60, 60 and 10 records, each under a header of its own.
  EXPECT_EQ(before, (std::vector<std::string>{"      1", "     61", "    121"}));
}

}  // namespace

namespace {

// The simulated pattern: Poisson counts of mean Y (mean and variance both near Y), the noisy
// counts left in Y, the header with the title after "COMM".
TEST_F(EndOfRunTest, SimulatedPatternHasPoissonCounts) {
  // Has to come before make_job, which allocates the arrays and fills the axis from it.
  points = 4000;
  make_job(1);
  const int32_t n = 4000;
  // make_job gives the pattern 41 points; here it is extended over all the allocated rows.
  kv::data().NPTS(1) = n;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= n; ++i) a.Y(i, 1) = 50.0f;
  // The position of the last point: 10 + 0.1 * 3999. The header below shows its single-precision
  // value, 409.899994.
  kv::pat(1).Thmax = 409.9f;
  kv::write_simulated_pattern(1);
  const std::vector<std::string> sim = kv_test::split_lines(dir.read("job.sim"));
  // One header line and 4000 counts at eight per line.
  ASSERT_EQ(sim.size(), 1u + 500u);
  EXPECT_EQ(sim[0], "       10.000000        0.100000      409.899994   small job");
  double s = 0, s2 = 0;
  int32_t i = 0;
  for (std::size_t r = 1; r < sim.size(); ++r) {
    // Cut by columns of ten characters and not at blanks, which checks the field width as well.
    for (std::size_t c = 0; c + 10 <= sim[r].size(); c += 10) {
      const double v = std::stod(sim[r].substr(c, 10));
      ++i;
      // Exact equality is right here because the file and Y hold the same whole counts.
      EXPECT_EQ(v, double(a.Y(i, 1)));
      s += v;
      s2 += v * v;
    }
  }
  // Ends the test if the number of counts is wrong, as the mean and variance below divide by n.
  ASSERT_EQ(i, n);
  const double mean = s / n, var = s2 / n - mean * mean;
  // The standard error of the mean is the root of 50/4000, about 0.11.
  EXPECT_NEAR(mean, 50.0, 0.5);  // 4.5 standard errors of the mean
  // The standard error of the variance is about 50 times the root of 2/4000, or 1.12.
  EXPECT_NEAR(var, 50.0, 5.0);   // 4.5 standard errors of the variance
}

// Ins -11: the calculated profile follows the monitor column of the data file; the counts go
// to Y and the variances are rescaled with the profile.
TEST_F(EndOfRunTest, MonitorScalingOfTheCalculatedProfile) {
  make_job(1);
  // Four heading lines, then start, step and end, which give five points, then pairs of monitor
  // and counts.
  dir.file("data.dat", "head 1\nhead 2\nhead 3\nhead 4\n  10.0  0.1  10.4\n"
                       "   100        10   200        20   300        30   100        40   300        50\n");
  kv::Refinement_Arrays& a = kv::arrays();
  // Six rows are filled although the file has five points; the sixth shows where the scaling
  // stops.
  for (int32_t i = 1; i <= 6; ++i) {
    a.YC(i, 1) = 2.0f;
    a.VAR(i, 1) = 4.0f;
  }
  kv::monitor_scaling(1);
  // The mean monitor is 200, so the factors are 0.5, 1, 1.5, 0.5 and 1.5. YC of 2 is multiplied by
  // the factor and VAR of 4 by its square: the third point gives 3 and 9.
  const float yc[] = {1, 2, 3, 1, 3}, var[] = {1, 4, 9, 1, 9};
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(a.YC(i, 1), yc[i - 1]) << i;
    EXPECT_FLOAT_EQ(a.VAR(i, 1), var[i - 1]) << i;
    EXPECT_FLOAT_EQ(a.Y(i, 1), 10.0f * float(i)) << i;
  }
  EXPECT_FLOAT_EQ(a.YC(6, 1), 2.0f);  // beyond the file's points: unchanged
}

}  // namespace
