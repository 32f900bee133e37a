// Runs of the program in a scratch directory: job code and input file, the stops with their
// messages, files and exit status, the keyword input (KVEC snapping, LITTLE_GROUP, ATOM
// splitting against cctbx's orbits, the atom lines of a SUBL site), the general-information
// block, and the listing of the irreps against hand-written goldens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "irreps/vandrosk.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;
// The record of the runs and steps of a test, for the checks that look into it.
vdk::Vandrosk_State& state() {
  // The runs made inside the test process write to this one record. It shows the last run, so
  // checks on it must come before the next run starts.
  static vdk::Vandrosk_State s;
  return s;
}

// The program's main on that record.
int run_main(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard) {
  // Passes the shared record explicitly, which lets a test look at the parsed job and the irreps
  // after the program has returned.
  return vdk::Repr_Analysis_Main(args, con, keyboard, state());
}

// What one run left behind. An output that was not written is an empty optional, which differs
// from a file that is there but has no text.
struct Run_Result {
  int rc = 0;
  std::string console;
  std::optional<std::string> bsr, kv;
};

using murv_test::slurp;

// A scratch working folder for one test; the old one is restored afterwards.
class Scratch : public murv_test::ScratchDir {
 public:
  Scratch() : ScratchDir("vandrosk_test", true) {}
  void put(const std::string& name, const std::string& text) { file(name, text); }
  // Runs the program inside the test process, with `keyboard` as the text typed at its prompt.
  // `code` only tells which outputs to read back, so it has to be given when the job is not called
  // "job".
  Run_Result run(std::vector<std::string> args, const std::string& keyboard = "", const std::string& code = "job") {
    const murv_test::Outcome o = murv_test::run_in_process(run_main, args, keyboard);
    Run_Result r;
    r.rc = o.status;
    r.console = o.console;
    if (has(code + ".bsr")) r.bsr = read(code + ".bsr");
    if (has(code + ".kv")) r.kv = read(code + ".kv");
    return r;
  }
};

// Runs one input in a folder of its own, which is gone on return; the texts of the outputs live on
// in the result, and the parsed job in state().
Run_Result run_job(const std::string& smb, std::vector<std::string> args = {"job"}) {
  Scratch s;
  s.put("job.smb", smb);
  return s.run(args);
}

// An absent file contains nothing, so a negative check on this function also passes when the
// output was not written. Tests that depend on the file check for it separately.
bool contains(const std::optional<std::string>& text, const std::string& what) {
  return text && text->find(what) != std::string::npos;
}

