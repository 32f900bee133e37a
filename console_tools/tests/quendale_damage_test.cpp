// The program's own executable on damaged copies of the shipped rutile job: atom values that
// are not finite (an infinite occupancy or B once gave sums of NaN), huge but finite ones
// that the computations take or that would overflow its lattice translations, an instruction
// value, and the file cut short or empty. Each run ends in time; a refusal names the job file
// and its line, and a normal end lists only finite numbers.
#include <gtest/gtest.h>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using namespace murv_test;

#if defined(QUENDALE_PATH)
TEST(QuendaleDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string ti = "ATOM Ti1 Ti 0.0    0.0    0.0  0.6 0.125 0.0  4";
  const std::string not_finite = " is not a finite number";
  run_damage_table(
      {QUENDALE_PATH, {"rutile"}, {{"rutile.cfl", slurp(KV_SOURCE_DIR + std::string("/examples/rutile/rutile.cfl"))}},
       {"rutile.bvs", "rutile_sum.bvs"}, ""},
      {
          {"occupancy Inf", "rutile.cfl", replacing(ti, "ATOM Ti1 Ti 0.0    0.0    0.0  0.6 Inf 0.0  4"),
           "rutile.cfl, line 3: the occupancy of atom Ti1" + not_finite},
          {"Biso Inf", "rutile.cfl", replacing(ti, "ATOM Ti1 Ti 0.0    0.0    0.0  Inf 0.125 0.0  4"),
           "rutile.cfl, line 3: the Biso of atom Ti1" + not_finite},
          {"Biso 1e30", "rutile.cfl", replacing(ti, "ATOM Ti1 Ti 0.0    0.0    0.0  1e30 0.125 0.0  4"), "", {}, {},
           true},
          {"x 1e9", "rutile.cfl", replacing("0.3048 0.3048", "1e9 0.3048"),
           "rutile.cfl, line 4: the x of atom O1 (1e+09) is beyond +-1e+08"},
          {"x NaN", "rutile.cfl", replacing("0.3048 0.3048", "NaN 0.3048"),
           "rutile.cfl, line 4: the x of atom O1" + not_finite},
          {"cell NaN", "rutile.cfl", replacing("CELL 4.5937", "CELL NaN"),
           "rutile.cfl, line 1: a cell parameter" + not_finite},
          // A finite edge whose square single precision cannot hold: the listing's metric and
          // every distance would be no number.
          {"a cell edge of 1e20", "rutile.cfl", replacing("CELL 4.5937", "CELL 1e20"),
           " => The CELL parameters build no cell:**********    4.5937    2.9587   90.000   90.000   90.000\n"
           " => in the file: rutile.cfl, line 1"},
          {"DMAX NaN", "rutile.cfl", replacing("DMAX 3.0 2.2", "DMAX NaN 2.2"),
           "rutile.cfl, line 5: a DMAX value" + not_finite},
          // A space-group number with a fraction names the group of its integer value, as its
          // symbol does; one outside 1 to 230 is refused.
          {"the space group 136.5", "rutile.cfl", replacing("P 42/m n m", "136.5"), "", {}, {}, true,
           " =>  Number of Space group: 136"},
          {"the space group 231", "rutile.cfl", replacing("P 42/m n m", "231"),
           " => Space group not built: Number of Space Group out of limits"},
          // A leading plus sign makes the field no number: it is refused as a symbol.
          {"the space group +14", "rutile.cfl", replacing("P 42/m n m", "+14"),
           " => Space group not built: Read as a Hermann-Mauguin symbol, +14 is refused: "
           "wrong space-group symbol: + 1 4"},
          {"cut short", "rutile.cfl", cut_short, ""},
          {"empty", "rutile.cfl", emptied, ""},
          {"BVPAR of an ion not in the list", "rutile.cfl", replacing("DISTANCE", "DISTANCE\nBVPAR Zr O 1.9"),
           "    Setting Table: The given Cation or Anion cannot be found in the atom list"},
          {"a byte-order mark before the cell", "rutile.cfl", with_byte_order_mark, "", {}, {}, true},
          // A job file that stands but cannot be read says what it is or the system's reason.
          {"the job file a folder", "rutile.cfl", unchanged,
           " => rutile.cfl is a folder", folder_in_place_of("rutile.cfl")},
          {"the job file a device", "rutile.cfl", unchanged,
           " => rutile.cfl is not a regular file", device_in_place_of("rutile.cfl"),
           {}, false, {}, nullptr, "does'nt exist"},
          {"the job file a loop of links", "rutile.cfl", unchanged,
           " => rutile.cfl cannot be opened: Too many levels of symbolic links",
           link_loop_in_place_of("rutile.cfl"), {}, false, {}, nullptr, "does'nt exist"},
          // A summary that cannot be written is said so, and never read back from the device.
          {"the summary a link to a full device", "rutile.cfl", unchanged,
           "The summary file could not be written: Cannot write file 'rutile_sum.bvs': No space left on device",
           device_in_place_of("rutile_sum.bvs", "/dev/full"), {}, false, {}, nullptr, "memory"},
          // A run that fails after reading the structure replaces the listing with its own, which
          // ends with the message; the summary of a step not reached stays as it was.
          {"a failed run's listing", "rutile.cfl", replacing("DISTANCE", "DISTANCE\nBVPAR Zr O 1.9"), "Setting Table",
           [](const ScratchDir& d) { older_file("rutile.bvs", "older\n")(d),
                                    older_file("rutile_sum.bvs", "older\n")(d); },
           {}, false, {}, nullptr, {}, nullptr,
           [](const ScratchDir& d) {
             if (d.read("rutile.bvs").find("Setting Table: The given Cation") == std::string::npos)
               return std::string("rutile.bvs does not hold the run's message");
             return still_holds("rutile_sum.bvs", "older\n")(d);
           }},
          // Standard descriptors closed at the start are opened on /dev/null: the outputs hold
          // their own text only.
          {"standard input, output and error closed", "rutile.cfl", [](const std::string& t) { return t; }, "", {}, {},
           true, {}, "0<&- 1>&- 2>&-"},
      });
}
#endif

}  // namespace
