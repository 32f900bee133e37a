// Names and parser as each other's oracle: over models built in code (powder patterns of
// three abscissa units, a Laue pattern, integrated data with domains, magnetic, helix, basis-
// function, cone and rigid-body phases, further parameters, shift models, vectors with their
// opposites), every name the builders, the full list and the naming walk make parses back to
// its own quantity; the parser's own cases; the size and order of the full list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_param_names_test_support.h"
#include "kv_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

using kv::ParameterNameKey;
using kv_test::parses;
using kv::ph;
using kv::php;

// The fixture builds models in memory and sends names through the parser. Atoms have one numbering
// that runs on from phase to phase, so keys hold the atom's number in the model, not its place in
// the phase.
class NameParser : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // As long as a phase has no further parameters, its special reflections start at slot 98.
    kv::params().Last_Slot.fill(97);
  }
  // The status starts at -99, a value no test expects, so a parser path that does not set it is
  // noticed. The key is returned also when the status is wrong, which lets the caller's own
  // comparison run.
  ParameterNameKey parse(std::string_view name, int32_t expected_status = 0) {
    ParameterNameKey key;
    int32_t status = -99;
    kv::Parse_Parameter_Name(name, key, status);
    EXPECT_EQ(status, expected_status) << "[" << name << "]";
    return key;
  }
  // Gives a phase its atoms as pairs of label and N_t. They are placed after the atoms of the
  // phases before it, so the phases must be filled in ascending order: a later change of an
  // earlier Nat would shift the numbers. In build_model phase 1 takes atoms 1 to 5 and phase 2
  // atoms 6 and 7.
  void atoms(int32_t phase, std::vector<std::pair<std::string, int32_t>> labels_nt) {
    int32_t first = 0;
    for (int32_t k = 1; k < phase; ++k) first += ph(k).Nat;
    ph(phase).Nat = int32_t(labels_nt.size());
    for (std::size_t i = 0; i < labels_nt.size(); ++i) {
      kv::atom(first + int32_t(i) + 1).Atom_Label = labels_nt[i].first;
      kv::atom(first + int32_t(i) + 1).N_t = labels_nt[i].second;
    }
  }
  // Three powder patterns (Uni 0, 1, 2), a Laue pattern, four phases of different kinds.
  void build_model() {
    // Cry 0 keeps global and vector names in the full list;
    // ListCountsFollowBackgroundAtomCodesAndVectors shows them dropped with Cry 1.
    kv::runc().Nph = 4;
    kv::runc().Cry = 0;
    kv::dims().npatt = 4;
    const int32_t uni[] = {0, 1, 2, 10};
    for (int32_t t = 1; t <= 4; ++t) kv::pat(t).Uni = uni[t - 1], kv::pat(t).Nba = 0, kv::pat(t).Bkg_Sign = 1;
    // The background setting is held as a size and a sign, so this is the -5 case, with 24
    // background names in the full list.
    kv::pat(2).Nba = 5, kv::pat(2).Bkg_Sign = -1;
    // Phase 1: nuclear and magnetic Cartesian moments, labels contained in one another.
    ph(1).Jbt = 1;
    // O1 begins O12, RGB_1 has an underscore and letters that also occur in prefixes, and the last
    // label is blank; the parser must match the whole label between prefix and phase suffix.
    atoms(1, {{"O1", 0}, {"O12", 2}, {"Fe1", 4}, {"RGB_1", 1}, {"", 0}});
    ph(1).Nvk = 2;
    ph(1).Minus_K_Added = "Y";
    ph(1).ModS = 100;
    ph(1).Furth = 2;
    ph(1).Furth_Name(1) = "TLS1";
    ph(1).Furth_Name(2) = "TLS2";
    // Last_Slot follows Furth: 97 + 2, so this phase's special reflections start at slot 100.
    kv::params().Last_Slot(1) = 99;
    // Phase 2: cone axis (Jbt 5) with a helix, shift model below 100, integrated data with
    // domains in pattern 1.
    ph(2).Jbt = 5;
    ph(2).Hel = 2;
    ph(2).ModS = 1;
    ph(2).N_Domains = 2;
    // Irf is set for one pattern alone, so slot 2 of this phase is a Dom_x name in pattern 1 and
    // has its ordinary name in the others.
    php(2, 1).Irf = 4;
    atoms(2, {{"Mn2", 1}, {"Mn21", 5}});
    // Phase 3: basis functions, integrated data without domains in pattern 2.
    ph(3).Jbt = -10;
    ph(3).Isy = -2;
    php(3, 2).Irf = 4;
    atoms(3, {{"Co", 3}});
    ph(3).Nvk = 3;
    // Phase 4: rigid body.
    ph(4).Jbt = 4;
    atoms(4, {{"C1", 0}, {"C12", 0}});
    // Npr changes the text of some slots, for example slot 3 between U-left (11) and U-Cagl (7),
    // and slot 17 between EtaPV (5) and MPears (6).
    for (int32_t t = 1; t <= 4; ++t) php(1, t).Npr = 11, php(2, t).Npr = 7, php(3, t).Npr = 5, php(4, t).Npr = 6;
  }
  // Returns the number of the atom before the phase's first one, so callers add a place counted
  // from 1: for phase 2 it is 5, and its first atom is 6.
  int32_t first_atom(int32_t phase) {
    int32_t a = 0;
    for (int32_t k = 1; k < phase; ++k) a += ph(k).Nat;
    return a;
  }
};

