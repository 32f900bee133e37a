// Symmetry constraints on the refinement codes: -k vectors, DLIM, the VARY / FIX / FIX_ / SAME
// keywords of phase names and command lines, cell relations, shared sites, isotropic to
// anisotropic conversion (against cctbx), the table limits, and one golden debug listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"
#include "murvlib/tests/test_support.h"

namespace {

using kv::ph;
using kv::php;

// Works on phase 1 alone: except for the cctbx comparison, a test fills the shared engine state,
// runs Symmetry_Constraints_Codes and reads the same state back. A refinement code packs a
// parameter number and a multiplier as 10 x number + multiplier: 40.5 is parameter 4 with
// multiplier 0.5, while 1.0 has a multiplier but no number yet. Parameters with the same number
// are refined together.
class SymmetryConstraints : public kv_test::EngineTextTest {
 protected:
  // The table tests call this again after kv::reset_run_state() for each row, so whatever a row
  // changes must be set afterwards; otherwise Aut returns to true and the group to P 1. P 1 puts
  // no symmetry condition on positions or cell, which shows the effect of the keywords alone.
  void SetUp() override {
    EngineTextTest::SetUp();
    kv::runc().Nph = 1;
    kv::dims().npatt = 1;
    kv::codes().Aut = true;
    set_group("P 1", {5, 6, 7, 90, 90, 90});
  }
  // Keeps the space group, its Laue number and the cell in step, since the constraints draw on all
  // of them. The cell goes to all NPATT patterns, not just the active ones, so a test may raise
  // npatt before or after this call.
  static void set_group(const char* symbol, const std::array<float, 6>& cell) {
    auto& f = ph(1);
    murv::Set_SpaceGroup(symbol, f.Phase_SpaceGroup);
    kv::codes().Laue(1) = murv::get_laue_num(f.Phase_SpaceGroup.laue_class.view());
    murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, f.Phase_Cell, "A");
    for (int32_t n = 1; n <= kv::NPATT; ++n)
      for (int32_t i = 1; i <= 6; ++i) php(1, n).Cell_Patt(i) = cell[std::size_t(i - 1)];
  }
  // A new atom of phase 1; returns its list position.
  static int32_t add_atom(const char* label, const char* typ, int32_t nt, murv::Vec3f x, float biso = 0.5f) {
    // List positions start at 1, and with a single phase the count of its atoms is also the index
    // into the atom arrays. The codes are not touched, so a test sets them after adding the atom.
    const int32_t a = ++ph(1).Nat;
    kv::atom(a).Atom_Label = label;
    kv::atom(a).Typ = typ;
    kv::atom(a).N_t = nt;
    auto& v = kv::params().Atom_Values;
    v(a, 1) = x[0], v(a, 2) = x[1], v(a, 3) = x[2], v(a, kv::AS_Biso) = biso;
    return a;
  }
  // Replaces the command list rather than adding to it: the count goes back to 0 and is raised
  // before each store, as the texts are numbered from 1.
  static void commands(std::initializer_list<const char*> lines) {
    auto& f = ph(1);
    f.N_Commands = 0;
    for (const char* l : lines) f.Commands_Text(++f.N_Commands) = l;
  }
  // Returns a reference, so tests both set and check codes through it.
  static float& code(int32_t a, int32_t s) { return kv::params().Atom_Codes(a, s); }
  // Gives 0 for a code that has only a multiplier, which is how the tests tell "not numbered" from
  // "numbered".
  static int32_t number(int32_t a, int32_t s) { return kv::split_code(code(a, s)).number; }
};

