// The built-in scattering tables: the fixed rows exactly (tests/data/scattering_printed_rows.tsv),
// every other row against the value of its source (tests/data/scattering_source_rows.tsv,
// written by tools/gen_scattering_tables.py from cctbx, periodictable and xraylib), the row
// order and keys, and properties the readers rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/tests/test_support.h"

namespace {

using murv::scattering_tables_state;

// Parsing goes straight to float, so a fixture text gets the nearest float in one rounding and can
// be compared with == against a float in the table. A text that is no number gives 0, not an
// error.
float f32(const std::string& s) { return std::strtof(s.c_str(), nullptr); }
// Double is used for the anomalous source values, so that the tolerance check measures the table's
// rounding and not a second rounding of the source.
double f64(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
// Splits on runs of white space, so line joins and leading blanks in the long key lists below
// never produce an empty entry.
std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The tables live in one global state, so each test fills them afresh after a reset and clears
// them afterwards. No test here depends on what another left behind, and tests can run in any
// order or alone.
class TableRows : public ::testing::Test {
 protected:
  void SetUp() override {
    scattering_tables_state.reset();
    murv::Fill_Element_Table();
    murv::Fill_Anomalous_Table();
    murv::Fill_Xray_Form_Table();
    murv::Fill_Magnetic_Form_Tables();
  }
  void TearDown() override { scattering_tables_state.reset(); }
};

using Fields = std::vector<std::string>;

// Element row `row` holds the fields of fixture row r exactly.
void expect_element_row(int row, const Fields& r) {
  // Table rows count from 1, as in the fixtures, so r[1] is used as the index unchanged. The row r
  // needs at least 22 fields, since the indices below are not checked.
  const murv::Element_Info& e = scattering_tables_state.Element_Table(row);
  // The view of a fixed-width text includes its trailing blanks, so the fixture text is padded to
  // the same width first: "H" has to become "H " to compare equal.
  EXPECT_EQ(e.symbol.view(), fio::cut_pad(r[2], 2));
  EXPECT_EQ(e.name.view(), fio::cut_pad(r[3], 12));
  EXPECT_EQ(e.z, std::stoi(r[4]));
  EXPECT_EQ(e.atomic_weight, f32(r[5]));
  EXPECT_EQ(e.covalent_radius, f32(r[6]));
  EXPECT_EQ(e.vdw_radius, f32(r[7]));
  EXPECT_EQ(e.atomic_volume, f32(r[8]));
  // Two blocks of five lie one after the other: oxidation states in r[9] to r[13], then the ionic
  // radii in r[14] to r[18]. The neutron values follow from r[19].
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(e.oxidation_states[k], std::stoi(r[9 + k]));
    EXPECT_EQ(e.ionic_radii[k], f32(r[14 + k]));
  }
  EXPECT_EQ(e.b_coherent, f32(r[19]));
  EXPECT_EQ(e.sigma_incoherent, f32(r[20]));
  EXPECT_EQ(e.sigma_absorption, f32(r[21]));
}

// X-ray form-factor row `row` holds the fields of fixture row r exactly.
void expect_xray_row(int row, const Fields& r) {
  const murv::Xray_Form_Coeff& x = scattering_tables_state.Xray_Form_Table(row);
  EXPECT_EQ(x.symbol.view(), fio::cut_pad(r[2], 4));
  EXPECT_EQ(x.Z, std::stoi(r[3]));
  // The fixture groups the coefficients by kind, not in pairs: the four a in r[4] to r[7], the
  // four b in r[8] to r[11], then c in r[12].
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(x.a[k], f32(r[4 + k]));
    EXPECT_EQ(x.b[k], f32(r[8 + k]));
  }
  EXPECT_EQ(x.c, f32(r[12]));
}

