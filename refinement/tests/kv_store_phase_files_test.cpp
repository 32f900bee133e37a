// The phase store against the control-file reader with the phase readers: deleting a phase of a
// hand-made four-phase file gives the model of the file without that phase's block, and a copied
// phase that of the file with the block repeated as a fifth phase, and the phase writer writes
// it as it writes that file's reading; special reflections (their
// parameters behind the earlier phases' ones), restraints with their atom numbers, integrated
// phases with domains, vectors and chiral fractions included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/kv_pcr_output.h"
#include "refinement/kv_phase_reader.h"
#include "refinement/kv_phase_writer.h"
#include "refinement/kv_store.h"

namespace {

using kv::ph;
using kv::php;

std::string hex(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%a ", double(v));
  return b;
}

// Everything the phase slot k and its atoms hold that a reading sets, as text.
std::string dump_phase(int32_t k) {
  const kv::Phase_Controls& f = ph(k);
  std::string s = f.Phase_Name.trim() + "|" + f.Spg_Symbol.trim() + "|";
  for (int32_t v : {f.Nat, f.Dis, f.Ang, f.Mom, f.Jbt, f.Isy, f.Str, f.Furth, f.Nvk, f.More, f.N_Domains, f.Nsym,
                    f.Cen, f.Mag_Dom_Set, f.Strain_Model, f.Size_Model, f.Ext_Model, int32_t(f.CHIRAL_FLAG)})
    s += std::to_string(v) + " ";
  for (int32_t j = 1; j <= f.Dis; ++j) {
    const kv::Distance_Restraint& d = f.Dist_Restraints(j);
    s += "\ndist " + d.Dist_Atoms(1).trim() + d.Dist_Atoms(2).trim() + hex(d.Dist_Value) +
         std::to_string(d.Dist_Atom_Num(1)) + " " + std::to_string(d.Dist_Atom_Num(2));
  }
  for (int32_t j = 1; j <= f.Ang; ++j) {
    const kv::Angle_Restraint& d = f.Angle_Restraints(j);
    s += "\nangle " + hex(d.Angle_Value);
    for (int32_t e = 1; e <= 3; ++e) s += std::to_string(d.Angle_Atom_Num(e)) + " ";
  }
  const kv::Param_State& m = kv::params();
  s += "\nlast " + std::to_string(m.Last_Slot(k));
  for (int32_t p = 1; p <= kv::dims().npatt; ++p) {
    const kv::Phase_Pattern_Controls& q = php(k, p);
    s += "\npattern " + std::to_string(p) + ": ";
    for (int32_t v : {q.Contrib, q.Irf, q.Npr, q.Jtyp, q.Nsp_Ref, q.Ph_Shift, q.naxes, q.N_Int_steps})
      s += std::to_string(v) + " ";
    for (int32_t c = 1; c <= 6; ++c) s += hex(q.Cell_Patt(c));
    s += hex(q.Pref_Dir(3, 1)) + hex(q.Brind);
    for (int32_t j = 1; j <= q.Nsp_Ref; ++j)
      for (int32_t c = 1; c <= 4; ++c) s += std::to_string(kv::model().Spec_Ref_Hkl(c, j, k, p)) + " ";
    s += "\nslots";
    for (int32_t slot = 1; slot <= kv::MPAR; ++slot)
      if (m.Phase_Values(k, slot, p) != 0 || m.Phase_Codes(k, slot, p) != 0)
        s += " " + std::to_string(slot) + ":" + hex(m.Phase_Values(k, slot, p)) + hex(m.Phase_Codes(k, slot, p));
  }
  for (int32_t v = 1; v <= f.Nvk; ++v)
    for (int32_t c = 1; c <= 3; ++c) s += hex(m.Kvec_Values(k, v, c));
  int32_t first = 0;
  for (int32_t q = 1; q < k; ++q) first += ph(q).Nat;
  for (int32_t i = first + 1; i <= first + f.Nat; ++i) {
    const kv::Atom_Record& a = kv::atom(i);
    s += "\natom " + a.Atom_Label.trim() + " " + a.Typ.trim() + " " + std::to_string(a.N_t) + " " +
         std::to_string(a.Spc) + " ";
    for (int32_t slot = 1; slot <= kv::NAT_P; ++slot) s += hex(m.Atom_Values(i, slot)) + hex(m.Atom_Codes(i, slot));
  }
  return s;
}

std::vector<std::string> dump_phases() {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) v.push_back(dump_phase(k));
  return v;
}

