// The magnetization density of the aspherical form-factor models in real space: one p, d or f
// orbital, the sp hybrid and the multipole expansion of an atom on the points of a grid over
// the unit cell, with the same radial functions and harmonics as their form factors (the
// transform of an atom's density is its form factor / 0.2696); and the map of a phase, expanded
// over the cell by the space-group operators, written as a binary map file and a VTK grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/fourier_bin.h"
#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_grid_export.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_spherical_functions.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"

namespace kv {

namespace {

constexpr float y00 = 0.2820948f;
constexpr float deg = 0.017453292f;

double fact(int32_t n) {
  double f = 1.0;
  for (int32_t i = 2; i <= n; ++i) f *= double(i);
  return f;
}

float par(int32_t atom_index, int32_t s) { return params().Atom_Values(atom_index, s); }

const Local_Frame_Record* frame_of(int32_t atom_index) {
  const int32_t k = atom(atom_index).Spc;
  const Model& m = model();
  if (k < 1 || k > int32_t(m.Local_Frames.size())) return nullptr;
  return &m.Local_Frames[std::size_t(k - 1)];
}

// A warning of the density terms: the error box, copied to the main listing.
void warning(std::string_view text) {
  fio::Unit* u = run_unit(Unit_Listing);
  murv::Show_Error_Box(text, u ? &u->out() : nullptr);
}

// Visits the periodic points (1..N-1 per axis) of the grid with the atom's local displacement
// v' = M v (v the Cartesian displacement from the atom, with the nearest image taken once).
template <class F>
void each_point(int32_t Iph, int32_t ai, const GridLimits& lim, fio::Array<float, 3>& grid, F&& add) {
  const int32_t N1 = grid.extent(1), N2 = grid.extent(2), N3 = grid.extent(3);
  if (N1 < 2 || N2 < 2 || N3 < 2) return;
  const murv::Crystal_Cell& cell = ph(Iph).Phase_Cell;
  const Local_Frame_Record* fr = frame_of(ai);
  const float xa = par(ai, AS_X), ya = par(ai, AS_Y), za = par(ai, AS_Z);
  auto coord = [](float lo, float hi, int32_t i, int32_t N, float x) {
    float d = lo + (hi - lo) * float(i - 1) / float(N - 1) - x;
    if (d >= 0.5f) d -= 1.0f;
    else if (d < -0.5f) d += 1.0f;
    return d;
  };
  for (int32_t i = 1; i < N1; ++i) {
    const float dx = coord(lim[0], lim[1], i, N1, xa);
    for (int32_t j = 1; j < N2; ++j) {
      const float dy = coord(lim[2], lim[3], j, N2, ya);
      for (int32_t k = 1; k < N3; ++k) {
        const float dz = coord(lim[4], lim[5], k, N3, za);
        const murv::Vec3f v = murv::cart_vector("D", {dx, dy, dz}, cell);
        std::array<float, 3> w{v[0], v[1], v[2]};
        if (fr)
          for (int32_t r = 1; r <= 3; ++r)
            w[std::size_t(r - 1)] = fr->Frame_Matrix(r, 1) * v[0] + fr->Frame_Matrix(r, 2) * v[1] + fr->Frame_Matrix(r, 3) * v[2];
        const float r = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        grid(i, j, k) += add(w, r);
      }
    }
  }
}

// The normalised Slater orbital sqrt((2 zeta)^(2p+3) / (2p+2)!) r^p exp(-zeta r).
struct Slater {
  int32_t p = 0;
  float zeta = 0, norm = 0;
  Slater(int32_t p_, float z) : p(p_), zeta(z), norm(float(std::sqrt(std::pow(2.0 * double(z), 2 * p_ + 3) / fact(2 * p_ + 2)))) {}
  float operator()(float r) const { return norm * std::pow(r, float(p)) * std::exp(-zeta * r); }
};

// One orbital of order l: parameters from slot 19 (Occ, A(ll+), then amplitude and phase pairs,
// Zeff), radial model the atom's second integer.
void orbital_density(int32_t l, int32_t Iph, int32_t ai, const GridLimits& lim, fio::Array<float, 3>& grid) {
  const int32_t n = 2 * l + 1;
  float A[7], c[7], s[7];
  int32_t hl[7], hm[7], ht[7];
  for (int32_t k = 0, m = l; k < n; ++k) {
    if (k == n - 1) {
      hl[k] = l, hm[k] = 0, ht[k] = 1;
    } else {
      hl[k] = l, hm[k] = m, ht[k] = k % 2 == 0 ? 1 : -1;
      if (k % 2 == 1) --m;
    }
    A[k] = par(ai, k == 0 ? 20 : 19 + 2 * k);
    const float phi = k == 0 ? 0.0f : par(ai, 20 + 2 * k) * deg;
    c[k] = std::cos(phi);
    s[k] = std::sin(phi);
  }
  float N = 0.0f;
  for (int32_t k = 0; k < n; ++k) N += A[k] * A[k];
  N = std::sqrt(N);
  if (N < 1.0e-5f) return;
  for (int32_t k = 0; k < n; ++k) A[k] /= N;
  const float occ = par(ai, 19), zeff = par(ai, 19 + 2 * n), site = par(ai, AS_Occ);
  if (l == 1 && std::fabs(occ) <= 1.0e-15f) warning("    P-orbital without occupacy");
  const Local_Frame_Record* fr = frame_of(ai);
  const int32_t nr = fr ? fr->Exponents(2) : 0;
  if (nr >= 0 && nr <= l) return;  // tabulated radial integrals have no real-space form
  const Slater slater(nr < 0 ? -nr : 0, zeff);
  each_point(Iph, ai, lim, grid, [&](const std::array<float, 3>& u, float r) {
    float re = y00, im = 0.0f;
    if (r > 1.0e-5f) {
      re = im = 0.0f;
      for (int32_t k = 0; k < n; ++k) {
        const float y = murv::real_sph_harmonic_of_vector(hl[k], hm[k], ht[k], u);
        re += A[k] * c[k] * y;
        im += A[k] * s[k] * y;
      }
    }
    const float R = nr < 0 ? slater(r) : Hydrogen_Radial(l, nr, zeff, r);
    return site * occ * R * R * (re * re + im * im);
  });
}

}  // namespace

float Hydrogen_Radial(int32_t l, int32_t n, float Z, float r) {
  if (l < 0 || l >= n || !(Z > 0.0f)) return 0.0f;
  const double rho = 2.0 * double(Z) * double(r) / (double(n) * double(Bohr_Radius));
  double S = 0.0;
  for (int32_t k = 0; k <= n - l - 1; ++k)
    S += std::pow(-rho, k) / (fact(k) * fact(2 * l + 1 + k) * fact(n - l - 1 - k));
  const double a0 = double(Bohr_Radius);
  const double R = std::sqrt(fact(n + l) * fact(n - l - 1) * double(Z)) * 2.0 * double(Z) / double(n * n) /
                   (a0 * std::sqrt(a0)) * std::exp(-rho / 2.0) * std::pow(rho, l) * S;
  return float(R);
}

void P_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid) {
  orbital_density(1, Iph, atom, lim, grid);
}
void D_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid) {
  orbital_density(2, Iph, atom, lim, grid);
}
void F_Orbital_Density(int32_t Iph, int32_t atom, const GridLimits& lim, fio::Array<float, 3>& grid) {
  orbital_density(3, Iph, atom, lim, grid);
}

