// The control file, the input checks and the synthesis, step by step on the module state:
// instructions and their defaults, the atom file and the reflection file as read, the grid
// choices, the edge cases of the synthesis (against the densities written out by hand), and
// the completion of a maximum-entropy density by symmetry.
#include <gtest/gtest.h>

#include <cmath>

#include "density_maps/tests/orvast_test_support.h"
#include "murvlib/murv_library.h"

namespace {

using namespace orvast_test;

// The record of the steps' run, for the tests that look into it.
orvast::Orvast_State& state() {
  static orvast::Orvast_State s;
  return s;
}

// The first steps of a run on a control file in the scratch folder, up to and including the
// checks (with synthesis, the map too); the state stays for the test to look at.
struct Steps {
  Scratch dir;
  std::ostringstream con;
  std::istringstream in;
  std::string listing;

  // The control file opened; its instructions not read yet.
  void open(const std::string& control) {
    murv::reset_all();
    orvast::Init_Fourier_Variables(state());
    state().con = &con;
    state().in = &in;
    const std::vector<std::string> args{dir.file("job.inp", control)};
    orvast::Read_Fourier_Command_Line(state(), args);
    orvast::Open_Fourier_Files(state());
  }
  // The instructions alone.
  int32_t instructions(const std::string& control) {
    open(control);
    orvast::Read_Fourier_Instructions(state());
    state().listing.stream().flush();
    listing = slurp(state().listing.temp_path());
    return state().err;
  }
  int32_t run(const std::string& control, bool synthesis = false) {
    open(control);
    orvast::Read_Fourier_Instructions(state());
    if (state().err == 0) orvast::Check_Fourier_Input(state());
    if (state().err == 0 && synthesis) {
      if (state().ins.Mem_Density)
        orvast::Read_MEM_Density(state());
      else
        orvast::Fourier_FFT_Map(state());
    }
    state().listing.stream().flush();
    listing = slurp(state().listing.temp_path());
    return state().err;
  }
  ~Steps() { state().reset(); }
};

const std::string p1_head = "cell 4 5 5 90 90 90\nspgr P 1\n";

TEST(OrvastInstructions, ValuesAndDefaults) {
  Steps s;
  s.dir.file("x.atm", "\n! atoms of the refinement program's file\nTITLE x\nCELL 1 1 1 90 90 90\nSPGR P 1\n"
                      "Fe1   0.1 0.2 0.3\n# comment\nOxygen12 0.5 0.5 0.5 0.25\n");
  s.dir.file("h.fou", "   1 0 0 1 1 0\n");
  ASSERT_EQ(s.run("TITLE My Map\n"
                  "CELL 5.0e0 6 7 90 100 90 and a word\n"
                  "spgr p 1 21/c 1\n"
                  "   ! a comment\n\n"
                  "Fourier fobs msf sflist\n"
                  "tran matr 1 0 0\n0 1 0\n0 0 1\n"
                  "grid 20 40 64\n"
                  "form h k l fo\nform k h l ph fc fo\n"
                  "file atom " + s.dir.path("x.atm") + "\nfile fou " + s.dir.path("h.fou") + "\n"
                  "list dist 2.6 0.6\nlist atom\n"
                  "f000 12.5 2\n"
                  "scan 7\n"
                  "refl sigm 3\n"
                  "end\n"
                  "nonsense after the end\n"),
            0)
      << s.listing;
  const orvast::Fourier_Instructions& ins = state().ins;
  EXPECT_EQ(ins.Title.trim(), "my map");
  EXPECT_FLOAT_EQ(ins.Cell.cell_len[0], 5.0f);
  EXPECT_EQ(ins.Spg_Symbol.trim(), "P 1 21/C 1");
  EXPECT_EQ(ins.SpG.multiplicity, 4);
  EXPECT_TRUE(ins.Msf_Mode && ins.Sf_List && !ins.Mem_Density);
  EXPECT_EQ(ins.Transf_Matrix(3, 3), 1.0f);
  EXPECT_EQ(ins.grid_given, (std::array<int32_t, 3>{20, 40, 64}));
  EXPECT_EQ(ins.Column_Pos, (std::array<int32_t, 9>{2, 1, 3, 6, 5, 0, 4, 0, 0}));
  EXPECT_EQ(ins.Files_Mode, 3);
  EXPECT_EQ(ins.List_Mode, 3);
  EXPECT_FLOAT_EQ(ins.Dmin, 0.6f);
  EXPECT_FLOAT_EQ(ins.Dmax, 2.6f);
  EXPECT_FLOAT_EQ(ins.F000, 12.5f);
  EXPECT_FLOAT_EQ(ins.Scale, 2.0f);
  EXPECT_EQ(ins.Npeaks, 7);
  EXPECT_FLOAT_EQ(ins.Sigma_Cut, 3.0f);
  // The atom file's header and comment lines carry no atom; labels keep 10 characters.
  ASSERT_EQ(ins.Atoms.natoms, 2);
  EXPECT_EQ(ins.Atoms.atom(2).label.trim(), "Oxygen12");
  EXPECT_EQ(ins.Atoms.atom(2).chem_symbol.trim(), "Ox");
  EXPECT_FLOAT_EQ(ins.Atoms.atom(2).occ, 0.5f);  // the site occupancy of an inversion centre
}

TEST(OrvastInstructions, AtomLinesAndTheirCompletion) {
  Steps s;
  std::string control = "title\ncell 5 5 5 90 90 90\nspgr P 2\natom Oxygen1 0 0.3 0\natom Fe1 0.1 0.2 0.3 0.4\n";
  for (int i = 0; i < 799; ++i) control += "atom C" + std::to_string(i) + " 0.1 0.1 0.1\n";
  s.run(control + "four fobs\n");
  const orvast::Fourier_Instructions& ins = state().ins;
  EXPECT_EQ(ins.Title.trim(), " !****  Fourier Maps Calculations Program ****!");
  ASSERT_EQ(ins.Atoms.natoms, 800);
  EXPECT_EQ(ins.Atoms.atom(1).label.trim(), "Oxyg");
  EXPECT_EQ(ins.Atoms.atom(1).mult, 1);            // on the twofold axis
  EXPECT_FLOAT_EQ(ins.Atoms.atom(1).occ, 0.5f);
  EXPECT_EQ(ins.Atoms.atom(2).mult, 2);
  EXPECT_NE(s.listing.find(" => You have exceeded the maximum number of atoms, skipping..."), std::string::npos);
}

// Each instruction line is read as 80 characters: the rest of a longer line is not seen, so
// a grid's third value past column 80 is missing (or cut) and the line is refused as short.
TEST(OrvastInstructions, LinesAreReadAsEightyCharacters) {
  struct Case {
    std::size_t third_ends_at;  // the column of the last digit of the third grid value
    std::string third;
    int32_t err;
    int32_t nz;  // the third size read
  };
  for (const Case& c : {Case{80, "32", 0, 32}, Case{81, "32", 0, 3}, Case{81, "128", 0, 12}, Case{82, "32", -1, 0},
                       Case{90, "32", -1, 0}}) {
    SCOPED_TRACE(c.third_ends_at);
    Steps s;
    std::string grid = "grid 16 16";
    grid += std::string(c.third_ends_at - grid.size() - c.third.size(), ' ') + c.third;
    ASSERT_EQ(grid.size(), c.third_ends_at);
    EXPECT_EQ(s.instructions(p1_head + grid + "\nfour fcal\n"), c.err) << s.listing;
    if (c.err == 0) {
      EXPECT_EQ(state().ins.grid_given, (std::array<int32_t, 3>{16, 16, c.nz}));
    } else {
      EXPECT_NE(s.listing.find("In Grid values"), std::string::npos) << s.listing;
      EXPECT_NE(s.listing.find("line:      3"), std::string::npos) << s.listing;
    }
  }
  // A title of 90 characters keeps its first 80 (the "titl " and 75 more).
  Steps s;
  ASSERT_EQ(s.instructions("titl " + std::string(75, 'a') + std::string(10, 'b') + "\n" + p1_head + "four fcal\n"), 0);
  EXPECT_EQ(state().ins.Title.trim(), std::string(75, 'a'));
}

// Gives its text, then fails as a device that cannot be read on.
struct FailingBuffer : std::streambuf {
  std::string text;
  bool given = false;
  int_type underflow() override {
    if (given) throw std::ios_base::failure("input/output error");
    given = true;
    setg(text.data(), text.data(), text.data() + text.size());
    return traits_type::to_int_type(text[0]);
  }
};

// A read error of the control file is an error of its own, not the end of the instructions.
TEST(OrvastInstructions, ReadErrorIsReported) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Steps s;
    s.open("");
    FailingBuffer buffer;
    buffer.text = p1_head + "four fcal\n";
    std::istream failing(&buffer);
    std::istringstream whole(buffer.text);
    orvast::Load_Control_Lines(state().control, fails ? failing : static_cast<std::istream&>(whole), "job.inp");
    orvast::Read_Fourier_Instructions(state());
    EXPECT_EQ(state().err, fails ? -1 : 0);
    EXPECT_TRUE(state().ins.given.cell);  // the lines before the error are taken
    EXPECT_EQ(s.con.str().find("Reading instructions on Input File") != std::string::npos, fails) << s.con.str();
  }
}

