// The pattern calculation run: its two files for a neutron and an X-ray job, the supercell
// atoms (orbits, labels, seeds), the reduced list against its P 1 expansion, and the refusals
// that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/selvora.h"
#include "runtime/state_registry.h"

namespace {

using namespace selvora;

// Builds crystal jobs in memory, runs Calc_Powder_Pattern on them and checks the state it leaves,
// the pattern file named by Output_Data_File and the listing named by Job_Code with ".powder". A
// job starts as a fresh Selvora_State, is filled through set_structure and then adjusted field by
// field before the run. Results are read back from the fixture's scratch directory, while errors
// arrive as recorded message boxes together with Command_State. Generate_Supercell_Atoms is also
// called directly, and reflection positions are compared with a table of peaks from a data file.
struct Atom_Line {
  const char* label;
  const char* chem;
  float x, y, z, biso, occ;
};

// The template's strontium titanate, or another structure, as the dialog leaves the job.
void set_structure(Selvora_State& st, const char* group, murv::Vec3f lengths, murv::Vec3f angles,
                   const std::vector<Atom_Line>& atoms) {
  murv::set_crystal_cell(lengths, angles, st.Job_Cell);
  // Start from an empty group, because one refusal case calls this on a state that already holds
  // the group of srtio3.
  st.Job_Group = murv::Space_Group{};
  murv::Set_SpaceGroup(group, st.Job_Group);
  murv::Alloc_Atom_List(int32_t(atoms.size()), st.Job_Atoms);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    // Atom lists count from 1, so entry i of the vector becomes atom i + 1.
    murv::Atom_Site& a = st.Job_Atoms.atom(int32_t(i) + 1);
    a.label = atoms[i].label;
    a.chem_symbol = atoms[i].chem;
    a.scatt_symbol = atoms[i].chem;
    a.x = {atoms[i].x, atoms[i].y, atoms[i].z};
    a.biso = atoms[i].biso;
    a.occ = atoms[i].occ;
  }
}

// The orbit of (1/2, 0, 0) in P m -3 m has three positions against one each for Sr and Ti, hence
// occupancy 3 against 1. Resolution, background, radiation and wavelength keep the start values of
// Selvora_State unless a test sets them.
void srtio3(Selvora_State& st) {
  set_structure(st, "P m -3 m", {3.9f, 3.9f, 3.9f}, {90, 90, 90},
                {{"Sr", "Sr", 0.5f, 0.5f, 0.5f, 0.44f, 1.0f},
                 {"Ti", "Ti", 0.0f, 0.0f, 0.0f, 0.34f, 1.0f},
                 {"O", "O", 0.5f, 0.0f, 0.0f, 0.53f, 3.0f}});
  st.job.Title = "Powder diffraction pattern calculation for SrTiO3";
  st.job.Thmin = 10.0f;
  st.job.Thmax = 120.0f;
  st.job.Step = 0.05f;
  st.Job_Code = "srtio3";
  st.Output_Data_File = "srtio3_selvora.dat";
}

class SelvoraRun : public ::testing::Test {
 protected:
  // Library state outlives a test within one process, so it is reset before each one.
  void SetUp() override { fio::reset_states(fio::State_Scope::Library); }
  murv_test::ScratchDir dir{"selvora_run", true};
  murv::RecordingMessages boxes;
  // Declared after boxes, so the recorder exists before it is bound and is still alive when the
  // binding is undone.
  murv::ScopedMessageBinding binding{boxes};
};

