// "Atoms Information" (the nuclear atom page) under scripts, on the nuclear phase of the
// round-trip file: the fill of its three grids, the headings of the term grid, the thermal
// kinds changed both ways, the special form-factor blocks and their records, the count raised
// and lowered with the later phases' atoms intact, the two error messages, the buttons, and
// every round-trip file's nuclear phases confirmed unchanged.
#include "editor/kedlo_ref_atom_list.h"
#include "kit/qt/backend.h"
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kit::FieldState;

constexpr int32_t D = 174, Atoms = 1353, Terms = 1354, Sash = 1355;
constexpr int32_t Red = 0x0000FF, Blue = 0xFF0000, Black = 0x000000;

// Phase 2 of rt_phases_nuclear: O1 isotropic (X, Y coded 11, 21, shared with amplitudes of
// phase 1), Fe1 anisotropic (betas 31, 41, 51; 41 and 51 shared with the phase's scale and a),
// C2 of kind -2 (anisotropic terms once read), N1 form factor, S1 "SASH" of kind 5 (record 1), S2 "SASH" of kind 4
// (record 2, "klj", no coefficients). The phase asks for bond-valence sums.
class KedloRefAtoms : public kedlo_test::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    open_fixture("phases_nuclear");
    first_ = kedlo::atom_list_offset(2);
  }
  void run(const std::string& script, const std::function<void()>& look = {}, int32_t phase = 2) {
    run_page(D, script, [phase] { kedlo::Dialog_RefPhaAtm1(phase); }, look);
  }
  kv::Atom_Record& atom(int32_t i) const { return kv::atom(first_ + i); }
  float& value(int32_t i, int32_t s) const { return kv::params().Atom_Values(first_ + i, s); }
  float& code(int32_t i, int32_t s) const { return kv::params().Atom_Codes(first_ + i, s); }
  int32_t first_ = 0;
};

// The page opens as wide as its atom grid asks (every column, from Label to the thermal
// kind), within the screen, above the window it came from.
TEST_F(KedloRefAtoms, OpensAsWideAsItsGrid) {
  auto& be = kit::qt::Backend::instance();
  run("click 2\n", [&] {
    const auto grid = be.field_look(D, Atoms);
    EXPECT_GE(grid.wanted_width, 13 * 50);
    EXPECT_GE(grid.width, std::min(grid.wanted_width, be.screen_width() - 64));
    EXPECT_NE(be.dialog_parent(D), -1);
  });
}

