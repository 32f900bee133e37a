// lomerine: finds the commensurate supercells or the propagation vectors that index a list
// of observed lines (the job's .sat file), writing the results to the job's .sup listing.
#include <iostream>
#include <string>

#include "kit/front_items/front_items.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"
#include "supercell_finder/window_module.h"

namespace {

constexpr fio::ProgramUsage usage{
    "lomerine", "[job]",
    "The supercell and propagation-vector finder: reads job.sat and writes the listing job.sup.\n"
    "Without an argument a file dialog asks for the job file.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    kit::items::start(argc, argv);
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += (i > 1 ? " " : "") + std::string(argv[i]);
    // A stop (a script that ends while the window waits, say) ends the run with its status and
    // its text, instead of escaping main.
    const int status = fio::run_main([&] { return lomerine::lomerine_main(arguments); }, std::cerr);
    kit::items::finish();
    return fio::finish_program(usage, status);
  });
}