// The pattern file: "!" and the title, the range in 3F10.4, then N values (background
// included, so none below it) eight to a line in F16.4. The listing: banner, job blocks, the
// radiation line and the run's parameters, ending with Smax unless reflections are listed.
TEST_F(SelvoraRun, FilesOfNeutronAndXrayJobs) {
  for (int32_t type : {jobtype::neutrons, jobtype::xrays}) {
    for (bool list : {false, true}) {
      SCOPED_TRACE(std::to_string(type) + (list ? " with reflections" : ""));
      // A fresh state for each of the four combinations. They all write the same two file names,
      // so each pass reads what it has just written.
      Selvora_State st;
      srtio3(st);
      st.job.Jobtype = type;
      st.job.Lambda = type == jobtype::neutrons ? 1.56f : 1.5406f;
      st.List_Reflections = list;
      Calc_Powder_Pattern(st);
      ASSERT_EQ(st.Command_State, command_state::ok) << (boxes.boxes.empty() ? "" : boxes.boxes[0].message);
      const std::vector<std::string> lines = murv_test::lines(dir.read("srtio3_selvora.dat"));
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0], "!" + std::string(st.Calc_Pattern.title.trimmed()));
      // The 52 characters end in two blanks, yet the line equals a trimmed title, so the pattern's
      // title must go on after the job's own.
      EXPECT_EQ(lines[0].substr(0, 52), "!Powder diffraction pattern calculation for SrTiO3  ");
      EXPECT_EQ(lines[1], "   10.0000    0.0500  120.0000");
      const int32_t n = pattern_points(st.job);
      // Two header lines, then the point count divided by eight and rounded up: 11 points would
      // give (11 + 7) / 8 = 2 lines of values.
      EXPECT_EQ(lines.size(), 2u + std::size_t((n + 7) / 8));
      std::vector<double> y;
      for (std::size_t k = 2; k < lines.size(); ++k) {
        EXPECT_LE(lines[k].size(), 128u);
        EXPECT_EQ(lines[k].size() % 16, 0u);
        // Cut by column and not at blanks, since a fixed-width field that is full leaves no blank
        // before its number.
        for (std::size_t c = 0; c < lines[k].size(); c += 16) y.push_back(std::stod(lines[k].substr(c, 16)));
      }
      // Stops here on a wrong count, because the loop below uses the index into y for ycalc as
      // well.
      ASSERT_EQ(int32_t(y.size()), n);
      // ycalc holds the pattern without the background of 20 that the file includes. The tolerance
      // is half a unit of the fourth decimal plus a relative part for single precision: at y =
      // 10000 it is 0.00005 + 0.001.
      for (std::size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], double(st.Calc_Pattern.ycalc(int32_t(i) + 1)) + 20.0, 5e-5 + 1e-7 * y[i]);
      // A peak above 1000 shows that reflections were really added; a flat background would pass
      // the checks before this one.
      EXPECT_GT(*std::max_element(y.begin(), y.end()), 1000.0);
      EXPECT_GE(*std::min_element(y.begin(), y.end()), 20.0);

      const std::string listing = dir.read("srtio3.powder");
      const std::vector<std::string> ll = murv_test::lines(listing);
      ASSERT_GT(ll.size(), 10u);
      EXPECT_EQ(ll[0], "");
      EXPECT_EQ(ll[1], "");
      EXPECT_EQ(ll[2], "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
      EXPECT_EQ(ll[7], "");
      // The X-ray heading has a blank before its line end and the neutron one has none, so the two
      // strings differ in more than the word.
      EXPECT_NE(listing.find(type == jobtype::neutrons ? "\n => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN\n"
                                                        : "\n => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN \n"),
                std::string::npos);
      // srtio3 sets neither these four values nor the background, so this also pins the start
      // values of the job.
      EXPECT_NE(listing.find("\n => Resolution parameters UVWX:    0.02000  -0.02000   0.12000   0.00150\n"),
                std::string::npos);
      EXPECT_NE(listing.find("\n => Background level:   20.00000 counts\n"), std::string::npos);
      EXPECT_NE(listing.find("\n => 2Theta range and step:   10.00000   0.05000 120.00000\n"), std::string::npos);
      // rfind with position 0 can match only at the start of the line, which makes this a "starts
      // with" test.
      const bool ends_with_smax = ll.back().rfind(
          " => Maximum sin(Theta)/Lambda (for generating reflections): ", 0) == 0;
      EXPECT_EQ(ends_with_smax, !list);
      if (list) {
        std::ostringstream sfac;
        murv::Write_Sfac_List(sfac, st.Calc_Reflections, type == jobtype::neutrons ? "NUC" : "XRA");
        // The table must be the very end of the listing. Were the listing shorter than the table,
        // the unsigned difference would wrap and substr would throw, which fails the test too.
        EXPECT_EQ(listing.substr(listing.size() - sfac.str().size()), sfac.str());
      }
    }
  }
}

