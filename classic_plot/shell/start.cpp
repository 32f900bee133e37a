// The start sequence: the store sized from the settings file, the start values, the command
// line, then the main window and the kit's loop, which calls the command routine.
#include "classic_plot/shell/start.h"

#include <iostream>

#include "classic_plot/utilities/log_window.h"
#include "classic_plot/pattern_io/closing.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/command_line.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/shell/menus.h"
#include "kit/front_items/front_items.h"
#include "runtime/errors.h"

namespace tvm {

namespace it = kit::items;

const char* const main_window_title = "Tavimore [Korvalin Suite: powder and single-crystal diffraction]";

void rw_main() {
  Tavimore_params& p = tavimore_params();
  Menu_module& m = menu_module();
  menu_definition();
  general_status_bar();
  powder_toolbar_definition();
  single_crystal_toolbar_definition();
  p.introduction_brush = it::make_brush(p.back_screen_color);
  p.curseur = it::load_cursor(it::cursor_arrow);
  const int32_t icon = it::load_icon("tavimore_icon");
  it::set_command_proc([](int32_t command, it::Window window, int32_t v1, int32_t v2) {
    return rw_control(command, window, v1, v2);
  });
  it::MainWindowSpec spec;
  spec.title = main_window_title;
  spec.menu_bar = &m.menu_bar;
  spec.status = &m.status_bar;
  spec.toolbar = &m.powder_toolbar;
  spec.x = p.tvm_window.x;
  spec.y = p.tvm_window.y;
  spec.width = p.tvm_window.width;
  spec.height = p.tvm_window.height;
  spec.icon = icon;
  spec.cursor = p.curseur;
  spec.brush = p.introduction_brush;
  spec.paint = [](it::Window w) { introduction_proc(w); };
  spec.close = [](it::Window w) { return shutdown_check(w); };
  p.fenetre_principale = it::open_main_window(spec);
  if (p.log_file) write_log_header();
  if (!p.run_Tavimore_by_command_line) it::run_loop();
}

int32_t tavimore_main(const std::vector<std::string>& arguments) {
  try {
    gate_writes_by_the_loaded_patterns();
    read_dimensions();
    allocate_arrays();
    allocate_tmp_arrays();
    init_param();
    read_tavimore_set(1);
    definition_couleurs();
    ligne_commande(arguments);
    if (!tavimore_params().run_Tavimore_by_command_line) rw_main();
  } catch (const fio::ProgramStop& stop) {
    // A stop with a text of its own (the kit's, a box no one can answer) says it on standard
    // error, as every program's run does; one without came after the box that said why.
    if (*stop.what()) std::cerr << stop.what() << '\n';
    return stop.status();
  }
  return 0;
}

}  // namespace tvm
