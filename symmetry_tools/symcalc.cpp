// The symmetry calculator symcalc: the main window's dialog, the two ways of building a group
// and the five displays. Texts shown in the "Other Information" box end their lines with
// CR LF, as a multi-line edit shows them.
#include "symmetry_tools/symcalc.h"

#include <algorithm>
#include <array>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/format.h"
#include "runtime/list.h"

// Made by the resource compiler from resources/symcalc.kres.
const kit::ResourceSet& symcalc_resources_set();

namespace symcalc {

namespace {

namespace res = kit::res;
using kit::FieldState;

constexpr const char* Line_End = "\r\n";
// The operators grid keeps at least this many rows; those beyond the group's operators are blanked
// and made read-only.
constexpr int32_t Min_Grid_Rows = 5;
constexpr int32_t Max_Extinction_Lines = 100;
// The general position of a space group has at most 192 equivalent points in the cell (48 point
// operations times 4 lattice points). This sizes the orbit array and bounds its printing.
constexpr int32_t Max_Orbit = 192;
constexpr std::string_view Site_Letters = "abcdefghijklmnopqrstuvwxyz";


// A multiplicity above zero is the sign that a group exists. The group pointer is dereferenced
// here, so it must not be null.
bool group_built() { return calculator().group->multiplicity > 0; }

// Lines joined by CR LF, none after the last.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += Line_End;
    text += lines[i];
  }
  return text;
}

// The candidate replaces the current group only when it was built without error.
void take_group(std::unique_ptr<murv::Space_Group>& candidate) {
  // The error flag is shared state in murv, so this has to run before any other murv call changes
  // it. On failure the candidate stays with the caller, and the fields go on showing the old
  // group.
  if (murv::symmetry_error.failed) {
    murv::Show_Error_Box(murv::symmetry_error.text());
    return;
  }
  calculator().group = std::move(candidate);
  // The display reads the calculator's group, not the candidate, so it has to follow the move.
  Put_Space_Group_Info();
}

}  // namespace

void Build_From_Symbol() {
  const std::string text = fio::trim(fio::adjustl(res::get_text(ctl::symbol)));
  if (text.empty()) return;
  auto candidate = std::make_unique<murv::Space_Group>();
  murv::Set_SpaceGroup(text, *candidate);
  take_group(candidate);
}

void Build_From_Generators() {
  Calculator_State& c = calculator();
  // The old list goes before the field is checked: a blank field leaves no generators but keeps
  // the current group.
  c.generators.clear();
  const std::string field = res::get_text(ctl::generators).substr(0, 512);
  if (fio::trim(field).empty()) {
    murv::Show_Info_Box("You need introduce generators separed by \";\" !");
    return;
  }
  c.generators = split_generators(field);
  auto candidate = std::make_unique<murv::Space_Group>();
  // The symbol is left empty here; the group comes from the generator list and its count, under
  // the "gen" mode.
  murv::Set_SpaceGroup("", *candidate, murv::Generator_List(c.generators), static_cast<int32_t>(c.generators.size()),
                       "gen");
  // The generated group named from the settings table (number, symbols, setting) when it is
  // one of its rows, so that the information fields say which group it is.
  if (!murv::symmetry_error.failed) {
    murv::get_hallsymb_from_gener(*candidate);
    // Take_group tests this same flag, so an error left by the name lookup would reject a group
    // that was built. A failed build skips this block and keeps its error.
    murv::symmetry_error.clear();
  }
  take_group(candidate);
}

namespace {

// Operators shown: all of them with "Full List", else the reduced set.
int32_t shown_operators() {
  const murv::Space_Group& g = *calculator().group;
  return res::get_check(ctl::full_list) ? g.multiplicity : g.reduced_op_count;
}

}  // namespace

Calculator_State& calculator() {
  static Calculator_State s;
  return s;
}

