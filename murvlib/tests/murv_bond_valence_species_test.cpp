// Species of a bond-valence list, the built-in parameter table and the selection of the
// cation-anion parameters, including the messages of every failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bond_valence_test_support.h"

using namespace murv;
using murv_test::make_bvs_list;

namespace {

// The parameter tables live in the global bond_valence_state. Resetting it before and after each
// test keeps tables filled by one test from deciding the result of another.
class BondValenceSpecies : public ::testing::Test {
 protected:
  void SetUp() override { bond_valence_state.reset(); }
  void TearDown() override { bond_valence_state.reset(); }
};

// Returns the names in index order, with their padding to 4 characters, so "B+3 " and "O-2 " must
// be compared with the trailing blank.
std::vector<std::string> species_of(const Bvs_Atom_List& l) {
  std::vector<std::string> out;
  for (int32_t j = 1; j <= l.Num_Species; ++j) out.push_back(l.Species(j).str());
  return out;
}

TEST_F(BondValenceSpecies, CationsThenAnionsSortedWithIndicesByRoundedCharge) {
  Bvs_Atom_List l = make_bvs_list({{"Fe1", "Fe", 3.0f}, {"Fe2", "Fe", 2.4f}, {"O1", "O", -2.0f},
                                   {"B1", "B", 2.5f}, {"Cl1", "Cl", -2.5f}});
  Set_Bvs_Species(l);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  // Cations come first and anions after them, each group sorted by name. The numbering runs on
  // through both: three cations take 1 to 3, so CL-3 is 4. FE+2 and FE+3 are separate species
  // because 2.4 rounds to 2.
  EXPECT_EQ(species_of(l), (std::vector<std::string>{"B+3 ", "FE+2", "FE+3", "CL-3", "O-2 "}));
  EXPECT_EQ(l.Num_Cations, 3);
  EXPECT_EQ(l.Num_Anions, 2);
  EXPECT_EQ(l.Atoms(1).ind[0], 3);  // FE+3
  EXPECT_EQ(l.Atoms(2).ind[0], 2);  // FE+2
  EXPECT_EQ(l.Atoms(4).ind[0], 1);  // 2.5 rounds to 3
  EXPECT_EQ(l.Atoms(5).ind[0], 4);  // -2.5 rounds to -3
  EXPECT_FLOAT_EQ(l.Radius(5), 1.40f);  // O-2 from the anion list
}

TEST_F(BondValenceSpecies, ZeroChargeFailsButKeepsToleranceAndOccupancies) {
  // 0.3 rounds to charge 0, which has no place among cations or anions. The message names the atom
  // by its label X1, not by its symbol O.
  Bvs_Atom_List l = make_bvs_list({{"Fe1", "Fe", 3.0f, 0.5f}, {"X1", "O", 0.3f}});
  const float tol = 5.0f;
  Set_Bvs_Species(l, nullptr, &tol);
  ASSERT_TRUE(err_bvs.failed);
  EXPECT_EQ(err_bvs.text(), " The Atom X1        has not charge");
  // No species survive the failure, yet tolerance and occupancy are set. Callers must test
  // err_bvs.failed and not infer success from those fields.
  EXPECT_EQ(l.Num_Species, 0);
  EXPECT_FALSE(l.Species.allocated());
  EXPECT_FLOAT_EQ(l.Tolerance, 5.0f);
  EXPECT_FLOAT_EQ(l.Atoms(1).free_values[0], 0.5f);
}

TEST_F(BondValenceSpecies, ChargeBeyondOneDigitIsRejected) {
  // A species name such as FE+3 carries a single digit for the charge. A charge of 10 needs two,
  // so the list is refused with no species.
  Bvs_Atom_List l = make_bvs_list({{"U1", "U", 10.0f}});
  Set_Bvs_Species(l);
  EXPECT_TRUE(err_bvs.failed);
  EXPECT_EQ(l.Num_Species, 0);
}

TEST_F(BondValenceSpecies, OccupanciesRelativeToTheFirstAtom) {
  const int32_t m = 8;
  Bvs_Atom_List with = make_bvs_list({{"A1", "Fe", 3.0f, 0.5f, 4}, {"A2", "O", -2.0f, 0.25f, 2}});
  with.Atoms(1).occ_std = 0.01f;
  Set_Bvs_Species(with, &m);
  // Occupancy over multiplicity is 0.5 / 4 = 0.125 for A1 and 0.25 / 2 = 0.125 for A2, so both
  // become 1.0. The standard deviation of A1 scales by the same factor 2, from 0.01 to 0.02.
  EXPECT_FLOAT_EQ(with.Atoms(1).free_values[0], 1.0f);
  EXPECT_FLOAT_EQ(with.Atoms(1).free_values[1], 0.02f);
  EXPECT_FLOAT_EQ(with.Atoms(2).free_values[0], 1.0f);
  // Sum of multiplicity times relative occupancy: 4 * 1.0 + 2 * 1.0 = 6. Without the general
  // multiplicity the occupancies stay as given, and the sum below is 4 * 0.5 + 2 * 0.25 = 2.5.
  EXPECT_FLOAT_EQ(with.N_Atoms_UCell, 6.0f);
  Bvs_Atom_List without = make_bvs_list({{"A1", "Fe", 3.0f, 0.5f, 4}, {"A2", "O", -2.0f, 0.25f, 2}});
  Set_Bvs_Species(without);
  EXPECT_FLOAT_EQ(without.Atoms(2).free_values[0], 0.25f);
  EXPECT_FLOAT_EQ(without.N_Atoms_UCell, 2.5f);
}

TEST_F(BondValenceSpecies, UnknownCationRadiusIsDefaultAndFiftySpeciesStopTheList) {
  Bvs_Atom_List l = make_bvs_list({{"N1", "Nh", 1.0f}, {"O1", "O", -2.0f}});
  Set_Bvs_Species(l);
  EXPECT_FLOAT_EQ(l.Radius(1), 0.8f);

  std::vector<murv_test::Bvs_Test_Atom> many;
  static const char* symbols[] = {"Li", "Na", "K", "Rb", "Cs", "Mg", "Ca", "Sr", "Ba", "Fe"};
  // Ten symbols with six charges each give 60 different names, ten more than a list can hold.
  for (int c = 1; c <= 6; ++c)
    for (const char* s : symbols) many.push_back({s, s, float(c)});
  Bvs_Atom_List big = make_bvs_list(many);  // 60 distinct cations
  Set_Bvs_Species(big);
  // Here the count stays at 50 despite the failure, whereas an atom without charge leaves it at 0.
  // A nonzero Num_Species is therefore no sign of a usable list.
  EXPECT_EQ(big.Num_Species, 50);
  // The atoms beyond the fiftieth species have none: the list is refused.
  EXPECT_TRUE(err_bvs.failed);
  EXPECT_NE(err_bvs.text().find("more than 50 species"), std::string_view::npos);
}

TEST_F(BondValenceSpecies, FreeOnAListNeverAllocated) {
  Bvs_Atom_List l;
  l.Num_Atoms = 3;
  l.Num_Species = 2;
  l.Tolerance = 7.0f;
  Free_Bvs_Atom_List(l);
  EXPECT_EQ(l.Num_Atoms + l.Num_Species + l.Num_Anions + l.Num_Cations, 0);
  // Freeing clears the counts but not the tolerance, which is a setting and does not describe the
  // arrays.
  EXPECT_FLOAT_EQ(l.Tolerance, 7.0f);
}

// ---- Built-in table ---------------------------------------------------------------------

struct Printed_Slot {
  int row;
  const char* key;
  // Slots count the anions from 1 in the order of Bvs_Anion, so slot 1 is O-2 and slot 3 is CL-1.
  // The arrays of an entry count from 0, hence the slot - 1 below.
  int slot;
  float d0, b0;
  int ref;
};

TEST_F(BondValenceSpecies, PrintedRowsStandAsPrinted) {
  // CF+3 stands in two rows, 38 and 43. Rows are checked by number here because a search by name
  // reaches only row 38.
  const Printed_Slot cases[] = {
      {1, "AC+3", 4, 2.75f, 0.40f, 16},  {2, "AG+1", 1, 1.842f, 0.37f, 1}, {2, "AG+1", 6, 2.119f, 0.37f, 1},
      {38, "CF+3", 4, 2.55f, 0.40f, 16}, {43, "CF+3", 3, 2.45f, 0.37f, 2}, {72, "FE+3", 9, 1.815f, 0.37f, 10},
      {84, "H+1 ", 1, 0.569f, 0.94f, 5}, {119, "MO+9", 1, 1.879f, 0.30f, 26}, {129, "NH+1", 3, 2.619f, 0.37f, 19},
      {131, "NI+3", 1, 1.686f, 0.37f, 32}, {150, "PB+2", 1, 1.963f, 0.49f, 17}, {150, "PB+2", 9, 2.18f, 0.40f, 5},
      {228, "U+6 ", 1, 2.051f, 0.519f, 18}, {228, "U+6 ", 9, 1.93f, 0.35f, 5}, {247, "ZR+4", 12, 1.79f, 0.37f, 2},
  };
  Fill_Bvs_Parameter_Table();
  const auto& t = bond_valence_state.Bvs_Table;
  for (const Printed_Slot& c : cases) {
    SCOPED_TRACE(c.key);
    const Bvs_Parameter_Entry& e = t(c.row);
    EXPECT_EQ(e.Cation_Key.view(), c.key);
    EXPECT_EQ(e.d0[std::size_t(c.slot - 1)], c.d0);
    EXPECT_EQ(e.B0[std::size_t(c.slot - 1)], c.b0);
    EXPECT_EQ(e.Ref_Index[std::size_t(c.slot - 1)], c.ref);
  }
  // Filled slots of the printed rows (their other slots are empty).
  const int filled[][2] = {{1, 4}, {2, 4}, {38, 4}, {43, 1}, {72, 5}, {84, 1}, {119, 10},
                           {129, 3}, {131, 4}, {150, 8}, {228, 4}, {247, 12}};
  // Each pair is a row and its number of slots with d0 above 0. Counting them catches a stray
  // value in a slot that the cases above do not name.
  for (const auto& f : filled) {
    int n = 0;
    for (int s = 0; s < bvs_anion_count; ++s) {
      const Bvs_Parameter_Entry& e = t(f[0]);
      if (e.d0[std::size_t(s)] > 0.0f) ++n;
      else EXPECT_TRUE(e.B0[std::size_t(s)] == 0.37f && e.Ref_Index[std::size_t(s)] == 0) << f[0];
    }
    EXPECT_EQ(n, f[1]) << "row " << f[0];
  }
}

TEST_F(BondValenceSpecies, TableInvariantsAndRefill) {
  Fill_Bvs_Parameter_Table();
  auto& t = bond_valence_state.Bvs_Table;
  // The address is kept to show that a second fill reuses the storage. The value spoiled in the
  // next line proves that it really writes the entries again.
  const Bvs_Parameter_Entry* first = t.data();
  t(72).d0[0] = 9.0f;
  Fill_Bvs_Parameter_Table();  // rewrites in place
  EXPECT_EQ(t.data(), first);
  EXPECT_EQ(t(72).d0[0], 1.759f);
  int ref32 = 0;
  for (int r = 1; r <= bvs_table_rows; ++r)
    for (int s = 0; s < bvs_anion_count; ++s) {
      const bool empty = t(r).d0[std::size_t(s)] == 0.0f;
      // d0 = 0 and reference 0 must go together, since either one marks a slot as empty.
      EXPECT_EQ(empty, t(r).Ref_Index[std::size_t(s)] == 0) << t(r).Cation_Key.view() << " slot " << s + 1;
      if (t(r).Ref_Index[std::size_t(s)] == 32) ++ref32;
    }
  // Reference 32 belongs to a single slot: the first one of NI+3 in row 131, checked in the test
  // above.
  EXPECT_EQ(ref32, 1);
  EXPECT_EQ(Bvs_Anion(3).view(), "CL-1");
  EXPECT_EQ(Bvs_Anion(1).view(), "O-2 ");
  EXPECT_EQ(Bvs_Reference(0).trimmed(), "Unknown");
  Free_Bvs_Parameter_Table();
  // The second call finds nothing allocated and must be harmless.
  Free_Bvs_Parameter_Table();
  EXPECT_FALSE(t.allocated());
}

TEST_F(BondValenceSpecies, LookupSaysWhenThereIsNoParameter) {
  // The impossible starting values show that the outputs are written even when no parameter
  // exists: they become 0, 0.37 and 0.
  float d0 = -1, b0 = -1;
  int32_t ref = -1;
  std::string msg;
  EXPECT_EQ(Get_Bvs_Parameters("FE+3", "O-2", d0, b0, ref, &msg), bvs_lookup_found);
  EXPECT_EQ(d0, 1.759f);
  EXPECT_EQ(Get_Bvs_Parameters("CF+3", "O-2", d0, b0, ref), bvs_lookup_found);  // row 38, not 43
  EXPECT_EQ(d0, 2.07f);
  EXPECT_EQ(Get_Bvs_Parameters("FE+3", "BR-1", d0, b0, ref, &msg), bvs_lookup_no_parameter);
  EXPECT_EQ(msg, " No bond-valence parameter in the internal table for FE+3 BR-1");
  EXPECT_TRUE(d0 == 0.0f && b0 == 0.37f && ref == 0);
  // PU+3 has a row but an empty O-2 slot, so the answer is "no parameter" and not "no cation".
  EXPECT_EQ(Get_Bvs_Parameters("PU+3", "O-2", d0, b0, ref), bvs_lookup_no_parameter);  // no source holds it
  // The lookup is case-sensitive: "fe+3" is not FE+3. User lines, in contrast, are accepted in
  // either case.
  EXPECT_EQ(Get_Bvs_Parameters("fe+3", "O-2", d0, b0, ref, &msg), bvs_lookup_no_cation);
  EXPECT_EQ(msg, " Cation not found on the internal list: fe+3");
  EXPECT_EQ(Get_Bvs_Parameters("FE+3", "CL-2", d0, b0, ref, &msg), bvs_lookup_no_anion);
}

// ---- Parameter selection ---------------------------------------------------------------

Bvs_Atom_List species_list(const std::vector<murv_test::Bvs_Test_Atom>& atoms) {
  // Set_Bvs_Species has to run before any fill, because the d0 tables are sized and indexed by the
  // species it finds.
  Bvs_Atom_List l = make_bvs_list(atoms);
  Set_Bvs_Species(l);
  return l;
}

TEST_F(BondValenceSpecies, TablesFromTheBuiltInRows) {
  const Bvs_Atom_List l = species_list({{"Fe", "Fe", 3}, {"B", "B", 3}, {"O", "O", -2}, {"Br", "Br", -1}});
  Fill_Table_d0(l);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  const auto& s = bond_valence_state;
  // Species: B+3, FE+3, BR-1, O-2.
  EXPECT_EQ(s.Table_d0(2, 4), 1.759f);
  // The tables are symmetric, so a pair can be read in either order of its species.
  EXPECT_EQ(s.Table_d0(4, 2), 1.759f);
  EXPECT_EQ(s.Table_Ref(2, 4), 1);
  EXPECT_GT(s.Table_d0(1, 4), 0.0f);  // "B+3 " found with its blank
  EXPECT_TRUE(s.Table_d0(2, 3) == 0.0f && s.Table_B0(2, 3) == 0.37f && s.Table_Ref(2, 3) == 0);  // empty slot
  EXPECT_EQ(s.Table_d0(1, 2), 0.0f);
  // A successful fill releases the built-in table again; only the d0, B0 and reference tables
  // remain.
  EXPECT_FALSE(s.Bvs_Table.allocated());

  const Bvs_Atom_List small = species_list({{"Cf", "Cf", 3}, {"O", "O", -2}});
  Fill_Table_d0(small);
  // The tables follow the new list and shrink from 4 species to 2. The reference s sees this
  // because it refers to the global state.
  EXPECT_EQ(s.Table_d0.extent(1), 2);
  EXPECT_EQ(s.Table_d0(1, 2), 2.07f);
}

struct Fill_Failure {
  const char* what;
  std::vector<murv_test::Bvs_Test_Atom> atoms;
  const char* message;
};

TEST_F(BondValenceSpecies, FillFailuresNameTheSpecies) {
  const Fill_Failure cases[] = {
      {"anion outside the 14", {{"Fe", "Fe", 3}, {"Cl", "Cl", -2}, {"O", "O", -2}},
       " Anion not found on the internal list: CL-2"},
      {"cation outside the table", {{"Pm", "Pm", 5}, {"O", "O", -2}}, " Cation not found on the internal list: PM+5"},
  };
  for (const Fill_Failure& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed fill leaves the built-in table allocated, so each case starts from a clean state.
    bond_valence_state.reset();
    Fill_Table_d0(species_list(c.atoms));
    EXPECT_TRUE(err_bvs.failed);
    EXPECT_EQ(err_bvs.text(), c.message);
    EXPECT_TRUE(bond_valence_state.Bvs_Table.allocated());
  }
  bond_valence_state.reset();
  Fill_Table_d0(species_list({{"Fe", "Fe", 3}, {"O", "O", -2}}));
  // A list without species is refused before the existing tables are touched, which is why the
  // 1.759 of the previous fill is still there.
  Bvs_Atom_List none;
  Fill_Table_d0(none);
  EXPECT_EQ(err_bvs.text(), " The number of different species was zero on Table_d0");
  EXPECT_EQ(bond_valence_state.Table_d0(1, 2), 1.759f);  // earlier tables still usable
}

TEST_F(BondValenceSpecies, UserLinesForACationTheTableLacks) {
  // Species: BA+3 (not in the table, met first), FE+3, CL-1, O-2.
  const Bvs_Atom_List l = species_list({{"Ba", "Ba", 3}, {"Fe", "Fe", 3}, {"O", "O", -2}, {"Cl", "Cl", -1}});
  // The lines cover what the reader accepts: either order of the species, either case, a blank
  // line, a missing B0 and surplus words at the end.
  const std::vector<std::string> lines = {"o-2 ba+3 1.90 0.40", "", "FE+3 O-2 1.50 0.30", "BA+3 Cl-1 2.1",
                                          "Fe+3 Ba+3 3.0 0.5 extra words here"};
  Fill_Table_d0(l, lines, true);
  ASSERT_FALSE(err_bvs.failed) << err_bvs.text();
  const auto& s = bond_valence_state;
  EXPECT_TRUE(s.Table_d0(1, 4) == 1.90f && s.Table_d0(4, 1) == 1.90f && s.Table_B0(1, 4) == 0.40f);
  EXPECT_EQ(s.Table_Ref(1, 4), 0);
  EXPECT_TRUE(s.Table_d0(1, 3) == 2.1f && s.Table_B0(1, 3) == 0.37f);  // three words: B0 stays 0.37
  EXPECT_EQ(s.Table_d0(1, 2), 3.0f);                                  // two cations: accepted
  // BA+3 is met first and brings in all user lines, including 1.50 for FE+3 with O-2. The loop
  // then reaches FE+3, finds it in the built-in table and writes 1.759 over it.
  EXPECT_EQ(s.Table_d0(2, 4), 1.759f);  // FE+3 comes later: the table, over the user line
  EXPECT_EQ(s.Table_Ref(2, 4), 1);

  bond_valence_state.reset();
  // The same PM+5 list fails when user lines are not allowed. With them allowed but none given,
  // the pair just keeps d0 = 0.
  Fill_Table_d0(species_list({{"Pm", "Pm", 5}, {"O", "O", -2}}), {}, true);  // count 0: defaults, no error
  EXPECT_FALSE(err_bvs.failed);
  EXPECT_EQ(bond_valence_state.Table_d0(1, 2), 0.0f);
}

struct User_Failure {
  const char* line;
  const char* message;
};

TEST_F(BondValenceSpecies, UserLineFailuresKeepEarlierLines) {
  // The species are FE+3, CL-1 and O-2. S-2 is not among them, while O-2 with CL-1 names two known
  // species but no cation, hence the different messages.
  const User_Failure cases[] = {
      {"FE+3 O-2", "Cation-Anion d0 and B0 parameters must be provided"},
      {"FE+3 S-2 2.0", "The given Cation or Anion cannot be found in the atom list"},
      {"O-2 CL-1 2.0", "A given cation is not found in the atom list"},
      {"FE+3 O-2 abc", "The d0 or B0 value of a user line is not a number: FE+3 O-2 abc"},
  };
  const Bvs_Atom_List l = species_list({{"Fe", "Fe", 3}, {"O", "O", -2}, {"Cl", "Cl", -1}});
  for (const User_Failure& c : cases) {
    SCOPED_TRACE(c.line);
    bond_valence_state.reset();
    // The built-in values must be in place first: Fill_Table_d0_User changes single pairs of
    // existing tables, and 1.759 serves as the mark that a pair was not changed.
    Fill_Table_d0(l);
    // The faulty line stands between two good ones. Lines are applied one by one up to the first
    // error, so the first changes the tables and the third does not.
    const std::vector<std::string> lines = {"FE+3 CL-1 2.5 0.4", c.line, "FE+3 O-2 1.0 0.3"};
    Fill_Table_d0_User(l, lines);
    EXPECT_TRUE(err_bvs.failed);
    EXPECT_EQ(err_bvs.text(), c.message);
    EXPECT_EQ(bond_valence_state.Table_d0(1, 2), 2.5f);    // the first line stays applied
    EXPECT_EQ(bond_valence_state.Table_d0(1, 3), 1.759f);  // the last is never reached
  }
}

}  // namespace
