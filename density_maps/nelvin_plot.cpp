// nelvin's plot window: the main window turned into a drawing surface with the two plot tool
// bars, its own event loop, the dispatch of its commands (colours, layers, views, drawing
// modes, the simulation show) and the way back to the main window with its command states
// as they were. Pictures are drawn into an off-screen bitmap and copied to the window.
#include "density_maps/nelvin_plot.h"

#include <algorithm>
#include <vector>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"

namespace nelvin {

namespace res = kit::res;

namespace {

// The commands whose states are kept while the plot window is up.
constexpr std::array<int32_t, 5> kept_commands{command::c40011, command::plot, command::save, command::print,
                                               command::orvast};
// The order is the mode numbering: entry k belongs to mode k + 1. check_mode relies on it, so a
// new mode has to be placed at its own number.
constexpr std::array<int32_t, 4> mode_commands{cmd::contour_2d, cmd::fill_2d, cmd::contour_3d, cmd::isosurface};

// Every command of the main menu: switched on again when the menu comes back.
std::vector<int32_t>& menu_states() {
  // Save_Main_Menu_States fills the list and Restore_Main_Menu_States reads it. Before the first
  // save it is empty and a restore switches on just the kept commands.
  static std::vector<int32_t> states;
  return states;
}

// When this holds, the plot window draws its first picture itself. Otherwise that picture comes
// with the first Expose or Resize message, or with a command that redraws.
bool on_unix() { return program().gs.system_word.trimmed() == "UNIX"; }

// The layer axis of a view: z for view 1, x for view 2, y for view 3.
std::size_t layer_axis(int32_t view) { return view == 2 ? 0 : view == 3 ? 1 : 2; }

// Ticks one of the four mode entries and unticks the others: mode 2 ticks fill_2d. A number
// outside 1..4 leaves all four unticked.
void check_mode(int32_t mode) {
  for (std::size_t k = 0; k < mode_commands.size(); ++k)
    res::command_check(0, mode_commands[k], int32_t(k) + 1 == mode);
}

// Overwrites the stored handle without destroying the bitmap behind it, so a live bitmap has to go
// through drop_bitmap first. The size is kept at 1 by 1 or more for a window with no drawing area.
void take_bitmap() {
  Fourier_Plot_State& ps = program().plot;
  const auto [w, h] = res::window_drawing_size(0);
  ps.bitmap = res::create_bitmap(std::max(w, 1), std::max(h, 1));
}

// May be called at any time and repeatedly, because the handle is tested first and zeroed
// afterwards. The zero makes draw_section_picture create a new bitmap at the window's present
// size.
void drop_bitmap() {
  Fourier_Plot_State& ps = program().plot;
  if (ps.bitmap > 0 && res::bitmap_exists(ps.bitmap)) res::destroy_bitmap(ps.bitmap);
  ps.bitmap = 0;
}

// The section picture into the off-screen bitmap, then onto the window with its status.
void draw_section_picture() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  if (ps.bitmap <= 0 || !res::bitmap_exists(ps.bitmap)) take_bitmap();
  const auto [w, h] = res::window_drawing_size(0);
  // Everything up to select_window goes to the bitmap, so the window changes in a single copy
  // instead of showing the picture being built.
  res::select_bitmap(ps.bitmap);
  SectionTarget t{res::graphics(), std::max(w, 1), std::max(h, 1), std::string(p.map.header.title.trimmed()),
                   [](SectionTarget&) { Draw_Fourier_Atoms(); }};
  const std::optional<std::string> status = Draw_Fourier_Section(p.map, ps, p.settings, p.section, t);
  // No status means the section grid could not be allocated. Nothing is copied then, and the
  // window keeps what it showed.
  if (!status) {
    window_ui().error_box("Not enough memory for the section of the map");
    return;
  }
  res::select_window(0);
  res::put_bitmap(ps.bitmap, 0, 0, 0);
  res::status_bar_text(1, *status);
}

// The colour chooser on the background (entry 0) or the foreground (entry 120).
void colour_command(bool background) {
  NelvinProgram& p = program();
  // A reference into the settings. The chooser works on a copy, so a cancelled dialog leaves the
  // stored colour alone.
  int32_t& stored = background ? p.settings.background : p.settings.foreground;
  int32_t colour = stored;
  if (res::choose_colour(colour, background ? "Background colours" : "Foreground Colours")) {
    stored = colour;
    res::graphics().set_palette(background ? 0 : 120, colour);
    p.settings.palette[background ? 0 : 120] = colour;
    p.gs.settings_changed = mark_true;
  }
  // The flag belongs to the whole program, not to this call, so after an earlier change of
  // settings even a cancelled chooser redraws.
  if (is_set(p.gs.settings_changed)) redraw_fourier_plot();
}

void simulation_show() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  // A summed section takes its layers from the ranges and ignores the current layer, so with
  // summing left on every picture of the show would be the same.
  ps.summing = false;
  ps.nranges = 1;
  ps.legend = false;
  res::command_check(0, cmd::legend, false);
  if (ps.plane) {
    const float h = ps.plane_height;
    // Draws 21 pictures, from 1.0 below the present height to 1.0 above it, each computed from h
    // so that rounding does not build up. The height is put back afterwards without another
    // redraw, so the last picture stays on the window.
    for (int32_t m = -10; m <= 10; ++m) {
      ps.plane_height = h + 0.1f * float(m);
      redraw_fourier_plot();
    }
    ps.plane_height = h;
    return;
  }
  const std::size_t a = layer_axis(ps.view);
  // ngrid counts divisions, so there are ngrid + 1 layers. Unlike the plane's height, the layer is
  // not put back: the show ends on the last one.
  for (int32_t L = 1; L <= p.map.header.ngrid[a] + 1; ++L) {
    ps.layer[a] = L;
    redraw_fourier_plot();
  }
}

