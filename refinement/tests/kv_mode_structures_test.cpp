// Structures from symmetry modes: positions against numpy, listings, the CFL file read back
// through the library, per-mode and per-representation scene files, the selection values;
// and the magnetic-domain scene files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "murvlib/murv_structure_files.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::scene_records;
using kv_test::set_phase;
using kv_test::set_vectors;
using kv_test::split_lines;
namespace fs = std::filesystem;

// Reference numbers from the data file: single holds the position of an atom when one mode acts
// alone, keyed by mode number and label, and final the structure with the modes combined, keyed by
// label.
struct Expected {
  std::map<std::pair<int32_t, std::string>, std::array<float, 3>> single;
  std::map<std::string, std::array<float, 7>> final;  // x y z, sigmas, length
};

// Runs the mode writer inside a temporary directory. A test calls SetUpArrays, then load_case,
// sets the selection values, and only then calls Write_Mode_Structures; the listing is read last.
class ModeTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "abc.out", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "abc.sum", fio::OpenMode::Replace).ok());
  }
  // The numpy case as phase `phase` (earlier phases get one atom each).
  Expected load_case(int32_t phase) {
    // The one-atom phases in front shift the numbering of atoms: with phase 2 the tested atoms sit
    // at 2, 3 and 4 of the shared tables, which would expose a writer that ignores the offset.
    Expected e;
    for (int32_t q = 1; q < phase; ++q) {
      set_phase(q, {"other", "P 1", {5, 5, 5, 90, 90, 90}, ""});
      add_atom(q, {"X", "C", {0.1f, 0.1f, 0.1f}});
    }
    std::vector<kv::Symmetry_Mode_Vector> records;
    for (const std::string& line : split_lines(murv_test::slurp(murv_test::data_path("mode_structures_numpy.txt")))) {
      std::istringstream in(line);
      std::string key;
      in >> key;
      // The "cell" line has to come first in the data, because it sets up the phase to which the
      // atoms and amplitudes below are attached.
      if (key == "cell") {
        std::array<float, 6> c;
        for (float& v : c) in >> v;
        set_phase(phase, {"Modes phase", "P m m m", c, "", 6});
        kv::ph(phase).Furth = 12;
        kv::ph(phase).Max_dst_dist = 2.5f;
        kv::ph(phase).Max_dst_angles = 2.0f;
        kv::ph(phase).Tolerance = 20.0f;
      } else if (key == "atom") {
        std::string label, type;
        float x, y, z, b, o;
        in >> label >> type >> x >> y >> z >> b >> o;
        // The atom string carries a colour and a bond request, so the scene files can be checked
        // for both.
        add_atom(phase, {label, type, {x, y, z}, "#COLOR RED      BOND Ti O 0 2.1", 0, 0, 0, {{4, b}, {5, o}}});
      } else if (key == "record") {
        kv::Symmetry_Mode_Vector v;
        std::string atm, irrep;
        in >> v.Nm >> atm >> irrep >> v.Coeff >> v.Vx >> v.Vy >> v.Vz;
        v.Atm = atm;
        v.Irrep = irrep;
        records.push_back(v);
      } else if (key == "amp") {
        int32_t w, q;
        float a, s;
        in >> w >> a >> q >> s;
        kv::Mode_Amp(phase, w) = a;
        kv::Mode_ParNum(phase, w) = q;
        kv::ph(phase).Furth_Name(w) = "Amp_" + std::to_string(w);
        // Only a positive parameter number has a slot for value and sigma; a mode with 0 keeps its
        // amplitude in Mode_Amp alone.
        if (q > 0) {
          kv::arrays().VALX(q) = a;
          kv::arrays().SVALX(q) = s;
        }
      } else if (key == "single") {
        int32_t w;
        std::string label;
        std::array<float, 3> x;
        in >> w >> label >> x[0] >> x[1] >> x[2];
        e.single[{w, label}] = x;
      } else if (key == "final") {
        std::string label;
        std::array<float, 7> v;
        in >> label;
        for (float& x : v) in >> x;
        e.final[label] = v;
      }
    }
    // The table holds a row per record of phase 1 and a column per phase.
    kv::model().Mode_Vectors.assign(records.size() * kv::NPHT, {});
    kv::model().N_vector_modes(phase) = int32_t(records.size());
    // Records are counted from 1, and the table must have been sized before this loop writes to
    // it.
    for (std::size_t r = 0; r < records.size(); ++r) kv::mode_vector(int32_t(r) + 1, phase) = records[r];
    return e;
  }
  // Must run before load_case, which stores amplitudes and sigmas here. Parameter numbers up to 10
  // fit.
  void SetUpArrays() {
    kv::arrays().VALX.allocate({fio::Bounds{0, 10}});
    kv::arrays().SVALX.allocate({fio::Bounds{0, 10}});
  }
  // Closes the listing before reading it, so the written lines are in the file. Call it only after
  // the last writer that uses the listing.
  std::vector<std::string> listing() {
    kv::front().Units.close(kv::Unit_Listing);
    return split_lines(kv_test::read_text("abc.out"));
  }
  kv_test::Temp_Dir dir_;
};

