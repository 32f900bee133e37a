// The present abscissa space with its axis titles and menu marks, the merge check of a newly
// loaded profile, the wavelength and time-of-flight dialogs, and the X space command.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/front_res/front_res.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/fstr.h"

namespace pelv {

namespace {

namespace res = kit::res;

constexpr const char* Micro = "\xC2\xB5";     // the micro sign
constexpr const char* Angstrom = "\xC3\x85";  // the angstrom sign

// ---- axis titles ------------------------------------------------------------------------

struct Space_Titles {
  // Compared exactly with the trimmed word, case included. The view must refer to text that lives
  // as long as the table, as the literals below do.
  std::string_view word;
  std::string x_title, y_title;
  int32_t checked;                 // 0: no check mark
  // Items to switch on after Set_Axis_Titles has switched off the whole group, so an item missing
  // here ends up disabled.
  std::vector<int32_t> enabled;
};

// Built on the first call and shared afterwards. The d, Q and s rows list their own item as
// enabled too; choosing it leads to the "Same xspace..." refusal in Convert_Xspace. No row lists
// the 2theta or TOF item, whose enabled state is not touched by Set_Axis_Titles.
const std::vector<Space_Titles>& space_titles() {
  static const std::vector<Space_Titles> table = {
      {"2theta", "2theta (deg)", "Intensity (arb. units)", Item_Xspace_2Theta,
       {Item_Change_Wavelength, Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}},
      {"TOF", std::string("TOF (") + Micro + "sec)", "Intensity (arb. units)", Item_Xspace_TOF,
       {Item_Change_Dtt, Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}},
      {"mono", "sin(theta)/lambda", "Fcalc. - Fobs.", 0, {}},
      {"d-space", std::string("d-spacing (") + Angstrom + ")", "Intensity (arb. units)", Item_Xspace_D,
       {Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}},
      {"q-space", std::string("Q (") + Angstrom + "-1)", "Intensity (arb. units)", Item_Xspace_Q,
       {Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}},
      {"s-space", std::string("s (") + Angstrom + "-1)", "Intensity (arb. units)", Item_Xspace_S,
       {Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}},
      {"Lambda", "Lambda", "F(Lambda)", 0, {}},
      {"Energy", "Energy", "F(Energy).", 0, {}},
      {"Frequency", "Frequency", "F(Frequency)", 0, {}},
      {"Temperature", "Temperature", "F(Temperature)", 0, {}},
      {"Time", "Time", "F(time)", 0, {}},
  };
  return table;
}

// The text padded with blanks to `width` characters (UTF-8: a character may take two bytes).
std::string padded_chars(std::string_view text, std::size_t width) {
  std::size_t chars = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  std::string s(text);
  // The Q title has 7 characters in 8 bytes and gets 23 blanks for a width of 30. A text already
  // at or over the width is returned whole, not cut.
  if (chars < width) s.append(width - chars, ' ');
  return s;
}

// ---- the merge check --------------------------------------------------------------------

enum class Merge { Accept, Refuse, Wavelength_Step, Tof_Step };

// The two texts are filled only for a refusal and are joined with a carriage return when the
// message is written. A default cell accepts the file.
struct Merge_Cell {
  Merge action = Merge::Accept;
  std::string first, second;  // the two lines of a refusal
};

// One row for each present space, with one cell for each kind of file. The rows are initialised by
// position, so reordering the members would attach the messages to the wrong kind.
struct Merge_Row {
  std::string present;
  Merge_Cell two_theta, tof, mono, general;
  bool general_space = false;  // a file of the present word itself is accepted
};

constexpr const char* Not_Mergeable = "It is not possible to merge different x-spaces";
// Abscissae without any conversion. The list drives both the recognition of a file's word and the
// generated rows of the merge table, so a word added here gets its refusals as well; its axis
// titles need a row of their own in space_titles.
constexpr const char* General_Words[] = {"Lambda", "Energy", "Temperature", "Frequency", "Time"};

Merge_Cell refuse(std::string first, std::string second) { return {Merge::Refuse, std::move(first), std::move(second)}; }

// Looked up by present space, then by the file's variable. Only d, Q and s space have conversion
// steps; the rows for 2theta and TOF accept their own kind and refuse the rest.
const std::vector<Merge_Row>& merge_table() {
  static const std::vector<Merge_Row> table = [] {
    const Merge_Cell accept{}, wavelength{Merge::Wavelength_Step, "", ""}, tof{Merge::Tof_Step, "", ""};
    std::vector<Merge_Row> t = {
        {"2theta", accept,
         refuse("Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables "),
         refuse("Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted"),
         refuse("Present Space: 2theta, file type: General Abcisa,", Not_Mergeable)},
        {"TOF", refuse("Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables"),
         accept, refuse("Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted"),
         refuse("Present Space: TOF, file type: General Abcisa,", Not_Mergeable)},
        {"mono",
         refuse("Present space: Integrated Intensity, file in 2theta,", "conversion of xspace is not permitted"),
         refuse("Present space: Integrated Intensity, file in TOF,", "conversion of xspace is not permitted"),
         refuse("Present space: Integrated Intensity, file type Integrated Intensity,",
                "only one profile of type Integrated Intensity can be plotted at same time"),
         refuse("Present Space: Integrated Intensity, file type: General Abcisa,", Not_Mergeable)},
        {"d-space", wavelength, tof,
         refuse("Present space: d-spacing, file type Integrated Intensity,",
                "only a single Integrated Intensity type is allowed at the same time"),
         refuse("Present Space: d-spacing, file type: General Abcisa,", Not_Mergeable)},
        {"q-space", wavelength, tof,
         refuse("Present Space: q-space, file type Integrated Intensity ,",
                "only one profile of type Integrated Intensity is allowed at same time"),
         refuse("Present Space: q-space, file type: General Abcisa,", Not_Mergeable)},
        {"s-space", wavelength, tof,
         refuse("Present Space: s-space, file type Integrated Intensity,",
                "only one Integrated Intensity pattern is allowed at the same time"),
         refuse("Present Space: s-space, file type: General Abcisa,", Not_Mergeable)},
    };
    // The copy into a std::string is what allows the message texts to be put together with +. The
    // final true lets a file of the same word in, so Energy accepts Energy but refuses Time.
    for (const std::string w : General_Words)
      t.push_back({w, refuse("Present space: " + w + ", file in 2Theta,", Not_Mergeable),
                   refuse("Present space: " + w + ", file in TOF,", Not_Mergeable),
                   refuse("Present Space: " + w + ", file type Integrated Intensity ", Not_Mergeable),
                   refuse("Present Space: " + w + ", file type General Abcisa ", Not_Mergeable), true});
    return t;
  }();
  return table;
}

// Exact comparison: "Energy" matches, "energy" does not.
bool is_general(std::string_view word) {
  for (const char* w : General_Words)
    if (word == w) return true;
  return false;
}

// The converted spaces are left out on purpose: a file that declares d-space, q-space or s-space
// is reported as an unknown scattering variable.
bool is_known_variable(std::string_view word) {
  return word == "2theta" || word == "TOF" || word == "mono" || is_general(word);
}

// Asks for the wavelength (dialog 124) or dtt1 and dtt2 (dialog 134) of the new profile; the
// values typed in are stored whichever button closes the dialog. False after Cancel.
bool ask_constants(murv::Diffraction_Pattern& pat, const Profile_Info& info, bool tof) {
  const int32_t dialog = tof ? Dtt_Dialog : Lambda_Dialog;
  res::load_dialog(dialog);
  // Fields are filled after the dialog is loaded and before it runs, so the user starts from the
  // values found in the file.
  res::put_text(1315, info.file_name.trim());
  if (tof) {
    res::put_real(1316, pat.lambda1);
    res::put_real(1317, pat.lambda2);
  } else {
    res::put_real(1314, pat.lambda1);
  }
  const bool ok = Run_Modal_Dialog(dialog);
  // The field functions take no dialog number and work on the selected dialog, so it is selected
  // again after the modal run. The values must be read before the dialog is unloaded.
  res::select_dialog(dialog);
  if (tof) {
    pat.lambda1 = float(res::get_real(1316));
    pat.lambda2 = float(res::get_real(1317));
  } else {
    pat.lambda1 = float(res::get_real(1314));
  }
  res::unload_dialog();
  return ok;
}

// A 2theta or time-of-flight profile into d, Q or s space: its constant tested (and asked
// for when invalid), then the conversion. status 0 and the message untouched on success.
void convert_into_present(murv::Diffraction_Pattern& pat, Profile_Info& info, bool tof, int32_t& status,
                          std::string& message) {
  // Both checks share one signature, so the steps below are written once for either kind of
  // profile.
  const auto check = tof ? Check_Dtt1_Value : Check_Lambda_Value;
  // Kept apart from the caller's message, which must stay untouched if the first test fails but
  // the dialog then supplies a valid value.
  std::string reason;
  check(pat, info, status, reason);
  if (status != 0) {
    if (!ask_constants(pat, info, tof)) {
      status = -1;
      message = "Load profile cancelled";
      return;
    }
    // The typed value is tested once more, and there is no second dialog: typing -2 for a
    // wavelength ends the load with the "lambda<=0" message.
    check(pat, info, status, reason);
    if (status != 0) {
      message = reason;
      return;
    }
  }
  // The way always leads through d. With a wavelength of 1.5, 60 degrees becomes d = 1.5 and then,
  // in q-space, about 4.189; for d-space the first step is enough.
  if (tof) Convert_TOF_To_D(pat, info);
  else Convert_2Theta_To_D(pat, info);
  const std::string_view present = xspace.PresentXspace.trimmed();
  if (present == "q-space") Convert_D_To_Q(pat, info);
  else if (present == "s-space") Convert_D_To_S(pat, info);
  status = 0;
}

// ---- the grid dialogs of the constants of all profiles ----------------------------------

constexpr int32_t Lambda_Grid = 1305, Dtt_Grid = 1318, Set_All = 1328;
// These fields hold the values that the Set all button copies into the rows.
constexpr int32_t Set_Lambda_Field = 1327, Set_Dtt1_Field = 1306, Set_Dtt2_Field = 1307;

// Dialog 129 (wavelengths) or 135 (dtt1, dtt2) over every loaded profile; on OK every row is
// stored into its profile. True after OK.
bool run_constants_grid(bool tof) {
  Profile_Slots& s = profile_slots;
  const int32_t dialog = tof ? Dtt_Grid_Dialog : Lambda_Grid_Dialog, grid = tof ? Dtt_Grid : Lambda_Grid;
  res::load_dialog(dialog);
  // The number of rows is set before the cells are filled, with row k standing for profile k.
  res::grid_rows(grid, s.nperfiles);
  for (int32_t k = 1; k <= s.nperfiles; ++k) {
    res::put_cell_text(grid, 1, k, s.Profiles_Info(k).file_name.trim());
    res::put_cell_real(grid, 2, k, s.Profiles(k).lambda1);
    // Filled for wavelengths as well, because OK writes column 3 back in both dialogs; an empty
    // cell would overwrite lambda2.
    res::put_cell_real(grid, 3, k, s.Profiles(k).lambda2);
  }
  res::show_dialog(res::Show::Modal);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    // Closing the window counts as Cancel: ok is still false and no profile has been written.
    if (m.kind == kit::MsgKind::CloseRequest && m.win == dialog) break;
    if (m.kind != kit::MsgKind::PushButton || m.win != dialog) continue;
    // Selected before each read or write, since the field and cell calls carry no dialog number.
    res::select_dialog(dialog);
    // Changes the cells only and keeps the loop going, so rows can still be edited or the whole
    // thing cancelled.
    if (m.value1 == Set_All) {
      const double first = res::get_real(tof ? Set_Dtt1_Field : Set_Lambda_Field);
      const double second = tof ? res::get_real(Set_Dtt2_Field) : 0.0;
      for (int32_t k = 1; k <= s.nperfiles; ++k) {
        res::put_cell_real(grid, 2, k, first);
        if (tof) res::put_cell_real(grid, 3, k, second);
      }
    } else if (m.value1 == 1) {
      // Stores the rows without testing them. set_constants_dialog tests the profiles afterwards;
      // the Change commands accept whatever was entered.
      for (int32_t k = 1; k <= s.nperfiles; ++k) {
        s.Profiles(k).lambda1 = float(res::get_cell_real(grid, 2, k));
        s.Profiles(k).lambda2 = float(res::get_cell_real(grid, 3, k));
      }
      ok = true;
      break;
    } else if (m.value1 == 2) {
      break;
    }
  }
  res::select_dialog(dialog);
  res::unload_dialog();
  return ok;
}

// A zero wavelength is invalid, a zero dtt1 is not: only a negative one fails.
bool invalid_constant(const murv::Diffraction_Pattern& pat, bool tof) {
  return tof ? pat.lambda1 < 0.0f : pat.lambda1 <= 0.0f;
}

void set_constants_dialog(bool tof, int32_t& status, std::string& message) {
  Profile_Slots& s = profile_slots;
  status = 0;
  bool any = false;
  // One invalid profile is enough, so the search stops at the first.
  for (int32_t k = 1; k <= s.nperfiles && !any; ++k) any = invalid_constant(s.Profiles(k), tof);
  // No dialog is shown when the constants are in order, and the message is left alone.
  if (!any) return;
  if (!run_constants_grid(tof)) {
    status = -1;
    message = "Conversion of xspace cancelled";
    return;
  }
  // The heading is written even if no invalid profile follows, so a caller must go by status and
  // not by the text. Convert_Xspace reads it only when status is not 0.
  message = tof ? "Invalid values of ddt1/dtt2 found for:\r" : "Invalid value of wavelength found in:\r";
  for (int32_t k = 1; k <= s.nperfiles; ++k) {
    // Tests the values just stored by OK. They stay in the profiles even when the conversion is
    // then refused, so the valid entries need not be typed again.
    if (!invalid_constant(s.Profiles(k), tof)) continue;
    message += s.Profiles_Info(k).file_name.trim() + "\r";
    status = -1;
  }
}

// ---- the X space command ----------------------------------------------------------------

using Step = void (*)(murv::Diffraction_Pattern&, Profile_Info&);

// The chain from the present space to the target, or the message that refuses it; `ask` is
// the dialog run first (0 none, 1 wavelengths, 2 time-of-flight constants).
struct Conversion_Plan {
  // Applied in this order to each profile. The list may be empty, so a refusal is recognised by
  // its text and not by missing steps.
  std::vector<Step> steps;
  int32_t ask = 0;
  std::string refusal;
};

// d serves as the hub: most routes convert to d first and from d to the target. TOF to q-space,
// for example, gives Convert_TOF_To_D, Convert_D_To_Q and asks for the time-of-flight constants.
Conversion_Plan plan_conversion(std::string_view present, std::string_view target) {
  // Adds the last leg to a route that already ends in d. A target of d-space matches no branch and
  // adds nothing, and so would an unknown word, which is why Convert_Xspace sorts those out
  // beforehand.
  const auto to_target_from_d = [&](std::vector<Step> head) {
    if (target == "2theta") head.push_back(Convert_D_To_2Theta);
    else if (target == "TOF") head.push_back(Convert_D_To_TOF);
    else if (target == "q-space") head.push_back(Convert_D_To_Q);
    else if (target == "s-space") head.push_back(Convert_D_To_S);
    return head;
  };
  if (present == "2theta" || present == "TOF") {
    const bool tof = present == "TOF";
    // A change between angle and time is refused in both directions. Equal present and target
    // would be caught here too, but Convert_Xspace has already answered that case.
    if (target == "2theta" || target == "TOF")
      return {{}, 0,
              tof ? "Fault in Tavimore: Impossible to convert TOF -> 2theta"
                  : "Fault in Tavimore: Impossible to convert 2theta -> TOF"};
    // The constants are asked for only on leaving the measured space. A later return from d, Q or
    // s uses what the profile already holds.
    return {to_target_from_d({tof ? Convert_TOF_To_D : Convert_2Theta_To_D}), tof ? 2 : 1, ""};
  }
  if (present == "d-space") return {to_target_from_d({}), 0, ""};
  if (present == "q-space") {
    // Q and s differ only by the factor 2 pi, so this route avoids d and the two reversals that
    // come with it.
    if (target == "s-space") return {{Convert_Q_To_S}, 0, ""};
    return {to_target_from_d({Convert_Q_To_D}), 0, ""};
  }
  if (present == "s-space") {
    if (target == "q-space") return {{Convert_S_To_Q}, 0, ""};
    return {to_target_from_d({Convert_S_To_D}), 0, ""};
  }
  if (present == "mono") return {{}, 0, target == "s-space" ? "Conversion not posible" : "Conversion not possible"};
  return {{}, 0,
          std::string(target == "q-space" ? "Tavimore in unknown xspace  : " : "Tavimore in unknown xspace : ") +
              std::string(present)};
}

}  // namespace

