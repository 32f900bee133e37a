// The set-up of the scattering data: species, anode lines, missing wavelengths and rows,
// empty atom lists and radiation words, as one table of cases.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/tests/sfac_test_support.h"

namespace {

using namespace murv;
using namespace sfac_test;

using Sfac_Setup = Sfac_Test;

// f' and f'' of an element's anomalous row at anode column k (1 Cr ... 5 Ag).
std::pair<float, float> anomalous(std::string_view symbol, int k) {
  // Column k counts from 1 and the arrays from 0, so copper, k = 3, reads element 2. Symbols are
  // compared exactly, so the caller has to pass the lower-case spelling.
  for (const Anomalous_Coeff& r : scattering_rows::anomalous_rows)
    if (r.symbol == symbol) return {r.f_prime[std::size_t(k - 1)], r.f_double_prime[std::size_t(k - 1)]};
  // The ASSERT macros need a void function, so the failure is recorded here and a pair of zeros
  // lets the caller run on.
  ADD_FAILURE() << "no anomalous row " << symbol;
  return {0, 0};
}

// Numbers the rows from 1, as the row field of a species does, which leaves 0 free to mean that no
// row has the symbol.
int xray_row(std::string_view symbol) {
  for (std::size_t i = 0; i < scattering_rows::xray_rows.size(); ++i)
    if (scattering_rows::xray_rows[i].symbol == symbol) return int(i) + 1;
  return 0;
}

TEST_F(Sfac_Setup, CasesAsOneTable) {
  struct Case {
    std::string what;
    std::vector<Atom_Spec> atoms;
    // Without a word the 1.8 A case still expects the iron column, so an absent word has to act
    // like X-rays.
    std::optional<std::string> word;
    std::optional<float> lambda;
    std::string message;          // "" when the set-up succeeds
    int species = -1;             // species count after a success (-1: not looked at)
    int column = 0;               // anode column whose f', f'' the first atom gets (0: none)
    std::vector<std::string> report_has;  // lines the report holds
  };
  const Atom_Spec fe{"Fe1", "Fe", "fe"}, fe2{"Fe2", "Fe", "fe", 0.5f}, o{"O1", "O", "o", 0.2f};
  const std::vector<Case> cases{
      {"one species of two atoms, the first its representative", {fe, o, fe2}, "XRA", 1.54f, "", 2, 3,
       {"   Number of chemically different species:   2"}},
      {"1.54 A: copper", {fe}, "xray", 1.54f, "", 1, 3, {}},
      {"1.7 A: still copper", {fe}, "XRA", 1.7f, "", 1, 3, {}},
      {"1.8 A: iron", {fe}, std::nullopt, 1.8f, "", 1, 2, {}},
      {"0.6 A: silver", {fe}, "XRA", 0.6f, "", 1, 5, {}},
      {"no wavelength: no anomalous terms", {fe, o}, "XRA", std::nullopt, "", 2, 0,
       {"  Missed lambda, anomalous dipersion corrections not applied   ",
        "  The default wavelength is that of Cu-Kalpha1 spectral line  "}},
      {"electrons: no anomalous terms", {fe, o}, "ele", 1.54f, "", 2, 0, {}},
      {"neutrons in lower case", {fe, o, fe2}, "nuc", std::nullopt, "", -1, 0,
       {"   Number of chemically different species:   2", "     FE  " + std::string("       0.945000")}},
      {"an empty atom list", {}, "XRA", 1.54f, "", 0, 0, {"   Number of chemically different species:   0"}},
      {"a scattering symbol without a row: the last one is named", {{"A", "Fe", "qq"}, o, {"B", "Fe", "zz"}}, "XRA",
       1.54f, "The Species zz   was not found", -1, 0, {}},
      {"a Fermi length not found", {o, {"X", "Qq"}}, "NUC", std::nullopt,
       "The Fermi Length of Species QQ   was not found", -1, 0, {}},
      {"a Fermi length of exactly 0", {{"Po1", "Po"}}, "NUC", std::nullopt,
       "The Fermi Length of Species PO   was not found", -1, 0, {}},
      {"the first letters of 'neutrons' name no radiation", {fe}, "neutrons", std::nullopt,
       "Unknown radiation word: neutrons", -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The set-up leaves its results in err_sfac and sfac_state, which outlive the call. Without
    // the reset a failure or a species list of one case would show up in the next.
    fio::reset_states(fio::State_Scope::Library);
    const Atom_Site_List atoms = atom_list(c.atoms);
    std::ostringstream report;
    Setup_Sfac_Single(atoms, c.word, c.lambda, &report);
    EXPECT_EQ(err_sfac.failed, !c.message.empty());
    EXPECT_EQ(err_sfac.text(), c.message);
    // The message field is 150 characters wide whatever it holds, also after a success; text() is
    // what compares equal to the short message.
    EXPECT_EQ(err_sfac.message.view().size(), 150u);
    EXPECT_EQ(sfac_state.sfac_ready, c.message.empty());
    if (!c.message.empty()) {
      // Both qq and zz lack a row and the message names zz, so the search has to run on past the
      // first miss. The report must still be empty at that point.
      if (c.message.find("Species zz") != std::string::npos) {
        EXPECT_EQ(report.str(), "");
      }
      continue;
    }
    // An ASSERT, because the checks below index by atom and would run past the arrays if the sizes
    // differed.
    ASSERT_EQ(int(sfac_state.AFP.size()), atoms.natoms);
    if (c.species >= 0) {
      ASSERT_EQ(int(sfac_state.species.size()), c.species);
      if (c.species > 0) {
        EXPECT_EQ(sfac_state.species[0].atom, 1);
        EXPECT_EQ(sfac_state.species[0].row, xray_row(atoms.atom(1).scatt_symbol.view()));
        // species_of counts from 1, hence the - 1. For the list fe, o, fe2, atoms 1 and 3 must
        // both lead to the fe row and atom 2 to the o row.
        for (int32_t j = 1; j <= atoms.natoms; ++j)
          EXPECT_EQ(sfac_state.species[std::size_t(sfac_state.species_of(j) - 1)].row,
                    xray_row(atoms.atom(j).scatt_symbol.view()));
      }
    }
    // After a neutron set-up AFP holds Fermi lengths instead of f', and an empty list has no atom
    // 1 to look at.
    if (atoms.natoms > 0 && sfac_state.rad_single.view() != "NUC") {
      const auto [fp, fpp] = c.column ? anomalous(l_case(atoms.atom(1).chem_symbol.view()), c.column)
                                      : std::pair<float, float>{0, 0};
      EXPECT_EQ(sfac_state.AFP(1), fp);
      EXPECT_EQ(sfac_state.AFPP(1), fpp);
      // If the table held 0 in this column, a set-up that applied no correction would pass the
      // comparison above as well.
      if (c.column) {
        EXPECT_NE(fpp, 0.0f);
      }
    }
    // Wanted lines are matched whole, so their leading and trailing blanks count.
    const std::vector<std::string> lines = murv_test::lines(report.str());
    for (const std::string& want : c.report_has)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << "no line '" << want << "' in\n"
                                                                          << report.str();
  }
}

// The neutron way: every atom's Fermi length, with the atoms before a missing one filled.
TEST_F(Sfac_Setup, NeutronLengthsUpToAMissingOne) {
  const Atom_Site_List atoms = atom_list({{"O1", "O"}, {"Fe1", "Fe"}, {"X", "Qq"}, {"O2", "O"}});
  Setup_Sfac_Single(atoms, "NUC");
  ASSERT_TRUE(err_sfac.failed);
  float bo = 0, bfe = 0;
  Get_Element_Scatt_Length("O", bo);
  Get_Element_Scatt_Length("FE", bfe);
  EXPECT_EQ(sfac_state.AFP(1), bo);
  EXPECT_EQ(sfac_state.AFP(2), bfe);
  // Atom 4 is an oxygen with a known length, yet it stays 0: the filling stops at atom 3, whose
  // element has none.
  EXPECT_EQ(sfac_state.AFP(4), 0.0f);
  EXPECT_EQ(sfac_state.AFPP(1), 0.0f);
}

TEST_F(Sfac_Setup, FormFactorOfOneCoefficientSet) {
  // Row numbers count from 1, so the symbol must have a row: a 0 would wrap round to a huge index.
  // At argument 0 the exponentials are 1 and the result is the sum of the a's plus c, just under
  // iron's 26 electrons.
  const Xray_Form_Coeff& fe = scattering_rows::xray_rows[std::size_t(xray_row("fe") - 1)];
  // cctbx's it1992 Fe at sin(theta)/lambda 0 and 0.5.
  EXPECT_NEAR(Xray_Form_Factor(0.0f, fe.a, fe.b, fe.c), 25.99040f, 1e-4f);
  EXPECT_NEAR(Xray_Form_Factor(0.5f, fe.a, fe.b, fe.c), 11.50569f, 1e-4f);
}

}  // namespace
