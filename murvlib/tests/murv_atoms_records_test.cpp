// Atom records, atom lists, species pairs, the cell atom table and extended atom lists.
#include <gtest/gtest.h>

#include <string>

#include "murvlib/murv_atoms.h"

using namespace murv;

namespace {

// With beta at 103.5 degrees the a and c axes are not orthogonal, so an equivalent U computed from
// this cell also depends on an off-diagonal term of the tensor.
Crystal_Cell monoclinic_cell() {
  Crystal_Cell cell;
  set_crystal_cell({5.1f, 6.3f, 7.7f}, {90.0f, 103.5f, 90.0f}, cell, "A");
  return cell;
}

// x, u and free_values are compared with a default-constructed atom, the other fields with literal
// values. A reset atom therefore has occupancy 0 but multiplicity 1.
bool is_reset(const Atom_Site& a) {
  const Atom_Site fresh;
  return a.label.blank() && a.u_type == "none" && a.thermal_type == "isotr" && a.mult == 1 && a.active &&
         a.x == fresh.x && a.u == fresh.u && a.occ == 0.0f && a.free_values == fresh.free_values && a.info.blank();
}

}  // namespace

TEST(AtomList, AllocationResetsAtomsAndKeepsCountRules) {
  Atom_Site_List list;
  EXPECT_EQ(list.natoms, 0);
  EXPECT_FALSE(list.atom.allocated());

  // Starts as true so that the check below also proves that the call writes the flag on success.
  bool failed = true;
  Alloc_Atom_List(3, list, &failed);
  EXPECT_FALSE(failed);
  ASSERT_EQ(list.capacity(), 3);
  list.atom(2).label = "Fe1";
  list.atom(2).u_type = "beta";
  EXPECT_TRUE(is_reset(list.atom(1)));
  EXPECT_TRUE(is_reset(list.atom(3)));

  // Re-allocating discards the atoms; n = 0 and n < 0 leave an allocated empty array.
  Alloc_Atom_List(2, list);
  EXPECT_TRUE(is_reset(list.atom(2)));
  Alloc_Atom_List(0, list);
  EXPECT_TRUE(list.atom.allocated());
  EXPECT_EQ(list.capacity(), 0);
  Alloc_Atom_List(-4, list);
  // natoms keeps the requested number as given, even -4, while the array has size 0. Only
  // capacity() tells how many atoms can be indexed.
  EXPECT_EQ(list.natoms, -4);
  EXPECT_TRUE(list.atom.allocated());
  EXPECT_EQ(list.capacity(), 0);

  // Release keeps natoms; a later allocation overwrites it.
  Alloc_Atom_List(5, list);
  Free_Atom_List(list);
  EXPECT_FALSE(list.atom.allocated());
  EXPECT_EQ(list.natoms, 5);
  Free_Atom_List(list);  // harmless without array
  Alloc_Atom_List(1, list);
  EXPECT_EQ(list.natoms, 1);
}

TEST(AtomList, CopyIsDeepAndResetsTargetFirst) {
  Atom_Site_List source, target;
  Alloc_Atom_List(2, source);
  source.atom(1).label = "O1";
  source.atom(2).x = {0.1f, 0.2f, 0.3f};
  source.atom(2).free_values[9] = 7.0f;
  // The target starts larger than the source, so the copy has to shrink it from 6 atoms to 2 and
  // "junk" at position 5 has no place left.
  Alloc_Atom_List(6, target);
  target.atom(5).label = "junk";

  Copy_Atom_List(source, target);
  ASSERT_EQ(target.natoms, 2);
  ASSERT_EQ(target.capacity(), 2);
  EXPECT_EQ(target.atom(1).label, "O1");
  EXPECT_EQ(target.atom(2).x, source.atom(2).x);
  EXPECT_EQ(target.atom(2).free_values[9], 7.0f);
  // Writing to the target after the copy shows that the two lists do not share storage.
  target.atom(1).label = "changed";
  EXPECT_EQ(source.atom(1).label, "O1");

  // natoms smaller than the source's array: only natoms atoms.
  source.natoms = 1;
  Copy_Atom_List(source, target);
  EXPECT_EQ(target.capacity(), 1);
}

TEST(AtomList, UequivConvertsStoredKindToU) {
  const Crystal_Cell cell = monoclinic_cell();
  // One tensor is stored in three kinds below. The three results agree only if each atom is
  // converted according to its own u_type before averaging.
  const Adp6 u = {0.011f, 0.017f, 0.023f, 0.002f, 0.004f, -0.003f};
  const float expected = u_equiv(cell, u);

  Atom_Site_List list;
  Alloc_Atom_List(3, list);
  list.atom(1).u_type = "u_ij";
  list.atom(1).u = u;
  list.atom(2).u_type = "beta";
  list.atom(2).u = convert_u_betas(u, cell);
  list.atom(3).u_type = "b_ij";
  list.atom(3).u = convert_u_b(u);
  Atom_List_Uequiv(cell, list);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(list.atom(i).ueq, expected, 1e-6f) << list.atom(i).u_type.view();
  // Three zeros would also agree with each other. The diagonal of u averages 0.017, so this bound
  // shows that a real value was compared.
  EXPECT_GT(expected, 0.01f);
}

