// Damaged control files: every fixture (the whole files of every phase form among them) with
// lines cut, dropped, doubled or swapped and characters replaced (seeded). Each reading either succeeds or fails with a
// message that names a line of the file (or a code-constraint error with its own lines); the sanitizer
// build catches any crash or out-of-bounds access.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kv_damage_support.h"
#include "kv_pcr_test_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_state.h"

namespace {

using kv_test::damage;
using kv_test::split_lines;

class PcrDamage : public kv_test::PcrTest {};

TEST_F(PcrDamage, EveryDamagedFileReadsOrNamesALine) {
  make_files({"cw.dat", "tof.old.dat", "ed.int", "laue1.int", "laue2.int", "laue3.int", "laue4.int", "tof.irf",
              "laue1a.int", "laue1b.int", "laue2a.int", "laue3a.int", "flux.his"});
  kv_test::write_text("korvalin.dim", "MaxPOINT = 3000 !\nMaxREFLX = 1000 !\nMaxPARAM = 500 !\nMaxOVERL = 200 !\n");
  kv_test::write_text("anneal.spr", kv_test::fixture("anneal.spr"));
  irf_[2].two_theta = 150.0f;
  make_files({"p1.dat", "p2.dat"});
  kv_test::write_text("a.hkl", "reflections\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
  kv_test::write_text("b.hkl", "reflections\n Group: P 2/m ; more\n");
  const kv::PcrPhaseReaders stand_ins = kv::pcr_phase_readers();
  std::mt19937 rng(20261227);
  int failed = 0, total = 0;
  for (const char* name : {"single_cw.pcr", "multi.pcr", "anneal.pcr", "phase_symmetry.pcr", "phase_magnetic.pcr",
                           "phase_models.pcr"}) {
    const std::string original = kv_test::fixture(name);
    // The annealing file has real nuclear atom lines: the atom reader takes them. The phase
    // files are whole: every phase reader takes its lines.
    const std::string n(name);
    kv::pcr_phase_readers() = stand_ins;
    if (n == "anneal.pcr") kv::pcr_phase_readers().Read_Atom_Lines = saved_readers_.Read_Atom_Lines;
    if (n.starts_with("phase_")) kv::pcr_phase_readers() = saved_readers_;
    for (int trial = 0; trial < 150; ++trial) {
      const std::string text = damage(original, rng);
      kv::reset_run_state();
      kv::front().File_Code(1) = "";
      ++total;
      if (read(text, trial % 2 ? std::optional<int32_t>(1) : std::nullopt)) continue;
      ++failed;
      const int32_t code = murv::findfmt_error_code;
      if (code == kv::Cell_Error_Code || code == kv::Constraint_Table_Error_Code) continue;
      const std::vector<std::string> e = kv_test::error_lines();
      ASSERT_FALSE(e.empty()) << text;
      const std::string& last = e.back();
      ASSERT_EQ(last.rfind(" => Please check your input file at line: ", 0), 0u) << last << "\n" << text;
      const int line = std::stoi(last.substr(42, 6));
      EXPECT_GE(line, 1) << text;
      EXPECT_LE(line, int(split_lines(text).size()) + 1) << text;
    }
  }
  EXPECT_GT(failed, total / 4);  // the damages reach the readers' errors
}

}  // namespace
