// Whole runs: every stop with its console message, the files it leaves and status 1; the
// listing byte for byte; the powder-style and time-of-flight Laue intensity files.
#include <cmath>

#include "data_reduction/tests/pilvore_test_support.h"

namespace {

using namespace pilvore_test;

// Lays the values out in fixed columns, 70 characters to a record. The printf widths are only
// minimums, so an index or intensity too wide for its field would shift all columns after it. The
// three angles are always 1, 2 and 3.
std::string kind4(int numor, int h, int k, int l, double i, double s, double tth) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, h, k, l, i, s, tth, 1.0,
                2.0, 3.0);
  return buf;
}
// Three different h 0 0 reflections, none equivalent to another in P 1 or P -1. Two reflections
// are refused as too few (case TooFewReflections), so a record taken away here would change which
// stop is met.
const std::string three4 = kind4(1, 1, 0, 0, 10, 1, 10) + kind4(2, 2, 0, 0, 10, 1, 20) + kind4(3, 3, 0, 0, 10, 1, 30);
// The same three reflections in free format, for the jobs that give no HKL_T or that stop before
// the data are read.
const std::string three1 = "1 0 0 10 1\n2 0 0 10 1\n3 0 0 10 1\n";

// Runs in the scratch folder itself, so the listing names its files as the job gives them.
class InFolder {
 public:
  // Declare it after the Scratch object: locals are destroyed in reverse order, so the working
  // folder is put back before the Scratch destructor runs. The initialiser saves the old folder
  // before the body changes it, and the change holds for the whole process.
  explicit InFolder(const Scratch& dir) : old_(fs::current_path()) { fs::current_path(dir.path("")); }
  // Runs also when a failed ASSERT leaves the test early, so later tests do not start in this
  // folder.
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The listing names its input files, so it can match a stored copy only when those names are
// relative; hence the run inside the scratch folder with the bare job code g.
TEST(Listing, ByteForByte) {
  Scratch dir;
  InFolder here(dir);
  dir.file("g.col", slurp(data_path("pilvore_golden.col")));
  // The job code g stands for g.red, while OUTFIL gives the stem of the three outputs: gout.out,
  // gout.int and gout.rej.
  dir.file("g.red", "TITLE golden listing\nINPFIL g.col\nOUTFIL gout\nSPGR P -1\nHKL_T 4\n");
  const Outcome o = run_program({"g"});
  ASSERT_EQ(o.status, 0) << o.console;
  EXPECT_EQ(dir.read("gout.out"), slurp(data_path("pilvore_golden.out")));
  // No reflection of the golden data is rejected, so nothing is written to the reject file.
  EXPECT_EQ(dir.read("gout.rej"), "");
  // The console ends with the closing lines and the request for Enter.
  EXPECT_NE(o.console.find(" => Program finished O.K.!, look in output files!\n"
                           "           Output  file: gout.out\n"
                           "           Reflex  file: gout.int\n"
                           "           Reject  file: gout.rej\n"
                           " \n"
                           "  => Press <cr> to finish ....\n"),
            std::string::npos)
      << o.console;
}

// The first word of a quoted argument is the job code.
TEST(Listing, JobCodeIsTheFirstWord) {
  Scratch dir;
  InFolder here(dir);
  dir.file("r.col", three4);
  dir.file("job.red", "TITLE t\nINPFIL r.col\nOUTFIL out\nSPGR P 1\nHKL_T 4\n");
  // Only job.red exists, so status 0 shows that the words after the first blank took no part in
  // the file name.
  EXPECT_EQ(run_program({"job other words"}).status, 0);
  EXPECT_TRUE(dir.exists("out.int"));
}

// Powder-style: <I> 400 and sigma 20 give F 20 and sigma(F) 0.5, with the multiplicity.
TEST(IntensityForms, PowderStyle) {
  Scratch dir;
  const std::string refl = dir.file("r.col", kind4(1, 1, 0, 0, 400, 20, 10) + kind4(2, 0, 2, 0, 100, 10, 20) +
                                                 kind4(3, 1, 1, 1, 25, 1, 30));
  write_job(dir, refl, "SPGR P -1\nHKL_T 4\nPOWDER\n");
  ASSERT_EQ(run_program({dir.path("job")}).status, 0);
  const std::vector<std::string> l = lines_of(dir.read("out.int"));
  // The comparison starts at the second line; the first is not checked here.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()),
            (std::vector<std::string>{"Intensities to be read from Korvalin JBT=-3, IRF=2",
                                      "   1   0   0     2       20.0000        0.5000",
                                      "   0   2   0     2       10.0000        0.5000",
                                      "   1   1   1     2        5.0000        0.1000"}));
}

