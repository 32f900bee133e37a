// Atom lines read and written back: hand-made blocks of every form are read, written, read
// again (records equal field by field) and written again (the same bytes, so blocks in the
// writer's normal form come back byte for byte); then the readers' rules as tables: warnings,
// vector marks, the A_MODES rules, the maximum amplitude, SASH identity, rigid-body classes,
// KIND requests against the library conversions, the label tests, messages and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kv_atom_blocks_support.h"
#include "kv_damage_support.h"
#include "kv_test_support.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/state/kv_state.h"
#include "runtime/line_reader.h"

namespace {

using kv::atom;
using kv::ph;

// The phase header the atom lines depend on.
struct PhaseContext {
  // The tables below fill this struct by position: Jbt, Isy, Hel, Jdi, Layer, nat. So {1, 0, 0, 2,
  // 3, 2} means Jbt 1, Jdi 2, Layer 3 and two atoms, and a field added or moved here changes the
  // meaning of every such row.
  int32_t Jbt = 0, Isy = 0, Hel = 0, Jdi = 0, Layer = 0;
  int32_t nat = 0;
};

// Hexadecimal notation gives a float's exact value, so two dumps match only when the values match
// to the last bit; decimal text could hide a small loss in writing. A negative zero also differs
// from a positive one.
std::string hex(float v) {
  // The longest finite double in this notation, such as -0x1.fffffffffffffp+1023, takes 24
  // characters, so 32 hold it with the final zero byte.
  char b[32];
  std::snprintf(b, sizeof b, "%a", double(v));
  return b;
}

// Every record the atom lines fill, field by field, as text.
std::string dump(int32_t phase) {
  // Each fact becomes one name=value line, so when two dumps differ the failure output points at
  // the field by name.
  const kv::Phase_Controls& f = ph(phase);
  std::string s;
  auto add = [&s](const std::string& name, const std::string& v) { s += name + "=" + v + "\n"; };
  for (int32_t a = 1; a <= f.Nat; ++a) {
    const kv::Atom_Record& r = atom(a);
    const std::string p = "atom" + std::to_string(a) + ".";
    add(p + "label", std::string(r.Atom_Label.view()));
    add(p + "typ", std::string(r.Typ.view()));
    add(p + "info", std::string(r.Atom_Info.trimmed()));
    add(p + "ints", std::to_string(r.In) + " " + std::to_string(r.Fin) + " " + std::to_string(r.N_t) + " " +
                        std::to_string(r.Spc) + " " + std::to_string(r.Mag) + " " + std::to_string(r.Vek) + " " +
                        std::to_string(r.Nki));
    for (int32_t j = 1; j <= kv::N_DEP_WAVES; ++j)
      add(p + "dep" + std::to_string(j), std::to_string(r.Dep(j)) + " " + std::to_string(r.Dvek(j)));
    // Every slot up to NAT_P is dumped, with its value and its code, whether or not the atom's
    // form uses it. A value that lands in a wrong slot therefore shows up as a difference too.
    for (int32_t k = 1; k <= kv::NAT_P; ++k)
      add(p + "xl" + std::to_string(k),
          hex(kv::params().Atom_Values(a, k)) + " " + hex(kv::params().Atom_Codes(a, k)));
  }
  const kv::Model& m = kv::model();
  add("counts", std::to_string(m.FF_Object_Count) + " " + std::to_string(m.Local_Frame_Count));
  for (int32_t k = 1; k <= m.FF_Object_Count; ++k) {
    // Records are counted from 1 here but stored from 0, hence k - 1.
    const kv::Harm_Set& h = m.Harm_Sets.at(std::size_t(k - 1));
    std::string t = std::string(h.Kind.view()) + " " + std::to_string(h.N);
    // The whole term table goes in, not just the first N terms, so leftovers behind the used part
    // would show as a difference.
    for (int32_t v : h.Terms) t += " " + std::to_string(v);
    for (float v : h.Matrix) t += " " + hex(v);
    add("sash" + std::to_string(k), t);
  }
  for (int32_t k = 1; k <= m.Local_Frame_Count; ++k) {
    const kv::Local_Frame_Record& r = m.Local_Frames.at(std::size_t(k - 1));
    std::string t = std::string(r.From_Atoms ? "atoms " : "angle ") + std::string(r.Frame_Text.trimmed());
    for (int32_t v : r.Exponents) t += " " + std::to_string(v);
    t += " " + hex(r.Angle);
    for (float v : r.Axis) t += " " + hex(v);
    add("frame" + std::to_string(k), t);
  }
  for (int32_t i = 1; i <= m.N_vector_modes(phase); ++i) {
    const kv::Symmetry_Mode_Vector& v = kv::mode_vector(i, phase);
    add("mode" + std::to_string(i), std::to_string(v.Nm) + " " + std::string(v.Atm.view()) + " " +
                                        std::string(v.Irrep.view()) + " " + hex(v.Vx) + " " + hex(v.Vy) + " " +
                                        hex(v.Vz) + " " + hex(v.Coeff));
  }
  std::string flags;
  for (int32_t k = 1; k <= f.Furth; ++k) flags += " " + std::to_string(f.Amplitude_Flags(k));
  add("furth", std::to_string(f.Furth) + flags);
  add("maxamp", std::to_string(f.Max_Amplitude_Set) + " " + hex(f.Max_Amplitude));
  // Amplitude j of a phase lies in phase slot 97 + j, both for its value and for its code:
  // amplitude 1 in slot 98, amplitude 12 in slot 109.
  for (int32_t j = 1; j <= f.Furth; ++j)
    add("amp" + std::to_string(j), std::string(f.Furth_Name(j).view()) + " " +
                                       hex(kv::params().Phase_Values(phase, 97 + j, 1)) + " " +
                                       hex(kv::params().Phase_Codes(phase, 97 + j, 1)));
  std::string cell;
  for (float v : f.Trans_Matrix) cell += " " + hex(v);
  for (float v : f.Trans_Origin) cell += " " + hex(v);
  add("cell", cell);
  std::string marks;
  // The mark arrays are indexed from 0, and slot 0 of Dvek_Used is set by the reader in the
  // multi-vector test, so the loop starts there.
  for (int32_t v = 0; v <= kv::N_EQ; ++v) marks += std::to_string(f.Vek_Used(v)) + std::to_string(f.Dvek_Used(v));
  add("marks", marks);
  return s;
}

// Runs the reader and the writer on text held in memory for phase 1. Each read() starts from
// freshly reset global state, so what a test sees afterwards comes from the context and the text
// alone, never from an earlier read in the same test.
class AtomLinesRead : public kv_test::EngineTextTest {
 protected:
  // The reset comes first because the fields set after it belong to the state it resets. The
  // recorded sink events are dropped last, so a table test sees the warnings of its current row
  // only.
  void set_context(const PhaseContext& c) {
    kv::reset_run_state();
    murv::string_utilities_state.reset();
    kv::runc().Nph = 1;
    kv::Phase_Controls& f = ph(1);
    f.Jbt = c.Jbt, f.Isy = c.Isy, f.Hel = c.Hel, f.Jdi = c.Jdi, f.Layer_Axis = c.Layer, f.Nat = c.nat;
    kv::php(1, 1).Cell_Patt(1) = kv::php(1, 1).Cell_Patt(2) = kv::php(1, 1).Cell_Patt(3) = 5.0f;
    sink_->events.clear();
  }
  // Reads the block as the phase's atom lines; false (with the messages) when reading fails.
  bool read(const PhaseContext& c, const std::string& text) {
    // Resetting here lets round_trip compare two independent reads. A test that needs state kept
    // from one read to the next must call kv::Read_Atom_Lines itself, as the comment and
    // phase-order tests do.
    set_context(c);
    fio::LineReader in = fio::LineReader::from_text(text);
    // The binding is a local object declared after the reader it points to, so it is destroyed
    // first and never outlives it.
    kv::PcrBinding bind(&in);
    int32_t phase = 1, nat = c.nat;
    kv::Read_Atom_Lines(phase, nat);
    // Keeps the first record the atom lines left unread, or an empty string at the end of the
    // text. It shows whether the reader stopped at the right place.
    rest_ = in.at_end() ? std::string() : next_record(in);
    return kv::pcr_ok();
  }
  static std::string next_record(fio::LineReader& in) {
    std::string r;
    in.next(r);
    return r;
  }
  std::string write() {
    kv::PcrOutput out;
    kv::write_atom_lines(out, 1);
    // This check does not stop the test: the text written so far is still returned, and the first
    // stored message explains the failure.
    EXPECT_FALSE(out.failed()) << murv::findfmt_messages.txt[0].view();
    return out.text();
  }
  // Joins the stored message lines, each ended by a newline. Leading blanks stay, and the expected
  // texts in the tables start with one.
  std::string messages() const {
    std::string s;
    for (int32_t i = 0; i < murv::findfmt_messages.nlines; ++i)
      s += std::string(murv::findfmt_messages.txt[i].trimmed()) + "\n";
    return s;
  }
  // Read, write, read: the records match; writing again gives the same bytes.
  void round_trip(const PhaseContext& c, const std::string& block) {
    // A failed ASSERT leaves this helper only. The calling test carries on with its own checks.
    ASSERT_TRUE(read(c, block)) << messages();
    // The dump must be taken before the second read, which resets the records it describes.
    const std::string first = dump(1);
    const std::string text = write();
    ASSERT_TRUE(read(c, text)) << messages() << text;
    EXPECT_EQ(dump(1), first) << text;
    // This second text is written from records that came from the first text, so it proves that
    // the writer's own output is a fixed point, even when the hand-made block was laid out
    // differently.
    EXPECT_EQ(write(), text);
  }
  std::string rest_;
};

// ---- round trips per form ----------------------------------------------------------------------

const std::string Nuclear_Block = R"(O1   O    0.1 0.25 -0.5 0.5 1.0 0 0 0 0 # apical
  11.0 21.0 0.0 0.0 0.0
! a comment line between the lines of an atom
Fe1  FE   0.0 0.0 0.0 0.3 0.5 1 4 2 1
  0.0 0.0 0.0 0.0 0.0
  0.001 0.002 0.003 0.0 -0.0005 0.0001
  31.0 41.0 51.0 0.0 0.0 0.0
C2   C    0.2 0.3 0.4 1.0 1.0 0 0 -2 0
  0.0 0.0 0.0 0.0 0.0

N1   N    0.5 0.5 0.5 0.8 1.0 0 0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  8.0 9.0 10.0 11.0 12.0 13.0 14.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
)" + std::string(kv_test::Sash_Atoms);

