// The choice of a phase's structure-factor kernel by its job: one table
// for every path that computes a reflection's F2 (constant wavelength, time of flight, energy
// dispersive, pseudo-Voigt, integrated data), with the magnetic part of a reflection that has
// both kept in the tail of the background column.
#include <string>

#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

KernelTable built_in_kernels() {
  KernelTable t;
  t.Sfac_Nuclear = &Sfac_Nuclear;
  t.Sfac_Rigid_Body = &Sfac_Rigid_Body;
  t.Sfac_Job6 = &Sfac_Job6;
  t.Sfac_Job15 = &Sfac_Job15;
  t.Sfac_Magnetic = &Sfac_Magnetic;
  t.Sfac_Magnetic_Basis = &Sfac_Magnetic_Basis;
  t.Sfac_Magnetic_Helix = &Sfac_Magnetic_Helix;
  t.Sfac_Magnetic_Job5 = &Sfac_Magnetic_Job5;
  return t;
}

KernelTable& the_kernel_table() {
  static KernelTable t = built_in_kernels();
  return t;
}

const fio::Registered_State registrations[] = {
    {"kv::kernel_table", fio::State_Scope::Program, [] { the_kernel_table() = built_in_kernels(); }},
};

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

[[noreturn]] void refuse(const std::string& line) {
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(line, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

// The kernel of a magnetic job: the helix kernel for Hel 2, else the basis-function kernel for
// Isy -2, else the moment-component kernel.
SfacKernel magnetic_kernel(const Phase_Controls& f) {
  const KernelTable& t = kernel_table();
  if (f.Hel == 2) return t.Sfac_Magnetic_Helix;
  if (f.Isy == -2) return t.Sfac_Magnetic_Basis;
  return t.Sfac_Magnetic;
}

// The kernels a phase's job needs; false for a job outside the table. kernels[0] is always set
// when it returns true (nullptr stands for "no kernel": profile matching).
bool needed_kernels(const Phase_Controls& f, std::array<SfacKernel, 2>& k, bool& uses_kernels) {
  const KernelTable& t = kernel_table();
  k = {nullptr, nullptr};
  uses_kernels = true;
  switch (f.Jbt) {
    case 0: k[0] = t.Sfac_Nuclear; return true;
    case 1: case -1: k[0] = magnetic_kernel(f); return true;
    case 2: case -2: case 3: case -3: uses_kernels = false; return true;
    case 4: k[0] = t.Sfac_Rigid_Body; return true;
    case 5: case -5: k[0] = t.Sfac_Magnetic_Job5; return true;
    case 6: case -6: k[0] = t.Sfac_Job6; return true;
    case 10: case -10:
      k[0] = t.Sfac_Nuclear;
      if (f.Nvk > 0) k[1] = magnetic_kernel(f);
      else if (f.MagMat >= 1) k[1] = f.Isy == -2 ? t.Sfac_Magnetic_Basis : t.Sfac_Magnetic;
      else k[1] = t.Sfac_Nuclear;  // purely nuclear
      return true;
    case 15: case -15:
      k[0] = t.Sfac_Job15;
      k[1] = f.MagMat > 0 ? t.Sfac_Magnetic : t.Sfac_Job15;
      return true;
    default: return false;
  }
}

std::string tail_message(int32_t p, int32_t points, int32_t limit) {
  return fio::line("(a,i3,a,i8,a,i8,a)", " => Pattern #", p, ": ", points,
                   " points, more than the limit for magnetic parts (MaxPOINT - MaxREFLX) of ", limit,
                   ": increase MaxPOINT in korvalin.dim");
}

}  // namespace

KernelTable& kernel_table() { return the_kernel_table(); }

float& stored_magnetic_part(int32_t r, int32_t p) {
  const Dimensions& d = dims();
  const int32_t limit = d.MaxPOINT - d.MaxREFLX;
  // Slot limit + r would overwrite the background of one of the pattern's points.
  if (data().NPTS(p) >= limit + r) refuse(tail_message(p, data().NPTS(p), limit));
  return arrays().BK(limit + r, p);
}

float sfac_dispatch(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& Hkl_Real, float Stl2) {
  const Phase_Controls& f = ph(Iph);
  int32_t iat0 = 0;
  for (int32_t k = 1; k < Iph; ++k) iat0 += ph(k).Nat;
  Refinement_Arrays& ra = arrays();
  const KernelCall c{Ipat, Iref, Iph, f.Nsym, f.Nat, iat0, f.Cen, Hkl_Real, Stl2};
  auto call = [&](SfacKernel kernel, const SfacOptions& o = {}) {
    if (!kernel)
      refuse(fio::line("(a,i2,a,i3,a)", " => Phase #", Iph, ": no structure-factor kernel for phase job ", f.Jbt,
                       " in this program"));
    float v = 0.0f;
    kernel(c, v, o);
    return v;
  };
  const KernelTable& t = kernel_table();
  float& ff = ra.FF(Iref, Ipat);
  switch (f.Jbt) {
    case 0: ff = call(t.Sfac_Nuclear); break;
    case 1: case -1: ff = call(magnetic_kernel(f)); break;
    case 2: case -2: case 3: case -3: break;  // profile matching: the intensity stays
    case 4: ff = call(t.Sfac_Rigid_Body); break;
    case 5: case -5: {
      SfacOptions o;
      const std::array<int32_t, 3> hkl = irefs_hkl(ra.IREFS(Iref, Ipat));
      o.Hkl_Int = hkl;
      ff = call(t.Sfac_Magnetic_Job5, o);
      break;
    }
    case 6: case -6: ff = call(t.Sfac_Job6); break;
    case 10: case -10:
      if (ra.IHKL(Iref, Ipat) != 0) {
        ff = call(magnetic_kernel(f));
      } else {
        float v = call(t.Sfac_Nuclear);
        if (f.MagMat >= 1 && f.Nvk == 0) {
          // The helix kernel never serves the fundamental reflections.
          const float m = call(f.Isy == -2 ? t.Sfac_Magnetic_Basis : t.Sfac_Magnetic);
          stored_magnetic_part(Iref, Ipat) = m;
          v += m;
        }
        ff = v;
      }
      break;
    case 15: case -15: {
      float v = call(t.Sfac_Job15);
      const int32_t k = ra.IHKL(Iref, Ipat);
      if (k >= 0 && k <= N_EQ && f.Vek_Used(k) == 1 && f.MagMat > 0) {
        const float m = call(t.Sfac_Magnetic);
        stored_magnetic_part(Iref, Ipat) = m;
        v += m;
      }
      ff = v;
      break;
    }
    default:
      refuse(fio::line("(a,i2,a,i5)", " => Phase #", Iph, ": unknown phase job Jbt = ", f.Jbt));
  }
  return ff;
}

void check_kernel_choice() {
  check_structure_models();
  check_magnetic_models();
  const int32_t nph = runc().Nph;
  for (int32_t n = 1; n <= nph; ++n) {
    const Phase_Controls& f = ph(n);
    std::array<SfacKernel, 2> k{};
    bool uses = true;
    if (!needed_kernels(f, k, uses))
      refuse(fio::line("(a,i2,a,i5,a)", " => Phase #", n, ": unknown phase job Jbt = ", f.Jbt,
                       " (0, +-1, +-2, +-3, 4, +-5, +-6, +-10, +-15)"));
    if (uses && (!k[0] || (!k[1] && (f.Jbt == 10 || f.Jbt == -10 || f.Jbt == 15 || f.Jbt == -15))))
      refuse(fio::line("(a,i2,a,i3,a)", " => Phase #", n, ": no structure-factor kernel for phase job ", f.Jbt,
                       " in this program"));
  }
  const Dimensions& d = dims();
  const int32_t limit = d.MaxPOINT - d.MaxREFLX;
  for (int32_t p = 1; p <= d.npatt; ++p) {
    if (data().NPTS(p) <= limit) continue;
    for (int32_t n = 1; n <= nph; ++n) {
      const int32_t j = abs32(ph(n).Jbt);
      if (php(n, p).Contrib != 0 && (j == 10 || (j == 15 && ph(n).MagMat > 0)))
        refuse(tail_message(p, data().NPTS(p), limit));
    }
  }
}

}  // namespace kv