// 1 x 1 x 1 with no displacement: the full orbits in P 1 at their ideal positions, occupancy
// 1, labels ending in _000000; for atoms on general positions the |F|^2 of the reduced list.
TEST_F(SelvoraRun, UndisplacedSupercellIsTheP1Expansion) {
  Selvora_State st;
  set_structure(st, "P 21 21 21", {5.61f, 7.13f, 8.32f}, {90, 90, 90},
                {{"Fe1", "Fe", 0.1123f, 0.2031f, 0.3377f, 0.62f, 1.0f},
                 {"S1", "S", 0.3611f, 0.4452f, 0.0913f, 0.85f, 1.0f}});
  st.Job_Code = "p212121";
  st.Output_Data_File = "p212121.dat";
  st.Supercell_On = true;
  // Without a random part the atoms stay at their ideal positions, which the exact comparisons
  // below rely on.
  st.RandomB = 0.0f;
  Calc_Powder_Pattern(st);
  ASSERT_EQ(st.Command_State, command_state::ok);
  // Two atoms, each with the four general positions of P 21 21 21, in one cell.
  ASSERT_EQ(st.Calc_Atoms.natoms, 8);
  for (int32_t j = 1; j <= 8; ++j) {
    const murv::Atom_Site& a = st.Calc_Atoms.atom(j);
    EXPECT_EQ(a.occ, 1.0f);
    // The label is built from the element and the cell indices, so the job's "Fe1" does not
    // survive. Atoms are grouped by orbit: 1 to 4 are iron, 5 to 8 sulphur.
    EXPECT_EQ(a.label.trimmed(), std::string(j <= 4 ? "Fe" : "S") + "_000000");
    EXPECT_EQ(a.scatt_symbol.trimmed(), j <= 4 ? "Fe" : "S");
  }
  EXPECT_EQ(st.Calc_Atoms.atom(1).x, st.Job_Atoms.atom(1).x);
  const murv::Vec3i h{1, 2, 3};
  // (sin(theta)/lambda)^2 is 1/(4 d^2), and for orthogonal axes 1/d^2 = h^2/a^2 + k^2/b^2 +
  // l^2/c^2. For (1, 2, 3) the squares are 1, 4 and 9, giving about 0.0601.
  const float s2 = 0.25f * (1.0f / (5.61f * 5.61f) + 4.0f / (7.13f * 7.13f) + 9.0f / (8.32f * 8.32f));
  float p1 = 0, reduced = 0;
  murv::Setup_Sfac_Single(st.Calc_Atoms, "NUC");
  murv::Sfac_Of_Reflection('P', 'N', h, s2, st.Calc_Atoms, st.P1_Group, p1);
  // Set up again before the second sum, because this list has two atoms where the first had eight.
  murv::Setup_Sfac_Single(st.Job_Atoms, "NUC");
  murv::Sfac_Of_Reflection('P', 'N', h, s2, st.Job_Atoms, st.Job_Group, reduced);
  EXPECT_NEAR(p1, reduced, 1e-4f * reduced);
  EXPECT_NE(dir.read("p212121.powder").find(
      " -- SUPERCELL Calculations, atoms randomly generated around ideal positions"),
            std::string::npos);
}

