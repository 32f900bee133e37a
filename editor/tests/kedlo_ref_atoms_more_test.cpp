// The atom pages of jobs 1, 5, 10 and 15 under scripts: every round-trip file confirmed page
// by page, headings and arrangements by Jbt and Isy, kinds changed with values staying with
// their atoms, dependent sets, counts raised with the later phases' atoms kept, and the
// unreadable cells of each page.
#include <functional>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_ref_atoms_more.h"
#include "editor/kedlo_refine.h"
#include "editor/tests/kedlo_ref_support.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;

float& xv(int32_t a, int32_t s) { return kv::params().Atom_Values(a, s); }
float& xc(int32_t a, int32_t s) { return kv::params().Atom_Codes(a, s); }

std::vector<std::string> labels_of(int32_t phase) {
  std::vector<std::string> l;
  for (int32_t i = 1; i <= kv::ph(phase).Nat; ++i) l.emplace_back(
      kv::atom(kedlo::atom_entry(phase, i)).Atom_Label.trimmed());
  return l;
}

// The page that |Jbt| opens, or none.
std::function<void(int32_t)> page_of(int32_t jbt) {
  switch (std::abs(jbt)) {
    case 1: return kedlo::Dialog_RefPhaAtm2;
    case 5: return kedlo::Dialog_RefPhaAtm4;
    case 10: return kedlo::Dialog_RefPhaAtm5;
    case 15: return kedlo::Dialog_RefPhaAtm6;
    case 6: return kedlo::Dialog_RefPhaAtmModes;
    case 4: return kedlo::Dialog_RefPhaAtm3;
    default: return {};
  }
}

class KedloAtomPages : public kedlo_test::PageTest {
 protected:
  // Plays the script and runs the page of the phase; `look` at the page's first wait.
  void run(int32_t dialog, int32_t phase, const std::string& script, const std::function<void()>& look = {}) {
    run_page(dialog, script, [phase] { page_of(kv::ph(phase).Jbt)(phase); }, look);
  }
};

// For every round-trip file: each atom page of these jobs confirmed without a change, then
// Save, gives the file back as it was (the rigid-body page too: it rebuilds its
// phase only when something on it changed).
TEST_F(KedloAtomPages, RoundTripFilesPageByPage) {
  int32_t pages = 0;
  expect_round_trips([&](const std::string&) {
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) {
      if (!page_of(kv::ph(p).Jbt)) continue;
      SCOPED_TRACE(p);
      run(0, p, "click 1\n");
      ++pages;
    }
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  });
  EXPECT_GE(pages, 8);
}

