// Writes the live-plot picture (3,000 points and 500 reflection marks, as a pattern plot
// has) through every writer of the kit, for the contact sheet of outside readers that
// tools/kit_contact_sheet.py makes:
//   kit_plot_files DIR [WIDTH HEIGHT]
// DIR gets plot.ps, plot.eps, plot.svg, plot.hpgl, plot.dxf, plot.cgm, plot.bmp, plot.pcx,
// plot.png and plot.pdf. Exit status 1 when a file cannot be written.
#include <cstdio>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/tests/live_plot.h"

// Font caches and X connections live until the process ends (as in the kit's tests).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {
const kit::ResourceSet& no_resources() {
  static kit::ResourceSet set;
  return set;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: kit_plot_files DIR [WIDTH HEIGHT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int32_t w = argc == 4 ? std::stoi(argv[2]) : 800, h = argc == 4 ? std::stoi(argv[3]) : 600;
  kit::res::start(no_resources());
  kit::gfx::Graphics& g = kit::res::graphics();
  g.select(kit::gfx::TargetKind::Bitmap, 1, w, h);
  kit_test::live_plot(g, 3000, 500);
  const kit::gfx::DrawList list = g.current().list;
  using F = kit::res::PictureFile;
  const std::pair<F, const char*> files[] = {{F::PostScript, "plot.ps"}, {F::Eps, "plot.eps"}, {F::Svg, "plot.svg"},
                                             {F::Hpgl, "plot.hpgl"},     {F::Dxf, "plot.dxf"}, {F::Cgm, "plot.cgm"},
                                             {F::Bmp, "plot.bmp"},       {F::Pcx, "plot.pcx"}, {F::Png, "plot.png"},
                                             {F::Pdf, "plot.pdf"}};
  int status = 0;
  for (auto& [kind, name] : files)
    if (!kit::res::save_picture(list, kind, dir + "/" + name, w, h)) {
      std::fprintf(stderr, "%s/%s: cannot be written\n", dir.c_str(), name);
      status = 1;
    }
  return status;
}
