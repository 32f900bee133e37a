// The structure CIF that kv2k writes for each job kind, read back by the suite's own CIF
// reader: every phase block names the group the control file gave the phase, the refined cell
// and the atoms of the control file kv2k wrote back, each with its displacement and element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"
#include "runtime/fstr.h"
#include "chain_support.h"

namespace {

// A phase of a control file: its group line, its cell and its atoms.
struct Pcr_Atom {
  std::string label, type;
  double x[3] = {0, 0, 0};
};
struct Pcr_Phase {
  std::string group;
  double cell[6] = {0, 0, 0, 0, 0, 0};
  std::vector<Pcr_Atom> atoms;
  bool magnetic = false;
};

std::vector<std::string> words(const std::string& l) {
  std::vector<std::string> w;
  std::istringstream s(l);
  for (std::string t; s >> t;) w.push_back(t);
  return w;
}

// The phases in order: the group line ("P 1  <--Space group symbol"), the atom lines after the
// "!Atom" heading (those that begin in column 1) and the line after the cell heading.
std::vector<Pcr_Phase> pcr_phases(const std::string& text) {
  std::vector<Pcr_Phase> v;
  const std::vector<std::string> l = chain::lines_of(text);
  bool in_atoms = false;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const std::string& s = l[i];
    if (s.find("<--Space group symbol") != std::string::npos) {
      v.emplace_back();
      v.back().group = fio::trim(s.substr(0, s.find("<--")));
      continue;
    }
    if (v.empty()) continue;
    if (s.rfind("!Atom", 0) == 0) {
      in_atoms = true;
      v.back().magnetic = s.find(" Mag ") != std::string::npos;
      continue;
    }
    if (s.rfind("!----", 0) == 0) in_atoms = false;
    if (in_atoms && !s.empty() && s[0] != ' ' && s[0] != '!') {
      const std::vector<std::string> w = words(s);
      const std::size_t at = v.back().magnetic ? 4 : 2;
      Pcr_Atom a{w[0], w[1]};
      for (std::size_t k = 0; k < 3; ++k) a.x[k] = std::stod(w[at + k]);
      v.back().atoms.push_back(a);
    }
    if (s.rfind("!     a          b         c", 0) == 0 && i + 1 < l.size()) {
      const std::vector<std::string> w = words(l[i + 1]);
      for (std::size_t k = 0; k < 6; ++k) v.back().cell[k] = std::stod(w[k]);
    }
  }
  return v;
}

// The element of a scattering type: "MN" of a nuclear type, "MN" of a magnetic one ("MMN2").
std::string element_of(const std::string& type, bool magnetic) {
  std::string t = magnetic ? type.substr(1) : type;
  std::string e;
  for (char c : t) {
    if (!std::isalpha(static_cast<unsigned char>(c)) || e.size() == 2) break;
    e += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return e;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The Hermann-Mauguin symbol of the group a symbol builds.
std::string built_symbol(const std::string& symbol) {
  murv::Space_Group g;
  murv::init_err_symm();
  murv::Set_SpaceGroup(symbol, g);
  return std::string(g.hm_symbol.trimmed());
}

TEST(WholeChain, StructureCifReadsBackWithTheGivenGroupsCellsAndAtoms) {
  for (const chain::Job& job : chain::jobs()) {
    if (!job.cif) continue;
    SCOPED_TRACE(job.name);
    const chain::Run run(job);
    ASSERT_EQ(run.status(), 0) << run.read("kv2k.log");
    const std::string cif = run.path(std::string(job.code) + ".cif");
    ASSERT_TRUE(run.has(std::string(job.code) + ".cif"));
    // The groups as the user gave them; the cells and atoms as refined.
    const std::vector<Pcr_Phase> given =
        pcr_phases(chain::read_file(chain::fs::path(KV_SOURCE_DIR) / job.folder / (std::string(job.code) + ".pcr")));
    const std::vector<Pcr_Phase> refined = pcr_phases(run.read(std::string(job.code) + ".pcr"));
    ASSERT_EQ(given.size(), refined.size());
    ASSERT_FALSE(given.empty());
    if (job.space_group) {
      EXPECT_EQ(given[0].group, job.space_group);
    }
    for (std::size_t k = 0; k < given.size(); ++k) {
      SCOPED_TRACE("phase " + std::to_string(k + 1));
      murv::Crystal_Cell cell;
      murv::Space_Group group;
      murv::Atom_Site_List atoms;
      murv::Read_Structure_File(cif, cell, group, atoms, "cif", int32_t(k + 1));
      ASSERT_FALSE(murv::structure_files_state.err_strfile.failed) << murv::structure_files_state.err_strfile.text();
      EXPECT_EQ(upper(std::string(group.hm_symbol.trimmed())), upper(built_symbol(given[k].group)));
      for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell.cell_len[i], refined[k].cell[i], 2e-4 * refined[k].cell[i]) << i;
        EXPECT_NEAR(cell.cell_ang[i], refined[k].cell[3 + i], 2e-3) << i;
      }
      ASSERT_EQ(atoms.natoms, int32_t(refined[k].atoms.size()));
      for (int32_t j = 1; j <= atoms.natoms; ++j) {
        const murv::Atom_Site& a = atoms.atom(j);
        const Pcr_Atom& p = refined[k].atoms[std::size_t(j - 1)];
        SCOPED_TRACE(p.label);
        EXPECT_EQ(std::string(a.label.trimmed()), p.label);
        EXPECT_EQ(upper(std::string(a.chem_symbol.trimmed())), element_of(p.type, refined[k].magnetic));
        // The CIF rounds a value to its deviation.
        for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(a.x[c], p.x[c], 5e-4) << c;
        EXPECT_GT(a.biso, 0.0f);
      }
    }
  }
}

}  // namespace