// Covers the extra lines an atom brings: none for O1, anisotropic values and codes for Fe1, the
// same lines left out for C2 with its -2, and two pairs of seven numbers for N1. The remaining
// atoms of the six come from Sash_Atoms.
TEST_F(AtomLinesRead, NuclearForms) {
  round_trip({0, 0, 0, 0, 0, 6}, Nuclear_Block);
  // |Jbt| 2: the codes are read and dropped.
  ASSERT_TRUE(read({2, 0, 0, 0, 0, 6}, Nuclear_Block)) << messages();
  // Atom 1 carries the codes 11.0 and 21.0 in the block, so zeros here mean that they were
  // dropped, not that they were absent.
  for (int32_t k = 1; k <= kv::NAT_P; ++k) EXPECT_EQ(kv::params().Atom_Codes(1, k), 0.0f);
  // Slot 13 holds the first number of Fe1's third line. The values are kept although the codes are
  // not.
  EXPECT_EQ(kv::params().Atom_Values(2, 13), 0.001f);
  round_trip({2, 0, 0, 0, 0, 6}, Nuclear_Block);
}

// The list after A_MODES 12 has three entries, 1, -5 and 7, while twelve amplitude lines still
// follow: the first number sets how many lines are read, not the length of the list.
const char* const Modes_Block = R"(Ti1  TI   0.0 0.0 0.0 0.5 1.0 0 0 0 0
  0.0 0.0 0.0 0.0 0.0
V_MODES 2
   1 Ti1    GM4-        0.1 0.0 0.0 1.0
   2 Ti1    X5+         0.0 0.25 -0.25 0.5
A_MODES 12 3 1 -5 7
MAX_amplitude 1.5
  A1_GM4-  0.01 11.0
  A2_X5+   0.0 0.0
  A3 0.0 0.0
  A4 0.0 0.0
  A5 0.0 0.0
  A6 0.0 0.0
  A7 0.0 0.0
  A8 0.0 0.0
  A9 0.0 0.0
  A10 0.0 0.0
  A11 0.0 0.0
  A12 -0.02 21.0
)";

