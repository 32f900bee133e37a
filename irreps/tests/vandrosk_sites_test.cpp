// The per-site steps of vandrosk: site representations, decomposition, basis functions and
// the paste blocks, through whole runs of small jobs; the rules of the Sk(j) expressions; the
// representations, multiplicities and basis spans against an independent numpy computation
// (tools/gen_site_repr_fixtures.py); the site sections and paste blocks against goldens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using cplx = std::complex<double>;
// The record of the runs and steps of a test, for the checks that look into it.
vdk::Vandrosk_State& state() {
  // The record is built on the first call and shared by all tests in this binary. A whole run
  // leaves its group, irreps and site results here, and they stay readable until the next run or
  // reset. Tests that call a single step directly therefore start with state().reset().
  static vdk::Vandrosk_State s;
  return s;
}

// The program's main on that record.
int run_main(const std::vector<std::string>& args, std::ostream& con, std::istream& keyboard) {
  return vdk::Repr_Analysis_Main(args, con, keyboard, state());
}

using murv_test::slurp;

// Holds the exit status and copies of the three output texts, so the checks need neither the
// scratch directory nor another run.
struct Job_Run {
  int rc = 0;
  std::string console, bsr, kv;
};

// Runs the job text as job.smb in a scratch directory.
Job_Run run_job(const std::string& smb) {
  // The input goes in as job.smb and the run gets the bare stem "job". The listing job.bsr and the
  // paste file job.kv are then read back from the same directory, so the order write, run, read
  // matters.
  const murv_test::ScratchDir dir("vandrosk_sites", true);
  dir.file("job.smb", smb);
  const murv_test::Outcome o = murv_test::run_in_process(run_main, std::vector<std::string>{"job"}, "");
  Job_Run r;
  r.rc = o.status;
  r.console = o.console;
  r.bsr = dir.read("job.bsr");
  r.kv = dir.read("job.kv");
  return r;
}

// A plain substring test. Blanks and line ends in the wanted text count, which is how the cases
// below pin column layout and the order of neighbouring lines.
bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// ---- whole runs ------------------------------------------------------------------------------

struct Job_Case {
  // The cases below are brace-initialised by position, so the field order is part of the table:
  // name, job text, status, wanted listing, paste and console texts, then the texts barred from
  // the listing and from the paste file.
  const char* name;
  std::string smb;
  // Expected exit status. A job that leaves a site out as not closed still goes on to the next
  // site but ends with 1.
  int rc;
  std::vector<std::string> bsr, kv, console;  // texts that must appear
  std::vector<std::string> not_bsr;           // texts that must not appear
  std::vector<std::string> not_kv;
};