// A kind-8 record (i8,6f8.3,2f10.2): numor, h k l, omega, gamma, nu, R and sigma(R).
std::string kind8(int numor, int h, int k, int l, double omega, double gamma, double nu, double r) {
  // The indices are written as reals with three decimals, unlike the integer columns of the other
  // kinds, and sigma(R) is fixed at 0.03.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%8d%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%10.2f%10.2f\n", numor, double(h), double(k),
                double(l), omega, gamma, nu, r, 0.03);
  return buf;
}

// Flipping ratios: 1 - c^2 of the normal-beam scattering vector (gamma the second angle
// column, nu the third): 1 in the horizontal plane, 0 along the vertical axis.
TEST(IntensityForms, FlippingRatios) {
  Scratch dir;
  // The second record has nu 0.001 and not 0: with gamma and nu both 0 the scattering vector
  // vanishes and its direction is undefined. At 0.001 degrees the vertical part is about 1.7e-5
  // and the horizontal part about 1.5e-10, so 1 - c^2 prints as 0.00000.
  const std::string refl = dir.file("r.bpb", kind8(1, 1, 0, 0, 12.0, 30.0, 0.0, 1.25) +
                                                 kind8(2, 0, 1, 0, 50.0, 0.0, 0.001, 0.8) +
                                                 kind8(3, 0, 0, 1, 70.0, 20.0, 10.0, 1.1));
  write_job(dir, refl, "CELL 5 6 7 90 90 90\nWAVE 1.5\nSPGR P -1\nHKL_T 8\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::vector<std::string> l = lines_of(dir.read("out.int"));
  // Three header lines and three reflections. The reflections come out as 0 0 1, 0 1 0, 1 0 0, the
  // reverse of the input, so l[3] belongs to the third record.
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[1], "(3i4,2f10.6,i5,f8.5,3f8.2,a)");
  EXPECT_EQ(l[2], "  1.50000   2   0   0.9400   0.9400  0  0");
  // As wide as the text \" <- Dubious reflection\", which fills these 22 columns when a group is
  // dubious.
  const std::string sound(22, ' ');
  EXPECT_EQ(l[4], "   0   1   0  0.800000  0.030000    1 0.00000    0.00    0.00    0.00" + sound);
  EXPECT_EQ(l[5], "   1   0   0  1.250000  0.030000    1 1.00000    0.00    0.00    0.00" + sound);
  // gamma 20, nu 10: Q = (sin g cos n, cos g cos n - 1, sin n) / lambda.
  const double g = 20.0 * M_PI / 180, n = 10.0 * M_PI / 180;
  // The factor 1 / lambda is left out because it cancels in the ratio below.
  const double q1 = std::sin(g) * std::cos(n), q2 = std::cos(g) * std::cos(n) - 1, q3 = std::sin(n);
  // The first 37 columns are the three indices (12), the ratio and its sigma (20) and the count
  // (5); the f8.5 value checked next follows them.
  EXPECT_EQ(l[3].substr(0, 37), "   0   0   1  1.100000  0.030000    1");
  // Compared as a number, about 0.798 here, because the file keeps only five decimals; the
  // tolerance covers that rounding and a little more.
  EXPECT_NEAR(std::stod(l[3].substr(37, 8)), 1 - q3 * q3 / (q1 * q1 + q2 * q2 + q3 * q3), 1.5e-5);
}

// A kind-7 record (3i4,2f10.2,i4,4f8.4): h k l, I, sigma, Cod, lambda, two-theta, A, Tbar.
std::string kind7(int h, int k, int l, double i, double lambda) {
  // Every record has sigma 2 and Cod 5, so merged records get equal weights and only index,
  // intensity and wavelength tell them apart.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.4f%8.4f%8.4f\n", h, k, l, i, 2.0, 5, lambda, 60.0,
                0.5, 0.25);
  return buf;
}