// True for a whole line equal to s, not for a part of one.
bool contains(const std::vector<std::string>& v, std::string_view s) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& l) { return l == s; });
}

TEST_F(ModeTest, Positions_Listing_Cfl_And_Mode_Files) {
  SetUpArrays();
  const Expected e = load_case(2);
  kv::Phase_Controls& f = kv::ph(2);
  // The value of a mode decides its file: 0 gives a file without arrows, as for mode 12, 1 gives a
  // file with arrows, and a negative value gives none.
  for (int32_t w = 1; w <= 12; ++w) f.Amplitude_Flags(w) = 0;
  f.Amplitude_Flags(3) = 1;   // reference positions shown, arrows drawn
  f.Amplitude_Flags(7) = -1;  // listed, no file
  kv::Write_Mode_Structures(2, 3);

  // The final positions are in the model, as numpy gives them.
  for (int32_t j = 1; j <= 3; ++j) {
    // Atom 1 of the tables belongs to the phase in front, hence 1 + j. Labels are padded and need
    // trimming before they serve as keys.
    const std::string label(kv::atom(1 + j).Atom_Label.trimmed());
    const auto& want = e.final.at(label);
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_NEAR(kv::params().Atom_Values(1 + j, k + 1), want[std::size_t(k)], 1e-6f) << label;
  }
  // The CFL file reads back through the library to the same cell, group and atoms.
  murv::Crystal_Cell cell;
  murv::Space_Group g;
  murv::Atom_Site_List atoms;
  murv::Read_Structure_File("abc_2.cfl", cell, g, atoms, "CFL");
  ASSERT_FALSE(murv::err_strfile.failed) << murv::err_strfile.text();
  EXPECT_EQ(g.multiplicity, 8);
  EXPECT_NEAR(cell.cell_len[0], 7.8f, 1e-5f);
  ASSERT_EQ(atoms.natoms, 3);
  for (int32_t j = 1; j <= 3; ++j) {
    const auto& want = e.final.at(std::string(atoms.atom(j).label.trimmed()));
    // The file rounds a coordinate to the digits of its sigma: z of O1 is 0.00742 but is written
    // 0.0074(2), so half a unit of the fourth decimal is the closest match to ask for.
    for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(atoms.atom(j).x[k], want[std::size_t(k)], 5e-5f);  // to sigma's digit
  }
  const std::vector<std::string> cfl = split_lines(kv_test::read_text("abc_2.cfl"));
  EXPECT_EQ(cfl[2], "CELL  7.80000  5.60000  5.50000  90.00000  90.00000  90.00000");
  EXPECT_EQ(cfl[6], "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  // Coordinates with a sigma carry it in brackets, in units of the last digit: 0.25495(14) means
  // 0.25495 with a sigma of 0.00014.
  EXPECT_EQ(cfl[8], "Atom O1     O      0.25495(14)   0.30995(14)   0.0074(2)     0.60000       0.50000");

  // Listing: single-mode atom lines with the displacement columns, the final structure.
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(contains(out, "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   2"));
  EXPECT_TRUE(contains(out, " => Structure corresponding to the single mode # 12 with amplitude Amp_12 :  -0.80000"));
  // Mode 3 shows the reference position of O1 and still its displacement.
  const auto m3 = std::find(out.begin(), out.end(),
                            " => Structure corresponding to the single mode #  3 with amplitude Amp_3 :   0.35000");
  ASSERT_NE(m3, out.end());
  ASSERT_TRUE(m3[3].starts_with("     Atom O1     O    0.25000     0.30000     0.00000")) << m3[3];
  // Skips the words "Atom O1 O", so that the 1 of the label is not read as a number. Seven numbers
  // remain: the position, the three displacements and the length.
  std::istringstream row(m3[3].substr(21));
  std::vector<float> cols;
  for (float x; row >> x;) cols.push_back(x);
  const auto& s3 = e.single.at({3, "O1"});
  ASSERT_EQ(cols.size(), 7u);
  // The displacement is the position with the mode minus the reference position. As the row shows
  // the reference, the wanted difference can be formed from its own first three columns.
  for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(
      cols[std::size_t(3 + k)], s3[std::size_t(k)] - cols[std::size_t(k)], 1e-5f);
  EXPECT_NEAR(cols[6], 0.06265f, 1e-5f);
  const auto& o2 = e.final.at("O2");
  std::ostringstream fin;
  fin << "     Atom O2     O      0.51050       0.48950       0.2401(3)     0.70000       1.00000";
  const auto pos = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.starts_with("     Atom O2     O      0.51050");
  });
  ASSERT_NE(pos, out.end());
  // The length of the displacement ends the line, in its last 12 characters, and is the seventh of
  // the reference values.
  EXPECT_NEAR(std::stof(pos->substr(pos->size() - 12)), o2[6], 2e-5f);

  // Scene files: one per mode with a selection value not negative; two digits for mode 12.
  EXPECT_TRUE(fs::exists("abc_2_mode_3.kvs"));
  EXPECT_TRUE(fs::exists("abc_2_mode_12.kvs"));
  EXPECT_FALSE(fs::exists("abc_2_mode_7.kvs"));
  const std::string f3 = kv_test::read_text("abc_2_mode_3.kvs");
  const std::vector<std::string> v3 = split_lines(f3);
  EXPECT_EQ(v3[0], "!Title: Structure corresponding to the single mode #  3 with amplitude Amp_3 :   0.35000");
  EXPECT_EQ(v3[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  // "#COLOR RED" in the atom string comes out as red, green, blue and opacity.
  EXPECT_EQ(v3[5], "Atom O1     O    0.25000     0.30000     0.00000  COLOR  1.00 0.00 0.00 1.00");
  // Three atoms with one bond request in each string give three records.
  EXPECT_EQ(scene_records(f3, "BOND").size(), 3u);
  EXPECT_EQ(scene_records(f3, "MSYM").size(), 8u);  // P m m m: 4 operators and their inverses
  const auto arrows = scene_records(f3, "MATOM");
  ASSERT_EQ(arrows.size(), 2u);  // Ti1 does not move in mode 3
  // Arrows start at the reference position. The scale is 1.2 divided by a displacement, so 2.2040
  // corresponds to a length of about 0.544.
  EXPECT_EQ(arrows[1].text, "MATOM O2     O      0.50000   0.50000   0.25000   Scale   2.2040");
  EXPECT_EQ(scene_records(kv_test::read_text("abc_2_mode_12.kvs"), "MATOM").size(), 0u);

  // Every later writer sees the final positions.
  std::ostringstream scene;
  // Write_Mode_Structures leaves the final positions in the model, so it must run before the other
  // exports. O1 is shown at 0.25495 0.30995 0.00742, no longer at its reference 0.25 0.30 0.
  kv::Write_Studio_File(2, 1, scene, 0);
  EXPECT_EQ(scene_records(scene.str(), "ATOM")[1].text.substr(0, 46), "ATOM O1      O       0.25495  0.30995  0.00742");
  kv::runc().Rpa = -1;
  kv::ph(2).Jdi = 3;
  kv::Write_Cfl_And_Distances(2);
  const std::string cif = kv_test::read_text("abc_2_dis.cif");
  EXPECT_NE(cif.find("_geom_bond"), std::string::npos);
}

TEST_F(ModeTest, Representations_And_Selection_Values) {
  SetUpArrays();
  load_case(1);
  kv::Phase_Controls& f = kv::ph(1);
  // The first selection value speaks for the whole phase: 2 asks for one file per representation
  // and none per mode.
  f.Amplitude_Flags(1) = 2;
  kv::Write_Mode_Structures(1, 3);
  EXPECT_TRUE(fs::exists("abc_1_Irrep_GM1+.kvs"));
  EXPECT_TRUE(fs::exists("abc_1_Irrep_X2.kvs"));
  EXPECT_FALSE(fs::exists("abc_1_mode_1.kvs"));
  // GM1+ counts modes 1 and 7, X2 modes 3 and 12: sqrt(0.1^2 + 0.7^2), sqrt(0.35^2 + 0.8^2).
  const std::vector<std::string> out = listing();
  EXPECT_TRUE(contains(out, "   => Global Amplitude of Representation GM1+         :  0.70711"));
  // Only three decimals are compared: sqrt(0.1225 + 0.64) = 0.87321.
  const auto x2 = std::find_if(out.begin(), out.end(), [](const std::string& l) {
    return l.starts_with("   => Global Amplitude of Representation X2           :  0.873");
  });
  ASSERT_NE(x2, out.end()) << "X2 amplitude";
  const std::string irrep = kv_test::read_text("abc_1_Irrep_X2.kvs");
  EXPECT_EQ(split_lines(irrep)[0], "!Title: Structure corresponding to the single Irreducible representation:X2");
  EXPECT_EQ(scene_records(irrep, "MATOM").size(), 3u);

  // -3 (nothing selected) and values beyond 2: only the final structure.
  for (int32_t first : {-3, 3}) {
    // The reset drops the model, so file code, arrays and case have to be built again on each
    // pass. The new code "sel" keeps these files apart from the "abc" ones written above.
    kv::reset_program_state();
    kv::front().File_Code(0) = "sel";
    SetUpArrays();
    load_case(1);
    kv::ph(1).Amplitude_Flags(1) = first;
    kv::Write_Mode_Structures(1, 3);
    EXPECT_TRUE(fs::exists("sel_1.cfl"));
    int32_t scenes = 0;
    // The trailing underscore leaves sel_1.cfl out of the count and catches both mode and
    // representation files.
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().filename().string().starts_with("sel_1_")) ++scenes;
    EXPECT_EQ(scenes, 0) << first;
    // Removed so that the next pass cannot find the file of this one and pass by mistake.
    fs::remove("sel_1.cfl");
  }
}

