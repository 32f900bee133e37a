// "Refinement Information" (dialog 104): the global refinement controls, one tab page per
// pattern (weighting, data-point reduction, buttons to the pattern pages) and one per phase
// (buttons to the atom, vector and phase-and-pattern pages, with the pattern chosen by radio).
// Patterns 1 to 7 and phases 1 to 8 have pages.
#include <algorithm>
#include <cstdlib>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

namespace res = kit::res;

namespace {

constexpr int32_t Dialog = refpage::Refinement_Dialog;
constexpr int32_t Pattern_Tabs = 1051, Phase_Tabs = 1093;
// Entry p - 1 is the dialog of pattern p. The ids have gaps, so page_index searches the table to
// get from a dialog back to its number.
constexpr int32_t Pattern_Pages[7] = {124, 125, 151, 272, 273, 274, 275};
constexpr int32_t Phase_Pages[8] = {263, 262, 264, 290, 298, 306, 314, 322};
constexpr int32_t Max_Pattern_Pages = 7, Max_Phase_Pages = 8;

constexpr int32_t Cycles = 1045, Eps_Field = 1049, R_At = 1052, R_An = 1054, R_Pr = 1053, R_Gl = 1055;
constexpr int32_t Stop_List = 1041, Bragg_Box = 1059, Once = 1212, Each_Cycle = 1213;
// Pattern pages.
constexpr int32_t Least_Squares = 1209, Reduction = 1094;
constexpr int32_t Background = 1125, Instrumental = 1127, Micro_Absorption = 1126;
// Indexed by Iwg, 0 to 2. The ids must stay consecutive: store_patterns gets Iwg back by
// subtraction, so radio 1211 gives 1211 - 1209 = 2.
constexpr int32_t Weight_Radios[3] = {1209, 1210, 1211};
// Phase pages.
constexpr int32_t Atoms = 1034, Vectors = 1273, Profile = 1271, Micro_Structure = 1346, Shifts = 1383,
                  Further = 1396, First_Pattern_Radio = 1190;

// The clamp keeps the count within the model's limit, not within the tab pages, so code that
// indexes Pattern_Pages also takes the minimum with Max_Pattern_Pages.
int32_t patterns() { return std::clamp(kv::dims().npatt, 0, kv::NPATT); }
int32_t phases() { return std::clamp(kv::runc().Nph, 0, kv::NPHT); }

// The 1-based place of a dialog in a page table, or 0 when it is not one of them: 272 among the
// pattern pages gives 4. Dialog_Refinement uses the 0 to tell which window a message came from.
int32_t page_index(const int32_t* pages, int32_t n, int32_t dialog) {
  for (int32_t i = 0; i < n; ++i)
    if (pages[i] == dialog) return i + 1;
  return 0;
}

// What the controls showed at opening where the model held a value they cannot show: such a
// control read back unchanged keeps the model's value.
struct Opening {
  int32_t pattern = 0, phase = 0;
  bool dum_unshown = false, ias_unshown = false;
  // Indexed by pattern number from 1; slot 0 is unused.
  bool iwg_unshown[Max_Pattern_Pages + 1] = {};
};

// The one record shared by the fill, store and message code. It outlives the dialog, so
// Dialog_Refinement resets it at each opening.
Opening& opening() {
  static Opening o;
  return o;
}

void fill_globals() {
  const kv::Run_Controls& r = kv::runc();
  res::put_integer(Cycles, r.NCY);
  res::put_real(Eps_Field, r.Eps, "f5.2");
  res::put_real(R_At, r.R_at, "f5.2");
  res::put_real(R_An, r.R_an, "f5.2");
  res::put_real(R_Pr, r.R_pr, "f5.2");
  res::put_real(R_Gl, r.R_gl, "f5.2");
  Opening& o = opening();
  // Dum has two controls: 0 to 2 are options 1 to 3 of the list (Dum 2 shows option 3), and 3 is
  // the box, which disables the list. Another value sets neither control and is only flagged, so
  // that store_globals can keep it.
  o.dum_unshown = r.Dum < 0 || r.Dum > 3;
  if (r.Dum == 3) {
    res::put_check(Bragg_Box, true);
    dlg::enable(Stop_List, false);
  } else if (!o.dum_unshown) {
    res::put_option(Stop_List, r.Dum + 1);
  }
  o.ias_unshown = r.Ias < 0 || r.Ias > 1;
  if (!o.ias_unshown) res::put_radio(r.Ias == 0 ? Once : Each_Cycle);
}

// Reads the global controls; false (with the box) when a numeric field does not read.
bool store_globals() {
  // Every field is read into a local before the first assignment, so a field that does not read
  // leaves all the global controls as they were.
  kv::Run_Controls& r = kv::runc();
  res::select_dialog(Dialog);
  dlg::Reader in;
  const int32_t ncy = in.integer(Cycles, "Cycles of Refinement:");
  const float eps = in.real(Eps_Field, "Forced Termination when  shifts <", r.Eps, "f5.2");
  const float at = in.real(R_At, "Atomic", r.R_at, "f5.2");
  const float an = in.real(R_An, "Anisotropic", r.R_an, "f5.2");
  const float pr = in.real(R_Pr, "Profile", r.R_pr, "f5.2");
  const float gl = in.real(R_Gl, "Global", r.R_gl, "f5.2");
  if (!in.report()) return false;
  r.NCY = ncy;
  r.Eps = eps;
  r.R_at = at;
  r.R_an = an;
  r.R_pr = pr;
  r.R_gl = gl;
  const Opening& o = opening();
  const int32_t ias = res::get_radio(Once) == Each_Cycle ? 1 : 0;
  // With an Ias of 5 at opening no radio was set. A read that gives 0 then keeps the 5, while
  // choosing Each_Cycle stores 1.
  if (!(o.ias_unshown && ias == 0)) r.Ias = ias;
  const bool bragg = res::get_check(Bragg_Box);
  // The box overrides the list. The lower bound of 1 makes a list without a selection count as its
  // first option, so dum is 0 and not -1; the next line then keeps a model value that could not be
  // shown.
  const int32_t dum = bragg ? 3 : std::max(res::get_option(Stop_List), 1) - 1;
  if (!(o.dum_unshown && dum == 0)) r.Dum = dum;
  return true;
}

// Works in two passes: the reduction factors of all pages are read first and stored only when each
// one reads, so a bad field on page 3 does not leave pages 1 and 2 already changed. Both ways out
// select the main dialog again.
bool store_patterns() {
  const int32_t n = std::min(patterns(), Max_Pattern_Pages);
  std::vector<int32_t> ste(static_cast<std::size_t>(n + 1), 0);
  for (int32_t p = 1; p <= n; ++p) {
    res::select_dialog(Pattern_Pages[p - 1]);
    dlg::Reader in;
    ste[static_cast<std::size_t>(p)] = in.integer(Reduction, "Reduction factor of number of data points:");
    if (!in.report()) {
      res::select_dialog(Dialog);
      return false;
    }
  }
  for (int32_t p = 1; p <= n; ++p) {
    res::select_dialog(Pattern_Pages[p - 1]);
    kv::Pattern_Controls& c = kv::pat(p);
    c.Ste = ste[static_cast<std::size_t>(p)];
    const int32_t iwg = res::get_radio(Least_Squares) - Least_Squares;
    // A radio result outside the group is dropped, and a 0 does not replace an Iwg that the radios
    // could not show at opening.
    if (iwg >= 0 && iwg <= 2 && !(opening().iwg_unshown[p] && iwg == 0)) c.Iwg = iwg;
  }
  res::select_dialog(Dialog);
  return true;
}

// Opens a page, telling the test probe first.
void call(std::string_view name, void (*page)(int32_t), int32_t a) {
  // A probe that returns true takes the place of the page, which then does not open. One-argument
  // pages report 0 as their second number.
  if (refpage::dispatch_probe() && refpage::dispatch_probe()(name, a, 0)) return;
  page(a);
}
void call(std::string_view name, void (*page)(int32_t, int32_t), int32_t a, int32_t b) {
  if (refpage::dispatch_probe() && refpage::dispatch_probe()(name, a, b)) return;
  page(a, b);
}
// The name given to the probe is the spelling of the function itself, so renaming a page function
// also changes what the probe receives.
#define KEDLO_PAGE(fn, ...) call(#fn, fn, __VA_ARGS__)

void dispatch_pattern_button(int32_t button, int32_t p) {
  // The first tab page stays even without patterns, so the current tab can be 1 while there is no
  // pattern 1.
  if (p < 1 || p > patterns()) return;
  // -5 is the 24-term Chebyshev background, which has no page, like -2.
  const int32_t nba = signed_nba_of(p);
  switch (button) {
    case Background:
      // Values from 2 up and from -6 down open the first page; -4, -3, -1, 0 and 1 open the
      // coefficient page.
      if (nba >= 2 || nba <= -6) KEDLO_PAGE(Dialog_RefPatBackground, p);
      else if (nba != -2 && nba != -5) KEDLO_PAGE(Dialog_RefPatBackgroundCoef, p);
      break;
    case Instrumental: KEDLO_PAGE(Dialog_RefPatInstrum, p); break;
    case Micro_Absorption: KEDLO_PAGE(Dialog_RefPatMicroAbs, p); break;
    default: break;
  }
}

void dispatch_atoms(int32_t f) {
  // The sign of Jbt plays no part in the choice. Types without a case here, such as 3, open
  // nothing.
  switch (std::abs(kv::ph(f).Jbt)) {
    case 0:
    case 2: KEDLO_PAGE(Dialog_RefPhaAtm1, f); break;
    case 1: KEDLO_PAGE(Dialog_RefPhaAtm2, f); break;
    case 4: KEDLO_PAGE(Dialog_RefPhaAtm3, f); break;
    case 5: KEDLO_PAGE(Dialog_RefPhaAtm4, f); break;
    case 6: KEDLO_PAGE(Dialog_RefPhaAtmModes, f); break;
    case 10: KEDLO_PAGE(Dialog_RefPhaAtm5, f); break;
    case 15: KEDLO_PAGE(Dialog_RefPhaAtm6, f); break;
    default: break;
  }
}

void dispatch_phase_button(int32_t button, int32_t f) {
  if (f < 1 || f > phases()) return;
  // The atom and vector pages belong to the phase alone, so they are handled before the radio is
  // read and work even when no pattern is chosen.
  if (button == Atoms) {
    dispatch_atoms(f);
    return;
  }
  if (button == Vectors) {
    KEDLO_PAGE(Dialog_RefPhaPropVec, f);
    return;
  }
  // Read from the selected dialog, so the caller must have selected the phase's page. The radio
  // ids run on from 1190: radio 1192 means pattern 3.
  const int32_t radio = res::get_radio(First_Pattern_Radio);
  const int32_t p = radio - First_Pattern_Radio + 1;
  if (p < 1 || p > std::min(patterns(), Max_Pattern_Pages)) return;
  switch (button) {
    case Profile:
      if (std::abs(kv::php(f, p).Irf) == 4) KEDLO_PAGE(Dialog_RefPhaPatIntensities, f, p);
      else KEDLO_PAGE(Dialog_RefPhaPatProfile, f, p);
      break;
    case Micro_Structure: KEDLO_PAGE(Dialog_RefPhaPatMicrostruct, f, p); break;
    case Shifts: KEDLO_PAGE(Dialog_RefPhaPatShifts, f, p); break;
    case Further: KEDLO_PAGE(Dialog_RefPhaPatFurther, f, p); break;
    default: break;
  }
}

#undef KEDLO_PAGE

}  // namespace

