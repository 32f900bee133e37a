// "Restraints Information" under scripts: the rotation lists against the proper rotations of
// m-3m and 6/mmm, every phase page confirmed unchanged and edited (rotation codes, "C" boxes,
// translations and their refusals), the limit rows found by name, counts changed, linear
// restraints, the magnetic and the phase-less job, and the phase field.
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "editor/kedlo_codes.h"
#include "editor/tests/kedlo_job_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"

// These tests put restraints straight into the refinement state, play a script against the
// restraints dialog and then compare the state with what was there before. A snapshot function
// copies the rows of a phase, so a run that only presses OK can be checked for exact equality. A
// callback given to the fixture's runner inspects the cells while the dialog is open, and checks
// after the run read the stored model. Grid rows, columns and list entries count from 1, as do the
// model's accessors, while the vector of rotation texts counts from 0.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using Matrix = std::array<int, 9>;

// "(-x+y,-x  , z)" as the matrix by rows of x' y' z' in x, y, z.
Matrix parse_rotation(std::string text) {
  Matrix m{};
  EXPECT_EQ(text.front(), '(');
  EXPECT_EQ(text.back(), ')');
  text = text.substr(1, text.size() - 2);
  std::stringstream parts(text);
  std::string part;
  int row = 0;
  while (std::getline(parts, part, ',')) {
    int sign = 1;
    for (char c : part) {
      if (c == '-') sign = -1;
      else if (c == '+') sign = 1;
      else if (c == 'x' || c == 'y' || c == 'z') {
        // Row and letter give the place: "(-x+y,-x  , z)" becomes -1 1 0, -1 0 0, 0 0 1, since 'y'
        // - 'x' is 1 and lands in the second column.
        m[static_cast<std::size_t>(row * 3 + (c - 'x'))] += sign;
        sign = 1;
      } else {
        // Blanks only pad the texts to line up in the list; another character fails the test but
        // the parsing goes on.
        EXPECT_EQ(c, ' ') << text;
      }
    }
    ++row;
  }
  EXPECT_EQ(row, 3) << text;
  return m;
}

// Collects the matrices of the blocks whose heading line is the kind and a count, followed by that
// many lines of nine integers. A file that cannot be opened gives an empty set, which the
// comparison with 24 or 12 rotations then reports.
std::set<Matrix> reference(const std::string& kind) {
  std::ifstream in(murv_test::data_path("rotation_parts.txt"));
  std::string word;
  std::set<Matrix> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string head;
    int n = 0;
    // Matrix lines of a block of another kind pass through here too: their first word is a number,
    // never the kind asked for, so they are skipped one by one.
    if (!(l >> head >> n) || head != kind) continue;
    for (int i = 0; i < n && std::getline(in, line); ++i) {
      std::istringstream r(line);
      Matrix m{};
      for (int& v : m) r >> v;
      out.insert(m);
    }
  }
  return out;
}

TEST(KedloRotations, TextsAreTheProperRotationsOfTheTwoHolohedries) {
  const std::vector<std::string>& e = kedlo::rotation_entries();
  // One blank entry, two headings, 24 cubic and 12 hexagonal rotations: 1 + 2 + 24 + 12 = 39.
  ASSERT_EQ(e.size(), 39u);
  EXPECT_EQ(e[1], "Non-Hexagonal Frames");
  EXPECT_EQ(e[26], "Hexagonal Frames");
  std::set<Matrix> cubic, hexagonal;
  for (int32_t code = 1; code <= 36; ++code) {
    const int32_t entry = kedlo::rotation_entry_of_code(code);
    EXPECT_EQ(kedlo::rotation_code_of_entry(entry), code);
    // A negative code shows the same rotation; its sign is kept by the "C" box instead.
    EXPECT_EQ(kedlo::rotation_entry_of_code(-code), entry);
    (code <= 24 ? cubic : hexagonal).insert(parse_rotation(e[static_cast<std::size_t>(entry - 1)]));
  }
  // The sets drop duplicates, so the full sizes prove that no two codes of a family share a
  // rotation.
  EXPECT_EQ(cubic.size(), 24u);
  EXPECT_EQ(hexagonal.size(), 12u);
  EXPECT_EQ(cubic, reference("cubic"));
  EXPECT_EQ(hexagonal, reference("hexagonal"));
  // The blank entry, the two headings and the number just past the end stand for no rotation and
  // give code 0.
  for (int32_t entry : {1, 2, 27, 40}) EXPECT_EQ(kedlo::rotation_code_of_entry(entry), 0) << entry;
  EXPECT_EQ(kedlo::rotation_entry_of_code(0), 1);
}