// Each block uses a fresh folder and shows by a title, a message or an output name which input
// file was taken.
TEST(Program, InputFileIsChosenFromTheCode) {
  {
    Scratch s;
    s.put("job.smb", "SPGR P 1\nKVEC 0 0 0 GM\n");
    // Only this file has a title, so the title in the listing tells which of the two was read.
    s.put("job.cfl", "TITLE from the cfl\nSPGR P 1\nKVEC 0 0 0 GM\n");
    const Run_Result r = s.run({"job"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(contains(r.bsr, " => Title:from the cfl")) << "the .cfl comes before the .smb";
    EXPECT_TRUE(contains(r.kv, "   Output of Vandrosk for Korvalin\n"));
    EXPECT_FALSE(contains(r.bsr, "Output of Vandrosk for Korvalin"));
  }
  {
    Scratch s;
    s.put("job.txt", "TITLE named\nSPGR P 1\nKVEC 0 0 0 GM\n");
    // The argument is cut at the "!", and the outputs take the name without its extension: job.txt
    // gives job.bsr.
    const Run_Result r = s.run({"job.txt ! a comment"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(contains(r.bsr, " => Title:named"));
    EXPECT_TRUE(contains(r.console, " => Normal End ... Results in file: job.bsr"));
  }
  {
    Scratch s;  // blank argument: the prompt reads the code; the end of input is a blank answer
    s.put("job.smb", "SPGR P 1\nKVEC 0 0 0 GM\n");
    const Run_Result r = s.run({"   "}, "job\n");
    EXPECT_TRUE(contains(r.console, " => Code of the Input file (XX for XX.opr or XX.smb): \n"));
    EXPECT_EQ(r.rc, 0);
    // job.smb is still in the folder, so the failure comes from the blank answer and not from a
    // missing job.
    const Run_Result eof = s.run({}, "");
    EXPECT_EQ(eof.rc, 1);
    EXPECT_TRUE(contains(eof.console, "  => Error opening the input file of code: "));
  }
  {
    Scratch s;  // a long code is taken whole
    // The code is passed three times below: in the input's name, as the argument and for reading
    // back the outputs, so a shortened name would leave r.bsr empty.
    const std::string code(45, 'q');
    s.put(code + ".smb", "SPGR P 1\nKVEC 0 0 0 GM\n");
    const Run_Result r = s.run({code}, "", code);
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.bsr.has_value());
  }
}

// One way to stop the program. The message is looked for on the console and, where a listing is
// expected, in the .bsr as well.
struct Stop_Case {
  const char* name;
  std::string input;  // empty: no input file
  std::string message;
  bool listing;       // the .bsr and .kv are written
};

// Goes through the stops from a missing file to too many sites. Line numbers in the messages count
// from 1 and include each line of the input: the bad IR line of "LITTLE_GROUP values" is the
// fourth.
TEST(Program, EveryStopGivesItsMessageTheFilesAndStatusOne) {
  std::string many = "SPGR P 1\nKVEC 0.1 0.2 0.3 GP\n";
  // 251 atoms are one more than the limit of 250. In P 1 a site has a single atom and cannot
  // split, so each line gives exactly one site; the labels repeat from A0 to A8.
  for (int i = 0; i < 251; ++i) many += "ATOM A" + std::to_string(i % 9) + " X 0.1 0.2 0.3\n";
  const std::vector<Stop_Case> cases{
      {"missing file", "", "  => Error opening the input file of code: job\n", false},
      {"no KVEC", "SPGR P 1\n", " => Calculation of IRreps omitted ... no KVEC keyword given! (job.smb)", true},
      {"KVEC first", "KVEC 0 0 0 GM\nSPGR P 1\n",
       " => No information on space group is given, please provide SPGR/GEN before KVEC !", true},
      {"bad group", "SPGR Q 9 9\nKVEC 0 0 0 GM\n", " => Generators of the Space group: Q 9 9 not determined!", true},
      {"KVEC numbers", "SPGR P 1\nKVEC 0.5 x 0 GM\n", " => Please check your input file at line:      2 !", true},
      {"LITTLE_GROUP count", "SPGR P 1\nLITTLE_GROUP 49 1 1\n", " => Please check your input file at line:      2 !",
       true},
      {"LITTLE_GROUP dimension", "SPGR P 1\nLITTLE_GROUP 1 1 7\n",
       " => Please check your input file at line:      2 !", true},
      {"LITTLE_GROUP values", "SPGR P 1\nLITTLE_GROUP 1 1 1\nOP       x,y,z\nIR       \n",
       " => Please check your input file at line:      4 !", true},
      {"SUBL count", "SPGR P 1\nKVEC 0 0 0 GM\nSUBL Fe 49\n", " => Please check your input file at line:      3 !",
       true},
      {"SUBL position", "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.1 y 0.3\n",
       " => Please check your input file at line:      5 !", true},
      {"SUBL sublattice", "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.5 0.2 0.3\n",
       " => The program has finished with errors!", true},
      {"too many sites", many, " => Calculation of basis functions omitted ... too many atoms given! ", true},
  };
  for (const Stop_Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that outputs of an earlier case cannot be taken for those of
    // this one.
    Scratch s;
    if (!c.input.empty()) s.put("job.smb", c.input);
    const Run_Result r = s.run({"job"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(contains(r.console, c.message)) << r.console;
    if (!c.input.empty()) {
      EXPECT_TRUE(contains(r.console, "job.smb")) << r.console;  // the file is named
    }
    // Both outputs are expected together or not at all: a missing input file creates neither,
    // while a stop during reading or analysis leaves both.
    EXPECT_EQ(r.bsr.has_value(), c.listing);
    EXPECT_EQ(r.kv.has_value(), c.listing);
    if (c.listing && std::string_view(c.name) != "SUBL sublattice") {  // that line goes to the console only
      EXPECT_TRUE(contains(r.bsr, c.message)) << c.name;
    }
  }
  // In P -1 the only image of (0.1, 0.2, 0.3) besides itself is (-0.1, -0.2, -0.3), up to lattice
  // translations. The atom at x = 0.5 is therefore on another sublattice, and the listing names
  // both positions.
  const Run_Result sub = run_job("SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.5 0.2 0.3\n");
  EXPECT_TRUE(
      contains(sub.bsr, " Fatal error: analysis for site  1\n => The atom at (  0.5000  0.2000  0.3000) does not "
                                "belong to the same sublattice as that of (  0.1000  0.2000  0.3000)\n"));
  const Run_Result too_many = run_job(many);
  EXPECT_TRUE(contains(too_many.bsr,
                       " => No. of sites:  251\n \n => Too many sites! Diminish the input number of atoms!\n"
                                     " => The number of sites is limited to: 250\n"));
}

// A job without atoms is complete, unlike one without KVEC: it ends with status 0 after the group
// and its irreps.
TEST(Program, WithoutAtomsTheListingEndsAfterTheGroupAndTheRunEndsNormally) {
  const Run_Result r = run_job("SPGR P 1\nKVEC 0 0 0 GM\n");
  EXPECT_EQ(r.rc, 0);
  ASSERT_TRUE(r.bsr);
  const std::string tail = " => Calculation of basis functions omitted ... no ATOM keywords given! \n";
  // Compares the very end of the listing, so text written after this message would fail the test.
  EXPECT_EQ(r.bsr->substr(r.bsr->size() - tail.size()), tail);
  EXPECT_TRUE(contains(r.console, tail));
  EXPECT_TRUE(contains(r.console, " => Normal End ... Results in file: job.bsr\n"));
}

// Each input is paired with a text that its listing must contain; the record of the last run then
// gives the k values themselves.
TEST(Input, KeywordValuesAndKvecSnapping) {
  struct Case {
    std::string lines;
    std::string want;
  };
  // Keywords may be in lower case, and generators are separated by ";". In the last case no line
  // counts as KVEC: one has a longer word, one is a comment and one starts with a blank.
  const std::vector<Case> cases{
      {"TITLE  My compound\nSPGR P 1\nKVEC 0.3333 0 0.6667 GM\n", " => Title:My compound\n"},
      {"SPGR P 1\nKVEC 0.3333 0 0.6667 GM\n",
       " => Propagation vector:   0.3333  0.0000  0.6667\n => BZ-point labelled as GM\n"},
      {"SPGR P 1\nkvec 0.5 0 0 X\n", " => BZ-point labelled as  X\n"},
      {"GEN x,-y,z\nKVEC 0 0 0 GM\n", " => List of space group generators: x,-y,z\n"},
      {"GEN -x,-y,z;-x,y,-z\nKVEC 0 0 0 GM\n", " => Number of generators of space group:   2\n"},
      {"SPGR P 1\nKVECT 0 0 0 GM\n! KVEC 0 0 0 GM\n KVEC 0 0 0 GM\n", " => Calculation of IRreps omitted"},
  };
  for (const Case& c : cases) {
    const Run_Result r = run_job(c.lines);
    EXPECT_TRUE(contains(r.bsr, c.want)) << c.lines << "\n" << r.bsr.value_or("");
  }
  // the snapped value is the exact fraction; 0.332 is farther than 0.001 from 1/3
  Run_Result r = run_job("SPGR P 1\nKVEC 0.3333 -0.332 0.6667 GM\n");
  // The comparison is exact, so 0.3333 kept as typed would fail although it is only about 0.00003
  // from 1/3.
  EXPECT_EQ(state().job.k[0], 1.0f / 3.0f);
  // 0.332 is about 0.0013 from 1/3, outside the limit, and stays as typed with its sign.
  EXPECT_EQ(state().job.k[1], -0.332f);
  EXPECT_EQ(state().job.k[2], 2.0f / 3.0f);
}

// Without BASIR the vectors are polar and the image atom keeps its raw coordinates, -0.1 for x.
// With "cel" each coordinate is moved into the cell: -0.1 + 1 = 0.9, and the listing shows the
// added translation.
TEST(Input, BasirAndSitesInTheCell) {
  const Run_Result polar = run_job("SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  EXPECT_TRUE(contains(polar.bsr, " => Warning no BASIR keyword given ... default calculation for polar vectors\n"));
  EXPECT_TRUE(contains(polar.bsr, " -> Fe1_2   :  -0.1000 -0.2000 -0.3000  : (-x,-y,-z)     "));
  EXPECT_TRUE(contains(polar.bsr,
                       "vectors along a,b,c\n       \n       In the present case k = ( 0.00000, 0.00000, 0.00000) is "
                       "equivalent"));
  const Run_Result axial = run_job("SPGR P -1\nKVEC 0 0 0 GM\nbasir axial cel\nATOM Fe1 Fe 0.1 0.2 0.3\n");
  EXPECT_TRUE(contains(axial.bsr, " => Calculation for axial vectors\n"));
  EXPECT_TRUE(contains(axial.bsr, " -> Fe1_2   :   0.9000  0.8000  0.7000  : (-x,-y,-z) + ( 1  , 1  , 1  )"));
  EXPECT_TRUE(contains(axial.bsr, "with the magnetic structure\n"));
  EXPECT_TRUE(contains(axial.bsr, "                                 m(L,j) = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }\n"));
  // The added translation also enters the stored operator, so operator and coordinates still
  // agree: -x+1 at x = 0.1 gives 0.9.
  EXPECT_EQ(state().job.sites[0].op_xyz[1].trimmed(), "-x+1,-y+1,-z+1");
}

// The wording depends on whether 2k is a whole vector. For (0.5, 0, 0.5) it is (1, 0, 1), whose
// components become the exponents of -1; for zero the sign drops out; for 0.25 it is 0.5, so k and
// -k are treated as a pair.
TEST(Input, KVectorLineOfTheGeneralBlock) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"0.5 0 0.5",
       "       Up to a sign, the magnetic moments are identified to the Fourier coefficients Sk(j):  m(L,j) = "
                    "Sk(j)(-1)^{1 L1 + 0 L2 + 1 L3 }\n"},
      {"0 0 0",
       "       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = Sk(j) for all L  \n"},
      {"0.25 0 0",
       "       We consider only the propagation vector pair (k,-k) with k = ( 0.25000, 0.00000, 0.00000)\n"},
  };
  for (const auto& [k, want] : cases) {
    const Run_Result r = run_job("SPGR P 1 2/m 1\nKVEC " + k + " GM\nATOM Fe1 Fe 0.1 0.2 0.3\n");
    EXPECT_TRUE(contains(r.bsr, want)) << k;
  }
}

TEST(Input, LittleGroupBlockIsReadAndListed) {
  // The block is read whatever the case of its heading; its lines are echoed only under the
  // heading spelt in upper case.
  for (const std::string heading : {"LITTLE_GROUP", "little_group"}) {
    SCOPED_TRACE(heading);
    // The block gives two elements and two irreps of dimension 1. The dimension -1 marks the irrep
    // whose entries come as two lines, moduli and then phases, which is why IR2 appears twice
    // under each OP while IR1 appears once.
    const std::string block = "SPGR P 1 2/m 1\n" + heading +
                              " 2 2 1 -1\n"
                              "OP       x,y,z\n"
                              "IR1      1\n"
                              "IR2      1\n"
                              "IR2      0\n"
                              "OP       -x,-y,-z\n"
                              "IR1      1\n"
                              "IR2      1\n"
                              "IR2      0.5\n"
                              "KVEC 0 0 0 GM\n";
    const Run_Result r = run_job(block);
    EXPECT_EQ(r.rc, 0);
    ASSERT_TRUE(r.bsr);
    const std::string pad(130, ' ');
    // An echoed line is filled with blanks up to 130 columns before its end: a line of 14
    // characters gets 116. The lines used here must not be longer than that.
    auto full = [&](std::string_view l) { return std::string(l) + pad.substr(l.size()) + "\n"; };
    const std::string listed = full(heading + " 2 2 1 -1") + full("OP       x,y,z") + full("IR1      1") +
        full("IR2      1") +
                               full("IR2      0") + full("OP       -x,-y,-z") + full("IR1      1") +
                                   full("IR2      1") +
                               full("IR2      0.5");
    // In the listing the echoed block follows directly after this heading, so the two are searched
    // as one text.
    const std::string head = " => The conventional k-vector is: (  0.00000  0.00000  0.00000 )  with label: GM\n  \n";
    if (heading == "LITTLE_GROUP") {
      EXPECT_TRUE(contains(r.bsr, head + listed));
    } else {
      EXPECT_TRUE(contains(r.bsr, head));
      EXPECT_FALSE(contains(r.bsr, full("OP       x,y,z"))) << "no line of the block is echoed";
    }
    // The sign in front of the second dimension is only a mark for the reader; the listing shows
    // its absolute value.
    EXPECT_TRUE(contains(r.bsr, " => Dimensions:  1 1\n"));
    // The second irrep has modulus 1 and phase 0.5 for the second element. Half a turn gives the
    // character cos(π) = -1.
    EXPECT_EQ(state().irreps.char_real[1][1], -1.0f);
    EXPECT_EQ(state().gk.gk_rotation[1](1, 1), -1);
    EXPECT_TRUE(state().job.kgroup.minus_k_equivalent);
    // The block lists only two elements, but P 1 2/m 1 at k = 0 keeps its four rotations. The
    // count thus comes from the space group and not from the block.
    EXPECT_EQ(state().job.kgroup.gk_count, 4) << "the propagation-vector group of the named space group";
  }
}

// Each fixture line is turned into a job with one atom. The number of sites the program makes of
// it, and the atoms in each, must equal the orbits under G_k in the order of the fixture.
TEST(Input, AtomSitesSplitAsCctbxOrbits) {
  std::ifstream f(murv_test::data_path("site_splitting_cctbx.txt"));
  ASSERT_TRUE(f);
  std::string line;
  int32_t cases = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int32_t number = 0, orbit = 0, nsub = 0;
    // Kept as text, so that the job receives the digits of the fixture and no rounding comes in
    // between.
    std::string k[3], x[3];
    in >> number >> k[0] >> k[1] >> k[2] >> x[0] >> x[1] >> x[2] >> orbit >> nsub;
    // The number of sizes on the line is given by nsub, read just before.
    std::vector<int32_t> sizes(static_cast<std::size_t>(nsub), 0);
    for (int32_t& s : sizes) in >> s;
    SCOPED_TRACE(line);
    const Run_Result r = run_job("SPGR " + std::to_string(number) + "\nKVEC " + k[0] + " " + k[1] + " " + k[2] +
                                 " GM\nATOM Fe1 Fe " +
                          x[0] + " " + x[1] + " " + x[2] + "\n");
    ASSERT_EQ(r.rc, 0) << r.console;
    ASSERT_EQ(state().job.n_sites, nsub);
    for (int32_t s = 0; s < nsub; ++s) EXPECT_EQ(
        state().job.sites[std::size_t(s)].atom_count, sizes[std::size_t(s)]) << "site " << s + 1;
    // A site that stays whole has no such message. When Fe1 splits, the orbit number is added to
    // the label and then the atom number: the first atom of the second orbit is Fe12_1.
    if (nsub > 1) {
      EXPECT_TRUE(contains(r.bsr, "   -> The atom site: Fe1   is split in " + fio::line("(i2)", nsub) + " orbits\n"));
      EXPECT_EQ(state().job.sites[1].name[0].trimmed(), "Fe12_1");
    }
    ++cases;
  }
  // Guards against a fixture that opens but holds few or no cases, where the loop would check next
  // to nothing.
  EXPECT_GT(cases, 5);
}

// Whole numbers are written without decimals and others with four. A part that is zero is left out
// unless both are, a factor of 1 before i is dropped, and a blank takes the place of a leading
// plus sign.
TEST(Listing, EntryTexts) {
  const std::vector<std::tuple<double, double, std::string>> cases{
      {1, 0, " 1"},           {0, 0, " 0"},          {-1, 0, "-1"},           {0.5, 0, " 0.5000"},
      {0, 1, " i"},           {0, -1, "-i"},         {1, 1, " 1+i"},          {-0.5, 0.8660254, "-0.5000+0.8660i"},
      {0.5, -0.8660254, " 0.5000-0.8660i"}, {0, 0.8660254, " 0.8660i"}, {1, -0.5, " 1-0.5000i"}, {0, 2, " 2i"},
  };
  for (const auto& [re, im, want] : cases) EXPECT_EQ(vdk::irrep_entry_text(re, im), want) << re << " " << im;
}

// The phase is in 24ths of a turn and not negative: -i gives 18 and not -6. A tiny negative
// imaginary part puts -1 just below the cut of the angle, at about -12, and it must still come out
// as 12. Zero has no angle and gets phase 0.
TEST(Listing, ComplexToModulusPhaseAtMinusOne) {
  double m = 0, p = 0;
  vdk::Complex_To_Modulus_Phase({-1.0, -1e-12}, m, p);
  EXPECT_NEAR(p, 12.0, 1e-9);
  vdk::Complex_To_Modulus_Phase({0.0, -1.0}, m, p);
  EXPECT_NEAR(p, 18.0, 1e-9);
  vdk::Complex_To_Modulus_Phase({0.0, 0.0}, m, p);
  EXPECT_EQ(p, 0.0);
}

// The listing of G_k and its irreps, from its header line to the list of phase constants.
std::string irreps_section(const std::string& bsr) {
  // The rule line is searched together with the line after it, since a rule of dashes alone could
  // match elsewhere in the listing.
  const std::size_t a = bsr.find(
      " ---------------------------------------------------------- \n => Number of elements");
  const std::size_t b = bsr.find("\n\n => Alternative evaluation");
  // A missing mark gives an empty text, which then differs from the golden instead of ending the
  // test with an exception.
  if (a == std::string::npos || b == std::string::npos) return "";
  // The extra character keeps the newline that ends the last line of the section.
  return bsr.substr(a, b + 1 - a);
}

// Three kinds of k: the zone centre, a point inside the zone where Pnma keeps 4 of its 8
// rotations, and a zone boundary where the screw axis of P21/c squares to a phase of -1. The
// section must match its golden character by character.
TEST(Listing, IrrepsTablesMatchTheGoldens) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"SPGR P 1 2/m 1\nKVEC 0 0 0 GM\n", "irreps_p2m_gamma.txt"},
      {"SPGR P n m a\nKVEC 0.3 0 0 SM\n", "irreps_pnma_sigma.txt"},
      {"SPGR P 1 21/c 1\nKVEC 0 0.5 0 Z\n", "irreps_p21c_z.txt"},
  };
  for (const auto& [input, golden] : cases) {
    const Run_Result r = run_job(input);
    ASSERT_TRUE(r.bsr);
    EXPECT_EQ(irreps_section(*r.bsr), slurp(murv_test::data_path(golden))) << golden;
  }
}