void Fill_Pattern_Tab(int32_t p) {
  // Without patterns page 1 serves as an empty page with its controls disabled.
  if (patterns() == 0 || p < 1) {
    res::select_dialog(Pattern_Pages[0]);
    dlg::enable_all({Background, Instrumental, Micro_Absorption, Reduction, 1209, 1210, 1211}, false);
    res::select_dialog(Dialog);
    return;
  }
  if (p > Max_Pattern_Pages || p > patterns()) return;
  res::select_dialog(Dialog);
  res::select_tab(Pattern_Tabs, p);
  res::select_dialog(Pattern_Pages[p - 1]);
  const kv::Pattern_Controls& c = kv::pat(p);
  res::put_range(Reduction, 0, 1000);
  res::put_integer(Reduction, c.Ste);
  if (c.Iwg >= 0 && c.Iwg <= 2) res::put_radio(Weight_Radios[c.Iwg]);
  // These are the two backgrounds for which dispatch_pattern_button has no page.
  if (signed_nba_of(p) == -2 || signed_nba_of(p) == -5) dlg::enable(Background, false);
  if (kv::runc().Cry != 0) dlg::enable_all({Background, Instrumental, Micro_Absorption}, false);
  // Micro-absorption stays available only for Job 0 or 2 with Ilo 0.
  if ((c.Job != 0 && c.Job != 2) || c.Ilo != 0) dlg::enable(Micro_Absorption, false);
  res::select_dialog(Dialog);
}

