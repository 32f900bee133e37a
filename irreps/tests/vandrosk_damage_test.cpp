// The program's own executable on damaged copies of the shipped MnF2 job: numbers that are
// not finite, huge ones that the analysis takes (coordinates from 2^24 on, which a single
// real holds without a fraction), the file cut short and empty. Each run ends in time; a
// refusal names the job file and its line, and a normal end lists only finite numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  const std::string job = slurp(KV_SOURCE_DIR + std::string("/examples/mnf2/mnf2.cfl"));
  // The outputs of a job named with a folder or a "./": beside the job file, under its code.
  const auto written_beside = [](const std::string& folder) {
    return [folder](const ScratchDir& d) -> std::string {
      for (const char* out : {"mnf2.bsr", "mnf2.kv"})
        if (!d.has(folder + out)) return folder + out + " was not written";
      for (const char* stray : {".bsr", ".kv", "my.bsr", "my.kv"})
        if (d.has(stray) && d.read(stray) != "an unrelated listing\n") return std::string(stray) + " was written";
      return "";
    };
  };
  const auto job_in_folder = [job](const ScratchDir& d) {
    std::filesystem::create_directory(d.path("my.dir"));
    d.file("my.dir/mnf2.cfl", job);
    d.file("my.bsr", "an unrelated listing\n");
  };
  const std::string replaces = " => Cannot open file 'mnf2.kv': it would replace the input file '";
  run_damage_table({VANDROSK_PATH, {"mnf2"}, {{"mnf2.cfl", job}}, {"mnf2.bsr", "mnf2.kv"}, ""},
                   {
                       {"k NaN", "mnf2.cfl", in_kvec("NaN"), k_line + "is not a finite number"},
                       {"k Inf", "mnf2.cfl", in_kvec("Inf"), k_line + "is not a finite number"},
                       {"k 1e40", "mnf2.cfl", in_kvec("1e40"), k_line + "is not a finite number"},
                       {"k -1e40", "mnf2.cfl", in_kvec("-1e40"), k_line + "is not a finite number"},
                       {"k 1e6", "mnf2.cfl", in_kvec("1e6"), "", {}, {}, true},
                       {"x NaN", "mnf2.cfl", in_atom("NaN"), unreadable_atom},
                       {"x 2^24 + 1", "mnf2.cfl", in_atom("16777217"), "", {}, {}, true},
                       {"x -1e40", "mnf2.cfl", in_atom("-1e40"), atom_line + "is not a finite number"},
                       {"x 1e30", "mnf2.cfl", in_atom("1e30"), "", {}, {}, true},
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
                        "  => mnf2.cfl is a folder", folder_in_place_of("mnf2.cfl")},
                       {"the job file a device", "mnf2.cfl", unchanged,
                        "  => mnf2.cfl is not a regular file",
                        device_in_place_of("mnf2.cfl")},
                       // Only the file's own name loses its extension: a folder's dot, a "./"
                       // before the code or the job file's name, or a folder of a temporary
                       // name (tmp.XXXXXX) never cut the code.
                       {"the job in a folder whose name holds a dot", "mnf2.cfl", unchanged, "", job_in_folder,
                        {"my.dir/mnf2.cfl"}, true, {}, nullptr, {}, nullptr, written_beside("my.dir/")},
                       {"the job's code after ./", "mnf2.cfl", unchanged, "", {}, {"./mnf2"}, true, {}, nullptr, {},
                        nullptr, written_beside("")},
                       {"the job file after ./", "mnf2.cfl", unchanged, "", {}, {"./mnf2.cfl"}, true, {}, nullptr, {},
                        nullptr, written_beside("")},
                       // An output that is the job file itself is refused before anything is
                       // written, by its name or as another name of the same file.
                       {"the job file named as the paste file", "mnf2.cfl", unchanged,
                        replaces + "mnf2.kv' of this run",
                        [job](const ScratchDir& d) { d.file("mnf2.kv", job); }, {"mnf2.kv"}, false, {}, nullptr, {},
                        nullptr, input_kept_nothing_written("mnf2.kv", job, {"mnf2.bsr"})},
                       {"the paste file a hard link to the job file", "mnf2.cfl", unchanged,
                        replaces + "mnf2.cfl' of this run", hard_link_to("mnf2.kv", "mnf2.cfl"), {}, false, {}, nullptr,
                        {}, nullptr, input_kept_nothing_written("mnf2.cfl", job, {"mnf2.bsr"})},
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