TEST(Sites, JobsShowTheirSiteTablesDecompositionsAndBlocks) {
  // Four atoms lying 0.0008 off the mirror plane z = 0. The mirror takes atom 1 to (0.1, 0.2,
  // -0.0008), 0.0016 away from the nearest atom: too far at tolerance 0.001, near enough at 0.002.
  // The same site thus passes as site 2 and fails as site 1.
  const std::string mmm_sub =
      "SUBL Fe 4\nAt   0.1 0.2 0.0008\nAt   -0.1 -0.2 0.0008\nAt   -0.1 0.2 -0.0008\nAt   0.1 -0.2 -0.0008\n";
  // The expected vectors are the atom found minus the image. With k = (1/2,0,0) the inversion
  // takes x = 0.5 to -0.5, so the vector is (1,0,0) and the phase is exp(2πi · 0.5) = -1. Then
  // Chr(P) = -1, and with Ch(V) = -3 the product Chr(T) is 3. In the five-atom case the atom at z
  // = 1 is atom 1 moved by one cell, so it is matched to atom 1 with the vector (0,0,-1).
  const std::vector<Job_Case> cases{
      {"P 1, one atom, general k",
       "SPGR P 1\nKVEC 0.123 0.231 0.347 GP\nATOM Fe1 Fe 0.1 0.2 0.3\n",
       0,
       {"      Ch(V):  3.000 Chr(P):  1.000 Chi(P):  0.000 Chr(T):  3.000 Chi(T):  0.000\n",
        " -> GAMMA(Mechanic):   3 Irep_k( 1)\n",
        " BsV( 1, 1: 1):Re (    1    0    0) \n BsV( 2, 1: 1):Re (    0    1    0) \n BsV( 3, 1: 1):Re (    0    0    "
        "1) \n",
        "\n       Sk(1): (u,v,w)\n"},
       {"BASR   1  0  0   0  1  0   0  0  1\nBASI   0  0  0   0  0  0   0  0  0\n",
        "     1     1     1    -1     3\n! Real(0)-Imaginary(1) indicator for Ci\n  0  0  0\nSYMM x,y,z",
        "P -1                           <--Space group symbol for hkl generation\n"},
       {" => Normal End ... Results in file: job.bsr"},
       {"Warning!"}, {}},
      {"I-centred site: returning vectors carry the centring",
       "SPGR I m m m\nKVEC 0 0 0 GM\nBASIR axial\nATOM Fe1 Fe 0.25 0.25 0.25\n",
       0,
       {" SYMM_K( 5): -x,-y,-z                       :  -1            -> h25         \n"
        "       Atoms:          1               2               3               4\n"
        "       Phase:          +               +               +               +\n"
        "      Vector:     0.5 0.5 0.5    -0.5-0.5 0.5    -0.5 0.5-0.5     0.5-0.5-0.5\n"
        "      Vector Representation: ( Mx, My, Mz)      \n"
        "      Ch(V):  3.0  Chr(P):  4.0  Chr(T): 12.0\n",
        " -> GAMMA(Magnetic):", " => Exchange multiplets: \n"},
       {"SYMM x,y,z", "SYMM -x,-y,z"},
       {},
       {},
       {}},
      {"k = (1/2,0,0): sign - and the real character lowered by 1",
       "SPGR P -1\nKVEC 0.5 0 0 X\nATOM Fe1 Fe 0.5 0 0\n",
       0,
       {" SYMM_K( 2): -x,-y,-z                       :  -1            -> h25         \n"
        "       Atoms:          1\n"
        "       Phase:          -\n"
        "      Vector:     1.0 0.0 0.0\n"
        "      Vector Representation: (-Mx,-My,-Mz)      \n"
        "      Ch(V): -3.0  Chr(P): -1.0  Chr(T):  3.0\n"},
       {},
       {},
       {}, {}},
      {"axial vectors under the inversion",
       "SPGR P -1\nKVEC 0 0 0 GM\nBASIR axial\nATOM Fe1 Fe 0 0 0\n",
       0,
       {"      Vector Representation: ( Mx, My, Mz)      \n      Ch(V):  3.0  Chr(P):  1.0  Chr(T):  3.0\n",
        " -> GAMMA(Magnetic):   3 Irep_k( 1)\n",
        " => Exchange multiplets: \n\n    Representation Irep_k( 1) x Axial:   3 Irep_k( 1)\n"},
       {"                 X       Y       Z           for site:  1\n -> Fe1_1   : ",
        "    Representation number    :  1 for Site:  1\n"},
       {},
       {}, {}},
      {"polar vectors under the inversion: irrep 2 alone gets the atom list",
       "SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0 0 0\n",
       0,
       {"      Vector Representation: (-Mx,-My,-Mz)      \n      Ch(V): -3.0  Chr(P):  1.0  Chr(T): -3.0\n",
        " -> GAMMA(Mechanic):   3 Irep_k( 2)\n"},
       {"                 X       Y       Z           for site:  1\n -> Fe1_1   :   0.0000  0.0000  0.0000  : (x,y,z)"
        "                                                     \n\n => Basis functions of Representation IRrep( 2) of "
        "dimension  1"
        " contained 3 times in GAMMA\n    Representation number    :  2 for Site:  1\n"},
       {},
       {"Exchange multiplets", "IRrep( 1) of dimension"}, {}},
      {"a block of 4 atoms",
       "SPGR P 1 2/m 1\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0.1 0.2 0.3\n",
       0,
       {"       Atoms:          1               2               3               4\n       Phase:          "
        "+               +"
        "               +               +\n      Vector:     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 "
        "0.0\n"
        "      Vector Representation",
        " BsV( 1, 1: 4):Re "},
       {},
       {},
       {" BsV( 1, 5:"}, {}},
      {"blocks of 5 atoms: the fifth alone, found as the lower-index twin",
       "SPGR P m m m\nKVEC 0 0 0 GM\nSUBL Fe 5\nAt   0.1 0.2 0\nAt   -0.1 -0.2 0\nAt   -0.1 0.2 0\nAt   0.1 -0.2 "
       "0\nAt   0.1 0.2 1\n",
       0,
       {"       Atoms:          1               2               3               4\n"
        "       Phase:          +               +               +               +\n"
        "      Vector:     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 0.0     0.0 0.0 0.0\n"
        "                       1\n       Phase:          +\n      Vector:     0.0 0.0-1.0\n",
        " BsV( 1, 5: 5):Re "},
       {},
       {},
       {}, {}},
      {"blocks of 8 atoms",
       "SPGR P m m m\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0.1 0.2 0.3\n",
       0,
       {"       Atoms:          1               2               3               4\n",
        "\n                       5               6               7               8\n", " BsV( 1, 5: 8):Re "},
       {},
       {},
       {"\n                       9"}, {}},
      {"site 1 at tolerance 0.001, site 2 at 0.002: the near-mirror site is closed",
       "SPGR P m m m\nKVEC 0 0 0 GM\nATOM Co1 Co 0.1 0.2 0.3\n" + mmm_sub,
       0,
       {"     CALCULATIONS FOR SITE : 2\n", "                    Calculation for SITE number:  2\n"},
       {"for site:  2\n"},
       {" => Normal End"},
       {"not analysed", "no returning vector"}, {}},
      {"the near-mirror site first: not closed at 0.001, left out, the next site follows",
       "SPGR P m m m\nKVEC 0 0 0 GM\n" + mmm_sub + "ATOM Co1 Co 0.1 0.2 0.3\n",
       1,
       {" => Warning! no returning vector found for atom at:   0.1000  0.2000 -0.0008\n subsequent calculations are "
        "wrong!!!\n"
        " => Check the list of atoms in your input file!\n",
        " => Site 1 not analysed: its atoms are not closed under G_k\n\n\n     CALCULATIONS FOR SITE : 2\n",
        "                    Calculation for SITE number:  2\n"},
       {"for site:  2\n"},
       {" => Warning! no returning vector found for atom at:   0.1000  0.2000 -0.0008\n",
        " => Site 1 not analysed: its atoms are not closed under G_k\n"},
       {"Calculation for SITE number:  1"},
       {"for site:  1\n"}},
  };
  // The checks use EXPECT, so a failing job reports all its differing texts and the remaining jobs
  // still run.
  for (const Job_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Job_Run r = run_job(c.smb);
    EXPECT_EQ(r.rc, c.rc) << r.console;
    for (const std::string& w : c.bsr) EXPECT_TRUE(has(r.bsr, w)) << "listing lacks:\n" << w;
    for (const std::string& w : c.kv) EXPECT_TRUE(has(r.kv, w)) << "paste file lacks:\n" << w << "\n---\n" << r.kv;
    for (const std::string& w : c.console) EXPECT_TRUE(has(r.console, w)) << "console lacks:\n" << w;
    for (const std::string& w : c.not_bsr) EXPECT_FALSE(has(r.bsr, w)) << "listing holds:\n" << w;
    for (const std::string& w : c.not_kv) EXPECT_FALSE(has(r.kv, w)) << "paste file holds:\n" << w;
    // The check names the two multiplicity warnings because a search for "Warning!" alone would be
    // too wide: the last case wants the returning-vector warning in the listing as well as on the
    // console.
    EXPECT_FALSE(has(r.bsr, "Warning! Non-integer") || has(r.bsr, "Warning! less")) << "warnings go to the console";
  }
}