void Set_Axis_Titles(std::string_view word) {
  const std::string_view w = fio::trim_view(word);
  // Stored before the lookup, so a word outside the table still becomes the present space while
  // the old titles remain.
  xspace.PresentXspace = w;
  // Without an open window the titles are still set, but the menu calls are skipped.
  const bool menu = root_window.window_open;
  if (menu) {
    res::menu_check(Item_Xspace_2Theta, false);
    res::menu_check(Item_Xspace_TOF, false);
    // Everything is cleared first, so at most one space is checked at the end and no item of the
    // previous space stays enabled.
    for (const int32_t item : {Item_Xspace_D, Item_Xspace_Q, Item_Xspace_S}) {
      res::menu_enable(item, false);
      res::menu_check(item, false);
    }
    res::menu_enable(Item_Change_Wavelength, false);
    res::menu_enable(Item_Change_Dtt, false);
  }
  for (const Space_Titles& t : space_titles()) {
    if (t.word != w) continue;
    xspace.XAxisTitle = padded_chars(t.x_title, 30);
    xspace.YAxisTitle = padded_chars(t.y_title, 30);
    if (!menu) return;
    if (t.checked != 0) res::menu_check(t.checked, true);
    for (const int32_t item : t.enabled) res::menu_enable(item, true);
    return;
  }
}

