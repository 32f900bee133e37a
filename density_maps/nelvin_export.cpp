// The plot window's picture put elsewhere: printed, written as a Windows metafile or as a
// PostScript file, and the displayed layer's densities written as an .asc text file. The
// pictures are drawn afresh onto a hard-copy target at a size that keeps the window's
// proportions on the page, then handed to the kit's writers.
#include <algorithm>
#include <cmath>
#include <string>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"

namespace nelvin {

namespace res = kit::res;

namespace {

constexpr int32_t hard_copy_id = 1;
constexpr int32_t save_flags = 3;  // a file to save, asked before one is overwritten

// The default name: the job's code, else "nelvin", with the extension.
std::string default_name(std::string_view ext) {
  const std::string_view code = program().gs.code.trimmed();
  return (code.empty() ? std::string("nelvin") : std::string(code)) + "." + std::string(ext);
}

// The file chooser on the default name; the export name, or nothing when cancelled.
std::optional<std::string> choose_export(std::string_view ext) {
  const std::string filter = "Fourier Graphic File|*." + std::string(ext) + "|";
  const std::optional<std::string> chosen = window_ui().select_file(filter, "Graphics File", save_flags, default_name(ext));
  if (!chosen) return std::nullopt;
  return fourier_export_name(*chosen, ext);
}

std::pair<int32_t, int32_t> page_size(bool printer) {
  const auto [pw, ph] = res::hard_copy_page(printer);
  const auto [w, h] = res::window_drawing_size(0);
  return fourier_hard_copy_size(pw, ph, std::max(w, 1), std::max(h, 1), printer);
}

}  // namespace

std::string fourier_export_name(std::string_view chosen, std::string_view ext) {
  std::string name(chosen);
  name.erase(name.find_last_not_of(' ') + 1);
  // The first "." of the file's own name: a directory's point is no extension.
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  if (dot != std::string::npos) return name.substr(0, dot + 1) + std::string(ext);
  return name + "." + std::string(ext);
}

std::pair<int32_t, int32_t> fourier_hard_copy_size(int32_t page_w, int32_t page_h, int32_t w, int32_t h, bool printer) {
  const double W = std::max(w, 1), H = std::max(h, 1);
  const double side = std::min(page_w, page_h);
  const double f = printer ? std::min(side / W, side / H) : std::min(page_w / W, page_h / H);
  return {int32_t(std::lround(W * f)), int32_t(std::lround(H * f))};
}

gfx::DrawList draw_fourier_hard_copy(int32_t width, int32_t height) {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  gfx::Graphics& g = res::graphics();
  g.select(gfx::TargetKind::HardCopy, hard_copy_id, std::max(width, 1), std::max(height, 1));
  g.current().list.clear();
  if (ps.mode == draw_mode::isosurface) {
    draw_isosurface_picture(g, p.iso, p.overlay);
  } else {
    // The picture as the window shows it: laid out for the window's pixels.
    const auto [w, h] = res::window_drawing_size(0);
    SectionTarget t{g, std::max(w, 1), std::max(h, 1), std::string(p.map.header.title.trimmed()),
                     [](SectionTarget&) { Draw_Fourier_Atoms(); }};
    if (!Draw_Fourier_Section(p.map, ps, p.settings, p.section, t)) g.current().list.clear();
  }
  gfx::DrawList list = g.current().list;
  g.drop_target(gfx::TargetKind::HardCopy, hard_copy_id);
  res::select_window(0);
  return list;
}

void Print_Fourier_Picture() {
  const auto [w, h] = page_size(true);
  const gfx::DrawList list = draw_fourier_hard_copy(w, h);
  if (!res::print_picture(list, w, h)) murv::Show_Error_Box(res::print_problem("The picture"));
}

void Export_Fourier_Picture(bool metafile) {
  const std::string_view ext = metafile ? "wmf" : "ps";
  const auto [w, h] = page_size(false);
  const std::optional<std::string> name = choose_export(ext);
  if (!name) return;
  const std::string path = fourier_file_path(program().gs, *name);
  if (!fourier_output_allowed(program().gs, program().job, path, true, window_ui())) return;
  (metafile ? program().plot.metafile : program().plot.postscript) = *name;
  const gfx::DrawList list = draw_fourier_hard_copy(w, h);
  if (!res::save_picture(list, metafile ? res::PictureFile::Wmf : res::PictureFile::PostScript, path, w, h))
    murv::Show_Error_Box("The file " + path + " could not be written: " + res::save_problem());
}

void Export_Fourier_Ascii() {
  NelvinProgram& p = program();
  const std::optional<std::string> name = choose_export("asc");
  if (!name) return;
  // Checked against the files read before the section's name takes the place of a .map's.
  if (!fourier_output_allowed(p.gs, p.job, fourier_file_path(p.gs, *name), true, window_ui())) return;
  p.gs.asc_file = *name;
  const int32_t view = p.plot.view;
  const std::size_t axis = view == 2 ? 0 : view == 3 ? 1 : 2;
  Write_Fourier_Ascii_Section(p.gs, p.map, view, p.plot.layer[axis], window_ui());
}

}  // namespace nelvin