TEST_F(AtomLinesRead, SymmetryModes) {
  round_trip({6, 0, 0, 0, 0, 1}, Modes_Block);
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 1}, Modes_Block));
  EXPECT_EQ(ph(1).Furth, 12);
  // Twelve amplitudes after slot 97 end at 97 + 12 = 109.
  EXPECT_EQ(kv::params().Last_Slot(1), 109);
  EXPECT_TRUE(kv::runc().Has_Mode_Phase);
  EXPECT_FLOAT_EQ(ph(1).Max_Amplitude, 1.5f);
  // The modes block and the multiple-cell lines are read for a phase without atoms, and written.
  std::string no_atoms(Modes_Block);
  // Cutting at V_MODES drops the atom. The three added rows each hold three matrix elements and a
  // fourth number, so the last row gives the 2.0 that is checked as Trans_Matrix(3, 3).
  no_atoms = no_atoms.substr(no_atoms.find("V_MODES")) + "1.0 0.0 0.0 0.0\n0.0 1.0 0.0 0.0\n0.0 0.0 2.0 0.5\n";
  // Jdi 2 makes the reader expect the three matrix rows, and nat 0 makes it begin directly with
  // the modes.
  round_trip({6, 0, 0, 2, 0, 0}, no_atoms);
  EXPECT_EQ(ph(1).Trans_Matrix(3, 3), 2.0f);
  EXPECT_NE(write().find("V_MODES    2"), std::string::npos);
}

// One two-atom block goes through six phase headers, so that the forms chosen by the sign of Jbt,
// by Isy, Hel, Jdi and by Jbt 5 each take the same numbers through a round trip.
TEST_F(AtomLinesRead, OrdinaryMagneticForms) {
  const std::string block = R"(Mn1  MN   1 0 0.1 0.2 0.3 0.5 1.0 1.5 -2.0 3.0 # moment
  0.0 0.0 0.0 0.0 0.0 11.0 21.0 0.0
  0.5 0.0 -0.5 0.01 0.02 0.03 0.25
  31.0 0.0 0.0 0.0 0.0 0.0 0.0
Fe2  FE   1 2 0.5 0.5 0.5 0.4 0.5 4.0 90.0 45.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
)";
  const PhaseContext contexts[] = {{1, 0, 0, 0, 0, 2}, {1, -2, 0, 0, 0, 2}, {-1, 0, 0, 0, 0, 2},
                                    {-1, 0, 2, 0, 0, 2}, {5, 0, 0, 0, 0, 2}, {1, 0, 0, 2, 3, 2}};
  std::string block_mc = block + "0.5 0.0 0.0 0.0\n0.0 1.0 0.0 0.25\n0.0 0.0 1.0 0.0\n";
  for (const PhaseContext& c : contexts) {
    // The trace number is Jbt * 10 + Isy, so 8 stands for Jbt 1 with Isy -2.
    SCOPED_TRACE(c.Jbt * 10 + c.Isy);
    // The matrix rows go only to the context with a non-zero Jdi, because only there does the
    // reader take them.
    round_trip(c, c.Jdi ? block_mc : block);
    EXPECT_EQ(atom(1).N_t, 1);
    // Mn1 gives vector number 0, which counts as 1, and Fe2 gives 2, so both marks are set.
    EXPECT_EQ(ph(1).Vek_Used(1), 1);
    EXPECT_EQ(ph(1).Vek_Used(2), 1);
  }
}

// The number after the occupation selects the lines that follow. In the first four atoms, 0 adds
// nothing, 1 a moment line with its codes, 2 an anisotropic line with its codes, and 3 both in
// that order. The form-factor atoms use 4, or 5 when anisotropic lines come last, as for Di1. How
// many form-factor numbers follow depends on the species name: MULT takes four lines of seven and
// one of four, DISP one of seven and one of three.
const char* const Mixed_Block = R"(Fe1  FE      1 1 0.1 0.2 0.3 0.5 1.0 0 7
  0.0 0.0 0.0 0.0 0.0
Fe2  FE      1 1 0.1 0.2 0.3 0.5 1.0 1 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 0.0 0.0 0.0 0.125
  11.0 0.0 0.0 0.0 0.0 0.0 0.0
Fe3  FE      0 1 0.1 0.2 0.3 0.5 1.0 2 0
  0.0 0.0 0.0 0.0 0.0
  0.01 0.01 0.01 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0 9.0
Fe4  FE      1 2 0.1 0.2 0.3 0.5 1.0 3 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 0.0 0.0 0.0 0.125
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.01 0.01 0.01 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0
Mu1  MULT    0 0 0.1 0.2 0.3 0.5 1.0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0
  0.0 0.0 0.0 0.0
  2 2 3 4 5 6
  30.0 0.0 0.0 0.0
Di1  DIPO    0 0 0.1 0.2 0.3 0.5 1.0 5 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  3 1
  1 2  O1 O2 O3 O4
  0.01 0.02 0.03 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0
Qu1  QUAD    0 0 0.1 0.2 0.3 0.5 1.0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0
  0.0 0.0 0.0 0.0
  4 1
  45.0 1.0 1.0 0.0
Hx1  HXAP    0 0 0.1 0.2 0.3 0.5 1.0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.5
  0.0
  5 2
  0.0 0.0 0.0 0.0
Ds1  DISP    0 0 0.1 0.2 0.3 0.5 1.0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0
  0.0 0.0 0.0
  2 3 1
  0.0 0.0 0.0 1.0
Sa1  SASH    0 0 0.1 0.2 0.3 0.5 1.0 4 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
Klj 12 1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0
  1 0 2 0 2 2 3 1 3 3 4 0 4 2 4 4 5 1 5 3 5 5 6 0
)";

TEST_F(AtomLinesRead, MixedForm) {
  for (int32_t jbt : {10, -10}) {
    SCOPED_TRACE(jbt);
    round_trip({jbt, 0, 0, 0, 0, 10}, Mixed_Block);
    // The MULT, DIPO, QUAD, HXAP and DISP atoms each take a local frame; the SASH atom takes a
    // harmonic set instead.
    EXPECT_EQ(kv::model().Local_Frame_Count, 5);
    EXPECT_EQ(kv::model().FF_Object_Count, 1);
    EXPECT_EQ(atom(6).Spc, 2);  // the DIPO atom names the second multipolar record
    EXPECT_TRUE(kv::model().Local_Frames.at(1).From_Atoms);
    // The frame text is kept as it stands in the file, with its leading blanks; trimming removes
    // just the trailing ones.
    EXPECT_EQ(kv::model().Local_Frames.at(1).Frame_Text.trimmed(), "  1 2  O1 O2 O3 O4");
    EXPECT_EQ(kv::model().Local_Frames.at(3).Axis(3), 1.0f);  // a zero axis becomes (0, 0, 1)
    // The block spells it Klj, so the kind is accepted in mixed case and stored in lower case.
    EXPECT_EQ(kv::model().Harm_Sets.at(0).Kind.trimmed(), "klj");
    // The 24 numbers of the last line are twelve pairs, the first index of Terms choosing the
    // member of a pair. The twelfth pair is 6 0.
    EXPECT_EQ(kv::model().Harm_Sets.at(0).Terms(2, 12), 0);
    EXPECT_EQ(kv::model().Harm_Sets.at(0).Terms(1, 12), 6);
  }
  round_trip({10, -2, 0, 0, 0, 10}, Mixed_Block);
  round_trip({-10, 0, 2, 0, 0, 10}, Mixed_Block);
}