TEST_F(NameParser, EveryBuiltNameParsesToItsQuantity) {
  build_model();
  int32_t checked = 0;
  // Names outside the parser's families are passed over and not counted; the count at the end
  // keeps the test from passing on skipped names.
  auto check = [&](const kv::ParamName& n, const ParameterNameKey& want) {
    if (!parses(n)) return;
    ++checked;
    EXPECT_EQ(parse(n.view()), want) << "[" << n.view() << "]";
  };
  kv::ParamName n;
  for (int32_t k = 1; k <= 4; ++k) {
    for (int32_t i = 1; i <= ph(k).Nat; ++i)
      for (int32_t s = 1; s <= kv::NAT_P; ++s) {
        kv::Names_Atom_Params(first_atom(k) + i, s, k, n);
        check(n, {kv::Name_Atom, s, first_atom(k) + i, 0, k, 0});
      }
    // The vectors run to 12, past the Nvk of 2 and 3 set for phases 1 and 3, so parsing a vector
    // name must not depend on Nvk; 10 to 12 add two-digit numbers.
    for (int32_t v = 1; v <= 12; ++v)
      for (int32_t c = 1; c <= 3; ++c) {
        kv::Names_Profile_Vk(k, v, c, n);
        check(n, {kv::Name_Vector, c, 0, v, k, 0});
      }
    for (int32_t t = 1; t <= 4; ++t)
      for (int32_t s = 1; s <= kv::MPAR; ++s) {
        kv::Names_Phase_Params(k, s, t, n);
        check(n, {kv::Name_Phase, s, 0, 0, k, t});
      }
  }
  for (int32_t t = 1; t <= 4; ++t)
    for (int32_t s = 1; s <= kv::NGL; ++s) {
      kv::Names_Global_Params(s, t, n);
      check(n, {kv::Name_Global, s, 0, 0, 0, t});
    }
  // The phase slots give at most 4 * 4 * 800 = 12800 names, so this bound is reached only if other
  // families are checked too.
  EXPECT_GT(checked, 13000);
}

TEST_F(NameParser, TwoDigitNumbersAndTheMark) {
  kv::runc().Nph = 16;
  kv::dims().npatt = 12;
  ph(12).Nat = 1;
  // Atom 1 belongs to phase 12 only if no earlier phase has atoms, because the owner follows from
  // the running sum of Nat.
  for (int32_t k = 1; k < 12; ++k) ph(k).Nat = 0;
  kv::atom(1).Atom_Label = "Mn2";
  kv::ParamName n;
  kv::Names_Atom_Params(1, 64, 12, n);
  EXPECT_EQ(parse(n.view()), (ParameterNameKey{kv::Name_Atom, 64, 1, 0, 12, 0}));
  kv::Names_Phase_Params(12, 33, 12, n);
  EXPECT_EQ(parse(n.view()), (ParameterNameKey{kv::Name_Phase, 33, 0, 0, 12, 12}));
  // The builder takes phase, vector, component; in the key the component is the slot, hence slot 3
  // and vector 48.
  kv::Names_Profile_Vk(16, 48, 3, n);
  EXPECT_EQ(parse(n.view()), (ParameterNameKey{kv::Name_Vector, 3, 0, 48, 16, 0}));
  kv::Names_Phase_Params(16, 100, 10, n);
  EXPECT_EQ(n.str(), kv::ParamName("Shft_ref 1 ..?").str());
  // The marked name has lost its phase and pattern, so it cannot be traced back and gives status
  // 1.
  parse(n.view(), 1);
}

