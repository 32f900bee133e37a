// The phases dialog (101): the phases of the job one at a time with their names, calculation
// kinds and weight coefficients, Add and Delete through the phase store, and the pages of a
// phase: the contributions to the patterns (168, one page per pattern) and the symmetry.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_pattern_tables.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/store/kv_store.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

// The function-local static is the one shared slot; the reference returned lets a caller assign a
// handler. PhasesDialog::run calls it when it is set and falls back to Dialog_PhaSymmetry while it
// is empty.
std::function<void(int32_t, int32_t)>& phase_symmetry_dialog() {
  static std::function<void(int32_t, int32_t)> f;
  return f;
}

namespace {

// The page of pattern i is dialog First_Page + i - 1, so patterns 1 to 7 use dialogs 216 to 222.
constexpr int32_t Phases = 101, Contribution = 168, First_Page = 216, Page_Count = 7;
constexpr int32_t Name = 1239, Kind_List = 1270, Coefficient = 1268, Automatic = 1205, By_User = 1206;
constexpr int32_t First = 1136, Previous = 1137, Add = 1138, Delete = 1139, Next = 1140, Last = 1141;

// Calculation kinds (Jbt) of list 1270, in the list's order.
constexpr CodeControl Kinds[] = {{0, 1},  {1, 2},  {-1, 3}, {2, 4},   {-2, 5},   {3, 6},   {-3, 7},
                                  {4, 8},  {5, 9},  {10, 10}, {-10, 11}, {15, 12}, {-15, 13}};
// Kinds of pattern (Jtyp) on a contribution page.
constexpr CodeControl Jtyp_Radios[] = {{0, 1301}, {1, 1302}, {-1, 1303}, {2, 1304}, {3, 1305}, {-3, 1306}};
// Reflection-list sources (Irf) of list 1308.
constexpr CodeControl Irf_Sources[] = {{0, 1}, {-1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}};

int32_t nph() { return kv::runc().Nph; }

// A text of blanks only becomes empty: find_last_not_of gives npos, npos + 1 wraps to 0, and
// everything is erased.
std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

struct PhasesDialog {
  // Number of the phase shown, counted from 1; 0 means the job has no phase, and code that reads
  // kv::ph(c) has to test for that first.
  int32_t c = 0;
  bool kind_chosen = false;  // the list shows the current phase's kind, or the user picked one

  // No separate flag records who set the coefficient: a stored ATZ whose size is above 0.001
  // counts as given by the user, anything smaller as automatic. An ATZ of 0.0005 is therefore
  // shown as 0 under Automatic, and keep_fields then stores 0 for it. With no phase the field is
  // disabled.
  void show_coefficient() {
    if (c >= 1 && std::fabs(kv::ph(c).ATZ) > 0.001f) {
      res::put_radio(By_User);
      enable(Coefficient, true);
      res::put_real(Coefficient, kv::ph(c).ATZ, "f8.2");
    } else {
      res::put_radio(c >= 1 ? Automatic : By_User);
      res::put_real(Coefficient, 0.0, "f8.2");
      enable(Coefficient, false);
    }
  }

  void show_current() {
    res::put_dialog_title("Phase Information: Phase " + std::to_string(c));
    res::put_text(Name, c >= 1 ? rtrim(std::string(kv::ph(c).Phase_Name.view())) : "");
    // Cleared before the lookup so that a Jbt missing from Kinds leaves it false. For example a
    // stored Jbt of 7 has no entry, and keep_fields then leaves the 7 alone unless the user picks
    // a kind.
    kind_chosen = false;
    if (c >= 1)
      if (const int32_t entry = table_option(Kinds, kv::ph(c).Jbt)) {
        res::put_option(Kind_List, entry);
        kind_chosen = true;
      }
    show_coefficient();
  }

  // Has to run after each change of c or of the phase count. With c = 1 of 3 phases, First and
  // Previous are off while Next, Last and Delete are on; with no phase all of them are off.
  void navigation() {
    enable_all({First, Previous}, c > 1);
    enable_all({Next, Last}, c >= 1 && c < nph());
    enable(Delete, c >= 1);
    enable_all({1232, Name, Kind_List}, nph() >= 1);
    enable(1283, nph() >= 1 && kv::dims().npatt > 0);
  }

