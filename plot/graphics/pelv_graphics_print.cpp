// Hard copies of the main window's picture: the print-out (a PostScript file on Linux and
// Mac, the printer on Windows) and the graphic files of dialog 122. Both draw the picture of the present graphic mode
// again into the kit's hard-copy target, add the program banner and write the file.
#include <algorithm>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

constexpr int32_t Hard_Copy_Target = 1;

// The kit's drivers of the six choices of dialog 122.
constexpr res::HardCopyDriver Choice_Drivers[6] = {res::HardCopyDriver::PostScript, res::HardCopyDriver::Svg,
                                                   res::HardCopyDriver::Png,        res::HardCopyDriver::Dxf,
                                                   res::HardCopyDriver::Cgm,        res::HardCopyDriver::Wmf};

// Leaves the hard-copy state however the drawing ends.
struct Hard_Copy_Scope {
  gfx::Graphics& g;
  Hard_Copy_Scope(gfx::Graphics& graphics, int32_t w, int32_t h) : g(graphics) {
    g.push(gfx::TargetKind::HardCopy, Hard_Copy_Target, w, h);
    g.current().list.clear();
    graphics_state.HardCopyActive = true;
  }
  ~Hard_Copy_Scope() {
    graphics_state.HardCopyActive = false;
    g.pop();
    g.drop_target(gfx::TargetKind::HardCopy, Hard_Copy_Target);
  }
};

// The picture of the present mode and the banner, written with the chosen driver.
void write_hard_copy(const res::HardCopyOptions& o, const std::string& file) {
  const auto [ww, wh] = res::window_drawing_size(0);
  const int32_t w = std::max(1, ww), h = std::max(1, wh);
  gfx::DrawList list;
  {
    Hard_Copy_Scope scope(res::graphics(), w, h);
    Refresh_Graph();
    Draw_Program_Banner();
    list = scope.g.current().list;
  }
  if (o.driver == res::HardCopyDriver::Printer) {
    if (!res::print_picture(list, w, h)) murv::Show_Error_Box(res::print_problem("The plot"));
    return;
  }
  if (output_refused(file)) return;
  if (!res::save_picture(list, detail::picture_kind(o.driver), file, w, h))
    murv::Show_Error_Box("The picture could not be written to " + file + ": " + res::save_problem());
}

// The format chosen in dialog 122 (1 to 6), 0 when it is left without OK.
int32_t choose_graphic_format() {
  res::load_dialog(Graphic_Format_Dialog);
  if (startup.OS_Word.trimmed() != "WIND") res::put_state(Graphic_Format_Radios[5], kit::FieldState::Disabled);
  const bool ok = Run_Modal_Dialog(Graphic_Format_Dialog);
  int32_t choice = 0;
  if (ok) {
    const int32_t id = res::get_radio(Graphic_Format_Radios[0]);
    for (int32_t c = 1; c <= 6; ++c)
      if (Graphic_Format_Radios[c - 1] == id) choice = c;
  }
  res::unload_dialog();
  return choice;
}

}  // namespace

void Print_Graph() {
  const std::string os(startup.OS_Word.trimmed());
  res::HardCopyOptions o;
  if (os == "LINU" || os == "MACO") {
    o.driver = res::HardCopyDriver::PostScript;
    o.file = "filename.ps";
  } else if (os == "WIND") {
    o.driver = res::HardCopyDriver::Printer;
  } else {
    murv::Show_Error_Box("Error detecting the Operating System");
    return;
  }
  if (!res::hard_copy_options(o)) return;
  const std::string file = fio::trim(o.file);
  if (o.driver != res::HardCopyDriver::Printer && file.empty()) {
    murv::Show_Error_Box("Incorrect Filename: no file name was given");
    return;
  }
  write_hard_copy(o, file);
}

void Save_Graphic_File() {
  const int32_t choice = choose_graphic_format();
  if (choice < 1 || choice > 6) return;
  res::HardCopyOptions o;
  o.driver = Choice_Drivers[choice - 1];
  o.file = "filename";
  if (!res::hard_copy_options(o)) return;
  const std::string file = fio::trim(o.file);
  if (file.empty()) {
    murv::Show_Error_Box("Incorrect Filename: no file name was given");
    return;
  }
  write_hard_copy(o, file);
}

}  // namespace pelv
