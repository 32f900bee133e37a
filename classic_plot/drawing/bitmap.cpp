// The BMP copy of the plot: the screen's painter draws the whole picture into an off-screen
// bitmap whose proportions follow the screen frame's (768 pixels high), which is saved as
// a BMP file; and the dialog that asks a bitmap's size.
#include <cmath>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/drawing/hard_copy_support.h"
#include "classic_plot/utilities/export_viewers.h"
#include "kit/front_items/drawing.h"
#include "runtime/edit.h"
#include "runtime/files.h"

namespace tvm {

namespace {

namespace it = kit::items;
namespace hc = hard_copy;

inline constexpr int32_t bitmap_height = 768;

const hc::Export_kind bitmap_kind{"Bitmap file", "*.BMP", "Select a file name to save as Bitmap file:", ".BMP",
                                  "tavimore_bmp.BMP", &Scroll_names::bmp};

// INT(1024 largeur / hauteur), truncated; a frame without height gives the square size.
int32_t bitmap_width(const Frame& c) {
  const float w = 1024.0f * c.largeur / c.hauteur;
  if (!std::isfinite(w) || w < 1.0f || w > 100000.0f) return 1024;
  return static_cast<int32_t>(w);
}

}  // namespace

void create_bmp_file(const std::string& mode) {
  Tavimore_params& p = tavimore_params();
  const bool command = mode == "CMD";
  const std::optional<hc::Export_target> target = hc::choose_target(bitmap_kind, command);
  if (!target) return;
  const std::string name = command ? target->path : target->name;
  {
    // Whether the file can be created at all, before anything is drawn.
    fio::AtomicFile probe;
    if (const fio::Status st = probe.open(target->path, true); !st.ok()) {
      hc::opening_error(name, st);
      return;
    }
  }
  const int32_t bitmap = it::make_bitmap(bitmap_width(p.cadre), bitmap_height);
  Surface surface(it::begin_bitmap(bitmap));
  plot_patterns(surface);
  it::end_bitmap(surface.handle());
  if (!it::save_bitmap(bitmap, target->path)) {
    p.info_text = "! Unable to save as Bitmap file !";
    // The message first, then the file and the system's reason.
    hc::message(p.info_text.trim() + "\rThe file " + name + " could not be saved: " + it::save_problem(),
                "Tavimore message: ");
    return;
  }
  if (command) return;
  hc::message("Bitmap " + name + " file has been created", "Tavimore message: ");
  launch_appli("BMP");
}

void bitmap_sizes_dialog_box(int32_t& width, int32_t& height) {
  using namespace dlg;
  Tavimore_params& p = store();
  DialogItems items;
  Dialog d{items,
           [](DialogItems& its) {
             // Five columns: four would show a width of 1000 or more as asterisks.
             DialogItem w = it::real_field("", 800, "(F5.0)", 125, 10, 40);
             w.bounded = true, w.lower = 50, w.upper = 1600, w.step = 1;
             DialogItem h = it::real_field("", 600, "(F5.0)", 125, 30, 40);
             h.bounded = true, h.lower = 50, h.upper = 1200, h.step = 1;
             its = {label("Bitmap width [50-1600]: ", 10, 10, 112), w, label("Bitmap height [50-1200]: ", 10, 30, 112), h,
                    button(kind::ok, 40, 55), button(kind::cancel, 100, 55)};
           },
           "Bitmap size",
           185,
           {{2, "800"}, {4, "600"}}};
  const int32_t closing = open_dialog(d);
  p.click_on_ok = false;
  if (closing == kind::ok) {
    float v = 0;
    if (!read_real(items[1], v)) return;
    width = static_cast<int32_t>(v);
    if (!read_real(items[3], v)) return;
    height = static_cast<int32_t>(v);
    p.click_on_ok = true;
  }
  log("     . Bitmap width = " + hc::fitted_f(static_cast<float>(width), 4, 0));
  log("     . Bitmap height = " + hc::fitted_f(static_cast<float>(height), 4, 0));
}

}  // namespace tvm
