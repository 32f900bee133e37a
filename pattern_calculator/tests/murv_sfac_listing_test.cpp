// The structure-factor listing and the scattering-factor reports, byte for byte against
// gfortran's rendering of their layouts (tools/gen_calc_sfac_goldens.py).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pattern_calculator/murv_sfac.h"
#include "pattern_calculator/tests/sfac_test_support.h"

namespace {

using namespace murv;
using namespace sfac_test;

using Sfac_Listing = Sfac_Test;

Hkl_Reflection_List golden_reflections() {
  const std::vector<std::vector<std::string>> rows = murv_test::read_tsv_file(
      murv_test::data_path("calc_sfac_list_refl.tsv"));
  EXPECT_EQ(rows.size(), 6u);
  Hkl_Reflection_List list;
  init_reflist(list, int32_t(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Hkl_Reflection& r = list.ref(int32_t(i) + 1);
    const std::vector<std::string>& w = rows[i];
    r.h = {std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])};
    r.mult = std::stoi(w[3]);
    r.s = std::stof(w[4]);
    r.fcalc = std::stof(w[5]);
    r.phase = std::stof(w[6]);
    r.a = std::stof(w[7]);
    r.b = std::stof(w[8]);
  }
  return list;
}

TEST_F(Sfac_Listing, ListingsAsGfortranWritesThem) {
  struct Case {
    std::optional<std::string_view> word;
    bool empty;
    const char* golden;
  };
  const Case cases[] = {
      {"NUC", false, "calc_sfac_list_nuc.txt"},
      {"Nuc", false, "calc_sfac_list_nuc_mixed.txt"},  // neither "NUC" nor "nuc": X-rays
      {"ELE", false, "calc_sfac_list_ele.txt"},
      {std::nullopt, false, "calc_sfac_list_noword.txt"},
      {"XRA", true, "calc_sfac_list_empty.txt"},
  };
  const Hkl_Reflection_List list = golden_reflections();
  for (const Case& c : cases) {
    std::ostringstream out;
    Write_Sfac_List(out, c.empty ? Hkl_Reflection_List{} : list, c.word);
    EXPECT_EQ(out.str(), murv_test::read_test_data(c.golden)) << c.golden;
  }
}

// Sr, Ti and two O: three species, the first O their representative.
TEST_F(Sfac_Listing, ReportsAsGfortranWritesThem) {
  const Atom_Site_List atoms = atom_list({{"Sr1", "Sr"}, {"Ti1", "Ti"}, {"O1", "O"}, {"O2", "O"}});
  struct Case {
    const char* word;
    std::optional<float> lambda;
    const char* golden;
  };
  const Case cases[] = {
      {"XRA", 1.54f, "calc_sfac_report_xray_lambda.txt"},
      {"XRA", std::nullopt, "calc_sfac_report_xray_nolambda.txt"},
      {"ELE", std::nullopt, "calc_sfac_report_electron.txt"},
      {"NUC", std::nullopt, "calc_sfac_report_neutron.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string want = murv_test::read_test_data(c.golden);
    std::ostringstream single;
    Setup_Sfac_Single(atoms, c.word, c.lambda, &single);
    EXPECT_EQ(single.str(), want);
    // The list way writes the same report.
    Hkl_Reflection_List list;
    init_reflist(list, 1);
    list.ref(1).h = {1, 0, 0};
    list.ref(1).s = 0.1f;
    std::ostringstream listed;
    Setup_Sfac_List(list, atoms, group_of("P 1"), c.word, c.lambda, &listed);
    EXPECT_EQ(listed.str(), want);
  }
}

// After a missing scattering symbol the list way still reports the species it found; the
// one-reflection way reports nothing; a missing Fermi length gives no neutron report.
TEST_F(Sfac_Listing, ReportsAfterAMissingRow) {
  const Atom_Site_List atoms = atom_list({{"Sr1", "Sr"}, {"X", "Qq", "qq"}, {"O1", "O"}});
  Hkl_Reflection_List list;
  init_reflist(list, 1);
  list.ref(1).s = 0.1f;
  std::ostringstream listed, single, neutrons;
  Setup_Sfac_List(list, atoms, group_of("P 1"), "XRA", 1.54f, &listed);
  EXPECT_EQ(err_sfac.text(), "The Species qq   was not found");
  EXPECT_NE(listed.str().find("   Number of chemically different species:   2"), std::string::npos) << listed.str();
  Setup_Sfac_Single(atoms, "XRA", 1.54f, &single);
  EXPECT_EQ(single.str(), "");
  Setup_Sfac_Single(atoms, "NUC", std::nullopt, &neutrons);
  EXPECT_EQ(neutrons.str(), "");
}

}  // namespace
