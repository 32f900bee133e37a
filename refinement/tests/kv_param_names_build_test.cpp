// Names of the five parameter families, from the naming tables: atom prefixes by slot and by
// Isy, Hel and Jbt; phase slots by Irf, N_Domains, Uni, Npr, ModS, Furth and Last_Slot; global
// slots by Uni; vector and domain names; the format of two-number names; and the " ..?" mark of
// a name that needs more than 20 characters.
#include <gtest/gtest.h>

#include <string>

#include "kv_test_support.h"
#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"

namespace {

using kv::ph;
using kv::php;

// The helpers of this fixture call one builder for one slot and return the whole fixed-width name,
// so the tables below compare text with text.
class NameTables : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The tables use phases up to 16 and patterns up to 12, so that two-digit numbers occur in the
    // names.
    kv::runc().Nph = 16;
    kv::dims().npatt = 12;
    // With Last_Slot at 97 the special reflections start at slot 98 and take three slots each:
    // slot 394 = 97 + 3 * 99 is the last one of reflection 99, and slot 395 the first one of
    // reflection 100.
    kv::params().Last_Slot.fill(97);
  }
  std::string atom_name(int32_t atom, int32_t slot, int32_t phase) {
    // The name starts with text, so a builder that returns without writing fails the rows that
    // expect a blank name.
    kv::ParamName n = "garbage";
    kv::Names_Atom_Params(atom, slot, phase, n);
    return n.str();
  }
  std::string phase_name(int32_t phase, int32_t slot, int32_t pattern) {
    kv::ParamName n = "garbage";
    kv::Names_Phase_Params(phase, slot, pattern, n);
    return n.str();
  }
  std::string global_name(int32_t slot, int32_t pattern) {
    kv::ParamName n = "garbage";
    kv::Names_Global_Params(slot, pattern, n);
    return n.str();
  }
};

// Takes an expected text through the same fixed-width type as the built name, so that padding
// cannot make equal names differ.
std::string pad(std::string s) { return kv::ParamName(s).str(); }

TEST_F(NameTables, AtomPrefixesFollowIsyHelAndJbt) {
  // Atom 3 gets no label here; its row expects the two underscores of "X__ph1" to meet.
  kv::atom(7).Atom_Label = "Mn2";
  kv::atom(1).Atom_Label = "C1";
  kv::atom(2).Atom_Label = "Fe1";
  // Several rows ask for the same slot under other flags, which shows which flag wins: slot 6 is
  // Rx, C1, Mr or Rmom. The FF number is slot - 18, so slots 19 and 64 give FF1 and FF46; slots 0
  // and 65 lie just outside the range and give a blank name.
  struct Case {
    int32_t isy, hel, jbt, atom, slot, phase;
    std::string name;
  } cases[] = {
      {0, 0, 1, 7, 6, 10, "Rx_Mn2_ph10"},
      {-2, 0, 1, 7, 6, 10, "C1_Mn2_ph10"},        // Isy is tested first
      {-2, 0, 1, 7, 12, 10, "Mphas_Mn2_ph10"},
      {-2, 0, 1, 7, 15, 10, "C9_Mn2_ph10"},
      {0, 2, -1, 7, 10, 10, "HThet_Mn2_ph10"},
      {0, 2, -1, 7, 11, 10, "IThet_Mn2_ph10"},    // Hel is not tested for slot 11
      {0, 2, -1, 7, 6, 10, "Mr_Mn2_ph10"},
      {0, 0, -10, 7, 12, 10, "Mphas_Mn2_ph10"},   // |Jbt| for slot 12
      {0, 0, -10, 7, 6, 10, "Rmom_Mn2_ph10"},
      {0, 0, 5, 7, 8, 10, "Mphas_Mn2_ph10"},
      {0, 0, 5, 7, 9, 10, "PhCon_Mn2_ph10"},
      {0, 0, 5, 7, 10, 10, "ThCon_Mn2_ph10"},
      {0, 0, 5, 7, 12, 10, "X_RGB_Mn2_ph10"},
      {0, 0, 4, 1, 13, 1, "Y_RGB_C1_ph1"},
      {0, 0, 4, 1, 7, 1, "ThRGB_C1_ph1"},
      {0, 0, -4, 1, 15, 1, "ChRGB_C1_ph1"},
      {0, 0, 0, 1, 13, 1, "bet11_C1_ph1"},
      {0, 0, 0, 1, 18, 1, "bet23_C1_ph1"},
      {0, 0, 0, 1, 11, 1, "PhiIn_C1_ph1"},
      {0, 0, 0, 1, 4, 1, "Biso_C1_ph1"},
      {0, 0, 0, 2, 19, 1, "FF1_Fe1_ph1"},
      {0, 0, 0, 2, 21, 1, "FF3_Fe1_ph1"},
      {0, 0, 0, 2, 30, 1, "FF12_Fe1_ph1"},
      {0, 0, 0, 2, 64, 1, "FF46_Fe1_ph1"},
      {0, 0, 0, 3, 1, 1, "X__ph1"},               // blank label
      {0, 0, 0, 2, 0, 1, ""},
      {0, 0, 0, 2, 65, 1, ""},
  };
  for (const Case& c : cases) {
    // All three flags are set for each row because the rows share phases 1 and 10; a flag left
    // from the row before would change the prefix.
    ph(c.phase).Isy = c.isy, ph(c.phase).Hel = c.hel, ph(c.phase).Jbt = c.jbt;
    EXPECT_EQ(atom_name(c.atom, c.slot, c.phase), pad(c.name)) << c.slot << " jbt " << c.jbt;
  }
}