TEST(SpeciesPair, SetAndMatch) {
  // Each half of the pair is the text before "_", cut or padded to 4 characters: "Oxygen_12" gives
  // "Oxyg". A label without "_" is taken whole here, unlike in Match_Species_Pair.
  EXPECT_EQ(Set_Species_Pair("Fe_1", "O_2").view(), "Fe  O   ");
  EXPECT_EQ(Set_Species_Pair(fio::FStr<10>("Cu").view(), "O1_a").view(), "Cu  O1  ");
  EXPECT_EQ(Set_Species_Pair("Oxygen_12", "Si").view(), "OxygSi  ");

  const Species_Pair fe_o = Set_Species_Pair("Fe_1", "O_3");
  struct Case {
    const char* l1;
    const char* l2;
    const char* pair;
    bool match;
  } cases[] = {
      {"Fe_2", "O_7", "Fe  O   ", true},
      {"O_3", "Fe_1", "Fe  O   ", true},   // either order
      {"O_3", "Os_1", "Os  O2- ", true},   // prefix O matches the species Os and O2-
      {"_3", "Fe_1", "Fe  O   ", true},    // an empty prefix matches anything
      {"FE1", "O_2", "FE1 O   ", false},   // a label without "_" never matches
      {"Fe_1", "Fe_2", "Fe  O   ", false},
      {"Mn_1", "O_2", "Fe  O   ", false},
      {"Oxyge_1", "Si_1", "OxygSi  ", true},  // prefixes count with their first 4 characters
  };
  for (const Case& c : cases)
    EXPECT_EQ(Match_Species_Pair(c.l1, c.l2, Species_Pair(c.pair)), c.match) << c.l1 << " " << c.l2 << " " << c.pair;
  // Repeats the match with blank-padded labels and a pair built by Set_Species_Pair, so both
  // functions must agree on the 4 + 4 layout.
  EXPECT_TRUE(Match_Species_Pair(fio::FStr<10>("Fe_9").view(), fio::FStr<10>("O_1").view(), fe_o));
}

TEST(CellAtomTable, SizesFollowDistanceLimitAndAreKeptOrEnlarged) {
  // At limit 1.0 the room equals the 4 * 2 = 8 atoms; at 3.3 it is 20, more than the 8 atoms
  // present. A negative count gives 0, never a negative extent.
  EXPECT_EQ(cell_table_neighbour_room(8, 1, 3.3f), 20);
  EXPECT_EQ(cell_table_neighbour_room(4, 2, 1.0f), 8);
  EXPECT_EQ(cell_table_neighbour_room(-1, 3, 0.5f), 0);

  Cell_Atom_Table t;
  Alloc_Cell_Atom_Table(4, 2, 3.3f, t);
  EXPECT_EQ(t.n_atoms, 8);
  EXPECT_EQ(t.atom_capacity(), 8);
  EXPECT_EQ(t.neighbour_capacity(), 20);
  // 8 atoms times 20 neighbours each.
  EXPECT_EQ(t.distance_capacity(), 160);
  EXPECT_EQ(t.neighbour_translation.extent(1), 3);

  t.labels(3) = "Fe1";
  t.neighbour_distance(8, 20) = 2.5f;
  t.distance_pairs(160) = "Fe  O   ";
  t.n_distances = 12;
  // A second allocation with smaller counts clears without resizing; n_distances is kept.
  Alloc_Cell_Atom_Table(2, 2, 1.0f, t);
  EXPECT_EQ(t.n_atoms, 4);
  // The room stays at 8 although only 4 atoms are counted, so loops over the atoms must end at
  // n_atoms and not at the capacity.
  EXPECT_EQ(t.atom_capacity(), 8);
  EXPECT_EQ(t.neighbour_capacity(), 20);
  EXPECT_TRUE(t.labels(3).blank());
  // Atom 8 lies beyond the 4 atoms now counted: the whole array is cleared, not just the part in
  // use.
  EXPECT_EQ(t.neighbour_distance(8, 20), 0.0f);
  EXPECT_TRUE(t.distance_pairs(160).blank());
  EXPECT_EQ(t.n_distances, 12);
  // Larger counts enlarge the arrays, so n_atoms never exceeds the room.
  Alloc_Cell_Atom_Table(5, 3, 1.0f, t);
  // 5 * 3 = 15 atoms exceed the room of 8, so that dimension grows, while the neighbour dimension
  // keeps its 20.
  EXPECT_EQ(t.n_atoms, 15);
  EXPECT_EQ(t.atom_capacity(), 15);
  EXPECT_EQ(t.neighbour_capacity(), 20);
  Free_Cell_Atom_Table(t);
  EXPECT_EQ(t.atom_capacity(), 0);
  EXPECT_FALSE(t.distance_pairs.allocated());
  EXPECT_EQ(t.n_atoms, 15);
}

