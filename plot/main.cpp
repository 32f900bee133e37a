// The plot program tavimore-2006: tavimore-2006 [file [width height]]. It ends from its root
// window (status 0), or with a fault text and a non-zero status.
#include <iostream>

#include "plot/root_window/pelv_main.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    return fio::run_program([&] { pelv::Tavimore2006_Main(argc, argv); }, std::cerr, std::cerr);
  });
}