// Row `row` of the magnetic form-factor table r[0] ("j0" ... "j6") holds the fields of r exactly.
void expect_magnetic_row(int row, const Fields& r) {
  // The last arm takes every name other than j0, j2 and j4, so a new table name in a fixture needs
  // its own arm here or its rows would be compared with the <j6> table.
  const auto& table = r[0] == "j0"   ? scattering_tables_state.Magnetic_J0_Table
                      : r[0] == "j2" ? scattering_tables_state.Magnetic_J2_Table
                      : r[0] == "j4" ? scattering_tables_state.Magnetic_J4_Table
                                     : scattering_tables_state.Magnetic_J6_Table;
  const murv::Magnetic_Form_Coeff& m = table(row);
  EXPECT_EQ(m.symbol.view(), fio::cut_pad(r[2], 4));
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(m.coeff[k], f32(r[3 + k]));
}

TEST_F(TableRows, FixedRowsAreKeptExactly) {
  // Counts the rows seen, because a loop over an empty or shortened fixture would otherwise pass
  // without comparing anything.
  int n = 0;
  for (const auto& r : murv_test::read_tsv_file(murv_test::data_path("scattering_printed_rows.tsv"))) {
    const int row = std::stoi(r[1]);
    // The comparisons sit in shared helpers, where a failure line alone would not tell which row
    // was wrong; the trace adds the table and the row number.
    SCOPED_TRACE(r[0] + " row " + r[1]);
    ++n;
    if (r[0] == "element") {
      expect_element_row(row, r);
    } else if (r[0] == "anomalous") {
      const murv::Anomalous_Coeff& a = scattering_tables_state.Anomalous_Table(row);
      EXPECT_EQ(a.symbol.view(), fio::cut_pad(r[2], 2));
      for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(a.f_prime[k], f32(r[3 + k]));
        EXPECT_EQ(a.f_double_prime[k], f32(r[8 + k]));
      }
    } else if (r[0] == "xray") {
      expect_xray_row(row, r);
    } else {
      expect_magnetic_row(row, r);
    }
  }
  // The terms are the fixed rows of the element, anomalous, magnetic and X-ray tables, 67
  // together. The next test subtracts the same four numbers from the table sizes, so a row moved
  // from one fixture to the other changes both tests.
  EXPECT_EQ(n, 14 + 9 + 34 + 10);
}

TEST_F(TableRows, OtherRowsAreTheirSourcesValues) {
  // Counted per table and not as one sum, so a surplus in one table cannot hide a shortage in
  // another. A name that never occurs reads as 0.
  std::map<std::string, int> count;
  for (const auto& r : murv_test::read_tsv_file(murv_test::data_path("scattering_source_rows.tsv"))) {
    const int row = std::stoi(r[1]);
    SCOPED_TRACE(r[0] + " row " + r[1] + " " + r[2]);
    ++count[r[0]];
    if (r[0] == "element") {
      expect_element_row(row, r);  // the source's volume is rounded to 0.1 already
    } else if (r[0] == "anomalous") {
      // three decimals of the source's f' and f''
      const murv::Anomalous_Coeff& a = scattering_tables_state.Anomalous_Table(row);
      EXPECT_EQ(a.symbol.view(), fio::cut_pad(r[2], 2));
      for (std::size_t k = 0; k < 5; ++k) {
        // The values start one column later than in the fixed rows: f' in r[4] to r[8] and f'' in
        // r[9] to r[13]. Rounding to three decimals moves a value by at most 0.0005; the small
        // excess in 5.001e-4 allows for storing the result as a float.
        EXPECT_NEAR(double(a.f_prime[k]), f64(r[4 + k]), 5.001e-4);
        EXPECT_NEAR(double(a.f_double_prime[k]), f64(r[9 + k]), 5.001e-4);
      }
    } else if (r[0] == "xray") {
      expect_xray_row(row, r);
    } else {
      expect_magnetic_row(row, r);
    }
  }
  // every row is either fixed or from a source
  EXPECT_EQ(count["element"], 108 - 14);
  EXPECT_EQ(count["anomalous"], 98 - 9);
  // The four magnetic tables are counted together. The highest rows used in these tests, 117 for
  // <j0>, 96 each for <j2> and <j4> and 38 for <j6>, add up to the 347.
  EXPECT_EQ(count["j0"] + count["j2"] + count["j4"] + count["j6"], 347 - 34);
  EXPECT_EQ(count["xray"], 214 - 10);
}

