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
#include "kv_pcr_test_support.h"
#include "refinement/kv_pcr_output.h"
#include "refinement/kv_pcr_writer.h"
#include "refinement/kv_phase_reader.h"
#include "refinement/kv_store.h"

namespace {

using kv_test::split_lines;

// The model as the comparisons see it: the snapshot and every phase as text.
struct Whole_Model {
  kv_test::Model_Snapshot snapshot;
  std::vector<std::string> phases;
  static Whole_Model take() { return {kv_test::Model_Snapshot::take(), kv_test::dump_phases()}; }
};

void expect_same(const Whole_Model& a, const Whole_Model& b) {
  kv_test::expect_same_model(a.snapshot, b.snapshot);
  EXPECT_EQ(a.phases, b.phases);
}

// Everything pattern p holds outside its Pattern_Controls record, as text: the global slots,
// the phase-pattern records and phase slots of the phases in use, the file names.
std::string pattern_dump(int32_t p) {
  const kv::Param_State& m = kv::params();
  std::string s = kv::front().File_Code(p).trim() + "|" + kv::run().Irf_File_Name(p).trim();
  for (int32_t g = 1; g <= kv::NGL; ++g)
    if (m.Global_Values(g, p) != 0 || m.Global_Codes(g, p) != 0)
      s += " " + std::to_string(g) + ":" + kv_test::hex(m.Global_Values(g, p)) + kv_test::hex(m.Global_Codes(g, p));
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    const kv::Phase_Pattern_Controls& q = kv::php(k, p);
    s += "\nphase " + std::to_string(k) + ": ";
    for (int32_t v : {q.Contrib, q.Irf, q.Npr, q.Jtyp, q.Nsp_Ref, q.Ph_Shift, q.naxes}) s += std::to_string(v) + " ";
    for (int32_t c = 1; c <= 6; ++c) s += kv_test::hex(q.Cell_Patt(c));
    for (int32_t slot = 1; slot <= kv::MPAR; ++slot)
      if (m.Phase_Values(k, slot, p) != 0 || m.Phase_Codes(k, slot, p) != 0)
        s += " " + std::to_string(slot) + ":" + kv_test::hex(m.Phase_Values(k, slot, p)) +
             kv_test::hex(m.Phase_Codes(k, slot, p));
  }
  return s;
}

// The weights of the counted patterns normalised again, as the reader leaves them.
void renormalise_weights() {
  float s = 0;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) s += kv::pat(p).W_PAT;
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) kv::pat(p).W_PAT /= s;
}

class Store_Whole_File : public kv_test::Pcr_Test {
 protected:
  void SetUp() override {
    Pcr_Test::SetUp();
    kv::Bind_Phase_Readers(kv::pcr_phase_readers());
    make_files({"one.dat", "two.dat"});
  }
  void read_file(const std::string& text) {
    ASSERT_TRUE(read(text)) << testing::PrintToString(kv_test::error_lines());
  }
  // The control file written through Write_New_Pcr (over job.pcr: the files have Pcr 1).
  std::string write_control_file() {
    EXPECT_TRUE(kv::Write_New_Pcr(5, 1)) << testing::PrintToString(kv_test::error_lines());
    return kv_test::read_text(kv::Pcr_Destination_Name());
  }
  // The model the file's reading gives.
  Whole_Model model_of(const std::string& text) {
    read_file(text);
    return Whole_Model::take();
  }
  // The changed model written: the bytes of `expected`, and read back its model again.
  void expect_written_as(const std::string& expected, const Whole_Model& model) {
    const std::string written = write_control_file();
    EXPECT_EQ(split_lines(written), split_lines(expected));
    read_file(written);
    expect_same(Whole_Model::take(), model);
  }
};

TEST_F(Store_Whole_File, TheFilesAreInTheWritersNormalForm) {
  for (const char* name : {"store_two_patterns.pcr", "store_pattern_one.pcr", "store_pattern_two.pcr",
                           "store_three_phases.pcr", "store_phases_one_three.pcr"}) {
    SCOPED_TRACE(name);
    const std::string text = kv_test::fixture(name);
    read_file(text);
    EXPECT_EQ(split_lines(write_control_file()), split_lines(text));
  }
}

TEST_F(Store_Whole_File, DeletingAPatternGivesTheOtherPatternsFile) {
  const std::string two = kv_test::fixture("store_two_patterns.pcr");
  for (int32_t deleted : {1, 2}) {
    SCOPED_TRACE("delete pattern " + std::to_string(deleted));
    const std::string expected = kv_test::fixture(deleted == 1 ? "store_pattern_two.pcr" : "store_pattern_one.pcr");
    const Whole_Model model = model_of(expected);
    read_file(two);
    ASSERT_TRUE(kv::Delete_Pattern(deleted));
    kv::dims().npatt = 1;
    renormalise_weights();
    expect_same(Whole_Model::take(), model);
    expect_written_as(expected, model);
  }
}

TEST_F(Store_Whole_File, ACopiedPatternOnceCountedEqualsItsSourceAndWritesBack) {
  for (int32_t source : {1, 2}) {
    SCOPED_TRACE("copy pattern " + std::to_string(source));
    read_file(kv_test::fixture("store_two_patterns.pcr"));
    ASSERT_TRUE(kv::Copy_Pattern(source));
    kv::dims().npatt = 3;
    renormalise_weights();
    EXPECT_TRUE(kv::pat(3) == kv::pat(source));
    EXPECT_EQ(pattern_dump(3), pattern_dump(source));
    EXPECT_TRUE(kv::arrays().WGHT(3).a == kv::arrays().WGHT(source).a);
    const float sum = kv::pat(1).W_PAT + kv::pat(2).W_PAT + kv::pat(3).W_PAT;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    const Whole_Model copied = Whole_Model::take();
    // Written and read back: the same model (the written weights have three decimals and are
    // normalised again), and written again the same bytes.
    const std::string written = write_control_file();
    read_file(written);
    Whole_Model back = Whole_Model::take();
    for (std::size_t p = 0; p < 3; ++p) {
      EXPECT_NEAR(back.snapshot.patterns[p].W_PAT, copied.snapshot.patterns[p].W_PAT, 1e-3f);
      back.snapshot.patterns[p].W_PAT = copied.snapshot.patterns[p].W_PAT;
    }
    expect_same(back, copied);
    EXPECT_EQ(split_lines(write_control_file()), split_lines(written));
  }
}

TEST_F(Store_Whole_File, DeletingPhaseTwoOfThreeGivesTheFileOfPhasesOneAndThree) {
  const std::string expected = kv_test::fixture("store_phases_one_three.pcr");
  const Whole_Model model = model_of(expected);
  read_file(kv_test::fixture("store_three_phases.pcr"));
  ASSERT_TRUE(kv::runc().Magnetic_Domains_Present);  // phase 2's domains
  ASSERT_TRUE(kv::Delete_Phase(2));
  kv::runc().Nph = 2;
  expect_same(Whole_Model::take(), model);
  expect_written_as(expected, model);
}

}  // namespace