TEST_F(SelvoraRun, SupercellLabelsAndSeeds) {
  const std::vector<murv::Vec3f> x{{0.1f, 0.2f, 0.3f}};
  const std::vector<float> b{0.4f};
  const std::vector<fio::FStr<4>> sym{fio::FStr<4>("Sr")};
  murv::Atom_Site_List atoms;
  murv::Alloc_Atom_List(3 * 101, atoms);
  // The third cell index runs fastest, so the atom number is i2 * 3 + i3 + 1 here: atom 6 is i2 =
  // 1, i3 = 2, and atom 301 is i2 = 100, i3 = 0.
  Generate_Supercell_Atoms(x, b, sym, {1, 101, 3}, {0.0f, 0.0f, 0.0f}, atoms, std::vector<int32_t>{7, 9});
  EXPECT_EQ(atoms.atom(6).label.trimmed(), "Sr_000102");  // i1 0, i2 1, i3 2
  // Each index has two digits in the label; 100 does not fit and turns into asterisks, as in a
  // Fortran integer field.
  EXPECT_EQ(atoms.atom(301).label.trimmed(), "Sr_00**00");
  // Coordinates are fractions of the supercell, (cell index + x) / number of cells: 1.2 / 101
  // along the second axis and 2.3 / 3 along the third.
  EXPECT_FLOAT_EQ(atoms.atom(6).x[1], (1.0f + 0.2f) / 101.0f);
  EXPECT_FLOAT_EQ(atoms.atom(6).x[2], (2.0f + 0.3f) / 3.0f);

  // A given seed repeats the displacements; the clock gives others each run.
  auto positions = [&](std::optional<std::vector<int32_t>> seed) {
    murv::Atom_Site_List a;
    murv::Alloc_Atom_List(8, a);
    Generate_Supercell_Atoms(x, b, sym, {2, 2, 2}, {0.05f, 0.05f, 0.05f}, a, seed);
    std::vector<murv::Vec3f> out;
    for (int32_t j = 1; j <= 8; ++j) out.push_back(a.atom(j).x);
    return out;
  };
  EXPECT_EQ(positions(std::vector<int32_t>{11, 13}), positions(std::vector<int32_t>{11, 13}));
  // The two runs follow each other at once, so the clock seed must differ even between calls made
  // in quick succession.
  EXPECT_NE(positions(std::nullopt), positions(std::nullopt));
}