TEST_F(TableRows, KeysInRowOrder) {
  const auto elements = words(
      "H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR KR RB SR "
      "Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W RE "
      "OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR KU HA BS ZE D");
  // Asserted, not just expected, because the loop indexes the word list by row number and must not
  // run on a shorter one.
  ASSERT_EQ(elements.size(), 108u);
  for (int i = 1; i <= 108; ++i) {
    const murv::Element_Info& e = scattering_tables_state.Element_Table(i);
    EXPECT_EQ(e.symbol.view(), fio::cut_pad(elements[std::size_t(i - 1)], 2)) << i;
    // Up to HA the row number is the atomic number. BS, ZE and D in rows 106 to 108 are left out
    // of this check, as D at least stands away from its place by charge.
    if (i <= 105) {
      EXPECT_EQ(e.z, i);
    }
    // The anomalous table follows the element rows only up to 97, with its symbols in lower case.
    // Row 98 is CF in the element table but "ze" there, so a row number may not be carried over
    // beyond 97.
    if (i <= 97) {
      EXPECT_EQ(scattering_tables_state.Anomalous_Table(i).symbol.view(), fio::lower(e.symbol.view())) << i;
    }
  }
  EXPECT_EQ(scattering_tables_state.Anomalous_Table(98).symbol.view(), "ze");
  const auto xray = words(
      "h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s cl cl-1 ar k k+1 "
      "ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe fe+2 fe+3 co co+2 co+3 ni "
      "ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 "
      "mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb "
      "sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 "
      "eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 "
      "ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra "
      "ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d");
  ASSERT_EQ(xray.size(), 214u);
  for (int i = 1; i <= 214; ++i)
    EXPECT_EQ(scattering_tables_state.Xray_Form_Table(i).symbol.view(), fio::cut_pad(xray[std::size_t(i - 1)], 4)) << i;
  // the three ion series: <j2> and <j4> rows 1-95 are the <j0> ions without the M, <j6> row
  // k the ion of row k + 57; row 96 of <j2> and <j4> is Mn5
  for (int i = 1; i <= 95; ++i) {
    const std::string key(scattering_tables_state.Magnetic_J0_Table(i).symbol.view());
    // The first letter is dropped by substr(1) below without being looked at, so it has to be
    // shown to be the M first.
    ASSERT_EQ(key[0], 'M');
    EXPECT_EQ(scattering_tables_state.Magnetic_J2_Table(i).symbol.view(), fio::cut_pad(key.substr(1), 4)) << i;
    EXPECT_EQ(scattering_tables_state.Magnetic_J4_Table(i).symbol.view(), fio::cut_pad(key.substr(1), 4)) << i;
    // Row 58 gives <j6> row 1 and row 95 gives row 38. For "MCE2" in row 58 the other three tables
    // must all hold "CE2 ", padded back to four characters.
    if (i >= 58) {
      EXPECT_EQ(scattering_tables_state.Magnetic_J6_Table(i - 57).symbol.view(), fio::cut_pad(key.substr(1), 4));
    }
  }
  // The loop above compares the tables only with each other and would accept a shift common to all
  // of them. These literal keys tie the series to absolute row numbers.
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(1).symbol.view(), "MSC0");
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(8).symbol.view(), "MV0 ");
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(49).symbol.view(), "MMO1");
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(58).symbol.view(), "MCE2");
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(79).symbol.view(), "MU3 ");
  EXPECT_EQ(scattering_tables_state.Magnetic_J0_Table(95).symbol.view(), "MAM7");
  EXPECT_EQ(scattering_tables_state.Magnetic_J2_Table(96).symbol.view(), "MN5 ");
  EXPECT_EQ(scattering_tables_state.Magnetic_J4_Table(96).symbol.view(), "MN5 ");
  EXPECT_EQ(scattering_tables_state.Magnetic_J6_Table(38).symbol.view(), "AM7 ");
}

