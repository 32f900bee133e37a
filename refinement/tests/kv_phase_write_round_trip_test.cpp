// Phase blocks of the hand-made control files read, written and read again, each phase alone
// and all phases at once: the records of the phase and of its patterns, every phase slot and
// the atoms come back field by field, a second write gives the same bytes and leaves the model
// as it was, and the writer's own form reads back to the same bytes.
#include <cstdlib>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/kv_defaults.h"
#include "refinement/kv_pcr_lines.h"
#include "refinement/kv_pcr_reader.h"
#include "refinement/kv_pcr_output.h"
#include "refinement/kv_phase_reader.h"
#include "refinement/kv_phase_writer.h"
#include "runtime/format.h"

namespace {

using kv::ph;
using kv::php;
using kv_test::error_lines;

// The fields of the records the phase lines carry, compared one by one.
void expect_same_phase(const kv::Phase_Controls& a, const kv::Phase_Controls& b) {
#define KV_SAME(f) EXPECT_TRUE(a.f == b.f) << #f
  KV_SAME(Phase_Name); KV_SAME(Nat); KV_SAME(Dis); KV_SAME(Ang); KV_SAME(Mom); KV_SAME(Jbt); KV_SAME(Isy);
  KV_SAME(Str); KV_SAME(Furth); KV_SAME(ATZ); KV_SAME(Nvk); KV_SAME(More); KV_SAME(Jvi); KV_SAME(Jdi);
  KV_SAME(Hel); KV_SAME(Sol); KV_SAME(Mom2); KV_SAME(Ter); KV_SAME(N_Domains); KV_SAME(Minus_K_Added);
  KV_SAME(Max_dst_dist); KV_SAME(Max_dst_angles); KV_SAME(Bvs_Flag); KV_SAME(N_cations); KV_SAME(N_anions);
  KV_SAME(Tolerance); KV_SAME(Bvs_Names_A); KV_SAME(Bvs_Names_B); KV_SAME(N_Commands); KV_SAME(Commands_Text);
  KV_SAME(Layer_Axis); KV_SAME(Layer_Order); KV_SAME(Mag_Dom_Set); KV_SAME(Spg_Symbol); KV_SAME(Spg_Symbol_Kind);
  KV_SAME(MAG_SYMMETRY_FLAG); KV_SAME(Nsym); KV_SAME(Cen); KV_SAME(MagMat); KV_SAME(N_Bas); KV_SAME(DepMat);
  KV_SAME(Mag_Rot_Code); KV_SAME(Mag_Phase); KV_SAME(DepMat_Code); KV_SAME(DepMat_Phase); KV_SAME(Time_Rev);
  KV_SAME(Ci_Indicator); KV_SAME(N_Sym_Lines); KV_SAME(Nsym_Listed); KV_SAME(Listed_Slot); KV_SAME(Msym_Int_A);
  KV_SAME(Msym_Trans); KV_SAME(Phase_SpaceGroup.multiplicity); KV_SAME(Phase_SpaceGroup.lattice_points); KV_SAME(Cell_Info); KV_SAME(Strain_Model); KV_SAME(Size_Model);
  KV_SAME(Ext_Model); KV_SAME(ModS); KV_SAME(Shift_Axis); KV_SAME(Size_Axis); KV_SAME(Strain_Axis);
  KV_SAME(Shift_Cond); KV_SAME(Size_Cond); KV_SAME(Cond_Par); KV_SAME(CHIRAL_FLAG);
  for (int32_t i = 1; i <= a.Furth; ++i) EXPECT_TRUE(a.Furth_Name(i) == b.Furth_Name(i)) << "Furth_Name " << i;
  for (int32_t j = 1; j <= a.Dis; ++j) {
    EXPECT_TRUE(a.Dist_Restraints(j).Dist_Atoms == b.Dist_Restraints(j).Dist_Atoms);
    EXPECT_EQ(a.Dist_Restraints(j).Dist_Int, b.Dist_Restraints(j).Dist_Int);
    EXPECT_TRUE(a.Dist_Restraints(j).Dist_Trans == b.Dist_Restraints(j).Dist_Trans);
    EXPECT_EQ(a.Dist_Restraints(j).Dist_Value, b.Dist_Restraints(j).Dist_Value);
    EXPECT_EQ(a.Dist_Restraints(j).Dist_Sigma, b.Dist_Restraints(j).Dist_Sigma);
  }
  for (int32_t j = 1; j <= a.Mom; ++j) {
    EXPECT_TRUE(a.Moment_Restraints(j).Mom_Restr_Atom == b.Moment_Restraints(j).Mom_Restr_Atom);
    EXPECT_EQ(a.Moment_Restraints(j).Mom_Restr_Value, b.Moment_Restraints(j).Mom_Restr_Value);
  }
}

void expect_same_phase_pattern(const kv::Phase_Pattern_Controls& a, const kv::Phase_Pattern_Controls& b) {
  KV_SAME(Contrib); KV_SAME(Irf); KV_SAME(Npr); KV_SAME(Jtyp); KV_SAME(Nsp_Ref); KV_SAME(Ph_Shift);
  KV_SAME(Pref_Dir); KV_SAME(PO_Axes); KV_SAME(Brind); KV_SAME(Rmua); KV_SAME(Rmub); KV_SAME(Rmuc);
  KV_SAME(naxes); KV_SAME(N_Int_steps); KV_SAME(Num_ScaleFact); KV_SAME(Cell_Patt);
#undef KV_SAME
}

struct Snapshot {
  kv::Phase_Controls phase;
  std::vector<kv::Phase_Pattern_Controls> patterns;
  std::vector<float> values, codes;
  std::vector<kv::Atom_Record> atoms;
  std::vector<float> atom_values;
};

Snapshot take(int32_t p) {
  Snapshot s{ph(p), {}, {}, {}, {}, {}};
  int32_t first = 0;
  for (int32_t q = 1; q < p; ++q) first += ph(q).Nat;
  for (int32_t k = 1; k <= kv::dims().npatt; ++k) {
    s.patterns.push_back(php(p, k));
    for (int32_t slot = 1; slot <= kv::MPAR; ++slot) {
      s.values.push_back(kv::params().Phase_Values(p, slot, k));
      s.codes.push_back(kv::params().Phase_Codes(p, slot, k));
    }
  }
  for (int32_t i = first + 1; i <= first + ph(p).Nat; ++i) {
    s.atoms.push_back(kv::atom(i));
    for (int32_t slot = 1; slot <= kv::NAT_P; ++slot) {
      s.atom_values.push_back(kv::params().Atom_Values(i, slot));
      s.atom_values.push_back(kv::params().Atom_Codes(i, slot));
    }
  }
  return s;
}

// Slots of the domain fractions Dom1 .. Dom23 (those of the scale factors Sc2 .. Sc24).
constexpr int32_t Dom_Slots[23] = {2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

bool domain_block(const Snapshot& a, std::size_t k) {
  const int32_t irf = a.patterns[k].Irf;
  return a.phase.N_Domains > 0 && a.patterns[k].Contrib != 0 && (irf == 4 || irf == -4 || kv::runc().Cry == 4);
}

// Slots the file does not carry: with N domains the integrated scale block writes the
// fractions Dom1 .. Dom(N-1) and derives Dom-N, so the slots of Dom-N .. Dom23 are not on file
// (after one reading Dom-N's holds the derived value, see expect_derived_domain).
bool carried(const Snapshot& a, std::size_t i) {
  const int32_t slot = int32_t(i % kv::MPAR) + 1;
  if (!domain_block(a, i / kv::MPAR)) return true;
  for (int32_t d = a.phase.N_Domains; d <= 23; ++d)
    if (Dom_Slots[d - 1] == slot) return false;
  return true;
}

// Every slot compared, or (every_slot false) the slots the file carries.
void expect_same(const Snapshot& a, const Snapshot& b, bool every_slot = false) {
  expect_same_phase(a.phase, b.phase);
  ASSERT_EQ(a.patterns.size(), b.patterns.size());
  for (std::size_t k = 0; k < a.patterns.size(); ++k) expect_same_phase_pattern(a.patterns[k], b.patterns[k]);
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (!every_slot && !carried(a, i)) continue;
    EXPECT_EQ(a.values[i], b.values[i]) << "value of slot " << i % kv::MPAR + 1 << " pattern " << i / kv::MPAR + 1;
    EXPECT_EQ(a.codes[i], b.codes[i]) << "code of slot " << i % kv::MPAR + 1 << " pattern " << i / kv::MPAR + 1;
  }
  EXPECT_EQ(a.atom_values, b.atom_values);
  for (std::size_t i = 0; i < a.atoms.size(); ++i) {
    EXPECT_TRUE(a.atoms[i].Atom_Label == b.atoms[i].Atom_Label);
    EXPECT_TRUE(a.atoms[i].Typ == b.atoms[i].Typ);
  }
}

// After one reading of the written block, the slot of Dom-N holds what the writer put there:
// 1 minus the source's Dom1 .. Dom(N-1), in f12.6. With N = 6, 12 or 18 Dom-N stands seventh
// on its line, past the six values the reader takes: nothing to check. (From 21 domains on
// Dom21 .. Dom23 share slots 36 to 38 with the x-Lambda/2 line read after them, a double use
// the set-up refuses; no case here has that many.)
void expect_derived_domain(const Snapshot& read_back, const Snapshot& source) {
  for (std::size_t k = 0; k < source.patterns.size(); ++k) {
    const int32_t n = source.phase.N_Domains;
    if (!domain_block(source, k) || n % 6 == 0) continue;
    float last = 1.0f;
    for (int32_t d = 1; d < n; ++d) last -= source.values[k * kv::MPAR + std::size_t(Dom_Slots[d - 1] - 1)];
    const std::size_t at = k * kv::MPAR + std::size_t(Dom_Slots[n - 1] - 1);
    EXPECT_EQ(read_back.values[at], std::strtof(fio::line("(f12.6)", last).c_str(), nullptr))
        << "Dom-" << n << " of pattern " << k + 1;
    EXPECT_EQ(read_back.codes[at], 0.0f) << "Dom-" << n << " has no code on file";
  }
}

std::vector<Snapshot> take_all() {
  std::vector<Snapshot> v;
  for (int32_t p = 1; p <= kv::runc().Nph; ++p) v.push_back(take(p));
  return v;
}

void expect_same_all(const std::vector<Snapshot>& a, const std::vector<Snapshot>& b, bool every_slot = false) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t p = 0; p < a.size(); ++p) {
    SCOPED_TRACE("phase " + std::to_string(p + 1));
    expect_same(a[p], b[p], every_slot);
  }
}