std::vector<fio::FStr<60>> split_generators(std::string_view field) {
  std::vector<fio::FStr<60>> list;
  std::string rest = fio::adjustl(field);
  // Stops at Max_Generators or when only blanks remain. "x,y,z; -x,-y,z;" gives two entries, the
  // second with its leading blank, and the final semicolon adds none; "a;;b" gives three, the
  // middle one blank.
  while (static_cast<int32_t>(list.size()) < Max_Generators && !fio::trim(rest).empty()) {
    const std::size_t semi = rest.find(';');
    if (semi == std::string::npos) {
      list.emplace_back(rest);
      break;
    }
    list.emplace_back(rest.substr(0, semi));
    rest = rest.substr(semi + 1);
  }
  return list;
}

void Put_Space_Group_Info() {
  const murv::Space_Group& g = *calculator().group;
  res::put_integer(ctl::number, g.number);
  res::put_text(ctl::hm, g.hm_symbol.trim());
  res::put_text(ctl::hall, g.hall_symbol.trim());
  res::put_text(ctl::system, g.crystal_system.trim());
  res::put_text(ctl::laue, g.laue_class.trim());
  res::put_text(ctl::point_group, g.point_group.trim());
  res::put_text(ctl::lattice, g.lattice_letter.trim());
  res::put_integer(ctl::reduced, g.reduced_op_count);
  res::put_integer(ctl::multiplicity, g.multiplicity);
  res::put_text(ctl::centre, g.centre_text.trim());
  const int32_t n = shown_operators();
  res::grid_rows(ctl::operators, std::max(n, Min_Grid_Rows));
  // With 2 operators, rows 3 to 5 are written too, as blanks, so that nothing of a previous group
  // stays in them.
  for (int32_t i = 1; i <= std::max(n, Min_Grid_Rows); ++i) {
    const bool used = i <= n;
    res::grid_row_label(ctl::operators, i, used ? fio::line("(i3)", i) : std::string());
    res::put_cell_text(ctl::operators, 1, i, used ? g.op_symbols[std::size_t(i - 1)].trim() : std::string());
    res::put_cell_state(ctl::operators, 1, i, used ? FieldState::Enabled : FieldState::ReadOnly);
  }
  // This replaces whatever display was in the box. The 60 characters include the 9 of "Setting: ",
  // which leaves 51 for the note.
  res::put_text(ctl::output, ("Setting: " + g.setting_note.trim()).substr(0, 60));
}

void Show_Symmetry_Operators() {
  const murv::Space_Group& g = *calculator().group;
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= shown_operators(); ++i) {
    const fio::FStr<40>& op = g.op_symbols[std::size_t(i - 1)];
    fio::FStr<60> symbol;
    murv::symmetry_symbol_xyz(op.view(), symbol);
    // Absolute tabs: the symbol's column overwrites what the operator text put there.
    const std::string line = fio::line("(a,i4,a,t21,a,t42,a,a)", "Symm. Operator", i, ":", op, "Symbol: ", symbol);
    lines.push_back(fio::trim(line.substr(0, 160)));
  }
  res::put_text(ctl::output, joined(lines));
}

void Show_Wyckoff_Positions() {
  const murv::Space_Group& g = *calculator().group;
  if (g.wyckoff.count <= 0) {
    res::put_text(ctl::output, "");
    return;
  }
  std::string text = "Special Wyckoff Positions for " + g.hm_symbol.trim() + Line_End;
  text += std::string("    Multp    Site           Representative Coordinates (centring translations excluded)") +
          Line_End;
  // Columns count from 1. Each point covers 40 characters, so the next, 20 further on, overwrites
  // the second half; the points must go in from left to right. The last ends at column 109, inside
  // the 110 of the line.
  static constexpr int32_t Columns[] = {30, 50, 70};
  // Runs from the last position to the first, so with three positions the letters read c, b, a.
  for (int32_t k = g.wyckoff.count; k >= 1; --k) {
    const murv::Wyckoff_Position& w = g.wyckoff.positions[std::size_t(k - 1)];
    // Three points to a line: 7 points start lines at 0, 3 and 6. The minimum of 1 gives a
    // position without points its line of multiplicity and letter.
    for (int32_t first = 0; first < std::max(w.point_count, 1); first += 3) {
      std::string line(110, ' ');
      if (first == 0) {
        line.replace(0, 7, fio::line("(4x,i3)", w.multiplicity));
        line[14] = Site_Letters[std::size_t(k - 1) % Site_Letters.size()];
      }
      for (int32_t j = 0; j < 3 && first + j < w.point_count; ++j)
        line.replace(std::size_t(Columns[j] - 1), 40, w.points[std::size_t(first + j)].view());
      text += fio::trim(line) + Line_End;
    }
  }
  res::put_text(ctl::output, text);
}

