// Damaged numbers in whole control files: in every whole-file fixture a number replaced by a
// value beyond its field or its type (1e40, -1e40, NaN, Infinity, 1.0e38, 99999999.9,
// -2147483648, 2147483647), or a line duplicated, dropped or swapped (seeded). Each damaged
// file is either refused with a message naming a line of it, or it holds only finite values,
// is written, reads back to the same model and writes again to the same bytes: nothing the
// reader takes is saved into a file it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kv_damage_support.h"
#include "kv_pcr_model_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_codes.h"

namespace {

using kv_test::split_lines;
using kv_test::WholeModel;

const char* const Fixtures[] = {"phases_nuclear", "phases_magnetic", "phases_integrated", "tof_energy",
                                "laue",           "single_search",   "integrated",        "single_profile",
                                "anneal_basis",   "single_crystal",  "magnetic_centred",  "profile_models"};

// The lines of the damaged text that differ from the original (for the failure messages).
std::string changed_lines(const std::string& original, const std::string& damaged) {
  const std::vector<std::string> a = split_lines(original), b = split_lines(damaged);
  std::string s;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (i >= a.size() || a[i] != b[i]) {
      s += "line " + std::to_string(i + 1) + ": " + b[i] + "\n";
      if (s.size() > 400) break;
    }
  return s;
}

// The first value of the parameter families that is not finite, or blank.
std::string first_non_finite() {
  const kv::Param_State& p = kv::params();
  const std::pair<const char*, const fio::Array<float, 2>*> two[] = {
      {"Global_Values", &p.Global_Values}, {"Global_Codes", &p.Global_Codes},
      {"Atom_Values", &p.Atom_Values},     {"Atom_Codes", &p.Atom_Codes}};
  for (const auto& [name, a] : two)
    if (a->allocated())
      for (float v : a->flat())
        if (!std::isfinite(v)) return name;
  const std::pair<const char*, const fio::Array<float, 3>*> three[] = {{"Phase_Values", &p.Phase_Values},
                                                                       {"Phase_Codes", &p.Phase_Codes},
                                                                       {"Kvec_Values", &p.Kvec_Values},
                                                                       {"Kvec_Codes", &p.Kvec_Codes}};
  for (const auto& [name, a] : three)
    if (a->allocated())
      for (float v : a->flat())
        if (!std::isfinite(v)) return name;
  return {};
}

class ValueDamage : public kv_test::PcrRoundTripTest {
 protected:
  void SetUp() override {
    PcrRoundTripTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    kv_test::write_text("a.hkl", "reflections of a phase\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    make_files({"cw.dat", "p1.dat", "p2.dat", "tof.dat", "ed.xy", "tof.irf", "ed.irf", "lx.int", "lx1.int",
                "lx2.int", "spec.his", "sx1.int", "job.dat", "an.dat", "sx.int"});
  }

 public:
  bool read_file(const std::string& text) {
    kv::front().File_Code(1) = "";
    return read(text);
  }
};

