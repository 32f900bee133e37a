// The HKL generation's dialogs: the set-up of the group and the wavelength (dialog 157), and
// the modeless cell dialog 156 whose trackbars stretch the cell while the marks follow.
#include <array>
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/hklgen/pelv_hklgen.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace pelv {
namespace {

namespace res = kit::res;
using kit::FieldState;
using kit::MsgKind;

constexpr int32_t Setup_Dialog = 157;
constexpr int32_t Field_Symbol = 1424, Radio_2theta = 1020, Radio_TOF = 1021, Field_Lambda = 1421,
                  Field_Dtt1 = 1422, Field_Dtt2 = 1435;
constexpr int32_t Text_Group = 1439, Text_System = 1440, Button_Change = 1441, Button_Start = 1437,
                  Button_Stop = 1438, Button_Close = 2;

// Per cell value a, b, c, alpha, beta, gamma: its field, trackbar, "Fine" box and labels.
constexpr std::array<int32_t, 6> Cell_Field{1423, 1425, 1427, 1429, 1432, 1433};
constexpr std::array<int32_t, 6> Cell_Trackbar{1426, 1428, 1430, 1431, 1434, 1436};
// These numbers do not rise with the value: the third box is 1510 and the fourth 1509. A control
// must therefore be looked up by its index and not reckoned from the first one.
constexpr std::array<int32_t, 6> Cell_Fine{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int32_t, 6> Cell_Minus{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int32_t, 6> Cell_Plus{1524, 1523, 1522, 1521, 1520, 1519};
// Indices into all the six-element arrays. The angles come last, so v >= Alpha tells an angle from
// a length.
constexpr int32_t A = 0, B = 1, C = 2, Alpha = 3, Beta = 4, Gamma = 5;

// A trackbar position p changes a value by the fraction p / divisor. Position 100 gives 50 % with
// 200, 1 % with 10000 and 5 % with 2000, which are the spans written beside the trackbars.
constexpr float Coarse_Divisor = 200, Fine_Length_Divisor = 10000, Fine_Angle_Divisor = 2000;

// Slot 1 holds the constants of the generation whichever profile is active: lambda1 is the
// wavelength or dtt1, lambda2 is dtt2.
murv::Diffraction_Pattern& first_profile() { return profile_slots.Profiles(1); }

std::string system_name() { return hklgen.hklgen_crystal_system.trim(); }
bool name_in(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}
bool system_is(std::initializer_list<const char*> names) { return name_in(system_name(), names); }

// Which of the six values the crystal system lets vary (by the trackbars once running).
std::array<bool, 6> free_values() {
  if (system_is({"Triclinic"})) return {true, true, true, true, true, true};
  if (system_is({"Monoclinic"})) return {true, true, true, false, true, false};
  if (system_is({"Orthorhombic"})) return {true, true, true, false, false, false};
  // b is not free here because it is tied to a; tie_cell and move_trackbar copy it.
  if (system_is({"Tetragonal", "Trigonal", "Hexagonal"})) return {true, false, true, false, false, false};
  if (system_is({"Cubic"})) return {true, false, false, false, false, false};
  // An unknown system frees nothing, so no trackbar can move the cell.
  return {};
}

// Without an argument the stored system is tested, read anew at each call. HKL_Gen_Open passes a
// name instead, to judge it before it is stored.
bool known_system(const std::string& s = system_name()) {
  return name_in(s, {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"});
}

// The tied values of the crystal system set from the free ones.
void tie_cell(std::array<float, 6>& c) {
  if (system_is({"Monoclinic"})) c[Alpha] = c[Gamma] = 90;
  if (system_is({"Orthorhombic"})) c[Alpha] = c[Beta] = c[Gamma] = 90;
  // A cubic cell passes through this line and the last one: a = 5 gives 5, 5, 5, 90, 90, 90. A
  // hexagonal cell with a = 5 and c = 12 becomes 5, 5, 12, 90, 90, 120.
  if (system_is({"Tetragonal", "Cubic"})) c[B] = c[A], c[Alpha] = c[Beta] = c[Gamma] = 90;
  if (system_is({"Trigonal", "Hexagonal"})) c[B] = c[A], c[Alpha] = c[Beta] = 90, c[Gamma] = 120;
  if (system_is({"Cubic"})) c[C] = c[A];
}

// HKL_Gen_Compute reads the free values back from the fields, so a value changed in hklgen_cell
// must be put here before the marks are computed, or the old one returns.
void put_value_field(int32_t v) { res::put_real(Cell_Field[std::size_t(v)], hklgen.hklgen_cell[std::size_t(v)], "f10.3"); }

// Fills dialog 157 by the present x-space; false (with the message) when it has none of the five.
bool fill_setup(const std::string& xs, std::string& message) {
  const murv::Diffraction_Pattern& p = first_profile();
  const bool two_theta = xs == "2theta", tof = xs == "TOF";
  if (!two_theta && !tof && xs != "d-space" && xs != "q-space" && xs != "s-space") {
    message = "xspace not permitted for this operation";
    return false;
  }
  const auto state = [](bool on) { return on ? FieldState::Enabled : FieldState::Disabled; };
  res::put_state(Radio_2theta, state(two_theta));
  res::put_state(Field_Lambda, state(two_theta));
  res::put_state(Radio_TOF, state(tof));
  res::put_state(Field_Dtt1, state(tof));
  res::put_state(Field_Dtt2, state(tof));
  if (two_theta) res::put_radio(Radio_2theta);
  if (tof) res::put_radio(Radio_TOF);
  const std::string var = p.scattering_variable.trim();
  // In d-, q- and s-space the fields are disabled, but the constant that fits the profile's own
  // scattering variable is still displayed.
  if (two_theta || (!tof && var == "2theta")) res::put_real(Field_Lambda, p.lambda1, "f10.5");
  if (tof || (!two_theta && var == "TOF")) {
    res::put_real(Field_Dtt1, p.lambda1, "f12.4");
    res::put_real(Field_Dtt2, p.lambda2, "f12.5");
  }
  return true;
}

// Waits for OK (true) or Cancel and the close request (false) of dialog 157.
bool setup_accepted() {
  for (;;) {
    const kit::Message m = res::wait_message();
    // Handled before the window is compared, since this loop takes the messages while the dialog
    // is up and the plot must still be repainted.
    if (m.kind == MsgKind::Expose) Repaint_Window();
    if (m.win != Setup_Dialog) continue;
    if (m.kind == MsgKind::CloseRequest || (m.kind == MsgKind::PushButton && m.value1 == 2)) return false;
    if (m.kind == MsgKind::PushButton && m.value1 == 1) return true;
  }
}

// The wavelength or the dtt values read and stored; false with the message when refused.
bool store_constants(const std::string& xs, std::string& message) {
  murv::Diffraction_Pattern& p = first_profile();
  if (xs == "2theta") {
    const double lambda = res::get_real(Field_Lambda);
    // A field that could not be read, a value of zero or less and a NaN are all refused.
    if (res::last_error() != res::no_error || !(lambda > 0)) {
      message = "Bad wavelength";
      return false;
    }
    p.lambda1 = float(lambda);
  } else if (xs == "TOF") {
    const double dtt1 = res::get_real(Field_Dtt1);
    // The error state is taken after each read, before the next read can change it.
    const bool dtt1_read = res::last_error() == res::no_error;
    const double dtt2 = res::get_real(Field_Dtt2);
    const bool dtt2_read = res::last_error() == res::no_error;
    // With dtt2 = 0 the relation is t = dtt1 d, which gives a positive d only for dtt1 > 0. With
    // another dtt2 the quadratic is solved, so dtt1 may be zero or negative.
    if (!dtt1_read || !dtt2_read || (std::fabs(dtt2) <= 1e-20 && dtt1 <= 0)) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      return false;
    }
    // Stored only after both values have passed, so a refusal leaves the old pair together. In d-,
    // q- and s-space nothing is stored.
    p.lambda1 = float(dtt1);
    p.lambda2 = float(dtt2);
  }
  return true;
}

void unload_setup() {
  // Unloading names no dialog and acts on the selected one, so the selection must come first.
  res::select_dialog(Setup_Dialog);
  res::unload_dialog();
}

// The running state: the trackbars of the free values move the cell, nothing else is typed.
void set_running_states() {
  const std::array<bool, 6> free = free_values();
  for (int32_t v = 0; v < 6; ++v) {
    const FieldState s = free[std::size_t(v)] ? FieldState::Enabled : FieldState::ReadOnly;
    // Position 0 stands for the base value, so the caller sets hklgen_cell_base to the present
    // cell before this state begins.
    res::put_value(Cell_Trackbar[std::size_t(v)], 0);
    res::put_state(Cell_Trackbar[std::size_t(v)], s);
    res::put_state(Cell_Fine[std::size_t(v)], s);
    res::put_state(Cell_Field[std::size_t(v)], FieldState::ReadOnly);
  }
  res::put_state(Button_Start, FieldState::Disabled);
  res::put_state(Button_Change, FieldState::Disabled);
  res::put_state(Button_Stop, FieldState::Enabled);
}

void start_generation() {
  bool error = true;
  std::string message;
  // Computed before anything is switched: on a failure the dialog stays in its stopped state, with
  // the fields open for correction.
  HKL_Gen_Compute(error, message);
  hklgen.hklgen_message = message;
  if (error) {
    murv::Show_Error_Box(hklgen.hklgen_message.trim());
    return;
  }
  // Trackbar and "Fine" changes reach HKL_Gen_Handler as these messages, which are wanted only
  // while the generation runs.
  res::enable_messages(MsgKind::FieldChanged, true);
  Refresh_Graph();
  // Copied after the computation, which has read the typed fields and set the tied values. An
  // earlier copy would make the trackbars stretch the previous cell.
  hklgen.hklgen_cell_base = hklgen.hklgen_cell;
  res::select_dialog(HklGen_Dialog);
  set_running_states();
  HKL_Gen_Put_Cell();
}

void stop_generation() {
  // The stretched cell is kept and becomes the typed cell of the next start. The marks stay in
  // their lists as last computed.
  HKL_Gen_Set_States();
  HKL_Gen_Put_Cell();
  res::enable_messages(MsgKind::FieldChanged, false);
  Refresh_Graph();
}

void change_setup() {
  bool error = true;
  std::string message;
  HKL_Gen_Open(error, message);
  hklgen.hklgen_message = message;
  if (error) {
    // Cancelling is the user's choice and gets no error box; the old group and cell remain.
    if (hklgen.hklgen_message.trim() != "Cancelled") murv::Show_Error_Box(hklgen.hklgen_message.trim());
    return;
  }
  // The states come first because they tie the cell to the new system, and the fields must show
  // the result. A cell of 5, 6, 7 changed to a cubic group is shown as 5, 5, 5.
  HKL_Gen_Set_States();
  HKL_Gen_Put_Cell();
}

void close_dialog() {
  res::select_dialog(HklGen_Dialog);
  res::unload_dialog();
  // Lets the next menu command load the dialog again; while this is true HKL_Gen_Command returns
  // early.
  hklgen.hklgen_open = false;
  // The trackbars' messages end with the dialog that asked for them.
  res::enable_messages(MsgKind::FieldChanged, false);
  // Ends the calculation mode 4 that HKL_Gen_Command set.
  Set_Mode_Calculation(0);
  Set_Mode_Single();
  Refresh_Graph();
}

// Trackbar of value v at its position: v stretched from its base; a in the tetragonal,
// trigonal and hexagonal systems carries b, and in the cubic one b and c.
void move_trackbar(int32_t v) {
  const std::array<bool, 6> free = free_values();
  if (!free[std::size_t(v)]) return;
  const int32_t p = res::get_value(Cell_Trackbar[std::size_t(v)]);
  auto& cell = hklgen.hklgen_cell;
  // Reckoned from the base and not from the present value, so moves do not add up and position 0
  // gives the base back. A base of 5 with divisor 200 at position 20 gives (0.1 + 1) * 5 = 5.5.
  cell[std::size_t(v)] = (float(p) / hklgen.hklgen_divisor[std::size_t(v)] + 1) * hklgen.hklgen_cell_base[std::size_t(v)];
  put_value_field(v);
  if (v != A) return;
  const bool carries_b = system_is({"Tetragonal", "Trigonal", "Hexagonal", "Cubic"});
  const bool carries_c = system_is({"Cubic"});
  for (const auto& [w, on] : {std::pair{B, carries_b}, std::pair{C, carries_c}}) {
    if (!on) continue;
    // The tied trackbar follows for show, while its value is copied from a, so the base and
    // divisor of b or c play no part.
    res::put_value(Cell_Trackbar[std::size_t(w)], p);
    cell[std::size_t(w)] = cell[A];
    put_value_field(w);
  }
}

void after_move(int32_t v) {
  // The move must come first, as it writes the new value into the field that the computation
  // reads.
  move_trackbar(v);
  bool error = true;
  std::string message;
  HKL_Gen_Compute(error, message);
  // No box is opened here, since it would interrupt the dragging. The message is kept, and the
  // redraw below uses the marks of the last success.
  if (error) hklgen.hklgen_message = message;
  res::select_dialog(HklGen_Dialog);
  Refresh_Graph();
}

// "Fine" box of value v: the value becomes the base and the trackbar starts again at 0.
void toggle_fine(int32_t v) {
  const std::size_t i = std::size_t(v);
  const bool fine = res::get_check(Cell_Fine[i]);
  const bool angle = v >= Alpha;
  // Done on ticking and unticking alike, so the cell itself does not jump. If a was stretched from
  // 5 to 5.5, ticking makes 5.5 the base, and position 20 then gives 5.5 * 1.002 = 5.511.
  hklgen.hklgen_cell_base[i] = hklgen.hklgen_cell[i];
  res::put_value(Cell_Trackbar[i], 0);
  hklgen.hklgen_divisor[i] = !fine ? Coarse_Divisor : angle ? Fine_Angle_Divisor : Fine_Length_Divisor;
  const std::string span = !fine ? "50%" : angle ? "5%" : "1%";
  res::put_text(Cell_Minus[i], "-" + span);
  res::put_text(Cell_Plus[i], "+" + span);
}

// Turns a control number into the index of its cell value; -1 means that the control is not in
// this array, so the handler can try the next one.
int32_t index_of(const std::array<int32_t, 6>& fields, int32_t field) {
  for (int32_t v = 0; v < 6; ++v)
    if (fields[std::size_t(v)] == field) return v;
  return -1;
}

}  // namespace

void HKL_Gen_Open(bool& error, std::string& message) {
  error = true;
  message.clear();
  res::load_dialog(Setup_Dialog);
  res::put_text(Field_Symbol, hklgen.hklgen_spgr.trim());
  // The x-space is taken once, so the fields enabled in the dialog and the constants read from it
  // belong to the same one.
  const std::string xs = xspace.PresentXspace.trim();
  if (!fill_setup(xs, message)) {
    unload_setup();
    return;
  }
  res::show_dialog(res::Show::Modal);
  const bool accepted = setup_accepted();
  res::select_dialog(Setup_Dialog);
  if (!accepted) {
    message = "Cancelled";
    unload_setup();
    return;
  }
  // The symbol and the constants are read while the dialog is still loaded, hence before
  // unload_setup.
  const std::string symbol(fio::trim_view(res::get_text(Field_Symbol)));
  const bool stored = store_constants(xs, message);
  unload_setup();
  if (!stored) return;
  if (symbol.empty()) {
    message = "Empty SPGR field";
    return;
  }
  murv::Space_Group group;
  murv::Set_SpaceGroup(symbol, group);
  const std::string system = group.crystal_system.trim();
  // The symbol is judged by its result: a group whose crystal system is none of the seven names is
  // refused.
  if (!known_system(system)) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  // The group and system change together and only at this point, so a refusal or a cancel leaves
  // the previous pair. The symbol kept is the one of the group found, not the typed text.
  hklgen.hklgen_crystal_system = system;
  hklgen.hklgen_spgr = group.hm_symbol.trim();
  error = false;
}

void HKL_Gen_Compute(bool& error, std::string& message) {
  error = true;
  message.clear();
  res::select_dialog(HklGen_Dialog);
  const murv::Diffraction_Pattern& p = first_profile();
  const Graphics_State& g = graphics_state;
  const std::string xs = xspace.PresentXspace.trim();
  float smin = 0, smax = 0;
  HKL_Gen_Limits(xs, p.lambda1, p.lambda2, g.PlotXmin, g.PlotXmax, smin, smax, error, message);
  if (error) return;
  // The limits have just set this to false; it is raised again until HKL_Gen_Marks reports its own
  // outcome.
  error = true;
  // The cell as the fields show it; the tied values follow the crystal system.
  if (known_system()) {
    // Only the free values are read; tie_cell then sets the others, so the cell fits its system
    // whatever the tied fields show.
    const std::array<bool, 6> read = free_values();
    for (int32_t v = 0; v < 6; ++v)
      if (read[std::size_t(v)]) hklgen.hklgen_cell[std::size_t(v)] = float(res::get_real(Cell_Field[std::size_t(v)]));
    tie_cell(hklgen.hklgen_cell);
  }
  std::vector<HklGen_Mark> marks;
  HKL_Gen_Marks(hklgen.hklgen_spgr.trim(), hklgen.hklgen_cell, xs, p.lambda1, p.lambda2, smin, smax, marks, error,
                message);
  if (error) return;
  // From here nothing can be refused. The count, the marks and the labels are set together, and
  // entry i of both lists is the same reflection, on which the search under the cursor relies.
  hklgen.hklgen_nref = int32_t(marks.size());
  calc_lists.hklgen.assign(marks.size(), {});
  hklgen.hklgen_label.assign(marks.size(), {});
  for (std::size_t i = 0; i < marks.size(); ++i) {
    calc_lists.hklgen[i][0] = marks[i].pos;
    calc_lists.hklgen[i][1] = marks[i].yval;
    hklgen.hklgen_label[i] = marks[i].label;
  }
}

void HKL_Gen_Init_Dialog() {
  res::select_dialog(HklGen_Dialog);
  for (int32_t v = 0; v < 6; ++v) {
    res::put_text(Cell_Minus[std::size_t(v)], "-50%");
    res::put_text(Cell_Plus[std::size_t(v)], "+50%");
    res::put_check(Cell_Fine[std::size_t(v)], false);
  }
  // Must agree with the 50 % texts and the unticked boxes set above.
  hklgen.hklgen_divisor.fill(Coarse_Divisor);
}

void HKL_Gen_Set_States() {
  res::select_dialog(HklGen_Dialog);
  res::put_state(Button_Start, FieldState::Enabled);
  res::put_state(Button_Stop, FieldState::Disabled);
  res::put_state(Button_Change, FieldState::Enabled);
  res::put_text(Text_Group, hklgen.hklgen_spgr.trim());
  res::put_text(Text_System, system_name());
  for (int32_t v = 0; v < 6; ++v) {
    res::put_state(Cell_Trackbar[std::size_t(v)], FieldState::Disabled);
    res::put_state(Cell_Fine[std::size_t(v)], FieldState::ReadOnly);
  }
  // Without a known system there are no rules for the cell, so the cell and the states of its
  // fields are left alone.
  if (!known_system()) return;
  tie_cell(hklgen.hklgen_cell);
  const std::array<bool, 6> free = free_values();
  // Begins at b because a is free in each known system and is enabled on its own below.
  for (int32_t v = B; v < 6; ++v) {
    res::put_state(Cell_Field[std::size_t(v)], free[std::size_t(v)] ? FieldState::Enabled : FieldState::ReadOnly);
  }
  res::put_state(Cell_Field[A], FieldState::Enabled);
}

void HKL_Gen_Put_Cell() {
  res::select_dialog(HklGen_Dialog);
  for (int32_t v = 0; v < 6; ++v) put_value_field(v);
}

void HKL_Gen_Handler() {
  const kit::Message& m = main_loop.msg_record;
  // Messages can come when the dialog is not loaded; its controls must not be touched then.
  if (!res::dialog_loaded(HklGen_Dialog)) return;
  res::select_dialog(HklGen_Dialog);
  if (m.kind == MsgKind::PushButton) {
    if (m.value1 == Button_Start) start_generation();
    else if (m.value1 == Button_Stop) stop_generation();
    else if (m.value1 == Button_Change) change_setup();
    else if (m.value1 == Button_Close) close_dialog();
  } else if (m.kind == MsgKind::CloseRequest) {
    close_dialog();
  } else if (m.kind == MsgKind::FieldChanged && m.value1 == m.value2) {
    if (const int32_t v = index_of(Cell_Trackbar, m.value1); v >= 0) after_move(v);
    else if (const int32_t w = index_of(Cell_Fine, m.value1); w >= 0) toggle_fine(w);
  }
}

void HKL_Gen_Command() {
  bool error = true;
  std::string message;
  HKL_Gen_Open(error, message);
  if (error) {
    if (message != "Cancelled") murv::Show_Error_Box(message);
    return;
  }
  if (hklgen.hklgen_open) return;
  // Emptied before the dialog opens, so that marks of an earlier generation are not found under
  // the cursor before Start is pressed.
  hklgen.hklgen_nref = 0;
  calc_lists.hklgen.clear();
  hklgen.hklgen_label.clear();
  Set_Mode_Calculation(4);
  res::load_dialog(HklGen_Dialog);
  // The order matters: the start values first, then the states, which tie the cell, then the cell
  // in its fields. The dialog is shown after that, already filled.
  HKL_Gen_Init_Dialog();
  HKL_Gen_Set_States();
  HKL_Gen_Put_Cell();
  res::show_dialog(res::Show::Modeless);
  hklgen.hklgen_open = true;
}

}  // namespace pelv
