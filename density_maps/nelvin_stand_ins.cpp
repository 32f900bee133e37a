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
  return {"Edit_Fourier_Page",      "Edit_Fourier_Page_Command", "Toggle_Fourier_Pointer", "Fourier_Plot_Mouse",
          "Toggle_Fourier_Atoms",   "Draw_Fourier_Atoms",        "Fourier_Limits_Dialog",  "Fourier_Levels_Dialog",
          "Fourier_Layers_Dialog",  "Reset_Fourier_Plot",        "Fourier_Plane_Dialog",   "Enter_Isosurface_Mode",
          "Draw_Fourier_Isosurface", "Print_Fourier_Picture",    "Export_Fourier_Picture", "Export_Fourier_Ascii"};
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

void Toggle_Fourier_Pointer() { called("Toggle_Fourier_Pointer"); }
void Fourier_Plot_Mouse(const kit::Message&) { called("Fourier_Plot_Mouse"); }
void Toggle_Fourier_Atoms() { called("Toggle_Fourier_Atoms"); }
void Draw_Fourier_Atoms() { called("Draw_Fourier_Atoms"); }
void Fourier_Limits_Dialog() { called("Fourier_Limits_Dialog"); }
void Fourier_Levels_Dialog() { called("Fourier_Levels_Dialog"); }
void Fourier_Layers_Dialog() { called("Fourier_Layers_Dialog"); }
void Reset_Fourier_Plot() { called("Reset_Fourier_Plot"); }
void Fourier_Plane_Dialog() { called("Fourier_Plane_Dialog"); }
void Enter_Isosurface_Mode() { called("Enter_Isosurface_Mode"); }
void Draw_Fourier_Isosurface() { called("Draw_Fourier_Isosurface"); }
void Print_Fourier_Picture() { called("Print_Fourier_Picture"); }
void Export_Fourier_Picture(bool) { called("Export_Fourier_Picture"); }
void Export_Fourier_Ascii() { called("Export_Fourier_Ascii"); }

}  // namespace nelvin