// Strictly positive, because the wavelength scales every d. The message is written only on
// failure, so the caller's text survives a valid value.
void Check_Lambda_Value(const murv::Diffraction_Pattern& pat, const Profile_Info& info, int32_t& status,
                        std::string& message) {
  if (pat.lambda1 > 0.0f) {
    status = 0;
    return;
  }
  status = -1;
  message = "lambda<=0 - Value incorrect for " + info.file_name.trim() + "\rOperation cancelled.";
}

// Zero passes here, unlike in the wavelength test. dtt2 is not examined.
void Check_Dtt1_Value(const murv::Diffraction_Pattern& pat, const Profile_Info& info, int32_t& status,
                      std::string& message) {
  if (pat.lambda1 >= 0.0f) {
    status = 0;
    return;
  }
  status = -1;
  message = "vtt1 < 0 - Value incorrect for " + info.file_name.trim() + "\rOperation cancelled.";
}

void Check_Xspace_Merge(murv::Diffraction_Pattern& pat, Profile_Info& info, int32_t& status, std::string& message) {
  // Failure is the starting value, so the refusals below only have to write their message.
  status = -1;
  const std::string word(pat.scattering_variable.trimmed());
  const std::string present(xspace.PresentXspace.trimmed());
  // No space has been chosen yet: the first profile sets it from its own variable, and no
  // conversion takes place.
  if (present == "----") {
    if (!is_known_variable(word)) {
      message = "Unknown scattering variable: " + word;
      return;
    }
    Set_Axis_Titles(word);
    status = 0;
    message = "noerror";
    return;
  }
  const Merge_Row* row = nullptr;
  for (const Merge_Row& r : merge_table())
    if (r.present == present) row = &r;
  if (!row) {
    message = "Tavimore in unknown X-space ";
    return;
  }
  const Merge_Cell* cell = nullptr;
  if (word == "2theta") cell = &row->two_theta;
  else if (word == "TOF") cell = &row->tof;
  else if (word == "mono") cell = &row->mono;
  else if (is_general(word)) cell = row->general_space && word == present ? nullptr : &row->general;
  else {
    message = "Unknown scattering variable: " + word;
    return;
  }
  if (!cell || cell->action == Merge::Accept) {
    status = 0;
    message = "noerror";
  } else if (cell->action == Merge::Refuse) {
    message = cell->first + "\r" + cell->second;
  } else {
    // Status and message are left to the conversion, which writes a message only if it fails.
    convert_into_present(pat, info, cell->action == Merge::Tof_Step, status, message);
  }
}

