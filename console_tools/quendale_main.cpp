// The quendale executable: the library's messages to the console, the command line to the
// program's main routine; a stop or a lack of memory ends it with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "console_tools/quendale.h"
#include "murvlib/murv_library.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "quendale", "[code[.cfl | .cif]]",
    "Bond valence: distances, angles, bond-valence sums and maps of the structure in code.cfl (or\n"
    "code.cif), written to code.bvs. Without an argument it asks for the code.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    murv::ConsoleMessages console_messages;
    murv::ScopedMessageBinding messages(console_messages);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return quendale::Bond_Valence_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