// A read that fails part-way through the atom file (here after 70000 bytes of a file of 3000
// atoms, in the middle of a line) is the atom file's read error, not a fault of the line it cut.
TEST(OrvastChecks, AtomFileReadErrorIsNotABadLine) {
  std::string atoms;
  for (int i = 0; i < 3000; ++i) atoms += "Fe" + std::to_string(i) + "  0.1234  0.2345  0.3456\n";
  ASSERT_GT(atoms.size(), 70000u);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Steps s;
    s.open(p1_head + "four fcal\n");
    state().atm.name = "job.atm";
    FailingBuffer buffer;
    buffer.text = fails ? atoms.substr(0, 70000) : atoms;
    std::istream failing(&buffer);
    std::istringstream whole(atoms);
    const bool read = orvast::read_atom_lines(state(), fails ? failing : static_cast<std::istream&>(whole));
    EXPECT_EQ(read, !fails);
    EXPECT_EQ(state().err, fails ? -1 : 0);
    const std::string con = s.con.str();
    EXPECT_EQ(con.find("Reading the Atom File...") != std::string::npos, fails) << con;
    EXPECT_EQ(con.find("In coordinates of the atom"), std::string::npos) << con;
    if (fails) {
      EXPECT_NE(con.find("job.atm: the read failed after line"), std::string::npos) << con;
    }
  }
}