void SP_Hybrid_Density(int32_t Iph, int32_t ai, const GridLimits& lim, fio::Array<float, 3>& grid) {
  const float occ = par(ai, 19), site = par(ai, AS_Occ);
  const Local_Frame_Record* fr = frame_of(ai);
  const int32_t np = fr ? std::abs(fr->Exponents(1)) : 0, ns = fr ? std::abs(fr->Exponents(2)) : 0;
  const int32_t n = fr ? fr->Exponents(3) : 0;
  if (std::fabs(occ) <= 1.0e-15f) warning("    S-P hybrid without occupacy");
  if (n == 0 || n == 1) warning("    Radial part taken from ITB not accounted in the density");
  float a[4] = {par(ai, 20), par(ai, 21), par(ai, 23), par(ai, 25)};  // x, y, z, s
  const float g = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]);
  if (g < 1.0e-5f) return;
  for (float& v : a) v /= g;
  if (n >= 0 && n <= 1) return;
  const float py = par(ai, 22) * deg, pz = par(ai, 24) * deg, ps = par(ai, 26) * deg;
  const float Zp = par(ai, 27), Zs = par(ai, 28);
  const Slater sp(np, Zp), ss(ns, Zs);
  each_point(Iph, ai, lim, grid, [&](const std::array<float, 3>& u, float r) {
    float pre = y00, pim = 0.0f;
    if (r > 1.0e-5f) {
      const float y11p = murv::real_sph_harmonic_of_vector(1, 1, 1, u);
      const float y11m = murv::real_sph_harmonic_of_vector(1, 1, -1, u);
      const float y10 = murv::real_sph_harmonic_of_vector(1, 0, 1, u);
      pre = a[0] * y11p + a[1] * std::cos(py) * y11m + a[2] * std::cos(pz) * y10;
      pim = a[1] * std::sin(py) * y11m + a[2] * std::sin(pz) * y10;
    }
    // The p part with np (l = 1), the s part with ns (l = 0), as in the form factor.
    const float Rp = n < 0 ? sp(r) : Hydrogen_Radial(1, np, Zp, r);
    const float Rs = n < 0 ? ss(r) : Hydrogen_Radial(0, ns, Zs, r);
    const float as = Rs * a[3] / 3.5449078f;
    const float re = as * std::cos(ps) + Rp * pre, im = as * std::sin(ps) + Rp * pim;
    return site * occ * (re * re + im * im);
  });
}

