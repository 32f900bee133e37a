// The program's own executable on damaged copies of the shipped water molecule: numbers that
// are not finite as the reals they are read into on an atom, CELL or XYZ_Frame line (a B of
// 1e40 once went into the rigid-body file), huge finite ones that the conversion takes, and
// the file cut short or empty. Each run ends in time; a refusal names the file and its line,
// and a normal end writes only finite numbers.
#include <gtest/gtest.h>

#include <string>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using namespace murv_test;

#if defined(HADRIXON_PATH)
TEST(HadrixonDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string not_finite = " is not a finite number";
  const std::string input = slurp(KV_SOURCE_DIR + std::string("/examples/water/water.cfl"));
  const std::string replace = " => Cannot open file '";
  run_damage_table(
      {HADRIXON_PATH, {"water"}, {{"water.cfl", input}},
       {"water.tpcr"}, ""},
      {
          {"Biso 1e40", "water.cfl", replacing("1.5 1.0", "1e40 1.0"),
           "water.cfl, line 3: a number of the line" + not_finite},
          {"Biso 1e30", "water.cfl", replacing("1.5 1.0", "1e30 1.0"), "", {}, {}, true},
          {"a coordinate 1e30", "water.cfl", replacing("0.20 0.20 0.30", "1e30 0.20 0.30"), "", {}, {}, true},
          {"a cell edge of 1e7", "water.cfl", replacing("CELL 10.0", "CELL 1e7"), "", {}, {}, true},
          // A finite edge whose volume single precision cannot hold is no cell: the run goes
          // on without one (the rigid-body file held NaN and Infinity in its cell block).
          {"a cell edge of 1e38", "water.cfl", replacing("CELL 10.0", "CELL 1e38"), "", {}, {}, true,
           " => The cell of line 1 of water.cfl is rejected: Bad cell parameters"},
          {"coordinate NaN", "water.cfl", replacing("0.20 0.20 0.30", "NaN 0.20 0.30"),
           "water.cfl, line 4: a number of the line" + not_finite},
          {"occupancy Inf", "water.cfl", replacing("2.0 1.0", "2.0 Inf"),
           "water.cfl, line 4: a number of the line" + not_finite},
          {"cell Inf", "water.cfl", replacing("CELL 10.0", "CELL Inf"),
           "water.cfl, line 1: a number of the line" + not_finite},
          {"frame NaN", "water.cfl", replacing("XYZ_Frame  0.2", "XYZ_Frame  NaN"),
           "water.cfl, line 6: a number of the line" + not_finite},
          // Two atoms of the rigid group at one place: its frame was NaN in water.tpcr.
          {"line 3 given twice", "water.cfl",
           replacing("O1  O  0.10 0.20 0.30  0 0 0  1.5 1.0\n",
                     "O1  O  0.10 0.20 0.30  0 0 0  1.5 1.0\nO1  O  0.10 0.20 0.30  0 0 0  1.5 1.0\n"),
           "Atom O1 stands at the place of atom O1 of line 3 (molecule water: a rigid group needs distinct atoms): "
           "line 4 of water.cfl"},
          {"three blank lines after line 2", "water.cfl", replacing("MOLE 3 water F\n", "MOLE 3 water F\n\n\n\n"),
           "The blank line (read as an atom at 0 0 0) stands at the place of the blank line 3 (molecule water: a rigid "
           "group needs distinct atoms): line 4 of water.cfl"},
          // One blank line is an atom at 0 0 0, apart from the others: the molecule converts.
          {"one blank line after line 2", "water.cfl", replacing("MOLE 3 water F\n", "MOLE 3 water F\n\n"), "", {}, {},
           true},
          // The three atoms in line: the Z-matrix form has no frame, it is reported and left
          // out (it was written with NaN).
          {"three atoms in line", "water.cfl", replacing("H2  H  0.10 0.30 0.30", "H2  H  0.30 0.20 0.30"), "", {}, {},
           true, "The Z-matrix form of the molecule is undefined"},
          {"cut short", "water.cfl", cut_short, ""},
          {"empty", "water.cfl", emptied, ""},
          {"a byte-order mark before CELL", "water.cfl", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, "",
           {}, {}, true},
          // An input file that stands but cannot be read says what it is or the system's reason.
          {"the input a folder", "water.cfl", unchanged, " => water.cfl is a folder",
           folder_in_place_of("water.cfl")},
          {"the input a device", "water.cfl", unchanged,
           " => water.cfl is not a regular file", device_in_place_of("water.cfl")},
          // An output that is the input itself (by name, or as another spelling of its path) is
          // refused before anything is written, naming both.
          {"the input named as the output", "water.cfl", unchanged,
           replace + "water.tpcr': it would replace the input file 'water.tpcr' of this run",
           [input](const ScratchDir& d) { d.file("water.tpcr", input); }, {"water.tpcr"}, false, {}, nullptr, {},
           nullptr,
           input_kept_nothing_written("water.tpcr", input, {})},
          {"the output named as the input after ./", "water.cfl", unchanged,
           replace + "./water.tpcr': it would replace the input file 'water.tpcr' of this run",
           [input](const ScratchDir& d) { d.file("water.tpcr", input); }, {"water.tpcr", "./water.tpcr"}, false, {},
           nullptr, {}, nullptr, input_kept_nothing_written("water.tpcr", input, {})},
      });
}
#endif

}  // namespace