TEST_F(NameParser, ParserCases) {
  kv::runc().Nph = 2;
  kv::dims().npatt = 4;
  atoms(1, {{"Fe1", 0}});
  // O12 stands before O1, so a match on the beginning of a label would return atom 3 for O1
  // instead of 4. The label X_RGB equals a prefix, which makes X_X_RGB and X_RGB_X_RGB easy to
  // split wrongly.
  atoms(2, {{"Fe2", 0}, {"O12", 0}, {"O1", 0}, {"X_RGB", 0}, {"O1", 0}});
  ph(2).Jbt = 5;
  ph(1).Furth = 1;
  // This name begins with the table text Scale. It must give slot 98, whereas Scale_more, which is
  // no further parameter, falls back to slot 1.
  ph(1).Furth_Name(1) = "Scale_Amp";
  kv::params().Last_Slot(1) = 98;
  // No Irf, ModS or Uni is set here, yet Dom_x10, D4_Shf10 and Laue_flux_260 are expected to
  // parse: these texts are known whatever the model would call the slot. Leading blanks and letter
  // case do not matter, as phcon and u-CAGL show.
  struct Case {
    std::string name;
    ParameterNameKey key;
  } cases[] = {
      {"Biso_O1_ph2", {kv::Name_Atom, 4, 4, 0, 2, 0}},  // the first of the two atoms labelled O1
      {"  Biso_O12_ph2", {kv::Name_Atom, 4, 3, 0, 2, 0}},
      {"X_RGB_X_RGB_ph2", {kv::Name_Atom, 12, 5, 0, 2, 0}},
      {"X_X_RGB_ph2", {kv::Name_Atom, 1, 5, 0, 2, 0}},
      {"Mphas_Fe2_ph2", {kv::Name_Atom, 8, 2, 0, 2, 0}},  // the magnetic phase of a cone phase
      {"phcon_Fe1_ph1", {kv::Name_Atom, 9, 1, 0, 1, 0}},
      {"ThCon_Fe1_ph1", {kv::Name_Atom, 10, 1, 0, 1, 0}},
      {"FF46_Fe1_ph1", {kv::Name_Atom, 64, 1, 0, 1, 0}},
      {"Kz_3_ph1", {kv::Name_Vector, 3, 0, 3, 1, 0}},
      {"Zero_pat4", {kv::Name_Global, 1, 0, 0, 0, 4}},
      {"Dtt1t_pat1", {kv::Name_Global, 5, 0, 0, 0, 1}},
      {"Lambda_rat_pat1", {kv::Name_Global, 13, 0, 0, 0, 1}},
      {"Bck_109_pat1", {kv::Name_Global, 123, 0, 0, 0, 1}},
      {"Laue_flux_260_pat1", {kv::Name_Global, 300, 0, 0, 0, 1}},
      {"Cell_C_ph1_pat1", {kv::Name_Phase, 8, 0, 0, 1, 1}},
      {"u-CAGL_ph1_pat1", {kv::Name_Phase, 3, 0, 0, 1, 1}},
      {"Scale24_ph1_pat1", {kv::Name_Phase, 38, 0, 0, 1, 1}},
      {"Scale_ph1_pat1", {kv::Name_Phase, 1, 0, 0, 1, 1}},
      {"Dom_x10_ph1_pat1", {kv::Name_Phase, 24, 0, 0, 1, 1}},
      {"x-Lamb1_2_ph1_pat1", {kv::Name_Phase, 35, 0, 0, 1, 1}},
      {"Chir_frac_ph1_pat1", {kv::Name_Phase, 39, 0, 0, 1, 1}},
      {"Strain15_ph1_pat1", {kv::Name_Phase, 32, 0, 0, 1, 1}},
      {"Shf 21_ph1_pat1", {kv::Name_Phase, 84, 0, 0, 1, 1}},
      {"D4_Shf10_ph1_pat1", {kv::Name_Phase, 79, 0, 0, 1, 1}},
      {"PO_Frac_5_ph1_pat1", {kv::Name_Phase, 94, 0, 0, 1, 1}},
      {"Scale_Amp_ph1_pat1", {kv::Name_Phase, 98, 0, 0, 1, 1}},
      {"DHG2_ref 2_ph1_pat1", {kv::Name_Phase, 102, 0, 0, 1, 1}},  // Last_Slot 98 + 4
      {"Shft_ref 1_ph2_pat1", {kv::Name_Phase, 100, 0, 0, 2, 1}},  // Last_Slot 97 + 3
      {"Scale_more_ph1_pat1", {kv::Name_Phase, 1, 0, 0, 1, 1}},    // begins with a table text
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.name), c.key) << c.name;
  // A refused name leaves the key at its defaults. Some are one step past a limit: Shf 22 after
  // 21, FF47 after 46, phase 3 with Nph 2.
  for (std::string_view bad : {"Pop_MagD_1_ph1", "PAR_unknown_ph1_pat1", "GLB_unknown_pat1", "X_Fe9_ph1",
                               "Biso_O1_ph3", "Zero", "PVK_unknown3_ph1", "Shf 22_ph1_pat1", "FF47_Fe1_ph1",
                               "Cell_A_ph1_pat51", ""})
    EXPECT_EQ(parse(bad, 1), ParameterNameKey{}) << bad;
  // A number that cannot be read returns the read's status.
  ParameterNameKey key;
  // The status starts at 0 so that the checks below prove it was written; parse() does not serve
  // here, as it wants one exact value.
  int32_t status = 0;
  kv::Parse_Parameter_Name("Zero_patQ", key, status);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 1);
}