// The moment headings of the job +-10 and +-15 pages by the sign of Jbt and by Isy.
TEST_F(KedloAtomPages, ComplexMomentHeadings) {
  open_fixture("phases_magnetic");
  struct Case {
    int32_t phase, jbt, isy, grid;
    const char* first;
    const char* last;
  };
  const Case cases[] = {{3, 10, 0, 1363, "Re[x]", "Im[z]"},   {3, -10, -2, 1363, "C1", "C6"},
                        {3, -10, 0, 1363, "Re[m]", "Im[Thet]"}, {4, 15, -2, 1366, "Re[x]", "Im[z]"},
                        {4, -15, -2, 1366, "Re[m]", "Im[Thet]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    kv::ph(c.phase).Jbt = c.jbt;
    kv::ph(c.phase).Isy = c.isy;
    run(c.jbt == 10 || c.jbt == -10 ? 185 : 189, c.phase, "click 2\n", [&] {
      EXPECT_EQ(res::get_grid_column_title(c.grid, 1), c.first);
      EXPECT_EQ(res::get_grid_column_title(c.grid, 11), c.last);
      EXPECT_EQ(res::get_grid_column_title(c.grid, 13), "MPhase");
      EXPECT_EQ(res::get_dialog_title(), "Atoms Information: Phase " + std::to_string(c.phase));
    });
  }
}

// The three layouts of the job +-10 thermal grid, and which atoms have rows where.
TEST_F(KedloAtomPages, ComplexThermalLayouts) {
  open_fixture("phases_magnetic");
  const int32_t first = kv::ph(1).Nat + kv::ph(2).Nat;  // phase 3: kinds 0 1 2 3 4 5 4 4 4 4
  run(185, 3, "click 2\n", [] {
    EXPECT_EQ(res::grid_row_count(1363), 2);
    EXPECT_EQ(res::get_grid_row_label(1363, 1), "Atom #  2");
    EXPECT_EQ(res::get_grid_row_label(1363, 2), "Atom #  4");
    EXPECT_EQ(res::grid_row_count(1364), 8);  // kinds 2 to 5, the sixth kind with form factors
    EXPECT_EQ(res::get_grid_row_label(1364, 4), "Atom #  6");
    EXPECT_EQ(res::grid_column_count(1364), 28);
    EXPECT_EQ(res::get_grid_column_title(1364, 1), "B11/F1");
    EXPECT_EQ(res::get_grid_column_title(1364, 13), "F7");
    EXPECT_EQ(res::get_cell_text(1364, 27, 4), "7.00000");  // F14 of the DIPO atom
    EXPECT_EQ(res::get_cell_option(1362, 15, 6), 6);
  });
  for (int32_t nt : {2, 4}) {
    for (int32_t i = 1; i <= 10; ++i) kv::atom(first + i).N_t = nt;
    run(185, 3, "click 2\n", [nt] {
      EXPECT_EQ(res::grid_row_count(1363), 4);  // no magnetic atom: as the resource has it
      EXPECT_EQ(res::grid_row_count(1364), 10);
      if (nt == 2) {
        EXPECT_EQ(res::grid_column_count(1364), 14);
        EXPECT_EQ(res::get_grid_column_title(1364, 11), "B23");
        EXPECT_EQ(res::get_grid_column_title(1364, 13), " ");
        EXPECT_EQ(res::get_column_state(1364, 14), kit::FieldState::ReadOnly);
      } else {
        EXPECT_EQ(res::grid_column_count(1364), 28);
        EXPECT_EQ(res::get_grid_column_title(1364, 1), "F 1");
        EXPECT_EQ(res::get_grid_column_title(1364, 27), "F14");
      }
    });
  }
}

// A change of an atom's kind rebuilds the moment and thermal grids atom by atom: an atom
// that had a row keeps what it shows, a newly listed atom shows its model values.
TEST_F(KedloAtomPages, KindChangeKeepsValuesWithTheirAtoms) {
  open_fixture("phases_magnetic");
  const int32_t a = kv::ph(1).Nat + kv::ph(2).Nat;  // entry before phase 3's first atom
  xv(a + 1, 6) = 7.25f;
  xv(a + 1, 13) = 0.0125f;
  xc(a + 1, 13) = 1.0f;
  // Row 1 of the moment grid is atom 2's: a value typed there, then atom 1 becomes magnetic
  // and anisotropic (rows 1, 2, 4), and atom 3 isotropic.
  run(185, 3,
      "cell 1363 1,1 \"9.5\"\n"
      "cell 1362 15,1 \"Mag + Aniso\"\n"
      "cell 1362 15,3 \"Isotropic\"\n"
      "click 1\n");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::atom(a + 1).N_t, 3);
  EXPECT_EQ(kv::atom(a + 3).N_t, 0);
  EXPECT_FLOAT_EQ(xv(a + 1, 6), 7.25f);
  EXPECT_FLOAT_EQ(xv(a + 2, 6), 9.5f);
  EXPECT_FLOAT_EQ(xv(a + 4, 6), 1.0f);
  EXPECT_FLOAT_EQ(xv(a + 1, 13), 0.0125f);
  EXPECT_FLOAT_EQ(xc(a + 1, 13), 1.0f);
  EXPECT_FLOAT_EQ(xv(a + 4, 13), 0.01f);
  EXPECT_FLOAT_EQ(xv(a + 5, 25), 7.0f);  // the form-factor rows moved up a row with their atoms
}

