// The quendale executable: the library's messages to the console, the command line to the
// program's main routine; a stop or a lack of memory ends it with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "console_tools/quendale.h"
#include "murvlib/murv_library.h"
#include "runtime/program_main.h"

// Its messages, a lack of memory's too, go to its console.
constinit fio::MessagePlace fio::program_message_place = fio::MessagePlace::console;

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    murv::ConsoleMessages console_messages;
    murv::ScopedMessageBinding messages(console_messages);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_program([&] { return quendale::Bond_Valence_Main(args, std::cout, std::cin); },
                            std::cout, std::cerr);
  });
}
