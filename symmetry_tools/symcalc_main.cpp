// symcalc, the symmetry calculator: the information, operators, special positions, reflection
// conditions and orbits of one space group at a time.
#include <iostream>

#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"
#include "symmetry_tools/symcalc.h"

namespace {

constexpr fio::ProgramUsage usage{
    "symcalc", "",
    "The symmetry calculator: the information, operators, special positions, reflection conditions\n"
    "and orbits of a space group given by symbol, number or generators.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    kit::res::start(symcalc::symcalc_resources(), argc, argv);
    return fio::finish_program(usage, fio::run_main([] { return symcalc::Symcalc_Main(); }, std::cerr));
  });
}
