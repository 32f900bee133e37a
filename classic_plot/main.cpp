// tavimore: the classic plot program for powder and single-crystal diffraction patterns.
#include <string>
#include <vector>

#include "classic_plot/shell/services.h"
#include "classic_plot/shell/start.h"
#include "kit/front_items/front_items.h"

int main(int argc, char** argv) {
  kit::items::start(argc, argv);
  tvm::bind_program_services();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = tvm::tavimore_main(arguments);
  kit::items::finish();
  return status;
}