void Fill_Phase_Tab(int32_t f) {
  if (phases() == 0 || f < 1) {
    res::select_dialog(Phase_Pages[0]);
    dlg::enable_all({Atoms, Vectors, Profile, Micro_Structure, Shifts, Further}, false);
    for (int32_t k = 0; k < Max_Pattern_Pages; ++k) dlg::enable(First_Pattern_Radio + k, false);
    res::select_dialog(Dialog);
    return;
  }
  if (f > Max_Phase_Pages || f > phases()) return;
  res::select_dialog(Dialog);
  res::select_tab(Phase_Tabs, f);
  res::select_dialog(Phase_Pages[f - 1]);
  const int32_t np = patterns();
  for (int32_t p = np + 1; p <= Max_Pattern_Pages; ++p) dlg::enable(First_Pattern_Radio + p - 1, false);
  for (int32_t p = 1; p <= std::min(np, Max_Pattern_Pages); ++p)
    if (kv::php(f, p).Contrib == 0) dlg::enable(First_Pattern_Radio + p - 1, false);
  int32_t first = 0;
  // The search covers all patterns, also those beyond the seven radios. If the first contributing
  // one is pattern 8, no radio is set, but its Irf still decides the caption and the state of the
  // buttons below.
  for (int32_t p = 1; p <= np && first == 0; ++p)
    if (kv::php(f, p).Contrib == 1) first = p;
  if (first > 0) {
    if (first <= Max_Pattern_Pages) res::put_radio(First_Pattern_Radio + first - 1);
    if (std::abs(kv::php(f, first).Irf) == 4) {
      res::put_text(Profile, "Intensities");
      dlg::enable(Micro_Structure, false);
    }
  } else {
    // These four pages need a contributing pattern; the atom and vector buttons do not and are
    // left alone.
    dlg::enable_all({Profile, Micro_Structure, Shifts, Further}, false);
  }
  const int32_t jbt = std::abs(kv::ph(f).Jbt);
  if (jbt == 2 || jbt == 3) dlg::enable(Atoms, false);
  res::select_dialog(Dialog);
}