TEST(Sites, BasisColumnsAdvanceBy10ForIntegersAnd25ForReals) {
  // the incommensurate monoclinic site has complex basis vectors with named real constants;
  // every group of its BASR and BASI lines stands at its column
  const Job_Run r =
      run_job("SPGR P 1 21/c 1\nKVEC 0.3 0 0.1 GP\nSUBL Fe 2\nAt   0.21 0.13 0.37\nAt   0.21 0.37 0.87\n");
  // ASSERT stops here on a failed run, since the paste file is then no basis for the column
  // checks.
  ASSERT_EQ(r.rc, 0) << r.console;
  std::istringstream in(r.kv);
  std::string line;
  int32_t checked = 0;
  while (std::getline(in, line)) {
    // rfind with position 0 looks at the start of the line alone, so this is a prefix test. Both
    // the real and the imaginary lines pass; everything else in the paste file is skipped.
    if (line.rfind("BASR ", 0) != 0 && line.rfind("BASI ", 0) != 0) continue;
    std::size_t col = 5;  // 0-based column 6
    while (col < line.size()) {
      // Three integers take 9 characters and three reals take 24, with one blank between groups,
      // hence the steps of 10 and 25. The decimal point of a group's first real falls within the
      // first 9 characters, so this short look decides the width. For "BASR   1  0  0   0  1  0"
      // the groups start at 0-based columns 5 and 15.
      const std::string head = line.substr(col, 9);
      const bool real = head.find('.') != std::string::npos;
      const std::string group = line.substr(col, real ? 24 : 9);
      double a = 0, b = 0, c = 0;
      // A start column that is off by a few places cuts a number in two or runs into the next
      // group, so reading three numbers back is the test of the position.
      EXPECT_TRUE(bool(std::istringstream(group) >> a >> b >> c)) << line;
      col += real ? 25 : 10;
      ++checked;
    }
    EXPECT_LE(line.size(), col) << line;
  }
  // Without this the test would pass on a paste file that holds no BASR or BASI line.
  EXPECT_GT(checked, 0);
}

// ---- the expression rules --------------------------------------------------------------------

TEST(Expressions, FactorVectorExpressionNamesACommonConstant) {
  // Each row is x, y, z and the wanted text. The constant moves in front when all nonzero
  // components carry it in every term, and the signs stay inside the brackets. In "r0.u+v" the
  // term v has no constant, so nothing is taken out although r0 appears in both components.
  const std::vector<std::array<std::string, 4>> cases{
      {"r0.u", "r1.u", "0", "(r0.u,r1.u,0)"},
      {"r0.u", "r0.v", "0", "r0.(u,v,0)"},
      {"r0.u-r0.v", "-r0.w", "0", "r0.(u-v,-w,0)"},
      {"r0.u+v", "r0.w", "0", "(r0.u+v,r0.w,0)"},
      {"u", "-v", "0", "(u,-v,0)"},
  };
  for (const auto& [x, y, z, want] : cases) EXPECT_EQ(vdk::Factor_Vector_Expression(x, y, z), want) << want;
}

// Builds the input of the expression step by hand, without a run. The constants are the values
// that the expressions may name r0, r1 and so on, in the order given.
vdk::Basis_Work one_atom_basis(
    const std::vector<std::array<std::complex<float>, 3>>& vectors, std::vector<float> constants) {
  vdk::Basis_Work w;
  w.count = int32_t(vectors.size());
  // bsv counts vectors and components from 1 while the argument is 0-based, hence the two
  // subtractions.
  for (int32_t n = 1; n <= w.count; ++n)
    for (int32_t c = 1; c <= 3; ++c) w.bsv(n, c) = vectors[std::size_t(n - 1)][std::size_t(c - 1)];
  w.constants = std::move(constants);
  return w;
}

