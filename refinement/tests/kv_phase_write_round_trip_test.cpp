// Phase blocks of the hand-made control files read, written and read again, each phase alone
// and all phases at once: the records of the phase and of its patterns, every phase slot and
// the atoms come back field by field, a second write gives the same bytes and leaves the model
// as it was, and the writer's own form reads back to the same bytes.
#include <cstdlib>
#include <string>
#include <vector>

#include "kv_pcr_model_support.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_writer.h"
#include "runtime/format.h"

namespace {

using kv::ph;
using kv::php;
using kv_test::error_lines;

using kv_test::WholeModel;

// Slots of the domain fractions Dom1 .. Dom23 (those of the scale factors Sc2 .. Sc24).
constexpr int32_t Dom_Slots[23] =
    {2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Whether phase k (0-based) writes an integrated scale block with its domains in pattern n.
bool domain_block(const WholeModel& m, std::size_t k, std::size_t n) {
  const kv::Phase_Pattern_Controls& c = m.phase_patterns[k][n];
  return m.phases[k].N_Domains > 0 && c.Contrib != 0 && (c.Irf == 4 || c.Irf == -4 || m.run.Cry == 4);
}

// The model a with what the file does not carry taken from b: with N domains the integrated
// scale block writes the fractions Dom1 .. Dom(N-1) and derives Dom-N, so the slots of
// Dom-N .. Dom23 are not on file (after one reading Dom-N's holds the derived value, see
// expect_derived_domain); the text after the space-group symbol, which the writer writes as
// its own "<--Space group symbol" comment; and the domain values written in the layout.
WholeModel carried_only(WholeModel a, const WholeModel& b) {
  // The MAGDOM command lines carry their values in the writer's layout, and the last domain's
  // population code is written as 0.
  for (int32_t s = 1; s <= kv::N_DOMAIN_SETS; ++s) {
    const kv::Magnetic_Domain_Set& d = b.domains(s);
    if (d.Num_Dom >= 1 && d.Num_Dom <= kv::N_DOMAINS) {
      const int32_t j = d.Chiral_Dom ? 2 : 1;
      a.domains(s).Dom_Code(j, d.Num_Dom) = d.Dom_Code(j, d.Num_Dom);
    }
  }
  for (std::size_t k = 0; k < a.phases.size() && k < b.phases.size(); ++k) {
    a.phases[k].Commands_Text = b.phases[k].Commands_Text;
    a.phases[k].Spg_Tail = b.phases[k].Spg_Tail;
    for (std::size_t n = 0; n < a.phase_patterns[k].size(); ++n) {
      if (!domain_block(a, k, n)) continue;
      for (int32_t d = a.phases[k].N_Domains; d <= 23; ++d) {
        const int32_t phase = int32_t(k + 1), pn = int32_t(n + 1), slot = Dom_Slots[d - 1];
        a.params.Phase_Values(phase, slot, pn) = b.params.Phase_Values(phase, slot, pn);
        a.params.Phase_Codes(phase, slot, pn) = b.params.Phase_Codes(phase, slot, pn);
      }
    }
  }
  return a;
}

// The whole model compared, or (every_slot false: a written block read back against the
// reading of the hand-made one) what the file carries.
void expect_same(const WholeModel& a, const WholeModel& b, bool every_slot = false) {
  kv_test::expect_same_whole_model(every_slot ? a : carried_only(a, b), b);
}

// After one reading of the written block, the slot of Dom-N holds what the writer put there:
// 1 minus the source's Dom1 .. Dom(N-1), in f12.6. With N = 6, 12 or 18 Dom-N stands seventh
// on its line, past the six values the reader takes: nothing to check. (From 21 domains on
// Dom21 .. Dom23 share slots 36 to 38 with the x-Lambda/2 line read after them, a double use
// the set-up refuses; no case here has that many.)
void expect_derived_domain(const WholeModel& read_back, const WholeModel& source, int32_t only = 0) {
  for (std::size_t k = 0; k < source.phases.size(); ++k) {
    if (only != 0 && k + 1 != std::size_t(only)) continue;
    for (std::size_t n = 0; n < source.phase_patterns[k].size(); ++n) {
      const int32_t nd = source.phases[k].N_Domains, phase = int32_t(k + 1), pn = int32_t(n + 1);
      if (!domain_block(source, k, n) || nd % 6 == 0) continue;
      float last = 1.0f;
      for (int32_t d = 1; d < nd; ++d) last -= source.params.Phase_Values(phase, Dom_Slots[d - 1], pn);
      const int32_t slot = Dom_Slots[nd - 1];
      EXPECT_EQ(read_back.params.Phase_Values(phase, slot, pn),
                std::strtof(fio::line("(f12.6)", last).c_str(), nullptr))
          << "phase " << phase << " Dom-" << nd << " of pattern " << pn;
      EXPECT_EQ(read_back.params.Phase_Codes(phase, slot, pn), 0.0f) << "Dom-" << nd << " has no code on file";
    }
  }
}

class PhaseRoundTrip : public kv_test::PcrTest {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    kv::bind_phase_readers(kv::pcr_phase_readers());
  }
  // The blocks of every phase, as the frame writes them one after another.
  std::string write_phases() {
    kv::PcrOutput out;
    // Phases alone are read back in the layout they were read in: the whole file's title
    // rule (a single-layout file is kept single only under a "COMM" title) is held off here.
    const fio::FStr<150> title = kv::runc().Pcr_Title;
    if (kv::runc().Old_Format_Flag) kv::runc().Pcr_Title = "COMM";
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) kv::write_phase_block(out, p);
    kv::runc().Pcr_Title = title;
    EXPECT_FALSE(out.failed()) << murv::findfmt_messages.txt[0].view();
    return out.text();
  }
  // The phase records, slots and atoms to their defaults, then the phases read from text with
  // the pattern records of the first reading.
  bool read_phases(const std::string& text) {
    kv::Default_Phase_Values();
    kv::Default_Phase_Pattern_Values();
    kv::Param_State& s = kv::params();
    s.Phase_Values.fill(0), s.Phase_Codes.fill(0), s.Atom_Values.fill(0), s.Atom_Codes.fill(0);
    s.Last_Slot.fill(kv::PS_Further);
    fio::LineReader in = fio::LineReader::from_text(text);
    kv::PcrBinding binding(&in);
    murv::init_findfmt(0);
    murv::findfmt_error_code = 0;
    return kv::read_phase_loop();
  }