TEST_F(KedloRefAtoms, FillShowsTheAtomsTheirTermsAndBlocks) {
  run("click 2\n", [&] {
    EXPECT_EQ(res::get_dialog_title(), "Atoms Information: Phase 2");
    EXPECT_EQ(res::get_integer(1356), 6);
    ASSERT_EQ(res::grid_row_count(Atoms), 6);
    EXPECT_EQ(res::get_grid_row_label(Atoms, 1), "Atom #  1");
    EXPECT_EQ(res::get_cell_text(Atoms, 1, 2), "Fe1");
    EXPECT_EQ(res::get_cell_text(Atoms, 2, 2), "FE");
    EXPECT_EQ(res::get_cell_text(Atoms, 3, 1), "0.10000");
    // State colours: X and Y of O1 share their numbers, Z is fixed, Occ fixed.
    EXPECT_EQ(res::get_cell_colour(Atoms, 3, 1), Red);
    EXPECT_TRUE(res::get_cell_check(Atoms, 4, 1));
    EXPECT_EQ(res::get_cell_colour(Atoms, 7, 1), Black);
    EXPECT_FALSE(res::get_cell_check(Atoms, 8, 1));
    // Options of the six kinds 0, 2, -2, 4, 5 and 4.
    std::vector<int32_t> options;
    for (int32_t r = 1; r <= 6; ++r) options.push_back(res::get_cell_option(Atoms, 13, r));
    // C2's kind -2 is turned into anisotropic terms when the job is read.
    EXPECT_EQ(options, (std::vector<int32_t>{1, 2, 2, 3, 0, 3}));
    // The anisotropic atom's B: 0, read-only, box unticked and locked.
    EXPECT_EQ(res::get_cell_text(Atoms, 9, 2), "0.00000");
    EXPECT_EQ(res::get_cell_state(Atoms, 9, 2), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_state(Atoms, 10, 2), FieldState::ReadOnly);
    EXPECT_FALSE(res::get_cell_check(Atoms, 10, 2));
    // Species: editable and shown for bond-valence sums, but not for the record holders.
    EXPECT_EQ(res::get_cell_text(Atoms, 14, 2), "1");
    EXPECT_EQ(res::get_cell_state(Atoms, 14, 2), FieldState::Enabled);
    EXPECT_EQ(res::get_cell_state(Atoms, 14, 6), FieldState::ReadOnly);
    // Terms of Fe1, C2, N1 and S2 under the mixed headings.
    EXPECT_EQ(res::get_state(Terms), FieldState::Enabled);
    ASSERT_EQ(res::grid_row_count(Terms), 4);
    EXPECT_EQ(res::grid_column_count(Terms), 28);
    EXPECT_EQ(res::get_grid_row_label(Terms, 1), "Atom #  2");
    EXPECT_EQ(res::get_grid_row_label(Terms, 4), "Atom #  6");
    EXPECT_EQ(res::get_cell_text(Terms, 1, 1), "0.00100");
    EXPECT_EQ(res::get_cell_colour(Terms, 1, 1), Blue);
    EXPECT_EQ(res::get_cell_colour(Terms, 3, 1), Red);
    EXPECT_EQ(res::get_cell_state(Terms, 13, 1), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_text(Terms, 27, 3), "14.00000");
    // One block, S2's "klj" record without coefficients: no index cell is editable.
    EXPECT_EQ(res::get_state(Sash), FieldState::Enabled);
    ASSERT_EQ(res::grid_row_count(Sash), 3);
    EXPECT_EQ(res::get_grid_row_label(Sash, 1), "Atom #  6");
    EXPECT_EQ(res::get_cell_option(Sash, 1, 1), 2);
    EXPECT_EQ(res::get_cell_text(Sash, 7, 2), "j");
    EXPECT_EQ(res::get_cell_text(Sash, 3, 1), "1.0000");
    EXPECT_EQ(res::get_cell_state(Sash, 6, 2), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_state(Sash, 8, 1), FieldState::ReadOnly);
  });
}

TEST_F(KedloRefAtoms, HeadingsOfTheTermGridFollowTheKinds) {
  auto titles = [](std::initializer_list<int32_t> cols) {
    std::vector<std::string> v;
    for (int32_t c : cols) v.push_back(res::get_grid_column_title(Terms, c));
    return v;
  };
  // Only anisotropic atoms: 14 columns.
  for (int32_t i = 1; i <= 6; ++i) atom(i).N_t = 2;
  run("click 2\n", [&] {
    EXPECT_EQ(res::grid_column_count(Terms), 14);
    EXPECT_EQ(titles({1, 3, 11, 13}), (std::vector<std::string>{"B11", "B22", "B23", " "}));
    EXPECT_EQ(res::get_cell_state(Terms, 13, 1), FieldState::ReadOnly);
  });
  // Only form-factor atoms at the fill; a change to one anisotropic atom rebuilds the mixed
  // headings, all form factors again the two-column numbers.
  for (int32_t i = 1; i <= 6; ++i) atom(i).N_t = 4;
  std::vector<std::string> mixed, form;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged || m->value1 != Atoms) return;
    res::select_dialog(D);
    if (res::get_cell_option(Atoms, 13, 1) == 2 && mixed.empty()) mixed = titles({1, 11, 13, 27});
    if (res::get_cell_option(Atoms, 13, 1) == 3 && !mixed.empty() && form.empty()) form = titles({1, 11, 13, 27});
  };
  res::play_script("cell 1353 13,1 \"Anisotropic\"\ncell 1353 3,1 \"0.1\"\ncell 1353 13,1 \"SpecFormFactor\"\n"
                   "cell 1353 3,1 \"0.1\"\nclick 2\n");
  bool seen_fill = false;
  auto probe = kedlo::dialog_probe();
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d == D && !m && !seen_fill) {
      seen_fill = true;
      res::select_dialog(D);
      EXPECT_EQ(res::grid_column_count(Terms), 28);
      EXPECT_EQ(titles({1, 11, 13, 27}), (std::vector<std::string>{"F1", "F6", "F7", "F14"}));
    }
    probe(d, m);
  };
  kedlo::Dialog_RefPhaAtm1(2);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(seen_fill);
  EXPECT_EQ(mixed, (std::vector<std::string>{"B11/F1", "B23/F6", "F 7", "F14"}));
  EXPECT_EQ(form, (std::vector<std::string>{"F 1", "F 6", "F 7", "F14"}));
}

