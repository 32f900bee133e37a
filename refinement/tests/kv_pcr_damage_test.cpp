// Damaged control files: every fixture with lines cut, dropped, doubled or swapped and
// characters replaced (seeded). Each reading either succeeds or fails with a message that
// names a line of the file (or a code-constraint error with its own lines); the sanitizer
// build catches any crash or out-of-bounds access.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/kv_codes.h"
#include "refinement/kv_state.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    v.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return v;
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// One to three damages of the five kinds.
std::string damage(const std::string& text, std::mt19937& rng) {
  std::vector<std::string> lines = split_lines(text);
  const int count = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int d = 0; d < count && !lines.empty(); ++d) {
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
      case 0:
        lines[i] = lines[i].substr(0, std::uniform_int_distribution<std::size_t>(0, lines[i].size())(rng));
        break;
      case 1:
        lines.erase(lines.begin() + std::ptrdiff_t(i));
        break;
      case 2:
        lines.insert(lines.begin() + std::ptrdiff_t(i), lines[i]);
        break;
      case 3:
        if (i + 1 < lines.size()) std::swap(lines[i], lines[i + 1]);
        break;
      default:
        if (!lines[i].empty()) {
          const char pool[] = "0123456789-+.eE !#xX\t";
          lines[i][std::uniform_int_distribution<std::size_t>(0, lines[i].size() - 1)(rng)] =
              pool[std::uniform_int_distribution<std::size_t>(0, sizeof(pool) - 2)(rng)];
        }
    }
  }
  return join(lines);
}

class Pcr_Damage : public kv_test::Pcr_Test {};

TEST_F(Pcr_Damage, EveryDamagedFileReadsOrNamesALine) {
  make_files({"cw.dat", "tof.old.d", "ed.int", "laue1.int", "laue2.int", "laue3.int", "laue4.int", "tof.irf",
              "laue1a.int", "laue1b.int", "laue2a.int", "laue3a.int", "flux.his"});
  kv_test::write_text("korvalin.dim", "MaxPOINT = 3000 !\nMaxREFLX = 1000 !\nMaxPARAM = 500 !\nMaxOVERL = 200 !\n");
  irf_[2].two_theta = 150.0f;
  std::mt19937 rng(20261227);
  int failed = 0, total = 0;
  for (const char* name : {"single_cw.pcr", "multi.pcr"}) {
    const std::string original = kv_test::fixture(name);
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
