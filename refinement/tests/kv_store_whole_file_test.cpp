// The pattern and phase store against the whole-file writer and reader, on hand-made control
// files in the writer's normal form (each one written again from its reading gives its own
// bytes): deleting either pattern of a two-pattern file and writing the control file gives the
// bytes and, read back, the model of the other pattern's one-pattern file; a copied pattern, once
// counted, equals its source with the weights renormalised and writes and reads back; deleting
// phase 2 of three gives the bytes and the model of the file of phases 1 and 3, where the phase
// removed has a SASH atom, a domain set, domains, restraints and special reflections and the
// phase that moves symmetry modes, SASH atoms, a domain set, restraints and special reflections
// behind a mode phase.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/store/kv_store.h"

namespace {

using kv_test::split_lines;

using kv_test::WholeModel;

void expect_same(const WholeModel& a, const WholeModel& b) { kv_test::expect_same_whole_model(a, b); }

class StoreWholeFile : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
    make_files({"one.dat", "two.dat"});
  }
  void read_file(const std::string& text) {
    ASSERT_TRUE(read(text)) << testing::PrintToString(kv_test::error_lines());
  }
  // The control file written through Write_New_Pcr (over job.pcr: the files have Pcr 1).
  std::string write_control_file() {
    EXPECT_TRUE(kv::Write_New_Pcr(5, 1)) << testing::PrintToString(kv_test::error_lines());
    return kv_test::read_text(kv::pcr_destination_name());
  }
  // The model the file's reading gives.
  WholeModel model_of(const std::string& text) {
    read_file(text);
    return WholeModel::take();
  }
  // The changed model written: the bytes of `expected`, and read back its model again.
  void expect_written_as(const std::string& expected, const WholeModel& model) {
    const std::string written = write_control_file();
    EXPECT_EQ(split_lines(written), split_lines(expected));
    read_file(written);
    expect_same(WholeModel::take(), model);
  }
};

TEST_F(StoreWholeFile, TheFilesAreInTheWritersNormalForm) {
  for (const char* name : {"store_two_patterns.pcr", "store_pattern_one.pcr", "store_pattern_two.pcr",
                           "store_three_phases.pcr", "store_phases_one_three.pcr"}) {
    SCOPED_TRACE(name);
    const std::string text = kv_test::fixture(name);
    read_file(text);
    EXPECT_EQ(split_lines(write_control_file()), split_lines(text));
  }
}

TEST_F(StoreWholeFile, DeletingAPatternGivesTheOtherPatternsFile) {
  const std::string two = kv_test::fixture("store_two_patterns.pcr");
  for (int32_t deleted : {1, 2}) {
    SCOPED_TRACE("delete pattern " + std::to_string(deleted));
    const std::string expected = kv_test::fixture(deleted == 1 ? "store_pattern_two.pcr" : "store_pattern_one.pcr");
    const WholeModel model = model_of(expected);
    read_file(two);
    ASSERT_TRUE(kv::Delete_Pattern(deleted));
    kv::dims().npatt = 1;
    kv_test::renormalise_weights();
    expect_same(WholeModel::take(), model);
    expect_written_as(expected, model);
  }
}

TEST_F(StoreWholeFile, ACopiedPatternOnceCountedEqualsItsSourceAndWritesBack) {
  for (int32_t source : {1, 2}) {
    SCOPED_TRACE("copy pattern " + std::to_string(source));
    read_file(kv_test::fixture("store_two_patterns.pcr"));
    ASSERT_TRUE(kv::Copy_Pattern(source));
    kv::dims().npatt = 3;
    kv_test::renormalise_weights();
    kv_test::expect_same_pattern_of(WholeModel::take(), 3, source);
    EXPECT_TRUE(kv::arrays().WGHT(3).a == kv::arrays().WGHT(source).a);
    const float sum = kv::pat(1).W_PAT + kv::pat(2).W_PAT + kv::pat(3).W_PAT;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    const WholeModel copied = WholeModel::take();
    // Written and read back: the same model (the written weights have three decimals and are
    // normalised again), and written again the same bytes.
    const std::string written = write_control_file();
    read_file(written);
    WholeModel back = WholeModel::take();
    for (std::size_t p = 0; p < 3; ++p) {
      EXPECT_NEAR(back.patterns[p].W_PAT, copied.patterns[p].W_PAT, 1e-3f);
      back.patterns[p].W_PAT = copied.patterns[p].W_PAT;
    }
    expect_same(back, copied);
    EXPECT_EQ(split_lines(write_control_file()), split_lines(written));
  }
}

TEST_F(StoreWholeFile, DeletingPhaseTwoOfThreeGivesTheFileOfPhasesOneAndThree) {
  const std::string expected = kv_test::fixture("store_phases_one_three.pcr");
  const WholeModel model = model_of(expected);
  read_file(kv_test::fixture("store_three_phases.pcr"));
  ASSERT_TRUE(kv::runc().Magnetic_Domains_Present);  // phase 2's domains
  ASSERT_TRUE(kv::Delete_Phase(2));
  kv::runc().Nph = 2;
  expect_same(WholeModel::take(), kv_test::with_freed_phase_slot(model, 3));
  expect_written_as(expected, model);
}

}  // namespace
