// Stand-ins for the edit pages and the plot window, which are built apart. Each keeps its
// command usable in a reduced form, records its call, and says on the standard error that it
// is a stand-in. tests/data/nelvin_stand_ins.txt lists them with the file that replaces each;
// the file that replaces one removes it here and from that list.
#include <iostream>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"

namespace nelvin {

namespace res = kit::res;

namespace {

void called(const std::string& name) {
  stand_in_calls().push_back(name);
  std::cerr << "nelvin: " << name << " is a stand-in\n";
}

}  // namespace

std::vector<std::string> stand_ins() {
  return {"Edit_Fourier_Page", "Edit_Fourier_Page_Command", "Fourier_Plot_Window", "Reset_Fourier_Plot_State"};
}

std::vector<std::string>& stand_in_calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Dialog 116 with its title only: OK takes the title, Cancel (or the close box) the cancel
// mark; the pages' fields keep the job's values.
void Edit_Fourier_Page(std::optional<int32_t> page) {
  called("Edit_Fourier_Page");
  Nelvin_Program& p = program();
  if (page) p.gs.modified = 0;
  res::load_dialog(ctl::input_data);
  if (page) res::put_text(ctl::title_field, std::string(p.job.title.trimmed()));
  res::show_dialog(res::Show::Modal);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && (m.value1 == kit::id_ok || m.value1 == kit::id_cancel)) {
      ok = m.value1 == kit::id_ok;
      break;
    }
    if (m.kind == kit::MsgKind::CloseRequest && m.win == ctl::input_data) break;
  }
  res::select_dialog(ctl::input_data);
  if (ok) {
    p.job.title = res::get_text(ctl::title_field);
    if (page) p.gs.modified = mark_true;
  } else {
    p.gs.cancel = mark_true;
  }
  res::unload_dialog();
}

void Edit_Fourier_Page_Command(int32_t command) {
  called("Edit_Fourier_Page_Command");
  Nelvin_Program& p = program();
  struct Page {
    int32_t command, page;
  };
  static constexpr Page pages[] = {{cmd::title, -1},     {cmd::data_files, 102}, {cmd::cell, 103},
                                   {cmd::space_group, 104}, {cmd::synthesis, 106}, {cmd::atoms, 118},
                                   {cmd::reflections, 115}, {cmd::peaks, 109},    {cmd::listing, 105}};
  int32_t page = -1;
  for (const Page& pg : pages)
    if (pg.command == command) page = pg.page;
  p.gs.cancel = 0;
  Edit_Fourier_Page(page);
  if (is_set(p.gs.cancel) || !is_set(p.gs.modified)) return;
  if (command != cmd::title) res::command_enable(0, cmd::plot, false);
  for (int32_t c : {cmd::orvast, cmd::save, cmd::print}) res::command_enable(0, c, true);
}

void Fourier_Plot_Window() {
  called("Fourier_Plot_Window");
  for (int32_t c = 40000; c <= 40999; ++c)
    if (main_window_command(c)) res::command_enable(0, c, true);
}

void Reset_Fourier_Plot_State() { called("Reset_Fourier_Plot_State"); }

}  // namespace nelvin