// The vectors are doubled with or without Aut, but only Aut hands out numbers to codes that lack
// one.
TEST_F(SymmetryConstraints, MinusKVectorsWithAndWithoutAut) {
  for (bool aut : {false, true}) {
    SCOPED_TRACE(aut);
    kv::reset_run_state();
    SetUp();
    kv::codes().Aut = aut;
    auto& f = ph(1);
    auto& p = kv::params();
    f.Minus_K_Added = "Y";
    f.Nvk = 2;
    const float values[2][3] = {{0.5f, 0, 0.25f}, {0.1f, 0.2f, 0.3f}};
    // Number 3 is already taken by 31.0, so new numbers start at 4: 0.5 becomes 40.5 and -1.0
    // becomes -51.0, the sign staying with the whole code. The 0.00005 is too small to count as a
    // code and stays as it is.
    const float given[2][3] = {{0.5f, 0, 31.0f}, {-1.0f, 0.00005f, 0}};
    for (int32_t v = 1; v <= 2; ++v)
      for (int32_t j = 1; j <= 3; ++j) p.Kvec_Values(1, v, j) = values[v - 1][j - 1],
      p.Kvec_Codes(1, v, j) = given[v - 1][j - 1];
    kv::Symmetry_Constraints_Codes(0);
    EXPECT_EQ(f.Nvk, 4);
    const float want[2][3] = {{aut ? 40.5f : 0.5f, 0, 31.0f}, {aut ? -51.0f : -1.0f, 0.00005f, 0}};
    for (int32_t v = 1; v <= 2; ++v)
      for (int32_t j = 1; j <= 3; ++j) {
        EXPECT_FLOAT_EQ(p.Kvec_Codes(1, v, j), want[v - 1][j - 1]) << v << j;
        // Vector v + 2 is the negative of vector v in value and in code; the shared number with
        // opposite sign keeps the pair at k and -k during refinement.
        EXPECT_FLOAT_EQ(p.Kvec_Codes(1, v + 2, j), -want[v - 1][j - 1]) << v << j;
        EXPECT_FLOAT_EQ(p.Kvec_Values(1, v + 2, j), -values[v - 1][j - 1]) << v << j;
      }
    EXPECT_EQ(kv::codes().Maximum_Lcode, aut ? 5 : 3);
  }
}

// The phase name is read before the command lines, and one name may hold several DLIM clauses.
// Unreadable text gives pattern 0, and pattern 7 lies beyond the three in use; both are echoed and
// then refused with a warning.
TEST_F(SymmetryConstraints, DlimOfPhaseNameAndCommands) {
  kv::dims().npatt = 3;
  ph(1).Phase_Name = "Quartz DLIM 2 1.2 DLIM 3 0.9";
  commands({"DLIM 1 2.5", "DLIM abc", "DLIM 7 0.5"});
  kv::Symmetry_Constraints_Codes(0);
  EXPECT_FLOAT_EQ(php(1, 2).Dlim, 1.2f);
  EXPECT_FLOAT_EQ(php(1, 3).Dlim, 0.9f);
  EXPECT_FLOAT_EQ(php(1, 1).Dlim, 2.5f);
  const std::vector<std::string> want{
      " => Values of n_pat and dlim:   2   1.200", " => Values of n_pat and dlim:   3   0.900",
      " => Values of n_pat and dlim:   1   2.500", " => Values of n_pat and dlim:   0   0.000",
      " => W A R N I N G: Dlim not applied!",    " => Values of n_pat and dlim:   7   0.500",
      " => W A R N I N G: Dlim not applied!"};
  EXPECT_EQ(lines(), want);
}

// The comparison is with the signed value of Cry: 3 stops the work after DLIM, -3 does not.
TEST_F(SymmetryConstraints, NothingAfterDlimWithoutAutOrWithCry3) {
  const struct {
    bool aut;
    int32_t cry;
    bool applied;
  } table[] = {{false, 0, false}, {true, 3, false}, {true, -3, true}, {true, 0, true}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::to_string(row.aut) + " " + std::to_string(row.cry));
    kv::reset_run_state();
    SetUp();
    set_group("P -1", {5, 6, 7, 90, 90, 90});
    kv::codes().Aut = row.aut;
    kv::runc().Cry = row.cry;
    const int32_t a = add_atom("O1", "O", 0, {0, 0, 0});
    code(a, 1) = 11.0f;
    kv::params().Phase_Codes(1, kv::PS_Cell_A, 1) = 1.0f;
    kv::Symmetry_Constraints_Codes(0);
    EXPECT_FLOAT_EQ(code(a, 1), row.applied ? 0.0f : 11.0f);  // the inversion centre fixes x
    // The cell code becomes 21.0, not 11.0: number 1 was in use by the x code on entry and is not
    // given out again, although the inversion centre clears that x.
    EXPECT_FLOAT_EQ(kv::params().Phase_Codes(1, kv::PS_Cell_A, 1), row.applied ? 21.0f : 1.0f);
  }
}