TEST_F(ValueDamage, RefusedWithItsLineOrSavedIntoAFileThatReadsBack) {
  std::mt19937 rng(51);
  int refused = 0, saved = 0, faults = 0;
  for (const char* name : Fixtures) {
    const std::string original = kv_test::fixture("rt_" + std::string(name) + ".pcr");
    for (int trial = 0; trial < 60 && faults < 12; ++trial) {
      const std::string text = kv_test::damage_value(original, rng);
      const std::string where = std::string(name) + ", trial " + std::to_string(trial) + ":\n" +
                                changed_lines(original, text);
      if (!read_file(text)) {
        ++refused;
        const int32_t code = murv::findfmt_error_code;
        if (kv::Run_Failed() || code == kv::Cell_Error_Code || code == kv::Constraint_Table_Error_Code) continue;
        const std::vector<std::string> e = kv_test::error_lines();
        const std::string last = e.empty() ? std::string() : e.back();
        const bool names_line = last.rfind(" => Please check your input file at line: ", 0) == 0 &&
                                std::stoi(last.substr(42, 6)) >= 1 &&
                                std::stoi(last.substr(42, 6)) <= int(split_lines(text).size()) + 1;
        if (!names_line) {
          ++faults;
          ADD_FAILURE() << "refused without naming its line: " << testing::PrintToString(e) << "\n" << where;
        }
        continue;
      }
      ++saved;
      const std::string bad = first_non_finite();
      if (!bad.empty()) {
        ++faults;
        ADD_FAILURE() << "a value of " << bad << " is not finite\n" << where;
        continue;
      }
      kv::PcrOutput out;
      kv::write_pcr_text(out, 5, 1);
      if (out.failed()) {
        ++faults;
        ADD_FAILURE() << "accepted but not written: " << testing::PrintToString(kv_test::error_lines()) << "\n"
                      << where;
        continue;
      }
      // The saved file reads, writes again to the same bytes and reads back to the model it
      // was written from. (A number given with more digits than its field keeps, as a line
      // read in the place of another leaves it, is rounded by the first save.)
      const std::string f1 = out.text();
      if (!read(f1)) {
        ++faults;
        ADD_FAILURE() << "saved into a file the reader refuses: " << testing::PrintToString(kv_test::error_lines())
                      << "\n"
                      << where << changed_lines(original, f1);
        continue;
      }
      {
        SCOPED_TRACE(where);
        const int before = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const WholeModel m2 = WholeModel::take();
        kv::PcrOutput again;
        kv::write_pcr_text(again, 5, 1);
        kv_test::expect_same_lines(again.text(), f1, "F2 against F1");
        EXPECT_TRUE(read(again.text()));
        kv_test::expect_same_whole_model(m2, WholeModel::take());
        if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != before) ++faults;
      }
    }
  }
  std::printf("value damage: %d refused, %d saved\n", refused, saved);
  EXPECT_EQ(faults, 0);
  EXPECT_GT(refused, 0);
  EXPECT_GT(saved, 0);
}

// The damaged text refused with a check line naming its line (or for a cell or constraint
// error, which the run reports), or read, saved into a file that reads back to the same model
// and writes the same bytes again. False, with the failure added, otherwise.
bool refused_at_its_line_or_saved(ValueDamage& t, const std::string& text, const std::string& where) {
  if (!t.read_file(text)) {
    const std::vector<std::string> e = kv_test::error_lines();
    if (kv::Run_Failed() || murv::findfmt_error_code == kv::Cell_Error_Code ||
        murv::findfmt_error_code == kv::Constraint_Table_Error_Code)
      return true;
    if (e.empty() || e.back().rfind(" => Please check your input file at line: ", 0) != 0) {
      ADD_FAILURE() << "refused without naming its line: " << testing::PrintToString(e) << "\n" << where;
      return false;
    }
    return true;
  }
  kv::PcrOutput out;
  kv::write_pcr_text(out, 5, 1);
  if (out.failed()) {
    ADD_FAILURE() << "accepted but not written: " << testing::PrintToString(kv_test::error_lines()) << "\n" << where;
    return false;
  }
  const std::string f1 = out.text();
  if (!t.read_file(f1)) {
    ADD_FAILURE() << "saved into a file the reader refuses: " << testing::PrintToString(kv_test::error_lines())
                  << "\n"
                  << where;
    return false;
  }
  SCOPED_TRACE(where);
  const int before = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  const WholeModel m2 = WholeModel::take();
  kv::PcrOutput again;
  kv::write_pcr_text(again, 5, 1);
  kv_test::expect_same_lines(again.text(), f1, "F2 against F1");
  EXPECT_TRUE(t.read_file(again.text()));
  kv_test::expect_same_whole_model(m2, WholeModel::take());
  return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == before;
}

// Every column of the job and output lines through values beyond those the layouts list: each
// value is refused naming its line, or the file is saved into one that reads back to the same
// model and writes the same bytes again.
TEST_F(ValueDamage, CodedColumnsOfTheJobAndOutputLines) {
  const std::string original = kv_test::fixture("rt_single_profile.pcr");
  const std::string lines[] = {
      "   0   5   2   3   1   0   0   1   0   0   1   0   0   0   0   0   0   0   1",
      "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0"};
  int faults = 0;
  for (const std::string& line : lines)
    for (std::size_t col = 0; col < line.size() / 4; ++col)
      for (const int v : {-1, 3, 6, 11, 99}) {
        std::string changed = line;
        const std::string field = std::to_string(v);
        changed.replace(col * 4, 4, std::string(4 - field.size(), ' ') + field);
        const std::string text = kv_test::edited(original, {{line, changed}});
        if (faults > 8) return;
        if (!refused_at_its_line_or_saved(
            *this, text, "column " + std::to_string(col + 1) + " = " + field + " of\n" + line))
          ++faults;
      }
  EXPECT_EQ(faults, 0);
}