class Phase_Round_Trip : public kv_test::Pcr_Test {
 protected:
  void SetUp() override {
    Pcr_Test::SetUp();
    kv::Bind_Phase_Readers(kv::pcr_phase_readers());
  }
  // The blocks of every phase, as the frame writes them one after another.
  std::string write_phases() {
    kv::Pcr_Output out;
    // Phases alone are read back in the layout they were read in: the whole file's title
    // rule (a single-layout file is kept single only under a "COMM" title) is held off here.
    const fio::FStr<150> title = kv::runc().Pcr_Title;
    if (kv::runc().Old_Format_Flag) kv::runc().Pcr_Title = "COMM";
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) kv::Write_Phase_Block(out, p);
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
    kv::Pcr_Binding binding(&in);
    murv::init_findfmt(0);
    murv::findfmt_error_code = 0;
    return kv::Read_Phase_Loop();
  }

  // Phase p alone: its records, slots, atoms and domain set to their defaults, then its lines
  // read from text by the readers of the phase loop.
  bool read_one_phase(int32_t p, const std::string& text) {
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
      for (int32_t s = 1; s <= kv::MPAR; ++s) kv::params().Phase_Values(p, s, k) = kv::params().Phase_Codes(p, s, k) = 0;
    }
    kv::params().Last_Slot(p) = kv::PS_Further;
    fio::LineReader in = fio::LineReader::from_text(text);
    kv::Pcr_Binding binding(&in);
    murv::init_findfmt(0);
    murv::findfmt_error_code = 0;
    kv::Pcr_Phase_Readers& r = kv::pcr_phase_readers();
    r.Read_Phase_Commands(p);
    const int32_t jbt = std::abs(ph(p).Jbt);
    if (kv::pcr_ok() && jbt != 3 && !(jbt == 2 && ph(p).Nat == 0)) {
      int32_t nat = ph(p).Nat;
      r.Read_Atom_Lines(p, nat);
    }
    if (kv::pcr_ok()) r.Read_Phase_Lines(p);
    if (kv::pcr_ok()) r.Read_Phase_Restraints(p);
    return kv::pcr_ok();
  }
  std::string write_one_phase(int32_t p) {
    kv::Pcr_Output out;
    // Phases alone are read back in the layout they were read in: the whole file's title
    // rule (a single-layout file is kept single only under a "COMM" title) is held off here.
    const fio::FStr<150> title = kv::runc().Pcr_Title;
    if (kv::runc().Old_Format_Flag) kv::runc().Pcr_Title = "COMM";
    kv::Write_Phase_Block(out, p);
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

TEST_F(Phase_Round_Trip, EachPhaseComesBackAlone) {
  for (const char* name : {"phase_symmetry.pcr", "phase_magnetic.pcr", "phase_models.pcr"}) {
    prepare(name);
    for (int32_t p = 1; p <= kv::runc().Nph; ++p) {
      SCOPED_TRACE(std::string(name) + " phase " + std::to_string(p));
      const std::string written = write_one_phase(p);
      const Snapshot first = take(p);
      EXPECT_EQ(write_one_phase(p), written);
      if (!read_one_phase(p, written)) {
        ADD_FAILURE() << testing::PrintToString(error_lines()) << "\n" << written;
        continue;
      }
      const Snapshot second = take(p);
      expect_same(second, first);
      expect_derived_domain(second, first);
      // A second cycle is exact in every slot.
      ASSERT_EQ(write_one_phase(p), written);
      ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines());
      expect_same(take(p), second, true);
      EXPECT_EQ(write_one_phase(p), written);
    }
  }
}