void Multipole_Density(int32_t Iph, int32_t ai, const GridLimits& lim, fio::Array<float, 3>& grid) {
  const float site = par(ai, AS_Occ);
  const Local_Frame_Record* fr = frame_of(ai);
  // The six radial terms s1, s2, 1..4: power, exponent (Zed / a0, 1/A) and normalisation
  // zeta^(n+3) / (n+2)!, so that each density integrates over r^2 dr to 1. A term with a power
  // below 1 or a Zed that is not positive is off.
  struct Term {
    int32_t n = 0;
    float zeta = 0, norm = 0;
    bool on = false;
  };
  Term t[6];
  const int32_t zed_slot[6] = {20, 22, 26, 32, 40, 50};
  for (int32_t q = 0; q < 6; ++q) {
    t[q].n = fr ? fr->Exponents(q + 1) : 0;
    const float zed = par(ai, zed_slot[q]);
    t[q].zeta = zed / Bohr_Radius;
    t[q].on = t[q].n >= 1 && zed > 0.0f;
    if (t[q].on) t[q].norm = float(std::pow(double(t[q].zeta), t[q].n + 3) / fact(t[q].n + 2));
  }
  const float A00 = par(ai, 19), B00 = par(ai, 21);
  each_point(Iph, ai, lim, grid, [&](const std::array<float, 3>& u, float r) {
    float T[6];
    if (r <= 1.0e-5f) {
      std::fill(T, T + 6, y00);
    } else {
      const float d00 = murv::density_harmonic_of_vector(0, 0, 1, u);
      T[0] = d00 * A00;
      T[1] = d00 * B00;
      int32_t first = 23;
      for (int32_t l = 1; l <= 4; ++l) {
        float sum = 0.0f;
        if (t[l + 1].on)
          for (int32_t q = 0; q <= 2 * l; ++q) {
            const int32_t m = q - l;
            sum += par(ai, first + q) * murv::density_harmonic_of_vector(l, std::abs(m), m >= 0 ? 1 : 0, u);
          }
        T[l + 1] = sum;
        first += 2 * l + 2;
      }
    }
    float v = 0.0f;
    for (int32_t q = 0; q < 6; ++q)
      if (t[q].on) v += t[q].norm * std::pow(r, float(t[q].n)) * std::exp(-t[q].zeta * r) * T[q];
    return site * v;
  });
}