// Kind 7: equivalents measured at wavelengths 0.1 apart or more stay apart; the file's header
// heads the intensity file, whose lines take the file's own format and the dubious text.
TEST(IntensityForms, LaueWavelengths) {
  Scratch dir;
  const std::string head = "SXD data\n(3i4,2f10.2,i4,4f8.4)\n  0.0  1.0\n";
  // Wavelengths 1.0 and 1.05 merge although the 1.2 record stands between them: the mean is (100 +
  // 130) / 2 = 115 and the sigma is the larger of the spread 15 and the propagated value, so 15.
  // The record at 1.2 is 0.15 or more from both and keeps its own indices -1 0 0 and sigma 2. The
  // closing 0 0 0 line gives no output line.
  const std::string refl = dir.file("r.hkl", head + kind7(1, 0, 0, 100, 1.0) + kind7(-1, 0, 0, 110, 1.2) +
                                                 kind7(-1, 0, 0, 130, 1.05) + kind7(2, 0, 0, 50, 1.0) +
                                                     "   0   0   0\n");
  // No WAVE is needed, as each record carries its own wavelength.
  write_job(dir, refl, "CELL 5 6 7 90 90 90\nSPGR P -1\nHKL_T 7\n");
  const Outcome o = run_program({dir.path("job")});
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string sound(22, ' ');
  // The merged line shows the indices and wavelength of its first record, 1 0 0 at 1.0000, not
  // averaged ones. A deviation of 15 on 115 is about 13%, within the 25% limit, so the text field
  // stays blank.
  EXPECT_EQ(dir.read("out.int"), head +
                                     "   1   0   0    115.00     15.00   5  1.0000 60.0000  0.5000  0.2500" + sound +
                                     "\n" +
                                     "  -1   0   0    110.00      2.00   5  1.2000 60.0000  0.5000  0.2500" + sound +
                                     "\n" +
                                     "   2   0   0     50.00      2.00   5  1.0000 60.0000  0.5000  0.2500" + sound +
                                     "\n");
  EXPECT_NE(dir.read("out.out").find(" Format of the reflections file => (3i4,2f10.2,i4,4f8.4)"), std::string::npos);
}

// ---- stops -------------------------------------------------------------------------------

struct StopCase {
  // Also selects the setup: the test body compares it with EmptyJobFile and MissingJobFile, so
  // renaming either case changes what is run.
  const char* name;
  std::string reflections;  // the reflection file's text ("": none is written)
  std::string keywords;     // the job's keyword lines; "-": interactive, input below
  // Console input handed to the program; \"@\" is replaced in it only for the interactive cases.
  std::string input;
  // Must appear on the console as consecutive whole lines in this order; the last one must also
  // close the listing if there is one.
  std::vector<std::string> messages;  // "@" stands for the scratch folder
  // False also demands that no listing exists, which holds for stops met before the outputs are
  // created.
  bool listing = false;               // the listing is written (with the messages at its end)
};