TEST(Expressions, SkLinesOnTheExamples) {
  // The tolerance is global to the library, so it is put back to the default once these cases are
  // done. The comparisons in between are EXPECT, which do not leave the test early and skip that
  // reset.
  murv::set_epsg(0.002f);
  using zf = std::complex<float>;
  // Cosine and sine of 30 degrees. Their squares add up to 1, so c30 + i·s30 is a pure phase of
  // 30/360 = 0.0833333 of a turn, the number expected in the exponent below.
  const float c30 = 0.8660254f, s30 = 0.5f;
  struct Case {
    const char* name;
    vdk::Basis_Work w;
    std::string want;
  };
  // The first, second and third basis vectors bring the letters u, v and w. One vector with two
  // different components keeps the single letter u and gives (r0.u,r1.u,0). A multiplier of 12 is
  // shown as "*", and a zero vector leaves the bare label with no blank after the colon.
  const std::vector<Case> cases{
      {"unit vectors", one_atom_basis({{zf(1), zf(0), zf(0)}, {zf(0), zf(1), zf(0)}, {zf(0), zf(0), zf(1)}}, {}),
       "Sk(1): (u,v,w)"},
      {"no common constant", one_atom_basis({{zf(c30), zf(s30), zf(0)}}, {c30, s30}), "Sk(1): (r0.u,r1.u,0)"},
      {"equal vectors joined, with the phase",
       one_atom_basis({{zf(c30, s30), zf(0), zf(0)}, {zf(0), zf(c30, s30), zf(0)}}, {c30, s30}),
       "Sk(1): (r0+i.r1).(u,v,0) = (u,v,0) . exp{ 2.pi.i. 0.0833333}"},
      {"opposite vectors joined with -i",
       one_atom_basis({{zf(c30, -s30), zf(0), zf(0)}, {zf(0), zf(c30, -s30), zf(0)}}, {c30, s30}),
       "Sk(1): (r0-i.r1).(u,v,0) = (u,v,0) . exp{-2.pi.i. 0.0833333}"},
      {"only imaginary terms", one_atom_basis({{zf(0), zf(0, 1), zf(0)}}, {}), "Sk(1): i.(0,u,0)"},
      {"real and imaginary", one_atom_basis(
          {{zf(1), zf(0), zf(0)}, {zf(0), zf(0, 1), zf(0)}, {zf(0), zf(0), zf(-1)}}, {}),
       "Sk(1): (u,0,-w)+i.(0,v,0)"},
      {"multipliers", one_atom_basis({{zf(2), zf(-3), zf(12)}}, {}), "Sk(1): (2u,-3u,*u)"},
      {"no term at all", one_atom_basis({{zf(0), zf(0), zf(0)}}, {}), "Sk(1):"},
  };
  for (const Case& c : cases) EXPECT_EQ(vdk::Fourier_Expression(1, c.w), c.want) << c.name;
  murv::set_epsg_default();
  // At 45 degrees the cosine and sine are nearly equal numbers, yet the texts below name them r0
  // and r1 by position. The phase is 45/360 = 0.125 of a turn.
  const float c45 = float(std::cos(std::numbers::pi / 4)), s45 = float(std::sin(std::numbers::pi / 4));
  // Here the finishing step gets its raw text directly. Equal brackets join to r0+i.r1, and
  // exactly opposite ones to r0-i.r1 with a negative phase. Brackets that differ in one letter
  // stay a sum, in which "ir1" merely becomes "i.r1".
  const std::vector<std::pair<std::string, std::string>> texts{
      {"Sk(1):r0.(u,v,0)+ir1.(u,v,0)", "Sk(1): (r0+i.r1).(u,v,0) = (u,v,0) . exp{ 2.pi.i. 0.1250000}"},
      {"Sk(1):r0.(u,v,0)+ir1.(-u,-v,0)", "Sk(1): (r0-i.r1).(u,v,0) = (u,v,0) . exp{-2.pi.i. 0.1250000}"},
      {"Sk(1):r0.(u,v,0)+ir1.(u,w,0)", "Sk(1): r0.(u,v,0)+i.r1.(u,w,0)"},
      {"Sk(1):r0.(u,v,0)+ir1.(u,r2.v,0)", "Sk(1): r0.(u,v,0)+i.r1.(u,r2.v,0)"},  // three constants: kept apart
      {"Sk(12):i(0,u,0)", "Sk(12): i.(0,u,0)"},
  };
  for (const auto& [t, want] : texts) EXPECT_EQ(vdk::Finish_Expression(t, {c45, s45}), want) << t;
}

// ---- against the numpy reference -------------------------------------------------------------

struct Site_Reference {
  // The symbol is the rest of the case line and may contain blanks, as in "P 1 21/c 1".
  std::string name, symbol;
  bool axial = false;
  murv::Vec3f k{};
  int32_t n_atoms = 0;
  std::vector<std::array<double, 3>> atoms;
  // Rotation and translation of each operator, the translation as integers in units of 1/24. perm,
  // gamma and the characters of the irreps are indexed by the position in this list.
  std::vector<std::pair<fio::Mat3i, std::array<int32_t, 3>>> ops;
  std::vector<cplx> perm;
  // One square matrix of side 3 · n_atoms per operator, with element (i, j) at i + n · j.
  std::vector<std::vector<cplx>> gamma;  // column after column
  struct Irrep {
    // Dimension of the irrep, then how often it occurs in the full representation of 3 · n_atoms
    // components and in the permutation of the atoms alone.
    int32_t d = 0, n_mag = 0, n_perm = 0;
    std::vector<cplx> chars;
  };
  std::vector<Irrep> irreps;
};

std::vector<Site_Reference> read_site_reference() {
  // A file that cannot be opened gives an empty list rather than an error here; the test's check
  // of its parameter against the size then fails.
  std::ifstream f(murv_test::data_path("site_representations_numpy.txt"));
  std::vector<Site_Reference> cases;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    // Shared by the op, gamma and irrep branches, which all read complex numbers as pairs of a
    // real and an imaginary part.
    double re = 0, im = 0;
    if (tag == "case") {
      Site_Reference c;
      int32_t axial = 0, order = 0, n = 0;
      in >> c.name >> axial >> c.k[0] >> c.k[1] >> c.k[2] >> c.n_atoms >> order >> n;
      c.axial = axial == 1;
      // The number fields are already taken from the stream, so this picks up the symbol with its
      // inner blanks. The next statement strips the blanks left in front of it.
      std::getline(in, c.symbol);
      c.symbol.erase(0, c.symbol.find_first_not_of(" \t"));
      // The lines of the other tags attach to the last case in the list, so a case line has to
      // come before any of its atoms, operators, matrices or irreps.
      cases.push_back(c);
    } else if (tag == "atom") {
      std::array<double, 3> x{};
      in >> x[0] >> x[1] >> x[2];
      cases.back().atoms.push_back(x);
    } else if (tag == "op") {
      fio::Mat3i r;
      std::array<int32_t, 3> t{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) in >> r(i, j);
      in >> t[0] >> t[1] >> t[2] >> re >> im;
      // The permutation character stands on the operator's own line, so ops and perm grow
      // together. The gamma lines carry no operator number and must follow the same order.
      cases.back().ops.emplace_back(r, t);
      cases.back().perm.emplace_back(re, im);
    } else if (tag == "gamma") {
      std::vector<cplx> m;
      while (in >> re >> im) m.emplace_back(re, im);
      cases.back().gamma.push_back(m);
    } else if (tag == "irrep") {
      Site_Reference::Irrep ir;
      in >> ir.d >> ir.n_mag >> ir.n_perm;
      while (in >> re >> im) ir.chars.emplace_back(re, im);
      cases.back().irreps.push_back(ir);
    }
  }
  return cases;
}