class KedloRestraints : public kedlo_test::JobTest {
 protected:
  // Runs the dialog under the script, calling `look` at the first wait.
  void run(const std::string& script, const std::function<void()>& look = {}) {
    bool looked = false;
    kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message*) {
      // The probe is called for other dialogs and for later waits as well; only the first wait of
      // dialog 139 may look, before the script has changed anything.
      if (dialog != 139 || looked || !look) return;
      looked = true;
      look();
      // The callback selects the page it reads, so the outer dialog is made current again before
      // the script goes on.
      res::select_dialog(139);
    };
    res::play_script(script);
    kedlo::Dialog_Restraints();
    // The probe holds references to locals of this call and must be gone before they are.
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished());
  }
  // The rotation a rotation cell shows.
  static std::string shown_option(int32_t grid, int32_t col, int32_t row) {
    // The cell gives a 1-based entry, below 1 when none is chosen; the "?" then fails a comparison
    // instead of indexing before the vector.
    const int32_t o = res::get_cell_option(grid, col, row);
    return o < 1 ? "?" : kedlo::rotation_entries()[static_cast<std::size_t>(o - 1)];
  }
};

struct DistanceRow {
  std::string a1, a2;
  int32_t code;
  std::array<float, 3> t;
  float d, s;
  // Floats are compared exactly, so a value that was rounded to its cell text and read back counts
  // as a change.
  bool operator==(const DistanceRow&) const = default;
};

std::vector<DistanceRow> distances(int32_t p) {
  std::vector<DistanceRow> out;
  for (int32_t r = 1; r <= kv::ph(p).Dis; ++r) {
    const kv::DistanceRestraint& x = kv::ph(p).Dist_Restraints(r);
    out.push_back({std::string(x.Dist_Atoms(1).view()), std::string(x.Dist_Atoms(2).view()), x.Dist_Int,
                   {x.Dist_Trans(1), x.Dist_Trans(2), x.Dist_Trans(3)}, x.Dist_Value, x.Dist_Sigma});
  }
  return out;
}

// Flattens each angle row to floats so that rows compare with ==. The codes are small integers and
// convert exactly; the last element is the first character of the third atom's name.
std::vector<std::array<float, 11>> angles(int32_t p) {
  std::vector<std::array<float, 11>> out;
  for (int32_t r = 1; r <= kv::ph(p).Ang; ++r) {
    const kv::AngleRestraint& x = kv::ph(p).Angle_Restraints(r);
    out.push_back({float(x.Angle_Int(1)), float(x.Angle_Int(2)), x.Angle_Trans(1, 1), x.Angle_Trans(2, 1),
                   x.Angle_Trans(3, 1), x.Angle_Trans(1, 2), x.Angle_Trans(2, 2), x.Angle_Trans(3, 2), x.Angle_Value,
                   x.Angle_Sigma, float(x.Angle_Atoms(3).view()[0])});
  }
  return out;
}

