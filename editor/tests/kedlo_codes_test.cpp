// The editor's code routines: codes built and split, the state word of a code against every
// family of the job, the sharers of a number, the name lists of the four families on the
// engine's round-trip files, and the value-and-box cell pairs of a grid under a script.
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_codes_walk.h"
#include "editor/tests/kedlo_job_support.h"
#include "kit/core/messages.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kedlo::Family;

TEST(KedloCodes, SplitAndMake) {
  struct Case {
    float code;
    int32_t p;
    float m;
  };
  const Case cases[] = {{11.0f, 1, 1.0f},   {-21.5f, 2, -1.5f}, {0.5f, 0, 0.5f},  {0.0f, 0, 0.0f},
                        {10.0f, 1, 0.0f},   {-10.5f, 1, -0.5f}, {19.6f, 2, 9.6f}, {-31.5f, 3, -1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const kedlo::CodeParts s = kedlo::Split_Code(c.code);
    EXPECT_EQ(s.p, c.p);
    EXPECT_NEAR(s.m, c.m, 1e-5);
  }
  // Rounded for the argument, truncated for a code met on the walk.
  EXPECT_EQ(kedlo::visited_code_number(19.6f), 1);
  EXPECT_EQ(kedlo::Make_Code(3, -0.5f), -30.5f);
  EXPECT_EQ(kedlo::Make_Code(2, 0.0f), 20.0f);
  EXPECT_EQ(kedlo::Make_Code(1, 0.0f), 10.0f);
  EXPECT_EQ(kedlo::Make_Code(0, 1.0f), 1.0f);
  for (float c : {11.0f, -21.5f, 10.0f, -10.5f}) {
    const kedlo::CodeParts s = kedlo::Split_Code(c);
    EXPECT_NEAR(kedlo::Make_Code(s.p, s.m), c, 1e-5) << c;
  }
  EXPECT_EQ(kedlo::factor_text(-0.5f), "-0.5000");
  EXPECT_EQ(kedlo::factor_text(1.0f), "1.0000");
}

class KedloCodeJob : public kedlo_test::JobTest {
 protected:
  static void clear_codes() {
    kedlo::for_each_job_code([](float& c) { c = 0.0f; });
  }
  // One place of each family in a job of two patterns whose last phases have vectors.
  static int32_t vector_phase() {
    for (int32_t k = 1; k <= kv::runc().Nph; ++k)
      if (kv::ph(k).Nvk > 0) return k;
    return 0;
  }
};

// The state word of a code, with the job walked and with the table of one page fill.
TEST_F(KedloCodeJob, StateWordsAgainstEveryFamily) {
  open_fixture("phases_integrated");
  ASSERT_EQ(kv::dims().npatt, 2);
  const int32_t vk = vector_phase();
  ASSERT_GT(vk, 0);
  kv::Param_State& p = kv::params();
  float& own = p.Atom_Codes(1, 5);
  struct Other {
    const char* family;
    float* place;
  };
  const Other others[] = {{"atom", &p.Atom_Codes(2, 1)},
                          {"vector", &p.Kvec_Codes(vk, 1, 2)},
                          {"phase slot", &p.Phase_Codes(1, 1, 1)},
                          {"global of pattern 2", &p.Global_Codes(1, 2)}};
  struct Case {
    std::string what;
    float code;
    std::vector<float> elsewhere;  // codes put on the other places, in order
    const char* state;
  };
  std::vector<Case> cases = {
      {"near zero", 0.0005f, {}, "fixed"},    {"near one", 0.9995f, {}, "refin"}, {"one", 1.0f, {}, "refin"},
      {"number 0", 5.0f, {}, "refin"},        {"alone", 21.0f, {}, "refin"},
      // 19.6 as the argument is number 2; met on the walk (its own place) it is number 1.
      {"19.6 with one 21", 19.6f, {21.0f}, "refin"},
      {"19.6 with 21 and 22", 19.6f, {21.0f, 22.0f}, "refco"},
  };
  for (const Other& o : others) {
    cases.push_back({std::string("21 with 21 on the ") + o.family, 21.0f, {}, "refco"});
    cases.push_back({std::string("21 with 20.5 on the ") + o.family, 21.0f, {}, "refco"});
  }
  // A visited 19.6 counts for number 1.
  cases.push_back({"11 with a visited 19.6", 11.0f, {19.6f}, "refco"});
  std::size_t family_case = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_codes();
    own = c.code;
    if (c.what.rfind("21 with ", 0) == 0) {
      const Other& o = others[family_case / 2];
      *o.place = family_case % 2 == 0 ? 21.0f : 20.5f;
      ++family_case;
    } else {
      for (std::size_t i = 0; i < c.elsewhere.size(); ++i) *others[i].place = c.elsewhere[i];
    }
    EXPECT_EQ(kedlo::Get_Code_State(c.code), c.state);
    kedlo::CodeNumberTable table;
    table.build();
    EXPECT_EQ(kedlo::Get_Code_State(c.code, &table), c.state);
  }
}

