// selvora, the powder pattern calculator: computes a powder diffraction pattern (X-rays or
// neutrons) from a structure, optionally as a randomly distorted supercell, writes it with a
// listing and starts the plot program on it.
#include <iostream>

#include "kit/front_res/front_res.h"
#include "pattern_calculator/selvora_window.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    // The calculator takes no argument: its jobs are opened with File > Open.
    kit::res::start(selvora::selvora_resources(), argc, argv);
    selvora::Selvora_State state;
    return fio::run_main([&] { return selvora::Selvora_Main(state); }, std::cerr);
  });
}
