// Element lookups (symbol preparation, defaults, filling on demand) and the fill, release and
// refill of every scattering table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "murvlib/murv_scattering_tables.h"

namespace {

using murv::scattering_tables_state;

// Checks the element lookups and the filling, release and refilling of the seven scattering
// tables. Everything works on the one shared scattering_tables_state, so the fixture resets it
// before and after each test, and no test depends on tables left by another. Small wrappers turn
// the output arguments of the lookups into return values, which lets the cases be written as rows.
// The refill test copies the tables into a Snapshot and compares later states with that first
// copy.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override { scattering_tables_state.reset(); }
  void TearDown() override { scattering_tables_state.reset(); }
};

float weight(const char* s) {
  // No case expects -1, so a lookup that leaves its output untouched fails. The other wrappers
  // start the same way.
  float w = -1;
  murv::Get_Element_Weight(s, w);
  return w;
}
float cov(const char* s) {
  float r = -1;
  murv::Get_Element_Cov_Radius(s, r);
  return r;
}
float blen(const char* s) {
  float b = -1;
  murv::Get_Element_Scatt_Length(s, b);
  return b;
}
float ionic(const char* s, int32_t v) {
  float r = -1;
  murv::Get_Element_Ionic_Radius(s, v, r);
  return r;
}

TEST_F(Lookups, NumericLookupsPrepareTheSymbol) {
  struct Case {
    const char* what;
    float got, want;
  };
  // The rows fix the defaults: a symbol that is not found gives 0 for weight, scattering length
  // and ionic radius, but 1.4 for the covalent radius. The zero stored for Yb is returned as it
  // stands and not replaced by 1.4. The weight lookup takes "O1" literally and finds nothing,
  // while the radius lookup reads it as O.
  const std::vector<Case> cases{
      {"weight Fe", weight("Fe"), 55.847f},       {"weight fe", weight("fe"), 55.847f},
      {"weight FE", weight("FE"), 55.847f},       {"weight O1 (no blanking)", weight("O1"), 0.0f},
      {"weight D", weight("D"), 2.00797f},        {"weight ZE", weight("ZE"), 0.0f},
      {"weight blank", weight(""), 0.0f},         {"weight Fe3+ (two characters)", weight("Fe3+"), 55.847f},
      {"cov O1", cov("O1"), 0.73f},               {"cov O_", cov("O_"), 0.73f},
      {"cov Xx", cov("Xx"), 1.4f},                {"cov Yb (a zero of the table)", cov("Yb"), 0.0f},
      {"b H", blen("H"), -0.3739f},               {"b D", blen("D"), 0.6671f},
      {"b BS", blen("BS"), 0.665f},               {"b B", blen("B"), 0.53f},
      {"b Gd", blen("Gd"), 0.65f},                {"b Xx", blen("Xx"), 0.0f},
      {"ionic Mn 2", ionic("Mn", 2), 0.80f},      {"ionic Mn 7", ionic("Mn", 7), 0.46f},
      {"ionic N -3", ionic("N", -3), 1.71f},      {"ionic N 3 (no radius)", ionic("N", 3), 0.0f},
      {"ionic Fe 4 (not listed)", ionic("Fe", 4), 0.0f}, {"ionic Fe3+ 3", ionic("Fe3+", 3), 0.64f},
      {"ionic Fe 0", ionic("Fe", 0), 0.0f},       {"ionic Xx 2", ionic("Xx", 2), 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(Lookups, ChemicalSymbolOfALabel) {
  struct Case {
    const char* label;
    const char* symbol;
    int32_t z;  // -7: left as it was
  };
  // Leading blanks are dropped, the first letter becomes upper case and the second lower case. A
  // digit, sign or dot in second place turns into a blank, so "o-" gives "O ". A bracket is kept,
  // so "O(" is not found.
  const std::vector<Case> cases{
      {"  fe3+", "Fe", 26}, {"O1", "O ", 8},  {"Cl-", "Cl", 17}, {"CA1", "Ca", 20}, {"D2", "D ", 1},
      {"Bs1", "Bs", 5},     {"Ow", "Ow", -7}, {"", "  ", -7},    {"   ", "  ", -7},  {"o-", "O ", 8},
      {"O(1)", "O(", -7},   {"FE", "Fe", 26}, {"Yb", "Yb", 70},  {"h.", "H ", 1},   {"ZE1", "Ze", 1},
  };
  for (const Case& c : cases) {
    std::string sym(2, '?');
    int32_t z = -7;
    murv::Get_Chem_Symbol(c.label, sym, &z);
    EXPECT_EQ(sym, c.symbol) << "'" << c.label << "'";
    EXPECT_EQ(z, c.z) << "'" << c.label << "'";
  }
  // the caller's length: padded, or cut
  fio::FStr<4> four("xxxx");
  murv::Get_Chem_Symbol("fe3+", four);
  EXPECT_EQ(four.view(), "Fe  ");
  std::string one = "?";
  murv::Get_Chem_Symbol("Cl", one);
  EXPECT_EQ(one, "C");
  // without the atomic number the table is not touched
  scattering_tables_state.reset();
  murv::Get_Chem_Symbol("Fe", four);
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());
}

TEST_F(Lookups, LookupsFillTheTableOnDemandAndAfterARelease) {
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());
  EXPECT_EQ(weight("Fe"), 55.847f);
  // Without a table its upper bound means nothing, so the test stops here.
  ASSERT_TRUE(scattering_tables_state.Element_Table.allocated());
  EXPECT_EQ(scattering_tables_state.Element_Table.ubound(1), 108);
  murv::Free_Element_Table();
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());
  EXPECT_EQ(weight("Fe"), 55.847f);
  murv::Free_Element_Table();
  int32_t z = 0;
  std::string sym(2, ' ');
  // Asking for the atomic number needs the table, so this call has to fill it again after the
  // release.
  murv::Get_Chem_Symbol("Mn4", sym, &z);
  EXPECT_EQ(z, 25);
  EXPECT_TRUE(scattering_tables_state.Element_Table.allocated());
}