TEST(CellAtomTable, ExchangeWithAtomLists) {
  Cell_Atom_Table t;
  Alloc_Cell_Atom_Table(2, 1, 3.0f, t);
  t.labels(1) = "Fe1_3";
  t.labels(2) = "O12_1";
  t.positions(1, 2) = 0.25f;
  t.charges(1) = 3.0f;
  t.moments(2) = 4.5f;
  // The table counts from 1 with the component first and the atom second; the arrays in an atom
  // record count from 0. Entry (10, 2) therefore arrives in free_values[9] of atom 2.
  t.free_values(10, 2) = 1.5f;

  Atom_Site_List list;
  Alloc_Atom_List(2, list);
  // biso and info are set beforehand to tell apart what the exchange overwrites (biso becomes 0)
  // and what it leaves alone (info).
  list.atom(1).biso = 2.0f;
  list.atom(1).info = "kept";
  Cell_Table_To_Atom_List(t, list);
  EXPECT_EQ(list.natoms, 2);
  EXPECT_EQ(list.atom(1).chem_symbol, "Fe");
  EXPECT_EQ(list.atom(2).chem_symbol, "O1");  // always the first two characters
  EXPECT_EQ(list.atom(1).occ, 1.0f);
  EXPECT_EQ(list.atom(1).biso, 0.0f);
  EXPECT_EQ(list.atom(1).info, "kept");
  EXPECT_EQ(list.atom(1).charge, 3.0f);
  EXPECT_EQ(list.atom(2).moment, 4.5f);
  EXPECT_EQ(list.atom(2).x[0], 0.25f);
  EXPECT_EQ(list.atom(2).free_values[9], 1.5f);

  list.atom(2).x = {0.5f, 0.6f, 0.7f};
  list.atom(2).label = "Mn2";
  Atom_List_To_Cell_Table(list, t);
  EXPECT_EQ(t.labels(2), "Mn2");
  EXPECT_EQ(t.positions(3, 2), 0.7f);

  // Lists or tables without room are refused with a message, never overrun.
  Init_Err_Atoms();
  Atom_Site_List small;
  Alloc_Atom_List(1, small);
  Cell_Table_To_Atom_List(t, small);
  EXPECT_TRUE(err_atoms.failed);
  EXPECT_EQ(small.natoms, 1);
  EXPECT_NE(err_atoms.text().find("2 atoms for a room of 1"), std::string_view::npos) << err_atoms.text();
  // The error state is cleared before each refusal, so that a flag seen afterwards belongs to the
  // call just made.
  Init_Err_Atoms();
  Alloc_Atom_List(3, list);
  Atom_List_To_Cell_Table(list, t);
  EXPECT_TRUE(err_atoms.failed);
  // The refused transfer of 3 atoms leaves the count of the table at 2.
  EXPECT_EQ(t.n_atoms, 2);
  Init_Err_Atoms();
  EXPECT_FALSE(err_atoms.failed);
  EXPECT_TRUE(err_atoms.message.blank());
}

TEST(ExtendedAtomList, AllocationResetsEveryBlock) {
  Extended_Atom_List list;
  Alloc_Extended_Atom_List(2, list);
  ASSERT_EQ(list.natoms, 2);
  Extended_Atom_Site& a = list.atom(2);
  EXPECT_EQ(a.u_type, "none");
  EXPECT_EQ(a.mult, 1);
  // High indices are used so that a reset clearing only the start of a block would fail.
  a.extra_block[287] = 1.0f;
  a.extra_matrix_codes[143] = 3;
  a.label = "C1";
  Reset_Extended_Atom(a);
  EXPECT_EQ(a.extra_block[287], 0.0f);
  EXPECT_EQ(a.extra_matrix_codes[143], 0);
  EXPECT_TRUE(a.label.blank());
  // This allocation replaces the array, so the reference a must not be used from here on.
  Alloc_Extended_Atom_List(-1, list);
  EXPECT_EQ(list.natoms, -1);
  EXPECT_EQ(list.atom.size(), 0u);
  Free_Extended_Atom_List(list);
  EXPECT_FALSE(list.atom.allocated());
}
