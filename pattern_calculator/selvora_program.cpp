// selvora, the powder pattern calculator: computes a powder diffraction pattern (X-rays or
// neutrons) from a structure, optionally as a randomly distorted supercell, writes it with a
// listing and starts the plot program on it.
#include <iostream>

#include "kit/front_res/front_res.h"
#include "pattern_calculator/selvora_window.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "selvora", "",
    "The powder pattern calculator: computes a powder pattern (X-rays or neutrons) from a\n"
    "structure, writes it with a listing and starts the plot program on it.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    // The calculator opens its jobs with File > Open: a file named on the command line would be
    // ignored, and the user would face an empty form without a word.
    if (argc > 1) {
      std::cerr << usage.name << ": takes no argument, not " << argv[1] << "; open a job with File > Open (" << usage.name
                << " --help tells more)\n";
      return 2;
    }
    kit::res::start(selvora::selvora_resources(), argc, argv);
    selvora::Selvora_State state;
    return fio::finish_program(usage, fio::run_main([&] { return selvora::Selvora_Main(state); }, std::cerr));
  });
}