  // Phase p alone: its records, slots, atoms and domain set to their defaults, then its lines
  // read from text by the readers of the phase loop.
  bool read_one_phase(int32_t p, const std::string& text) {
    const RunWide kept = run_wide(p);
    clear_phase(p);
    fio::LineReader in = fio::LineReader::from_text(text);
    kv::PcrBinding binding(&in);
    murv::init_findfmt(0);
    murv::findfmt_error_code = 0;
    kv::PcrPhaseReaders& r = kv::pcr_phase_readers();
    r.Read_Phase_Commands(p);
    const int32_t jbt = std::abs(ph(p).Jbt);
    if (kv::pcr_ok() && jbt != 3 && !(jbt == 2 && ph(p).Nat == 0)) {
      int32_t nat = ph(p).Nat;
      r.Read_Atom_Lines(p, nat);
    }
    if (kv::pcr_ok()) r.Read_Phase_Lines(p);
    if (kv::pcr_ok()) r.Read_Phase_Restraints(p);
    restore_run_wide(p, kept);
    return kv::pcr_ok();
  }
  // Phase p's records, slots, atoms and domain set to their defaults.
  static void clear_phase(int32_t p) {
    int32_t first = 0;
    for (int32_t q = 1; q < p; ++q) first += ph(q).Nat;
    if (ph(p).Mag_Dom_Set >= 1) kv::model().Domain_Sets(ph(p).Mag_Dom_Set) = kv::Magnetic_Domain_Set{};
    for (int32_t i = first + 1; i <= first + ph(p).Nat; ++i) {
      kv::atom(i) = kv::Atom_Record{};
      for (int32_t s = 1; s <= kv::NAT_P; ++s) kv::params().Atom_Values(i, s) = kv::params().Atom_Codes(i, s) = 0;
    }
    ph(p) = kv::Phase_Controls{};
    ph(p).Max_dst_angles = 2.5f;  // the default of a reading
    ph(p).Max_Amplitude = 2.0f;
    for (int32_t k = 1; k <= kv::dims().npatt; ++k) {
      php(p, k) = kv::Phase_Pattern_Controls{};
      for (int32_t s = 1; s <= kv::MPAR; ++s) kv::params().Phase_Values(p, s, k) = kv::params().Phase_Codes(p, s, k) =
          0;
    }
    kv::params().Last_Slot(p) = kv::PS_Further;
  }
  // The run-wide values the phase loop builds over all phases (and starts afresh at phase 1):
  // the restraint flag, the representations counted and the special-reflection table. A phase
  // read alone counts its representations behind those of the phases before it, and the other
  // phases keep their flag, representations and reflections.
  struct RunWide {
    bool restraints = false;
    int32_t reps_after = 0;
    fio::Array<int32_t, 4> spec;
  };
  static int32_t reps_before(int32_t p) {
    int32_t s = 0;
    for (int32_t q = 1; q < p; ++q)
      if (ph(q).Isy == -2 && (std::abs(ph(q).Jbt) == 1 || std::abs(ph(q).Jbt) == 5 || std::abs(ph(q).Jbt) == 10 ||
                              std::abs(ph(q).Jbt) == 15))
        s += std::abs(ph(q).MagMat);
    return s;
  }
  static RunWide run_wide(int32_t p) {
    RunWide w{kv::runc().Restraints_Present, kv::runc().Total_Ireps - reps_before(p + 1), kv::model().Spec_Ref_Hkl};
    kv::runc().Total_Ireps = reps_before(p);
    return w;
  }
  static void restore_run_wide(int32_t p, RunWide w) {
    kv::runc().Restraints_Present = w.restraints || kv::runc().Restraints_Present;
    kv::runc().Total_Ireps += w.reps_after;
    // The larger of the two tables, phase p's reflections as read, the others' as they were.
    const fio::Array<int32_t, 4> read = kv::model().Spec_Ref_Hkl;
    if (!read.allocated() && !w.spec.allocated()) return;
    const bool grown = read.allocated() && (!w.spec.allocated() || read.extent(2) > w.spec.extent(2));
    fio::Array<int32_t, 4>& t = kv::model().Spec_Ref_Hkl;
    t = grown ? read : w.spec;
    for (int32_t n = 1; n <= kv::NPATT; ++n)
      for (int32_t q = 1; q <= kv::NPHT; ++q) {
        const fio::Array<int32_t, 4>& from = q == p ? read : w.spec;
        for (int32_t i = 1; i <= t.extent(2); ++i)
          for (int32_t j = 1; j <= 4; ++j)
            t(j, i, q, n) = from.allocated() && i <= from.extent(2) ? from(j, i, q, n) : 0;
      }
  }
  std::string write_one_phase(int32_t p) {
    kv::PcrOutput out;
    // Phases alone are read back in the layout they were read in: the whole file's title
    // rule (a single-layout file is kept single only under a "COMM" title) is held off here.
    const fio::FStr<150> title = kv::runc().Pcr_Title;
    if (kv::runc().Old_Format_Flag) kv::runc().Pcr_Title = "COMM";
    kv::write_phase_block(out, p);
    kv::runc().Pcr_Title = title;
    EXPECT_FALSE(out.failed()) << murv::findfmt_messages.txt[0].view();
    return out.text();
  }
  void prepare(const char* name) {
    SetUp();
    kv_test::write_text("a.hkl", "reflections of phase 7\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    kv_test::write_text("b.hkl", "reflections of phase 8\n Group: P 2/m ; more\n");
    make_files({"p1.dat", "p2.dat"});
    ASSERT_TRUE(read(kv_test::fixture(name))) << (error_lines().empty() ? "" : error_lines().front());
  }
};

TEST_F(PhaseRoundTrip, EachPhaseComesBackAlone) {
  for (const char* name : {"phase_symmetry.pcr", "phase_magnetic.pcr", "phase_models.pcr"}) {
    prepare(name);
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) {
      SCOPED_TRACE(std::string(name) + " phase " + std::to_string(p));
      const std::string written = write_one_phase(p);
      const WholeModel first = WholeModel::take();
      EXPECT_EQ(write_one_phase(p), written);
      if (!read_one_phase(p, written)) {
        ADD_FAILURE() << testing::PrintToString(error_lines()) << "\n" << written;
        continue;
      }
      const WholeModel second = WholeModel::take();
      expect_same(second, first);
      expect_derived_domain(second, first, p);
      // A second cycle is exact in every slot.
      ASSERT_EQ(write_one_phase(p), written);
      ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines());
      expect_same(WholeModel::take(), second, true);
      EXPECT_EQ(write_one_phase(p), written);
    }
  }
}