// Each kind changed into another and back again, stored on OK.
TEST_F(KedloRefAtoms, ThermalKindsBothWays) {
  run("cell 1353 13,1 \"Anisotropic\"\ncell 1353 13,2 \"Isotropic\"\ncell 1353 13,3 \"SpecFormFactor\"\n"
      "cell 1353 13,4 \"BIso -> BAniso\"\nclick 1\n",
      [] {});
  EXPECT_EQ(atom(1).N_t, 2);
  EXPECT_EQ(atom(2).N_t, 0);
  EXPECT_EQ(atom(3).N_t, 4);
  EXPECT_EQ(atom(4).N_t, -2);
  EXPECT_EQ(atom(5).N_t, 5);  // no option: kept with its slots
  EXPECT_FLOAT_EQ(value(5, 13), 0.01f);
  EXPECT_EQ(value(1, kv::AS_Biso), 0.0f);  // turned anisotropic on the page
  EXPECT_EQ(code(1, kv::AS_Biso), 0.0f);
  EXPECT_FLOAT_EQ(value(2, kv::AS_Biso), 0.0f);  // the B it showed as anisotropic
  // Back again: the anisotropic atom that stayed so keeps its isotropic value.
  run("cell 1353 13,1 \"Isotropic\"\ncell 1353 13,2 \"Anisotropic\"\ncell 1353 13,3 \"Isotropic\"\n"
      "cell 1353 13,4 \"SpecFormFactor\"\nclick 1\n");
  EXPECT_EQ(atom(1).N_t, 0);
  EXPECT_EQ(atom(2).N_t, 2);
  EXPECT_EQ(atom(3).N_t, 0);
  EXPECT_EQ(atom(4).N_t, 4);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
}

TEST_F(KedloRefAtoms, ABoxClickShowsTheModelsCodeAndOkStoresIt) {
  std::vector<int32_t> colours;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged) return;
    res::select_dialog(D);
    colours.push_back(res::get_cell_colour(Atoms, 3, 1));
    colours.push_back(res::get_cell_colour(Atoms, 11, 1));
  };
  res::play_script("click 1353 4,1\nclick 1353 4,1\nclick 1353 12,1\nclick 1\n");
  kedlo::Dialog_RefPhaAtm1(2);
  kedlo::dialog_probe() = nullptr;
  ASSERT_GE(colours.size(), 6u);
  EXPECT_EQ(colours[0], Black);                 // X unticked
  EXPECT_EQ(colours[2], Red);                   // ticked again: its shared number
  EXPECT_EQ(colours[colours.size() - 1], Blue);  // Occ ticked: refined
  EXPECT_EQ(code(1, 1), 11.0f);
  EXPECT_EQ(code(1, 5), 1.0f);
}