TEST_F(NameTables, PhaseSlotsFollowIrfDomainsUniAndNpr) {
  // Numbered names restart at their own offsets: Dom_x10 is slot 24 - 14, Strain8 is 25 - 17,
  // Size9 is 59 - 50. With ModS 1, slot 70 is Shf 7 (70 - 63); with ModS 100 or -100 the D4
  // numbers start there, so slot 79 is D4_Shf10. Slot 0 gives the unknown name, slot 801 a blank
  // one.
  struct Case {
    int32_t irf, domains, uni, npr, mods, phase, slot, pattern;
    std::string name;
  } cases[] = {
      {0, 0, 0, 0, 0, 2, 1, 12, "Scale_ph2_pat12"},
      {4, 0, 0, 0, 0, 1, 1, 1, "Scale1_ph1_pat1"},
      {0, 0, 0, 11, 0, 1, 3, 1, "U-left_ph1_pat1"},
      {0, 0, 0, 7, 0, 1, 3, 1, "U-Cagl_ph1_pat1"},
      {0, 0, 1, 7, 0, 1, 3, 1, "Sig-2_ph1_pat1"},
      {0, 0, 2, 7, 0, 1, 3, 1, ""},
      {0, 0, 0, 7, 0, 1, 16, 1, "Y-cos_ph1_pat1"},
      {0, 0, 0, 5, 0, 1, 17, 1, "EtaPV_ph1_pat1"},
      {0, 0, 0, 6, 0, 1, 17, 1, "MPears_ph1_pat1"},
      {0, 0, 0, 7, 0, 1, 17, 1, ""},
      {4, 2, 0, 0, 0, 1, 1, 1, "Scale_ph1_pat1"},
      {4, 2, 0, 0, 0, 1, 2, 1, "Dom_x1_ph1_pat1"},
      {4, 2, 0, 0, 0, 1, 23, 1, "Dom_x9_ph1_pat1"},
      {4, 2, 0, 0, 0, 1, 24, 1, "Dom_x10_ph1_pat1"},
      {4, 0, 0, 0, 0, 1, 23, 1, "Scale10_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 25, 1, "Strain8_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 13, 2, "Or2_ph1_pat2"},
      {4, 0, 0, 0, 0, 1, 13, 2, "Ext1_ph1_pat2"},
      {4, 0, 1, 0, 0, 1, 35, 1, "Beta0_ph1_pat1"},   // Uni 1 before Irf 4
      {4, 0, 0, 0, 0, 1, 35, 1, "x-Lamb1_2_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 35, 1, "Asym2_ph1_pat1"},
      {4, 0, 0, 0, 0, 1, 40, 1, ""},
      {4, 0, 0, 0, 0, 1, 39, 1, "Chir_frac_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 9, 1, "Cell_D_ph1_pat1"},
      {0, 0, 0, 12, 0, 1, 41, 1, "SL_asym_ph1_pat1"},
      {0, 0, 1, 12, 0, 1, 41, 1, "TOF_Abs1_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 42, 1, "Shp2_ph1_pat1"},
      {0, 0, 1, 0, 0, 1, 47, 1, "Gam-1_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 47, 1, "V-Rght_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 49, 1, "EtaRght0_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 59, 1, "Size9_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 63, 1, "Beta1t_ph1_pat1"},
      {0, 0, 0, 0, 1, 1, 70, 1, "Shf  7_ph1_pat1"},
      {0, 0, 0, 0, 1, 1, 84, 1, "Shf 21_ph1_pat1"},
      {0, 0, 0, 0, 100, 1, 69, 1, "D2_Shf6_ph1_pat1"},
      {0, 0, 0, 0, 100, 1, 70, 1, "D4_Shf1_ph1_pat1"},
      {0, 0, 0, 0, -100, 1, 79, 1, "D4_Shf10_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 85, 1, "PO_MDol_1_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 94, 1, "PO_Frac_5_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 96, 1, "phSyCos_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 98, 1, "DHG2_ref 1_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 100, 1, "Shft_ref 1_ph1_pat1"},
      {0, 0, 0, 0, 0, 16, 100, 10, "Shft_ref 1 ..?"},  // 21 characters
      {0, 0, 0, 0, 0, 1, 394, 1, "Shft_ref99_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 395, 1, "DHG2_ref100_ph1_pat1"},  // three digits, not asterisks
      {0, 0, 0, 0, 0, 1, 0, 1, "PAR_unknown_ph1_pat1"},
      {0, 0, 0, 0, 0, 1, 801, 1, ""},
  };
  for (const Case& c : cases) {
    // Irf and Npr belong to a phase in a pattern, N_Domains and ModS to the phase, and Uni to the
    // pattern. All five are written for each row, since most rows share phase 1 and pattern 1.
    php(c.phase, c.pattern).Irf = c.irf, php(c.phase, c.pattern).Npr = c.npr;
    ph(c.phase).N_Domains = c.domains, ph(c.phase).ModS = c.mods;
    kv::pat(c.pattern).Uni = c.uni;
    EXPECT_EQ(phase_name(c.phase, c.slot, c.pattern), pad(c.name)) << "slot " << c.slot;
  }
}

// Further parameters take the slots from 98 on, and the special reflections follow at Last_Slot +
// 1. With two of them slot 98 is TLS1 instead of DHG2_ref 1, which moves to slot 100.
TEST_F(NameTables, FurtherParametersMoveTheSpecialReflections) {
  ph(1).Furth = 2;
  ph(1).Furth_Name(1) = "TLS1";
  ph(1).Furth_Name(2) = "TLS2";
  // Last_Slot is set by hand to 97 + 2 and has to agree with Furth, because nothing in this test
  // derives one from the other.
  kv::params().Last_Slot(1) = 99;
  const std::pair<int32_t, std::string> cases[] = {
      {98, "TLS1_ph1_pat1"},         {99, "TLS2_ph1_pat1"},         {100, "DHG2_ref 1_ph1_pat1"},
      {101, "DHLo_ref 1_ph1_pat1"}, {102, "Shft_ref 1_ph1_pat1"}, {103, "DHG2_ref 2_ph1_pat1"},
  };
  for (const auto& [slot, name] : cases) EXPECT_EQ(phase_name(1, slot, 1), pad(name)) << slot;
  // A long further-parameter name is cut at 20 characters without the mark.
  ph(2).Furth = 1;
  // The full name, Amplitude_Mode_ph2_pat11, has 24 characters; the last four are lost, and with
  // them the pattern number.
  ph(2).Furth_Name(1) = "Amplitude_Mode";
  kv::params().Last_Slot(2) = 98;
  EXPECT_EQ(phase_name(2, 98, 11), pad("Amplitude_Mode_ph2_p"));
}

TEST_F(NameTables, GlobalSlotsFollowUni) {
  // Uni 1 and 2 share their names, while Uni 10 has a table of its own. The background number is
  // slot - 14, so slot 123 is Bck_109. The Laue numbers restart at slots 13 and 41: slot 40 is
  // Laue_Abs_28 and slot 160 is Laue_flux_120. Slot 0 gives the unknown name for Uni 0 but a blank
  // one for Uni 10.
  struct Case {
    int32_t uni, slot, pattern;
    std::string name;
  } cases[] = {
      {1, 2, 3, "Dtt1_pat3"},         {1, 9, 3, "TOF_2Theta_pat3"},   {0, 2, 3, "SyCos_pat3"},
      {0, 9, 3, "Lambda_pat3"},       {2, 2, 3, "Dtt1_pat3"},         {2, 9, 3, "TOF_2Theta_pat3"},
      {0, 1, 1, "Zero_pat1"},         {1, 2, 12, "Dtt1_pat12"},       {0, 13, 1, "Lambda_rat_pat1"},
      {0, 14, 10, "Bck_0_pat10"},     {0, 123, 1, "Bck_109_pat1"},    {0, 300, 12, "Bck_286_pat12"},
      {10, 3, 2, "Laue_DEff_3_pat2"}, {10, 12, 1, "Laue_DEff_12_pat1"}, {10, 13, 1, "Laue_Abs_1_pat1"},
      {10, 40, 1, "Laue_Abs_28_pat1"}, {10, 41, 1, "Laue_flux_1_pat1"}, {10, 160, 1, "Laue_flux_120_pat1"},
      {10, 300, 1, "Laue_flux_260_pat1"}, {0, 0, 1, "GLB_unknown_pat1"}, {10, 0, 1, ""},
  };
  for (const Case& c : cases) {
    kv::pat(c.pattern).Uni = c.uni;
    EXPECT_EQ(global_name(c.slot, c.pattern), pad(c.name)) << "slot " << c.slot << " uni " << c.uni;
  }
}

TEST_F(NameTables, VectorAndDomainNames) {
  // One name serves all the calls without being cleared, so a builder must overwrite its full
  // width: Pop_MagD_2_ph1 follows the longer PVK_unknown3_ph12, whose tail would otherwise show.
  kv::ParamName n;
  kv::Names_Profile_Vk(3, 1, 2, n);
  EXPECT_EQ(n.str(), pad("Ky_1_ph3"));
  kv::Names_Profile_Vk(12, 3, 1, n);
  EXPECT_EQ(n.str(), pad("Kx_3_ph12"));
  // Component 4 is past Kx, Ky and Kz; the unknown name still carries the vector and phase
  // numbers.
  kv::Names_Profile_Vk(12, 3, 4, n);
  EXPECT_EQ(n.str(), pad("PVK_unknown3_ph12"));
  kv::Names_Magdom_Params(1, 1, 2, n);
  EXPECT_EQ(n.str(), pad("Pop_MagD_2_ph1"));
  kv::Names_Magdom_Params(12, 2, 2, n);
  EXPECT_EQ(n.str(), pad("Pop_Chir_MagD_2_ph12"));  // exactly 20
  // 21 characters: the last number does not fit, the mark falls beyond the 20th character.
  kv::Names_Magdom_Params(12, 2, 12, n);
  EXPECT_EQ(n.str(), pad("Pop_Chir_MagD_12_ph"));
  // The second argument chooses the text and the third is the number in it; 3 is past the two
  // known texts.
  kv::Names_Magdom_Params(1, 3, 1, n);
  EXPECT_EQ(n.str(), pad("PMagD_unknown1_ph1"));
}

// The format gives each number a field as wide as its digits, so 9 and 10 differ in width. A first
// number below 1 leaves the format as it was.
TEST_F(NameTables, NameIndexSuffixWidths) {
  struct Case {
    int32_t first, second;
    std::string format;
  } cases[] = {
      {0, 5, "(unchanged)"}, {-3, 5, "(unchanged)"}, {1, 1, "(a,i1,a,i1)"},  {9, 10, "(a,i1,a,i2)"},
      {10, 9, "(a,i2,a,i1)"}, {99, 50, "(a,i2,a,i2)"}, {100, 1, "(a,i3,a,i1)"}, {150, 12, "(a,i3,a,i2)"},
  };
  for (const Case& c : cases) {
    // The starting text is what the first two rows expect back, which tells "not written" from
    // "written blank".
    fio::FStr<12> f = "(unchanged)";
    kv::Name_Index_Suffix(c.first, c.second, f);
    EXPECT_EQ(f.str(), fio::FStr<12>(c.format).str()) << c.first << " " << c.second;
  }
}

}  // namespace