TEST_F(PhaseRoundTrip, HandMadeFilesComeBackFieldByFieldAndByteForByte) {
  for (const char* name : {"phase_symmetry.pcr", "phase_magnetic.pcr", "phase_models.pcr"}) {
    SCOPED_TRACE(name);
    prepare(name);
    const std::string written = write_phases();
    const WholeModel first = WholeModel::take();
    EXPECT_EQ(write_phases(), written);  // a second write: the same bytes
    expect_same(WholeModel::take(), first, true);  // and the model as the first write left it
    ASSERT_TRUE(read_phases(written)) << testing::PrintToString(error_lines()) << "\n" << written;
    const WholeModel second = WholeModel::take();
    expect_same(second, first);
    expect_derived_domain(second, first);
    ASSERT_EQ(write_phases(), written);  // the writer's form reads back to the same bytes
    ASSERT_TRUE(read_phases(written)) << testing::PrintToString(error_lines());
    expect_same(WholeModel::take(), second, true);  // and a second cycle is exact in every slot
  }
}

// The domain block of the integrated phase 3 of the models file (pattern 2) with N domains,
// integrated through its Irf or through the run mode Cry 4 (where the domain lines past Dom5
// are read whatever the Irf): the fractions Dom1 .. Dom(N-1) in binary fractions of six
// decimals with their codes, the slots from Dom-N on holding values the file does not carry.
// One cycle gives the fractions back and Dom-N's slot the derived value; the second is exact
// in every slot and byte.
TEST_F(PhaseRoundTrip, DomainFractionsComeBackAndTheLastIsDerived) {
  struct Case {
    int32_t n, irf, cry;
  };
  const Case cases[] = {{1, 4, 0}, {3, 4, 0}, {6, 4, 0}, {8, 4, 0}, {12, 4, 0}, {20, 4, 0}, {8, -1, 4}, {13, -1, 4},
                        {20, -1, 4}};
  constexpr int32_t p = 3;  // contributing to pattern 2 only
  for (const Case& c : cases) {
    SCOPED_TRACE("N_Domains " + std::to_string(c.n) + " Irf " + std::to_string(c.irf) + " Cry " +
                 std::to_string(c.cry));
    prepare("phase_models.pcr");
    kv::runc().Cry = c.cry;
    ph(p).N_Domains = c.n;
    php(p, 2).Irf = c.irf;
    for (int32_t d = 1; d <= 23; ++d) {
      const bool on_file = d < c.n;
      kv::params().Phase_Values(p, Dom_Slots[d - 1], 2) = on_file ? float(d) / 64.0f : 9.0f + float(d);
      kv::params().Phase_Codes(p, Dom_Slots[d - 1], 2) = on_file ? float(10 * d + 1) : 0.0f;
    }
    const WholeModel source = WholeModel::take();
    const std::string written = write_one_phase(p);
    ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines()) << "\n" << written;
    const WholeModel once = WholeModel::take();
    expect_same(once, source);  // Dom1 .. Dom(N-1) with their codes among the slots on file
    expect_derived_domain(once, source, p);
    ASSERT_EQ(write_one_phase(p), written);
    ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines());
    expect_same(WholeModel::take(), once, true);
    EXPECT_EQ(write_one_phase(p), written);
  }
}