std::string smb_of(const Site_Reference& rc) {
  std::ostringstream s;
  s << "SPGR " << rc.symbol << "\nKVEC " << rc.k[0] << " " << rc.k[1] << " " << rc.k[2] << " GM\n";
  if (rc.axial) s << "BASIR axial\n";
  s << "SUBL Mn " << rc.n_atoms << "\n";
  // Set after the k line is written, so it governs the atom coordinates. Nine significant digits
  // keep their rounding far below the tolerances used in matching atoms.
  s.precision(9);
  for (const auto& x : rc.atoms) s << "At   " << x[0] << " " << x[1] << " " << x[2] << "\n";
  return s.str();
}

// The reference operator with the rotation of our element g and the phase exp(2πi k·T) that
// carries values of the reference's translation to ours (T = t_ours - t_ref, a lattice vector).
std::pair<std::size_t, cplx> reference_op(const Site_Reference& rc, int32_t g) {
  // Reads the group left by the last run, so run_job has to come before this function and before
  // partner.
  const vdk::Little_Group_Record& gk = state().gk;
  std::size_t f = 0;
  while (f < rc.ops.size() && !(rc.ops[f].first == gk.gk_rotation[std::size_t(g - 1)])) ++f;
  // No operator with this rotation. The index equals the list size and must not be used; the
  // caller compares it with ops.size() first.
  if (f == rc.ops.size()) return {f, 0.0};
  // x becomes k·T in turns. With k = (0.3,0,0), our translation 1/2 and the reference's -12/24, T
  // is 1 and the phase is exp(2πi · 0.3). Equal translations give x = 0 and the factor 1.
  double x = 0;
  for (std::size_t c = 0; c < 3; ++c)
    x += double(rc.k[c]) * (double(gk.gk_translation[std::size_t(g - 1)][c]) - rc.ops[f].second[c] / 24.0);
  return {f, std::polar(1.0, 2 * std::numbers::pi * x)};
}

// Our irrep a's partner among the reference irreps, by the characters.
int32_t partner(const Site_Reference& rc, int32_t a) {
  const vdk::Irreps_Record& ir = state().irreps;
  // Irreps may be numbered differently on the two sides, so the match goes by dimension and then
  // by the characters over the whole group. Inequivalent irreps differ in at least one character,
  // so the first match is the partner.
  for (std::size_t f = 0; f < rc.irreps.size(); ++f) {
    if (rc.irreps[f].d != ir.irrep_dim[std::size_t(a - 1)]) continue;
    bool same = true;
    for (int32_t g = 1; g <= state().gk.gk_order && same; ++g) {
      const auto [fe, ph] = reference_op(rc, g);
      const cplx ours(ir.char_real[std::size_t(a - 1)][std::size_t(g - 1)],
                      ir.char_imag[std::size_t(a - 1)][std::size_t(g - 1)]);
      // fe is used without a range check here; the test has by then asserted that each of our
      // elements has a reference operator.
      same = std::abs(rc.irreps[f].chars[fe] * ph - ours) < 1e-4;
    }
    if (same) return int32_t(f);
  }
  // No reference irrep fits. The caller asserts f >= 0 before using it as an index.
  return -1;
}

// The basis vectors of every irrep as the paste file gives them (BASR + i BASI).
std::map<int32_t, std::vector<std::vector<cplx>>> bases_from_paste(const std::string& kv, int32_t n_atoms) {
  // Keyed by the irrep number alone, which suits jobs with one site such as smb_of writes. Each
  // vector has 3 · n_atoms components, those of atom m (from 0) starting at 3 · m.
  std::map<int32_t, std::vector<std::vector<cplx>>> out;
  std::istringstream in(kv);
  std::string line;
  int32_t nu = 0, atom = 0;
  // Cuts a line into groups by the same column rule as the column test above and returns the
  // numbers in one flat list, three per basis vector.
  auto groups = [](const std::string& l) {
    std::vector<double> v;
    std::size_t col = 5;
    while (col < l.size()) {
      const bool real = l.substr(col, 9).find('.') != std::string::npos;
      std::istringstream g(l.substr(col, real ? 24 : 9));
      double a = 0, b = 0, c = 0;
      g >> a >> b >> c;
      v.insert(v.end(), {a, b, c});
      col += real ? 25 : 10;
    }
    return v;
  };
  std::vector<double> re;
  while (std::getline(in, line)) {
    if (line.rfind("    Representation number    :", 0) == 0) {
      // The colon of the heading is at column 29 (from 0), and the number ends at column 32. The
      // three characters from 31 on hold it, and stoi skips the blank in front.
      nu = std::stoi(line.substr(31, 3));
      // The lines of a new irrep start again at its first atom.
      atom = 0;
    } else if (line.rfind("BASR", 0) == 0) {
      // Kept until the BASI line of the same atom arrives; the two lines together give the complex
      // values.
      re = groups(line);
    } else if (line.rfind("BASI", 0) == 0) {
      const std::vector<double> im = groups(line);
      auto& vs = out[nu];
      // The first atom creates the vectors, filled with zeros. For the later atoms the size is
      // already right, so resize leaves the stored components alone.
      vs.resize(re.size() / 3, std::vector<cplx>(std::size_t(3 * n_atoms)));
      // n runs over the basis vectors on the line and c over x, y, z. With two atoms, the second
      // writes components 3 to 5 of every vector. An imaginary part missing from a shorter BASI
      // line counts as 0.
      for (std::size_t n = 0; n < re.size() / 3; ++n)
        for (std::size_t c = 0; c < 3; ++c)
          vs[n][std::size_t(3 * atom) + c] = cplx(re[3 * n + c], im.size() > 3 * n + c ? im[3 * n + c] : 0.0);
      // Advances after BASI, not after BASR, so that both lines of a pair refer to the same atom.
      ++atom;
    }
  }
  return out;
}