// Every rotation code with and without "C", odd translations and values: shown as the codes
// say and stored back unchanged; then edited, with the refusals on the way.
TEST_F(KedloRestraints, PhasePagesRoundTripAndEdits) {
  open_fixture("phases_nuclear");
  kv::Phase_Controls& f = kv::ph(1);
  // The distance and angle pages need a phase that is not magnetic; the magnetic test below finds
  // page 4 disabled.
  ASSERT_NE(std::abs(f.Jbt), 1);
  // 72 rows hold the 36 codes once with each sign.
  f.Dis = 72;
  f.Ang = 36;
  for (int32_t r = 1; r <= 72; ++r) {
    kv::DistanceRestraint& x = f.Dist_Restraints(r);
    x.Dist_Atoms(1) = "Ti1";
    x.Dist_Atoms(2) = r % 2 ? "O1" : "Fe1";
    // Row 41 gets -(41 - 36) = -5, so it must show the rotation of row 5 with its box checked.
    x.Dist_Int = r <= 36 ? r : -(r - 36);
    x.Dist_Trans(1) = 0.5f * float(r % 3);
    x.Dist_Trans(2) = -0.25f;
    // A third has no exact three-decimal text: the cell shows 0.333, and reading that back would
    // alter the stored value.
    x.Dist_Trans(3) = 1.0f / 3.0f;
    x.Dist_Value = 1.5f + 0.012345f * float(r);
    x.Dist_Sigma = 0.01f;
  }
  for (int32_t r = 1; r <= 36; ++r) {
    kv::AngleRestraint& x = f.Angle_Restraints(r);
    x.Angle_Atoms(1) = "O1";
    x.Angle_Atoms(2) = "Ti1";
    x.Angle_Atoms(3) = "C2";
    x.Angle_Int(1) = r;
    // Runs from -36 in row 1 to -1 in row 36, so the two rotations of a row differ in sign and the
    // second covers the codes in reverse.
    x.Angle_Int(2) = -(37 - r);
    for (int32_t j = 1; j <= 3; ++j) x.Angle_Trans(j, 1) = float(j) * 0.125f, x.Angle_Trans(j, 2) = -float(j);
    x.Angle_Value = 109.47f;
    x.Angle_Sigma = 1.0f;
  }
  const auto d_before = distances(1);
  const auto a_before = angles(1);
  run("click 1\n", [] {
    res::select_dialog(297);
    EXPECT_EQ(res::grid_row_count(1320), 72);
    EXPECT_EQ(shown_option(1320, 3, 5), "( z, x, y)");
    EXPECT_FALSE(res::get_cell_check(1320, 4, 5));
    EXPECT_EQ(shown_option(1320, 3, 41), "( z, x, y)");
    EXPECT_TRUE(res::get_cell_check(1320, 4, 41));
    EXPECT_EQ(shown_option(1320, 3, 30), "( x-y, x  , z)");
    EXPECT_EQ(res::get_cell_text(1320, 5, 1), "    0.500   -0.250    0.333");
    // Row 1 holds 1.512345 and shows four decimals, another value that would not survive a trip
    // through its text.
    EXPECT_EQ(res::get_cell_text(1320, 6, 1), "1.5123");
    res::select_dialog(311);
    EXPECT_EQ(res::get_cell_text(1319, 8, 1), "      0.125      0.250      0.375");
    EXPECT_EQ(shown_option(1319, 6, 1), "( x   , x-y,-z)");
    EXPECT_TRUE(res::get_cell_check(1319, 7, 1));
    res::select_dialog(139);
    EXPECT_TRUE(res::tab_page_enabled(1508, 4));
    EXPECT_FALSE(res::tab_page_enabled(1508, 5));
    res::select_dialog(297);
    EXPECT_EQ(res::get_text(1254), kedlo::Strip(kv::ph(1).Phase_Name.view()));
  });
  EXPECT_EQ(distances(1), d_before);
  EXPECT_EQ(angles(1), a_before);
  EXPECT_TRUE(boxes().empty());

  // Each refused OK leaves the dialog open with the typed cells, so the script answers the box,
  // corrects the cell and goes on. Row 3 first has two reals instead of three, then row 4 has a
  // heading as its rotation. The count is cut from 72 to 4 only before the last OK.
  run("tab 1508 3\n"
      "cell 1320 3,1 \"( z, x, y)\"\nclick 1320 4,1\n"  // code -5
      "cell 1320 5,1 \"0.5 0 0.5\"\ncell 1320 5,2 \"\"\n"
      "cell 1320 5,3 \"0.5 0\"\nclick 1\nanswer 1\n"
      "cell 1320 5,3 \"0 0 0\"\ncell 1320 3,4 \"Hexagonal Frames\"\nclick 1\nanswer 1\n"
      "cell 1320 3,4 \"(-x+y,-x  , z)\"\nspin 1256 4\nclick 1\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | Three reals are expected",
                                               "Information Message | Option no valid"}));
  ASSERT_EQ(f.Dis, 4);
  EXPECT_EQ(f.Dist_Restraints(1).Dist_Int, -5);
  EXPECT_EQ(f.Dist_Restraints(1).Dist_Trans(1), 0.5f);
  EXPECT_EQ(f.Dist_Restraints(1).Dist_Trans(2), 0.0f);
  EXPECT_EQ(f.Dist_Restraints(1).Dist_Trans(3), 0.5f);
  // An emptied translation cell is accepted and means zero in all three directions, unlike one
  // with two numbers.
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(f.Dist_Restraints(2).Dist_Trans(k), 0.0f);
  EXPECT_EQ(f.Dist_Restraints(4).Dist_Int, 27);
  EXPECT_EQ(distances(1)[1].d, d_before[1].d);  // unchanged cells keep the model's value
  EXPECT_EQ(angles(1), a_before);
}

