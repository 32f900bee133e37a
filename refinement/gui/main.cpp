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
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "wkv2k", "[[dir/]job[.pcr] [data]]\nseq job data first last [letters [n [count]]]",
    "The windowed refinement program: runs the job on start-up when one is named, with a live plot\n"
    "of the observed and calculated profiles; otherwise Load picks a control file and Run runs it.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The kit's start first: under a memory limit it refuses a start without room for the
    // window, naming the limit and the window's need, before the engine's state takes memory.
    kit::res::start(wkv2k::wkv2k_resources(), argc, argv);
    kv::reset_program_state();
    kv::bind_engine_stages();
    wkv2k::bind_gui_parts();
    return fio::finish_program(usage, fio::run_main([&] { return wkv2k::Refinement_Gui_Main(args); }, std::cerr));
  });
}