// Replaces each \"@\" by the folder path, so \"@none.red\" becomes the full path of none.red. The
// search restarts from the front after each replacement, so the folder path itself must contain no
// \"@\".
std::string in_dir(std::string s, const Scratch& dir) {
  for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path(""));
  return s;
}

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, MessageFilesAndStatus) {
  const StopCase& c = GetParam();
  Scratch dir;
  if (!c.reflections.empty()) dir.file("r.dat", c.reflections);
  // Results of an earlier run are planted here so that the checks below can show that a stop
  // neither empties nor replaces them.
  dir.file("out.int", "earlier intensities\n");
  dir.file("out.rej", "earlier rejections\n");
  Outcome o;
  if (c.keywords == "-") {
    o = run_program({}, in_dir(c.input, dir));
  } else if (c.name == std::string("EmptyJobFile")) {
    // Written directly, because write_job puts the title, input and output lines first and the
    // file would not be empty.
    dir.file("job.red", "");
    o = run_program({dir.path("job")}, c.input);
  } else {
    write_job(dir, dir.path("r.dat"), c.keywords);
    // Nothing creates none.red, so this code leads to a job file that does not exist.
    o = run_program({c.name == std::string("MissingJobFile") ? dir.path("none") : dir.path("job")}, c.input);
  }
  EXPECT_EQ(o.status, 1);
  std::string block;
  for (const std::string& m : c.messages) block += in_dir(m, dir) + "\n";
  EXPECT_NE(o.console.find(block), std::string::npos) << o.console;
  // The request for Enter belongs to the successful end; a stop must finish without it.
  EXPECT_EQ(o.console.find("Press <cr>"), std::string::npos);
  EXPECT_EQ(dir.read("out.int"), "earlier intensities\n");
  EXPECT_EQ(dir.read("out.rej"), "earlier rejections\n");
  EXPECT_EQ(dir.exists("out.out"), c.listing);
  if (c.listing) {
    // The listing ends with the stop's message.
    const std::string out = dir.read("out.out");
    const std::string last = in_dir(c.messages.back(), dir) + "\n";
    // Must be an ASSERT: with a listing shorter than the message the unsigned subtraction below
    // would wrap and substr would throw.
    ASSERT_GE(out.size(), last.size());
    EXPECT_EQ(out.substr(out.size() - last.size()), last);
  }
}