#if defined(VANDROSK_PATH)
// The program itself on `input` as job.smb in the scratch folder, its console in run.log: the
// exit status (-1 when it did not finish).
int run_program(Scratch& s, const std::string& input) {
  // Replaces the input of an earlier run in the same folder but leaves its outputs, which the test
  // of kept outputs relies on.
  s.put("job.smb", input);
  fio::ProcessOptions o;
  o.stdout_path = s.path("run.log");
  o.stderr_to_stdout = true;
  // A prompt would meet the end of input at once instead of waiting for a keyboard.
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process({VANDROSK_PATH, "job"}, o);
  // -1 differs from both statuses the tests expect, 0 and 1, so a run that did not finish fails
  // either check.
  return r.finished ? r.exit_code : -1;
}

// The program itself, run good and then on a damaged input in the same folder: each failed
// run ends with status 1 and leaves the outputs of the good run byte for byte as they were.
TEST(Program, FailedRunKeepsTheOutputsOfTheGoodRun) {
  // One folder for all runs, on purpose: the damaged inputs must meet the outputs of the good run.
  Scratch s;
  const auto run = [&](const std::string& input) { return run_program(s, input); };
  // The outputs of this run are the measure for the rest, so the test stops here if it fails.
  ASSERT_EQ(run("SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0.1 0.2 0.3\n"), 0) << s.read("run.log");
  const std::string bsr = s.read("job.bsr"), kv = s.read("job.kv");
  // The three inputs fail at different points: no KVEC by the end of the file, a group that is not
  // known, and a number that cannot be read.
  for (const char* damaged : {"SPGR P -1\n", "SPGR Q 9 9\nKVEC 0 0 0 GM\n", "SPGR P 1\nKVEC 0.5 x 0 GM\n"}) {
    SCOPED_TRACE(damaged);
    EXPECT_EQ(run(damaged), 1);
    EXPECT_TRUE(contains(s.read("run.log"), "the outputs of the earlier run are left as they were: job.bsr, job.kv"))
        << s.read("run.log");
    EXPECT_EQ(s.read("job.bsr"), bsr);
    EXPECT_EQ(s.read("job.kv"), kv);
  }
}