// Moves a plane by 0.1 a step without limits, or a layer within 1..ngrid + 1. With 20 divisions, a
// step up from layer 21 stays at 21. Summing is switched off because the step would not show in a
// sum.
void layer_step(int32_t step) {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  ps.summing = false;
  ps.nranges = 1;
  if (ps.plane) {
    ps.plane_height += 0.1f * float(step);
  } else {
    const std::size_t a = layer_axis(ps.view);
    ps.layer[a] = std::clamp(ps.layer[a] + step, 1, p.map.header.ngrid[a] + 1);
  }
  redraw_fourier_plot();
}

void drawing_mode_command(int32_t mode) {
  Fourier_Plot_State& ps = program().plot;
  if (ps.mode == mode) return;
  // Leaving the isosurface comes first, while ps.mode still names the old mode. Its mouse messages
  // go off here, and the surface branch below may switch them on again.
  if (ps.mode == draw_mode::isosurface) {
    Reset_Plot_Area();
    res::enable_messages(kit::MsgKind::MouseButUp, false);
    res::enable_messages(kit::MsgKind::MouseMove, false);
    for (int32_t c : {cmd::xyz, cmd::layer_up, cmd::layer_down, cmd::add_layers, cmd::show, cmd::atoms_shown,
                      cmd::ascii, cmd::legend, cmd::foreground, cmd::plane})
      res::command_enable(0, c, true);
    ps.isosurface = false;
    program().iso.user_box = false;
  }
  if (mode == draw_mode::surface) {
    ps.mode = mode;
    check_mode(mode);
    // The surface turns with the mouse.
    res::enable_messages(kit::MsgKind::MouseButUp, true);
    res::enable_messages(kit::MsgKind::MouseMove, true);
    res::command_enable(0, cmd::pointer, false);
  } else {
    // The old mode has to be tested before it is overwritten, since the mouse messages are
    // switched off only when a surface is left.
    if (ps.mode == draw_mode::surface) {
      res::enable_messages(kit::MsgKind::MouseButUp, false);
      res::enable_messages(kit::MsgKind::MouseMove, false);
    }
    ps.mode = mode;
    check_mode(mode);
    res::command_enable(0, cmd::pointer, true);
  }
  redraw_fourier_plot();
}