// The last integer of an atom's first line is the number of dependent waves. Mn1 has 2, so two
// more pairs of lines follow its anisotropic ones, and each value line ends in two integers, the
// wave's Dep and Dvek. Mn2 takes the type -1, and Ff1 is a form-factor atom with no waves.
TEST_F(AtomLinesRead, MultiVectorForm) {
  const std::string block = R"(Mn1  MN      1 1 0.1 0.2 0.3 0.5 1.0 3 2
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 0.0 0.0 0.0 0.125
  11.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.01 0.01 0.01 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0
  0.5 0.0 0.0 0.0 0.0 0.0 0.0 1 3
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.0 0.5 0.0 0.0 0.0 0.0 0.0 0 4
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
Mn2  MN      1 2 0.1 0.2 0.3 0.5 1.0 -1 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 0.0 0.0 0.0 0.125
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
Ff1  FE      0 0 0.1 0.2 0.3 0.5 1.0 5 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0 4.0 5.0 6.0 7.0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
  0.01 0.02 0.03 0.0 0.0 0.0
  0.0 0.0 0.0 0.0 0.0 0.0
)";
  for (int32_t jbt : {15, -15}) {
    round_trip({jbt, 0, 0, 0, 0, 3}, block);
    EXPECT_EQ(ph(1).Dvek_Used(0), 1);
    // Vector 3 is marked by the first dependent wave, which ends in 1 3.
    EXPECT_EQ(ph(1).Dvek_Used(3), 1);
    EXPECT_EQ(ph(1).Dvek_Used(4), 0);  // Dep 0 marks nothing
    EXPECT_EQ(kv::params().Atom_Values(1, 27), 0.5f);
  }
}

// The label decides how an atom is laid out. C1, Cu1, N01 and Z1 start a group and have eight
// codes, then eight values ending with DEG and KIND. C2 and C10 continue one and have five codes
// and three values. O is free: its numbers are anisotropic values, and the 5 5 at the end of that
// line is ignored.
const char* const Rigid_Block = R"(C1   C    0.1 0.2 0.3 1.0 1.0 1.0 30.0 45.0 0 # group
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.5 90.0 0.0 0.1 0.2 0.3 60.0 0.0 1 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
C2   C    0.0 0.0 0.0 1.0 1.0 1.0 2.0 0.0 0
  0.0 0.0 0.0 0.0 0.0
  1.4 109.5 120.0
  0.0 0.0 0.0
O    O    0.1 0.2 0.3 1.0 1.0 0.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0
  0.01 0.01 0.01 0.0 0.0 0.0 0.0 0.0 5 5
  0.0 0.0 0.0 0.0 0.0 0.0
Cu1  CU   0.5 0.5 0.5 1.0 1.0 -2.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.0 0.5 0.25 0.0 0.0 0.0 0.0 0.0 0 1
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
C10  C    0.0 0.0 0.0 1.0 1.0 4.0 1.0 2.0 0
  0.0 0.0 0.0 0.0 0.0
  1.0 2.0 3.0
  0.0 0.0 0.0
N01  N    0.5 0.5 0.5 1.0 1.0 3.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.5 60.0 0.5 0.1 0.2 0.3 0.0 0.0 1 2
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
Z1   C    0.5 0.5 0.5 1.0 1.0 4.0 0.0 0.0 0
  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
  1.5 109.5 180.0 0.1 0.2 0.3 0.0 0.0 1 3
  0.0 0.0 0.0 0.0 0.0 0.0 0.0
)";

TEST_F(AtomLinesRead, RigidBodyForms) {
  round_trip({4, 0, 0, 0, 0, 7}, Rigid_Block);
  EXPECT_EQ(atom(3).N_t, 2);
  EXPECT_EQ(atom(3).Vek, 0);  // a free atom takes DEG and KIND 0 whatever the file says
  // Continuation atoms have no DEG of their own and take it from the group start before them: C1
  // gives 1, Cu1 gives 0.
  EXPECT_EQ(atom(2).Vek, 1);  // C2 continues C1
  EXPECT_EQ(atom(5).Vek, 0);  // C10 continues Cu1
  EXPECT_NE(write().find("Connectiv"), std::string::npos);  // a P6 of 4 gives the Z-matrix heading
}

// ---- the readers' rules ----------------------------------------------------------------------------