using CVec = std::vector<cplx>;

// The matrix is stored column after column, so element (i, j) is m[i + n · j]. It must hold n · n
// values for a vector of length n.
CVec apply_matrix(const CVec& m, const CVec& v) {
  const std::size_t n = v.size();
  CVec r(n);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) r[i] += m[i + n * j] * v[j];
  return r;
}

// Orthonormal columns of the span (modified Gram-Schmidt, residuals below tol dropped).
std::vector<CVec> orthonormal(const std::vector<CVec>& vs, double tol) {
  std::vector<CVec> q;
  // v is a copy because it is reduced in place. Each projection is taken from the already reduced
  // vector, which holds rounding errors down better than using the original.
  for (CVec v : vs) {
    for (const CVec& e : q) {
      // The conjugate belongs on the basis vector; without it the parts removed would be wrong for
      // complex vectors.
      cplx d = 0;
      for (std::size_t i = 0; i < v.size(); ++i) d += std::conj(e[i]) * v[i];
      for (std::size_t i = 0; i < v.size(); ++i) v[i] -= d * e[i];
    }
    double norm = 0;
    for (const cplx& z : v) norm += std::norm(z);
    norm = std::sqrt(norm);
    // tol is an absolute length. A vector that depends on the earlier ones shrinks to rounding
    // noise and is dropped, so the size of the result counts the independent vectors.
    if (norm < tol) continue;
    for (cplx& z : v) z /= norm;
    q.push_back(v);
  }
  return q;
}

// Length of the part of v outside the span of q, near 0 when v lies inside it. q has to be
// orthonormal, as orthonormal returns it.
double residual(const std::vector<CVec>& q, CVec v) {
  for (const CVec& e : q) {
    cplx d = 0;
    for (std::size_t i = 0; i < v.size(); ++i) d += std::conj(e[i]) * v[i];
    for (std::size_t i = 0; i < v.size(); ++i) v[i] -= d * e[i];
  }
  double norm = 0;
  for (const cplx& z : v) norm += std::norm(z);
  return std::sqrt(norm);
}