// Refusals: each gives its one error box, Command_State 1 and no file (an older one kept).
TEST_F(SelvoraRun, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*spoil)(Selvora_State&);
    std::string message;
  };
  const Case cases[] = {
      {"step 0", [](Selvora_State& s) { s.job.Step = 0.0f; }, "Problem reading Thmin, Step, Thmax parameters!"},
      {"range reversed", [](Selvora_State& s) { s.job.Thmax = 5.0f; },
       "Problem reading Thmin, Step, Thmax parameters!"},
      {"wavelength 0", [](Selvora_State& s) { s.job.Lambda = 0.0f; }, "Problem reading wavelength value!"},
      {"size 0", [](Selvora_State& s) { s.job.Gs = 0.0f; }, "Problem reading Lorentzian/Gaussian size parameter!"},
      {"supercell 0", [](Selvora_State& s) {
         s.Supercell_On = true;
         // One zero among valid dimensions is enough for the refusal.
         s.Supercell_N = {2, 0, 2};
       },
       "Problem reading the Lomerine dimensions!"},
      // 200^3 cells of six general positions of P m -3 m: more atoms than a list can hold.
      {"supercell too large",
       [](Selvora_State& s) {
         std::vector<Atom_Line> general;
         // No coordinate here is special, so each atom has all 48 images: 6 * 48 * 8,000,000 =
         // 2,304,000,000 atoms, above the 2,147,483,647 of a 32-bit count. Five atoms would give
         // 1,920,000,000, which still fits.
         for (int i = 0; i < 6; ++i) general.push_back({"O", "O", 0.11f + 0.05f * float(i), 0.23f, 0.37f, 0.5f, 1.0f});
         set_structure(s, "P m -3 m", {3.9f, 3.9f, 3.9f}, {90, 90, 90}, general);
         s.Supercell_On = true;
         s.Supercell_N = {200, 200, 200};
       },
       "Error allocating the atom list"},
      // A cell of 1e18 A holds its metric; twenty of them side by side do not (the square
      // of 2e19 passes single precision).
      {"supercell beyond single precision",
       [](Selvora_State& s) {
         // The squared edge is 1e36 for the single cell and 4e38 for twenty, against a single
         // precision limit of about 3.4e38.
         murv::set_crystal_cell({1e18f, 3.9f, 3.9f}, {90, 90, 90}, s.Job_Cell);
         s.Supercell_On = true;
         s.Supercell_N = {20, 1, 1};
       },
       "The cell parameters describe no cell!"},
      {"no Fermi length", [](Selvora_State& s) { s.Job_Atoms.atom(2).chem_symbol = "Qq"; },
       "The Fermi Length of Species QQ   was not found"},
      {"output folder missing", [](Selvora_State& s) { s.Output_Data_File = "no/such/folder.dat"; },
       "The pattern file no/such/folder.dat cannot be written: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder belongs to the fixture and is shared by all cases, so the previous box must go
    // before counting.
    boxes.boxes.clear();
    dir.file("srtio3.powder", "older listing\n");
    dir.file("srtio3_selvora.dat", "older pattern\n");
    Selvora_State st;
    srtio3(st);
    // Spoiling comes after srtio3, so a case differs from a job that calculates in just the fields
    // it changes.
    c.spoil(st);
    Calc_Powder_Pattern(st);
    EXPECT_EQ(st.Command_State, command_state::failed);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, c.message);
    // This matters most for the missing folder, where the listing's own name is good: it must not
    // be replaced before the pattern file is known to be writable.
    EXPECT_EQ(dir.read("srtio3.powder"), "older listing\n");
    EXPECT_EQ(dir.read("srtio3_selvora.dat"), "older pattern\n");
  }
}

// Smax below the first reflection: no reflection, the background at every point.
TEST_F(SelvoraRun, NoReflectionGivesTheBackground) {
  Selvora_State st;
  srtio3(st);
  st.job.Thmin = 1.0f;
  // At 2theta = 2 degrees a reflection needs a spacing of at least 1 / (2 sin 1°), about 28.6
  // wavelengths, while the longest spacing of this cell is 3.9 A.
  st.job.Thmax = 2.0f;
  st.job.Step = 0.1f;
  Calc_Powder_Pattern(st);
  ASSERT_EQ(st.Command_State, command_state::ok);
  EXPECT_EQ(st.Calc_Reflections.nref, 0);
  const std::vector<std::string> lines = murv_test::lines(dir.read("srtio3_selvora.dat"));
  // From 1 to 2 in steps of 0.1 there are 11 points, both ends included: a full line of eight and
  // one of three after the two headers.
  ASSERT_EQ(lines.size(), 4u);
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "         20.0000";
  EXPECT_EQ(lines[2], eight);
  EXPECT_EQ(lines[3], "         20.0000         20.0000         20.0000");
}

