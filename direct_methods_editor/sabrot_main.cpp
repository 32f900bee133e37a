// sabrot, the direct-methods input editor: edits the job file of the outside direct-methods
// program Bramo, starts Bramo on it and shows its listing.
#include <iostream>
#include <string>
#include <vector>

#include "direct_methods_editor/sabrot_gui.h"
#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kit::res::start(sabrot::sabrot_resources(), argc, argv);
    return fio::run_main([&] { return sabrot::Direct_Methods_Gui_Main(args); }, std::cerr);
  });
}