// The parameter is the position of the case in the reference file.
class Site_Reference_Case : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Site_Reference_Case, RepresentationsMultiplicitiesAndInvariantSpans) {
  // Static, so the file is read once and the later parameters reuse the list.
  static const std::vector<Site_Reference> cases = read_site_reference();
  // Also catches a reference file that is missing or shorter than the parameter range.
  ASSERT_LT(GetParam(), cases.size());
  const Site_Reference& rc = cases[GetParam()];
  SCOPED_TRACE(rc.name);
  const Job_Run r = run_job(smb_of(rc));
  ASSERT_EQ(r.rc, 0) << r.console;
  EXPECT_FALSE(has(r.console, "Warning!")) << r.console;
  // These references look into the shared record, so they describe this run as long as no other
  // run starts in the test.
  const vdk::Little_Group_Record& gk = state().gk;
  const vdk::Site_Representation_Record& rec = state().site;
  // Equal orders are needed for the later loops over the reference operators to cover the same
  // group as the loops over our elements.
  ASSERT_EQ(gk.gk_order, int32_t(rc.ops.size()));
  ASSERT_EQ(state().job.sites[0].atom_count, rc.n_atoms);
  // the permutation and magnetic characters, moved to our translations
  for (int32_t g = 1; g <= gk.gk_order; ++g) {
    const auto [f, ph] = reference_op(rc, g);
    ASSERT_LT(f, rc.ops.size());
    // The reference value is multiplied by the phase before comparing, since the two sides may
    // choose translations that differ by a lattice vector.
    const cplx ours(rec.chi_perm_re[std::size_t(g - 1)], rec.chi_perm_im[std::size_t(g - 1)]);
    EXPECT_LT(std::abs(ours - rc.perm[f] * ph), 1e-4) << "Chi(P) of element " << g;
    cplx trace = 0;
    const std::size_t n3 = std::size_t(3 * rc.n_atoms);
    for (std::size_t i = 0; i < n3; ++i) trace += rc.gamma[f][i + n3 * i];
    // Our full character is the real vector character times the permutation character, for example
    // -3 · -1 = 3. It must agree with the trace of the reference matrix under the same phase.
    EXPECT_LT(std::abs(double(rec.chi_vec[std::size_t(g - 1)]) * ours - trace * ph), 1e-4) << "Chi(T) of element " << g;
  }
  const auto bases = bases_from_paste(r.kv, rc.n_atoms);
  const int32_t n_op = int32_t(rc.ops.size());
  for (int32_t a = 1; a <= state().irreps.n_irreps; ++a) {
    const int32_t f = partner(rc, a);
    ASSERT_GE(f, 0) << "irrep " << a;
    const Site_Reference::Irrep& ref = rc.irreps[std::size_t(f)];
    EXPECT_EQ(rec.n_mag[std::size_t(a - 1)], ref.n_mag) << "n_mag of irrep " << a;
    EXPECT_EQ(rec.n_perm[std::size_t(a - 1)], ref.n_perm) << "n_perm of irrep " << a;
    if (ref.n_mag == 0) {
      // An irrep that does not occur must have no entry in the paste file at all, not an empty
      // one.
      EXPECT_EQ(bases.count(a), 0u) << "irrep " << a << " gets no block";
      continue;
    }
    ASSERT_EQ(bases.count(a), 1u) << "irrep " << a;
    const std::vector<CVec>& vs = bases.at(a);
    const std::vector<CVec> q = orthonormal(vs, 1e-3);
    // n_mag copies of an irrep of dimension d span n_mag · d dimensions. Three copies of a
    // one-dimensional irrep need three independent vectors; dependent ones in the paste file would
    // make this count too small.
    EXPECT_EQ(int32_t(q.size()), ref.n_mag * ref.d) << "span of irrep " << a;
    // invariant under GAMMA and inside the irrep's isotypic part: P = d/|G| Σ conj(χ(g)) GAMMA(g)
    const std::size_t n3 = std::size_t(3 * rc.n_atoms);
    // From here on g counts the reference operators from 0. Matrices and characters both come from
    // the reference, so no phase is needed: in the projector it would cancel against its
    // conjugate, and in the residual a unit factor changes no length.
    CVec proj(n3 * n3);
    for (int32_t g = 0; g < n_op; ++g)
      for (std::size_t i = 0; i < n3 * n3; ++i) proj[i] += double(ref.d) / n_op * std::conj(
          ref.chars[std::size_t(g)]) * rc.gamma[std::size_t(g)][i];
    for (const CVec& v : vs) {
      // The squared length of v. The limits below scale with its root, because the vectors in the
      // paste file are not normalised.
      double norm = 0;
      for (const cplx& z : v) norm += std::norm(z);
      for (int32_t g = 0; g < n_op; ++g) EXPECT_LT(
          residual(q, apply_matrix(rc.gamma[std::size_t(g)], v)), 1e-3 * std::sqrt(norm));
      // The projector leaves v unchanged exactly when v lies in the part belonging to this irrep.
      // Invariance alone would not show that, as the span of another irrep is invariant too.
      const CVec pv = apply_matrix(proj, v);
      double diff = 0;
      for (std::size_t i = 0; i < n3; ++i) diff += std::norm(pv[i] - v[i]);
      EXPECT_LT(std::sqrt(diff), 1e-3 * std::sqrt(norm)) << "irrep " << a;
    }
  }
}

// The range is half open and gives the cases 0 to 3. A case added to the reference file runs only
// after the upper bound is raised.
INSTANTIATE_TEST_SUITE_P(Cases, Site_Reference_Case, ::testing::Range<std::size_t>(0, 4));

// ---- decomposition -------------------------------------------------------------------------

// One operator, GAMMA's character 1, and irreps whose characters make N = 0.4999, -0.6, 1 - 0.5i,
// 2 and 100: warnings on the console only, halves rounded away from zero, 100 as "**".
TEST(Decomposition, MultiplicitiesWarningsAndTermList) {
  state().reset();
  // The record keeps pointers to these local streams, so they are valid just for the length of
  // this test. The next test that calls a step directly resets the record and sets its own.
  std::ostringstream con, bsr;
  state().con = &con;
  state().bsr = &bsr;
  murv::set_epsg(0.001f);
  // With one element the sum over the group is a single term, N = conj(χ). The third irrep's
  // character 1 + 0.5i therefore gives 1 - 0.5i, which is kept as 1 with a warning for the
  // imaginary part.
  state().gk.gk_order = 1;
  state().site.chi_vec[0] = 1.0f;
  state().site.chi_perm_re[0] = 1.0f;
  vdk::Irreps_Record& ir = state().irreps;
  const std::vector<std::pair<float, float>> chars{{0.4999f, 0}, {-0.6f, 0}, {1, 0.5f}, {2, 0}, {100, 0}};
  ir.n_irreps = int32_t(chars.size());
  for (std::size_t a = 0; a < chars.size(); ++a) {
    ir.char_real[a][0] = chars[a].first;
    ir.char_imag[a][0] = chars[a].second;
    ir.char_modulus[a][0] = 7.0f;  // not the characters: never read here
  }
  vdk::Decompose_Representation(state());
  // 0.4999 goes to 0 and -0.6 to -1, the nearest integers. The permutation character is 1 as well,
  // so n_perm has the same values.
  const std::array<int32_t, 5> want{0, -1, 1, 2, 100};
  for (std::size_t a = 0; a < want.size(); ++a) {
    EXPECT_EQ(state().site.n_mag[a], want[a]) << a;
    EXPECT_EQ(state().site.n_perm[a], want[a]) << a;
  }
  for (const char* w : {" => Warning! Non-integer N_nu! -> 0.49990\n", " => Warning! Non-integer N_nu! ->-0.60000\n",
                               " => Warning! Imaginary N_nu! ->-0.50000\n",
                               " => Warning! Non-integer N_nu(Perm)! -> 0.49990\n",
                               " => Warning! Imaginary N_nu(Perm)! ->-0.50000\n"})
    EXPECT_TRUE(has(con.str(), w)) << w;
  EXPECT_FALSE(has(bsr.str(), "Warning"));
  // Irrep 1 has multiplicity 0 and is missing from the list, while the negative term keeps its
  // sign. The number has two places, too few for 100.
  EXPECT_TRUE(has(bsr.str(), " -> GAMMA(Mechanic):  -1 Irep_k( 2) + 1 Irep_k( 3) + 2 Irep_k( 4) +** Irep_k( 5)\n"));
  // The character table has one decimal, so 0.4999 appears as 0.5 here although the warning shows
  // it with five.
  EXPECT_TRUE(has(bsr.str(), "  GAMMA       G( 1)\n            1.0 0.0\n\nIrep_k( 1)    G( 1)\n            0.5 0.0\n"));
  murv::set_epsg_default();
}

