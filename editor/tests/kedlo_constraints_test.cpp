// "Constraints Definitions" under scripts: relations built from shared numbers (labels
// column by column), a number shared across two families on both tabs, the vectors tab, the
// four actions with the tree read back after each, their refusals, and every round-trip file
// opened and confirmed unchanged (with the restraints dialog) then saved as the writer writes
// the file as read.
#include <map>
#include <sstream>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_codes_walk.h"
#include "editor/tests/kedlo_job_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_params.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;
using kedlo_test::JobTest;

std::string padded(std::string s, std::size_t w) {
  s.resize(std::max(s.size(), w), ' ');
  return s;
}

std::string atom_name(int32_t atom, int32_t slot) {
  int32_t phase = 0, before = 0;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    if (atom <= before + kv::ph(k).Nat) {
      phase = k;
      break;
    }
    before += kv::ph(k).Nat;
  }
  return kedlo::Strip(kedlo::param_name_of({kv::Name_Atom, slot, atom, 0, phase, 0}).view());
}

// A tree as "id parent [+-] text" lines (+ expanded).
std::string tree_text(int32_t page, int32_t tree) {
  res::select_dialog(page);
  std::string out;
  for (const kit::TreeItem& t : res::tree_items(tree))
    out += std::to_string(t.id) + " " + std::to_string(t.parent) + (t.expanded ? " + " : " - ") + t.text + "\n";
  return out;
}

class KedloConstraints : public JobTest {
 protected:
  static void clear_codes() {
    kedlo::for_each_job_code([](float& c) { c = 0.0f; });
  }
  static float& occ(int32_t atom) { return kv::params().Atom_Codes(atom, 5); }

  // Runs the dialog under the script; the trees of the four pages at the first wait.
  std::map<int32_t, std::string> first_trees(const std::string& script) {
    std::map<int32_t, std::string> seen;
    kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message*) {
      if (dialog != 129 || !seen.empty()) return;
      const int32_t pages[] = {279, 285, 284, 281}, trees[] = {1446, 1448, 1447, 1445};
      for (int i = 0; i < 4; ++i) seen[pages[i]] = tree_text(pages[i], trees[i]);
      res::select_dialog(129);
      seen[0] = res::tab_page_enabled(1443, 4) ? "vectors enabled" : "vectors disabled";
      res::select_dialog(129);
    };
    res::play_script(script);
    kedlo::Dialog_Constraints();
    kedlo::dialog_probe() = nullptr;
    EXPECT_TRUE(res::script_finished());
    return seen;
  }
};

// Three occupancies on one number with factors 1, 1.5 and -0.5: one relation led by the first,
// its two terms, labels byte for byte ("Factor:" from column 30 and 28).
TEST_F(KedloConstraints, ThreeOccupanciesMakeOneRelation) {
  open_fixture("phases_nuclear");
  clear_codes();
  occ(2) = 11.0f;
  occ(3) = 11.5f;
  occ(5) = -10.5f;
  const auto trees = first_trees("click 2\n");
  EXPECT_EQ(trees.at(285), "1 0 + " + padded(atom_name(2, 5), 29) + "Factor:1.0000\n" + "1001 1 + " +
                               padded(atom_name(3, 5), 27) + "Factor:1.5000\n" + "1002 1 + " +
                               padded(atom_name(5, 5), 27) + "Factor:-0.5000\n");
  EXPECT_EQ(trees.at(279), "");
  EXPECT_EQ(trees.at(284), "");
  EXPECT_EQ(trees.at(281), "");
  EXPECT_EQ(trees.at(0), "vectors disabled");
  EXPECT_TRUE(boxes().empty());
  // Cancel leaves the codes as the opening's normalisation made them.
  EXPECT_EQ(occ(2), 11.0f);
  EXPECT_EQ(occ(3), 11.5f);
  EXPECT_EQ(occ(5), -10.5f);
  // The names of the limit lines are the file's again.
  EXPECT_EQ(kedlo::Strip(kv::arrays().NAMPAR(1).view()), "");
}