  // The fields shown go to the current phase (on OK and when the user moves to another
  // phase); false, with a box, when the coefficient does not read.
  bool keep_fields() {
    // With no phase there is nothing to store, and true lets the caller go on, for instance to add
    // the first phase.
    if (c < 1) return true;
    kv::Phase_Controls& p = kv::ph(c);
    // Stays 0 under Automatic, which is how the automatic choice is stored.
    float atz = 0;
    if (res::get_radio(Automatic) == By_User) {
      Reader rd;
      atz = rd.real(Coefficient, "Coefficient to calculate the weight percentage of the Phase:", p.ATZ, "f8.2");
      // Leaves before the first write to p, so a coefficient that does not read keeps the name and
      // kind unstored as well.
      if (!rd.report()) return false;
    }
    std::string name = res::get_text(Name);
    // The name is cut to 164 characters before it is stored.
    if (name.size() > 164) name.resize(164);
    // Storing the values shown unchanged is no edit.
    const std::string old_name(p.Phase_Name.view());
    const int32_t old_jbt = p.Jbt;
    const float old_atz = p.ATZ;
    p.Phase_Name = name;
    int32_t jbt = 0;
    if (kind_chosen && table_value(Kinds, res::get_option(Kind_List), &jbt)) p.Jbt = jbt;
    p.ATZ = atz;
    // The name is compared as read back from the model, not as typed, so whatever the field does
    // to the text on storing is not taken for an edit.
    if (std::string(p.Phase_Name.view()) != old_name || p.Jbt != old_jbt || p.ATZ != old_atz) mark_edited();
    return true;
  }

  // In a job with one phase and one pattern the phase must contribute to that pattern, so Contrib
  // is forced to 1. Run applies this on opening and again at OK, because phases may have been
  // added or deleted in between.
  void contribution_rule() {
    if (nph() == 1 && kv::dims().npatt == 1) kv::php(1, 1).Contrib = 1;
  }

  // The caller runs keep_fields first, since c moves on to the last phase here. The count never
  // passes NPHT.
  void add() {
    if (nph() < kv::NPHT) ++kv::runc().Nph;
    c = nph();
    mark_edited();
    res::put_dialog_title("Phase Information: Phase " + std::to_string(c));
    res::put_text(Name, rtrim(std::string(kv::ph(c).Phase_Name.view())));
    res::put_option(Kind_List, 1);
    // Entry 1 (Jbt 0) counts as chosen, so the next keep_fields stores it even if the user never
    // touches the list.
    kind_chosen = true;
    show_coefficient();
    navigation();
  }

  void remove() {
    if (c < 1) return;
    const int32_t n = nph();
    if (c != n) {
      // A phase with others after it is removed by the store. On failure the count and c are
      // unchanged, so the same phase stays on screen.
      if (!kv::Delete_Phase(c)) {
        murv::Show_Error_Box("The phase " + std::to_string(c) + " could not be deleted");
        return;
      }
    } else {
      // Only the count goes down: the run-wide phase flags follow it.
      kv::set_phase_run_flags(n - 1, kv::dims().npatt);
    }
    kv::runc().Nph = n - 1;
    // The last remaining phase is shown, whichever one was deleted: removing phase 2 of 4 leaves 3
    // phases and shows phase 3. Removing the only phase gives c = 0 and the blank state.
    c = n - 1;
    mark_edited();
    show_current();
    navigation();
  }

