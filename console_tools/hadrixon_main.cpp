// The hadrixon executable: the library's messages to the console, the command line to the
// program's main routine; a stop or a lack of memory ends it with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "console_tools/hadrixon.h"
#include "murvlib/murv_library.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "hadrixon", "[input[.cfl] [output]]",
    "Turns the molecules of a CFL file into rigid-body atom lines (output.tpcr, input.tpcr without\n"
    "an output name). Without arguments it asks for both names.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    murv::ConsoleMessages console_messages;
    murv::ScopedMessageBinding messages(console_messages);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return hadrixon::Rigid_Body_Conversion_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