// The first row of a table whose key is exactly the four characters (the readers' search).
int find_row(const fio::Array<murv::Magnetic_Form_Coeff, 1>& t, std::string_view key) {
  for (int i = 1; i <= t.ubound(1); ++i)
    if (t(i).symbol.view() == key) return i;
  // Rows start at 1, so 0 can stand for "not found".
  return 0;
}
// The symbol is shifted left, put in lower case and padded to four characters before an exact
// comparison. "Fe+3" becomes "fe+3" and is found; "Si" becomes "si  " and does not match "siv ".
int find_xray(std::string_view symbol) {
  const std::string key = fio::cut_pad(fio::lower(fio::adjustl(symbol)), 4);
  for (int i = 1; i <= 214; ++i)
    if (scattering_tables_state.Xray_Form_Table(i).symbol.view() == key) return i;
  return 0;
}
// Three Gaussians in s squared plus a constant, with amplitudes at even and exponents at odd
// positions of coeff. Orders above 0 carry a further factor s squared, so they vanish exactly at s
// = 0, where <j0> is the plain sum of its amplitudes and the constant.
double j_value(const murv::Magnetic_Form_Coeff& m, double s, bool j0) {
  const auto& c = m.coeff;
  const double s2 = s * s;
  const double sum = double(c[0]) * std::exp(-double(c[1]) * s2) + double(c[2]) * std::exp(-double(c[3]) * s2) +
                     double(c[4]) * std::exp(-double(c[5]) * s2) + double(c[6]);
  return j0 ? sum : s2 * sum;
}

TEST_F(TableRows, MagneticSearchesAndValues) {
  const auto& j0 = scattering_tables_state.Magnetic_J0_Table;
  EXPECT_EQ(find_row(j0, "JCE2"), 98);
  EXPECT_EQ(j0(98).coeff[0], 0.031972f);
  EXPECT_EQ(find_row(j0, "JHO2"), 108);
  EXPECT_EQ(j0(108).coeff, j0(109).coeff);
  EXPECT_EQ(find_row(j0, "MO1 "), 97);
  EXPECT_EQ(j0(97).coeff, j0(116).coeff);
  EXPECT_EQ(find_row(j0, "MMO1"), 49);
  // The same key can mean different rows: "MO1 " is row 97 of <j0> but row 49 of <j2>, where it is
  // the partner of "MMO1" in <j0>. A search must therefore use the key form of its own table.
  EXPECT_EQ(find_row(scattering_tables_state.Magnetic_J2_Table, "MO1 "), 49);
  // The search neither folds case nor adds the M, so both of these give 0 although "MFE3"-style
  // keys are what the table holds.
  EXPECT_EQ(find_row(j0, "mfe3"), 0);
  EXPECT_EQ(find_row(j0, "FE3 "), 0);
  EXPECT_EQ(find_row(j0, "MMN5"), 117);
  EXPECT_EQ(find_row(j0, "MGD3"), 66);
  EXPECT_EQ(scattering_tables_state.Magnetic_J6_Table(66 - 57).symbol.view(), "GD3 ");
  // exact zeros and negative exponents stay as they are
  EXPECT_EQ(j0(find_row(j0, "MSC2")).coeff[6], 0.0f);
  // coeff[5] is the exponent of the third Gaussian, so the minus sign makes that term grow with s.
  // Dropping the sign as a supposed misprint would change the curve.
  EXPECT_EQ(j0(find_row(j0, "MMN3")).coeff[5], -0.0088f);
  for (const char* k : {"PU3 ", "PU5 ", "AM2 ", "AM5 "})
    EXPECT_EQ(scattering_tables_state.Magnetic_J4_Table(
        find_row(scattering_tables_state.Magnetic_J4_Table, k)).coeff[6], 0.0f) << k;
  const auto& fe3 = j0(26);
  EXPECT_NEAR(j_value(fe3, 0.0, true), 0.9997, 1e-6);
  EXPECT_NEAR(j_value(fe3, 0.25, true), 0.6106, 5e-5);
  EXPECT_NEAR(j_value(fe3, 0.5, true), 0.1749, 5e-5);
  // At s = 0.5 the sum is multiplied by 0.25, so 0.1981 corresponds to a sum of about 0.792.
  // Leaving out the factor would be seen at once.
  EXPECT_NEAR(j_value(scattering_tables_state.Magnetic_J2_Table(26), 0.5, false), 0.1981, 5e-5);
  EXPECT_EQ(j_value(scattering_tables_state.Magnetic_J2_Table(26), 0.0, false), 0.0);
}