// A number shared by an atom and a global parameter of pattern 1: a relation on both tabs, led
// by the atom (phases are named first), the other parameter the term.
TEST_F(KedloConstraints, NumberSharedByAnAtomAndAGlobalParameter) {
  open_fixture("phases_magnetic");
  clear_codes();
  occ(1) = 11.0f;
  kv::params().Global_Codes(1, 1) = 10.5f;
  const auto trees = first_trees("click 1\n");
  const std::string lead = "1 0 + " + padded(atom_name(1, 5), 29) + "Factor:1.0000\n";
  EXPECT_EQ(trees.at(285), lead + "1001 1 + " + padded("Zero_pat1", 27) + "Factor:0.5000\n");
  // On the global tab the lead's label carries the factor of the global code met first.
  EXPECT_EQ(trees.at(279), "1 0 + " + padded(atom_name(1, 5), 29) + "Factor:0.5000\n1001 1 + " +
            padded("Zero_pat1", 27) +
                               "Factor:0.5000\n");
  EXPECT_EQ(trees.at(0), "vectors enabled");
  EXPECT_FALSE(kedlo::editor().Edited);  // OK without an edit changes nothing
}

TEST_F(KedloConstraints, NoRefinedParameter) {
  open_fixture("phases_nuclear");
  clear_codes();
  res::play_script("answer 1\n");
  kedlo::Dialog_Constraints();
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Nor refinable parameters were found!"}));
  EXPECT_FALSE(res::dialog_loaded(129));
}

// The four actions in one session on the atoms tab, with the tree and the codes after each.
TEST_F(KedloConstraints, NewAddModifyDelete) {
  open_fixture("phases_nuclear");
  clear_codes();
  occ(1) = 11.0f, occ(2) = 11.0f;    // relation 1
  occ(3) = 21.0f, occ(4) = 21.5f;    // relation 2
  occ(5) = 31.0f, occ(6) = 31.5f;    // relation 3
  occ(7) = 41.0f;                    // alone
  std::vector<std::string> states;
  kedlo::dialog_probe() = [&](int32_t dialog, const kit::Message*) {
    if (dialog != 129) return;
    std::ostringstream s;
    s << tree_text(285, 1448) << "codes";
    for (int32_t a = 1; a <= 7; ++a) s << " " << occ(a);
    if (states.empty() || states.back() != s.str()) states.push_back(s.str());
    res::select_dialog(129);
  };
  const std::string script =
      "tab 1443 2\n"
      "click 1454\nanswer 1\n"                                         // nothing selected
      "tree 1448 3\nclick 1454\nselect 1046 7\ntype 1444 -0.5\nclick 1\n"  // atom 7 to relation 3
      "tree 1448 1\nclick 1454\nselect 1046 3\nclick 2\n"              // cancelled
      "tree 1448 2001\nclick 1453\ntype 1444 2\nclick 1\n"             // atom 4: 21.5 -> 22
      "tree 1448 2001\nclick 1455\n"                                   // relation 2's only term
      "tree 1448 2002\ntree 1448 2 collapse\nclick 1455\n"             // a term of two
      "click 1449\nselect 1046 7\nclick 1\n"                           // led by atom 7 (now 1.0)
      "tree 1448 3\nclick 1454\nselect 1046 2\nclick 1\n"              // lead without a number
      "click 2\n";
  res::play_script(script);
  kedlo::Dialog_Constraints();
  kedlo::dialog_probe() = nullptr;
  ASSERT_TRUE(res::script_finished());
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Not found the Parent"}));
  auto rel = [](int32_t a, const char* f) { return padded(atom_name(a, 5), 29) + "Factor:" + f; };
  auto rel_edited = [](int32_t a, const char* f) { return padded(atom_name(a, 5), 29) + "Factor: " + f; };
  auto term = [](int32_t a, const char* f) { return padded(atom_name(a, 5), 27) + "Factor:" + f; };
  auto term_edited = [](int32_t a, const char* f) { return padded(atom_name(a, 5), 27) + "Factor: " + f; };
  const std::string r1 = "1 0 + " + rel(1, "1.0000") + "\n1001 1 + " + term(2, "1.0000") + "\n";
  const std::vector<std::string> expected = {
      r1 + "2 0 + " + rel(3, "1.0000") + "\n2001 2 + " + term(4, "1.5000") + "\n3 0 + " + rel(5, "1.0000") +
          "\n3001 3 + " + term(6, "1.5000") + "\ncodes 11 11 21 21.5 31 31.5 41",
      r1 + "2 0 + " + rel(3, "1.0000") + "\n2001 2 + " + term(4, "1.5000") + "\n3 0 + " + rel(5, "1.0000") +
          "\n3001 3 + " + term(6, "1.5000") + "\n3002 3 + " + term_edited(7, "-0.5000") +
          "\ncodes 11 11 21 21.5 31 31.5 -30.5",
      r1 + "2 0 + " + rel(3, "1.0000") + "\n2001 2 + " + term_edited(4, "2.0000") + "\n3 0 + " + rel(5, "1.0000") +
          "\n3001 3 + " + term(6, "1.5000") + "\n3002 3 + " + term_edited(7, "-0.5000") +
          "\ncodes 11 11 21 22 31 31.5 -30.5",
      // Relation 2 goes with its only term; relation 3 takes its place and its terms' numbers.
      r1 + "2 0 + " + rel(5, "1.0000") + "\n2001 2 + " + term(6, "1.5000") + "\n2002 2 + " +
          term_edited(7, "-0.5000") + "\ncodes 11 11 21 1 31 31.5 -30.5",
      // The collapsed relation stays collapsed when one of its terms goes.
      r1 + "2 0 - " + rel(5, "1.0000") + "\n2001 2 + " + term(6, "1.5000") + "\ncodes 11 11 21 1 31 31.5 1",
      r1 + "2 0 - " + rel(5, "1.0000") + "\n2001 2 + " + term(6, "1.5000") + "\n3 0 + " + rel_edited(7, "1.0000") +
          "\ncodes 11 11 21 1 31 31.5 1",
      // A lead without a number gives the bare factor.
      r1 + "2 0 - " + rel(5, "1.0000") + "\n2001 2 + " + term(6, "1.5000") + "\n3 0 + " + rel_edited(7, "1.0000") +
          "\n3001 3 + " + term_edited(2, "1.0000") + "\ncodes 11 1 21 1 31 31.5 1",
  };
  EXPECT_EQ(states.size(), expected.size()) << testing::PrintToString(states);
  if (states.size() == expected.size()) {
    for (std::size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i], expected[i]) << i;
  }
  EXPECT_TRUE(kedlo::editor().Edited);
}