TEST_F(KedloCodeJob, SharersAcrossThreeFamilies) {
  open_fixture("phases_integrated");
  const int32_t vk = vector_phase();
  ASSERT_GT(vk, 0);
  kv::Param_State& p = kv::params();
  clear_codes();
  p.Atom_Codes(1, 5) = 31.0f;
  EXPECT_EQ(kedlo::Count_Code_Sharers(31.0f), 0);
  p.Global_Codes(2, 2) = -30.5f;
  p.Kvec_Codes(vk, 1, 3) = 31.5f;
  p.Phase_Codes(1, 3, 1) = 41.0f;  // another number
  EXPECT_EQ(kedlo::Count_Code_Sharers(31.0f), 2);
  kedlo::CodeNumberTable table;
  table.build();
  EXPECT_EQ(kedlo::Count_Code_Sharers(31.0f, &table), 2);
  EXPECT_EQ(kedlo::Count_Code_Sharers(41.0f, &table), 0);
  EXPECT_EQ(kedlo::Count_Code_Sharers(0.5f), -1);
  EXPECT_EQ(kedlo::Count_Code_Sharers(0.5f, &table), -1);
  // Codes of atoms beyond the phases' counts are not the job's.
  int32_t atoms = 0;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) atoms += kv::ph(k).Nat;
  p.Atom_Codes(atoms + 1, 1) = 31.0f;
  EXPECT_EQ(kedlo::Count_Code_Sharers(31.0f), 2);
}

// Scan order of a location: the loops of the family's walk, outer first.
std::tuple<int32_t, int32_t, int32_t, int32_t> scan_key(Family f, const kv::ParameterNameKey& k) {
  switch (f) {
    case Family::Global: return {k.pattern, k.slot, 0, 0};
    case Family::Atom: return {k.phase, k.atom, k.slot, 0};
    case Family::Phase: return {k.pattern, k.phase, k.slot, 0};
    case Family::Vector: return {k.phase, k.vector, k.slot, 0};
  }
  return {};
}