// The Set functions open the dialog only if some constant is invalid and test the result; the
// Change functions always open it and report just OK or Cancel.
void Set_Lambda_Dialog(int32_t& status, std::string& message) { set_constants_dialog(false, status, message); }
void Set_Dtt_Dialog(int32_t& status, std::string& message) { set_constants_dialog(true, status, message); }
void Change_Wavelength(int32_t& status) { status = run_constants_grid(false) ? 0 : -1; }
void Change_Dtt(int32_t& status) { status = run_constants_grid(true) ? 0 : -1; }

// The tests run from cheap to costly, and no abscissa is altered until all of them and the dialog
// have passed. After a refusal the profiles keep their points, and the present space keeps its
// titles.
void Convert_Xspace(std::string_view target_word, int32_t& status, std::string& message) {
  status = -1;
  const std::string target(fio::trim_view(target_word));
  const std::string present(xspace.PresentXspace.trimmed());
  if (target == present) {
    message = "Same xspace...";
    return;
  }
  // With mixed profiles there is no single original space to return to: one set of points came
  // from angles, another from times.
  if ((target == "2theta" || target == "TOF") && xspace.MixedXspace) {
    message = "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";
    return;
  }
  // Must precede the plan, which would treat an unknown target as d-space.
  if (target != "2theta" && target != "TOF" && target != "d-space" && target != "q-space" && target != "s-space") {
    message = "Unknown Xspace target";
    return;
  }
  const Conversion_Plan plan = plan_conversion(present, target);
  if (!plan.refusal.empty()) {
    message = plan.refusal;
    return;
  }
  // The dialog covers the loaded profiles together and comes before the loop, so an invalid
  // constant in the last one cannot leave the earlier ones converted.
  if (plan.ask != 0) {
    int32_t asked = 0;
    std::string reason;
    if (plan.ask == 2) Set_Dtt_Dialog(asked, reason);
    else Set_Lambda_Dialog(asked, reason);
    if (asked != 0) {
      message = reason;
      return;
    }
  }
  Profile_Slots& s = profile_slots;
  // The same steps suit each profile because loaded profiles share the present space. Their
  // excluded regions and reflection positions are converted through the info argument.
  for (int32_t k = 1; k <= s.nperfiles; ++k)
    for (const Step step : plan.steps) step(s.Profiles(k), s.Profiles_Info(k));
  // Comes after the loop, so titles, marks and present space change only once the points are in
  // the new space.
  Set_Axis_Titles(target);
  status = 0;
}

}  // namespace pelv
