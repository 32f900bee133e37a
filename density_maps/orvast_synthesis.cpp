// The map synthesis: one complex coefficient per reflection by the synthesis type, the kept
// reflections spread over all operators of the group (each with its Friedel mate) into a
// coefficient grid, FFT_3D with direction -1, and the densities
//   rho(x) = Scale (1/V) [F000 + sum_h F(h) exp(-2 pi i h.x)].
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "density_maps/orvast.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_math_general.h"
#include "runtime/numeric.h"

namespace orvast {

using fourier::ComplexSp;

namespace {

constexpr double minus_two_pi = -6.283185307179586;

// The coefficient (a, b) of a reflection by synthesis type, into aux2 and aux3.
void coefficient(murv::Hkl_Reflection& r, int32_t type) {
  const float w = r.aux1, cp = murv::cosd_sp(r.phase), sp = murv::sind_sp(r.phase);
  float a = 0.0f, b = 0.0f;
  switch (type) {
    case synthesis::fobs: a = w * r.fobs * cp, b = w * r.fobs * sp; break;
    case synthesis::fcal: a = w * r.fcalc * cp, b = w * r.fcalc * sp; break;
    case synthesis::diff: a = (r.fobs - r.fcalc) * cp, b = (r.fobs - r.fcalc) * sp; break;
    case synthesis::patt_fobs: a = r.fobs * r.fobs; break;
    case synthesis::patt_fcal: a = r.fcalc * r.fcalc; break;
    case synthesis::given_ab: a = r.a, b = r.b; break;
    default: break;
  }
  r.aux2 = a, r.aux3 = b;
}

bool skipped(const murv::Hkl_Reflection& r, const Fourier_Instructions& ins) {
  return r.s < ins.Smin || r.s > ins.Smax || ins.Sigma_Cut * r.sfobs > r.fobs;
}

class Coefficient_Grid {
 public:
  Coefficient_Grid(int32_t nx, int32_t ny, int32_t nz)
      : n_{nx, ny, nz}, c_(std::size_t(int64_t(nx) * ny * nz), ComplexSp(0.0f, 0.0f)) {}

  // c' at h' and its conjugate at -h', h' brought into the upper half first.
  void store(murv::Vec3i h, ComplexSp c) {
    if (h[2] < 0 || (h[2] == 0 && h[0] < 0) || (h[2] == 0 && h[0] == 0 && h[1] < 0)) {
      h = {-h[0], -h[1], -h[2]};
      c = std::conj(c);
    }
    at(h) = c;
    at({-h[0], -h[1], -h[2]}) = std::conj(c);
  }

  fourier::ComplexGridView view() { return fourier::ComplexGridView::contiguous(c_.data(), n_[0], n_[1], n_[2]); }
  const std::vector<ComplexSp>& values() const { return c_; }

 private:
  ComplexSp& at(const murv::Vec3i& h) {
    const int64_t p = index(h[0], n_[0]), q = index(h[1], n_[1]), r = index(h[2], n_[2]);
    return c_[std::size_t(p + int64_t(n_[0]) * (q + int64_t(n_[1]) * r))];
  }
  // h modulo n, by a mask for the powers of two the transform takes.
  static int32_t index(int32_t h, int32_t n) { return n > 0 && (n & (n - 1)) == 0 ? h & (n - 1) : fio::modulo(h, n); }
  std::array<int32_t, 3> n_;
  std::vector<ComplexSp> c_;
};

// cos and sin of -2 pi h.t, remembered for the last few values of h.t: the translations of
// an operator are fractions with small denominators, so a few values of h.t come again and
// again over a reflection list.
class PhaseTurns {
 public:
  void of(float dot, float& c, float& s) {
    uint32_t bits = 0;
    std::memcpy(&bits, &dot, sizeof bits);
    Entry& e = entries_[(bits ^ (bits >> 16) ^ (bits >> 23)) % entries_.size()];
    if (!e.used || e.bits != bits) {
      const float theta = float(double(dot) * minus_two_pi);
      e = Entry{bits, std::cos(theta), std::sin(theta), true};
    }
    c = e.c, s = e.s;
  }