// Clauses act on the codes in place. A number that is already there survives VARY, and in the row
// "FIX b VARY xyz" the positions end up cleared as well, so the order of the words matters.
TEST_F(SymmetryConstraints, PhaseNameClauses) {
  const struct {
    const char* name;
    float xyz;        // the code every empty position code ends with (before numbering: number)
    bool b_numbered;  // Biso received a number
    bool fixed;       // the given position and Biso codes were cleared
  } table[] = {
      {"Phase VARY xyz 0.5", 0.5f, false, false},
      {"Phase VARY xyz", 1.0f, false, false},
      {"Phase VARY xyz b", 1.0f, true, false},
      {"Phase FIX b VARY xyz", 0.0f, false, true},
      {"Phase VARY b FIX xyz", 0.0f, true, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    kv::reset_run_state();
    SetUp();
    ph(1).Phase_Name = row.name;
    const int32_t a = add_atom("Si1", "Si", 0, {0.1f, 0.2f, 0.3f});
    const int32_t b = add_atom("O1", "O", 0, {0.3f, 0.2f, 0.1f});
    // These take numbers 5 and 6, so any number newly given to the first atom must be above 6.
    // They also show whether a given code is kept or cleared.
    code(b, 1) = 51.0f, code(b, 4) = 61.0f;
    kv::Symmetry_Constraints_Codes(0);
    for (int32_t s = 1; s <= 3; ++s) {
      const float m = kv::split_code(code(a, s)).mult;
      EXPECT_NEAR(m, row.xyz, 1e-5f) << s;
      if (row.xyz > 0) {
        EXPECT_GT(number(a, s), 6) << s;
      }
    }
    EXPECT_EQ(number(a, 4) > 0, row.b_numbered);
    EXPECT_FLOAT_EQ(code(b, 1), row.fixed || row.xyz == 0 ? 0.0f : 51.0f);
    EXPECT_FLOAT_EQ(code(b, 4), row.fixed ? 0.0f : 61.0f);
  }
}

// An item with a label, such as xyz_O1, acts on that atom only, while a bare item acts on the
// whole phase. Each row checks x and Biso of all four atoms, so a stray match on another label is
// noticed.
TEST_F(SymmetryConstraints, CommandLineItemsAndLabels) {
  const struct {
    const char* line;
    std::array<bool, 4> xyz_numbered;  // x of atoms Fe1, O1, Ob1, Acdefg
    std::array<bool, 4> b_numbered;
  } table[] = {
      {"VARY xyz_O1 b_Fe1", {false, true, false, false}, {true, false, false, false}},
      {"VARY xyz_Ob1", {false, false, true, false}, {true, true, true, true}},  // the b of Ob1
      {"VARY x_Acdefghi", {false, false, false, true}, {false, false, false, false}},  // cut to six
      {"VARY xyz_O1 xyz", {false, true, false, false}, {false, false, false, false}},  // only the first xyz
      {"VARY  z_O1", {false, false, false, false}, {false, false, false, false}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.line);
    kv::reset_run_state();
    SetUp();
    int32_t atoms[4];
    const char* labels[4] = {"Fe1", "O1", "Ob1", "Acdefg"};
    for (int i = 0; i < 4; ++i) atoms[i] = add_atom(labels[i], "X", 0, {0.1f * float(i + 1), 0.13f, 0.17f});
    commands({row.line});
    kv::Symmetry_Constraints_Codes(0);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(number(atoms[i], 1) > 0, row.xyz_numbered[std::size_t(i)]) << labels[i];
      EXPECT_EQ(number(atoms[i], 4) > 0, row.b_numbered[std::size_t(i)]) << labels[i];
    }
    // The table has no column for z, so the row that varies only z is checked here; its two blanks
    // after VARY must not hide the item.
    if (std::string(row.line) == "VARY  z_O1") {
      EXPECT_GT(number(atoms[1], 3), 0);
    }
  }
}

