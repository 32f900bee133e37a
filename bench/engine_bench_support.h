// Set-up shared by the structure-factor and search benchmarks: a run with refinement arrays
// of the given sizes, phase 1 from a space-group symbol and a cell (neutrons in pattern 1),
// the pattern's species by element scattering length, and the 100-atom P 1 structure of
// refinement/tests/data/sfac_p1_atoms.txt.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_scattering_tables.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"

namespace kv_bench {

// A run sink that shows nothing: benchmarks time the computation, not the messages.
class Quiet_Sink : public kv::Run_Sink {
 public:
  void message_line(std::string_view) override {}
  void message_value(std::string_view, int32_t, float, int32_t) override {}
  void stop_warning(std::string_view) override {}
  void error_box(std::string_view, std::string_view) override {}
  void update_live_plot(int32_t) override {}
  void clear_live_plot() override {}
  void reset_live_plot() override {}
  void check_stop_request(int32_t&) override {}
};

inline constexpr int32_t Stand_In_Atom_Params = 13;

// F2 of a stand-in structure: a smooth function of h, k, l and 13 atom parameters, with their
// derivatives (the profile benchmarks measure the cost of the real kernel apart).
inline void stand_in_kernel(const kv::KernelCall& call, float& F2, const kv::SfacOptions&) {
  const kv::HklReal3& h = call.hkl;
  const float s2 = call.s2;
  constexpr int32_t n = Stand_In_Atom_Params;
  const auto& ps = kv::params();
  float re = 0, im = 0;
  float d[n][2];
  for (int32_t j = 0; j < n; ++j) {
    const float x = ps.Atom_Values(j + 1, kv::AS_X);
    const float arg = 6.2831853f * (h[0] * x + h[1] * 0.5f * x + h[2] * 0.25f);
    const float c = std::cos(arg), s = std::sin(arg), w = std::exp(-0.5f * s2);
    re += w * c;
    im += w * s;
    const float g = 6.2831853f * (h[0] + 0.5f * h[1]) * w;
    d[j][0] = -g * s;
    d[j][1] = g * c;
  }
  F2 = 100.0f * (re * re + im * im) + 10.0f;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t j = 0; j < n; ++j) {
    const int32_t num = ps.Atom_Numbers(j + 1, kv::AS_X);
    if (num > 0) a.DERIV(num) += 200.0f * (re * d[j][0] + im * d[j][1]);
  }
}

// A working directory of its own under the temporary folder for the outputs a benchmark
// writes, entered for the object's life and removed with what it holds.
struct Scratch_Dir {
  std::filesystem::path dir, old;
  explicit Scratch_Dir(const std::string& tag) {
    old = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Scratch_Dir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

inline void prepare_run(int32_t maxreflx, int32_t maxpoint, int32_t maxparam) {
  kv::reset_run_state();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = maxreflx;
  d.MaxPOINT = maxpoint;
  d.MaxPARAM = maxparam;
  d.MaxOVERL = 16;
  d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::runc().Nph = 1;
}

inline void set_group(const char* symbol, float a, float b, float c, float al, float be, float ga) {
  kv::Phase_Controls& f = kv::ph(1);
  murv::Set_SpaceGroup(symbol, f.Phase_SpaceGroup);
  murv::set_crystal_cell({a, b, c}, {al, be, ga}, f.Phase_Cell);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  f.Nsym = g.reduced_op_count;
  f.Cen = g.centre_code == 2 ? 2 : 1;
  f.CenMult = float(g.lattice_points * f.Cen);
  f.CenMult2 = (g.lattice_points * f.Cen) * (g.lattice_points * f.Cen);
  kv::php(1, 1).Contrib = 1;
  kv::php(1, 1).Jtyp = 1;
}

// A reflection of the kernel benchmarks: indices (plus a propagation vector) and (sin theta/lambda)^2.
struct Refl {
  kv::HklReal3 h;
  float stl2;
};

// The first n reflections of h, k, l >= 0 (0 to 20 each, each plus the offset k0) by increasing
// d* in the metric of phase 1.
inline std::vector<Refl> lowest_reflections(const std::array<float, 3>& k0, std::size_t n) {
  const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
  std::vector<Refl> out;
  for (int32_t h = 0; h <= 20; ++h)
    for (int32_t k = 0; k <= 20; ++k)
      for (int32_t l = 0; l <= 20; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const float x[3] = {float(h) + k0[0], float(k) + k0[1], float(l) + k0[2]};
        double s2 = 0;
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) s2 += double(g(a, b)) * double(x[a - 1]) * double(x[b - 1]);
        out.push_back({{x[0], x[1], x[2]}, float(s2 / 4)});
      }
  std::sort(out.begin(), out.end(), [](const Refl& a, const Refl& b) { return a.stl2 < b.stl2; });
  out.resize(n);
  return out;
}

// The species of pattern 1 for an element symbol, added with its scattering length.
inline int32_t species_of(const std::string& typ) {
  kv::SpeciesTable& s = kv::model().Species;
  for (int32_t k = 1; k <= s.Sp_Count(1); ++k)
    if (s.Sp_Name(k, 1).trimmed() == typ) return k;
  const int32_t k = ++s.Sp_Count(1);
  s.Sp_Name(k, 1) = typ;
  float b = 0;
  murv::Get_Element_Scatt_Length(typ, b);
  s.Sp_Dfp(k, 1) = b;
  return k;
}

// The 100-atom P 1 structure as phase 1 (cell 10.5 11.3 12.1 A, 92 97 104 deg).
inline void load_p1() {
  set_group("P 1", 10.5f, 11.3f, 12.1f, 92.0f, 97.0f, 104.0f);
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/refinement/tests/data/sfac_p1_atoms.txt");
  std::string line;
  int32_t n = 0;
  auto& v = kv::params().Atom_Values;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("cell", 0) == 0) continue;
    std::istringstream is(line);
    std::string label, typ;
    float x, y, z, b;
    is >> label >> typ >> x >> y >> z >> b;
    ++n;
    kv::atom(n).Atom_Label = label;
    kv::atom(n).Typ = typ;
    kv::Atom_Species(n, 1) = species_of(typ);
    v(n, kv::AS_X) = x, v(n, kv::AS_Y) = y, v(n, kv::AS_Z) = z, v(n, kv::AS_Biso) = b, v(n, kv::AS_Occ) = 1.0f;
  }
  kv::ph(1).Nat = n;
}

}  // namespace kv_bench