// A reflection file and what the checks make of it.
struct Reading {
  std::string name;
  std::string extra;  // instructions
  std::string fou;
  int32_t count;
  std::vector<std::array<float, 4>> first;  // fobs, fcal, phase, s of the first reflections
};

TEST(OrvastChecks, ReflectionFilesAsRead) {
  const std::vector<Reading> cases = {
      {"titles and header", "", "title one\ntitle two\n h k l fo fc ph\n 1 0 0 3 4 -90\n 0 1 0 2 2 10\n", 2,
       {{3, 4, 270, 0.125f}, {2, 2, 10, 0.1f}}},
      {"zero index ends the list", "", " 1 0 0 3 4 5\n 0 0 0 1 1 1\n 0 1 0 2 2 10\n", 1, {{3, 4, 5, 0.125f}}},
      {"phase from A and B", "form h k l a b\n", " 1 0 0 0 5\n 0 1 0 -1 0\n", 2, {{0, 5, 0, 0.125f}, {0, 1, 180, 0.1f}}},
      {"msf", "four fobs msf\n", " 1 0 0 -3.5 9 30\n", 1, {{3.5f, 3.5f, 180, 0.125f}}},
      {"next phase", "", "!c\n 1 0 0 1 1 0\n 1 0 0 1 1 0\n 1 0 0 1 1 0\n 1 0 0 1 1 0\n 1 0 0 1 1 0\n Phase 2\n"
                         " 1 0 0 1 1 0\n",
       5, {}},
      {"empty", "", "", 0, {}},
  };
  for (const Reading& c : cases) {
    SCOPED_TRACE(c.name);
    Steps s;
    s.dir.file("r.fou", c.fou);
    ASSERT_EQ(s.run(p1_head + "four fobs\nfile fou " + s.dir.path("r.fou") + "\n" + c.extra), 0) << s.listing;
    const auto& list = state().refl.list;
    ASSERT_EQ(int32_t(list.size()), c.count);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_FLOAT_EQ(list[i].fobs, c.first[i][0]);
      EXPECT_FLOAT_EQ(list[i].fcalc, c.first[i][1]);
      EXPECT_NEAR(list[i].phase, c.first[i][2], 1e-4);
      EXPECT_FLOAT_EQ(list[i].s, c.first[i][3]);
    }
  }
}

