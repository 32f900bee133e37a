// The general dialog (103): the title, the run mode and the optimisation flag, with the
// simulated-annealing options (146) behind its "S.A. Options" button.
#include <algorithm>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

constexpr int32_t General = 103, Annealing = 146;
constexpr int32_t Switch_Grid = 1231, Switch_Rows = 25;
const char* const Percentage_Label = "Percentage of accepted configurations for convergence:";
const char* const Step_Label = "Lowest admissible average step for convergence:";

// A string of blanks only gives npos here; the cap at size() turns that into erasing everything,
// so the result is empty instead of an erase out of range.
std::string ltrim(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

// For an all-blank or empty string find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// whole string is erased.
std::string rtrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The title as the dialog shows it: without a leading "COMM", at most 80 characters.
std::string shown_title() {
  // With "COMM  Quartz 300K " the prefix goes first, then the blanks after it, and the dialog
  // shows "Quartz 300K".
  std::string t = ltrim(std::string(kv::runc().Pcr_Title.view()));
  if (t.compare(0, 4, "COMM") == 0) t = ltrim(t.substr(4));
  // The cut comes before the trim, so a title whose 80th character is a blank still ends without
  // one. Dialog_General compares the field with this same trimmed form on OK.
  return rtrim(t.substr(0, std::min<std::size_t>(t.size(), 80)));
}

// Draws one row per coefficient from the stored flags. The grid stops at 25 rows and only 12 flags
// are looked up: n = 30 gives 25 rows, of which 13 to 25 are unticked. The i <= 12 test must stay
// ahead of the lookup, since it keeps the index in that range.
void fill_switch_rows(int32_t n) {
  const int32_t rows = std::min(n, Switch_Rows);
  res::grid_rows(Switch_Grid, rows);
  const kv::Run_Controls& r = kv::runc();
  for (int32_t i = 1; i <= rows; ++i) {
    res::grid_row_label(Switch_Grid, i, "Coefficient #" + std::to_string(i));
    res::put_cell_check(Switch_Grid, 1, i, i <= 12 && r.Real_Imag_Switch(i) != 0);
  }
}

// Fills dialog 146 from the run controls and runs its own message loop inside that of
// Dialog_General. The model is written in the OK branch alone, so any other way out leaves it as
// it was.
void dialog_sim_anneal() {
  kv::Run_Controls& r = kv::runc();
  res::load_dialog(Annealing);
  res::put_colours(1230, kit::no_colour, 65535);
  enable(1229, false);
  enable(Switch_Grid, false);
  // The option order differs from the stored number: NAlgor 0, 1, 2 show as options 2, 3, 1. The
  // algor table in the OK branch is the inverse, and the two must change together. Another value
  // selects no option here.
  switch (r.NAlgor) {
    case 0:
      res::put_text(1009, Step_Label);
      res::put_option(1220, 2);
      break;
    case 1:
      res::put_text(1009, Step_Label);
      res::put_option(1220, 3);
      break;
    case 2: res::put_option(1220, 1); break;
    default: break;
  }
  if (r.InitConf == 0) res::put_option(1223, 2);
  else if (r.InitConf == 1) res::put_option(1223, 1);
  // Zero means the box is off: the count field then stays greyed, and OK writes 0 back for an
  // unticked box.
  if (r.ISwap != 0) {
    res::put_check(1228, true);
    enable(1229, true);
    res::put_integer(1229, r.ISwap);
  }
  res::put_integer(1217, r.Nsolu);
  res::put_integer(1218, r.Num_Ref);
  res::put_check(1219, r.Nscalef != 0);
  res::put_real(1221, r.T_ini, "f8.3");
  res::put_real(1285, r.Anneal, "f8.3");
  res::put_real(1225, r.Accept, "f8.3");
  res::put_integer(1224, r.NumTemps);
  res::put_integer(1226, r.Nconfg);
  res::put_integer(1227, r.NumThCyc);
  if (r.Seed_Random(1) > 0) res::put_integer(1029, r.Seed_Random(1));
  if (r.Var_Real_Imag != 0) {
    res::put_integer(1230, r.Var_Real_Imag);
    enable(Switch_Grid, true);
    fill_switch_rows(r.Var_Real_Imag);
  }
  res::show_dialog(res::Show::SemiModeless);
  probe(Annealing, nullptr);
  while (true) {
    const kit::Message m = res::wait_message();
    if (changed(m, 1220)) {
      // Field 1221 onwards keeps its meaning for each algorithm, but the convergence limit does
      // not: option 1 (NAlgor 2) takes a percentage, the other two a lowest average step.
      res::put_text(1009, res::get_option(1220) == 1 ? Percentage_Label : Step_Label);
    } else if (changed(m, 1230)) {
      const int32_t n = res::get_integer(1230);
      enable(Switch_Grid, n != 0);
      // A new count redraws the rows from the stored flags, so ticks not yet confirmed by OK are
      // replaced.
      if (n != 0) fill_switch_rows(n);
    } else if (changed_inside(m, 1228)) {
      enable(1229, res::get_check(1228));
    } else if (is_button(m, 9)) {
      help("dialog_simann.htm");
    } else if (is_button(m, 1)) {
      // The three reals go to locals first. If report() finds one that did not read, nothing is
      // stored and the loop goes on with the dialog open.
      Reader rd;
      const float t_ini = rd.real(1221, "Starting Temperature:", r.T_ini, "f8.3");
      const float anneal = rd.real(1285, "Cooling rate:", r.Anneal, "f8.3");
      const float accept = rd.real(1225, "Percentage of accepted configurations for convergence:", r.Accept, "f8.3");
      if (rd.report()) {
        // Indexed by option minus 1: option 1 gives NAlgor 2, option 2 gives 0, option 3 gives 1.
        static constexpr int32_t algor[] = {2, 0, 1};
        const int32_t a = res::get_option(1220);
        if (a >= 1 && a <= 3) r.NAlgor = algor[a - 1];
        const int32_t ic = res::get_option(1223);
        if (ic == 1 || ic == 2) r.InitConf = ic == 1 ? 1 : 0;
        r.ISwap = res::get_check(1228) ? res::get_integer(1229) : 0;
        r.Num_Ref = res::get_integer(1218);
        r.Nscalef = res::get_check(1219) ? 1 : 0;
        r.Nsolu = res::get_integer(1217);
        r.T_ini = t_ini;
        r.Anneal = anneal;
        r.NumTemps = res::get_integer(1224);
        r.Nconfg = res::get_integer(1226);
        r.Accept = accept;
        r.NumThCyc = res::get_integer(1227);
        const int32_t seed = res::get_integer(1029);
        // The fill overwrites the whole seed array, so it runs only when the number differs from
        // the first element; otherwise the remaining elements keep their values.
        if (seed != r.Seed_Random(1)) r.Seed_Random.fill(seed);
        const int32_t n = res::get_integer(1230);
        if (n != 0) {
          r.Var_Real_Imag = n;
          // The bound is the least of the count, the grid's rows and the 12 flags: with n = 20,
          // rows 1 to 12 are stored.
          for (int32_t i = 1; i <= std::min({n, Switch_Rows, 12}); ++i)
          {
            // A row left as shown keeps its stored flag (the file may hold any non-zero mark).
            const bool ticked = res::get_cell_check(Switch_Grid, 1, i);
            if (ticked != (r.Real_Imag_Switch(i) != 0)) r.Real_Imag_Switch(i) = ticked ? 1 : 0;
          }
        }
        mark_edited();
        break;
      }
    }
    if (dialog_closed(Annealing, m)) break;
  }
  res::unload_dialog();
  // Dialog_General goes on using its own field numbers after this call, so its dialog has to be
  // the selected one again.
  res::select_dialog(General);
}

}  // namespace