// The file cut into its head, its phase blocks and its tail.
struct Pieces {
  std::string head;
  std::vector<std::string> phases;
  std::string tail;
};

Pieces cut(const std::string& text, int32_t nph) {
  const std::string mark = "!-------------------------------------------------------------------------------\n!  Data for PHASE";
  Pieces p;
  std::size_t at = text.find(mark);
  p.head = text.substr(0, at);
  for (int32_t k = 1; k <= nph; ++k) {
    const std::size_t next = k < nph ? text.find(mark, at + 1) : text.size();  // the last runs to the end
    p.phases.push_back(text.substr(at, next - at));
    at = next;
  }
  return p;
}

// The file with the given phase blocks, its phase count set.
std::string join(const Pieces& p, const std::vector<std::string>& phases) {
  std::string head = p.head;
  const std::string count_line = "!Nph Dum Ias Nre Cry Opt Aut\n";
  const std::size_t at = head.find(count_line) + count_line.size();
  char nph[8];
  std::snprintf(nph, sizeof nph, "%4d", int(phases.size()));
  head.replace(at, 4, nph);
  std::string s = head;
  for (const std::string& b : phases) s += b;
  return s + p.tail;
}

// Every phase block as the writer writes it.
std::vector<std::string> written_blocks() {
  std::vector<std::string> v;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    kv::Pcr_Output out;
    kv::Write_Phase_Block(out, k);
    EXPECT_FALSE(out.failed()) << "phase " << k;
    v.push_back(out.text());
  }
  return v;
}

class Store_Phase_Files : public kv_test::Pcr_Test {
 protected:
  void SetUp() override {
    Pcr_Test::SetUp();
    kv::Bind_Phase_Readers(kv::pcr_phase_readers());
    make_files({"p1.dat", "p2.dat"});
    text_ = kv_test::fixture("phase_models.pcr");
    pieces_ = cut(text_, 4);
  }
  std::vector<std::string> read_dump(const std::string& text) {
    EXPECT_TRUE(read(text)) << (kv_test::error_lines().empty() ? std::string("?") : kv_test::error_lines().front());
    return dump_phases();
  }
  // The model after the store's change, nph phases counted: as the expected file's reading
  // gives it, and written as that reading writes it.
  void expect_model_of(int32_t nph, const std::vector<std::string>& dump, const std::vector<std::string>& written) {
    kv::runc().Nph = nph;
    EXPECT_EQ(dump_phases(), dump);
    const std::vector<std::string> blocks = written_blocks();
    EXPECT_EQ(blocks, written);
  }
  std::string text_;
  Pieces pieces_;
};

TEST_F(Store_Phase_Files, TheFileCutsIntoItsPhases) {
  EXPECT_EQ(join(pieces_, pieces_.phases), text_);
  ASSERT_TRUE(read(text_));
  EXPECT_EQ(kv::runc().Nph, 4);
  EXPECT_EQ(php(1, 1).Nsp_Ref, 3);
  EXPECT_EQ(php(2, 1).Nsp_Ref, 2);
  EXPECT_EQ(ph(2).Dis, 1);
}

TEST_F(Store_Phase_Files, DeletingAPhaseGivesTheFileWithoutIt) {
  for (int32_t ip = 1; ip <= 4; ++ip) {
    SCOPED_TRACE("delete phase " + std::to_string(ip));
    std::vector<std::string> rest = pieces_.phases;
    rest.erase(rest.begin() + (ip - 1));
    const std::string file = join(pieces_, rest);
    const std::vector<std::string> expected = read_dump(file), written = written_blocks();
    read_dump(text_);
    ASSERT_TRUE(kv::Delete_Phase(ip));
    expect_model_of(3, expected, written);
  }
}

TEST_F(Store_Phase_Files, ACopiedPhaseIsTheFileWithItsBlockRepeated) {
  for (int32_t ip = 1; ip <= 4; ++ip) {
    SCOPED_TRACE("copy phase " + std::to_string(ip));
    std::vector<std::string> more = pieces_.phases;
    more.push_back(pieces_.phases[std::size_t(ip - 1)]);
    const std::string file = join(pieces_, more);
    const std::vector<std::string> expected = read_dump(file), written = written_blocks();
    read_dump(text_);
    ASSERT_TRUE(kv::Copy_Phase(ip));
    expect_model_of(5, expected, written);
  }
}

}  // namespace