  // The model is written while the dialog is open: moving to another phase, Add and Delete take
  // effect at once. Cancel and closing the window only drop the fields currently on screen, they
  // do not undo those changes.
  void run() {
    res::load_dialog(Phases);
    c = nph() >= 1 ? 1 : 0;
    show_current();
    navigation();
    contribution_rule();
    start_dialog(Phases);
    while (true) {
      const kit::Message m = res::wait_message();
      if (close_requested(m, Phases)) break;
      if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
        if (m.value1 == Automatic) {
          res::put_real(Coefficient, 0.0, "f8.2");
          enable(Coefficient, false);
        } else if (m.value1 == By_User) {
          enable(Coefficient, true);
          // The model still holds the old ATZ until keep_fields runs, so going to Automatic and
          // back to By_User brings the stored value up again.
          if (c >= 1) res::put_real(Coefficient, kv::ph(c).ATZ, "f8.2");
        } else if (m.value1 == Kind_List) {
          kind_chosen = true;
        }
      } else if (m.kind == kit::MsgKind::PushButton) {
        const int32_t b = m.value1;
        if (b == 1) {
          if (keep_fields()) {
            contribution_rule();
            break;
          }
        } else if (b == 2) {
          break;
        } else if (b == First || b == Previous || b == Next || b == Last) {
          // The fields belong to phase c, so they are stored before c changes; if the coefficient
          // does not read, the move is dropped and the user stays on the phase.
          if (keep_fields()) {
            // Previous and Next stop at the ends: from phase 3 of 3, Next gives min(3, 4) = 3.
            c = b == First ? 1 : b == Previous ? std::max(1, c - 1) : b == Next ? std::min(nph(), c + 1) : nph();
            show_current();
            navigation();
          }
        } else if (b == Add) {
          if (keep_fields()) add();
        } else if (b == Delete) {
          remove();
        } else if (b == 1283 && c >= 1) {
          if (keep_fields()) {
            Dialog_PhaContribution(c);
            // The nested dialog selects its own pages, so this one is selected again before its
            // fields are used.
            res::select_dialog(Phases);
          }
        } else if (b == 1232 && c >= 1) {
          // Starts from the stored kind and takes the one selected in the list where the table has
          // it. The symmetry dialog thus sees a choice that has not been stored yet.
          int32_t kind = kv::ph(c).Jbt;
          table_value(Kinds, res::get_option(Kind_List), &kind);
          if (phase_symmetry_dialog()) phase_symmetry_dialog()(c, kind);
          else Dialog_PhaSymmetry(c, kind);
          res::select_dialog(Phases);
        } else if (b == 9) {
          help("dialog_phases.htm");
        }
      }
      probe(Phases, &m);
    }
    finish_dialog(Phases);
  }
};

// ---- contributions --------------------------------------------------------------------------------

constexpr std::initializer_list<int32_t> Page_Controls = {1301, 1302, 1303, 1304, 1305, 1306, 1307,
                                                          1286, 1288, 1308, 1309, 1313, 1314, 1315};
const char* const Cluster_1 = " Reflections on same cluster: Condition I";
const char* const Cluster_2 = " Reflections on same cluster: Condition II";

// Both signs of Jbt 2 count, so a kind of 2 or -2 qualifies, but only together with Jvi 11.
bool cluster_labels(int32_t p) { return kv::ph(p).Jvi == 11 && std::abs(kv::ph(p).Jbt) == 2; }

// What the user changed on a page since it was filled: the controls without an entry for
// the stored code keep the code otherwise.
struct PageChoices {
  bool jtyp = false, npr = false, irf = false;
};
// Shared by the fill, the read and the message loop of the contribution dialog. Indexed by pattern
// from 1, so element 0 is not used.
PageChoices choices[Page_Count + 1];

void peak_shape_rule() { enable_all({1286, 1288}, res::get_option(1307) == 5); }

// Entry 6 is Irf 4, the only source that uses control 1313, and even then only with box 1568
// ticked. The texts 1317 and 1318 change meaning with the source, so they are rewritten whenever
// the list changes.
void reflection_list_rule(int32_t p) {
  if (res::get_option(1308) == 6) {
    enable(1313, res::get_check(1568));
    res::put_text(1317, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
    res::put_text(1318, "Weights are divide by reduced Chi**2 of precedent cycle: ");
  } else {
    enable(1313, false);
    if (cluster_labels(p)) {
      res::put_text(1317, Cluster_1);
      res::put_text(1318, Cluster_2);
    }
  }
}

}  // namespace