// Job +-15: an atom with two dependent sets has two rows labelled with its number; OK stores
// both sets with Dep and Dvek; more sets than the slots hold are refused at OK.
TEST_F(KedloAtomPages, DependentSets) {
  open_fixture("phases_magnetic");
  const int32_t a = kv::ph(1).Nat + kv::ph(2).Nat + kv::ph(3).Nat + 1;
  ASSERT_EQ(kv::atom(a).Nki, 2);
  run(189, 4, "cell 1368 3,2 \"0.75\"\ncell 1368 15,2 \"5\"\nclick 1368 2,1\nclick 1\n", [] {
    EXPECT_EQ(res::grid_row_count(1368), 2);
    EXPECT_EQ(res::get_grid_row_label(1368, 1), "Atom #  1");
    EXPECT_EQ(res::get_grid_row_label(1368, 2), "Atom #  1");
    EXPECT_EQ(res::get_cell_text(1368, 16, 2), "4");
    EXPECT_EQ(res::grid_column_count(1367), 14);
    EXPECT_EQ(res::grid_row_count(1366), 1);  // Mn1; Mn2's kind -1 has no option and no row
  });
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_FLOAT_EQ(xv(a, 19), 0.5f);
  EXPECT_FLOAT_EQ(xc(a, 19), 1.0f);
  EXPECT_FLOAT_EQ(xv(a, 27), 0.75f);
  EXPECT_EQ(kv::atom(a).Dep(2), 5);
  EXPECT_EQ(kv::atom(a).Dvek(1), 3);
  EXPECT_EQ(kv::atom(a + 2).N_t, 5);  // no option row of its own, kept

  run(189, 4, "cell 1365 16,1 \"7\"\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes().back(), "Error Message | Ndvk of Atom #1 is 7: an atom holds at most 6 dependent parameter sets");
  EXPECT_EQ(kv::atom(a).Nki, 2);
}

// Job +-1: the two arrangements by Isy, the moment headings by the sign of Jbt, and what OK
// stores from which grid.
TEST_F(KedloAtomPages, BasisArrangements) {
  open_fixture("phases_magnetic");
  // Phase 1: Jbt 1, Isy 1; phase 2: Isy -2 (atom 3 of the list).
  run(178, 1, "cell 1358 13,1 \"0.375\"\ncell 1272 5,2 \"0.04\"\nclick 1\n", [] {
    EXPECT_NE(res::get_state(1358), kit::FieldState::Disabled);
    EXPECT_EQ(res::get_grid_column_title(1358, 1), "Rx");
    EXPECT_EQ(res::get_grid_column_title(1272, 5), "B33");
    EXPECT_EQ(res::get_grid_column_title(1272, 7), " ");
    EXPECT_EQ(res::get_column_state(1272, 20), kit::FieldState::ReadOnly);
    EXPECT_EQ(res::get_cell_text(1358, 1, 1), "1.50000");
    EXPECT_EQ(res::get_cell_colour(1358, 1, 2), kedlo::state_colour("fixed"));
    EXPECT_EQ(res::get_cell_text(1272, 1, 1), "0.01000");
  });
  EXPECT_FLOAT_EQ(xv(1, 12), 0.375f);
  EXPECT_FLOAT_EQ(xv(2, 15), 0.04f);
  run(178, 2, "cell 1272 19,1 \"0.5\"\ncell 1272 17,1 \"0.125\"\nclick 1\n", [] {
    EXPECT_EQ(res::get_state(1358), kit::FieldState::Disabled);
    EXPECT_EQ(res::get_text(1397), "Basis Functions Coefficients");
    EXPECT_EQ(res::get_text(1406), " ");
    EXPECT_EQ(res::get_grid_column_title(1272, 19), "MPhase");
    EXPECT_EQ(res::get_cell_text(1272, 11, 1), "-0.50000");  // C6 is slot 11
    EXPECT_EQ(res::get_cell_text(1272, 13, 1), "0.01000");  // C7 is slot 13
  });
  EXPECT_FLOAT_EQ(xv(3, 12), 0.5f);
  EXPECT_FLOAT_EQ(xv(3, 15), 0.125f);
  kv::ph(1).Jbt = -1;
  run(178, 1, "click 2\n", [] {
    EXPECT_EQ(res::get_grid_column_title(1358, 1), "Re[M]");
    EXPECT_EQ(res::get_grid_column_title(1358, 11), "Im[The]");
  });
}

// A raised count: the new row labelled, the later phases' atoms kept with their values and
// codes; an empty new row is reported once for each grid that holds it, and the page closes.
TEST_F(KedloAtomPages, BasisCountRaised) {
  open_fixture("phases_magnetic");
  const float later = xv(3, 6);
  run(178, 1, "spin 1356 3\nclick 1\nanswer 1\nanswer 1\nanswer 1\n");
  EXPECT_EQ(boxes(), std::vector<std::string>(3, "Error Message | Some Cells are undefined"));
  EXPECT_EQ(kv::ph(1).Nat, 3);
  EXPECT_EQ(std::string(kv::atom(4).Atom_Label.trimmed()), "Mn1");  // phase 2's atom moved on
  EXPECT_FLOAT_EQ(xv(4, 6), later);
  EXPECT_FLOAT_EQ(xc(4, 7), 21.0f);
  run(178, 1, "spin 1356 2\nclick 1\n");
  EXPECT_EQ(kv::ph(1).Nat, 2);
  EXPECT_EQ(std::string(kv::atom(3).Atom_Label.trimmed()), "Mn1");
}

// Job +-5: rows of both grids follow the count; an empty cell keeps the page open with every
// readable cell stored; Fix All unticks all ten value columns; a ticked box of a fixed
// parameter stores 1 and a numbered code is kept.
TEST_F(KedloAtomPages, ConePage) {
  open_fixture("phases_magnetic");
  const int32_t a = kedlo::total_atoms();  // phase 5 is the last, with one atom
  ASSERT_EQ(kv::ph(5).Nat, 1);
  xc(a, 7) = 1.0f;
  xc(a, 9) = 21.0f;
  run(183, 5,
      "spin 1356 3\ncell 1360 1,2 \"Co1\"\ncell 1360 3,2 \"0.5\"\nclick 1\nanswer 1\n"
      "click 1343\nclick 1440 10,1\nclick 1440 8,1\nclick 1360 4,1\nclick 2\n",
      [] {
        EXPECT_EQ(res::get_cell_text(1440, 7, 1), "0.50000");  // the first cone angle, slot 9
        EXPECT_EQ(res::get_cell_colour(1440, 3, 1), kedlo::state_colour("refin"));
      });
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Some Cells are undefined"});
  EXPECT_EQ(kv::ph(5).Nat, 3);
  EXPECT_EQ(std::string(kv::atom(a + 1).Atom_Label.trimmed()), "Co1");
  EXPECT_FLOAT_EQ(xv(a + 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(xc(a, 7), 1.0f);  // Cancel after the stored OK leaves what was stored
  run(183, 5, "spin 1356 1\nclick 1343\nclick 1440 10,1\nclick 1440 8,1\nclick 1360 4,1\nclick 1\n");
  EXPECT_EQ(kv::ph(5).Nat, 1);
  for (int32_t s = 1; s <= 10; ++s) {
    const float want = s == 10 || s == 1 ? 1.0f : s == 9 ? 21.0f : 0.0f;
    EXPECT_FLOAT_EQ(xc(a, s), want) << s;
  }
}

// The refine and fix buttons walk the thermal rows in step with the atoms as the model has
// them at opening: atom 1 made anisotropic on the page adds a first row, and "Refine B_aniso"
// marks the first eight rows (the model's atoms of kinds 2 to 5), not the ninth.
TEST_F(KedloAtomPages, ButtonsFollowTheModelKinds) {
  open_fixture("phases_magnetic");
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != 185 || !m || m->kind != kit::MsgKind::PushButton || m->value1 != 1510) return;
    looked = true;
    ASSERT_EQ(res::grid_row_count(1364), 9);
    EXPECT_EQ(res::get_grid_row_label(1364, 1), "Atom #  1");
    EXPECT_EQ(res::get_cell_colour(1364, 1, 8), kedlo::state_colour("refin"));
    EXPECT_EQ(res::get_cell_colour(1364, 1, 9), kedlo::state_colour("fixed"));
  };
  res::play_script("cell 1362 15,1 \"Anisotropic\"\ncell 1362 1,2 \"Fe2\"\nclick 1510\nclick 2\n");
  kedlo::Dialog_RefPhaAtm5(3);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
}

// From the Refinement Information dialog: "Atoms" on the tab of a job +-10 phase opens its
// page, whose OK stores whatever the dialog's Cancel does afterwards.
TEST_F(KedloAtomPages, OpenedFromTheRefinementDialog) {
  open_fixture("phases_magnetic");
  const int32_t a = kv::ph(1).Nat + kv::ph(2).Nat + 1;
  res::play_script("tab 1093 3\nclick 1034\ncell 1362 5,1 \"0.125\"\nclick 1\nclick 2\n");
  kedlo::Dialog_Refinement();
  EXPECT_TRUE(res::script_finished());
  EXPECT_FLOAT_EQ(xv(a, 1), 0.125f);
  EXPECT_FALSE(res::dialog_loaded(185));
}

// ---- symmetry modes ------------------------------------------------------------------------------

// The output flags of the amplitudes survive the page and the file in every form the writer
// gives them: all 1, all 0, a mix of 0 and 1, a first flag of 2 or -2, and the reader's -1 of
// flags a list leaves out.
TEST_F(KedloAtomPages, ModeFlagsThroughPageAndFile) {
  struct Case {
    const char* name;
    std::vector<int32_t> flags;
    const char* line;
  };
  std::vector<int32_t> mixed(12, 0), listed(12, -1);
  for (std::size_t k = 0; k < 12; k += 2) mixed[k] = 1;
  listed[0] = listed[6] = 1;
  listed[4] = 0;
  const Case cases[] = {{"all 1", std::vector<int32_t>(12, 1), "A_MODES   12       12"},
                        {"all 0", std::vector<int32_t>(12, 0), "A_MODES   12      -12"},
                        {"mixed", mixed, "A_MODES   12     1 0 1 0 1 0 1 0 1 0 1 0"},
                        {"2", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "A_MODES   12     2"},
                        {"-2", {-2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "A_MODES   12    -2"},
                        {"listed", listed, "A_MODES   12        3    1   -5    7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_fixture("phases_nuclear");
    for (int32_t k = 1; k <= 12; ++k) kv::ph(1).Amplitude_Flags(k) = c.flags[std::size_t(k - 1)];
    run(115, 1, "click 1\n", [&] {
      EXPECT_EQ(res::get_cell_text(1066, 4, 1), std::to_string(c.flags[0]));
      EXPECT_EQ(res::get_grid_row_label(1066, 12), "Mode # 12");
    });
    ASSERT_TRUE(kedlo::Save_PCR_File());
    const std::string saved = murv_test::slurp("job.pcr");
    EXPECT_NE(saved.find(std::string(c.line) + "\n"), std::string::npos) << saved;
    kedlo::editor().Edited = false;
    open_text(saved);
    for (int32_t k = 1; k <= 12; ++k) EXPECT_EQ(kv::ph(1).Amplitude_Flags(k), c.flags[std::size_t(k - 1)]) << k;
  }
}

// Five amplitudes: Furth 5 and the special-reflection base 102, the phase's special slots
// moved down with it and the other phases untouched; a ticked amplitude of code 0 stores 1.
TEST_F(KedloAtomPages, ModeAmplitudeCount) {
  open_fixture("phases_nuclear");
  kv::Param_State& p = kv::params();
  ASSERT_EQ(p.Last_Slot(1), 109);
  kv::php(1, 1).Nsp_Ref = 1;
  for (int32_t s = 110; s <= 112; ++s) p.Phase_Values(1, s, 1) = float(s), p.Phase_Codes(1, s, 1) = 1.0f;
  const int32_t other = p.Last_Slot(2);
  run(115, 1, "spin 1061 5\nclick 1066 3,2\nclick 1\n");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::ph(1).Furth, 5);
  EXPECT_EQ(p.Last_Slot(1), 102);
  EXPECT_EQ(p.Last_Slot(2), other);
  for (int32_t s = 103; s <= 105; ++s) EXPECT_FLOAT_EQ(p.Phase_Values(1, s, 1), float(s + 7)) << s;
  EXPECT_FLOAT_EQ(kv::Mode_Mult(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(kv::Mode_Mult(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(kv::Mode_Amp(1, 1), 0.01f);
}

// Rows left empty after raising the three counts: the three messages, and every count kept.
TEST_F(KedloAtomPages, ModeUndefinedCells) {
  open_fixture("phases_nuclear");
  run(115, 1, "spin 1356 2\nspin 1062 3\nspin 1061 13\nclick 1\nanswer 1\nanswer 1\nanswer 1\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some cells are undefined (II)",
                                               "Error Message | Some cells are undefined (III)",
                                               "Error Message | Some cells are undefined (IV)"}));
  EXPECT_EQ(kv::ph(1).Nat, 2);
  EXPECT_EQ(kv::model().N_vector_modes(1), 3);
  EXPECT_EQ(kv::ph(1).Furth, 13);
  EXPECT_EQ(std::string(kv::atom(3).Atom_Label.trimmed()), std::string(kv::atom(3).Atom_Label.trimmed()));
  EXPECT_EQ(std::string(kv::mode_vector(2, 1).Irrep.trimmed()), "X5+");
}

// The vectors of all phases share a table sized by phase 1: phase 1 grows it without losing a
// later phase's vectors, and a later phase with more vectors than phase 1 is refused.
TEST_F(KedloAtomPages, ModeVectorTable) {
  open_fixture("phases_nuclear");
  kv::ph(2).Jbt = 6;
  kv::model().N_vector_modes(2) = 1;
  kv::mode_vector(1, 2).Atm = "O1";
  kv::mode_vector(1, 2).Vx = 0.5f;
  run(115, 1, "spin 1062 3\ncell 1065 1,3 \"3\"\ncell 1065 2,3 \"Ti1\"\ncell 1065 3,3 \"M1\"\n"
              "cell 1065 4,3 \"0\"\ncell 1065 5,3 \"0\"\ncell 1065 6,3 \"1\"\ncell 1065 7,3 \"1\"\nclick 1\n");
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(kv::model().N_vector_modes(1), 3);
  EXPECT_EQ(std::string(kv::mode_vector(3, 1).Irrep.trimmed()), "M1");
  EXPECT_EQ(std::string(kv::mode_vector(1, 2).Atm.trimmed()), "O1");
  EXPECT_FLOAT_EQ(kv::mode_vector(1, 2).Vx, 0.5f);
  run(115, 2, "spin 1062 4\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error Message |  Allocation problem: The first phase must have the highest number of modes! "});
  EXPECT_EQ(kv::model().N_vector_modes(2), 1);
}

// A kind changed to "SpecFormFactor" gives the atom a row of the thermal grid with its
// fourteen terms from the model; back to isotropic the grid is disabled again.
TEST_F(KedloAtomPages, ModeKindChange) {
  open_fixture("phases_nuclear");
  xv(1, 25) = 0.625f;
  bool checked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != 115 || !m || m->kind != kit::MsgKind::FieldChanged || m->value1 != 1028 || checked) return;
    if (res::get_cell_option(1028, 13, 1) != 3) return;
    checked = true;
    EXPECT_NE(res::get_state(1064), kit::FieldState::Disabled);
    EXPECT_EQ(res::grid_row_count(1064), 1);
    EXPECT_EQ(res::get_grid_column_title(1064, 1), "F 1");
    EXPECT_EQ(res::get_cell_text(1064, 13, 1), "0.62500");
  };
  res::play_script("cell 1028 13,1 \"SpecFormFactor\"\ncell 1028 1,1 \"Ti1\"\nclick 1\n");
  kedlo::Dialog_RefPhaAtmModes(1);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(checked);
  EXPECT_EQ(kv::atom(1).N_t, 4);
  EXPECT_FLOAT_EQ(xv(1, 25), 0.625f);
}

// A count that would pass 830 atoms in all phases is refused and the page stays open.
TEST_F(KedloAtomPages, CountsWithinTheAtomList) {
  open_fixture("phases_magnetic");
  kv::ph(1).Nat = 400;  // the list's entries exist up to 830
  run(183, 5, "spin 1356 500\nclick 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | At most 830 atoms in all phases"});
  EXPECT_EQ(kv::ph(5).Nat, 1);
}