// SAME_BISO gives each pair of name and value one common number. With 9 the highest in use, the O
// pair gets 10 (code 101.0) and the Fe pair 11 (code 111.0).
TEST_F(SymmetryConstraints, FixWordsAndSamePairs) {
  const int32_t o1 = add_atom("O1", "O", 0, {0.1f, 0.2f, 0.3f}, 0.3f);
  const int32_t o2 = add_atom("O2", "O", 0, {0.2f, 0.2f, 0.3f}, 0.3f);
  const int32_t fe = add_atom("Fe1", "Fe", 0, {0.3f, 0.2f, 0.3f}, 0.7f);
  const int32_t cu = add_atom("Cu1", "Cu", 0, {0.4f, 0.2f, 0.3f}, 0.7f);
  // Every code starts non-zero, so the zeros checked at the end can only come from FIX_.
  for (int32_t s = 1; s <= kv::NAT_P; ++s) code(cu, s) = 1.0f;
  code(o1, 1) = 91.0f;
  commands({"SAME_BISO O -0.6 Fe 0.4", "FIX_   Cu"});
  kv::Symmetry_Constraints_Codes(0);
  EXPECT_EQ(kv::codes().Maximum_Lcode, 11);  // 9 + the two pairs
  EXPECT_FLOAT_EQ(code(o1, 4), 101.0f);
  EXPECT_FLOAT_EQ(code(o2, 4), 101.0f);
  EXPECT_FLOAT_EQ(code(fe, 4), 111.0f);
  auto& v = kv::params().Atom_Values;
  // A negative value in the pair is an order to set the start value: -0.6 replaces the Biso of 0.3
  // by 0.6. The positive 0.4 for Fe leaves its 0.7 alone.
  EXPECT_FLOAT_EQ(v(o1, 4), 0.6f);
  EXPECT_FLOAT_EQ(v(fe, 4), 0.7f);
  // The minus sign is blanked in the stored command, so a second reading of the line would not
  // reset the refined Biso.
  EXPECT_EQ(ph(1).Commands_Text(1).trimmed(), "SAME_BISO O  0.6 Fe 0.4");
  for (int32_t s = 1; s <= kv::NAT_P; ++s) EXPECT_EQ(code(cu, s), 0.0f) << s;
}

// Each pattern has its own cell codes: the first pattern uses number 1 and the second number 2.
// Cubic symmetry ties a, b and c to one number and clears the angles; in P 1 only the first code
// is numbered and the other five stay at the bare multiplier 1.
TEST_F(SymmetryConstraints, CellRelations) {
  const struct {
    const char* group;
    const char* name;
    std::array<float, 6> p1, p2;
  } table[] = {
      {"P m -3 m", "VARY cell", {11, 11, 11, 0, 0, 0}, {21, 21, 21, 0, 0, 0}},
      {"P 1", "VARY cell", {11, 1, 1, 1, 1, 1}, {21, 1, 1, 1, 1, 1}},
      {"P 1", "FIX cell", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.group) + " " + row.name);
    kv::reset_run_state();
    SetUp();
    kv::dims().npatt = 2;
    set_group(row.group, {5, 5, 5, 90, 90, 90});
    ph(1).Phase_Name = row.name;
    // Slots 6 to 11 of Phase_Codes are the six cell parameters. They are filled first so that FIX
    // has something to clear.
    if (std::string(row.name) == "FIX cell")
      for (int32_t s = 6; s <= 11; ++s) kv::params().Phase_Codes(1, s, 1) = 31.0f;
    kv::Symmetry_Constraints_Codes(0);
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(kv::params().Phase_Codes(1, 6 + i, 1), row.p1[std::size_t(i)]) << i;
      EXPECT_FLOAT_EQ(kv::params().Phase_Codes(1, 6 + i, 2), row.p2[std::size_t(i)]) << i;
    }
  }
}