// A limit row's entry: "contains" with one phase, equality with more; a count change resets
// every "Variable" to blank, which OK refuses on a row it would tie to no parameter.
TEST_F(KedloRestraints, LimitRowsByName) {
  open_fixture("anneal_basis");
  ASSERT_EQ(kv::runc().Nph, 1);
  ASSERT_EQ(kv::runc().Nre, 2);
  ASSERT_EQ(kedlo::Strip(kv::arrays().NAMPAR(kv::arrays().ILI(1)).view()), "X_Mn1");
  // A limit row holds a parameter number, and the list it chooses from holds refined parameters,
  // so the coordinates need codes that carry these numbers.
  const int32_t ili1 = kv::arrays().ILI(1), ili2 = kv::arrays().ILI(2);
  // The annealing varies x and y of Mn1 through the limits; refined, they are in the lists.
  kv::params().Atom_Codes(1, 1) = kedlo::Make_Code(ili1, 1.0f);
  kv::params().Atom_Codes(1, 2) = kedlo::Make_Code(ili2, 1.0f);
  // The z coordinate gets a code too, since the second script chooses Z_Mn1_ph1 for the added row.
  kv::params().Atom_Codes(1, 3) = 71.0f;
  run("click 1\n", [] {
    res::select_dialog(294);
    EXPECT_EQ(res::get_integer(1214), 2);
    const int32_t o = res::get_cell_option(1215, 1, 1);
    // Entry 1 is the blank one, so 2 or more means the stored X_Mn1 was matched to a listed name.
    ASSERT_GE(o, 2);
    EXPECT_EQ(res::get_grid_row_label(1215, 2), "Relation #2");
    EXPECT_EQ(res::get_cell_text(1215, 2, 1), "-0.50000");
    EXPECT_TRUE(res::get_cell_check(1215, 5, 1));
  });
  EXPECT_EQ(kv::arrays().ILI(1), ili1);
  EXPECT_EQ(kv::arrays().ILI(2), ili2);
  EXPECT_EQ(kedlo::Strip(kv::arrays().NAMPAR(ili1).view()), "X_Mn1");  // kept as the file gave it

  // Three rows: the typed limits stay, the variables are blank and must be chosen again.
  run("tab 1508 1\nspin 1214 3\nclick 1\nanswer 1\n"
      "cell 1215 1,1 \"Y_Mn1_ph1\"\ncell 1215 1,2 \"X_Mn1_ph1\"\ncell 1215 1,3 \"Z_Mn1_ph1\"\n"
      "cell 1215 2,3 \"-1\"\ncell 1215 3,3 \"1\"\ncell 1215 4,3 \"0.1\"\nclick 1\n",
      [] {});
  // Only the first OK, pressed with the variables still blank, is refused; the second finds each
  // row filled.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Information Message | There are some fields undefined"}));
  ASSERT_EQ(kv::runc().Nre, 3);
  const kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_EQ(a.ILI(1), ili2);
  EXPECT_EQ(a.ILI(2), ili1);
  // Limits are stored by parameter number, not by row. The script swaps the variables of rows 1
  // and 2 while the typed -0.5 stays in row 1, so it moves from ili1 to ili2.
  EXPECT_EQ(a.VLIM1(ili2), -0.5f);  // row 1's limits now belong to Y
  EXPECT_EQ(a.VLIM2(a.ILI(3)), 1.0f);
  EXPECT_EQ(kedlo::Strip(a.NAMPAR(a.ILI(3)).view()), "Z_Mn1_ph1");
}