// Thresholds and texts per form: "coordidate" and "coordinate" as written, the layer-axis
// exception, Occ below -1 or below 0, moments only where the form tests them.
TEST_F(AtomLinesRead, WarningsByForm) {
  // The recording sink shows the lines as the window does, after " =>".
  const std::string c = " => Warning!!, Fractional coordidate of atom ";
  const std::string cm = " => Warning!!, Fractional coordinate of atom ";
  const std::string b = " => Warning!!, Isotropic temperature factor of atom ";
  const std::string o = " => Warning!!, Occupation factor of atom ";
  const std::string m = " => Warning!!, Some magnetic moment component of atom ";
  const std::string be = " => Warning!!, Some anisotropic Beta of atom ";
  // The first two rows show the thresholds. With B and occupation at -0.5 only the coordinate 1.25
  // is reported; at -1.5 both are, while Layer 3 silences the coordinate. A y of 3.2 with Layer 2
  // is reported for Jbt 10 but passes for Jbt 1, and a moment of 15.0 is reported for Jbt 1 and 10
  // but not for Jbt 5.
  struct Row {
    PhaseContext ctx;
    std::string block;
    // Expected lines in the order they are issued; an empty list requires that nothing is
    // reported.
    std::vector<std::string> lines;
  } rows[] = {
      {{0, 0, 0, 0, 0, 1}, "C1 C 1.25 0.0 0.0 -0.5 -0.5 0 0 0 0\n0 0 0 0 0\n", {c + "C1    " + " exceeds 1.2!"}},
      {{0, 0, 0, 0, 3, 1}, "C1 C 1.25 0.0 0.0 -1.5 -1.5 0 0 0 0\n0 0 0 0 0\n",
       {b + "C1    " + " is strongly negative !", o + "C1    " + " is negative !"}},
      {{0, 0, 0, 0, 0, 1}, "C1 C 0 0 0 0 1 0 0 2 0\n0 0 0 0 0\n0 0 0 -0.6 0 0\n0 0 0 0 0 0\n",
       {be + "C1    " + " exceeds 0.5!"}},
      {{1, 0, 0, 0, 0, 1}, "Mn1 MN 1 0 0 0 0 0 -0.5 0 0 0\n0 0 0 0 0 0 0 0\n15.0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n",
       {m + "Mn1   " + " exceeds 14 muB!"}},
      {{5, 0, 0, 0, 0, 1}, "Mn1 MN 1 0 0 0 0 0 1 99.0 0 0\n0 0 0 0 0 0 0 0\n15.0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n", {}},
      {{10, 0, 0, 0, 2, 1}, "Mn1 MN 1 1 0 3.2 0 0 -0.5 1 0\n0 0 0 0 0\n15.0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n",
       {cm + "Mn1   " + " exceeds 1.2!", o + "Mn1   " + " is negative !", m + "Mn1   " + " exceeds 14 muB!"}},
      {{1, 0, 0, 0, 2, 1}, "Mn1 MN 1 0 0 3.2 0 0 1 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n", {}},
      {{-15, 0, 0, 0, 0, 1}, "Mn1 MN 1 1 0 0 0 0 -0.5 1 0\n0 0 0 0 0\n0 99 99 0 99 99 0\n0 0 0 0 0 0 0\n",
       {o + "Mn1   " + " is negative !"}},
      {{4, 0, 0, 0, 0, 1}, "C1 C 1.25 0 0 0 -0.5 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 1 0\n0 0 0 0 0 0 0\n",
       {c + "C1    " + " exceeds 1.2!"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    ASSERT_TRUE(read(r.ctx, r.block)) << messages();
    EXPECT_EQ(lines(), r.lines);
  }
}

// The vector marks: Vek 0 counts as 1, Mag 0 marks nothing.
TEST_F(AtomLinesRead, VectorMarks) {
  // Lines with a single 0 are enough where the form has more numbers. Atom A has Mag 1 and Vek 0,
  // atom B has Mag 0 and Vek 5.
  ASSERT_TRUE(read({1, 0, 0, 0, 0, 2},
                   "A MN 1 0 0 0 0 0 1 0 0 0\n0\n0\n0\nB MN 0 5 0 0 0 0 1 0 0 0\n0\n0\n0\n"));
  EXPECT_EQ(ph(1).Vek_Used(1), 1);
  EXPECT_EQ(ph(1).Vek_Used(5), 0);
}

// With n amplitudes, n alone leaves each flag at -1, a second number n sets them to 1, and -n sets
// them to 0. Exactly n numbers after n are the flags themselves. Otherwise the second number
// counts a list of amplitude numbers: a positive one sets its flag to 1, a negative one to 0, and
// the rest stay -1. So 4 3 1 0 -2 gives 1, 0, -1, -1, the 0 in the list naming no amplitude, and 4
// -3 brings no list and gives -1 throughout.
TEST_F(AtomLinesRead, ModeFlagRules) {
  struct Row {
    std::string line;
    std::vector<int32_t> flags;
  } rows[] = {
      {"A_MODES 12", std::vector<int32_t>(12, -1)},
      {"A_MODES 12 12", std::vector<int32_t>(12, 1)},
      {"A_MODES 12 -12", std::vector<int32_t>(12, 0)},
      {"A_MODES 12 3 1 -5 7", {1, -1, -1, -1, 0, -1, 1, -1, -1, -1, -1, -1}},
      {"A_MODES 5 1 0 1 1 0", {1, 0, 1, 1, 0}},
      {"A_MODES 3 -3", {0, 0, 0}},
      {"A_MODES 4 -3", {-1, -1, -1, -1}},
      {"A_MODES 4 3 1 0 -2", {1, 0, -1, -1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    std::string block = "V_MODES 1\n 1 Ti1 GM4- 0.1 0 0 1\n" + r.line + "\n";
    // The reader asks for as many amplitude lines as A_MODES announces, so one line is made per
    // expected flag.
    for (std::size_t j = 1; j <= r.flags.size(); ++j) block += " A" + std::to_string(j) + " 0.0 0.0\n";
    ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, block)) << messages();
    std::vector<int32_t> got;
    for (std::size_t k = 1; k <= r.flags.size(); ++k) got.push_back(ph(1).Amplitude_Flags(int32_t(k)));
    EXPECT_EQ(got, r.flags);
    EXPECT_FALSE(ph(1).Max_Amplitude_Set);
    // Written and read again, the flags come back.
    const std::string text = write();
    ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, text)) << messages() << text;
    // The flags are collected afresh from the second read, because several input spellings give
    // the same flags and the text itself need not match the row.
    got.clear();
    for (std::size_t k = 1; k <= r.flags.size(); ++k) got.push_back(ph(1).Amplitude_Flags(int32_t(k)));
    EXPECT_EQ(got, r.flags) << text;
  }
}

// More than 100 flags are read whole from one line, and written so.
TEST_F(AtomLinesRead, LongFlagLines) {
  std::string block = "V_MODES 1\n 1 Ti1 GM4- 0.1 0 0 1\nA_MODES 150";
  // Each third flag is 0, so flag 150 is 0 and flag 149 is 1. Checking these two at the far end
  // shows that nothing was cut off or shifted by one.
  for (int32_t k = 1; k <= 150; ++k) block += k % 3 ? " 1" : " 0";
  block += "\n";
  for (int32_t j = 1; j <= 150; ++j) block += " A" + std::to_string(j) + " 0.0 0.0\n";
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, block)) << messages();
  EXPECT_EQ(ph(1).Amplitude_Flags(150), 0);
  EXPECT_EQ(ph(1).Amplitude_Flags(149), 1);
  const std::string text = write();
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, text)) << messages();
  EXPECT_EQ(ph(1).Amplitude_Flags(150), 0);
  EXPECT_EQ(ph(1).Amplitude_Flags(149), 1);
}

