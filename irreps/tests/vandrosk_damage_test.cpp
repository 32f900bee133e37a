// The program's own executable on damaged copies of the shipped MnF2 job: numbers that are
// not finite or that no job means (a coordinate from 2^24 on once never ended the orbit's
// reduction into the cell), the file cut short and empty. Each run ends in time; a refusal
// names the job file and its line, and a normal end lists only finite numbers.
#include <gtest/gtest.h>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using namespace murv_test;

#if defined(VANDROSK_PATH)
TEST(VandroskDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string kvec = "KVEC   0 0 0", atom = "ATOM   Mn  MN  0 0 0";
  const auto in_kvec = [&](const std::string& v) {
    return [=](const std::string& t) { return replaced(t, kvec, "KVEC   0 " + v + " 0"); };
  };
  const auto in_atom = [&](const std::string& v) {
    return [=](const std::string& t) { return replaced(t, atom, "ATOM   Mn  MN  0.1 " + v + " 0"); };
  };
  const std::string k_line = "mnf2.cfl, line 3: a component of the propagation vector ";
  const std::string atom_line = "mnf2.cfl, line 4: a coordinate of the atom ";
  // The position reader takes no NaN.
  const std::string unreadable_atom =
      " => Error reading the position of the ATOM line\n => Input file: mnf2.cfl\n"
      " => Please check your input file at line:      4 !";
  run_damage_table({VANDROSK_PATH, {"mnf2"}, {{"mnf2.cfl", slurp(KV_SOURCE_DIR + std::string("/examples/mnf2/mnf2.cfl"))}},
                    {"mnf2.bsr", "mnf2.kv"}, ""},
                   {
                       {"k NaN", "mnf2.cfl", in_kvec("NaN"), k_line + "is not a finite number"},
                       {"k Inf", "mnf2.cfl", in_kvec("Inf"), k_line + "is not a finite number"},
                       {"k 1e40", "mnf2.cfl", in_kvec("1e40"), k_line + "is not a finite number"},
                       {"k -1e40", "mnf2.cfl", in_kvec("-1e40"), k_line + "is not a finite number"},
                       {"k 1e6", "mnf2.cfl", in_kvec("1e6"), k_line + "(1000000) is beyond +-1000"},
                       {"x NaN", "mnf2.cfl", in_atom("NaN"), unreadable_atom},
                       {"x 2^31", "mnf2.cfl", in_atom("2147483648"), atom_line + "(2.147484e+09) is beyond +-1000"},
                       {"x -1e40", "mnf2.cfl", in_atom("-1e40"), atom_line + "is not a finite number"},
                       {"x 1e30", "mnf2.cfl", in_atom("1e30"), atom_line + "(1e+30) is beyond +-1000"},
                       {"cut short", "mnf2.cfl", cut_short, ""},
                       {"empty", "mnf2.cfl", emptied, ""},
                       // A code of 210 characters is the job's whole name, never cut into the
                       // code of another job: the run reads that job and ends normally.
                       {"a code of 210 characters", "mnf2.cfl", [](const std::string& t) { return t; }, "",
                        [](const ScratchDir& d) { d.file(std::string(210, 'm') + ".cfl", slurp(d.path("mnf2.cfl"))); },
                        {std::string(210, 'm')}, true},
                       // An editor's byte-order mark before the title hides no keyword.
                       {"a byte-order mark before the title", "mnf2.cfl", with_byte_order_mark, "", {}, {}, true,
                        "MnF2 at the zone centre"},
                       // A job file that stands but cannot be read says what it is.
                       {"the job file a folder", "mnf2.cfl", unchanged,
                        "vandrosk: the run failed (exit status 1): mnf2.cfl is a folder", folder_in_place_of("mnf2.cfl")},
                       {"the job file a device", "mnf2.cfl", unchanged,
                        "vandrosk: the run failed (exit status 1): mnf2.cfl is not a regular file",
                        device_in_place_of("mnf2.cfl")},
                   });
}

// In a job folder of 300 characters and more, the job named by its full path: it is found, and
// its outputs go beside it.
TEST(VandroskDeepFolder, TheJobNamedByItsFullPathRuns) {
  run_in_deep_folder({VANDROSK_PATH, {}, {{"mnf2.cfl", slurp(KV_SOURCE_DIR + std::string("/examples/mnf2/mnf2.cfl"))}},
                      {"mnf2.bsr", "mnf2.kv"}, ""},
                     {"{folder}/mnf2"});
}
#endif

}  // namespace