void Fill_Contribution_Page(int32_t p, int32_t i) {
  const kv::Phase_Pattern_Controls& pp = kv::php(p, i);
  const kv::Phase_Controls& ph = kv::ph(p);
  PageChoices& ch = choices[std::min(i, Page_Count)];
  // Reset on every fill, also for a pattern without contribution: the flags then become true only
  // through the user's own changes.
  ch = {};
  if (pp.Contrib == 0) {
    res::put_check(1300, false);
    enable_all(Page_Controls, false);
    return;
  }
  res::put_check(1300, true);
  enable_all(Page_Controls, true);
  if (const int32_t radio = table_radio(Jtyp_Radios, pp.Jtyp)) {
    res::put_radio(radio);
    ch.jtyp = true;
  }
  // The call above enabled these two along with the rest of the page; they are taken back here and
  // allowed again only for Npr 8.
  enable_all({1286, 1288}, false);
  if (const int32_t entry = table_option(Peak_Shapes, pp.Npr)) {
    res::put_option(1307, entry);
    ch.npr = true;
  }
  if (pp.Npr == 8) enable_all({1286, 1288}, true);
  // Irf -4 has no entry of its own and is shown as 4, that is entry 6. Because ch.irf stays false,
  // Read_Contribution_Page keeps the -4 until the user changes the list.
  if (const int32_t entry = table_option(Irf_Sources, pp.Irf == -4 ? 4 : pp.Irf)) {
    res::put_option(1308, entry);
    ch.irf = pp.Irf != -4;  // -4 stays while the list is left on its entry
  }
  // More belongs to the phase while the four coefficients belong to the pattern, so one setting
  // governs the pages of all its patterns.
  if (ph.More == 1) {
    res::put_check(1568, true);
    res::put_real(1309, pp.Brind, "f7.3");
    if (pp.Irf == 4) {
      res::put_real(1313, pp.Rmua, "f7.3");
    } else {
      enable(1313, false);
      if (cluster_labels(p)) {
        res::put_text(1317, Cluster_1);
        res::put_text(1318, Cluster_2);
      }
    }
    res::put_real(1314, pp.Rmub, "f7.3");
    res::put_real(1315, pp.Rmuc, "f7.3");
  } else {
    res::put_check(1568, false);
    enable_all({1309, 1313, 1314, 1315}, false);
  }
}

// Reads the page of the selected dialog, so the caller selects that page first. It relies on the
// choices left by Fill_Contribution_Page for the same pattern; a code whose flag is false stays as
// stored.
bool Read_Contribution_Page(int32_t p, int32_t i) {
  kv::Phase_Pattern_Controls& pp = kv::php(p, i);
  const PageChoices& ch = choices[std::min(i, Page_Count)];
  if (!res::get_check(1300)) {
    if (pp.Contrib != 0) mark_edited();
    // Only the contribution is switched off; the pattern's other settings stay and are shown again
    // if it is ticked later.
    pp.Contrib = 0;
    return true;
  }
  const bool more = res::get_check(1568);
  Reader rd;
  // The coefficients are read into locals first, so a cell that does not read makes the function
  // return with the model untouched.
  float brind = 0, rmua = 0, rmub = 0, rmuc = 0;
  int32_t irf = pp.Irf;
  if (ch.irf) table_value(Irf_Sources, res::get_option(1308), &irf);
  if (more) {
    brind = rd.real(1309, "Brindley coefficient:", pp.Brind, "f7.3");
    if (irf == 4) rmua = rd.real(1313, "Global weight of the integrated intensity data vs profile data:", pp.Rmua, "f7.3");
    rmub = rd.real(1314, "Factor for excluding reflections", pp.Rmub, "f7.3");
    rmuc = rd.real(1315, "Weights are divided by reduced Chi**2 of precedent cycle:", pp.Rmuc, "f7.3");
  }
  if (!rd.report()) return false;
  // Storing the values shown unchanged is no edit.
  const kv::Phase_Pattern_Controls before = pp;
  // Kept separately because More is in the phase record and the copy above covers only the pattern
  // record.
  const int32_t more_before = kv::ph(p).More;
  pp.Contrib = 1;
  int32_t v = 0;
  if (ch.jtyp && table_value(Jtyp_Radios, res::get_radio(1301), &v)) pp.Jtyp = v;
  if (ch.npr && table_value(Peak_Shapes, res::get_option(1307), &v)) pp.Npr = v;
  pp.Irf = irf;
  kv::ph(p).More = more ? 1 : 0;
  if (more) {
    pp.Brind = brind;
    // Rmua is written only for Irf 4, the one case in which it was read; otherwise the 0 in the
    // local would replace the stored value.
    if (irf == 4) pp.Rmua = rmua;
    pp.Rmub = rmub;
    pp.Rmuc = rmuc;
  }
  const bool same = pp.Contrib == before.Contrib && pp.Jtyp == before.Jtyp && pp.Npr == before.Npr &&
                    pp.Irf == before.Irf && pp.Brind == before.Brind && pp.Rmua == before.Rmua &&
                    pp.Rmub == before.Rmub && pp.Rmuc == before.Rmuc && kv::ph(p).More == more_before;
  if (!same) mark_edited();
  return true;
}

