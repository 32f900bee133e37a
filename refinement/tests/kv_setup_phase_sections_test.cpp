// Whole phase sections of the run conditions: hand-made control files read by the control-file
// reader, then each phase's header, data, atom tables, multiple-cell matrix and composition in
// the order of the set-up's phase loop, with the listing, summary and symmetry files open. The
// .out, .sum and .sym texts are compared with the sections tools/gen_setup_phase_sections.py
// wrote through gfortran (refinement/tests/data/setup_phase_golden/). The space-group printout
// of the library, checked against gfortran by its own tests, stands in the goldens as the line
// "@spacegroup <phase>" and is compared with the library's printout of the phase's group.
// With KV_KEEP_LISTING set to a folder, a section that differs from its golden is kept there.
#include <cmath>
#include <sstream>
#include <vector>

#include "kv_setup_phase_support.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_reader.h"

namespace kv_test {
namespace {

class PhaseSectionTest : public SetupTest {
 protected:
  // Reads the control file and runs the phase loop's listing stages for `phases` (every phase
  // when empty).
  void run_phases(const std::string& pcr_name, std::vector<int32_t> phases) {
    kv::front().File_Code(0) = "job";
    // The data and reflection files the control files name: the reader only checks that they exist.
    for (const char* f : {"cw.dat", "a.hkl"}) write_text(f, "\n");
    write_text("job.pcr", read_text(murv_test::data_path("pcr/" + pcr_name)));
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Pcr, "job.pcr", fio::OpenMode::Old).ok());
    kv::Read_Pcr_File(std::nullopt);
    kv::front().Units.close(kv::Unit_Pcr);
    ASSERT_EQ(murv::findfmt_error_code, 0) << (error_lines().empty() ? "" : error_lines()[0]);
    ASSERT_FALSE(kv::Run_Failed()) << kv::Run_Message();
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(3, "job.sym", fio::OpenMode::Replace).ok());
    if (phases.empty())
      for (int32_t k = 1; k <= kv::runc().Nph; ++k) phases.push_back(k);
    for (int32_t k : phases) {
      const kv::Phase_Controls& c = kv::ph(k);
      const int32_t jbt = std::abs(c.Jbt);
      kv::write_phase_header(k);
      kv::write_phase_data(k);
      if (jbt == 3 || (jbt == 2 && c.Nat == 0)) continue;
      murv::set_epsg(0.001f);
      kv::write_atom_tables(k);
      if (std::abs(c.Jdi) == 2) kv::write_multiple_cell_matrix(k);
      if (c.Jbt == 0 || jbt == 4 || jbt == 6 || jbt == 10) kv::write_phase_composition(k);
      murv::set_epsg_default();
    }
    kv::close_run_units();
  }
  // The golden with each "@spacegroup k" line replaced by the library's printout of phase k's
  // group (the symmetry file's form on the .sym file).
  static std::string expected(const std::string& golden, bool sym_form) {
    std::istringstream in(read_text(murv_test::data_path("setup_phase_golden/" + golden)));
    std::ostringstream out;
    std::string l;
    while (std::getline(in, l)) {
      if (l.rfind("@spacegroup ", 0) == 0) {
        murv::write_spacegroup(kv::ph(std::stoi(l.substr(12))).Phase_SpaceGroup, out, sym_form);
        continue;
      }
      out << l << '\n';
    }
    return out.str();
  }
  static void expect_section(const std::string& file, const std::string& golden) {
    const std::string want = expected(golden, file == "job.sym"), got = read_text(file);
    const std::vector<std::string> g = split_lines(got), w = split_lines(want);
    for (std::size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
      const std::string a = i < g.size() ? g[i] : "<none>", b = i < w.size() ? w[i] : "<none>";
      if (a != b) {
        if (const char* keep = std::getenv("KV_KEEP_LISTING")) write_text(std::string(keep) + "/" + golden, got);
        ADD_FAILURE() << file << " line " << i + 1 << "\n got: [" << a << "]\nwant: [" << b << "]";
        return;
      }
    }
    EXPECT_EQ(got, want) << file;
  }
};

struct SectionCase {
  const char *name, *pcr;
  std::vector<int32_t> phases;  // the phases listed, all when empty
};

class PhaseSections : public PhaseSectionTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(PhaseSections, Match_The_Gfortran_Sections) {
  const SectionCase& c = GetParam();
  run_phases(c.pcr, c.phases);
  for (const char* ext : {".out", ".sum", ".sym"}) expect_section(std::string("job") + ext, c.name + std::string(ext));
}

// Nuclear: PbSO4 with the symmetry file (site symmetry, orbits) and the composition. Magnetic:
// operators with magnetic matrices and domains (heads M), basis functions (C), a conical
// model (P). Nuclear lines: every kind of atom line of the nuclear table (betas, form factors
// with their mass factor, harmonic sets) and the composition in an oblique cell, then profile
// matching without atoms. Modes: polarisation vectors and amplitudes of symmetry modes and the
// multiple-cell matrix (Jdi 2). Spherical: moments in spherical components (R) and a
// multi-helical structure (H). General: the table of Jbt 10 with every Icod, the MULT, DIPO,
// QUAD, HXAP, DISP density blocks and local axes, a SASH set of 12 terms, time reversal, a
// chiral domain, and a composition of ten atoms on one shared site. Waves: a modulated phase
// with displacement and magnetic matrices and its table of displacement waves. Rigid: the
// rigid-body banner and table (groups given in degrees and not, Z-matrix atoms) and the
// composition in a monoclinic cell. Layered: z in angstroms along c, the multiplicities found
// from z / c (Ba at 3.5 A of 14 A lies on 2g, not on 1b as z = 3.5 would give). Transposed:
// the mode phase with Jdi -2.
INSTANTIATE_TEST_SUITE_P(Control_Files, PhaseSections,
                         ::testing::Values(SectionCase{"nuclear", "setup_pbso4.pcr", {}},
                                           SectionCase{"magnetic", "phase_sections_magnetic.pcr", {1, 2, 5}},
                                           SectionCase{"nuclear_lines", "hand_phases_nuclear.pcr", {2, 4}},
                                           SectionCase{"modes", "hand_phases_nuclear.pcr", {1}},
                                           SectionCase{"spherical", "phase_sections_spherical.pcr", {}},
                                           SectionCase{"general", "phase_sections_magnetic.pcr", {3}},
                                           SectionCase{"waves", "phase_sections_magnetic.pcr", {4}},
                                           SectionCase{"rigid", "hand_phases_nuclear.pcr", {3}},
                                           SectionCase{"layered", "phase_sections_layered.pcr", {}},
                                           SectionCase{"transposed", "phase_sections_transposed.pcr", {1}}),
                         [](const ::testing::TestParamInfo<SectionCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kv_test