// ---- goldens ---------------------------------------------------------------------------------

// The listing from the two empty lines before the first site on, and the whole paste file.
TEST(Sites, SiteSectionsAndPasteBlocksMatchTheGoldens) {
  const std::vector<std::pair<std::string, std::string>> jobs{
      {"TITLE two sites at the X point\nSPGR P -1\nKVEC 0.5 0 0 X\nBASIR axial\nATOM Fe1 Fe 0.5 0 0\nATOM Co1 Co 0.1 "
       "0.2 0.3\n",
       "sites_p-1_x"},
      {"SPGR P 1 21/c 1\nKVEC 0.3 0 0.1 GP\nSUBL Fe 2\nAt   0.21 0.13 0.37\nAt   0.21 0.37 0.87\n",
       "sites_p21c_incommensurate"},
  };
  for (const auto& [smb, golden] : jobs) {
    SCOPED_TRACE(golden);
    const Job_Run r = run_job(smb);
    ASSERT_EQ(r.rc, 0);
    const std::size_t at = r.bsr.find("     CALCULATIONS FOR SITE");
    ASSERT_NE(at, std::string::npos);
    // Stepping back two characters takes in the line ends before the heading. The listing's
    // earlier part is left out of the comparison; from here on every character counts.
    EXPECT_EQ(r.bsr.substr(at - 2), slurp(murv_test::data_path(golden + ".bsr")));
    EXPECT_EQ(r.kv, slurp(murv_test::data_path(golden + ".kv")));
  }
}

// ---- capacities ------------------------------------------------------------------------------

// A synthetic site of 16 atoms, each the image of atom 1 under its own element of a group of
// 16 elements, with a six-dimensional irrep of random phases: the 108 trial projections span
// 48 dimensions, so the store fills at 36 and the constants at 50; the long parameter lines
// are written whole.
TEST(Basis, StoreAndConstantTableStopAtTheirCapacity) {
  state().reset();
  std::ostringstream con, bsr, kv;
  state().con = &con;
  state().bsr = &bsr;
  state().kv = &kv;
  vdk::Little_Group_Record& gk = state().gk;
  vdk::Irreps_Record& ir = state().irreps;
  vdk::Site_Representation_Record& rec = state().site;
  vdk::Site& s = state().job.sites[0];
  gk.gk_order = 16;
  ir.n_irreps = 1;
  ir.irrep_dim[0] = 6;
  // Nonzero so that the irrep counts as present in the site's representation.
  rec.n_mag[0] = 24;
  s.atom_count = 16;
  // A fixed seed and a simple generator give the same phases on every platform: uint32_t
  // arithmetic wraps modulo 2^32 by definition. The value is built from 16 bits of the seed and
  // lies in [0, 1).
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xffff) / 65536.0f;
  };
  for (int32_t g = 1; g <= gk.gk_order; ++g) {
    // With the identity as vector part, an element moves the atoms but does not turn their
    // vectors.
    rec.vec_rep[std::size_t(g - 1)] = fio::Mat3i::identity();
    // Index 0 is atom 1, so element g takes atom 1 to atom g and a projection started there
    // reaches all 16 atoms.
    rec.image_atom[std::size_t(g - 1)][0] = g;
    for (int32_t p = 1; p <= 6; ++p)
      for (int32_t q = 1; q <= 6; ++q) {
        // This accessor takes all its indices from 1, unlike the arrays around it that are indexed
        // with g - 1.
        ir.irrep_modulus(g, 1, p, q) = 1.0f;
        ir.irrep_phase(g, 1, p, q) = next();
      }
    s.name[std::size_t(g - 1)] = "A_" + std::to_string(g);
    s.op_xyz[std::size_t(g - 1)] = "x,y,z";
  }
  vdk::Projection_Basis_Functions(state(), 1);
  EXPECT_EQ(state().basis.count, vdk::max_basis);
  EXPECT_EQ(int32_t(state().basis.constants.size()), vdk::max_real_constants);
  // Unlike the multiplicity warnings, the capacity warnings are expected in all three outputs.
  for (const std::string& text : {con.str(), bsr.str(), kv.str()}) {
    EXPECT_TRUE(
        has(text, " => Warning! 36 basis functions stored: further independent functions of this irrep are left out!"));
    EXPECT_TRUE(has(text, " => Warning! 50 real constants stored: further values are written without a name!"));
  }
  EXPECT_TRUE(has(kv.str(), "    Number of basis functions: 36\n"));
  EXPECT_TRUE(has(bsr.str(), "    t9 = "));
  std::istringstream lines(kv.str());
  std::string line;
  std::size_t longest = 0;
  while (std::getline(lines, line))
    if (line.rfind("BASR ", 0) == 0) longest = std::max(longest, line.size());
  // Five characters of tag, 35 groups of 24 with a blank after each, and the last group without
  // one: 5 + 875 + 24 = 904. A shorter line would mean that groups were cut off or wrapped.
  EXPECT_EQ(longest, std::size_t(5 + 35 * 25 + 24)) << "36 groups of reals on one line";
  murv::set_epsg_default();
}

}  // namespace