 private:
  struct Entry {
    uint32_t bits = 0;
    float c = 1.0f, s = 0.0f;
    bool used = false;
  };
  std::array<Entry, 256> entries_{};
};

// Every operator's image of one kept reflection.
void expand(const murv::Hkl_Reflection& r, const Fourier_Instructions& ins, float inv_v, Coefficient_Grid& grid,
            PhaseTurns& turns) {
  const ComplexSp c(r.aux2 * inv_v, r.aux3 * inv_v);
  const bool patterson = ins.Synthesis_Type == synthesis::patt_fobs || ins.Synthesis_Type == synthesis::patt_fcal;
  const murv::Space_Group& g = ins.SpG;
  for (int32_t j = 0; j < g.multiplicity; ++j) {
    const murv::Sym_Op& op = g.ops[std::size_t(j)];
    const murv::Vec3i hp = r.h * op.rotation;
    ComplexSp cp = c;
    if (!patterson) {
      const float dot = float(r.h[0]) * op.translation[0] + float(r.h[1]) * op.translation[1] +
                        float(r.h[2]) * op.translation[2];
      float ct = 1.0f, st = 0.0f;
      turns.of(dot, ct, st);
      cp = ComplexSp(c.real() * ct - c.imag() * st, c.real() * st + c.imag() * ct);
    }
    grid.store(hp, cp);
  }
}

void statistics(Rho_Grid& g) { murv::Calc_Rho_Statistics(g.Rho, g.Rho_Max, g.Rho_Min, g.Rho_Average, g.Rho_Sigma); }

// The density array for the grid; one of the grid's size from a former synthesis is kept, as
// every density is written after the transform.
bool allocate_rho(Orvast_State& s, Rho_Grid& g, int32_t nx, int32_t ny, int32_t nz) {
  const std::array<int32_t, 3> n{std::max(nx, 0), std::max(ny, 0), std::max(nz, 0)};
  if (g.Rho.allocated() && g.Rho.lbound(1) == 1 && g.Rho.lbound(2) == 1 && g.Rho.lbound(3) == 1 &&
      g.Rho.extent(1) == n[0] && g.Rho.extent(2) == n[1] && g.Rho.extent(3) == n[2])
    return true;
  g.Rho.deallocate();
  try {
    g.Rho.allocate({fio::Bounds{1, std::max(nx, 0)}, fio::Bounds{1, std::max(ny, 0)}, fio::Bounds{1, std::max(nz, 0)}});
  } catch (const std::exception&) {
    fail(s, "Allocating memory for RHO array");
    return false;
  }
  return true;
}

}  // namespace

void Fourier_FFT_Map(Orvast_State& s) {
  Fourier_Instructions& ins = s.ins;
  Rho_Grid& g = s.grid;
  s.err = 0;
  g.Nref_Used = 0;
  g.Xmin = g.Ymin = g.Zmin = 0.0f;
  g.Xmax = g.Ymax = g.Zmax = 1.0f;
  g.Dx = 1.0f / float(g.Nx), g.Dy = 1.0f / float(g.Ny), g.Dz = 1.0f / float(g.Nz);
  const float inv_v = 1.0f / ins.Cell.Vol_cel;
  for (murv::Hkl_Reflection& r : s.refl.list) coefficient(r, ins.Synthesis_Type);
  if (!allocate_rho(s, g, g.Nx, g.Ny, g.Nz)) return;
  std::optional<Coefficient_Grid> grid;
  try {
    grid.emplace(g.Nx, g.Ny, g.Nz);
  } catch (const std::exception&) {
    g.Rho.fill(0.0f);  // a failed synthesis leaves a map of zeros
    return fail(s, "Allocating memory for Re[RHO]");
  }
  PhaseTurns turns;
  for (const murv::Hkl_Reflection& r : s.refl.list) {
    if (skipped(r, ins)) continue;
    ++g.Nref_Used;
    expand(r, ins, inv_v, *grid, turns);
  }
  int32_t ierr = 0;
  fourier::FFT_3D(grid->view(), fourier::fft_direction::inverse, ierr);
  if (ierr != 0) {
    g.Rho.fill(0.0f);
    return fail(s, "The grid dimensions are not accepted by the FFT (powers of two from 8 to 1048576)");
  }
  const float n = float(int64_t(g.Nx) * g.Ny * g.Nz);
  const float f = g.Nref_Used > 0 ? ins.F000 * inv_v : 0.0f;
  const std::vector<ComplexSp>& c = grid->values();
  float* rho = g.Rho.data();
  for (std::size_t i = 0; i < c.size(); ++i) rho[i] = (c[i].real() * n + f) * ins.Scale;
  grid.reset();
  statistics(g);
}

}  // namespace orvast
