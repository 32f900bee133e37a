// lomerine: finds the commensurate supercells or the propagation vectors that index a list
// of observed lines (the job's .sat file), writing the results to the job's .sup listing.
#include <iostream>
#include <string>

#include "kit/front_items/front_items.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "supercell_finder/window_module.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::items::start(argc, argv);
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    // A stop (a script that ends while the window waits, say) ends the run with its status and
    // its text, instead of escaping main.
    const int status = fio::run_main([&] { return lomerine::lomerine_main(arguments); }, std::cerr);
    kit::items::finish();
    return status;
  });
}
