// kv2k, the console build of the refinement program.
#include <iostream>
#include <string>
#include <vector>

#include "refinement/console/kv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_state.h"
#include "runtime/program_main.h"
#include "runtime/units.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  kv::reset_program_state();
  kv::bind_engine_stages();
  return fio::run_program([&] { return kv::Refinement_Console_Main(args, fio::console_in()); }, std::cerr);
}