TEST_F(KedloRefAtoms, CountUpAndDownKeepsTheLaterPhases) {
  const std::string next_label(kv::atom(kedlo::atom_list_offset(3) + 1).Atom_Label.trimmed());
  const float next_x = kv::params().Atom_Values(kedlo::atom_list_offset(3) + 1, 1);
  // One more: an empty row, refused cell by cell at OK (the page closes, earlier rows stored).
  run("spin 1356 7\ncell 1353 1,1 \"O9\"\nclick 1\nanswer 1\n", [] {});
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some cells are undefined (II)"}));
  EXPECT_EQ(kv::ph(2).Nat, 7);
  EXPECT_EQ(atom(1).Atom_Label.trimmed(), "O9");
  EXPECT_EQ(kv::atom(kedlo::atom_list_offset(3) + 1).Atom_Label.trimmed(), next_label);
  EXPECT_EQ(kv::params().Atom_Values(kedlo::atom_list_offset(3) + 1, 1), next_x);
  // The new row labelled, and one fewer deletes the last row.
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged || looked) return;
    looked = true;
    res::select_dialog(D);
    EXPECT_EQ(res::grid_row_count(Atoms), 6);
  };
  res::play_script("spin 1356 6\nclick 1\n");
  kedlo::Dialog_RefPhaAtm1(2);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(kv::ph(2).Nat, 6);
  EXPECT_EQ(kv::atom(kedlo::atom_list_offset(3) + 1).Atom_Label.trimmed(), next_label);
  // The count 0 disables the three grids and stores Nat 0.
  run("spin 1356 0\nclick 1\n");
  EXPECT_EQ(kv::ph(2).Nat, 0);
  EXPECT_EQ(kv::atom(kedlo::atom_list_offset(3) + 1).Atom_Label.trimmed(), next_label);
  run("click 2\n", [] {
    EXPECT_EQ(res::get_integer(1356), 0);
    for (int32_t g : {Atoms, Terms, Sash}) EXPECT_EQ(res::get_state(g), FieldState::Disabled) << g;
  });
}

TEST_F(KedloRefAtoms, RaisedCountRowIsLabelledAndEmpty) {
  run("spin 1356 7\nclick 2\n", [] {});
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::FieldChanged || looked) return;
    looked = true;
    res::select_dialog(D);
    ASSERT_EQ(res::grid_row_count(Atoms), 7);
    EXPECT_EQ(res::get_grid_row_label(Atoms, 7), "Atom #  7");
    EXPECT_EQ(res::get_cell_text(Atoms, 1, 7), "");
    EXPECT_EQ(res::get_cell_text(Atoms, 3, 7), "");
    EXPECT_EQ(res::get_cell_state(Atoms, 14, 7), FieldState::Enabled);
  };
  res::play_script("spin 1356 7\nclick 2\n");
  kedlo::Dialog_RefPhaAtm1(2);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(kv::ph(2).Nat, 6);  // Cancel
}

TEST_F(KedloRefAtoms, SpecialFormFactorBlocksGoToTheirRecords) {
  ASSERT_EQ(kv::model().FF_Object_Count, 2);
  const kv::Harm_Set s1_record = kv::model().Harm_Sets.at(0);
  // N1 becomes a "SASH" atom: a block of its own (a unit matrix, no coefficients), stored in a
  // new record; S2's "klj" block gets two coefficients, its third row has no indices.
  // Blocks in atom order: N1's (rows 1 to 3), then S2's (rows 4 to 6).
  run("cell 1353 2,4 \"SASH\"\ncell 1353 1,4 \"N1\"\n"
      "cell 1355 6,1 \"2\"\ncell 1355 3,1 \"1\"\ncell 1355 8,1 \"1\"\ncell 1355 9,1 \"2\"\ncell 1355 8,2 \"0\"\n"
      "cell 1355 9,2 \"-1\"\ncell 1355 8,3 \"3\"\ncell 1355 9,3 \"4\"\n"
      "cell 1355 6,4 \"2\"\ncell 1355 3,4 \"1\"\ncell 1355 8,4 \"5\"\ncell 1355 9,4 \"6\"\ncell 1355 8,5 \"7\"\n"
      "cell 1355 9,5 \"8\"\nclick 1\n",
      [] {});
  EXPECT_EQ(res::log().of("box").size(), 0u);
  // Read back: the "ylmp" block lists three index rows, the "klj" block two.
  run("click 2\n", [] {
    EXPECT_EQ(res::get_cell_text(Sash, 9, 3), "4");
    EXPECT_EQ(res::get_cell_state(Sash, 9, 3), FieldState::Enabled);
    EXPECT_EQ(res::get_cell_text(Sash, 9, 5), "8");
    EXPECT_EQ(res::get_cell_state(Sash, 8, 6), FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_text(Sash, 7, 3), "m");
    EXPECT_EQ(res::get_cell_text(Sash, 7, 5), "j");
  });
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::model().FF_Object_Count, 3);
  EXPECT_EQ(atom(4).Spc, 3);
  EXPECT_EQ(atom(6).Spc, 2);
  const kv::Harm_Set& s2 = kv::model().Harm_Sets.at(1);
  EXPECT_EQ(s2.N, 2);
  EXPECT_EQ(s2.Terms(1, 1), 5);
  EXPECT_EQ(s2.Terms(2, 2), 8);
  EXPECT_EQ(s2.Terms(3, 1), 0);
  const kv::Harm_Set& n1 = kv::model().Harm_Sets.at(2);
  EXPECT_EQ(n1.Kind.trimmed(), "ylmp");
  EXPECT_EQ(n1.N, 2);
  EXPECT_EQ(n1.Terms(3, 2), 4);
  EXPECT_EQ(n1.Terms(2, 2), -1);
  EXPECT_EQ(n1.Matrix(2, 2), 1.0f);
  // S1 (kind 5) has no block and keeps its record.
  EXPECT_EQ(kv::model().Harm_Sets.at(0).N, s1_record.N);
  EXPECT_EQ(atom(5).Spc, 1);
}