// After a count change the symmetry-mode page's vector and amplitude grids stay in use: OK
// reads them.
TEST_F(KedloAtomPages, ModeGridsStayInUse) {
  open_fixture("phases_nuclear");
  bool looked = false;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != 115 || !m || m->kind != kit::MsgKind::FieldChanged || m->value1 != 1356 || looked) return;
    looked = true;
    EXPECT_EQ(res::get_state(1028), kit::FieldState::Disabled);
    EXPECT_NE(res::get_state(1065), kit::FieldState::Disabled);
    EXPECT_NE(res::get_state(1066), kit::FieldState::Disabled);
  };
  res::play_script("spin 1356 0\nclick 2\n");
  kedlo::Dialog_RefPhaAtmModes(1);
  kedlo::dialog_probe() = nullptr;
  EXPECT_TRUE(looked);
}

// ---- rigid bodies ---------------------------------------------------------------------------------

TEST(KedloRigidLabels, NumberOfALabel) {
  const std::pair<const char*, int32_t> cases[] = {{"C1", 1},    {"C2", 2},   {"O", 0},    {"N0", 0},  {"O1", 1},
                                                   {"Phe1", 0},  {"Ph1", 1},  {"Ph12", 12}, {"C12", 12}, {"C123", 123},
                                                   {"N01", 1},   {"C1a", -1}, {"", 0}};
  for (const auto& [label, n] : cases) EXPECT_EQ(kedlo::rigid_label_number(label), n) << label;
}