// For every round-trip file: each list holds the names of the family's refined parameters
// (every one the names module's full list gives that is refined, and more), in scan order, and every name is located
// back to a code that carries a number.
TEST_F(KedloCodeJob, NameListsOfEveryRoundTripFile) {
  const int32_t families[] = {kv::Name_Global, kv::Name_Atom, kv::Name_Phase, kv::Name_Vector};
  const char* keys[] = {"GLB", "xl", "Par", "nvk"};
  int32_t listed = 0;
  for (const std::string& name : kedlo_test::round_trip_fixtures()) {
    SCOPED_TRACE(name);
    open_fixture(name);
    kedlo::Free_Refinable_Lists();
    std::set<std::string> refined[4];
    const int32_t all = kv::List_All_Parameter_Names();
    for (int32_t i = 0; i < all; ++i) {
      const std::string n(kv::name_list().Parameter_Name_List[static_cast<std::size_t>(i)].view());
      kv::ParameterNameKey key;
      int32_t status = 1;
      kv::Parse_Parameter_Name(n, key, status);
      const float* c = status == 0 ? kedlo::code_pointer(key) : nullptr;
      if (c && kedlo::visited_code_number(*c) >= 1 && key.family >= 1 && key.family <= 4)
        refined[key.family - 1].insert(n);
    }
    for (int f = 0; f < 4; ++f) {
      SCOPED_TRACE(keys[f]);
      kedlo::List_Refinable_Params(keys[f]);
      const kedlo::RefinableLists& l = kedlo::refinable_lists();
      const std::vector<kv::ParamName>& names = l.of(static_cast<Family>(f));
      ASSERT_EQ(l.count[f], static_cast<int32_t>(l.count[f] == 0 ? 0 : names.size()));
      std::set<std::string> got;
      std::tuple<int32_t, int32_t, int32_t, int32_t> last{-1, -1, -1, -1};
      for (int32_t i = 0; i < l.count[f]; ++i) {
        const std::string n(names[static_cast<std::size_t>(i)].view());
        got.insert(n);
        kv::ParameterNameKey key;
        int32_t status = 1;
        kedlo::Locate_Parameter_Name(n, key, status);
        ASSERT_EQ(status, 0) << n;
        EXPECT_EQ(key.family, families[f]) << n;
        const float* c = kedlo::code_pointer(key);
        ASSERT_NE(c, nullptr) << n;
        EXPECT_GE(kedlo::visited_code_number(*c), 1) << n;
        EXPECT_EQ(std::string(kedlo::param_name_of(key).view()), n);
        const auto at = scan_key(static_cast<Family>(f), key);
        EXPECT_LT(last, at) << n;
        last = at;
      }
      // The full list leaves out slots the model does not use (a background point beyond
      // the count read), which a code may still carry.
      for (const std::string& n : refined[f]) EXPECT_TRUE(got.count(n)) << n;
      listed += l.count[f];
    }
  }
  EXPECT_GT(listed, 50);
  // Any other key changes nothing.
  const kedlo::RefinableLists before = kedlo::refinable_lists();
  kedlo::List_Refinable_Params("zz");
  for (int f = 0; f < 4; ++f) EXPECT_EQ(kedlo::refinable_lists().count[f], before.count[f]);
  kedlo::Free_Refinable_Lists();
  for (int f = 0; f < 4; ++f) EXPECT_FALSE(kedlo::refinable_lists().allocated[f]);
}

TEST_F(KedloCodeJob, JobWithoutVectorsHasAnEmptyVectorList) {
  open_fixture("single_profile");
  kedlo::Free_Refinable_Lists();
  kedlo::refinable_lists().count[3] = 0;
  kedlo::List_Refinable_Params("nvk");
  EXPECT_EQ(kedlo::refinable_lists().count[3], 0);
  EXPECT_FALSE(kedlo::refinable_lists().allocated[3]);
}