TEST_F(NameParser, ListOfAPowderRun) {
  kv::runc().Nph = 1;
  kv::dims().npatt = 1;
  // Nba 0 gives six background names, which with the 13 global slots before them makes the 19
  // counted below.
  kv::pat(1).Nba = 0;
  atoms(1, {{"Fe1", 0}, {"O1", 0}});
  const int32_t count = kv::List_All_Parameter_Names();
  const auto& list = kv::name_list().Parameter_Name_List;
  // 800 phase slots, one of which has no name in this model and is not listed.
  EXPECT_EQ(count, 19 + 10 + 799);
  // Stops before the indexing below if the list is too short; it may be longer than the count, so
  // the count marks its end.
  ASSERT_GE(list.size(), std::size_t(count));
  EXPECT_EQ(list[0].str(), kv::ParamName("Zero_pat1").str());
  EXPECT_EQ(list[18].str(), kv::ParamName("Bck_5_pat1").str());
  EXPECT_EQ(list[19].str(), kv::ParamName("X_Fe1_ph1").str());
  EXPECT_EQ(list[28].str(), kv::ParamName("Occ_O1_ph1").str());
  EXPECT_EQ(list[29].str(), kv::ParamName("Scale_ph1_pat1").str());
  // The order is global, atom, phase. The last slot, 800, is 703 past Last_Slot, and 703 = 3 * 234
  // + 1, the first slot of reflection 235.
  EXPECT_EQ(list[827].str(), kv::ParamName("DHG2_ref235_ph1_pat1").str());
}

TEST_F(NameParser, ListCountsFollowBackgroundAtomCodesAndVectors) {
  kv::runc().Nph = 1;
  kv::dims().npatt = 1;
  // The names per atom follow N_t: 12 for 1, 18 for 3 and 32 for 5.
  atoms(1, {{"A", 9}, {"B", 1}, {"C", 7}, {"D", 3}, {"E", 5}});  // 9 takes 0 at the start, 7 the 12 before
  ph(1).Nvk = 2;
  ph(1).Minus_K_Added = "Y";
  // Vector 2 is the opposite of vector 1 in value and in code, so it is left out and the counts
  // below hold 3 vector names, not 6.
  kv::params().Kvec_Values(1, 1, 1) = 0.5f, kv::params().Kvec_Values(1, 2, 1) = -0.5f;
  kv::params().Kvec_Codes(1, 1, 1) = 11.0f, kv::params().Kvec_Codes(1, 2, 1) = -11.0f;
  // Pairs of signed background setting and number of background names. The sign matters: 2 gives
  // two names, -2 none.
  const std::pair<int32_t, int32_t> backgrounds[] = {{2, 2}, {0, 6}, {1, 4}, {-1, 18}, {-2, 0}, {-3, 12},
                                                     {-4, 18}, {-5, 24}, {-6, 0}, {12, 12}};
  for (const auto& [nba, n] : backgrounds) {
    kv::pat(1).Nba = nba < 0 ? -nba : nba;
    kv::pat(1).Bkg_Sign = nba < 0 ? -1 : 1;
    const int32_t atom_names = 0 + 12 + 12 + 18 + 32;
    EXPECT_EQ(kv::List_All_Parameter_Names(), 13 + n + atom_names + 3 + 799) << nba;
  }
  // Not the set-up's opposite vectors: both are listed.
  kv::params().Kvec_Codes(1, 2, 1) = 21.0f;
  // The loop ended with Nba 12, hence the 12 background names.
  EXPECT_EQ(kv::List_All_Parameter_Names(), 13 + 12 + 74 + 6 + 799);
  // A single-crystal run: no global or vector names, the 19 phase slots of pattern 1 but the
  // one without a name.
  kv::runc().Cry = 1;
  EXPECT_EQ(kv::List_All_Parameter_Names(), 74 + 18);
}

