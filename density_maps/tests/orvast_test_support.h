// What the orvast tests share: a scratch folder, a run of the program in the test process
// with a fixed clock, and file reading.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "density_maps/orvast.h"
#include "murvlib/fourier_bin.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "runtime/clock.h"

namespace orvast_test {

namespace fs = std::filesystem;

using murv_test::data_path;

using murv_test::slurp;

// A scratch folder for a run's control file and outputs; with enter, the test works in it.
class Scratch : public murv_test::ScratchDir {
 public:
  explicit Scratch(bool enter = false) : ScratchDir("orvast", enter) {}
  bool exists(const std::string& name) const { return has(name); }
};

using murv_test::Outcome;

// A reflection file of four reflections in P 1 (h, k, l, Fobs, Fcal, phase).
inline const std::string small_fou =
    "! four reflections\n"
    "   1   0   0   10.0   9.0    0.0\n"
    "   0   1   0    5.0   5.5   90.0\n"
    "   0   0   1    4.0   4.0  -90.0\n"
    "   1   1   1    2.0   2.0   45.0\n";

// The program with the arguments and console input given, on a fixed clock (27/12/2026
// 02:00:00, 1.5 s of processor time that does not move).
inline Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
  fio::FixedClock clock(fio::DateTime{2026, 12, 27, 2, 0, 0, 0, 0}, 1.5);
  return murv_test::run_in_process(orvast::Fourier_Console_Main, args, input);
}

// The lines of a text.
inline std::vector<std::string> lines_of(const std::string& text) { return murv_test::lines(text); }

}  // namespace orvast_test
