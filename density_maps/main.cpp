// orvast: the console Fourier-map program. Usage: orvast control-file[.inp] [listing]; without
// arguments it asks for both names. Exit status 0 when the run finished OK, 1 otherwise.
#include <iostream>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "runtime/program_main.h"

// Its messages, a lack of memory's too, go to its console.
constinit fio::MessagePlace fio::program_message_place = fio::MessagePlace::console;

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_program([&] { return orvast::Fourier_Console_Main(args, std::cout, std::cin); },
                            std::cout, std::cerr);
  });
}