void leave_plot_window() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  // The list and its flag go together: a flag left set would claim an expanded list that has just
  // been freed.
  murv::Free_Atom_List(ps.expanded);
  ps.expanded_built = false;
  drop_bitmap();
  res::set_cursor(0, res::CursorShape::Arrow);
  res::put_toolbar(0, 2, 0);
  res::put_toolbar(0, 1, 0);
  // The menu first, so that the main tool bar's buttons are its entries again.
  Restore_Main_Menu_States();
  res::put_toolbar(0, 1, ctl::toolbar);
  res::set_main_window_title("Nelvin Program");
  res::status_bar_text(1, std::string(14, ' '));
  res::select_window(0);
  res::graphics().clear(res::graphics().palette(0));
  res::update_window(0);
}

}  // namespace

int32_t& plot_redraws() {
  static int32_t count = 0;
  return count;
}

void Reset_Fourier_Plot_State() {
  reset_fourier_plot_settings(program().plot);
  program().overlay.loaded = false;
  Reset_Plot_Area();
}

// Gives the whole window unit coordinates and clears it in palette entry 0. It selects window 0,
// so a caller drawing into the bitmap has to select that again.
void Reset_Plot_Area() {
  kit::gfx::Graphics& g = res::graphics();
  res::select_window(0);
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clear(g.palette(0));
}

void Save_Main_Menu_States() {
  Fourier_Plot_State& ps = program().plot;
  // 40011 has no entry in the menu: its state is kept as nothing and given back unchanged.
  for (std::size_t k = 0; k < kept_commands.size(); ++k)
    ps.saved_menu[k] = main_window_command(kept_commands[k]) && res::command_is_enabled(0, kept_commands[k]) ? 1 : 0;
  auto& states = menu_states();
  states.clear();
  // Collects the main window's commands in this number range, so the restore can switch on entries
  // that are not among the kept ones.
  for (int32_t c = 40000; c <= 40999; ++c)
    if (main_window_command(c)) states.push_back(c);
}

void Restore_Main_Menu_States() {
  // The menu comes back loaded afresh, every command on, then the kept ones as they were.
  res::put_main_menu(ctl::menu);
  // This has to come before the kept states, because done afterwards it would switch on kept
  // commands that were off.
  for (int32_t c : menu_states()) res::command_enable(0, c, true);
  const Fourier_Plot_State& ps = program().plot;
  for (std::size_t k = 0; k < kept_commands.size(); ++k)
    if (main_window_command(kept_commands[k])) res::command_enable(0, kept_commands[k], ps.saved_menu[k] != 0);
}

void redraw_fourier_plot() {
  ++plot_redraws();
  if (program().plot.mode == draw_mode::isosurface)
    Draw_Fourier_Isosurface();
  else
    draw_section_picture();
}

