// The program's own executable on damaged copies of the shipped monoclinic job: numbers that
// are not finite in the cell, the k range, the instrument and the peak list, huge ones that
// the search takes (one long cell edge among them) or whose parent reflections it cannot
// number, and the file cut short or empty. Each run ends in time; a refusal names the job file
// and its line, and a normal end lists only finite numbers. A grid of more points than 32 bits
// count is announced with its whole count.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "murvlib/tests/damage_support.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace {

using namespace murv_test;

#if defined(HOSKARIN_PATH)
TEST(HoskarinDamage, EachDamageIsRefusedWithItsFileAndLine) {
  const std::string not_finite = " is not a finite number";
  const std::string k_div = "K_DIV  20 20 20";
  const std::string job = slurp(KV_SOURCE_DIR + std::string("/examples/hoskarin/mono.cfl"));
  const std::string replace = " => Cannot open file '";
  run_damage_table(
      {HOSKARIN_PATH, {"mono"}, {{"mono.cfl", job}},
       {"mono.kup"}, "\n"},
      {
          {"K_RANGE NaN", "mono.cfl", replacing(k_div, "K_RANGE 0 NaN 0 1 0 1\n" + k_div),
           "mono.cfl, line 5: a limit of K_RANGE" + not_finite},
          {"K_RANGE -1e40", "mono.cfl", replacing(k_div, "K_RANGE -1e40 1 0 1 0 1\n" + k_div),
           "mono.cfl, line 5: a limit of K_RANGE" + not_finite},
          {"cell angle NaN", "mono.cfl", replacing("104.5", "NaN"), "mono.cfl, line 3: a cell parameter" + not_finite},
          // A monoclinic angle of 0, 180 or 720 degrees lays the axes in one plane: no cell, not a
          // box of parents too large (rounding left a metric of about 1e-15 for 0 and 720).
          {"cell angle 0", "mono.cfl", replacing("104.5", "0"),
           " => The cell parameters describe no cell:    5.3000    7.1000    8.2000   90.0000    0.0000   90.0000",
           {}, {}, false, {}, nullptr, "search can hold"},
          {"cell angle 180", "mono.cfl", replacing("104.5", "180"),
           " => The cell parameters describe no cell:    5.3000    7.1000    8.2000   90.0000  180.0000   90.0000"},
          {"cell angle 720", "mono.cfl", replacing("104.5", "720"),
           " => The cell parameters describe no cell:    5.3000    7.1000    8.2000   90.0000  720.0000   90.0000",
           {}, {}, false, {}, nullptr, "search can hold"},
          {"wavelength Inf", "mono.cfl", replacing("1.5406", "Inf"), "mono.cfl, line 4: a value of CWTOL" + not_finite},
          {"peak 1e40", "mono.cfl", replacing("9.8650", "1e40"), "mono.cfl, line 8: the peak position" + not_finite},
          {"peak 1e30", "mono.cfl", replacing("9.8650", "1e30"), "", {}, {}, true},
          {"K_RANGE 1e30", "mono.cfl", replacing(k_div, "K_RANGE -1e30 1e30 0 1 0 1\n" + k_div), "", {}, {}, true},
          {"tolerance 1e30", "mono.cfl", replacing("1.5406 0.05", "1.5406 1e30"), "", {}, {}, true},
          // One long edge widens the index box along its own axis only: it is searched.
          {"a cell edge of 800", "mono.cfl", replacing("5.3 7.1", "800 7.1"), "", {}, {}, true,
           " => Total number of generated parent reflections:     3567"},
          {"three cell edges of 20000", "mono.cfl", replacing("5.3 7.1 8.2", "20000 20000 20000"),
           " => The largest peak d* reaches more parent reflections than a search can hold"},
          // Edges so short that single precision cannot form the volume: the parents lie beyond
          // every peak, and the search runs to find none.
          {"three cell edges of 1e-30", "mono.cfl", replacing("5.3 7.1 8.2", "1e-30 1e-30 1e-30"), "", {}, {}, true,
           " => Total number of generated parent reflections:        0"},
          {"cut short", "mono.cfl", cut_short, ""},
          {"empty", "mono.cfl", emptied, ""},
          {"a folder where the result goes", "mono.cfl", [](const std::string& t) { return t; },
           " => The result file mono.kup cannot be created",
           [](const ScratchDir& d) { d.file("mono.kup/", ""); }},
          // An editor's byte-order mark before the title: the title is read as written.
          {"a byte-order mark before the title", "mono.cfl", with_byte_order_mark, "", {}, {}, true, "A MONOCLINIC CELL"},
          // A job file that stands but cannot be read says what it is or the system's reason, once,
          // and never that it is not found.
          {"the job file a folder", "mono.cfl", unchanged, " => mono.cfl is a folder",
           folder_in_place_of("mono.cfl"), {}, false, {}, nullptr, "File not found"},
          {"the job file a device", "mono.cfl", unchanged,
           " => mono.cfl is not a regular file\n => Some error has been found", device_in_place_of("mono.cfl"), {}, false,
           {}, nullptr, "File not found"},
          {"the job file a loop of links", "mono.cfl", unchanged,
           " => mono.cfl cannot be opened: Too many levels of symbolic links",
           link_loop_in_place_of("mono.cfl"), {}, false, {}, nullptr, "File not found"},
          // Standard descriptors closed at the start are opened on /dev/null: mono.kup holds its
          // own text only.
          {"standard input, output and error closed", "mono.cfl", [](const std::string& t) { return t; }, "", {}, {},
           true, {}, "0<&- 1>&- 2>&-"},
          // A result file that is the job file itself (by name or a hard link) is refused before
          // anything is written, naming both.
          {"the job file named as the result file", "mono.cfl", unchanged,
           replace + "mono.kup': it would replace the input file 'mono.kup' of this run",
           [job](const ScratchDir& d) { d.file("mono.kup", job); }, {"mono.kup"}, false, {}, nullptr, {}, nullptr,
           input_kept_nothing_written("mono.kup", job, {})},
          {"the result file a hard link to the job file", "mono.cfl", unchanged,
           replace + "mono.kup': it would replace the input file 'mono.cfl' of this run", hard_link_to("mono.kup", "mono.cfl"),
           {}, false, {}, nullptr, {}, nullptr, input_kept_nothing_written("mono.cfl", job, {})},
      });
}