TEST_F(Phase_Round_Trip, HandMadeFilesComeBackFieldByFieldAndByteForByte) {
  for (const char* name : {"phase_symmetry.pcr", "phase_magnetic.pcr", "phase_models.pcr"}) {
    SCOPED_TRACE(name);
    prepare(name);
    const std::string written = write_phases();
    const std::vector<Snapshot> first = take_all();
    EXPECT_EQ(write_phases(), written);  // a second write: the same bytes
    expect_same_all(take_all(), first);  // and the model as the first write left it
    ASSERT_TRUE(read_phases(written)) << testing::PrintToString(error_lines()) << "\n" << written;
    const std::vector<Snapshot> second = take_all();
    expect_same_all(second, first);
    for (std::size_t p = 0; p < first.size(); ++p) expect_derived_domain(second[p], first[p]);
    ASSERT_EQ(write_phases(), written);  // the writer's form reads back to the same bytes
    ASSERT_TRUE(read_phases(written)) << testing::PrintToString(error_lines());
    expect_same_all(take_all(), second, true);  // and a second cycle is exact in every slot
  }
}

// The domain block of the integrated phase 3 of the models file (pattern 2) with N domains,
// integrated through its Irf or through the run mode Cry 4 (where the domain lines past Dom5
// are read whatever the Irf): the fractions Dom1 .. Dom(N-1) in binary fractions of six
// decimals with their codes, the slots from Dom-N on holding values the file does not carry.
// One cycle gives the fractions back and Dom-N's slot the derived value; the second is exact
// in every slot and byte.
TEST_F(Phase_Round_Trip, DomainFractionsComeBackAndTheLastIsDerived) {
  struct Case {
    int32_t n, irf, cry;
  };
  const Case cases[] = {{1, 4, 0}, {3, 4, 0}, {6, 4, 0}, {8, 4, 0}, {12, 4, 0}, {20, 4, 0}, {8, -1, 4}, {13, -1, 4}, {20, -1, 4}};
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
    const Snapshot source = take(p);
    const std::string written = write_one_phase(p);
    ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines()) << "\n" << written;
    const Snapshot once = take(p);
    expect_same(once, source);  // Dom1 .. Dom(N-1) with their codes among the slots on file
    expect_derived_domain(once, source);
    ASSERT_EQ(write_one_phase(p), written);
    ASSERT_TRUE(read_one_phase(p, written)) << testing::PrintToString(error_lines());
    expect_same(take(p), once, true);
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
TEST_F(Phase_Round_Trip, CentredMagneticBlocksCountTheOperatorsListed) {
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
    for (int32_t k = 1; k <= f.Nsym; ++k) rotations.push_back(f.Msym_Int_A(k)), magnetic.push_back(f.Mag_Rot_Code(1, k));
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
    const Snapshot first = take(1);
    ASSERT_TRUE(read_one_phase(1, written)) << testing::PrintToString(error_lines()) << "\n" << written;
    EXPECT_EQ(ph(1).Nsym, 4);
    expect_same(take(1), first);
    EXPECT_EQ(write_one_phase(1), written);
  }
  EXPECT_EQ(ph(1).Mag_Phase(1, 3), 0.5f);
  EXPECT_EQ(ph(1).Mag_Phase(1, 4), 0.25f);
}

}  // namespace