// The symmetry block of a written phase: from its count comment to the first profile line.
std::string symmetry_block(const std::string& phase) {
  const std::size_t from = phase.find("!Nsym"), to = phase.find("!-------> Profile");
  return from == std::string::npos || to == std::string::npos ? std::string() : phase.substr(from, to - from);
}

// A magnetic phase of the C-centred group with magnetic matrices, its eight operators given as
// matrices with every centring copy right after its operator; the copies carry the matrices of
// the operator they repeat, so the block is in the writer's form.
const std::string C2m_Listed_Matrices =
    "!Nsym Cen Laue MagMat\n"
    "   8   1   2   1\n"
    "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
    "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph\n"
    "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.000000\n"
    "   1   0   0    0.500000   0   1   0    0.500000   0   0   1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.000000\n"
    "  -1   0   0    0.000000   0   1   0    0.000000   0   0  -1    0.000000\n"
    "  -1   0   0   0   1   0   0   0  -1    0.000000\n"
    "  -1   0   0    0.500000   0   1   0    0.500000   0   0  -1    0.000000\n"
    "  -1   0   0   0   1   0   0   0  -1    0.000000\n"
    "  -1   0   0    0.000000   0  -1   0    0.000000   0   0  -1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.500000\n"
    "  -1   0   0    0.500000   0  -1   0    0.500000   0   0  -1    0.000000\n"
    "   1   0   0   0   1   0   0   0   1    0.500000\n"
    "   1   0   0    0.000000   0  -1   0    0.000000   0   0   1    0.000000\n"
    "  -1   0   0   0   1   0   0   0  -1    0.250000\n"
    "   1   0   0    0.500000   0  -1   0    0.500000   0   0   1    0.000000\n"
    "  -1   0   0   0   1   0   0   0  -1    0.250000\n";