void Dialog_General() {
  kv::Run_Controls& r = kv::runc();
  res::load_dialog(General);
  // The annealing button is live only for run mode 3; it starts greyed and follows the radios from
  // then on.
  enable(1040, false);
  const std::string shown = shown_title();
  res::put_text(1023, shown);
  const int32_t cry = r.Cry;
  if (cry == 0) res::put_radio(1001);
  else if (cry == 1) res::put_radio(1002);
  else if (cry == 3) {
    res::put_radio(1003);
    enable(1040, true);
  } else if (cry == 2) {
    murv::Show_Info_Box("Option not available in Kedlo");
    res::select_dialog(General);
  }
  res::put_check(1038, r.Opt);
  // The loop learns of a picked radio through these messages. They are switched off again after
  // the loop, which both exits reach.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::show_dialog(res::Show::SemiModeless);
  // A run mode without a radio of its own is kept unless the user picks one.
  bool mode_chosen = cry == 0 || cry == 1 || cry == 3;
  probe(General, nullptr);
  while (true) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      if (m.value1 == 1001 || m.value1 == 1002 || m.value1 == 1003) mode_chosen = true;
      // get_radio takes the first radio of the group and gives the number of the one that is set,
      // hence 1001 as argument and 1003 as answer.
      enable(1040, res::get_radio(1001) == 1003);
    } else if (is_button(m, 1040)) {
      // The annealing values are stored by that dialog's own OK, so they stay even if this dialog
      // is then cancelled.
      dialog_sim_anneal();
    } else if (is_button(m, 9)) {
      help("dialog_general.htm");
    } else if (is_button(m, 1)) {
      // An untouched title keeps the whole line (a title longer than 80 characters too).
      std::string title = res::get_text(1023);
      if (title.size() > 80) title.resize(80);
      // shown_title took the "COMM" off, so a changed title gets it back when the job has the old
      // format flag: "Quartz" is stored as "COMM Quartz". Without the flag it is stored as typed.
      if (rtrim(title) != shown) r.Pcr_Title = r.Old_Format_Flag ? "COMM " + title : title;
      // With Cry at 2 and no radio picked, this block is skipped and Cry remains 2.
      if (mode_chosen) {
        const int32_t radio = res::get_radio(1001);
        if (radio == 1001) r.Cry = 0;
        else if (radio == 1002) r.Cry = 1;
        else if (radio == 1003) r.Cry = 3;
      }
      r.Opt = res::get_check(1038);
      // OK marks the job edited even if no value changed; job_changed later compares the writer's
      // text to tell the two cases apart.
      mark_edited();
      break;
    }
    if (dialog_closed(General, m)) break;
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::unload_dialog();
}

}  // namespace kedlo