// The maximum-amplitude line in any case, past comment and blank lines; an unreadable value
// gives 2.0; without it the next line is an amplitude, and the line count stays right.
TEST_F(AtomLinesRead, MaxAmplitudePeek) {
  const std::string head = "V_MODES 1\n 1 Ti1 GM4- 0.1 0 0 1\nA_MODES 1 1\n";
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, head + "! c\n\nmax_AMPLITUDE 1.25\n A1 0.5 0.0\n"));
  EXPECT_TRUE(ph(1).Max_Amplitude_Set);
  EXPECT_FLOAT_EQ(ph(1).Max_Amplitude, 1.25f);
  EXPECT_EQ(murv::findfmt_line_number, 7);
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, head + "Max_Amplitude x\n A1 0.5 0.0\n"));
  EXPECT_FLOAT_EQ(ph(1).Max_Amplitude, 2.0f);
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, head + " A1 0.5 0.0\nNEXT\n"));
  EXPECT_FALSE(ph(1).Max_Amplitude_Set);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(1, 98, 1), 0.5f);
  EXPECT_EQ(murv::findfmt_line_number, 4);
  EXPECT_EQ(rest_, "NEXT");
}

TEST_F(AtomLinesRead, SashIdentityRule) {
  // The diagonal is filled in without touching the other elements: a lone 0.5 keeps its place and
  // gets a diagonal of 1, whereas a lone 1 leaves the diagonal at zero. The second number of the
  // text is element (2, 1), so the matrix is given column by column.
  struct Row {
    const char* matrix;
    float m11, m21;
  } rows[] = {{"0 0 0 0 0 0 0 0 0", 1.0f, 0.0f}, {"0 0.5 0 0 0 0 0 0 0", 1.0f, 0.5f},
              {"0 1 0 0 0 0 0 0 0", 0.0f, 1.0f}};
  for (const Row& r : rows) {
    const std::string block = std::string("S SASH 0 0 0 0 1 0 0 4 0\n0\n0\n0\n0\n0\nylmp 0 ") + r.matrix + "\n0\n";
    ASSERT_TRUE(read({0, 0, 0, 0, 0, 1}, block)) << messages();
    const kv::Harm_Set& h = kv::model().Harm_Sets.at(0);
    EXPECT_EQ(h.Matrix(1, 1), r.m11) << r.matrix;
    EXPECT_EQ(h.Matrix(2, 1), r.m21) << r.matrix;
    // The expected (1, 1) value serves for (3, 3) as well, since the diagonal is filled as a whole
    // or not at all.
    EXPECT_EQ(h.Matrix(3, 3), r.m11) << r.matrix;
  }
}

TEST_F(AtomLinesRead, LabelTests) {
  // A 0 alone does not count as a digit, so O0 is free, and a leading zero is ignored, so N01 has
  // index one. Anything after the 1 ends that: C12 and C1A are continuations. In each row a label
  // without digit is Free, one with index one is Group_Start, and the others are Continuation.
  struct Row {
    const char* label;
    bool no_digit, index_one;
    kv::RigidClass cls;
  } rows[] = {
      {"C", true, false, kv::RigidClass::Free},          {"Fe", true, false, kv::RigidClass::Free},
      {"O0", true, false, kv::RigidClass::Free},         {"C1", false, true, kv::RigidClass::Group_Start},
      {"Fe1", false, true, kv::RigidClass::Group_Start}, {"Cu1", false, true, kv::RigidClass::Group_Start},
      {"N01", false, true, kv::RigidClass::Group_Start}, {"X 1", false, true, kv::RigidClass::Group_Start},
      {"C12", false, false, kv::RigidClass::Continuation}, {"Fe10", false, false, kv::RigidClass::Continuation},
      {"C1A", false, false, kv::RigidClass::Continuation}, {"O1A", false, false, kv::RigidClass::Continuation},
      {"Cu10", false, false, kv::RigidClass::Continuation}, {"Fe2", false, false, kv::RigidClass::Continuation},
      {"Ow_9", false, false, kv::RigidClass::Continuation}, {"", true, false, kv::RigidClass::Free},
  };
  for (const Row& r : rows) {
    const fio::FStr<6> label(r.label);
    EXPECT_EQ(kv::Species_Has_No_Digit(label.view()), r.no_digit) << r.label;
    EXPECT_EQ(kv::Species_Index_Is_One(label.view()), r.index_one) << r.label;
    EXPECT_EQ(kv::rigid_class(label.view()), r.cls) << r.label;
  }
}

// KIND requests convert xl 9..11 as the library's conversions do (angles in degrees with DEG
// positive); DEG -1 turns radians into degrees; KIND and DEG settle after the last atom.
TEST_F(AtomLinesRead, KindRequestsAndRadians) {
  const float r = 1.5f, t = 60.0f, p = 30.0f;
  // The expected numbers come from the same library conversions, called here directly. Spherical
  // input to cylindrical output goes through Cartesian, as does cylindrical to spherical.
  murv::Vec3f cart{}, cart2{};
  murv::get_cart_from_spher_sp(r, t, p, cart, "D");
  float rho, phi, z, rs, ts, ps;
  murv::get_cylindr_coord_sp(cart, rho, phi, z, "D");
  murv::get_spheric_coord_sp(murv::Vec3f{1.0f, 2.0f, 3.0f}, rs, ts, ps, "D");
  murv::get_cart_from_cylin_sp(1.0f, 30.0f, 2.0f, cart2, "D");
  float rho2, phi2, z2, rs2, ts2, ps2;
  murv::get_cylindr_coord_sp(murv::Vec3f{1.0f, 2.0f, 3.0f}, rho2, phi2, z2, "D");
  murv::get_spheric_coord_sp(cart2, rs2, ts2, ps2, "D");
  struct Row {
    // The two digits of a negative KIND name the source and the target: 0 spherical, 1 Cartesian,
    // 2 cylindrical. So -21 goes from cylindrical to Cartesian and ends as KIND 1, and -1 reads as
    // 01, spherical to Cartesian.
    int32_t kind;
    const char* coords;
    int32_t final_kind;
    float want[3];
  } rows[] = {
      {-1, "1.5 60 30", 1, {cart[0], cart[1], cart[2]}},
      {-2, "1.5 60 30", 2, {rho, phi, z}},
      {-10, "1 2 3", 0, {rs, ts, ps}},
      {-21, "1 30 2", 1, {cart2[0], cart2[1], cart2[2]}},
      {-12, "1 2 3", 2, {rho2, phi2, z2}},
      {-20, "1 30 2", 0, {rs2, ts2, ps2}},
  };
  // Only C1 carries the request. C2 continues its group with the same coordinates and must come
  // out converted in the same way, with the same final KIND.
  for (const Row& w : rows) {
    const std::string block = std::string("C1 C 0 0 0 1 1 1 0 0 0\n0\n") + w.coords + " 0 0 0 0 0 1 " +
                              std::to_string(w.kind) + "\n0\nC2 C 0 0 0 1 1 1 0 0 0\n0\n" + w.coords + "\n0\n";
    ASSERT_TRUE(read({4, 0, 0, 0, 0, 2}, block)) << messages();
    for (int32_t a = 1; a <= 2; ++a) {
      // For rigid-body atoms the Mag field holds KIND and Vek holds DEG.
      EXPECT_EQ(atom(a).Mag, w.final_kind) << w.kind;
      for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(kv::params().Atom_Values(a, 9 + k), w.want[k]) << w.kind;
    }
  }
  ASSERT_TRUE(read({4, 0, 0, 0, 0, 2},
                   "C1 C 0 0 0 1 1 1 1.5707963 0 0\n0\n1 0.5235988 0 0 0 0 0 0 -1 0\n0\nC2 C 0 0 0 1 1 1 0 0 0\n0\n"
                   "1 0.5235988 0\n0\n"));
  // 1.5707963 radians in slot 7 become 90 degrees, and 0.5235988 in slot 10 become 30. DEG then
  // settles at 1 for both atoms, which marks the angles as degrees.
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 7), 90.0f);
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(2, 10), 30.0f);
  EXPECT_EQ(atom(1).Vek, 1);
  EXPECT_EQ(atom(2).Vek, 1);
}