// A mode that moves no atom: the arrow block holds no atom (the scale would be 1.2 / 0).
TEST_F(ModeTest, Mode_Without_Displacements) {
  SetUpArrays();
  load_case(1);
  for (int32_t w = 1; w <= 12; ++w) kv::ph(1).Amplitude_Flags(w) = w == 2 ? 1 : -1;
  // Set after the loop, which gave it -1. The first value also selects the kind of output, so it
  // is put at 0 for files per mode.
  kv::ph(1).Amplitude_Flags(1) = 0;
  kv::Write_Mode_Structures(1, 3);
  const std::string f2 = kv_test::read_text("abc_1_mode_2.kvs");
  // The arrow block is opened even when it stays empty, so readers of the scene must accept an
  // empty one.
  EXPECT_NE(f2.find("arrow_disp\n{\n"), std::string::npos);
  EXPECT_TRUE(scene_records(f2, "MATOM").empty());
  // A number too wide for its field would show as asterisks; their absence confirms that no
  // overflowing scale was written.
  EXPECT_EQ(f2.find('*'), std::string::npos);
  EXPECT_FALSE(fs::exists("abc_1_mode_3.kvs"));
}

// Two modes are declared but there are no atoms to move. The CFL file is still written with its
// header lines, and no scene file for mode 1 appears.
TEST_F(ModeTest, Phase_Without_Atoms) {
  set_phase(1, {"empty", "P m m m", {4, 5, 6, 90, 90, 90}, "", 6});
  kv::ph(1).Furth = 2;
  kv::ph(1).Jdi = 4;
  kv::Write_Mode_Structures(1, 0);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc_1.cfl"));
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(v[6], "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  // The comment line that closes the atom list follows its heading directly, as there are no atom
  // lines between them.
  EXPECT_EQ(v[7], "!");
  EXPECT_EQ(v[8], "!   Quendale instructions ");
  EXPECT_FALSE(fs::exists("abc_1_mode_1.kvs"));
}

// ---- magnetic domains ------------------------------------------------------------------------

class DomainTest : public kv_test::EngineTest {
 protected:
  // Phase 1 and its atom are only there to fill the first places, so the phases under test do not
  // start at atom 1.
  void SetUp() override {
    EngineTest::SetUp();
    kv::front().File_Code(0) = "abc";
    set_phase(1, {"n", "P 1", {5, 5, 5, 90, 90, 90}, ""});
    add_atom(1, {"X", "C", {0, 0, 0}});
  }
  // Gives the phase domain set 1 with n domains and returns it for further changes. The shifts are
  // filled in even when translations is false, which lets a test show that they are then ignored.
  kv::Magnetic_Domain_Set& domains(int32_t phase, int32_t n, bool translations) {
    kv::ph(phase).Mag_Dom_Set = 1;
    kv::Magnetic_Domain_Set& s = kv::model().Domain_Sets(1);
    s.Num_Dom = n;
    s.Trans_Dom = translations;
    for (int32_t d = 1; d <= n; ++d) {
      // Domain d: a fourfold about z applied d - 1 times, shifted by d/10 along x.
      fio::Mat3i r = fio::Mat3i::identity();
      const fio::Mat3i four = fio::Mat3i::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}});
      // The power of the fourfold repeats after four steps: domain 1 has the identity, domain 2
      // takes (x, y, z) to (-y, x, z), and domain 5 is the identity again.
      for (int32_t k = 1; k < d; ++k) r = four * r;
      for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) s.Dom_Matrix(i, j, d) = r(i, j);
      s.Dom_Trans(1, d) = 0.1f * float(d);
    }
    return s;
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(DomainTest, One_File_Per_Domain) {
  // Phase 12 with 12 domains exercises two-digit numbers in the file names, which are written
  // without leading zeros.
  set_phase(12, {"magnetic", "P 4/m", {4, 4, 6, 90, 90, 90}, "# box 0 1 0 1 0 1", 1});
  for (int32_t p = 2; p < 12; ++p) set_phase(p, {"n", "P 1", {5, 5, 5, 90, 90, 90}, ""});
  set_vectors(12, {{0, 0, 0.5f}});
  add_atom(12, {"Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "# ENVELOP 1 1 0", 1, 1, 0,
                {{6, 1}, {7, 2}, {8, 0.5f}, {12, 0.25f}}});
  add_atom(12, {"Fe2", "MFE3", {0.5f, 0.5f, 0.5f}, "# COLOR BLUE     ", 1, 1, 1, {{6, 0}, {7, 3}}});
  domains(12, 12, true);
  kv::Write_Magdom_Studio_Files(12);
  for (int32_t d = 1; d <= 12; ++d) EXPECT_TRUE(fs::exists("abc_ph12_dom" + std::to_string(d) + ".kvs")) << d;
  const std::string f2 = kv_test::read_text("abc_ph12_dom2.kvs");
  const std::vector<std::string> v = split_lines(f2);
  EXPECT_EQ(v[0], "!   FILE for Korvalin Studio: Magnetic Domain # 2");
  // "BOX" is sought in upper case here.
  EXPECT_EQ(v[3], "CELL     4.000000    4.000000    6.000000  90.0000  90.0000  90.0000  ");
  EXPECT_EQ(v[4], "box 0 1 0 1 0 1");
  const auto m = scene_records(f2, "MATOM");
  ASSERT_EQ(m.size(), 2u);
  // P x + t with the fourfold: (-0.2, 0.1, 0.3) + (0.2, 0, 0).
  EXPECT_EQ(m[0].numbers, (std::vector<float>{0.0f, 0.1f, 0.3f}));
  // Fe2 at (0.5, 0.5, 0.5) turns to (-0.5, 0.5, 0.5), and the shift of 0.2 brings x to -0.3. The
  // negative coordinate is kept, not moved into the cell.
  EXPECT_EQ(m[1].text, "MATOM Fe2     FE     -0.30000  0.50000  0.50000  SCALE 1.0 GROUP ENVELOP 1 1 0");
  const auto s = scene_records(f2, "SKP");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].numbers[0], 1);  // Vek 0 written as 1
  // The moment is turned but not shifted: (1, 2, 0.5) becomes (-2, 1, 0.5). The components start
  // at element 2 of the record.
  EXPECT_EQ(std::vector<float>(s[0].numbers.begin() + 2, s[0].numbers.begin() + 5), (std::vector<float>{-2, 1, 0.5f}));
  EXPECT_EQ(std::vector<float>(s[1].numbers.begin() + 2, s[1].numbers.begin() + 5), (std::vector<float>{-3, 0, 0}));
  // The colour from the atom string of Fe2 is written on its SKP line, with blue as 0 0 1 1.
  EXPECT_EQ(s[1].text.substr(87), " COLOR  0.00 0.00 1.00 1.00");
}