TEST_F(KedloRestraints, LimitRowNamesNeedEqualityWithSeveralPhases) {
  open_fixture("phases_nuclear");
  ASSERT_GT(kv::runc().Nph, 1);
  kedlo::List_Refinable_Params("xl");
  ASSERT_GE(kedlo::refinable_lists().count[1], 1);
  const std::string full = kedlo::Strip(kedlo::refinable_lists().of(kedlo::Family::Atom)[0].view());
  const float* code = kedlo::code_of_name(full);
  // The next line reads through this pointer, so a name without a code has to stop the test here.
  ASSERT_NE(code, nullptr);
  const int32_t p = kedlo::Split_Code(*code).p;
  kv::Refinement_Arrays& a = kv::arrays();
  kv::runc().Nre = 1;
  a.ILI(1) = p;
  // The name short of its last two characters is still contained in the full one, so a "contains"
  // match would find it; with several phases it must come up blank.
  for (const std::string& stored : {full, full.substr(0, full.size() - 2)}) {
    SCOPED_TRACE(stored);
    a.NAMPAR(p) = stored;
    std::string shown;
    // Leaves by Cancel, as the test only looks at which entry the row shows.
    run("click 2\n", [&] {
      res::select_dialog(294);
      const int32_t o = res::get_cell_option(1215, 1, 1);
      shown = o == 1 ? "blank" : "entry";
    });
    EXPECT_EQ(shown, stored == full ? "entry" : "blank");
  }
}

// Linear restraints: the pairs beyond a restraint's count are read-only; OK unchanged keeps
// them; a count of 0 disables the grid.
TEST_F(KedloRestraints, LinearRestraints) {
  open_fixture("phases_nuclear");
  kedlo::List_Refinable_Params("xl");
  const std::string n1 = kedlo::Strip(kedlo::refinable_lists().of(kedlo::Family::Atom)[0].view());
  const int32_t p1 = kedlo::Split_Code(*kedlo::code_of_name(n1)).p;
  kv::Run_Controls& rc = kv::runc();
  rc.NLI = 1;
  kv::Linear_Restraint& lr = rc.Linear_Restraints(1);
  lr.Linear_Set_Name = "Sum1";
  lr.LR_Nterm = 2;
  lr.LR_Obs = 1.0f;
  // Shown as 0.00123, so the comparison of the whole restraint after OK also proves that the
  // untouched cell did not overwrite the model.
  lr.LR_Sig = 0.0012345f;
  lr.LR_Coef(1) = 1.0f, lr.LR_Coef(2) = -2.5f;
  lr.LR_ParNum(1) = p1, lr.LR_ParNum(2) = p1;
  // A copy, because lr refers to the restraint the dialog itself stores into.
  const kv::Linear_Restraint before = lr;
  run("click 1\n", [] {
    res::select_dialog(296);
    EXPECT_EQ(res::get_integer(1371), 1);
    EXPECT_EQ(res::get_cell_text(1427, 1, 1), "Sum1");
    EXPECT_EQ(res::get_cell_state(1427, 7, 1), kit::FieldState::Enabled);
    // With two terms the second pair lies in columns 7 and 8; columns 9 to 24 are the eight pairs
    // past the count.
    for (int32_t col = 9; col <= 24; ++col) EXPECT_EQ(res::get_cell_state(1427, col, 1), kit::FieldState::ReadOnly) <<
        col;
    EXPECT_EQ(res::get_cell_state(1427, 8, 1), kit::FieldState::Enabled);
    EXPECT_EQ(res::get_cell_text(1427, 4, 1), "0.00123");
  });
  EXPECT_EQ(rc.Linear_Restraints(1), before);
  EXPECT_EQ(rc.NLI, 1);
  run("tab 1508 2\nspin 1371 0\nclick 1\n", [] {});
  EXPECT_EQ(rc.NLI, 0);
}

