// The program's own executable on damaged copies of the shipped rutile Patterson job and its
// structure factors: numbers that are not finite (a structure factor of 1e40 once gave a map
// of Infinity), huge ones that the computation takes and those with which it would fail, and
// files cut short or empty. Each run ends in time; a refusal names the file and its line,
// and a normal end writes only finite numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/open_files_limit.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using namespace murv_test;

#if defined(ORVAST_PATH)
TEST(OrvastDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string folder = KV_SOURCE_DIR + std::string("/examples/rutile/");
  const std::string not_finite = " is not a finite number";
  const std::string control = slurp(folder + "rutile.inp"), reflections = slurp(folder + "rutile.fou");
  const std::string replace = " => Message Error: Cannot open file '";
  const std::vector<std::string> outputs = {"rutile.fout", "rutile.pks", "rutile.bin", "rutile.vts", "rutile.pdb"};
  // The limit on open files that leaves the run one descriptor beside those it starts with.
  const std::string one_free = murv_test::open_files_beyond_held(1);
  run_damage_table(
      {ORVAST_PATH, {"rutile"}, {{"rutile.inp", control}, {"rutile.fou", reflections}},
       {"rutile.fout", "rutile.pks"}, ""},
      {
          {"Fcal 1e40", "rutile.fou", replacing("36.1043", "1e40"), "rutile.fou, line 3: a value of the reflection"},
          {"Fcal 1e30", "rutile.fou", replacing("36.1043", "1e30"),
           "rutile.fou, line 3: a value of the reflection (1e+30) is beyond +-1e+12"},
          {"Fobs NaN", "rutile.fou", replacing("34.6257", "NaN"), "rutile.fou, line 3: a value of the reflection" + not_finite},
          {"phase Inf", "rutile.fou", replacing("23.9110     0.000", "23.9110     Inf"),
           "rutile.fou, line 4: a value of the reflection" + not_finite},
          {"cell NaN", "rutile.inp", replacing("2.9587", "NaN"), "rutile.inp, line 2: a cell parameter" + not_finite},
          {"scan Inf", "rutile.inp", replacing("scan  10", "scan  Inf"), "rutile.inp, line 7: the number of peaks" + not_finite},
          // The number of peaks is the 32-bit integer of its whole part: one that would wrap
          // ("-4000000000" to 294967296) is refused; any other is searched for, the table no
          // larger than the map's peaks can fill.
          {"scan 4000000000", "rutile.inp", replacing("scan  10", "scan  4000000000"),
           "rutile.inp, line 7: the number of peaks (4e+09) is beyond +-2.147484e+09"},
          {"scan -4000000000", "rutile.inp", replacing("scan  10", "scan  -4000000000"),
           "rutile.inp, line 7: the number of peaks (-4e+09) is beyond +-2.147484e+09"},
          {"scan 2000000000", "rutile.inp", replacing("scan  10", "scan  2000000000"), "", {}, {}, true, {}, nullptr,
           {}, nullptr,
           [](const ScratchDir& d) {
             return d.read("rutile.pks").starts_with("       Number of Peaks =    15\n")
                        ? std::string()
                        : "rutile.pks does not hold the 15 peaks of the map:\n" + d.read("rutile.pks");
           }},
          {"a cell edge of 20000", "rutile.inp", replacing("scan  10", "scan  10\ngrid 16 16 16\ncell 20000 4.5937 2.9587 90 90 90"),
           "", {}, {}, true},
          {"an atom at x 1e9", "rutile.inp", replacing("scan  10", "scan  10\natom Ti1 1e9 0 0"),
           "rutile.inp, line 8: the x of the atom (1e+09) is beyond +-1e+08"},
          // Distances up to 1e6 would ask for neighbour tables that no memory holds: the listing
          // says so where the distances would stand, and the run ends.
          {"list dist 1e6", "rutile.inp", replacing("scan  10", "scan  10\natom Ti1 0 0 0\nlist dist 0.5 1e6"), "", {},
           {}, true, {}, nullptr, {}, nullptr,
           [](const ScratchDir& d) {
             return d.read("rutile.fout").find(" atoms and peaks within Dmax 0.1000E+07 need ") == std::string::npos
                        ? std::string("rutile.fout does not say why the distances are not listed")
                        : std::string();
           }},
          {"reflections cut short", "rutile.fou", cut_short, ""},
          {"reflections empty", "rutile.fou", emptied, ""},
          {"control cut short", "rutile.inp", cut_short, ""},
          {"control empty", "rutile.inp", emptied, ""},
          // An editor's byte-order mark before the first instruction: the job runs as it is.
          {"control with a byte-order mark", "rutile.inp", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, "",
           {}, {}, true},
          // A file that stands but cannot be read says what it is or the system's reason.
          {"control a folder", "rutile.inp", unchanged, "rutile.inp is a folder",
           folder_in_place_of("rutile.inp")},
          {"reflections a device", "rutile.fou", unchanged,
           " => Message Error: Opening the HKL - F's Data File: rutile.fou (rutile.fou is not a regular file)\n",
           device_in_place_of("rutile.fou")},
          // A file the control file names that is not there: the system's reason follows the
          // message, as for one that stands but cannot be read.
          {"reflections missing", "rutile.fou", unchanged,
           " => Message Error: Opening the HKL - F's Data File: rutile.fou (No such file or directory)\n"
           " => File: rutile.inp\n",
           [](const ScratchDir& d) { std::filesystem::remove(d.path("rutile.fou")); }},
          {"atom file missing", "rutile.inp", replacing("file  bin", "file  atom rutile.atm\nfile  bin"),
           " => Message Error: Opening the ATM Data File: rutile.atm (No such file or directory)\n"
           " => File: rutile.inp\n"},
          // A control file that stands is never said to be missing: a loop of links is a file
          // that cannot be opened, with the system's reason.
          {"control a loop of links", "rutile.inp", unchanged,
           " => Message Error: Opening the Input Control File: rutile.inp\n", link_loop_in_place_of("rutile.inp"), {},
           false, "rutile.inp cannot be opened: Too many levels of symbolic links",
           nullptr, "does not exist"},
          {"maximum-entropy density a loop of links", "rutile.inp", replacing("four  patt fcsq", "four  fobs mem dens.mem"),
           "dens.mem cannot be opened: Too many levels of symbolic links",
           link_loop_in_place_of("dens.mem"), {}, false, {}, nullptr, "doesn't exist"},
          {"the second read of the control file refused by a limit of open files", "rutile.inp", unchanged,
           "rutile.inp cannot be opened: Too many open files", {}, {}, false, {},
           nullptr, {}, one_free.c_str()},
          // An output that cannot be made or written gives its file and the system's reason.
          {"listing a folder", "rutile.inp", unchanged,
           " => Message Error: Opening the Output File\n => File: rutile.fout: Is a directory",
           folder_in_place_of("rutile.fout")},
          // The binary map's failure gives its reason on the console too, as the peaks file's.
          {"binary map a link to a full device", "rutile.inp", unchanged,
           " => Message Error: Writing the Binary File: rutile.bin\n"
           " => Cannot write file 'rutile.bin': No space left on device\n",
           device_in_place_of("rutile.bin", "/dev/full"), {}, false, {}, nullptr, "Opening the Binary File"},
          {"binary map a folder", "rutile.inp", unchanged,
           " => Message Error: Opening the Binary File: rutile.bin\n"
           " => Cannot open file 'rutile.bin': Is a directory\n",
           folder_in_place_of("rutile.bin")},
          // The peaks file says its cause as the other files do; the exports of the map that
          // was computed are still written.
          {"peaks a folder", "rutile.inp", unchanged,
           " => Message Error: Opening the Peaks Information File: rutile.pks",
           folder_in_place_of("rutile.pks"), {}, false, "Is a directory", nullptr, {}, nullptr,
           [](const ScratchDir& d) { return d.has("rutile.vts") && d.has("rutile.pdb") ? "" : "no exports"; }},
          // An output that is one of the run's inputs (by name, another spelling, a link) would
          // replace it: the run is refused before anything is written, naming both.
          {"listing named as the control file", "rutile.inp", unchanged,
           replace + "rutile.inp': it would replace the input file 'rutile.inp' of this run", {}, {"rutile", "rutile.inp"},
           false, {}, nullptr, {}, nullptr, input_kept_nothing_written("rutile.inp", control, outputs)},
          {"listing named as the reflections", "rutile.inp", unchanged,
           replace + "./rutile.fou': it would replace the input file 'rutile.fou' of this run", {}, {"rutile", "./rutile.fou"},
           false, {}, nullptr, {}, nullptr, input_kept_nothing_written("rutile.fou", reflections, outputs)},
          {"listing a hard link to the control file", "rutile.inp", unchanged,
           replace + "run.lst': it would replace the input file 'rutile.inp' of this run", hard_link_to("run.lst", "rutile.inp"),
           {"rutile", "run.lst"}, false, {}, nullptr, {}, nullptr, input_kept_nothing_written("rutile.inp", control, outputs)},
          {"reflections read through a symbolic link to the listing", "rutile.inp",
           replacing("file  fou rutile.fou", "file  fou refl.lnk"),
           replace + "rutile.fou': it would replace the input file 'refl.lnk' of this run",
           symbolic_link_to("refl.lnk", "rutile.fou"), {"rutile", "rutile.fou"}, false, {}, nullptr, {}, nullptr,
           input_kept_nothing_written("rutile.fou", reflections, outputs)},
          {"listing named as the binary map", "rutile.inp", unchanged,
           replace + "rutile.bin': it is also the output file 'rutile.bin' of this run", {}, {"rutile", "rutile.bin"}, false,
           {}, nullptr, {}, nullptr, input_kept_nothing_written("rutile.inp", control, outputs)},
          {"reflections named as the peaks file", "rutile.inp", replacing("file  fou rutile.fou", "file  fou rutile.pks"),
           replace + "rutile.pks': it would replace the input file 'rutile.pks' of this run",
           [reflections](const ScratchDir& d) { d.file("rutile.pks", reflections); }, {}, false, {}, nullptr, {}, nullptr,
           input_kept_nothing_written("rutile.pks", reflections, {"rutile.fout", "rutile.bin", "rutile.vts"})},
          // A file a line names to be read is an input though a later line names another.
          {"peaks named as reflections a later line replaces", "rutile.inp",
           replacing("file  fou rutile.fou", "file  fou rutile.pks\nfile  fou rutile.fou"),
           replace + "rutile.pks': it would replace the input file 'rutile.pks' of this run",
           [reflections](const ScratchDir& d) { d.file("rutile.pks", reflections); }, {}, false, {}, nullptr, {}, nullptr,
           input_kept_nothing_written("rutile.pks", reflections, {"rutile.fout", "rutile.bin", "rutile.vts"})},
      });
}
#endif

}  // namespace
