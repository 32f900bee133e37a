// Reading structure files: CIF files of 10,000 and 20,000 atoms with an anisotropic loop (the
// time per atom must not grow with the file) and of 10,000 atoms without one, each read whole
// through Read_Structure_File from a file written once. tools/bench_structure_peers.py writes
// the same files and times gemmi and numpy.loadtxt on them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_structure_files.h"

namespace {

// The same text as tools/bench_structure_peers.py writes: P 21/c, atom i at a position and
// U from i, with (aniso) its six U terms.
std::string cif_text(int n, bool aniso) {
  std::string s = "data_bench\n_cell_length_a 20.0\n_cell_length_b 21.0\n_cell_length_c 22.0\n"
                  "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
                  "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
                  "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, y+1/2, -z+1/2'\n'-x, -y, -z'\n'x, -y+1/2, z+1/2'\n"
                  "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                  "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n";
  char buf[160];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "C%d C %.4f(3) %.4f(3) %.4f(4) 0.0%03d(2) %s 1\n", i + 1, (i % 997) / 997.0,
                  (i % 991) / 991.0, (i % 983) / 983.0, 100 + i % 800, aniso ? "Uani" : "Uiso");
    s += buf;
  }
  if (aniso) {
    s += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
         "_atom_site_aniso_U_23\n_atom_site_aniso_U_13\n_atom_site_aniso_U_12\n";
    for (int i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "C%d 0.0%03d(3) 0.0%03d(3) 0.0%03d(3) 0.00%02d(2) 0.00%02d(2) -0.00%02d(2)\n", i + 1,
                    100 + i % 700, 110 + i % 600, 120 + i % 500, i % 90, i % 80, i % 70);
      s += buf;
    }
  }
  return s;
}

std::string written(int n, bool aniso) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("kv_bench_cif_" + std::to_string(n) + (aniso ? "_aniso" : "") + ".cif"))
                               .string();
  std::ofstream(path) << cif_text(n, aniso);
  return path;
}

void read_cif(benchmark::State& state, int n, bool aniso) {
  const std::string path = written(n, aniso);
  for (auto _ : state) {
    murv::Crystal_Cell cell;
    murv::Space_Group group;
    murv::Atom_Site_List atoms;
    murv::Read_Structure_File(path, cell, group, atoms, "cif");
    if (murv::err_strfile.failed || atoms.natoms != n) state.SkipWithError("CIF read failed");
    benchmark::DoNotOptimize(atoms.natoms);
  }
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
}

void BM_ReadCif10000Aniso(benchmark::State& state) { read_cif(state, 10000, true); }
void BM_ReadCif20000Aniso(benchmark::State& state) { read_cif(state, 20000, true); }
void BM_ReadCif10000Iso(benchmark::State& state) { read_cif(state, 10000, false); }
BENCHMARK(BM_ReadCif10000Aniso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCif20000Aniso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCif10000Iso)->Unit(benchmark::kMillisecond);

}  // namespace