TEST_F(KedloRefAtoms, BlockErrorsAndTheRecordLimit) {
  // "N. Coeff." takes 0 to 12; a block that does not read stops the blocks, the atoms are
  // stored and the page closes.
  run("cell 1353 1,1 \"Ox\"\ncell 1355 6,1 \"13\"\nclick 1\nanswer 1\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some cells are undefined (III)"}));
  EXPECT_EQ(atom(1).Atom_Label.trimmed(), "Ox");
  EXPECT_EQ(kv::model().Harm_Sets.at(1).N, 0);
  // A new "SASH" atom when all 50 records are taken: refused, the page stays open.
  kv::model().FF_Object_Count = kv::N_FF_OBJECTS;
  run("cell 1353 2,4 \"SASH\"\ncell 1353 1,4 \"N1\"\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes().back(), "Error Message | At most 50 special form-factor records in all phases");
  EXPECT_EQ(atom(4).Typ.trimmed(), "N");
}

TEST_F(KedloRefAtoms, RefineAndFixButtons) {
  std::vector<bool> after;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != D || !m || m->kind != kit::MsgKind::PushButton) return;
    res::select_dialog(D);
    after.clear();
    for (int32_t r : {1, 2, 4}) after.push_back(res::get_cell_check(Atoms, 10, r));  // B boxes
    after.push_back(res::get_cell_check(Atoms, 4, 3));                               // X of C2
    after.push_back(res::get_cell_check(Terms, 2, 3));                               // F1 of N1
  };
  struct Step {
    const char* button;
    std::vector<bool> boxes;
  };
  for (const Step& s : {Step{"1509", {true, false, false, false, false}},
                        Step{"1269", {false, false, false, true, false}},
                        Step{"1510", {false, false, false, false, true}}}) {
    res::play_script(std::string("click 1343\nclick ") + s.button + "\nclick 2\n");
    kedlo::Dialog_RefPhaAtm1(2);
    EXPECT_EQ(after, s.boxes) << s.button;
  }
  kedlo::dialog_probe() = nullptr;
  // Nothing stored by the buttons alone.
  EXPECT_EQ(code(1, 1), 11.0f);
}

TEST_F(KedloRefAtoms, SpeciesOnlyWithBondValenceSums) {
  kv::ph(2).Bvs_Flag = "";
  run("click 1\n", [] { EXPECT_EQ(res::get_cell_state(Atoms, 14, 2), FieldState::ReadOnly); });
  EXPECT_EQ(atom(2).Spc, 1);
  kv::ph(2).Bvs_Flag = "BVS";
  run("cell 1353 14,2 \"3\"\nclick 1\n");
  EXPECT_EQ(atom(2).Spc, 3);
}

TEST_F(KedloRefAtoms, RoundTripFilesConfirmedUnchanged) {
  expect_round_trips([&](const std::string&) {
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) {
      const int32_t j = std::abs(kv::ph(p).Jbt);
      if (j != 0 && j != 2) continue;
      run("click 1\n", {}, p);
    }
  });
}

}  // namespace
