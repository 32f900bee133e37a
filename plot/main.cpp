// The plot program tavimore-2006: tavimore-2006 [file [width height]]. It ends from its root
// window (status 0), or with a fault text and a non-zero status.
#include <iostream>

#include "plot/root_window/pelv_main.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "tavimore-2006", "[file [width height]]",
    "The plot program: draws observed, calculated and difference profiles (.prf), patterns and\n"
    "buffer files, with its tools for x-spaces, detector images and sequential results.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    return fio::finish_program(usage, fio::run_program([&] { pelv::Tavimore2006_Main(argc, argv); }, std::cerr));
  });
}