TEST(OrvastChecks, GridChoices) {
  struct Case {
    std::string name, cell, grid, fou;
    std::array<int32_t, 3> n;
    bool notice;
  };
  const std::vector<Case> cases = {
      {"cell 10, h 15", "10 10 10", "", " 15 0 0 1 1 0\n", {64, 64, 64}, false},
      {"cell 3, h 12", "3 10 10", "", " 12 0 0 1 1 0\n", {32, 64, 64}, false},
      {"given grid too small", "10 10 10", "grid 32 32 32\n", " 16 0 0 1 1 0\n", {64, 64, 64}, true},
      {"given grid raised", "2 2 2", "grid 20 40 64\n", " 1 1 1 1 1 0\n", {32, 64, 64}, false},
      {"no reflections", "4 5 6.1", "", "", {16, 32, 32}, false},
      {"negative indices", "2 2 2", "", " -9 0 -4 1 1 0\n", {32, 8, 16}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Steps s;
    s.dir.file("g.fou", c.fou);
    ASSERT_EQ(s.run("cell " + c.cell + " 90 90 90\nspgr P 1\nfour fobs\nfile fou " + s.dir.path("g.fou") + "\n" + c.grid), 0)
        << s.listing;
    EXPECT_EQ((std::array<int32_t, 3>{state().grid.Nx, state().grid.Ny, state().grid.Nz}), c.n);
    EXPECT_EQ(s.listing.find(" => Modifying your Grid dimensions: Grid > 2 H max") != std::string::npos, c.notice);
  }
}

TEST(OrvastChecks, ReflectionLimitsAgainstTheData) {
  struct Case {
    std::string refl;
    float smin, smax;
  };
  // The data range of (1 0 0) .. (3 0 0) in a = 4 is 0.125 .. 0.375.
  const std::vector<Case> cases = {{"", 0.125f, 0.375f},
                                   {"refl sigm 3\n", 0.125f, 0.375f},
                                   {"refl smax 0.3\n", 0.125f, 0.3f},
                                   {"refl sran 0.9 0.2\n", 0.2f, 0.375f},
                                   {"refl smin 0.01\n", 0.125f, 0.375f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refl);
    Steps s;
    s.dir.file("l.fou", " 1 0 0 1 1 0\n 3 0 0 1 1 0\n 2 0 0 1 1 0\n");
    ASSERT_EQ(s.run(p1_head + "four fobs\nfile fou " + s.dir.path("l.fou") + "\n" + c.refl), 0);
    EXPECT_FLOAT_EQ(state().ins.Smin, c.smin);
    EXPECT_FLOAT_EQ(state().ins.Smax, c.smax);
  }
}

// rho(x) = (1/V) sum over the stored elements, written out for each case.
struct SynthesisCase {
  std::string name;
  std::string group, extra, fou;
  std::function<double(double, double, double)> rho;  // at fractional (x, y, z)
  int32_t used;
};

TEST(OrvastSynthesis, EdgeCases) {
  const double tau = 2.0 * M_PI;
  const std::vector<SynthesisCase> cases = {
      {"cosine", "P 1", "", " 1 0 0 10 0 0\n", [&](double x, double, double) { return 0.2 * std::cos(tau * x); }, 1},
      {"phase 90", "P 1", "", " 1 0 0 10 0 90\n", [&](double x, double, double) { return 0.2 * std::sin(tau * x); }, 1},
      {"F000", "P 1", "f000 500\n", " 1 0 0 10 0 0\n",
       [&](double x, double, double) { return 5.0 + 0.2 * std::cos(tau * x); }, 1},
      {"scale 2", "P 1", "f000 500 2\n", " 1 0 0 10 0 0\n",
       [&](double x, double, double) { return 2.0 * (5.0 + 0.2 * std::cos(tau * x)); }, 1},
      {"beyond smax, no F000", "P 1", "f000 500\nrefl smax 0.1\n", " 1 0 0 10 0 0\n 0 1 0 10 0 0\n",
       [&](double, double y, double) { return 5.0 + 0.2 * std::cos(tau * y); }, 1},
      {"nothing passes", "P 1", "f000 500\nrefl sigm 2\n form h k l fo fc ph si\n", " 1 0 0 10 0 0 6\n",
       [&](double, double, double) { return 0.0; }, 0},
      // P 21: c at (0 1 1) and -c at (0 1 -1), with their conjugates.
      {"P 21", "P 21", "", " 0 1 1 10 0 30\n",
       [&](double, double y, double z) {
         return 0.2 * (std::cos(tau * (y + z) - tau * 30 / 360) - std::cos(tau * (y - z) - tau * 30 / 360));
       },
       1},
      {"P 21 Patterson", "P 21", "four patt fosq\n", " 0 1 1 10 0 30\n",
       [&](double, double y, double z) { return 2.0 * (std::cos(tau * (y + z)) + std::cos(tau * (y - z))); }, 1},
  };
  for (const SynthesisCase& c : cases) {
    SCOPED_TRACE(c.name);
    Steps s;
    s.dir.file("c.fou", c.fou);
    ASSERT_EQ(s.run("cell 4 5 5 90 90 90\nspgr " + c.group + "\nfour fobs\n" + c.extra + "file fou " +
                        s.dir.path("c.fou") + "\n",
                    true),
              0)
        << s.listing;
    const orvast::Rho_Grid& g = state().grid;
    EXPECT_EQ(g.Nref_Used, c.used);
    double worst = 0.0;
    for (int32_t k = 1; k <= g.Nz; ++k)
      for (int32_t j = 1; j <= g.Ny; ++j)
        for (int32_t i = 1; i <= g.Nx; ++i) {
          const double want = c.rho(double(i - 1) / g.Nx, double(j - 1) / g.Ny, double(k - 1) / g.Nz);
          worst = std::max(worst, std::abs(double(g.Rho(i, j, k)) - want));
        }
    EXPECT_LT(worst, 1e-5);
  }
}

TEST(OrvastMem, CompletionBySymmetry) {
  // 16 x 2 x 2 points over half the cell along a in P -1: a grid of 32 x 2 x 2.
  std::string values;
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 16; ++i) {
        char field[16];
        std::snprintf(field, sizeof field, "%10.3f", 100.0 * i + 10.0 * j + k);
        values += field;
        if ((i + 16 * ((j - 1) + 2 * (k - 1))) % 8 == 0) values += "\n";
      }
  Steps s;
  s.dir.file("d.mem", "a maximum-entropy density\n  16   2   2\n  0.00  0.50\n  0.00  1.00\n  0.00  1.00\n"
                      "\n" + values);
  ASSERT_EQ(s.run("cell 4 5 5 90 90 90\nspgr P -1\nfour fobs mem " + s.dir.path("d.mem") + "\n", true), 0)
      << s.listing;
  const orvast::Rho_Grid& g = state().grid;
  ASSERT_EQ((std::array<int32_t, 3>{g.Nx, g.Ny, g.Nz}), (std::array<int32_t, 3>{32, 2, 2}));
  EXPECT_FLOAT_EQ(g.Xmax, 1.0f);
  EXPECT_FLOAT_EQ(g.Dx, 1.0f / 32.0f);
  // x = 0.25 (i = 9) is also placed at x = 0.75 (i = 25); y and z map onto themselves.
  EXPECT_FLOAT_EQ(g.Rho(9, 1, 1), 911.0f);
  EXPECT_FLOAT_EQ(g.Rho(25, 1, 1), 911.0f);
  EXPECT_FLOAT_EQ(g.Rho(25, 2, 2), 922.0f);
  // i = 2 (x = 1/32) goes to 31/32 (i = 32); the stored points keep their values.
  EXPECT_FLOAT_EQ(g.Rho(32, 1, 2), 212.0f);
  EXPECT_FLOAT_EQ(g.Rho(1, 2, 1), 121.0f);
  EXPECT_FLOAT_EQ(g.Rho(16, 1, 1), 1611.0f);
  // x = 17/32 is the image of 15/32: the file's last column, i = 16 (x = 15/32), fills i = 18.
  EXPECT_FLOAT_EQ(g.Rho(18, 1, 1), 1611.0f);
  // No stored point reaches x = 16/32 (i = 17): it stays 0.
  EXPECT_FLOAT_EQ(g.Rho(17, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(g.Rho_Max, 1622.0f);
}

TEST(OrvastMem, AFileCoveringTheCellIsStoredAsRead) {
  Steps s;
  s.dir.file("w.mem", "c\n   2   1   1\n  0.00  1.00\n  0.00  1.00\n  0.00  1.00\nc\n     1.500     -2.25\n");
  ASSERT_EQ(s.run("cell 4 5 5 90 90 90\nspgr P -1\nfour fobs mem " + s.dir.path("w.mem") + "\n", true), 0);
  const orvast::Rho_Grid& g = state().grid;
  EXPECT_EQ(g.Nx, 2);
  EXPECT_FLOAT_EQ(g.Rho(1, 1, 1), 1.5f);
  EXPECT_FLOAT_EQ(g.Rho(2, 1, 1), -2.25f);
  EXPECT_FLOAT_EQ(g.Rho_Min, -2.25f);
}

}  // namespace