// P x + t and the turned Fourier components against numpy, operators from cctbx's P 4/m m m.
TEST_F(DomainTest, Positions_And_Moments_Match_Numpy) {
  set_phase(2, {"domains", "P 4/m m m", {4, 4, 6, 90, 90, 90}, "", 1});
  set_vectors(2, {{0.5f, 0, 0}});
  kv::ph(2).Mag_Dom_Set = 1;
  kv::Magnetic_Domain_Set& set = kv::model().Domain_Sets(1);
  set.Trans_Dom = true;
  std::map<std::pair<int32_t, std::string>, std::vector<float>> want;
  for (const std::string& line : split_lines(murv_test::slurp(murv_test::data_path("magdom_domains_numpy.txt")))) {
    std::istringstream in(line);
    std::string key, label;
    in >> key;
    if (key == "atom") {
      float x[3], r[3], i[3];
      in >> label >> x[0] >> x[1] >> x[2] >> r[0] >> r[1] >> r[2] >> i[0] >> i[1] >> i[2];
      add_atom(2, {label, "MFE3", {x[0], x[1], x[2]}, "", 1, 1, 1,
                   {{6, r[0]}, {7, r[1]}, {8, r[2]}, {9, i[0]}, {10, i[1]}, {11, i[2]}}});
    } else if (key == "domain") {
      int32_t d;
      in >> d;
      for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 3; ++c) in >> set.Dom_Matrix(r, c, d);
      for (int32_t c = 1; c <= 3; ++c) in >> set.Dom_Trans(c, d);
      // The number of domains grows to the highest one read, so the data need not state it.
      set.Num_Dom = std::max(set.Num_Dom, d);
    } else if (key == "expect") {
      int32_t d;
      in >> d >> label;
      std::vector<float> v(9);
      for (float& x : v) in >> x;
      want[{d, label}] = v;
    }
  }
  ASSERT_EQ(set.Num_Dom, 4);
  kv::Write_Magdom_Studio_Files(2);
  int32_t checked = 0;
  for (int32_t d = 1; d <= 4; ++d) {
    const std::string text = kv_test::read_text("abc_ph2_dom" + std::to_string(d) + ".kvs");
    const auto m = scene_records(text, "MATOM");
    const auto k = scene_records(text, "SKP");
    ASSERT_EQ(m.size(), 3u);
    ASSERT_EQ(k.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
      // Atoms are matched by label, not by place in the file; at throws for a label without
      // reference values, so a wrong name fails the test.
      const std::vector<float>& w = want.at({d, m[j].label});
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(m[j].numbers[c], w[c], 1e-5f) << d << m[j].label;
        // In an SKP record elements 2 to 4 are the real and 5 to 7 the imaginary components.
        EXPECT_NEAR(k[j].numbers[2 + c], w[3 + c], 1e-5f) << d << m[j].label;
        EXPECT_NEAR(k[j].numbers[5 + c], w[6 + c], 1e-5f) << d << m[j].label;
      }
      ++checked;
    }
  }
  // Four domains of three atoms, which confirms that the loops compared something.
  EXPECT_EQ(checked, 12);
}

