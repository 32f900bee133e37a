// lomerine: finds the commensurate supercells or the propagation vectors that index a list
// of observed lines (the job's .sat file), writing the results to the job's .sup listing.
#include <string>

#include "kit/front_items/front_items.h"
#include "supercell_finder/window_module.h"

int main(int argc, char** argv) {
  kit::items::start(argc, argv);
  std::string arguments;
  for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
  const int status = lomerine::lomerine_main(arguments);
  kit::items::finish();
  return status;
}
