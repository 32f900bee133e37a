// The program's own executable on damaged copies of the shipped P 21/c job and its SHELX
// reflection file: numbers that are not finite or that no job means, a binary line where the
// reflection file is named, and files cut short or empty. Each run ends in time; a refusal
// names the file and its line, and a normal end writes only finite numbers (the intensity
// file is read by the refinement program).
#include <gtest/gtest.h>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using namespace murv_test;

#if defined(PILVORE_PATH)
TEST(PilvoreDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string folder = KV_SOURCE_DIR + std::string("/examples/p21c/");
  const std::string refl = "  -2   1   5  312.14   10.68";
  const std::string not_finite = " is not a finite number";
  run_damage_table(
      {PILVORE_PATH, {"p21c"}, {{"p21c.red", slurp(folder + "p21c.red")}, {"p21c.hkl", slurp(folder + "p21c.hkl")}},
       {"p21c.out", "p21c.int", "p21c.rej"}, "\n"},
      {
          {"WAVE NaN", "p21c.red", replacing("WAVE   0.71", "WAVE   NaN"), "p21c.red, line 5: the value of WAVE" + not_finite},
          {"WAVE 1e40", "p21c.red", replacing("WAVE   0.71", "WAVE   1e40"), "p21c.red, line 5: the value of WAVE" + not_finite},
          {"WAVE 1e9", "p21c.red", replacing("WAVE   0.71", "WAVE   1e9"), "p21c.red, line 5: the value of WAVE (1e+09) is beyond +-1000"},
          {"cell angle Inf", "p21c.red", replacing("104.5", "Inf"), "p21c.red, line 4: a cell parameter" + not_finite},
          {"intensity NaN", "p21c.hkl", replacing(refl, "  -2   1   5     NaN   10.68"), "p21c.hkl, line 1: the intensity" + not_finite},
          {"intensity 1e40", "p21c.hkl", replacing(refl, "  -2   1   5  1.0e40   10.68"), "p21c.hkl, line 1: the intensity" + not_finite},
          {"sigma Inf", "p21c.hkl", replacing(refl, "  -2   1   5  312.14     Inf"), "p21c.hkl, line 1: the sigma" + not_finite},
          {"binary file name", "p21c.red", replacing("INPFIL p21c.hkl", std::string("INPFIL \x01\x7f\xff\xfe\x00z", 13)),
           "p21c.red, line 2: the reflection file is not a file name"},
          {"job cut short", "p21c.red", cut_short, ""},
          {"job empty", "p21c.red", emptied, ""},
          {"reflections cut short", "p21c.hkl", cut_short, ""},
          {"reflections empty", "p21c.hkl", emptied, ""},
          {"reflections with a byte-order mark", "p21c.hkl", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, "",
           {}, {}, true},
          // Too few reflections: the closing line names the file, and bytes that are no text
          // are not echoed to the terminal.
          {"reflections of binary noise", "p21c.hkl",
           [](const std::string&) { return std::string("\x1b[2J\x01\xfe\xff\x9b\x07 noise\n\x1b]0;x\x07\n"); },
           "pilvore: the run failed (exit status 1): The number of reflections is TOO LOW! ... there is a problem! "
           "Last read line: (the line holds characters that cannot be shown) in the file: p21c.hkl"},
          {"job with a byte-order mark", "p21c.red", with_byte_order_mark, "", {}, {}, true},
          // A file that stands but cannot be read: the missing file's line, then what it is or
          // the system's reason.
          {"job a folder", "p21c.red", unchanged, " => File: p21c.red not found!\n => p21c.red is a folder",
           folder_in_place_of("p21c.red")},
          {"reflections a device", "p21c.hkl", unchanged, " => File: p21c.hkl not found!\n => p21c.hkl is not a regular file",
           device_in_place_of("p21c.hkl")},
      });
}

// In a job folder of 300 characters and more, the job and the reflection file it names both
// by their full paths: they are found, and the outputs go beside them.
TEST(PilvoreDeepFolder, TheJobNamedByItsFullPathRuns) {
  const std::string folder = KV_SOURCE_DIR + std::string("/examples/p21c/");
  const std::string job = replaced(slurp(folder + "p21c.red"), "INPFIL p21c.hkl", "INPFIL {folder}/p21c.hkl");
  run_in_deep_folder({PILVORE_PATH, {}, {{"p21c.red", job}, {"p21c.hkl", slurp(folder + "p21c.hkl")}},
                      {"p21c.out", "p21c.int"}, "\n"},
                     {"{folder}/p21c"});
}
#endif

}  // namespace