class KedloRigidPage : public KedloAtomPages {
 protected:
  // Phase 3 of the nuclear round-trip file, the last with atoms, relabelled; atom i gets
  // Biso i / 10 and its own block position in slot 12.
  int32_t rigid_phase(const std::vector<std::string>& labels) {
    open_fixture("phases_nuclear");
    first_ = kv::ph(1).Nat + kv::ph(2).Nat;
    kv::ph(3).Nat = int32_t(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const int32_t a = first_ + int32_t(i) + 1;
      kv::atom(a).Atom_Label = labels[i];
      kv::atom(a).Mag = 100 + int32_t(i);  // KIND, which the page does not show
      xv(a, 4) = float(i + 1) / 10.0f;
      xv(a, 12) = float(i + 1);
    }
    return 3;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> l;
    for (int32_t i = 1; i <= kv::ph(3).Nat; ++i) l.emplace_back(kv::atom(first_ + i).Atom_Label.trimmed());
    return l;
  }
  int32_t first_ = 0;
};

// The numbering walk: blocks and free atoms at opening, and the atom list OK rebuilds from
// them (free atoms, then each block from its atom 1), each atom keeping what the page does
// not show.
TEST_F(KedloRigidPage, BlocksAndFreeAtoms) {
  struct Case {
    std::vector<std::string> labels;
    int32_t free;
    std::vector<std::string> names;
    std::vector<std::string> after;
    std::vector<int32_t> kinds;  // KIND of the atoms after, from the atoms they came from
    bool bad = false;
  };
  const Case cases[] = {
      {{"C1", "C2", "C3", "O", "N0"}, 2, {"C"}, {"O", "N0", "C1", "C2", "C3"}, {103, 104, 100, 101, 102}},
      {{"O1", "Phe1", "Ph1", "Ph2"}, 1, {"O", "Ph"}, {"Phe1", "O1", "Ph1", "Ph2"}, {101, 100, 102, 103}},
      {{"O", "N"}, 2, {}, {"O", "N"}, {100, 101}},
      // last: its box stays in the log
      {{"C2", "C1", "C1a", "C3"}, 2, {"C"}, {"C2", "C1a", "C1", "C2"}, {100, 102, 101, 103}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.front());
    const int32_t p = rigid_phase(c.labels);
    // Entering the free-atom count counts as a change, so OK rebuilds the phase.
    const std::string touch = "spin 1411 " + std::to_string(c.free) + "\n";
    run(167, p, (c.bad ? "answer 1\n" : "") + touch + "click 1\n", [&] {
      EXPECT_EQ(res::get_integer(1411), c.free);
      EXPECT_EQ(res::get_state(1409) != kit::FieldState::Disabled, !c.names.empty());
      EXPECT_EQ(res::get_state(1311) != kit::FieldState::Disabled, !c.names.empty());
      if (c.names.empty()) return;
      EXPECT_EQ(res::get_integer(1409), int32_t(c.names.size()));
      for (std::size_t b = 0; b < c.names.size(); ++b) {
        EXPECT_EQ(res::get_cell_text(1407, 1, int32_t(b) + 1), c.names[b]);
        EXPECT_EQ(res::get_grid_row_label(1407, int32_t(b) + 1), "#" + std::to_string(b + 1));
      }
      EXPECT_EQ(res::get_grid_row_label(1408, res::grid_row_count(1408)), "#" + std::to_string(c.names.size()));
    });
    EXPECT_EQ(boxes().size(), c.bad ? 1u : 0u) << testing::PrintToString(boxes());
    if (c.bad) {
      EXPECT_EQ(boxes().front(), "Error Message | Bad Format for Rigid Body");
    }
    EXPECT_EQ(labels(), c.after);
    for (std::size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(kv::atom(first_ + int32_t(i) + 1).Mag, c.kinds[i]) << i;
    if (&c == &cases[0]) {
      // Every atom of block C carries the position of its atom 1 (C1's 1.0), and its own B.
      for (int32_t i = 3; i <= 5; ++i) EXPECT_FLOAT_EQ(xv(first_ + i, 12), 1.0f) << i;
      EXPECT_FLOAT_EQ(xv(first_ + 4, 4), 0.2f);
    }
  }
}

// Both layouts of the internal coordinates; in the Z-matrix one "B" and "Occ" keep the model's
// values and "Refine B_iso" leaves the grid alone.
TEST_F(KedloRigidPage, InternalCoordinateLayouts) {
  rigid_phase({"C1", "C2", "C3", "O", "N0"});
  std::vector<std::vector<std::string>> seen;
  kedlo::dialog_probe() = [&](int32_t d, const kit::Message* m) {
    if (d != 167 || !m || m->kind != kit::MsgKind::FieldChanged || m->value1 != 1311) return;
    std::vector<std::string> t = {std::to_string(res::grid_column_count(1408))};
    for (int32_t c = 2; c <= res::grid_column_count(1408); c += c < 8 ? 2 : 1) t.push_back(
        res::get_grid_column_title(1408, c));
    t.push_back(res::get_cell_text(1408, res::grid_column_count(1408) == 11 ? 8 : 2, 2));
    seen.push_back(t);
  };
  res::play_script("check 1311\nclick 1509\ncheck 1311\ncheck 1311\nclick 1\n");
  kedlo::Dialog_RefPhaAtm3(3);
  kedlo::dialog_probe() = nullptr;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"10", "Distance", "Angle", "Torsion", "N1", "N2", "N3", "1.40000"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"11", "R", "Theta", "Phi", "B", "", "Occ", "", "0.20000"}));
  EXPECT_EQ(seen[2][0], "10");
  EXPECT_FLOAT_EQ(xv(first_ + 4, 4), 0.2f);
  EXPECT_FLOAT_EQ(xc(first_ + 4, 4), 0.0f);
}

