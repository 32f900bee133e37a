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
#include "runtime/program_options.h"
#include "runtime/units.h"

namespace {

constexpr fio::ProgramUsage usage{
    "kv2k", "[job[.pcr] [data[.ext] [lprompt | log]]]\nseq job data first last [letters [n [count]]]",
    "The refinement program: runs the control file job.pcr on its data file in the job's folder\n"
    "and writes the listings (job.out, job.sum), the profile file and the refined control file\n"
    "there; a data file or log typed on the command line is taken from the current folder.\n"
    "lprompt waits for Enter at the end; another third word sends the messages to word.log.\n"
    "Without arguments it asks for the job. seq (or cyc) refines the job over the numbered\n"
    "data files data1.dat, data2.dat ... from first to last.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // A console write that fails (a pipe whose reader has gone) is an error of the run, not a
    // signal that ends the program before its temporary files are removed.
    ::signal(SIGPIPE, SIG_IGN);
    kv::reset_program_state();
    kv::bind_engine_stages();
    int status = fio::run_program([&] { return kv::Refinement_Console_Main(args, fio::console_in()); }, std::cerr);
    // The last lines still buffered: a console that refuses them fails the run too.
    fio::console().flush();
    std::cout.flush();
    if ((!fio::console() || !std::cout || std::fflush(stdout) != 0) && status == 0) {
      std::cerr << " => The messages cannot be written to the standard output (" << std::strerror(errno) << ")\n";
      status = 1;
    }
    return fio::finish_program(usage, status);
  });
}
