// tavimore: the classic plot program for powder and single-crystal diffraction patterns.
#include <string>
#include <vector>

#include "classic_plot/shell/start.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::items::start(argc, argv);
    // Installed before tavimore_main so that redraws requested through the hook reach dessin from
    // the start.
    tvm::set_redraw_hook(tvm::dessin);
    // Skips the program name; with argc 0 both ends coincide and the list is empty.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = tvm::tavimore_main(arguments);
    kit::items::finish();
    return status;
  });
}