// The text with item `item` (1-based, items separated by blanks) of the line after the n-th
// line that begins with `heading` replaced by `value`, right-aligned where the item was when
// it fits, else taking the blanks before it (one is kept).
std::string with_item(const std::string& text, const std::string& heading, int n, int item,
                      const std::string& value, std::string& line_out) {
  std::vector<std::string> lines = split_lines(text);
  std::size_t at = 0;
  for (int seen = 0; at < lines.size(); ++at)
    if (lines[at].rfind(heading, 0) == 0 && ++seen == n) break;
  if (at + 1 >= lines.size()) {
    ADD_FAILURE() << "no line after " << heading;
    return text;
  }
  std::string& line = lines[at + 1];
  std::size_t begin = 0, end = 0;
  for (int k = 0; k < item; ++k) {
    begin = line.find_first_not_of(' ', end);
    if (begin == std::string::npos) {
      ADD_FAILURE() << "no item " << item << " in " << line;
      return text;
    }
    end = std::min(line.find(' ', begin), line.size());
  }
  const std::size_t prev = begin == 0 ? std::string::npos : line.find_last_not_of(' ', begin - 1);
  const std::size_t gap = prev == std::string::npos ? 0 : prev + 1;
  const std::size_t width = std::max(end - gap, (gap == 0 ? 0 : 1) + value.size());
  line.replace(gap, end - gap, std::string(width - value.size(), ' ') + value);
  line_out = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The coded columns of the phase blocks swept the same way: the header's Jbt, Isy and Str,
// the pattern line's Irf, an atom line's N_t and Spc, the profile blocks' strain, size and
// shift models, each through values the layouts do not list and values too wide for their
// fields or for an integer.
TEST_F(ValueDamage, CodedColumnsOfThePhaseBlocks) {
  const struct {
    const char* fixture;
    const char* heading;  // the line before the swept one
    int occurrence;
    std::vector<std::pair<const char*, int>> items;  // column name, item number
  } table[] = {
      {"profile_models", "!Nat Dis", 1, {{"Jbt", 4}, {"Isy", 5}, {"Str", 6}}},
      {"phases_magnetic", "!Nat Dis", 1, {{"Jbt", 4}, {"Isy", 5}, {"Str", 6}}},
      {"phases_nuclear", "!Nat Dis", 1, {{"Jbt", 4}, {"Isy", 5}, {"Str", 6}}},
      {"profile_models", "!Irf Npr", 1, {{"Irf", 1}}},
      {"phases_magnetic", "!Irf Npr", 1, {{"Irf", 1}}},
      {"phases_nuclear", "!Atom   Typ", 1, {{"N_t", 10}, {"Spc", 11}}},
      {"profile_models", "!  Scale        Shape1", 1, {{"Strain-Model", 7}}},
      {"profile_models", "!       U         V          W", 1, {{"Size-Model", 8}}},
      {"profile_models", "!   Shift1    Shift2    Shift3    ModS", 1, {{"ModS", 4}}},
  };
  int faults = 0;
  for (const auto& row : table) {
    const std::string original = kv_test::fixture("rt_" + std::string(row.fixture) + ".pcr");
    for (const auto& [name, item] : row.items)
      for (const char* v : {"-1", "3", "6", "11", "99", "-99", "12345", "2147483647", "-2147483648"}) {
        std::string line;
        const std::string text = with_item(original, row.heading, row.occurrence, item, v, line);
        if (faults > 8) return;
        if (!refused_at_its_line_or_saved(*this, text,
                                          std::string(row.fixture) + ": " + name + " = " + v + " in\n" + line))
          ++faults;
      }
  }
  EXPECT_EQ(faults, 0);
}

}  // namespace