TEST_F(DomainTest, Rotations_Only_Twins_And_Basis_Functions) {
  set_phase(2, {"magnetic", "P 2 2 2", {4, 5, 6, 90, 90, 90}, "", 1});
  add_atom(2, {"Mn1", "MMN2", {0.1f, 0.2f, 0.3f}, "", 1, 1, 1, {{6, 1}, {7, 0}, {8, 0}}});
  // Without translations the atom stays where it was, neither turned nor shifted, while its moment
  // (1, 0, 0) still turns to (0, 1, 0).
  domains(2, 2, false);
  kv::Write_Magdom_Studio_Files(2);
  const std::string f2 = kv_test::read_text("abc_ph2_dom2.kvs");
  EXPECT_EQ(scene_records(f2, "MATOM")[0].numbers, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  const auto skp = scene_records(f2, "SKP");
  EXPECT_EQ(std::vector<float>(skp[0].numbers.begin() + 2, skp[0].numbers.begin() + 5), (std::vector<float>{0, 1, 0}));
  // No propagation vector was set for this phase, and the file then gives a zero one.
  EXPECT_EQ(scene_records(f2, "K")[0].numbers, (std::vector<float>{0, 0, 0}));

  // Basis functions: one atom per operator of the group.
  kv::ph(2).Isy = -2;
  kv::ph(2).N_Bas = 1;
  kv::ph(2).MagMat = 1;
  for (int32_t op = 1; op <= 4; ++op) kv::model().Basis_Real(1, 1, 1, op) = 1.0f;
  add_atom(2, {"O1", "O", {0, 0, 0}, "", 0});
  kv::Write_Magdom_Studio_Files(2);
  const auto m = scene_records(kv_test::read_text("abc_ph2_dom1.kvs"), "MATOM");
  // P 2 2 2 has four operators, so Mn1 gives four magnetic atoms, named with the operator number.
  // O1 carries no moment and adds none.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[3].label, "Mn1_4");

  // A set marked as twins writes no domain files. The file of the previous call is deleted first,
  // as it would otherwise still be there and fail the check.
  kv::model().Domain_Sets(1).Twin_Dom = true;
  fs::remove("abc_ph2_dom1.kvs");
  kv::Write_Magdom_Studio_Files(2);
  EXPECT_FALSE(fs::exists("abc_ph2_dom1.kvs"));
}

}  // namespace