// Covers two steps in one run: atoms on one site take over the codes and position of the first,
// and an atom with N_t = -2 is turned into an anisotropic one with N_t = 2.
TEST_F(SymmetryConstraints, SharedSitesAndIsotropicToAnisotropic) {
  set_group("P 4/m m m", {4, 4, 6, 90, 90, 90});
  const int32_t a = add_atom("Fe1", "Fe", 0, {0.3f, 0.3f, 0});
  const int32_t b = add_atom("Co1", "Co", 0, {0.3004f, 0.3f, 0});  // same site within 0.001
  const int32_t c = add_atom("Ni1", "Ni", 2, {0.3f, 0.3f, 0});     // another N_t: alone
  const int32_t d = add_atom("O1", "O", -2, {0, 0, 0.5f}, 0.8f);
  code(a, 1) = 1.0f, code(a, 2) = 1.0f, code(a, 4) = 21.0f;
  code(c, 1) = 0.0f;
  code(d, 4) = 31.0f;
  kv::Symmetry_Constraints_Codes(0);
  auto& v = kv::params().Atom_Values;
  for (int32_t s : {1, 2, 3, 4}) EXPECT_FLOAT_EQ(code(b, s), code(a, s)) << s;
  EXPECT_FLOAT_EQ(v(b, 1), 0.3f);
  EXPECT_FLOAT_EQ(code(a, 2), code(a, 1));  // x, x, 0
  EXPECT_FLOAT_EQ(code(a, 3), 0.0f);
  EXPECT_FLOAT_EQ(code(c, 1), 0.0f);
  EXPECT_EQ(kv::atom(d).N_t, 2);
  // The Biso value and its code move into the betas and are cleared, so the same motion is not
  // refined twice.
  EXPECT_EQ(v(d, 4), 0.0f);
  EXPECT_EQ(code(d, 4), 0.0f);
  // 4/mmm site: b11 = b22 = Biso/4 a*^2, b33 = Biso/4 c*^2, the rest 0.
  EXPECT_FLOAT_EQ(v(d, kv::AS_Beta11), 0.2f / 16.0f);
  // With Biso 0.8, Biso/4 is 0.2; a* = 1/4 gives 0.2/16 and c* = 1/6 gives 0.2/36.
  EXPECT_FLOAT_EQ(v(d, kv::AS_Beta22), 0.2f / 16.0f);
  EXPECT_FLOAT_EQ(v(d, kv::AS_Beta33), 0.2f / 36.0f);
  EXPECT_FLOAT_EQ(code(d, kv::AS_Beta11), 31.0f);
  EXPECT_FLOAT_EQ(code(d, kv::AS_Beta22), 31.0f);
  // The fourfold axis ties b22 to b11, which inherits number 3 from Biso; b33 is independent and
  // needs a new number.
  EXPECT_GT(number(d, kv::AS_Beta33), 3);
  EXPECT_EQ(code(d, kv::AS_Beta12), 0.0f);
}

// A layered phase reads its stacking coordinate in Angstroms: the site is that of the
// coordinate over the cell edge (z = c/2 is the mirror plane z = 1/2, which fixes z and b13,
// b23), not the general z that 3.15 read as a fraction would give.
TEST_F(SymmetryConstraints, LayeredPhaseSitesFromTheirFractionalCoordinate) {
  set_group("P 4/m m m", {4, 4, 6.3f, 90, 90, 90});
  ph(1).Layer_Axis = 3;
  // 3.15 over the edge of 6.3 is exactly 1/2. The two atoms share the position but differ in N_t,
  // so they are not merged as one site.
  const int32_t a = add_atom("Fe1", "Fe", 0, {0.3f, 0.3f, 3.15f});
  const int32_t d = add_atom("O1", "O", 2, {0.3f, 0.3f, 3.15f});
  code(a, 1) = 1.0f, code(a, 3) = 1.0f;
  // A cleared b13 or b23 proves something only if its code was non-zero before.
  for (int32_t s = kv::AS_Beta11; s <= kv::AS_Beta23; ++s) code(d, s) = 1.0f;
  kv::Symmetry_Constraints_Codes(0);
  EXPECT_FLOAT_EQ(code(a, 2), code(a, 1));  // x, x, 1/2
  EXPECT_EQ(code(a, 3), 0.0f);
  EXPECT_EQ(code(d, kv::AS_Beta13), 0.0f);
  EXPECT_EQ(code(d, kv::AS_Beta23), 0.0f);
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(a, 3), 3.15f) << "the value itself stays in Angstroms";
}

