// kv2k, the console build of the refinement program.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "refinement/console/kv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_state.h"
#include "runtime/program_main.h"
#include "runtime/units.h"

// Its messages, a lack of memory's too, go to its console.
constinit fio::MessagePlace fio::program_message_place = fio::MessagePlace::console;

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A console write that fails (a pipe whose reader has gone) is an error of the run, not a
    // signal that ends the program before its temporary files are removed.
    ::signal(SIGPIPE, SIG_IGN);
    kv::reset_program_state();
    kv::bind_engine_stages();
    int status = fio::run_program([&] { return kv::Refinement_Console_Main(args, fio::console_in()); },
                                  std::cout, std::cerr);
    // The last lines still buffered: a console that refuses them fails the run too.
    fio::console().flush();
    std::cout.flush();
    if ((!fio::console() || !std::cout || std::fflush(stdout) != 0) && status == 0) {
      std::cerr << " => The messages cannot be written to the standard output (" << std::strerror(errno) << ")\n";
      status = 1;
    }
    return status;
  });
}
