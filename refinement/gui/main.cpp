// wkv2k, the windowed build of the refinement program.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  kv::reset_program_state();
  kv::bind_engine_stages();
  kit::res::start(wkv2k::wkv2k_resources(), argc, argv);
  wkv2k::bind_gui_parts();
  return fio::run_main([&] { return wkv2k::Refinement_Gui_Main(args); }, std::cerr);
}