// Failures: every message as the reader gives it, the line named after it.
TEST_F(AtomLinesRead, MessagesAndRefusals) {
  const std::string vec = "V_MODES 1\n 1 Ti1 GM4- 0.1 0 0 1\n";
  // Each row breaks one rule. In A_MODES 5 3 1 2 9 the list has its three entries, but 9 is above
  // the five amplitudes. In A_MODES 5 4 1 2 four entries are announced and two follow, so the
  // limit named is 2. An empty text asks only for a failure that names a line.
  struct Row {
    PhaseContext ctx;
    std::string block;
    std::string text;  // a message line
  } rows[] = {
      {{6, 0, 0, 0, 0, 0}, "V_MODES 0\n", " Number of vector modes equal to ZERO !"},
      {{6, 0, 0, 0, 0, 0}, "V_MODES 2\n 1 Ti1 GM4- 0.1 0 0 1\nA_MODES 1\n",
       " Is the number of given polarisation vectors correct? Reading pol.vec. #      2"},
      {{6, 0, 0, 0, 0, 0}, vec + "A_MODES 2 2\n A1 0 0\n",
       " Is the number of given amplitudes correct? Reading amplitude #      2"},
      {{6, 0, 0, 0, 0, 0}, vec + "A_MODES 704\n", " Too many amplitudes ! Maximum number:    703"},
      {{6, 0, 0, 0, 0, 0}, vec + "A_MODES 0\n", " => Limit exceeded: A_MODES count (at least 1), maximum 703"},
      {{6, 0, 0, 0, 0, 0}, vec + "A_MODES 5 3 1 2 9\n",
       " => Limit exceeded: amplitude number in the A_MODES list, maximum 5"},
      {{6, 0, 0, 0, 0, 0}, vec + "A_MODES 5 4 1 2\n",
       " => Limit exceeded: amplitude numbers in the A_MODES list, maximum 2"},
      {{0, 0, 0, 0, 0, 1}, "S SASH 0 0 0 0 1 0 0 4 0\n0\n0\n0\n0\n0\nylm 0 1 0 0 0 1 0 0 0 1\n",
       " Error in the type of SASH! allowed types: ylmp or klj !"},
      {{0, 0, 0, 0, 0, 1}, "S SASH 0 0 0 0 1 0 0 4 0\n0\n0\n0\n0\n0\nylmp 13 1 0 0 0 1 0 0 0 1\n",
       " => Limit exceeded: terms of a SASH atom, maximum 12"},
      {{15, 0, 0, 0, 0, 1}, "A MN 0 0 0 0 0 0 1 0 7\n0\n",
       " => Limit exceeded: dependent waves (Nki) of an atom, maximum 6"},
      {{15, 0, 0, 0, 0, 1}, "A MN 0 0 0 0 0 0 1 4 1\n0\n",
       " => Limit exceeded: dependent waves (Nki) of a form-factor atom, maximum 0"},
      {{1, 0, 0, 0, 0, 1}, "A MN 1 49 0 0 0 0 1 0 0 0\n0\n0\n0\n",
       " => Limit exceeded: propagation-vector number of an atom, maximum 48"},
      {{4, 0, 0, 0, 0, 1}, "C1 C 0 0 0 1 1 1 0 0 0\n0\n0 0 0 0 0 0 0 0 1 5\n0\n",
       " => Limit exceeded: KIND of a rigid-body atom, maximum 3"},
      // Magnetic templates take labels of four characters.
      {{1, 0, 0, 0, 0, 1}, "Mn1ab MN 1 0 0 0 0 0 1 0 0 0\n0\n0\n0\n", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    EXPECT_FALSE(read(r.ctx, r.block));
    ASSERT_GE(murv::findfmt_messages.nlines, 1);
    if (!r.text.empty()) {
      // The newline added to the expected text makes the match run to the end of a message line,
      // so a longer number such as 7030 would not pass for 703.
      EXPECT_NE(messages().find(r.text + "\n"), std::string::npos) << messages();
    }
    // The line reference must be the last message, after the one that gives the reason.
    EXPECT_TRUE(murv::findfmt_messages.txt[murv::findfmt_messages.nlines - 1].view().starts_with(
        " => Please check your input file at line: "))
        << messages();
  }
  // Two message lines when a later phase has more vectors than phase 1.
  ASSERT_TRUE(read({6, 0, 0, 0, 0, 0}, vec + "A_MODES 1 1\n A1 0 0\n"));
  kv::runc().Nph = 2;
  ph(2).Jbt = 6;
  murv::init_findfmt(0);
  fio::LineReader in = fio::LineReader::from_text("V_MODES 2\n");
  kv::PcrBinding bind(&in);
  int32_t phase = 2, nat = 0;
  kv::Read_Atom_Lines(phase, nat);
  // The whole message text is compared, so an extra or reordered line fails as well. Phase 2 asks
  // for two modes where phase 1 has one.
  EXPECT_EQ(messages(), " Allocation problem: The first phase must have the highest number of modes!\n"
                        " Change the order of phases in order to have N_vector_modes(Phase-1) > "
                        "N_vector_modes(Phase-n)\n"
                        " => Please check your input file at line:      1 !\n");
}

// Each atom writes the multipolar record its Spc names, so atoms moved in the store keep
// their records; reading clears the mark of converted units.
TEST_F(AtomLinesRead, RecordsFollowTheAtomAndReadingClearsTheUnitsMark) {
  ph(1).Run_Units_Set = true;
  ASSERT_TRUE(read({10, 0, 0, 0, 0, 10}, Mixed_Block)) << messages();
  EXPECT_FALSE(ph(1).Run_Units_Set);
  const std::string before = write();
  // Atom 5 is the MULT atom and atom 6 the DIPO atom. Their multipolar records stay where they
  // are; just the atoms change places, each taking its Spc along.
  std::swap(atom(5), atom(6));
  for (int32_t k = 1; k <= kv::NAT_P; ++k) {
    // Values and codes are kept outside the atom record, so they have to be swapped separately, or
    // each atom would be written with the other's numbers.
    std::swap(kv::params().Atom_Values(5, k), kv::params().Atom_Values(6, k));
    std::swap(kv::params().Atom_Codes(5, k), kv::params().Atom_Codes(6, k));
  }
  const std::string after = write();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("! Exponent(n) & Radial Model :\n  3  1\n! Ia  Ip"), std::string::npos) << after;
  EXPECT_LT(after.find("DIPO"), after.find("MULT"));
}

