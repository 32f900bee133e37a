// orvast: the console Fourier-map program. Usage: orvast control-file[.inp] [listing]; without
// arguments it asks for both names. Exit status 0 when the run finished OK, 1 otherwise.
#include <iostream>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "orvast", "[control-file[.inp] [listing]]",
    "The Fourier-map program: computes the map the control file asks for, searches its peaks and\n"
    "writes the listing code.fout, the peaks code.pks and the exports. Without arguments it asks for\n"
    "the control file and the listing.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return orvast::Fourier_Console_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