// Each page is filled from the model before the dialog starts, stored when its tab is left and
// filled again when its tab is entered. OK then reads all pages once more. Pages already stored on
// a tab change stay stored when the dialog is closed another way.
void Dialog_PhaContribution(int32_t p) {
  res::load_dialog(Contribution);
  res::put_dialog_title("Pattern Contribution Information for Phase " + fio::line("(i3)", p));
  const int32_t pages = std::min(kv::dims().npatt, Page_Count);
  // Tabs beyond the job's patterns are turned off: with 3 patterns, pages 4 to 7.
  for (int32_t i = pages + 1; i <= Page_Count; ++i) res::put_tab_page_state(1170, i, false);
  for (int32_t i = 1; i <= pages; ++i) {
    res::select_dialog(First_Page + i - 1);
    Fill_Contribution_Page(p, i);
  }
  res::select_dialog(Contribution);
  res::select_tab(1170, 1);
  start_dialog(Contribution);
  while (true) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::TabChanged && m.value1 == 1170) {
      // The message carries dialog numbers, turned back into pattern numbers: page 218 gives 218 -
      // 216 + 1 = 3.
      const int32_t left = m.page_left - First_Page + 1, entered = m.page_entered - First_Page + 1;
      if (left >= 1 && left <= pages) {
        res::select_dialog(m.page_left);
        Read_Contribution_Page(p, left);
      }
      if (entered >= 1 && entered <= pages) {
        res::select_dialog(m.page_entered);
        // Filled after the left page is stored, because that page may have changed More, which
        // this one shows too.
        Fill_Contribution_Page(p, entered);
      }
      res::select_dialog(Contribution);
    } else if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2 && m.win >= First_Page &&
               m.win < First_Page + Page_Count) {
      const int32_t i = m.win - First_Page + 1;
      res::select_dialog(m.win);
      const int32_t id = m.value1;
      if (id == 1300) {
        const bool ticked = res::get_check(1300);
        // Ticking enables everything, so the rules below must follow to narrow it again; the test
        // of 1568 comes last because it overrides what they allowed for 1313.
        enable_all(Page_Controls, ticked);
        if (ticked) {
          peak_shape_rule();
          reflection_list_rule(p);
          if (!res::get_check(1568)) enable_all({1309, 1313, 1314, 1315}, false);
        }
      } else if (id == 1307) {
        choices[i].npr = true;
        peak_shape_rule();
      } else if (id == 1308) {
        choices[i].irf = true;
        reflection_list_rule(p);
      } else if (table_value(Jtyp_Radios, id, nullptr)) {
        choices[i].jtyp = true;
      } else if (id == 1568) {
        if (res::get_check(1568)) {
          // Control 1313 needs both the box and list entry 6; the other three coefficients need
          // only the box.
          enable(1313, res::get_option(1308) == 6);
          enable_all({1309, 1314, 1315}, true);
        } else {
          murv::Show_Info_Box("Disabling this option could be affect other options. See the manual");
          enable_all({1309, 1313, 1314, 1315}, false);
        }
      }
      res::select_dialog(Contribution);
    } else if (is_button(m, 9)) {
      help("dialog_phapatcontrib.htm");
    } else if (is_button(m, 1)) {
      bool ok = true;
      // Stops at the first page that does not read, and the dialog stays open; the pages before it
      // are already stored.
      for (int32_t i = 1; i <= pages && ok; ++i) {
        res::select_dialog(First_Page + i - 1);
        ok = Read_Contribution_Page(p, i);
      }
      res::select_dialog(Contribution);
      if (ok) break;
    }
    if (dialog_closed(Contribution, m)) break;
  }
  finish_dialog(Contribution);
}

void Dialog_Phases() {
  PhasesDialog d;
  d.run();
}

}  // namespace kedlo
