// The program's own executable on damaged copies of the shipped P 21/c job and its SHELX
// reflection file: numbers that are not finite, huge ones that the reduction takes, a binary
// line where the reflection file is named, and files cut short or empty. Each run ends in time; a refusal
// names the file and its line, and a normal end writes only finite numbers (the intensity
// file is read by the refinement program).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/open_files_limit.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using namespace murv_test;

#if defined(PILVORE_PATH)
TEST(PilvoreDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string folder = KV_SOURCE_DIR + std::string("/examples/p21c/");
  const std::string refl = "  -2   1   5  312.14   10.68";
  const std::string not_finite = " is not a finite number";
  const std::string job = slurp(folder + "p21c.red"), hkl = slurp(folder + "p21c.hkl");
  const std::string replace = " => Cannot open file '";
  // The limit on open files that leaves the run three descriptors beside those it starts with.
  const std::string three_free = murv_test::open_files_beyond_held(3);
  const auto reflections_as = [hkl](const std::string& name) {
    return [hkl, name](const ScratchDir& d) { d.file(name, hkl); };
  };
  run_damage_table(
      {PILVORE_PATH, {"p21c"}, {{"p21c.red", job}, {"p21c.hkl", hkl}},
       {"p21c.out", "p21c.int", "p21c.rej"}, "\n"},
      {
          {"WAVE NaN", "p21c.red", replacing("WAVE   0.71", "WAVE   NaN"),
           "p21c.red, line 5: the value of WAVE" + not_finite},
          {"WAVE 1e40", "p21c.red", replacing("WAVE   0.71", "WAVE   1e40"),
           "p21c.red, line 5: the value of WAVE" + not_finite},
          {"WAVE 1e9", "p21c.red", replacing("WAVE   0.71", "WAVE   1e9"), "", {}, {}, true},
          {"a cell edge of 20000", "p21c.red", replacing("CELL   7.3", "CELL   20000"), "", {}, {}, true},
          // Finite edges whose volume (1e38) or squares (1e20) single precision cannot hold:
          // the intensity file would hold NaN.
          {"a cell edge of 1e38", "p21c.red", replacing("CELL   7.3", "CELL   1e38"),
           " => Unit cell not accepted: Bad cell parameters\n => in the file: p21c.red\n"
           " => Please check your input file at line:      4 !"},
          {"a cell edge of 1e20", "p21c.red", replacing("CELL   7.3", "CELL   1e20"),
           " => Unit cell not accepted: Bad cell parameters\n => in the file: p21c.red"},
          {"cell angle Inf", "p21c.red", replacing("104.5", "Inf"), "p21c.red, line 4: a cell parameter" + not_finite},
          {"intensity NaN", "p21c.hkl", replacing(refl, "  -2   1   5     NaN   10.68"),
           "p21c.hkl, line 1: the intensity" + not_finite},
          {"intensity 1e40", "p21c.hkl", replacing(refl, "  -2   1   5  1.0e40   10.68"),
           "p21c.hkl, line 1: the intensity" + not_finite},
          {"sigma Inf", "p21c.hkl", replacing(refl, "  -2   1   5  312.14     Inf"),
           "p21c.hkl, line 1: the sigma" + not_finite},
          {"binary file name", "p21c.red",
           replacing("INPFIL p21c.hkl", std::string("INPFIL \x01\x7f\xff\xfe\x00z", 13)),
           "p21c.red, line 2: the reflection file is not a file name"},
          {"job cut short", "p21c.red", cut_short, ""},
          {"job empty", "p21c.red", emptied, ""},
          {"reflections cut short", "p21c.hkl", cut_short, ""},
          {"reflections empty", "p21c.hkl", emptied, ""},
          {"reflections with a byte-order mark", "p21c.hkl", [](const std::string& t) { return "\xEF\xBB\xBF" + t; },
           "",
           {}, {}, true},
          // Too few reflections: the console names the file, and bytes that are no text are not
          // echoed to the terminal.
          {"reflections of binary noise", "p21c.hkl",
           [](const std::string&) { return std::string("\x1b[2J\x01\xfe\xff\x9b\x07 noise\n\x1b]0;x\x07\n"); },
           " => The number of reflections is TOO LOW! ... there is a problem!\n"
           " => Last read line: (the line holds characters that cannot be shown)\n => in the file: p21c.hkl\n"},
          {"job with a byte-order mark", "p21c.red", with_byte_order_mark, "", {}, {}, true},
          // A file that stands but cannot be read says what it is or the system's reason, once,
          // never that it is not found.
          {"job a folder", "p21c.red", unchanged, " => p21c.red is a folder\n",
           folder_in_place_of("p21c.red"), {}, false, {}, nullptr, "not found"},
          {"reflections a device", "p21c.hkl", unchanged,
           " => p21c.hkl is not a regular file\n", device_in_place_of("p21c.hkl"), {},
           false, {}, nullptr, "not found"},
          {"reflections a loop of links", "p21c.hkl", unchanged,
           " => p21c.hkl cannot be opened: Too many levels of symbolic links\n",
           link_loop_in_place_of("p21c.hkl"), {}, false, {}, nullptr, "not found"},
          // The three outputs are made together: one that cannot be made leaves the earlier
          // listing as it was; a stop after they are made replaces it with the run's, which ends
          // with the message, and keeps the earlier intensity file.
          {"intensity file a folder", "p21c.red", unchanged,
           " => The output file p21c.int cannot be created: Cannot open file 'p21c.int': Is a directory",
           [](const ScratchDir& d) { older_file("p21c.out", "older\n")(d), folder_in_place_of("p21c.int")(d); }, {},
           false,
           {}, nullptr, {}, nullptr, still_holds("p21c.out", "older\n")},
          {"intensity file beyond a limit of open files", "p21c.red", unchanged,
           " => The output file p21c.int cannot be created: Cannot open file 'p21c.int': Too many open files",
           older_file("p21c.out", "older\n"), {}, false, {}, nullptr, {}, three_free.c_str(),
           still_holds("p21c.out", "older\n")},
          {"cell left out", "p21c.red", replacing("CELL   7.3 9.1 10.4 90 104.5 90\n", ""), " => UNIT CELL not GIVEN!",
           [](const ScratchDir& d) { older_file("p21c.out", "older\n")(d), older_file("p21c.int", "older\n")(d); }, {},
           false, {}, nullptr, {}, nullptr,
           [](const ScratchDir& d) {
             if (d.read("p21c.out").find(" => UNIT CELL not GIVEN!") == std::string::npos)
               return std::string("p21c.out does not hold the run's message");
             return still_holds("p21c.int", "older\n")(d);
           }},
          // An output that is one of the run's inputs (by name, another spelling of the path or
          // a hard link) is refused before any output is made, naming both.
          {"reflections named as the intensity file", "p21c.red", replacing("INPFIL p21c.hkl", "INPFIL p21c.int"),
           replace + "p21c.int': it would replace the input file 'p21c.int' of this run", reflections_as("p21c.int"),
           {},
           false, {}, nullptr, {}, nullptr, input_kept_nothing_written("p21c.int", hkl, {"p21c.out", "p21c.rej"})},
          {"reflections named as the rejection file after ./", "p21c.red",
           replacing("INPFIL p21c.hkl", "INPFIL ./p21c.rej"),
           replace + "p21c.rej': it would replace the input file './p21c.rej' of this run", reflections_as("p21c.rej"),
           {},
           false, {}, nullptr, {}, nullptr, input_kept_nothing_written("p21c.rej", hkl, {"p21c.out", "p21c.int"})},
          {"listing a hard link to the job file", "p21c.red", unchanged,
           replace + "p21c.out': it would replace the input file 'p21c.red' of this run",
           hard_link_to("p21c.out", "p21c.red"),
           {}, false, {}, nullptr, {}, nullptr, input_kept_nothing_written("p21c.red", job, {"p21c.int", "p21c.rej"})},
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

// A job typed with a folder (`pilvore sub/p21c`) is read from there, and the run stays in the
// folder it was started in: the reflection file of line 2 is read and the outputs of line 3
// are written from there, wherever the job file lies.
TEST(PilvoreElsewhere, TheJobsFilesAreNamedFromTheStartFolder) {
  const std::string folder = KV_SOURCE_DIR + std::string("/examples/p21c/");
  const std::string job = slurp(folder + "p21c.red"), hkl = slurp(folder + "p21c.hkl");
  struct Case {
    std::string name;
    std::string job;                 // sub/p21c.red
    std::string reflections;         // where the reflection file stands
    int32_t status;
    std::vector<std::string> files;  // every file left, from the start folder
    std::string console;
  };
  const std::string in_sub =
      replaced(replaced(job, "INPFIL p21c.hkl", "INPFIL sub/p21c.hkl"), "OUTFIL p21c", "OUTFIL sub/p21c");
  const std::vector<Case> cases{
      {"the job's names from the start folder", job, "p21c.hkl", 0,
       {"sub/p21c.red", "p21c.hkl", "p21c.out", "p21c.int", "p21c.rej"}, "           Output  file: p21c.out\n"},
      {"the job's names pointing into its folder", in_sub, "sub/p21c.hkl", 0,
       {"sub/p21c.red", "sub/p21c.hkl", "sub/p21c.out", "sub/p21c.int", "sub/p21c.rej"},
       "           Output  file: sub/p21c.out\n"},
      {"a reflection file only beside the job", job, "sub/p21c.hkl", 1, {"sub/p21c.red", "sub/p21c.hkl"},
       " => File: p21c.hkl not found!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir scratch("pilvore_elsewhere");
    scratch.file("sub/", "");
    scratch.file("sub/p21c.red", c.job);
    scratch.file(c.reflections, hkl);
    const std::string enter = scratch.file("enter.txt", "\n");
    fio::ProcessOptions o;
    o.working_directory = scratch.dir().string();
    o.stdout_path = scratch.path("console.txt");
    o.stderr_to_stdout = true;
    o.stdin_path = enter;
    const fio::ProcessResult r = fio::start_process({PILVORE_PATH, "sub/p21c"}, o);
    const std::string console = scratch.read("console.txt");
    ASSERT_TRUE(r.status.ok() && r.finished);
    EXPECT_EQ(r.exit_code, c.status) << console;
    EXPECT_NE(console.find(c.console), std::string::npos) << console;
    if (c.status == 0) {
      const std::string out = scratch.read(c.files[2]);
      EXPECT_NE(out.find(" Control file: sub/p21c.red\n"), std::string::npos) << out;
    }
    std::vector<std::string> left = files_under(scratch.dir());
    std::vector<std::string> expected = c.files;
    expected.insert(expected.end(), {"console.txt", "enter.txt"});
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << console;
  }
}
#endif

}  // namespace