// Loads and fills the frame, then handles messages until it is closed, cancelled or accepted. The
// frame's own fields reach the model only on OK. Helpers work on whichever dialog is selected, so
// each branch that selects a tab page selects the main dialog again before the next message.
void Dialog_Refinement() {
  Opening& o = opening();
  o = Opening{};
  const int32_t np = patterns(), nph = phases();
  res::load_dialog(Dialog);
  o.pattern = np >= 1 ? 1 : 0;
  o.phase = nph >= 1 ? 1 : 0;
  // A single phase with a single pattern must contribute to it. This is set before the tabs are
  // filled, since Fill_Phase_Tab would otherwise disable the four pattern-dependent buttons.
  if (np == 1 && nph == 1 && kv::php(1, 1).Contrib != 1) {
    kv::php(1, 1).Contrib = 1;
    mark_edited();
  }
  // The first page stays: without patterns (phases) it shows its controls disabled.
  for (int32_t t = std::max(np, 1) + 1; t <= Max_Pattern_Pages; ++t) res::put_tab_page_state(Pattern_Tabs, t, false);
  for (int32_t t = std::max(nph, 1) + 1; t <= Max_Phase_Pages; ++t) res::put_tab_page_state(Phase_Tabs, t, false);
  fill_globals();
  if (np == 0) {
    Fill_Pattern_Tab(0);
  } else {
    // Each fill brings its tab to the front, so counting down leaves page 1 showing. All pages are
    // filled now because store_patterns reads every one of them on OK, visited or not.
    for (int32_t p = std::min(np, Max_Pattern_Pages); p >= 1; --p) {
      const int32_t iwg = kv::pat(p).Iwg;
      o.iwg_unshown[p] = iwg < 0 || iwg > 2;
      Fill_Pattern_Tab(p);
    }
  }
  // One phase page is enough here: OK reads nothing from the phase pages, and the others are
  // filled when their tab is entered.
  Fill_Phase_Tab(o.phase);
  res::select_dialog(Dialog);
  res::show_dialog(res::Show::SemiModeless);
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::enable_messages(kit::MsgKind::TabChanged, true);
  const kit::Message* last = nullptr;
  kit::Message m;
  while (true) {
    dlg::probe(Dialog, last);
    m = res::wait_message();
    last = &m;
    if (dlg::close_requested(m, Dialog)) break;
    if (m.kind == kit::MsgKind::FieldChanged && m.win == Dialog && m.value2 == Bragg_Box) {
      res::select_dialog(Dialog);
      dlg::enable(Stop_List, !res::get_check(Bragg_Box));
      continue;
    }
    if (m.kind == kit::MsgKind::TabChanged) {
      const int32_t pp = page_index(Pattern_Pages, Max_Pattern_Pages, m.page_entered);
      const int32_t fp = page_index(Phase_Pages, Max_Phase_Pages, m.page_entered);
      if (m.value1 == Pattern_Tabs && pp > 0) {
        o.pattern = pp;
        Fill_Pattern_Tab(pp);
      } else if (m.value1 == Phase_Tabs && fp > 0) {
        o.phase = fp;
        Fill_Phase_Tab(fp);
      }
      res::select_dialog(Dialog);
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (page_index(Pattern_Pages, Max_Pattern_Pages, m.win) > 0) {
      // The window only tells that a pattern page sent the button; the number comes from the tab
      // control, which belongs to the main dialog and needs it selected.
      res::select_dialog(Dialog);
      const int32_t p = res::current_tab(Pattern_Tabs);
      res::select_dialog(Pattern_Pages[p - 1]);
      dispatch_pattern_button(m.value1, p);
      res::select_dialog(Dialog);
      continue;
    }
    if (page_index(Phase_Pages, Max_Phase_Pages, m.win) > 0) {
      res::select_dialog(Dialog);
      const int32_t f = res::current_tab(Phase_Tabs);
      // dispatch_phase_button reads the pattern radio from this page, so it must be selected again
      // after the tab was read.
      res::select_dialog(Phase_Pages[f - 1]);
      dispatch_phase_button(m.value1, f);
      res::select_dialog(Dialog);
      continue;
    }
    if (m.win != Dialog) continue;
    if (m.value1 == kit::id_help) {
      refpage::help("dialog_refinement.htm");
    } else if (m.value1 == kit::id_cancel) {
      break;
    } else if (m.value1 == kit::id_ok) {
      // A failed read keeps the dialog open. The pattern pages are not read when the global fields
      // already failed.
      if (!store_globals() || !store_patterns()) continue;
      mark_edited();
      break;
    }
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::enable_messages(kit::MsgKind::TabChanged, false);
  res::select_dialog(Dialog);
  res::unload_dialog();
}

void bind_refinement_dialog() {
  EditorDialogs& d = editor_dialogs();
  // A function that is already bound stays in place, so calling this again changes nothing.
  if (!d.Dialog_Refinement) d.Dialog_Refinement = Dialog_Refinement;
}

}  // namespace kedlo