// The 2theta of every reflection of an X-ray run against the peaks pymatgen's XRDCalculator
// finds (tools/gen_selvora_peaks.py), both ways, within 0.001 degrees: each pymatgen peak is a
// reflection of the run, and each reflection with |F|^2 above 1e-3 of the strongest a peak.
TEST_F(SelvoraRun, PeakPositionsAgreeWithPymatgen) {
  std::ifstream in(murv_test::data_path("selvora_peaks.txt"));
  ASSERT_TRUE(in);
  // The strings are kept beside the atoms because Atom_Line holds bare pointers and owns no text.
  struct Case {
    std::string name, group;
    std::array<float, 6> cell{};
    std::vector<Atom_Line> atoms;
    std::vector<std::string> labels, elements;
    std::vector<double> peaks;
  };
  std::vector<Case> cases;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string tag;
    if (!(ss >> tag) || tag[0] == '#') continue;
    if (tag == "case") {
      // The other tags fill the last case, so a "case" line has to come before them in the file.
      cases.emplace_back();
      ss >> cases.back().name;
    } else if (tag == "group") {
      // Takes the rest of the line, since group symbols contain blanks.
      std::getline(ss >> std::ws, cases.back().group);
    } else if (tag == "cell") {
      for (float& v : cases.back().cell) ss >> v;
    } else if (tag == "atom") {
      Case& c = cases.back();
      c.labels.emplace_back();
      c.elements.emplace_back();
      Atom_Line a{};
      ss >> c.labels.back() >> c.elements.back() >> a.x >> a.y >> a.z;
      c.atoms.push_back(a);
    } else if (tag == "peak") {
      double tt;
      ss >> tt;
      cases.back().peaks.push_back(tt);
    }
  }
  ASSERT_EQ(cases.size(), 3u);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    murv::Space_Group group;
    murv::Set_SpaceGroup(c.group, group);
    for (std::size_t i = 0; i < c.atoms.size(); ++i) {
      // Pointers are taken only now that reading is done: while the vectors still grew, their
      // strings could move and leave the pointers dangling. The loop works on a reference for the
      // same reason.
      c.atoms[i].label = c.labels[i].c_str();
      c.atoms[i].chem = c.elements[i].c_str();
      c.atoms[i].biso = 0.5f;
      // Needs the group, which is why it is built here before set_structure builds it again in the
      // state.
      c.atoms[i].occ = murv::get_occ_site({c.atoms[i].x, c.atoms[i].y, c.atoms[i].z}, group);
    }
    Selvora_State st;
    set_structure(st, c.group.c_str(), {c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]}, c.atoms);
    st.job.Jobtype = jobtype::xrays;
    st.job.Lambda = 1.5406f;
    st.job.Thmin = 10.0f;
    st.job.Thmax = 120.0f;
    st.Job_Code = c.name;
    st.Output_Data_File = c.name + ".dat";
    Calc_Powder_Pattern(st);
    ASSERT_EQ(st.Command_State, command_state::ok);
    std::vector<double> ours;
    float strongest = 0;
    // A pass of its own, because the strength limit below is relative to the final maximum.
    for (int32_t i = 1; i <= st.Calc_Reflections.nref; ++i) strongest = std::max(
        strongest, st.Calc_Reflections.ref(i).fcalc);
    auto near_one = [](double tt, const std::vector<double>& list) {
      for (double v : list)
        if (std::abs(v - tt) <= 0.001) return true;
      return false;
    };
    std::vector<double> strong;
    for (int32_t i = 1; i <= st.Calc_Reflections.nref; ++i) {
      const murv::Hkl_Reflection& r = st.Calc_Reflections.ref(i);
      // s is sin(theta)/lambda, so 2theta = 2 asin(s lambda), turned into degrees by 180/pi. A
      // spacing of 3.9 A has s = 0.1282 and gives about 22.78 degrees.
      const double tt = 2.0 * std::asin(double(r.s) * 1.5406) * 57.29577951308232;
      if (tt < 10.0 || tt > 120.0) continue;
      // Weak reflections are kept in this list, so a faint pymatgen peak still finds its partner;
      // only the stronger ones must in turn appear among the peaks.
      ours.push_back(tt);
      if (r.fcalc * r.fcalc > 1e-3f * strongest * strongest) strong.push_back(tt);
    }
    for (double p : c.peaks) EXPECT_TRUE(near_one(p, ours)) << "pymatgen peak at " << p;
    for (double t : strong) EXPECT_TRUE(near_one(t, c.peaks)) << "reflection at " << t;
    // Keeps the comparison from passing on a nearly empty list.
    EXPECT_GT(strong.size(), 10u);
  }
}

}  // namespace