// The program itself on a code whose input file is not there: the line that names the code
// ends the console, status 1, and nothing is written.
TEST(Program, MissingInputFileNamesTheCode) {
  Scratch s;
  fio::ProcessOptions o;
  o.stdout_path = s.path("run.log");
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process({VANDROSK_PATH, "nothere"}, o);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 1);
  const std::string said = s.read("run.log");
  const std::string last = "  => Error opening the input file of code: nothere\n";
  // The subtraction in the next line is unsigned, so a console shorter than the expected line has
  // to stop the test first.
  ASSERT_GE(said.size(), last.size()) << said;
  EXPECT_EQ(said.substr(said.size() - last.size()), last) << said;
  EXPECT_FALSE(s.has("nothere.bsr") || s.has("nothere.kv"));
}

// Each stop says its reason among the " => " lines of the console or of the listing.
TEST(Program, AFailedRunSaysItsReason) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.5 0.2 0.3\n",
       "The atom at (  0.5000  0.2000  0.3000) does not belong to the same sublattice as that of (  0.1000  0.2000  "
       "0.3000)"},
      {"SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0.1 0.2 0.3\nAt   0.1 y 0.3\n",
       "Error reading a sublattice position of the SUBL site Fe"},
      {"SPGR Q 9 9\nKVEC 0 0 0 GM\n", "Generators of the Space group: Q 9 9 not determined!"},
      {"KVEC 0 0 0 GM\nSPGR P 1\n", "No information on space group is given, please provide SPGR/GEN before KVEC !"},
  };
  for (const auto& [input, reason] : cases) {
    SCOPED_TRACE(input);
    Scratch s;
    EXPECT_EQ(run_program(s, input), 1);
    // Console and listing are joined because a stop may give its reason in just one of them: the
    // sublattice mismatch names its two positions in the listing.
    const std::string said = s.read("run.log") + s.read("job.bsr");
    EXPECT_TRUE(contains(said, " => " + reason)) << said;
    // A general failure line must not stand in for, or be added to, a reason that is known.
    EXPECT_FALSE(contains(said, "the run failed")) << said;
  }
}