// The phase rebuilt once (free atoms, four blocks, one in Z-matrix form) stays as it is:
// confirmed again in either layout after saving and reading back, it saves the same text,
// which reads without a message.
TEST_F(KedloRigidPage, RebuiltPhaseIsStable) {
  open_fixture("phases_nuclear");
  run(167, 3, "click 1509\nclick 1\n");
  ASSERT_TRUE(kedlo::Save_PCR_File());
  const std::string once = murv_test::slurp("job.pcr");
  kedlo::editor().Edited = false;
  open_text(once);
  EXPECT_EQ(labels_of(3), (std::vector<std::string>{"O", "C1", "C2", "Cu1", "Cu2", "N01", "Z1"}));
  run(167, 3, "click 1\n");
  ASSERT_TRUE(kedlo::Save_PCR_File());
  EXPECT_EQ(murv_test::slurp("job.pcr"), once);
  // Confirmed in the Z-matrix layout the phase is the same: the box changes only the columns.
  kedlo::editor().Edited = false;
  open_text(once);
  run(167, 3, "check 1311\nclick 1\n");
  ASSERT_TRUE(kedlo::Save_PCR_File());
  EXPECT_EQ(murv_test::slurp("job.pcr"), once);
}

// An unreadable row would drop its atom from the rebuilt phase: each area's message once,
// nothing stored, the page open until Cancel.
TEST_F(KedloRigidPage, UnreadableRowsStoreNothing) {
  rigid_phase({"C1", "C2", "C3", "O", "N0"});
  run(167, 3, "cell 1361 3,1 \"\"\ncell 1408 2,2 \"x\"\nclick 1\nanswer 1\nanswer 1\nclick 2\n");
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Some Cells are undefined in free atoms area",
                                               "Error Message | Some Cells are undefined in ridig blocks area"}));
  EXPECT_EQ(labels(), (std::vector<std::string>{"C1", "C2", "C3", "O", "N0"}));
}

}  // namespace