// The first bytes of a growing file.
std::string head_of(const std::string& path, std::size_t bytes) {
  std::ifstream f(path, std::ios::binary);
  std::string text(bytes, '\0');
  f.read(text.data(), std::streamsize(bytes));
  text.resize(std::size_t(f.gcount()));
  return text;
}

// K_DIV 2000 2000 1000 is 2001 x 2001 x 1001 = 4,008,005,001 trial vectors, past the 32-bit
// count, in the header's I12 field. Every point of the wide window matches and is listed, so
// the console's buffer reaches its file at once and the header is read there while the search
// goes on; the run is stopped once the header is seen.
TEST(HoskarinGrid, HeaderGivesTheWholeCountOfALargeGrid) {
  ScratchDir dir("hoskarin_grid");
  dir.file("big.cfl", "TITLE  a large grid\nSPGR   P\nCELL   5.3 7.1 8.2 90 104.5 90\nCWTOL  1.5406 5\nLONG-OUTPUT\n"
                      "K_DIV 2000 2000 1000\n2THETA_LIST 3\n6.6416\n9.8650\n10.9010\n");
  fio::ProcessOptions o;
  o.wait = false;
  o.working_directory = dir.dir().string();
  o.stdout_path = dir.path("console.txt");
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult started = fio::start_process({HOSKARIN_PATH, "big"}, o);
  ASSERT_TRUE(started.status.ok()) << started.status.message;
  const std::string label = " =>  Total number of points in the grid :";
  std::string head;
  bool ended = false;
  for (;;) {
    head = head_of(dir.path("console.txt"), 1 << 16);
    const std::size_t at = head.find(label);
    if (at != std::string::npos && head.find('\n', at) != std::string::npos) break;
    if (ended) break;
    ended = fio::poll_process(started.pid).finished;  // one more look at what it wrote
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(started.pid, SIGKILL);
    fio::wait_process(started.pid);
  }
  EXPECT_NE(head.find("\n" + label + "  4008005001\n"), std::string::npos) << head.substr(0, 2000);
}
#endif

}  // namespace
