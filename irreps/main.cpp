// vandrosk: representation analysis of magnetic and displacive structures. A stop or a lack of
// memory ends the run with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "irreps/vandrosk.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return fio::run_program([&] { return vdk::Repr_Analysis_Main(args, std::cout, std::cin); }, std::cerr);
}