TEST_F(KedloRestraints, MagneticPhaseAndJobWithoutPhases) {
  open_fixture("phases_magnetic");
  ASSERT_TRUE(std::abs(kv::ph(1).Jbt) == 1 || std::abs(kv::ph(1).Jbt) == 5);
  const int32_t mom = kv::ph(1).Mom;
  run("click 1\n", [] {
    res::select_dialog(139);
    EXPECT_FALSE(res::tab_page_enabled(1508, 4));
    EXPECT_TRUE(res::tab_page_enabled(1508, 5));
    res::select_dialog(312);
    EXPECT_EQ(res::get_integer(1258), kv::ph(1).Mom);
    // Without moment restraints there is no first row to compare.
    if (kv::ph(1).Mom > 0) {
      EXPECT_EQ(res::get_cell_text(1261, 2, 1),
                kedlo::Strip(fio::line("(f8.5)", kv::ph(1).Moment_Restraints(1).Mom_Restr_Value)));
    }
  });
  EXPECT_EQ(kv::ph(1).Mom, mom);
  EXPECT_EQ(kv::ph(1).Ang, 0);

  // New asks about unsaved edits first, and no script is playing here to answer the question.
  kedlo::editor().Edited = false;
  kedlo::New_PCR_File();
  ASSERT_EQ(kv::runc().Nph, 0);
  run("click 1\n", [] {
    res::select_dialog(139);
    for (int32_t t = 3; t <= 5; ++t) EXPECT_FALSE(res::tab_page_enabled(1508, t)) << t;
    res::select_dialog(294);
    EXPECT_EQ(res::get_state(1215), kit::FieldState::Disabled);
    res::select_dialog(296);
    EXPECT_EQ(res::get_state(1427), kit::FieldState::Disabled);
  });
  EXPECT_TRUE(boxes().empty());
}

// The phase field: another phase stores the pages of the one shown and shows its own.
TEST_F(KedloRestraints, PhaseFieldChoosesThePhase) {
  open_fixture("phases_nuclear");
  int32_t with = 0;
  // Stops at the first later phase that has distance restraints of its own.
  for (int32_t k = 2; k <= kv::runc().Nph && with == 0; ++k)
    if (kv::ph(k).Dis > 0) with = k;
  ASSERT_GT(with, 0);
  const auto other = distances(with);
  // Phase 1 must start empty, so that the one row found afterwards can only come from the script.
  ASSERT_EQ(kv::ph(1).Dis, 0);
  // The first value is typed on phase 1, then the phase field moves on without an OK between, so
  // 3.25 reaches phase 1 only if the change of phase stores the page. The 2.5 typed next belongs
  // to the other phase and is stored by the final OK.
  run("tab 1508 3\nspin 1256 1\ncell 1320 1,1 \"Ti1\"\ncell 1320 2,1 \"Ti1\"\ncell 1320 3,1 \"( x, y, z)\"\n"
      "cell 1320 6,1 \"3.25\"\ncell 1320 7,1 \"0.5\"\nspin 1507 " + std::to_string(with) + "\n" +
      "cell 1320 6,1 \"2.5\"\nclick 1\n");
  ASSERT_EQ(kv::ph(1).Dis, 1);
  EXPECT_EQ(kv::ph(1).Dist_Restraints(1).Dist_Value, 3.25f);
  EXPECT_EQ(kv::ph(1).Dist_Restraints(1).Dist_Int, 1);
  // The other phase keeps its count and first atom; a page carried over from phase 1 would have
  // left one row there.
  ASSERT_EQ(kv::ph(with).Dis, static_cast<int32_t>(other.size()));
  EXPECT_EQ(kv::ph(with).Dist_Restraints(1).Dist_Value, 2.5f);
  EXPECT_EQ(distances(with)[0].a1, other[0].a1);
}

}  // namespace