// A relation holds at most 50 terms: the 51st is refused.
TEST_F(KedloConstraints, FiftyFirstTermIsRefused) {
  open_fixture("phases_nuclear");
  clear_codes();
  // 51 background slots of pattern 1 on one number: a lead and 50 terms.
  for (int32_t s = 14; s <= 64; ++s) kv::params().Global_Codes(s, 1) = 11.0f;
  res::play_script("tree 1446 1\nclick 1454\nanswer 1\nclick 2\n");
  kedlo::Dialog_Constraints();
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Exceed limits on List Constraints"}));
}

// For every round-trip file: both dialogs opened and confirmed without a change, then Save,
// give the file back as it was.
TEST_F(KedloConstraints, RoundTripFilesThroughBothDialogs) {
  for (const std::string& name : kedlo_test::round_trip_fixtures()) {
    SCOPED_TRACE(name);
    kedlo_test::write("job.pcr", kedlo_test::with_aut(kedlo_test::fixture(name)));
    const std::string expected = murv_test::slurp("job.pcr");  // a save keeps the user's file
    open_fixture(name);
    const bool refined = kv::codes().Refined_Count >= 1;
    const std::size_t before = boxes().size();
    res::play_script(refined ? "click 1\n" : "answer 1\n");
    kedlo::Dialog_Constraints();
    ASSERT_TRUE(res::script_finished());
    res::play_script("click 1\n");
    kedlo::Dialog_Restraints();
    ASSERT_TRUE(res::script_finished());
    EXPECT_EQ(boxes().size() - before, refined ? 0u : 1u) << testing::PrintToString(boxes());
    ASSERT_TRUE(kedlo::Save_PCR_File());
    EXPECT_EQ(murv_test::slurp("job.pcr"), expected);
    kedlo::editor().Edited = false;
  }
}

}  // namespace