const std::string check4 = " => Please check your input file at line:      4 !";
// Job-file errors such as a bad cell stop the run before a listing exists, but a space-group
// symbol is resolved later, so UnknownSpaceGroup expects a listing although it points at the job
// file. BadCell fails because three angles of 150 add up to 450, beyond 360 degrees. In
// Kind7VectorOutsideTable the record asks for vector 2 of a table of one and is the sixth line of
// its file. Blank lines in the interactive inputs answer a question with its default.
INSTANTIATE_TEST_SUITE_P(
    AllStops, Stops,
    ::testing::Values(
        StopCase{"MissingJobFile", "", "", "", {" => File: @none.red not found!"}},
        StopCase{"MissingReflectionFile", "", "SPGR P 1\n", "", {" => File: @r.dat not found!"}},
        StopCase{"UnreadablePropagationVector", three1, "KVEC 0.5 x 0\n", "",
                 {" => Error reading the propagation vector", " => in the file: @job.red", check4}},
        StopCase{"UnreadableValue", three1, "CELL 5 6\n", "",
                 {" => Error reading the value of the keyword CELL in the job file", " => in the file: @job.red",
                  check4}},
        StopCase{"BadCell", three1, "CELL 5 6 7 150 150 150\n", "",
                 {" => Unit cell not accepted: The provided angles cannot set a unit cell!",
                  " => in the file: @job.red", check4}},
        StopCase{"TwinLawRefused", three1, "TWIN\nTWIN_typ 9\nTWIN_end\n", "",
                 {" => Message Error:  => Error: illegal type of twin-law, TWIN_typ=9 (1 to 4 allowed)",
                  " => in the file: @job.red", " => Please check your input file at line:      5 !",
                  " => The twin law of the job cannot be used"}},
        // A job file that says nothing, or a data kind that does not exist, is named as such.
        StopCase{"EmptyJobFile", "", "", "",
                 {" => The job file @job.red is empty: line 1 holds the title, line 2 the reflection file and line 3 "
                  "the output code (both from column 7), then the keyword lines"}},
        StopCase{"UnknownDataKind", three1, "HKL_T 42\n", "",
                 {" => HKL_T 42 is no data kind: 0 SHELX-like hkl file (3I4,2F8.2), 1 free format h k l I sigma, 2 "
                  "COLL5 two lines a reflection, 3 this program's intensity file, 4 COLL5 integer indices, 5 COLL5 "
                  "real "
                  "indices, 6 COLL5 6T2, 7 time-of-flight Laue, 8 flipping ratios, 9 COLL5 wide",
                  " => in the file: @job.red", check4}},
        StopCase{"InteractiveUnknownKind", three4, "-", "@r.dat\n@out\n\n\n42\n",
                 {" => The data kind 42 is none of 0 SHELX-like hkl file (3I4,2F8.2), 1 free format h k l I sigma, "
                  "2 COLL5 two lines a reflection, 3 this program's intensity file, 4 COLL5 integer indices, 5 COLL5 "
                  "real indices, 6 COLL5 6T2, 7 time-of-flight Laue, 8 flipping ratios, 9 COLL5 wide"}},
        StopCase{"CellNotGiven", three1, "HKL_T 0\n", "", {" => UNIT CELL not GIVEN! Modify your input file."}, true},
        StopCase{"WavelengthNotGiven", three1, "CELL 5 6 7 90 90 90\n", "",
                 {" => WAVELENGTH not GIVEN! Modify your input file."}, true},
        StopCase{"TooFewReflections", "1 0 0 10 1\n2 0 0 20 2\n", "CELL 5 6 7 90 90 90\nWAVE 1\n", "",
                 {" => Total number of reflections read:      2",
                  " => The number of reflections is TOO LOW! ... there is a problem!", " => Last read line: 2 0 0 20 2",
                  " => in the file: @r.dat"},
                 true},
        StopCase{"UnknownSpaceGroup", three4, "SPGR X 42\nHKL_T 4\n", "",
                 {" => The space group cannot be built from the symbol: X 42",
                  " => Read as a Hall symbol, X 42 is refused: IBRAVL is Equal Zero",
                  " => in the file: @job.red", check4},
                 true},
        StopCase{"NoSpaceGroup", three4, "HKL_T 4\n", "", {" => No space-group symbol given"}, true},
        StopCase{"Kind7VectorOutsideTable",
                 "h\n(3i4,i4,2f10.2,i4,4f8.4)\n 1.0\n1\n1 0.5 0 0\n   1   0   0   2     10.00      1.00   5  1.0000 "
                 "60.0000  0.5000  0.2500\n",
                 "CELL 5 6 7 90 90 90\nKVEC 0.5 0 0\nHKL_T 7\n", "",
                 {" => Propagation vector number 2 is not in the file's table of 1", " => in the file: @r.dat",
                  " => Please check your input file at line:      6 !"},
                 true},
        StopCase{"Kind3BadFormat", "title\n(3i4,2F14.4,i5,4q8.2)\n 1.0\n", "HKL_T 3\n", "",
                 {" => in the file: @r.dat", " => Please check your input file at line:      2 !"}, true},
        StopCase{"EndOfInputInTheDialogue", three4, "-", "@r.dat\n@out\nn\n",
                 {" => Do you want to change the indexation?:",
                 " => End of the console input: the dialogue cannot go on"}},
        StopCase{"EndOfInputAtTheSpaceGroup", three4, "-", "@r.dat\n@out\nn\nn\n4\n",
                 {" => End of the console input: the dialogue cannot go on"},
                 true},
        // The dialogue gives no cell: kind 0 stops right after the outputs are created.
        StopCase{"InteractiveKindZero", three4, "-", "@r.dat\n@out\n\n\n0\n",
                 {" => UNIT CELL not GIVEN! Modify your input file."}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// More than the store holds is an error naming the file.
TEST(StopsLarge, MoreThanTheStoreHolds) {
  Scratch dir;
  std::string text;
  text.reserve(4500000);
  // The bound is inclusive, giving one record more than the store holds. All records are the same
  // 1 0 0, so the limit counts reflections read, not independent ones.
  for (int i = 0; i <= pilvore::max_reflections; ++i) text += "   1   0   0   10.00    1.00\n";
  const std::string refl = dir.file("big.hkl", text);
  // Cell and wavelength are given so that the run gets past those two stops and reaches the
  // reading of the data.
  write_job(dir, refl, "CELL 5 6 7 90 90 90\nWAVE 1\nHKL_T 0\n");
  const Outcome o = run_program({dir.path("job")});
  EXPECT_EQ(o.status, 1);
  // The message spells out 400000, so this text must change together with max_reflections.
  EXPECT_NE(o.console.find(" => More than 400000 reflections in the file: " + refl + "\n"), std::string::npos);
  EXPECT_FALSE(dir.exists("out.int"));
}

}  // namespace