// Only plot_exit gives false. An unknown command does nothing and the window stays.
bool fourier_plot_command(int32_t command) {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  switch (command) {
    case cmd::background: colour_command(true); break;
    case cmd::foreground: colour_command(false); break;
    case cmd::show: simulation_show(); break;
    case cmd::pointer: Toggle_Fourier_Pointer(); break;
    case cmd::atoms_shown:
      Toggle_Fourier_Atoms();
      redraw_fourier_plot();
      break;
    case cmd::plot_exit: return false;
    case cmd::xyz:
      ps.summing = false;
      ps.plane = false;
      ps.nranges = 1;
      ps.sign = SignFilter::SumAll;
      // Cycles the views 1, 2, 3, 1: view 3 gives 3 % 3 + 1 = 1. The plane, the sum and the sign
      // filter are dropped first, so the new view shows a plain single layer.
      ps.view = ps.view % 3 + 1;
      redraw_fourier_plot();
      break;
    case cmd::limits: Fourier_Limits_Dialog(); break;
    case cmd::layer_up: layer_step(1); break;
    case cmd::layer_down: layer_step(-1); break;
    case cmd::plane: Fourier_Plane_Dialog(); break;
    case cmd::print_view: Print_Fourier_Picture(); break;
    case cmd::metafile: Export_Fourier_Picture(true); break;
    case cmd::postscript: Export_Fourier_Picture(false); break;
    case cmd::ascii: Export_Fourier_Ascii(); break;
    case cmd::initialize: Reset_Fourier_Plot(); break;
    case cmd::plot_levels: Fourier_Levels_Dialog(); break;
    case cmd::add_layers: Fourier_Layers_Dialog(); break;
    case cmd::legend:
      ps.legend = !ps.legend;
      res::command_check(0, cmd::legend, ps.legend);
      redraw_fourier_plot();
      break;
    case cmd::contour_2d: drawing_mode_command(draw_mode::contour); break;
    case cmd::fill_2d: drawing_mode_command(draw_mode::filled); break;
    case cmd::contour_3d: drawing_mode_command(draw_mode::surface); break;
    case cmd::isosurface: Enter_Isosurface_Mode(); break;
    default: break;
  }
  return true;
}

void Fourier_Plot_Window() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  res::select_window(0);
  // Saved before the tool bar and the menu are taken away, while the command states are still
  // those of the main window.
  Save_Main_Menu_States();
  // The main tool bar and the menu go; the plot tool bars come.
  res::put_toolbar(0, 1, 0);
  res::put_main_menu(0);
  res::set_main_window_title("Nelvin Program: " + std::string(p.map.header.title.trimmed()));
  res::put_toolbar(0, 1, ctl::plot_top);
  res::put_toolbar(0, 2, ctl::plot_side);
  res::command_enable(0, cmd::perspective_3d, false);
  check_mode(ps.mode);
  res::command_check(0, cmd::legend, ps.legend);
  kit::gfx::Graphics& g = res::graphics();
  g.set_palette(0, 0x000000);
  g.set_palette(120, 0xFFFFFF);
  Reset_Plot_Area();
  res::update_window(0);
  take_bitmap();
  if (on_unix()) redraw_fourier_plot();
  for (;;) {
    const kit::Message m = res::wait_message();
    bool stay = true;
    switch (m.kind) {
      case kit::MsgKind::MenuSelect: stay = fourier_plot_command(m.value1); break;
      case kit::MsgKind::MouseButDown:
        ps.button = m.value1;
        ps.press_x = m.x;
        ps.press_y = m.y;
        break;
      case kit::MsgKind::MouseButUp: ps.button = 0; break;
      case kit::MsgKind::MouseMove: Fourier_Plot_Mouse(m); break;
      // The window's size may have changed, so the bitmap is dropped and taken anew before
      // drawing. Dropping it first keeps the old handle from being overwritten while its bitmap is
      // alive.
      case kit::MsgKind::Expose:
      case kit::MsgKind::Resize:
        drop_bitmap();
        Reset_Plot_Area();
        take_bitmap();
        redraw_fourier_plot();
        break;
      case kit::MsgKind::CloseRequest:
        // Closing the main window only leaves the plot. Closing the viewer child removes it and
        // marks it gone with -1, and a request from another window is ignored.
        if (m.win == 0) {
          stay = false;
        } else if (m.win == p.gs.viewer) {
          res::close_child_window(p.gs.viewer);
          p.gs.viewer = -1;
        }
        break;
      default: break;
    }
    // The probe sees each message after it was handled, including the one that ends the loop.
    if (loop_probe()) loop_probe()(m);
    if (!stay) break;
  }
  leave_plot_window();
}

}  // namespace nelvin
