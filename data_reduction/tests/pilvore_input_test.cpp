// Reading a job: the job file's keyword lines and the console dialogue; reading reflections:
// one record of every fixed layout and of the formats kinds 3 and 7 take from their files,
// read as the reference run time reads them (implied decimals, blanks in numeric fields,
// blank fields), the index rules, the floors and the ordering key.
#include <cmath>

#include "data_reduction/tests/pilvore_test_support.h"
#include "murvlib/murv_library.h"
#include "runtime/format.h"

namespace {

using namespace pilvore_test;
using pilvore::Reflection;
using pilvore::Run;
using pilvore::Vec3f;

// ---- job file ------------------------------------------------------------------------------

struct JobRead {
  pilvore::Data_Reduction_Job job;
  pilvore::Twin_Law twin;
  std::string console;
};

// Lines 2, 3 and the keyword lines of a job file through the reader.
JobRead read_job_text(const std::string& keywords) {
  murv::reset_all();
  std::istringstream none;
  fio::LineReader in = fio::LineReader::streaming(none);
  std::ostringstream con;
  Run run(con, in);
  run.job_file = "job.red";
  fio::LineReader file = fio::LineReader::from_text("INPFIL   data.hkl\nOUTFIL result\n" + keywords);
  pilvore::read_job_file(run, file);
  return {run.job, run.twin, con.str()};
}

Vec3f row(const fio::Mat3f& m, int i) { return {m(i, 1), m(i, 2), m(i, 3)}; }

TEST(JobFile, NamesDefaultsAndKeywords) {
  const JobRead only = read_job_text("");
  EXPECT_EQ(only.job.input_file, "data.hkl");
  EXPECT_EQ(only.job.output_code, "result");
  EXPECT_EQ(only.job.data_kind, 1);
  EXPECT_FALSE(only.job.cell_given);
  EXPECT_FALSE(only.job.wavelength_given);
  EXPECT_FLOAT_EQ(only.job.dubious_threshold, 0.25f);
  EXPECT_TRUE(only.job.friedel);
  EXPECT_NE(only.console.find(" => Name of the input file: data.hkl\n => Code of the output file: result\n"),
            std::string::npos);

  const JobRead j = read_job_text(
      "kvec 0.5 0 0\n! a comment: CELL 1 1 1 90 90 90\n\nHKL_T 4\nhkl_t 5\nSPGR   P 21/c   \nEPSIL 0.05\n"
      "NFRDL\nPOWDER\nDOMAIN\nSTATISTICS\nWARN 0.4\nSCALE 2.5\nCELL 5,6,7 90 100 90\nWAVE 1.2\nXYZZY 1 2 3\n");
  EXPECT_TRUE(j.job.kvec_given);
  EXPECT_EQ(j.job.kvec, (Vec3f{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(j.job.data_kind, 5);  // the last line counts
  EXPECT_EQ(j.job.spg_symbol.trim(), "P 21/c");
  EXPECT_EQ(j.job.spg_line, 8);  // the reader's records start at the file's line 2 here
  EXPECT_TRUE(j.job.epsilon_given);
  EXPECT_FLOAT_EQ(j.job.epsilon, 0.05f);
  EXPECT_FALSE(j.job.friedel);
  EXPECT_TRUE(j.job.powder && j.job.domain && j.job.statistics);
  EXPECT_FLOAT_EQ(j.job.dubious_threshold, 0.4f);
  EXPECT_TRUE(j.job.scale_given);
  EXPECT_FLOAT_EQ(j.job.scale, 2.5f);
  ASSERT_TRUE(j.job.cell_given);
  EXPECT_FLOAT_EQ(j.job.cell.cell_len[2], 7.0f);
  EXPECT_FLOAT_EQ(j.job.cell.cell_ang[1], 100.0f);
  EXPECT_TRUE(j.job.wavelength_given);
  EXPECT_FLOAT_EQ(j.job.wavelength, 1.2f);
}

// The nine values of TRANS follow the keyword's letters, whatever they are.
TEST(JobFile, TransformationLines) {
  for (const char* line : {"TRANSF 0 1 0 1 0 0 0 0 -1", "TRANS 0 1 0 1 0 0 0 0 -1",
                           "Transformation 0,1,0,1,0,0,0,0,-1"}) {
    const JobRead j = read_job_text(std::string(line) + "\n");
    ASSERT_TRUE(j.job.trans_given) << line;
    EXPECT_EQ(row(j.job.trans, 1), (Vec3f{0, 1, 0})) << line;
    EXPECT_EQ(row(j.job.trans, 2), (Vec3f{1, 0, 0})) << line;
    EXPECT_EQ(row(j.job.trans, 3), (Vec3f{0, 0, -1})) << line;
  }
  const JobRead s = read_job_text("TRANS-1 0 0 0 -1 0 0 0 1\n");
  EXPECT_EQ(row(s.job.trans, 1), (Vec3f{-1, 0, 0}));
  EXPECT_EQ(row(s.job.trans, 2), (Vec3f{0, -1, 0}));
}

// The wavelength of the job reaches a twin law with a UB matrix wherever its line stands.
TEST(JobFile, WavelengthOfTheTwinLaw) {
  const std::string block =
      "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_ubm 0.1 0 0 0 0.1 0 0 0 0.1\nTWIN_end\n";
  EXPECT_FLOAT_EQ(read_job_text("WAVE 0.84\n" + block).twin.wavelength, 0.84f);
  EXPECT_FLOAT_EQ(read_job_text(block + "WAVE 0.84\n").twin.wavelength, 0.84f);
  EXPECT_FLOAT_EQ(read_job_text(block).twin.wavelength, 0.0f);
  const JobRead j = read_job_text("SPGR P 1\n" + block + "HKL_T 4\n");
  EXPECT_TRUE(j.job.twin);
  EXPECT_EQ(j.job.data_kind, 4);  // keyword lines go on after the block
  EXPECT_EQ(j.twin.n_domains, 1);
}

// ---- reflection records ------------------------------------------------------------------

struct Read {
  std::vector<Reflection> refl;
  std::string console;
  std::string copied;  // kind 7: what went to the intensity file
  bool real_indices = false;
  int status = 0;      // 1 when the reading stopped
};

// The records through the reader of the kind with the job's keyword lines; three reflections
// are needed, so the caller repeats its record.
Read read_records(int kind, const std::string& text, const std::string& keywords = "") {
  JobRead j = read_job_text(keywords);
  murv::set_epsg(j.job.epsilon);
  std::istringstream none;
  fio::LineReader in = fio::LineReader::streaming(none);
  std::ostringstream con, intf;
  Run run(con, in);
  run.job = j.job;
  run.job.data_kind = kind;
  run.job.input_file = "r.dat";
  run.intf = &intf;
  fio::LineReader file = fio::LineReader::from_text(text);
  Read r;
  try {
    pilvore::read_reflections(run, file);
  } catch (const fio::ProgramStop& s) {
    r.status = s.status();
  }
  r.refl = run.reading.refl;
  r.console = con.str();
  r.copied = intf.str();
  r.real_indices = run.reading.real_indices;
  return r;
}

std::string times3(const std::string& rec) { return rec + "\n" + rec + "\n" + rec + "\n"; }

// 2 asin(lambda sin(theta)/lambda) of h in an orthogonal cell, in double precision.
double two_theta(const Vec3f& h, const Vec3f& abc, double lambda) {
  const double s = 0.5 * std::sqrt(
      std::pow(h[0] / abc[0], 2) + std::pow(h[1] / abc[1], 2) + std::pow(h[2] / abc[2], 2));
  return 2.0 * std::asin(lambda * s) * 180.0 / M_PI;
}

struct LayoutCase {
  const char* name;
  int kind;
  std::string text;
  std::string keywords;
  Reflection expected;  // key < 0: the key computed from the cell
  bool key_from_cell = false;
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, OneRecord) {
  const LayoutCase& c = GetParam();
  const Read r = read_records(c.kind, c.text, c.keywords);
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.refl.size(), 3u) << r.console;
  const Reflection& g = r.refl[0];
  const Reflection& e = c.expected;
  EXPECT_EQ(g.numor, e.numor);
  EXPECT_EQ(g.h, e.h);
  EXPECT_FLOAT_EQ(g.intensity, e.intensity);
  EXPECT_FLOAT_EQ(g.sigma, e.sigma);
  if (c.key_from_cell) {
    EXPECT_NEAR(g.key, two_theta(g.h, {5, 6, 7}, 1.5), 2e-4);
  } else {
    EXPECT_FLOAT_EQ(g.key, e.key);
  }
  EXPECT_FLOAT_EQ(g.a2, e.a2);
  EXPECT_FLOAT_EQ(g.a3, e.a3);
  EXPECT_FLOAT_EQ(g.a4, e.a4);
  EXPECT_EQ(g.ivk, e.ivk);
  EXPECT_EQ(g.cod, e.cod);
  EXPECT_FLOAT_EQ(g.lambda, e.lambda);
  EXPECT_FLOAT_EQ(g.two_theta, e.two_theta);
  EXPECT_FLOAT_EQ(g.absorption, e.absorption);
  EXPECT_FLOAT_EQ(g.tbar, e.tbar);
}

Reflection refl(int numor, Vec3f h, float i, float s, float key, float a2 = 0, float a3 = 0, float a4 = 0) {
  Reflection r;
  r.numor = numor;
  r.h = h;
  r.intensity = i;
  r.sigma = s;
  r.key = key;
  r.a2 = a2;
  r.a3 = a3;
  r.a4 = a4;
  return r;
}
Reflection laue(Vec3f h, float i, float s, int cod, float lam, float tth, float a, float t, float key, int ivk = 0) {
  Reflection r = refl(0, h, i, s, key);
  r.cod = cod;
  r.lambda = lam;
  r.two_theta = tth;
  r.absorption = a;
  r.tbar = t;
  r.ivk = ivk;
  return r;
}

const std::string cell_wave = "CELL 5 6 7 90 90 90\nWAVE 1.5\n";
// sin(theta)/lambda of (1 2 3) in the 5 6 7 cell.
const float s123 = float(0.5 * std::sqrt(1.0 / 25 + 4.0 / 36 + 9.0 / 49));

INSTANTIATE_TEST_SUITE_P(
    Kinds, Layouts,
    ::testing::Values(
        // Implied decimals: "   12345" in F8.2 is 123.45.
        LayoutCase{"Kind0", 0, times3("   1  -2   3   12345     5.5"), cell_wave, refl(0, {1, -2, 3}, 123.45f, 5.5f, 0),
                   true},
        // The second line of each reflection is skipped; "  -1000" in F7.3 is -1; a blank
        // field is zero; "        12" in F10.2 is 0.12.
        LayoutCase{"Kind2", 2,
                   times3(std::string("   123") + "  1.000" + "  -1000" + "       " + "    250.50" + "        12" +
                          "   10.00" + "    20.5" + "        " + "\nsecond line, not read"),
                   cell_wave, refl(123, {1, -1, 0}, 250.5f, 0.12f, 0, 10.0f, 20.5f, 0.0f), true},
        // The file's own format, the key as read (no wavelength in the job).
        LayoutCase{"Kind3", 3,
                   "title of the file\n(3i4,2F14.4,i5,4f8.2)\n  0.71000   0   0\n" +
                       times3(std::string("   1   2   3") + "      105.0000" + "       10.0000" + "    1" +
                              "   20.00" + "    1.00" + "    2.00" + "    3.00"),
                   "", refl(0, {1, 2, 3}, 105.0f, 10.0f, 20.0f, 1.0f, 2.0f, 3.0f)},
        // Blanks inside an integer field are ignored: " 1 2" in I4 is 12.
        LayoutCase{"Kind4", 4, times3(std::string("    17") + "   1" + " 1 2" + "  -3" + "      1000" + "       1.5" +
                                      "   30.25" + "    15.1" + "        " + "   -45.0"), "",
                   refl(17, {1, 12, -3}, 10.0f, 1.5f, 30.25f, 15.1f, 0.0f, -45.0f)},
        LayoutCase{"Kind5", 5, times3(std::string("    42") + "  1.00" + "   200" + "  0.00" + "   523.7" + "  12" +
                                      "   40.00" + "   20.00" + "   30.00" + "   40.00"), "",
                   refl(42, {1, 2, 0}, 523.7f, 12.0f, 40.0f, 20.0f, 30.0f, 40.0f)},
        LayoutCase{"Kind6", 6, times3(std::string("  42") + "  1.00" + "  2.00" + " -1.00" + "    523.70" +
                                      "     12.00" + "   40.00" + "   20.00" + "   30.00" + "   40.00"), "",
                   refl(42, {1, 2, -1}, 523.7f, 12.0f, 40.0f, 20.0f, 30.0f, 40.0f)},
        // Columns omega, gamma, nu go to a4, a2, a3.
        LayoutCase{"Kind8", 8, times3(std::string("    1234") + "   1.000" + "   2.000" + "   3.000" + "  10.000" +
                                      "  20.000" + "   5.000" + "      1.25" + "      0.03"),
                   cell_wave, refl(1234, {1, 2, 3}, 1.25f, 0.03f, 0, 20.0f, 5.0f, 10.0f), true},
        LayoutCase{"Kind9", 9,
                   times3(std::string("    42") + "    1.0000" + "    2.0000" + "   -1.0000" + "    523.70" +
                          "     12.00" + "   40.00" + "   20.00" + "   30.00" + "   40.00"), "",
                   refl(42, {1, 2, -1}, 523.7f, 12.0f, 40.0f, 20.0f, 30.0f, 40.0f)},
        // Kind 7: the file's format (nested counts, any case), the key sin(theta)/lambda.
        LayoutCase{"Kind7", 7,
                   "header line\n(3I4,2(F10.2),i4,2(2f8.4))\n  1.0000\n" +
                       times3(std::string("   1   2   3") + "    150.00" + "      3.50" + "   1" + "  0.9000" +
                              " 45.0000" + "  0.8000" + "  1.2000"),
                   "CELL 5 6 7 90 90 90\n", laue({1, 2, 3}, 150.0f, 3.5f, 1, 0.9f, 45.0f, 0.8f, 1.2f, s123)}),
    [](const auto& info) { return std::string(info.param.name); });

// The header of a kind-7 file goes to the intensity file unchanged, comment records too.
TEST(Layouts, Kind7CopiesItsHeaderAndComments) {
  const std::string rec = "   1   0   0    150.00      3.50   1  0.9000 45.0000  0.8000  1.2000";
  const Read r = read_records(7, "header line\n(3i4,2f10.2,i4,4f8.4)\n  1.0000\n" + rec + "\n# a comment\n" + rec +
                                     "\n" + rec + "\n   0   0   0\n",
                              "CELL 5 6 7 90 90 90\n");
  ASSERT_EQ(r.refl.size(), 3u) << r.console;
  EXPECT_EQ(r.copied, "header line\n(3i4,2f10.2,i4,4f8.4)\n  1.0000\n# a comment\n");
}

// A satellite of a kind-7 file: the file's vector of its number is added to the indices.
TEST(Layouts, Kind7SatellitesTakeTheFilesVectors) {
  const std::string rec = "   1   0   0   2    150.00      3.50   1  0.9000 45.0000  0.8000  1.2000";
  const Read r = read_records(7, "h\n(3i4,i4,2f10.2,i4,4f8.4)\n  1.0\n2\n1 0.5 0 0\n2 0 0.25 0\n" + times3(rec),
                              "CELL 5 6 7 90 90 90\nKVEC 0.5 0 0\n");
  ASSERT_EQ(r.refl.size(), 3u) << r.console;
  EXPECT_EQ(r.refl[0].h, (Vec3f{1.0f, 0.25f, 0.0f}));
  EXPECT_EQ(r.refl[0].ivk, 2);
  EXPECT_TRUE(r.real_indices);
  EXPECT_EQ(r.copied, "h\n(3i4,i4,2f10.2,i4,4f8.4)\n  1.0\n2\n1 0.5 0 0\n2 0 0.25 0\n");
}

// ---- index rules, terminators, floors ----------------------------------------------------

struct RuleCase {
  const char* name;
  int kind;
  std::string text;
  std::string keywords;
  std::vector<Vec3f> h;          // the indices kept, in file order
  std::vector<Vec3f> intensity_sigma;  // (I, sigma, 0) of the first record, when given
  std::string console;           // a line the console shows
  bool real_indices = false;
};

class IndexRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(IndexRules, KeptIndices) {
  const RuleCase& c = GetParam();
  const Read r = read_records(c.kind, c.text, cell_wave + c.keywords);
  std::vector<Vec3f> h;
  for (const Reflection& x : r.refl) h.push_back(x.h);
  EXPECT_EQ(h, c.h) << r.console;
  if (!c.intensity_sigma.empty()) {
    EXPECT_FLOAT_EQ(r.refl[0].intensity, c.intensity_sigma[0][0]);
    EXPECT_FLOAT_EQ(r.refl[0].sigma, c.intensity_sigma[0][1]);
  }
  if (!c.console.empty()) {
    EXPECT_NE(r.console.find(c.console), std::string::npos) << r.console;
  }
  EXPECT_EQ(r.real_indices, c.real_indices);
}

const std::string three = "2 0 0 10 1\n0 2 0 10 1\n0 0 2 10 1\n";
INSTANTIATE_TEST_SUITE_P(
    Rules, IndexRules,
    ::testing::Values(
        RuleCase{"NonIntegerRemoved", 1, "1.02 2.0 3.0 100 5\n" + three, "",
                 {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {},
                 " => Removed reflection (non-integer):    1.020   2.000   3.000\n"},
        RuleCase{"WiderToleranceRounds", 1, "1.02 2.0 3.0 100 5\n" + three, "EPSIL 0.05\n",
                 {{1, 2, 3}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {}, ""},
        RuleCase{"SatelliteKeptReal", 1, "0.5 0 0 100 5\n" + three, "KVEC 0.5 0 0\n",
                 {{0.5f, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {}, "", true},
        // With T a non-integral result of the transformation is removed in kind 1.
        RuleCase{"TransformedThenTested", 1, "0.5 0 0 100 5\n0.5 0.5 0 100 5\n1 0 0 10 1\n" + three,
                 "TRANS 1 1 0 1 -1 0 0 0 1\n",
                 {{1, 0, 0}, {1, 1, 0}, {2, 2, 0}, {2, -2, 0}, {0, 0, 2}}, {},
                 " => Removed reflection (non-integer):    0.500   0.500   0.000\n"},
        RuleCase{"Kind0EndsAtZeroIndices", 0, "   1   0   0   10.00    1.00\n   0   0   0    0.00    0.00\n"
                                              "   2   0   0   10.00    1.00\n",
                 "", {{1, 0, 0}}, {}, ""},
        RuleCase{"Kind4EndsAtNumorZero", 4,
                 "     1   1   0   0     10.00      1.00   10.00    0.00    0.00    0.00\n"
                 "     0   2   0   0     10.00      1.00   10.00    0.00    0.00    0.00\n",
                 "", {{1, 0, 0}}, {}, ""},
        // Floors: kinds 0, 1, 7 raise I to 1e-4 and a sigma below 1e-5 to sqrt(I).
        RuleCase{"FirstFloors",
                 0, "   1   0   0  -12.00    0.00\n   2   0   0   10.00    1.00\n   3   0   0   10.00    1.00\n",
                 "", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{1.0e-4f, 0.01f, 0}}, ""},
        RuleCase{"SecondFloors", 5, times3("     1  1.00  0.00  0.00   -12.0  0.   10.00    0.00    0.00    0.00"), "",
                 {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0.001f, 0.004f, 0}}, ""},
        // Kind 2: a removed reflection still takes its second line.
        RuleCase{"Kind2RemovedKeepsPairs", 2,
                 "     1  1.500  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nskip 1 0 0\n" +
                     times3("     2  1.000  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nskip"),
                 "", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {}, " => Removed reflection (non-integer):    1.500"}),
    [](const auto& info) { return std::string(info.param.name); });

// A record that cannot be read ends the list; with lines after it the reading says where.
TEST(Reading, UnreadableRecordEndsTheListWithANotice) {
  const Read r = read_records(1, "1 0 0 10 1\n2 0 0 10 1\n3 0 0 10 1\n4 0 0 ten 1\n5 0 0 10 1\n", cell_wave);
  EXPECT_EQ(r.refl.size(), 3u);
  EXPECT_NE(r.console.find(" => Reading of the reflections stopped at a record that cannot be read\n"
                           " => in the file: r.dat\n => Please check your input file at line:      4 !\n"),
            std::string::npos)
      << r.console;
  const Read quiet = read_records(1, "1 0 0 10 1\n2 0 0 10 1\n3 0 0 10 1\n4 0 0 ten 1\n\n", cell_wave);
  EXPECT_EQ(quiet.console.find("stopped"), std::string::npos);
}

// ---- dialogue ------------------------------------------------------------------------------

std::string col_record(int numor, int h, int k, int l, double i) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f\n", numor, h, k, l, i, 10.0, 20.0, 0.0,
                0.0, 0.0);
  return buf;
}

// Interactive mode: the answers on the piped input, the Friedel question of an acentric group.
TEST(Dialogue, AnswersAndTheFriedelQuestion) {
  for (const char* friedel : {"n", "y"}) {
    Scratch dir;
    const std::string refl =
        dir.file("r.col", col_record(1, 1, 1, 1, 100) + col_record(2, -1, -1, -1, 120) + col_record(3, 2, 0, 0, 50));
    const std::string input = refl + "\n" + dir.path("out") + "\nno\n n\n4\n  P 1\n" + friedel + "\n\n";
    const Outcome o = run_program({}, input);
    ASSERT_EQ(o.status, 0) << o.console;
    for (const char* prompt : {" => Give the name of the input file: \n",
                               " => Give the code of the output file (xx for xx.out,xx.int): \n",
                               " => Is there a propagation vector?:\n", " => Do you want to change the indexation?:\n",
                               " => Give the symbol (H-M,Hall,number) of the space group:  => ",
                               " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): \n"})
      EXPECT_NE(o.console.find(prompt), std::string::npos) << prompt;
    EXPECT_EQ(summary_value(o.console, " => Number of valid independent"), friedel[0] == 'n' ? 3 : 2);
    EXPECT_NE(dir.read("out.out").find(" Control file: interactive\n"), std::string::npos);
    EXPECT_EQ(lines_of(dir.read("out.int"))[0], " Data reduction on the file: " + std::string(132 - 29, ' '));
  }
}

// Only an interactive run asks the Friedel question, and only in a group without a centre.
TEST(Dialogue, NoFriedelQuestionForACentricGroupOrAJobFile) {
  Scratch dir;
  const std::string refl = dir.file("r.col", col_record(1, 1, 1, 1, 100) + col_record(2, 2, 0, 0, 50) +
                                                 col_record(3, 3, 0, 0, 50));
  const Outcome centric = run_program({}, refl + "\n" + dir.path("out") + "\nn\nn\n4\nP -1\n\n");
  ASSERT_EQ(centric.status, 0) << centric.console;
  EXPECT_EQ(centric.console.find("Friedel"), std::string::npos);
  write_job(dir, refl, "SPGR P 1\nHKL_T 4\n");
  const Outcome job = run_program({dir.path("job")}, "");
  ASSERT_EQ(job.status, 0) << job.console;
  EXPECT_EQ(job.console.find("Friedel"), std::string::npos);
}

// The propagation vector and the matrix of the dialogue, read in free format.
TEST(Dialogue, VectorAndMatrix) {
  Scratch dir;
  const std::string refl = dir.file("r.col", col_record(1, 1, 0, 0, 100) + col_record(2, 2, 0, 0, 50) +
                                                 col_record(3, 3, 0, 0, 50));
  const Outcome o =
      run_program({}, refl + "\n" + dir.path("out") + "\nYes\n0.5 0 0\ny\n0 1 0\n1 0 0\n0 0 1\n4\nP 1\nn\n");
  ASSERT_EQ(o.status, 0) << o.console;
  const std::string out = dir.read("out.out");
  EXPECT_NE(out.find(" => Input propagation vector:   0.5000  0.0000  0.0000\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" => Transformed propagation vector:   0.0000  0.5000  0.0000\n"), std::string::npos);
  EXPECT_NE(out.find("         (Knew)  =  (   1.00   0.00   0.00 )   (Kold)\n"), std::string::npos);
}

}  // namespace
