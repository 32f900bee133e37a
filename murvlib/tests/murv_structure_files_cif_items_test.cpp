// The CIF item readers: defaults for missing or unreadable items, values with deviations,
// quoting and no-value markers, Hermann-Mauguin suffixes, formulas, text fields, operator
// lists, and the current core-dictionary names beside the old ones.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "murvlib/murv_structure_files.h"
#include "test_support.h"

namespace {

using namespace murv;

// Line numbers are 1-based, so the size of the list is also the number of its last line, in the
// integer type the readers take.
int32_t last(const std::vector<std::string>& l) { return static_cast<int32_t>(l.size()); }

TEST(CifItems, CellValuesWithDeviationsAndDefaults) {
  std::array<float, 6> cell{}, s{};
  auto none = murv_test::lines("data_x\n_symmetry_cell_setting monoclinic\n");
  int32_t n = 1;
  // None of the six cell items is present, so lengths of 1, angles of 90 and zero deviations are
  // filled in, and n stays where it was.
  Cif_Get_Cell(Const_Text_List(none), n, last(none), cell, &s);
  EXPECT_EQ(cell, (std::array<float, 6>{1, 1, 1, 90, 90, 90}));
  EXPECT_EQ(s, (std::array<float, 6>{}));
  EXPECT_EQ(n, 1);

  // Order does not matter; two numbers after an item leave its default.
  auto some = murv_test::lines("_cell_angle_gamma 120\n_cell_angle_beta 104.5(2) 3\n_cell_length_a 5.4321(3)\n");
  n = 1;
  // The arrays still hold the results of the first call, so the 90 for beta shows that a rejected
  // item gets its default. The deviation of 5.4321(3) is 3 units of the fourth decimal, 0.0003.
  Cif_Get_Cell(Const_Text_List(some), n, last(some), cell, &s);
  EXPECT_FLOAT_EQ(cell[0], 5.4321f);
  EXPECT_NEAR(s[0], 0.0003f, 1e-8);
  EXPECT_FLOAT_EQ(cell[4], 90);
  EXPECT_FLOAT_EQ(cell[5], 120);
  EXPECT_EQ(n, 1);  // the line of _cell_angle_gamma
}

// A deviation is not accepted here: 1.5406(1) leaves the default 0.71073, also used when the item
// is absent. A Z of ? gives 0, and 2.9 is cut down to 2, not rounded to 3.
TEST(CifItems, WavelengthAndZArePlainNumbers) {
  struct Case {
    const char* text;
    float wavelength;
    int32_t z;
  } cases[] = {
      {"_diffrn_radiation_wavelength 1.5406\n_cell_formula_units_Z 4\n", 1.5406f, 4},
      {"_diffrn_radiation_wavelength 1.5406(1)\n_cell_formula_units_Z ?\n", 0.71073f, 0},
      {"_cell_formula_units_Z 2.9\n", 0.71073f, 2},
  };
  for (const Case& c : cases) {
    auto l = murv_test::lines(c.text);
    float w = 0;
    // The start values of w and z are not among the expected results, so a reader that left its
    // output alone would be noticed.
    int32_t z = -1, n = 1;
    Cif_Get_Wavelength(Const_Text_List(l), n, last(l), w);
    // n is both the start line and an output that a reader may move, so it goes back to 1 before
    // the next item is searched.
    n = 1;
    Cif_Get_Z(Const_Text_List(l), n, last(l), z);
    EXPECT_FLOAT_EQ(w, c.wavelength) << c.text;
    EXPECT_EQ(z, c.z) << c.text;
  }
}

TEST(CifItems, SpaceGroupSymbols) {
  // The last word of a symbol may be a setting mark: S and HR are dropped, Z1 becomes :1 and R
  // becomes :R. A suffix already written as :2 stays as it is. A value may also stand on the line
  // after its item.
  struct Case {
    const char* text;
    const char* hm;
    const char* hall;
  } cases[] = {
      {"_symmetry_space_group_name_H-M 'P 21/c'\n", "P 21/c", ""},
      {"_symmetry_space_group_name_H-M P21/c\n", "", ""},  // must be quoted
      {"_symmetry_space_group_name_H-M '?'\n", "?", ""},   // quotes removed after the no-value test
      {"_symmetry_space_group_name_H-M ?\n_symmetry_space_group_name_Hall ?\n", "", ""},
      {"_symmetry_space_group_name_H-M\n 'P n m a'\n", "P n m a", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'\n", "F d -3 m", ""},
      {"_symmetry_space_group_name_H-M 'F d -3 m Z1'\n", "F d -3 m :1", ""},
      {"_symmetry_space_group_name_H-M 'R -3 c HR'\n", "R -3 c", ""},
      {"_symmetry_space_group_name_H-M 'R -3 m R'\n", "R -3 m :R", ""},
      {"_symmetry_space_group_name_Hall '-P 2ybc'\n", "", "-P 2ybc"},
      // Current names, also where the old item is present without a value.
      {"_space_group_name_H-M_alt 'F d -3 m :2'\n_space_group_name_Hall '-F 4vw 2vw 3'\n", "F d -3 m :2",
       "-F 4vw 2vw 3"},
      {"_symmetry_space_group_name_H-M ?\n_space_group_name_H-M_alt 'P 1 21/c 1'\n", "P 1 21/c 1", ""},
  };
  for (const Case& c : cases) {
    auto l = murv_test::lines(c.text);
    // Both strings start with text that no case expects, so an empty result proves that the reader
    // cleared them. Each case goes through both readers, which also checks that an item for one
    // symbol does not leak into the other.
    std::string hm = "junk", hall = "junk";
    int32_t n = 1;
    Cif_Get_HM(Const_Text_List(l), n, last(l), hm);
    n = 1;
    Cif_Get_Hall(Const_Text_List(l), n, last(l), hall);
    EXPECT_EQ(hm, c.hm) << c.text;
    EXPECT_EQ(hall, c.hall) << c.text;
  }
}

TEST(CifItems, FormulaSpeciesAndCounts) {
  // Species are separated by blanks inside quotes, and one without a number counts as 1, so 'Ba0.5
  // Cu O' gives 0.5, 1 and 1. Without quotes, C6H12O6 is not split up but gives no species, just
  // like ?.
  struct Case {
    const char* text;
    std::vector<std::string> symbols;
    std::vector<float> counts;
  } cases[] = {
      {"_chemical_formula_sum 'C6 H12 O6'", {"C", "H", "O"}, {6, 12, 6}},
      {"_chemical_formula_sum 'Fe2 O3'", {"Fe", "O"}, {2, 3}},
      {"_chemical_formula_sum 'Se'", {"Se"}, {1}},
      {"_chemical_formula_sum\n'Ba0.5 Cu O'", {"Ba", "Cu", "O"}, {0.5f, 1, 1}},
      {"_chemical_formula_sum C6H12O6", {}, {}},
      {"_chemical_formula_sum ?", {}, {}},
  };
  for (const Case& c : cases) {
    auto l = murv_test::lines(c.text);
    int32_t n = 1, count = -1;
    std::vector<std::string> symbols;
    std::vector<float> counts;
    // The count starts at -1 and must come back as 0 when nothing is read, in step with the two
    // empty vectors.
    Cif_Get_Formula(Const_Text_List(l), n, last(l), count, symbols, &counts);
    EXPECT_EQ(count, static_cast<int32_t>(c.symbols.size())) << c.text;
    EXPECT_EQ(symbols, c.symbols) << c.text;
    EXPECT_EQ(counts, c.counts) << c.text;
  }
}

TEST(CifItems, NamesAndTitles) {
  // For the chemical name a ? comes back as the name itself, quoted or not, unlike the space group
  // symbol, where a bare ? gives an empty string. A common name without a value gives way to the
  // systematic one. A title may be a quoted value or a text field between semicolon lines, whose
  // leading blank is removed.
  struct Case {
    const char* text;
    const char* name;
    const char* title;
  } cases[] = {
      {"_chemical_name_common ?\n", "?", ""},
      {"_chemical_name_common '?'\n", "?", ""},
      {"_chemical_name_common\n_chemical_name_systematic 'sodium chloride'\n", "sodium chloride", ""},
      {"_publ_section_title\n;\n Spinel at 10 GPa\n;\n", "", "Spinel at 10 GPa"},
      {"_publ_section_title 'A quoted title'\n", "", "A quoted title"},
  };
  for (const Case& c : cases) {
    auto l = murv_test::lines(c.text);
    std::string name = "junk", title = "junk";
    int32_t n = 1;
    Cif_Get_Chem_Name(Const_Text_List(l), n, last(l), name);
    n = 1;
    Cif_Get_Title(Const_Text_List(l), n, last(l), title);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(title, c.title) << c.text;
  }
}

TEST(CifItems, OperatorLists) {
  struct Case {
    const char* text;
    std::vector<std::string> ops;
    // The line n is left at depends on how the list was found and ended. In the first case the
    // blank fifth line closes the list and n goes on to 6, so the quoted operator there is not
    // taken. The loop with current names leaves n at the line of its item, 3. Where no item is
    // found, n keeps its start value.
    int32_t n_after;
  } cases[] = {
      {"data_x\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n\n'x+1/2, y, z'\n", {"x, y, z", "-x, -y, -z"}, 6},
      {"_symmetry_equiv_pos_as_xyz\n1 x,y,z\n2 -x,-y,-z\n", {}, 1},
      {"data_x\n'x, y, z'\n", {}, 1},
      // Current names in a loop with ids; the list stops at the next loop, so the quoted value
      // after it is not an operator.
      {"loop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n1 'x, y, z'\n# comment\n"
       "2 '-x, y+1/2, -z+1/2'\nloop_\n_publ_author_name\n'Smith, J.'\n",
       {"x, y, z", "-x, y+1/2, -z+1/2"}, 3},
      // An item line after the rows ends the list too.
      {"_symmetry_equiv_pos_as_xyz 'x, y, z'\n'-x, -y, -z'\n_cell_measurement_temperature 293\n_chemical_name_common 'NaCl, y'\n",
       {"x, y, z", "-x, -y, -z"}, 1},
  };
  for (const Case& c : cases) {
    auto l = murv_test::lines(c.text);
    int32_t n = 1, count = -1;
    // The list starts with an entry of its own, so the cases without operators show that old
    // contents are removed, not just that nothing is added. Those are the rows without quotes and
    // the quoted row that no item precedes.
    std::vector<std::string> ops{"junk"};
    Cif_Get_Symm_Ops(Const_Text_List(l), n, last(l), count, ops);
    EXPECT_EQ(count, static_cast<int32_t>(c.ops.size())) << c.text;
    EXPECT_EQ(ops, c.ops) << c.text;
    EXPECT_EQ(n, c.n_after) << c.text;
  }
}

}  // namespace
