// symcalc, the symmetry calculator: the information, operators, special positions, reflection
// conditions and orbits of one space group at a time.
#include <iostream>

#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "symmetry_tools/symcalc.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::res::start(symcalc::symcalc_resources(), argc, argv);
    return fio::run_main([] { return symcalc::Symcalc_Main(); }, std::cerr);
  });
}