TEST_F(NameParser, EveryListedNameParsesBackToItself) {
  build_model();
  // Gives the two vectors of phase 1 opposite values, as fits its Minus_K_Added.
  kv::params().Kvec_Values(1, 1, 2) = 0.5f, kv::params().Kvec_Values(1, 2, 2) = -0.5f;
  const int32_t count = kv::List_All_Parameter_Names();
  int32_t checked = 0;
  for (int32_t i = 0; i < count; ++i) {
    const kv::ParamName& n = kv::name_list().Parameter_Name_List[std::size_t(i)];
    if (!parses(n)) continue;
    ++checked;
    const ParameterNameKey key = parse(n.view());
    // The list carries no keys, so the parsed key is built into a name again and the texts are
    // compared.
    EXPECT_EQ(kv_test::built(key).str(), n.str()) << i;
  }
  EXPECT_GT(checked, 12000);
}

TEST_F(NameParser, NamesOfTheWalkParseToTheQuantityThatCarriesTheNumber) {
  build_model();
  kv::dims().MaxPARAM = 3000;
  kv::arrays().NAMPAR.allocate({fio::Bounds{1, 3000}});
  auto& p = kv::params();
  // One element more than the numbers, so that a parameter number is its own index and element 0
  // stays unused.
  std::vector<ParameterNameKey> owner(3001);
  int32_t k = 0;
  // Hands out the next number and writes it as a codeword, 10 * number + 1: number 37 becomes 371.
  // The owner is noted under the same number for the comparison after the walk.
  auto code = [&](float& c, const ParameterNameKey& q) {
    c = 10.0f * float(++k) + 1.0f;
    owner[std::size_t(k)] = q;
  };
  for (int32_t phase = 1; phase <= 4; ++phase) {
    const int32_t a0 = first_atom(phase);
    for (int32_t i = 1; i <= ph(phase).Nat; ++i)
      for (int32_t s = 1; s <= 64; s += 3) code(p.Atom_Codes(a0 + i, s), {kv::Name_Atom, s, a0 + i, 0, phase, 0});
    for (int32_t v = 1; v <= ph(phase).Nvk; ++v)
      for (int32_t c = 1; c <= 3; ++c) code(p.Kvec_Codes(phase, v, c), {kv::Name_Vector, c, 0, v, phase, 0});
    // The steps through the slots keep the total below the 3000 names allocated: here 115 slots
    // for 16 pairs of phase and pattern make 1840 numbers, and the global slots add 240.
    for (int32_t t = 1; t <= 4; ++t)
      for (int32_t s = 1; s <= 800; s += 7) code(p.Phase_Codes(phase, s, t), {kv::Name_Phase, s, 0, 0, phase, t});
  }
  for (int32_t t = 1; t <= 4; ++t)
    for (int32_t s = 1; s <= 300; s += 5) code(p.Global_Codes(s, t), {kv::Name_Global, s, 0, 0, 0, t});
  // Must hold before the walk, which fills NAMPAR up to k.
  ASSERT_LE(k, 3000);
  kv::Set_Parameter_Names(k);
  int32_t checked = 0;
  for (int32_t j = 1; j <= k; ++j) {
    const kv::ParamName& n = kv::arrays().NAMPAR(j);
    if (!parses(n)) continue;
    ++checked;
    EXPECT_EQ(parse(n.view()), owner[std::size_t(j)]) << j << " [" << n.view() << "]";
  }
  // At most about a tenth of the names may be passed over as unparsable.
  EXPECT_GT(checked, k * 9 / 10);
}

}  // namespace