// Each data row holds six cell values, Biso and the six expected betas, with bars as separators.
// The tolerance scales with b11, because some betas may be zero and allow no relative check of
// their own.
TEST_F(SymmetryConstraints, BetasFromBisoAgainstCctbx) {
  std::ifstream in(murv_test::data_path("betas_from_biso_cctbx.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    for (char& ch : line) if (ch == '|') ch = ' ';
    std::istringstream s(line);
    std::array<float, 6> cell{}, want{};
    float biso = 0;
    for (float& x : cell) s >> x;
    s >> biso;
    for (float& x : want) s >> x;
    murv::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph(1).Phase_Cell, "A");
    std::array<float, 6> b{}, c{};
    kv::Betas_From_Biso(1, biso, 41.0f, b, c);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(b[j], want[j], 2e-6f * std::fabs(want[0])) << j;
    // The code of Biso goes to the first beta; the other five get a bare multiplier, to be
    // numbered or tied later.
    EXPECT_EQ(c, (std::array<float, 6>{41, 1, 1, 1, 1, 1}));
    ++rows;
  }
  // Without this count a missing or empty data file would pass, as the loop would never run.
  EXPECT_EQ(rows, 8);
}

TEST_F(SymmetryConstraints, TableLimitsEndTheReadingWithAMessage) {
  // The label lists add up over the command lines: 49 labels on three lines.
  std::vector<std::string> labels(3, "VARY");
  // Twenty labels go on each of the first two lines and nine on the third, so no single line
  // passes the limit of 48; only the sum does.
  for (int i = 1; i <= 49; ++i) labels[std::size_t((i - 1) / 20)] += " b_A" + std::to_string(i);
  std::string fix_words = "FIX_   ", same_words = "SAME_BISO";
  for (int i = 1; i <= 11; ++i) fix_words += " T" + std::to_string(i);
  for (int i = 1; i <= 21; ++i) same_words += " S" + std::to_string(i);
  const struct {
    std::vector<std::string> lines;
    int32_t minus_k;  // vectors of a "Y" phase (0: none)
    const char* message;
  } table[] = {
      {labels, 0, " => Too many items in the constraints of phase:  1, keyword: VARY b_, limit:  48"},
      {{fix_words}, 0, " => Too many items in the constraints of phase:  1, keyword: FIX_, limit:  10"},
      {{same_words}, 0, " => Too many items in the constraints of phase:  1, keyword: SAME, limit:  20"},
      {{}, 25, " => Too many items in the constraints of phase:  1, keyword: -k vectors, limit:  24"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.message);
    kv::reset_run_state();
    SetUp();
    // The message is expected in the first slot, so each row starts from a cleared message state.
    murv::string_utilities_state.reset();
    const int32_t a = add_atom("O1", "O", 0, {0.1f, 0.2f, 0.3f});
    code(a, 1) = 11.0f;
    if (row.minus_k) ph(1).Minus_K_Added = "Y", ph(1).Nvk = row.minus_k;
    for (const std::string& l : row.lines) ph(1).Commands_Text(++ph(1).N_Commands) = l;
    kv::Symmetry_Constraints_Codes(0);
    EXPECT_EQ(murv::findfmt_error_code, kv::Constraint_Table_Error_Code);
    EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), row.message);
    EXPECT_EQ(ph(1).Nvk, row.minus_k);  // nothing doubled
    EXPECT_FLOAT_EQ(code(a, 1), 11.0f);  // the site step was not reached
    EXPECT_EQ(murv::epsg, 1e-5f);  // the tolerance is restored
  }
}

// Compares the whole listing as text, so any change in its layout, numbering or order of steps
// shows up here. The file name comes from File_Code, which must be set before the call.
TEST_F(SymmetryConstraints, GoldenDebugListing) {
  kv_test::Temp_Dir dir;
  kv::front().File_Code(0) = "golden";
  set_group("P 4/m m m", {4, 4, 6, 90, 90, 90});
  ph(1).Phase_Name = "Golden VARY xyz b";
  const int32_t a = add_atom("Fe1", "Fe", 2, {0.3f, 0.3f, 0});
  add_atom("O1", "O", 0, {0.2f, 0.3f, 0.5f});
  for (int32_t s = kv::AS_Beta11; s <= kv::AS_Beta23; ++s) kv::params().Atom_Values(a, s) = 0.01f;
  kv::params().Phase_Codes(1, kv::PS_Cell_A, 1) = 1.0f;
  // This is the one test that passes 1 instead of 0, and it then reads the debug listing.
  kv::Symmetry_Constraints_Codes(1);
  const std::string got = kv_test::read_text("golden_debug.inf");
  const std::string want = kv_test::read_text(murv_test::data_path("symmetry_constraints_debug.inf"));
  EXPECT_EQ(got, want);
}

}  // namespace
