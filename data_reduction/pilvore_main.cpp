// pilvore: reduces single-crystal integrated intensities. Usage: pilvore [job-code]; with a
// code the job is read from code.red, without one the program asks for it on the console.
// Exit status 0 after a normal run, 1 after a stop.
#include <iostream>
#include <string>
#include <vector>

#include "data_reduction/pilvore.h"
#include "runtime/program_main.h"

// Its messages, a lack of memory's too, go to its console.
constinit fio::MessagePlace fio::program_message_place = fio::MessagePlace::console;

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_program([&] { return pilvore::Data_Reduction_Main(args, std::cout, std::cin); },
                            std::cout, std::cerr);
  });
}