TEST_F(TableRows, XraySearchesAndElectronCounts) {
  EXPECT_EQ(find_xray("H"), 1);
  EXPECT_EQ(find_xray("D"), 214);
  EXPECT_EQ(find_xray("Fe+3"), 54);
  EXPECT_EQ(find_xray("Fe3+"), 0);
  EXPECT_EQ(find_xray("C"), 9);
  EXPECT_EQ(find_xray("Si"), 23);
  EXPECT_EQ(find_xray("Siv"), 24);
  EXPECT_EQ(find_xray("O-2"), 212);
  const auto& t = scattering_tables_state.Xray_Form_Table;
  EXPECT_EQ(t(214).a, t(1).a);
  EXPECT_EQ(t(214).b, t(1).b);
  EXPECT_EQ(t(214).c, t(1).c);
  std::set<std::string> fourth_zero, negative;
  // A start value far from any electron count: if no row had the key "tl", the check after the
  // loop would fail.
  double lowest_tl = 1e9;
  for (int i = 1; i <= 214; ++i) {
    const murv::Xray_Form_Coeff& x = t(i);
    const std::string key = fio::trim(x.symbol.view());
    // The row "ze" takes no part in the electron count; its Z of 1 is checked by itself at the
    // end.
    if (key == "ze") continue;
    // electrons: Z less the charge (valence forms and d neutral)
    int charge = 0;
    const auto sign = key.find_first_of("+-");
    // The charge is the one digit after the sign: "fe+3" gives 3 and 26 - 3 = 23 electrons, "h-1"
    // gives -1 and 2 electrons. Keys without a sign, such as "siv", count as neutral.
    if (sign != std::string::npos) charge = (key[sign] == '+' ? 1 : -1) * (key[sign + 1] - '0');
    // At zero scattering angle every exponential is 1, so the form factor is the sum of the four a
    // and c, which should be the number of electrons. The fit for "tl" gives 80.9415 against 81,
    // just inside the 0.06 allowed below.
    const double f0 = double(x.a[0]) + double(x.a[1]) + double(x.a[2]) + double(x.a[3]) + double(x.c);
    EXPECT_NEAR(f0, x.Z - charge, 0.06) << key;
    if (key == "tl") lowest_tl = f0;
    // "o-2" is kept out by name, so the expected set says nothing about its fourth term.
    if (x.a[3] == 0.0f && x.b[3] == 0.0f && key != "o-2") fourth_zero.insert(key);
    bool neg = x.c < 0.0f;
    for (std::size_t k = 0; k < 4; ++k) neg = neg || x.a[k] < 0.0f || x.b[k] < 0.0f;
    if (neg) negative.insert(key);
  }
  EXPECT_NEAR(lowest_tl, 80.9415, 1e-4);
  EXPECT_EQ(fourth_zero, (std::set<std::string>{"mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"}));
  // Comparing whole sets works both ways: a lost minus sign removes a key and a wrong one adds a
  // key.
  EXPECT_EQ(negative, (std::set<std::string>{"be+2", "b", "n", "o-1", "cl", "cl-1", "k+1", "ca+2", "sc+3",
                                             "ti+3", "ti+4", "v+5", "sr+2", "y+3", "zr+4", "nb+3", "nb+5", "mo+3",
                                             "mo+5", "ru+3", "rh+3", "rh+4", "pd+4", "sn+4", "bi+5"}));
  EXPECT_EQ(t(213).Z, 1);
}