// More atoms than the store holds are refused before any line is read.
TEST_F(AtomLinesRead, StoreLimit) {
  // One atom more than NATS is enough, and the two short lines given would not make up that many
  // atoms in any case: the count is refused on its own.
  EXPECT_FALSE(read({0, 0, 0, 0, 0, kv::NATS + 1}, "C C 0 0 0 0 1\n0\n"));
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), " => Limit exceeded: atoms of all phases, maximum 830");
  // The 51st SASH atom finds no record.
  std::string block;
  // The 51 atoms are identical, yet each takes a harmonic record of its own; equal ones are not
  // shared.
  for (int32_t i = 1; i <= 51; ++i) block += "S SASH 0 0 0 0 1 0 0 4 0\n0\n0\n0\n0\n0\nylmp 0 1 0 0 0 1 0 0 0 1\n0\n";
  EXPECT_FALSE(read({0, 0, 0, 0, 0, 51}, block));
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), " => Limit exceeded: SASH records, maximum 50");
  // The refused atom leaves the count at the limit and does not push it to 51.
  EXPECT_EQ(kv::model().FF_Object_Count, 50);
}

// A comment stays when a later data line has none; a negative number touching its neighbour
// is written and reads back.
TEST_F(AtomLinesRead, CommentsAndTouchingNegatives) {
  ASSERT_TRUE(read({0, 0, 0, 0, 0, 1}, "C1 C 0.1 -13.5 0 0 1\n0 0 0 0 0\n"));
  // -13.50000 fills its column completely, so no blank separates it from the number before. The
  // reader must split the two by column or sign, which the second read checks.
  EXPECT_NE(write().find("0.10000-13.50000"), std::string::npos);
  const std::string text = write();
  ASSERT_TRUE(read({0, 0, 0, 0, 0, 1}, text));
  EXPECT_EQ(kv::params().Atom_Values(1, 2), -13.5f);
  // The comment is put straight into the record, and the next read bypasses the helper, whose
  // reset would wipe it. What remains afterwards is then the reader's doing.
  atom(1).Atom_Info = "# kept";
  fio::LineReader in = fio::LineReader::from_text("C1 C 0.1 0.2 0 0 1\n0 0 0 0 0\n");
  kv::PcrBinding bind(&in);
  int32_t phase = 1, nat = 1;
  kv::Read_Atom_Lines(phase, nat);
  EXPECT_EQ(atom(1).Atom_Info.trimmed(), "# kept");
}

// Damaged blocks (seeded): each reads, or fails naming a line of the block; a block that
// reads and writes reads back.
TEST_F(AtomLinesRead, DamagedBlocksReadOrNameALine) {
  struct Row {
    PhaseContext ctx;
    std::string block;
  } rows[] = {{{0, 0, 0, 2, 0, 6}, Nuclear_Block}, {{6, 0, 0, 0, 0, 1}, Modes_Block},
              {{10, 0, 0, 0, 0, 10}, Mixed_Block}, {{4, 0, 0, 0, 3, 7}, Rigid_Block}};
  // The generator starts from a fixed seed, so a failing trial can be repeated. One generator
  // serves all the blocks, so a changed row or trial count alters the damage done in the trials
  // after it.
  std::mt19937 rng(38);
  int failed = 0, total = 0;
  for (const Row& r : rows) {
    for (int trial = 0; trial < 120; ++trial) {
      const std::string text = kv_test::damage(r.block, rng);
      ++total;
      if (read(r.ctx, text)) {
        kv::PcrOutput out;
        kv::write_atom_lines(out, 1);
        // A damaged block may still read but hold something the writer refuses. That is accepted;
        // only a text that was written without failure must read back.
        if (!out.failed()) {
          const std::string written = out.text();
          EXPECT_TRUE(read(r.ctx, written)) << messages() << text << "\n--\n" << written;
        }
        continue;
      }
      ++failed;
      const murv::Format_Error_Text& m = murv::findfmt_messages;
      ASSERT_GE(m.nlines, 1) << text;
      const std::string last(m.txt[m.nlines - 1].trimmed());
      ASSERT_EQ(last.rfind(" => Please check your input file at line: ", 0), 0u) << messages() << text;
      // The fixed part of the message is 42 characters long, counted from 0 with its leading
      // blank, and the line number follows in a field of six.
      const int line = std::stoi(last.substr(42, 6));
      EXPECT_GE(line, 1) << text;
      // One line past the end is allowed, for a block that stops too early and fails while the
      // next line is sought.
      EXPECT_LE(line, int(kv_test::split_lines(text).size()) + 1) << messages() << text;
    }
  }
  // Of the 480 trials more than 120 must fail. Otherwise the damage would be too mild to test the
  // refusals at all.
  EXPECT_GT(failed, total / 4);
}

}  // namespace