void Write_Density_Map(int32_t Iph, int32_t Iat0, int32_t Nat, std::optional<std::array<int32_t, 3>> grid_counts) {
  const Phase_Controls& f = ph(Iph);
  const murv::Crystal_Cell& cell = f.Phase_Cell;
  const murv::Space_Group& group = f.Phase_SpaceGroup;
  std::array<int32_t, 3> N{};
  for (int32_t a = 0; a < 3; ++a)
    N[std::size_t(a)] = grid_counts ? std::max((*grid_counts)[std::size_t(a)], 2)
                                    : std::max(32, std::min(61, int32_t(5.0f * cell.cell_len[std::size_t(a)])));
  const int32_t N1 = N[0], N2 = N[1], N3 = N[2];
  fio::Array<float, 3> atoms_grid({fio::Bounds{1, N1}, fio::Bounds{1, N2}, fio::Bounds{1, N3}});
  fio::Array<float, 3> map({fio::Bounds{1, N1}, fio::Bounds{1, N2}, fio::Bounds{1, N3}});
  atoms_grid.fill(0.0f);
  map.fill(0.0f);

  // The model atoms of the phase, in atom order, and their densities.
  auto selected = [](std::string_view t) {
    return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT" || t == "MPOL";
  };
  int32_t count = 0;
  for (int32_t j = 1; j <= Nat; ++j) count += selected(atom(Iat0 + j).Typ.view());
  murv::Atom_Site_List list;
  murv::Alloc_Atom_List(count, list);
  const GridLimits lim{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  int32_t n = 0;
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    const std::string_view t = atom(i).Typ.view();
    if (!selected(t)) continue;
    murv::Atom_Site& s = list.atom(++n);
    murv::Reset_Atom_Site(s);
    s.label = atom(i).Atom_Label.view();
    s.x = {par(i, AS_X), par(i, AS_Y), par(i, AS_Z)};
    if (t == "DIPO") P_Orbital_Density(Iph, i, lim, atoms_grid);
    else if (t == "QUAD") D_Orbital_Density(Iph, i, lim, atoms_grid);
    else if (t == "HXAP") F_Orbital_Density(Iph, i, lim, atoms_grid);
    else if (t == "DISP") SP_Hybrid_Density(Iph, i, lim, atoms_grid);
    else if (t == "MULT") Multipole_Density(Iph, i, lim, atoms_grid);
  }

  // Every operator of the group moves the periodic points onto their images; image shifts are
  // whole grid steps, (nint(24 t) (N - 1)) div 24.
  const int32_t M1 = N1 - 1, M2 = N2 - 1, M3 = N3 - 1;
  auto wrap = [](int32_t a, int32_t m) { return ((a % m) + m) % m; };
  for (int32_t s = 1; s <= group.multiplicity; ++s) {
    const murv::Sym_Op& op = group.ops[std::size_t(s - 1)];
    const int32_t s1 = (int32_t(std::lround(24.0f * op.translation[0])) * M1) / 24;
    const int32_t s2 = (int32_t(std::lround(24.0f * op.translation[1])) * M2) / 24;
    const int32_t s3 = (int32_t(std::lround(24.0f * op.translation[2])) * M3) / 24;
    const auto& R = op.rotation;
    for (int32_t i0 = 0; i0 < M1; ++i0)
      for (int32_t j0 = 0; j0 < M2; ++j0)
        for (int32_t k0 = 0; k0 < M3; ++k0) {
          const float v = atoms_grid(i0 + 1, j0 + 1, k0 + 1);
          if (v == 0.0f) continue;
          const int32_t x = wrap(R(1, 1) * i0 + R(1, 2) * j0 + R(1, 3) * k0 + s1, M1);
          const int32_t y = wrap(R(2, 1) * i0 + R(2, 2) * j0 + R(2, 3) * k0 + s2, M2);
          const int32_t z = wrap(R(3, 1) * i0 + R(3, 2) * j0 + R(3, 3) * k0 + s3, M3);
          map(x + 1, y + 1, z + 1) += v;
        }
  }
  // The planes at fractional coordinate 1 repeat those at 0: k, then j, then i.
  for (int32_t i = 1; i <= N1; ++i)
    for (int32_t j = 1; j <= N2; ++j) map(i, j, N3) = map(i, j, 1);
  for (int32_t i = 1; i <= N1; ++i)
    for (int32_t k = 1; k <= N3; ++k) map(i, N2, k) = map(i, 1, k);
  for (int32_t j = 1; j <= N2; ++j)
    for (int32_t k = 1; k <= N3; ++k) map(N1, j, k) = map(1, j, k);

  const std::string name = std::string(front().Job_Code()) + "_dens_" + std::to_string(Iph);
  fourier::Fourier_Bin_Header h;
  h.title = " Magnetization Density map";
  h.release = "03.20";
  h.cell = cell;
  h.spg_symbol = group.hm_symbol.view();
  h.spg = group;
  h.dmin = 2.0f, h.dmax = 2.0f, h.dangl = 0.0f;
  h.f000 = 0.0f, h.scale = 0.0f, h.synthesis_type = 1;
  h.smin = 0.0f, h.smax = 1.0f, h.sigma_cut = 2.0f, h.npeaks = 0;
  h.ngrid = {N1, N2, N3};
  h.rho_min = 1.0f, h.rho_max = 5.0f;
  h.limits = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  h.steps = {1.0f / float(M1), 1.0f / float(M2), 1.0f / float(M3)};
  h.rho_average = 5.0f, h.rho_sigma = 0.0f;
  auto report = [](const fio::Status& st) {
    const std::string text = " => Error writing the magnetization density map: " + st.message;
    Write_Message_Line(text);
    Stop_Warning_Box(text, 0);
  };
  if (fio::Status st = fourier::Write_Fourier_Bin_File(name + ".bin", h, list, map, nullptr); !st.ok()) report(st);
  if (fio::Status st = murv::Write_Grid_VTS(map, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, name); !st.ok()) report(st);
}

}  // namespace kv