// A magnetic phase in a centred group with magnetic matrices lists eight operators of which the
// table keeps four: the count line is written with the eight listed, as stored text lines
// (phase 1 of the magnetic file) and as matrices, and the block reads back to Nsym 4, the same
// table, matrices and group, and the same bytes.
TEST_F(PhaseRoundTrip, CentredMagneticBlocksCountTheOperatorsListed) {
  prepare("phase_magnetic.pcr");
  const std::string stored = write_one_phase(1);
  const std::string tail = stored.substr(stored.find("!-------> Profile"));
  const std::string matrices =
      "Magnetic C-centred, listed matrices\n"
      "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   0   0   0 0.0 0.0 1.0   1   0   1   0   0          0.000   0   5   0\n!\n"
      "C 2/m                    <--Space group symbol for hkl generation\n" +
      C2m_Listed_Matrices + tail;
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> slots, magnetic;
  };
  const Case cases[] = {
      {"stored lines", stored, {1, 2, 3, 4, 1, 2, 3, 4}, {1, 3, 1, 3}},
      {"matrices", matrices, {1, 1, 2, 2, 3, 3, 4, 4}, {1, 3, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(read_one_phase(1, c.text)) << testing::PrintToString(error_lines());
    const kv::Phase_Controls& f = ph(1);
    EXPECT_EQ(f.Nsym, 4);
    EXPECT_EQ(f.Nsym_Listed, 8);
    std::vector<int32_t> slots, rotations, magnetic;
    for (int32_t n = 1; n <= 8; ++n) slots.push_back(f.Listed_Slot(n));
    for (int32_t k = 1; k <= f.Nsym; ++k) rotations.push_back(f.Msym_Int_A(k)),
    magnetic.push_back(f.Mag_Rot_Code(1, k));
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(rotations, (std::vector<int32_t>{1, 3, -1, -3}));
    EXPECT_EQ(magnetic, c.magnetic);
    EXPECT_EQ(f.Phase_SpaceGroup.multiplicity, 8);
    EXPECT_EQ(f.Phase_SpaceGroup.lattice_points, 2);
    const std::string written = write_one_phase(1);
    EXPECT_NE(written.find("!Nsym Cen Laue MagMat\n   8   1   2   1\n"), std::string::npos) << written;
    if (c.text == matrices) {
      EXPECT_EQ(symmetry_block(written), C2m_Listed_Matrices);
    }
    const WholeModel first = WholeModel::take();
    ASSERT_TRUE(read_one_phase(1, written)) << testing::PrintToString(error_lines()) << "\n" << written;
    EXPECT_EQ(ph(1).Nsym, 4);
    expect_same(WholeModel::take(), first);
    EXPECT_EQ(write_one_phase(1), written);
  }
  EXPECT_EQ(ph(1).Mag_Phase(1, 3), 0.5f);
  EXPECT_EQ(ph(1).Mag_Phase(1, 4), 0.25f);
}

}  // namespace