void Show_Extinctions() {
  if (!group_built()) {
    res::put_text(ctl::output, "");
    return;
  }
  std::vector<std::string> buffers(Max_Extinction_Lines, std::string(132, ' '));
  // The search writes through these spans and the text is read back from the buffers, so the
  // buffers must not be resized in between.
  std::vector<fio::CharSpan> lines(buffers.begin(), buffers.end());
  int32_t n = 0;
  murv::search_extinctions_file(*calculator().group, n, lines);
  std::string text;
  // The count is capped because it indexes the buffers.
  for (int32_t i = 0; i < std::min(n, Max_Extinction_Lines); ++i) text += fio::trim(buffers[std::size_t(i)]) + Line_End;
  res::put_text(ctl::output, text);
}

void Show_Atom_Orbit() {
  const std::string field = res::get_text(ctl::coordinates).substr(0, 60);
  murv::Vec3f x{};
  // Checked before the group, so bad coordinates are reported even when no group has been built.
  if (!fio::read_list(field, x[0], x[1], x[2]).ok()) {
    murv::Show_Error_Box("The coordinates in (x,y,z)-field are not correct!");
    return;
  }
  if (!group_built()) {
    res::put_text(ctl::output, "");
    return;
  }
  std::array<murv::Vec3f, Max_Orbit> orbit{};
  int32_t count = 0;
  murv::get_orbit(x, *calculator().group, count, orbit);
  std::string text = std::string("  Equivalent positions of the atom provided in Orbit of an Atom") + Line_End;
  text += "  " + std::string(61, '=') + Line_End + Line_End;
  for (int32_t i = 0; i < std::min(count, Max_Orbit); ++i) {
    const murv::Vec3f& p = orbit[std::size_t(i)];
    text += fio::line("(i3,a,3f10.6)", i + 1, ": ", p[0], p[1], p[2]) + Line_End;
  }
  res::put_text(ctl::output, text);
}

const kit::ResourceSet& symcalc_resources() { return symcalc_resources_set(); }

namespace {

void dispatch_button(int32_t button) {
  switch (button) {
    case ctl::go: Build_From_Symbol(); break;
    case ctl::from_generators: Build_From_Generators(); break;
    case ctl::symbol_operators: Show_Symmetry_Operators(); break;
    case ctl::wyckoff: Show_Wyckoff_Positions(); break;
    case ctl::extinctions: Show_Extinctions(); break;
    case ctl::orbit: Show_Atom_Orbit(); break;
    default: break;
  }
}

}  // namespace

// Empty until a caller assigns a function through the reference; the main loop then calls it after
// handling each message except the close request.
std::function<void(const kit::Message&)>& loop_probe() {
  static std::function<void(const kit::Message&)> probe;
  return probe;
}

int Symcalc_Main() {
  res::bind_window_messages();
  calculator().reset();
  res::open_main_window("Symmetry Calculator", 0, 980, 760, ctl::dialog);
  res::select_dialog(ctl::dialog);
  // The Full List box is followed through these messages.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::CloseRequest) break;
    // Selected before the handling and again before the probe, so neither depends on which dialog
    // was current.
    res::select_dialog(ctl::dialog);
    if (m.kind == kit::MsgKind::FieldChanged) {
      // Both values must name the Full List box; other field changes are ignored. The refresh also
      // puts the setting line back in the output box.
      if (m.value1 == ctl::full_list && m.value2 == ctl::full_list && group_built()) Put_Space_Group_Info();
    } else if (m.kind == kit::MsgKind::PushButton) {
      dispatch_button(m.value1);
    }
    if (loop_probe()) {
      res::select_dialog(ctl::dialog);
      loop_probe()(m);
    }
  }
  res::close_main_window();
  return 0;
}

}  // namespace symcalc