// All seven tables as they stand, row by row.
struct Snapshot {
  std::vector<murv::Element_Info> e;
  std::vector<murv::Anomalous_Coeff> a;
  std::vector<murv::Magnetic_Form_Coeff> m0, m2, m4, m6;
  std::vector<murv::Xray_Form_Coeff> x;
};
template <class T>
std::vector<T> rows(const fio::Array<T, 1>& t) {
  std::vector<T> v;
  // A table that is not allocated gives an empty vector, which is how the refill test sees that
  // nothing is filled. The bounds are read from the table, so the copy does not depend on where
  // its index starts.
  if (t.allocated())
    for (int i = t.lbound(1); i <= t.ubound(1); ++i) v.push_back(t(i));
  return v;
}
Snapshot snapshot() {
  const auto& s = scattering_tables_state;
  // The values are matched to the members by position. The four magnetic tables share one row
  // type, so swapping two of them would still compile.
  return {rows(s.Element_Table),     rows(s.Anomalous_Table),   rows(s.Magnetic_J0_Table), rows(s.Magnetic_J2_Table),
          rows(s.Magnetic_J4_Table), rows(s.Magnetic_J6_Table), rows(s.Xray_Form_Table)};
}
void expect_same(const Snapshot& p, const Snapshot& q) {
  EXPECT_TRUE(p.e == q.e);
  EXPECT_TRUE(p.a == q.a);
  EXPECT_TRUE(p.m0 == q.m0);
  EXPECT_TRUE(p.m2 == q.m2);
  EXPECT_TRUE(p.m4 == q.m4);
  EXPECT_TRUE(p.m6 == q.m6);
  EXPECT_TRUE(p.x == q.x);
  // symbols compared to the last character, blanks included
  for (std::size_t i = 0; i < p.e.size() && i < q.e.size(); ++i) EXPECT_EQ(p.e[i].symbol.view(), q.e[i].symbol.view());
  // The loop stops at the shorter list. A difference in length has already failed the comparison
  // of the vectors above.
  for (std::size_t i = 0; i < p.x.size() && i < q.x.size(); ++i) EXPECT_EQ(p.x[i].symbol.view(), q.x[i].symbol.view());
}
void fill_all() {
  murv::Fill_Element_Table();
  murv::Fill_Anomalous_Table();
  murv::Fill_Xray_Form_Table();
  murv::Fill_Magnetic_Form_Tables();
}
void free_all() {
  murv::Free_Element_Table();
  murv::Free_Anomalous_Table();
  // This one call covers the J0, J2, J4 and J6 tables, as the matching fill does.
  murv::Free_Magnetic_Form_Tables();
  murv::Free_Xray_Form_Table();
}

TEST_F(Lookups, FillReleaseRefillLeaveIdenticalTables) {
  free_all();  // releasing tables never filled does nothing
  EXPECT_TRUE(snapshot().e.empty());
  fill_all();
  const Snapshot first = snapshot();
  // The counts are fixed here, so a row added to a table needs its number changed. For elements
  // the 108 also stands in the test of filling on demand.
  EXPECT_EQ(first.e.size(), 108u);
  EXPECT_EQ(first.a.size(), 98u);
  EXPECT_EQ(first.m0.size(), 117u);
  EXPECT_EQ(first.m2.size(), 96u);
  EXPECT_EQ(first.m4.size(), 96u);
  EXPECT_EQ(first.m6.size(), 38u);
  EXPECT_EQ(first.x.size(), 214u);
  // a second fill keeps the storage and restores rows a user changed
  const murv::Element_Info* storage = &scattering_tables_state.Element_Table(1);
  // One row is spoilt in each of four tables, so a fill that returned early because its table
  // exists would be caught by the comparison below.
  scattering_tables_state.Element_Table(26).atomic_weight = 1.0f;
  scattering_tables_state.Xray_Form_Table(54).c = 9.0f;
  scattering_tables_state.Magnetic_J6_Table(9).coeff[0] = 9.0f;
  scattering_tables_state.Anomalous_Table(26).f_prime[2] = 9.0f;
  fill_all();
  EXPECT_EQ(&scattering_tables_state.Element_Table(1), storage);
  expect_same(first, snapshot());
  // release, then refill
  free_all();
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());
  EXPECT_FALSE(scattering_tables_state.Anomalous_Table.allocated());
  EXPECT_FALSE(scattering_tables_state.Magnetic_J0_Table.allocated());
  EXPECT_FALSE(scattering_tables_state.Magnetic_J6_Table.allocated());
  EXPECT_FALSE(scattering_tables_state.Xray_Form_Table.allocated());
  free_all();
  fill_all();
  expect_same(first, snapshot());
  // the magnetic release decides table by table
  scattering_tables_state.Magnetic_J2_Table.deallocate();
  murv::Free_Magnetic_Form_Tables();
  EXPECT_FALSE(scattering_tables_state.Magnetic_J4_Table.allocated());
  murv::Fill_Magnetic_Form_Tables();
  expect_same(first, snapshot());
}

}  // namespace