// The first atom line of a SUBL site in its written forms: a label of up to four characters
// in the first four columns (touching x or not), a longer label as the line's first word, and
// lines whose coordinates cannot be read, which stop the run at that line. Each good line
// gives the atom at (0.1, 0.2, 0.3), which the second atom, its image by the inversion, needs.
TEST(Input, SublatticeAtomLinesGiveTheCoordinatesAfterTheLabel) {
  // The name Fe_1 is made from the name on the SUBL line and the atom's number, so it is the same
  // for every label tried below.
  const std::string listed = " -> Fe_1    :   0.1000  0.2000  0.3000  : (x,y,z)";
  // The atom line under test is the fourth of the input, after SPGR, KVEC and SUBL.
  const std::string unreadable = " => Error reading a sublattice position of the SUBL site Fe\n"
                                 " => Input file: job.smb\n => Please check your input file at line:      4 !";
  // "Fe_10.1" is the label Fe_1 in four columns with x = 0.1 touching it. "Fe2_1 0.1" has a label
  // of five characters, which a cut after column four would split. The bad lines have a letter for
  // y, only two numbers, or none.
  const std::vector<std::pair<std::string, bool>> lines{
      {"At   0.1 0.2 0.3", true},
      {"At     0.10000  0.20000  0.30000", true},
      {"Fe1 0.1 0.2 0.3", true},
      {"Fe  0.1 0.2 0.3", true},
      {"Fe_1 0.1 0.2 0.3", true},
      {"Fe_10.1 0.2 0.3", true},
      {"Fe2_1 0.1 0.2 0.3", true},
      {"  Fe2_1  0.1  0.2  0.3  ! first", true},
      {"Iron_12\t0.1\t0.2\t0.3", true},
      {"Fe2_1,0.1,0.2,0.3", true},
      {"Fe2_1 0.1 x 0.3", false},
      {"At   0.1 0.2", false},
      {"Fe2_1", false},
  };
  for (const auto& [line, good] : lines) {
    SCOPED_TRACE(line);
    Scratch s;
    // The second atom fits only if the first was read as (0.1, 0.2, 0.3), so a wrong column split
    // stops the run as well as changing the listed line.
    const int rc = run_program(s, "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\n" + line + "\nAt   -0.1 -0.2 -0.3\n");
    const std::string console = s.read("run.log");
    if (good) {
      EXPECT_EQ(rc, 0) << console;
      EXPECT_TRUE(contains(s.read("job.bsr"), listed)) << s.read("job.bsr");
    } else {
      EXPECT_EQ(rc, 1);
      EXPECT_TRUE(contains(console, unreadable)) << console;
    }
  }
}
#endif

}  // namespace
