// vandrosk: representation analysis of magnetic and displacive structures.
#include <iostream>
#include <string>
#include <vector>

#include "irreps/vandrosk.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return vdk::Repr_Analysis_Main(args, std::cout, std::cin);
}
