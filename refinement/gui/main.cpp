// wkv2k, the windowed build of the refinement program.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The kit's start first: under a memory limit it refuses a start without room for the
    // window, naming the limit and the window's need, before the engine's state takes memory.
    kit::res::start(wkv2k::wkv2k_resources(), argc, argv);
    kv::reset_program_state();
    kv::bind_engine_stages();
    wkv2k::bind_gui_parts();
    return fio::run_main([&] { return wkv2k::Refinement_Gui_Main(args); }, std::cerr);
  });
}