TEST_F(TableRows, ElementZerosWhereTheTableGivesNone) {
  // Taking the column as a pointer to member lets one search serve all of them. The found flag
  // makes a symbol that matches no row fail, where it would otherwise be skipped unnoticed.
  auto zero_in = [](std::string_view list, float murv::Element_Info::*f) {
    for (const auto& s : words(std::string(list))) {
      bool found = false;
      for (int i = 1; i <= 105; ++i) {
        const murv::Element_Info& e = scattering_tables_state.Element_Table(i);
        if (fio::trim(e.symbol.view()) == s) {
          EXPECT_EQ(e.*f, 0.0f) << s;
          found = true;
        }
      }
      EXPECT_TRUE(found) << s;
    }
  };
  // The leading blank separates this list from the one it is appended to; words() ignores it when
  // the list is used alone.
  const char* late = " ES FM MD NO LR KU HA";
  zero_in(std::string("YB AT RN FR RA AC PA NP PU AM CM BK CF") + late, &murv::Element_Info::covalent_radius);
  zero_in(late, &murv::Element_Info::vdw_radius);
  zero_in(std::string("TC PM AT RN FR AC PU CM BK CF") + late, &murv::Element_Info::atomic_volume);
  for (auto f : {&murv::Element_Info::b_coherent, &murv::Element_Info::sigma_incoherent,
                 &murv::Element_Info::sigma_absorption})
    zero_in(std::string("PO AT RN FR AC BK CF") + late, f);
  // the values that stand in the other rows are there
  for (int i = 1; i <= 98; ++i) {
    const murv::Element_Info& e = scattering_tables_state.Element_Table(i);
    EXPECT_GT(e.atomic_weight, 0.0f) << i;
    EXPECT_GT(e.vdw_radius, 0.0f) << i;
    // A blank name is allowed, but one that is present must start in its first column.
    if (!e.name.blank()) {
      EXPECT_NE(e.name[0], ' ');
    }
  }
  EXPECT_EQ(scattering_tables_state.Element_Table(13).name.view(), "Aluminum    ");
  EXPECT_EQ(scattering_tables_state.Element_Table(16).name.view(), "Sulfur      ");
  EXPECT_EQ(scattering_tables_state.Element_Table(55).name.view(), "Cesium      ");
  EXPECT_TRUE(scattering_tables_state.Element_Table(104).name.blank());
  EXPECT_TRUE(scattering_tables_state.Element_Table(105).name.blank());
}

TEST_F(TableRows, AnodeWavelengthsAreTheColumns) {
  const std::vector<std::pair<std::string, float>> cols{
      {"CR", 2.28988f}, {"FE", 1.93631f}, {"CU", 1.54059f}, {"MO", 0.70932f}, {"AG", 0.55942f}};
  // Position matters here: entry k must be the k-th anode, from CR at 0 to AG at 4. CO and the
  // entry after it lie beyond these five.
  for (std::size_t k = 0; k < cols.size(); ++k) {
    EXPECT_EQ(murv::Xray_Wavelengths[k].symbol.view(), cols[k].first);
    EXPECT_EQ(murv::Xray_Wavelengths[k].k_alpha1, cols[k].second);
  }
  EXPECT_EQ(murv::Xray_Wavelengths[5].symbol.view(), "CO");
  EXPECT_EQ(murv::Xray_Wavelengths[6].k_alpha2, 1.66199f);
  // row 97 is berkelium, row 98 the zero scatterer, not californium
  EXPECT_EQ(scattering_tables_state.Anomalous_Table(97).symbol.view(), "bk");
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(scattering_tables_state.Anomalous_Table(98).f_prime[k], 0.0f);
    EXPECT_EQ(scattering_tables_state.Anomalous_Table(98).f_double_prime[k], 0.0f);
  }
}

}  // namespace