// The cell pairs of grid 1215 (the limits page): value in column 4, box in column 5, one
// parameter group of five columns.
TEST_F(KedloCodeJob, GridCodesUnderAScript) {
  open_fixture("phases_integrated");
  kv::Param_State& p = kv::params();
  clear_codes();
  p.Atom_Codes(1, 1) = 21.0f;  // the clicked parameter
  p.Atom_Codes(2, 1) = 21.0f;  // another parameter on number 2
  constexpr int32_t G = 1215;
  res::load_dialog(294);
  res::put_state(G, kit::FieldState::Enabled);
  res::grid_rows(G, 2);

  // Get_Grid_Code as a table: box, code before, code after.
  struct Box {
    bool ticked;
    float before, after;
  };
  for (const Box& b : {Box{true, 0.0f, 1.0f}, Box{true, -31.5f, -31.5f}, Box{false, 21.0f, 0.0f},
                       Box{true, 0.0005f, 1.0f}}) {
    res::put_cell_check(G, 5, 1, b.ticked);
    float code = b.before;
    kedlo::Get_Grid_Code(G, 5, 1, code);
    EXPECT_EQ(code, b.after) << b.before;
  }
  kedlo::Put_Grid_Code(G, 4, 1, 0.5f, "refco", "(f10.5)");
  EXPECT_EQ(res::get_cell_text(G, 4, 1), "0.50000");
  EXPECT_EQ(res::get_cell_colour(G, 4, 1), 0x0000FF);
  EXPECT_TRUE(res::get_cell_check(G, 5, 1));
  kedlo::Put_Grid_Code(G, 4, 1, 0.5f, "fixed", "(f10.5)");
  EXPECT_EQ(res::get_cell_colour(G, 4, 1), 0x000000);
  EXPECT_FALSE(res::get_cell_check(G, 5, 1));
  kedlo::Put_Grid_Code_Plain(G, 4, 2, 1.25f, 11.0f, "(f10.5)");
  EXPECT_EQ(res::get_cell_colour(G, 4, 2), 0xFF0000);
  EXPECT_TRUE(res::get_cell_check(G, 5, 2));
  kedlo::Put_Grid_Value(G, 4, 2, 2.0f, "refco", "(f10.5)");
  EXPECT_EQ(res::get_cell_colour(G, 4, 2), 0x0000FF);
  EXPECT_TRUE(res::get_cell_check(G, 5, 2));  // the box is not touched

  // The page loads the clicked parameter's code (21, shared) and the user ticks its box: red.
  // A move from the box to the value cell, and a click on the value column, leave the grid.
  res::show_dialog(res::Show::Modeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::play_script("click 1215 5,1\ncell 1215 4,1 0.75\ncell 1215 4,2 3\nclose\n");
  std::vector<std::string> rewritten;
  kedlo::grid_scratch().code = 21.0f;
  kedlo::CodeNumberTable table;
  table.build();
  while (true) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest) break;
    if (m.kind != kit::MsgKind::FieldChanged) continue;
    if (kedlo::Update_Grid_Code(m, 5, "(f10.5)", &table)) rewritten.push_back(m.describe());
  }
  EXPECT_EQ(rewritten, (std::vector<std::string>{"field 1215->1215 cell (5,1)->(5,1)"}));
  EXPECT_EQ(kedlo::grid_scratch().state, "refco");
  EXPECT_EQ(kedlo::grid_scratch().code, 21.0f);
  EXPECT_FLOAT_EQ(kedlo::grid_scratch().value, 0.5f);
  EXPECT_EQ(res::get_cell_colour(G, 4, 1), 0x0000FF);
  EXPECT_TRUE(res::get_cell_check(G, 5, 1));
  // A click on a value column, and one on a box whose value does not read.
  kit::Message value_click;
  value_click.kind = kit::MsgKind::FieldChanged;
  value_click.value1 = value_click.value2 = G;
  value_click.col_left = value_click.col_entered = 4;
  value_click.row_left = value_click.row_entered = 1;
  EXPECT_FALSE(kedlo::Update_Grid_Code(value_click, 5, "(f10.5)"));
  res::put_cell_text(G, 4, 2, "x");
  kit::Message bad = value_click;
  bad.col_left = bad.col_entered = 5;
  bad.row_left = bad.row_entered = 2;
  kedlo::grid_scratch().code = 0.0f;
  EXPECT_FALSE(kedlo::Update_Grid_Code(bad, 5, "(f10.5)"));
  EXPECT_EQ(res::get_cell_text(G, 4, 2), "x");
  // Unticked: the code becomes 0 and the pair black.
  res::put_cell_check(G, 5, 1, false);
  kedlo::grid_scratch().code = 21.0f;
  kit::Message untick = value_click;
  untick.col_left = untick.col_entered = 5;
  EXPECT_TRUE(kedlo::Update_Grid_Code(untick, 5, "(f10.5)"));
  EXPECT_EQ(kedlo::grid_scratch().code, 0.0f);
  EXPECT_EQ(kedlo::grid_scratch().state, "fixed");
  EXPECT_EQ(res::get_cell_colour(G, 4, 1), 0x000000);
  res::unload_dialog();
}

}  // namespace
