// The preparation of a phase in each pattern it contributes to: the working half widths, X, Y
// and cell; its reflections from the source its Irf names (generated, read from a reflection
// file, or integrated and Laue intensities); the usable range of the pattern; the scattering
// tables; the initial form factors of multipolar atoms; the reflection listing and the
// multiplicity weighting of the Lorentz factor. Also the binding of the stages of the phase
// loop this module provides and of the routines of other modules it calls.
#include <array>
#include <cstdlib>
#include <string>

#include "refinement/control_file/kv_pcr_lines.h"         // pcr_place_note
#include "refinement/integrated/kv_integrated_file.h"      // Read_Integrated_Intensities
#include "refinement/integrated/kv_laue.h"                 // Read_Laue_Intensities
#include "refinement/kernels/kv_aspherical.h"              // Expsum_Form_Factor, Multipole_Terms_Entry
#include "refinement/kernels/kv_extinction_cylinder.h"       // Cyl_Absorption_Coeffs
#include "refinement/kernels/kv_kernels.h"                 // Write_Scattering_Tables, check_kernel_choice
#include "refinement/reflections/kv_reflection_lists.h"    // the generators and readers
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/state_registry.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Cry_Integrated = 4;
// Value of the pattern's Uni that sends Irf 4 and -4 to the Laue reader instead of the
// integrated-intensity reader.
constexpr int32_t Uni_Laue = 10;
constexpr int32_t Listing_Block = 60;

// Returns a copy: nothing in this part of the set-up changes a phase parameter through it.
float value(int32_t ph, int32_t s, int32_t p) { return params().Phase_Values(ph, s, p); }

// Working copies of the half widths, X and Y of profile 7, and the cell.
void working_values(int32_t ph, int32_t p) {
  ReflectionState& r = reflections();
  // Without widths of its own the second wavelength repeats slots 3 to 5, so index 2 of the
  // working widths is filled in either case.
  const bool own_second = pat(p).Ratio_Negative_Flag != 0;
  r.Cag_U(1, p) = value(ph, 3, p), r.Cag_V(1, p) = value(ph, 4, p), r.Cag_W(1, p) = value(ph, 5, p);
  r.Cag_U(2, p) = value(ph, own_second ? 43 : 3, p);
  r.Cag_V(2, p) = value(ph, own_second ? 44 : 4, p);
  r.Cag_W(2, p) = value(ph, own_second ? 45 : 5, p);
  // For other profiles the working X and Y are not touched and keep their earlier contents.
  if (php(ph, p).Npr == 7) r.Cag_X(p) = value(ph, 15, p), r.Cag_Y(p) = value(ph, 16, p);
  const Vec<float, 6>& c = php(ph, p).Cell_Patt;
  // Lengths go on the diagonal and each angle at the pair of axes it lies between: alpha at (2,3),
  // beta at (1,3), gamma at (1,2). The table has no phase or pattern index, so each call
  // overwrites the cell of the one before.
  r.Cell_Input(1, 1) = c(1), r.Cell_Input(2, 2) = c(2), r.Cell_Input(3, 3) = c(3);
  r.Cell_Input(2, 3) = c(4), r.Cell_Input(1, 3) = c(5), r.Cell_Input(1, 2) = c(6);
}

// Argument order is pattern, list capacity, phase, unlike the phase-first order of most functions
// here. An empty service is passed over silently and the reflection list is left as it was.
void call_or_skip(const std::function<void(int32_t, int32_t, int32_t)>& fn, int32_t p, int32_t m, int32_t ph) {
  if (fn) fn(p, m, ph);
}

// The phase's reflections for pattern p from the source its Irf names.
void reflection_source(int32_t ph, int32_t p) {
  ProfileSetupServices& s = profile_setup_services();
  const int32_t maxreflx = dims().MaxREFLX;
  const Phase_Pattern_Controls& c = php(ph, p);
  if (runc().Cry == Cry_Integrated) {
    // The orientation matrix of the phase's intensity file, else that of the single-crystal line.
    std::array<float, 9> ub{};
    // The phase's own matrix wins over the run's, and with neither the generator receives a null
    // pointer. The copy is stored column by column: element (2,3) lands at index 1 + 3 * 2 = 7.
    const bool given = c.UB_Given || runc().UB_Given;
    for (int32_t j = 1; j <= 3; ++j)
      for (int32_t i = 1; i <= 3; ++i)
        ub[std::size_t(i - 1 + 3 * (j - 1))] = c.UB_Given ? c.UB_Matrix(i, j) : runc().UB_mat(i, j);
    if (s.Generate_Reflections_Int) s.Generate_Reflections_Int(maxreflx, ph, given ? ub.data() : nullptr, p);
    return;
  }
  // Generating and reading a reflection file happen only for patterns with this flag at 1; the
  // intensity readers of Irf 4 and -4 do not look at it.
  const bool refined = pat(p).Pattern_Refine_Flag == 1;
  switch (c.Irf) {
    // The sign does not group the values evenly: -1 generates like 0, while 1 reads a file
    // together with 2, 3 and their negatives.
    case 0: case -1:
      if (!refined) return;
      Write_Message_Value(" => Generating reflections for pattern: ", p, 0.0f, 1);
      return call_or_skip(s.Generate_Reflections, p, maxreflx, ph);
    case 1: case 2: case -2: case 3: case -3:
      if (!refined) return;
      Write_Message_Value(" => Reading reflections for pattern: ", p, 0.0f, 1);
      return call_or_skip(s.Read_Reflection_File, p, maxreflx, ph);
    case 4: case -4: {
      const auto& read = pat(p).Uni == Uni_Laue ? s.Read_Laue_Intensities : s.Read_Integrated_Intensities;
      if (read) read(p, ph);
      return;
    }
    // Reached even for a pattern that is not refined, since the flag is tested only inside the
    // cases above. The message carries the place note of the line that gave the Irf.
    default: stop(" Illegal IRF value " + pcr_place_note(c.Irf_Line));
  }
}

bool multipolar_type(std::string_view t) {
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP" || t == "MPOL";
}

// Tabulates the first form-factor component of each multipolar atom at 100 points, skipping the
// phase's other atoms.
void initial_form_factors(int32_t ph, int32_t p) {
  const ProfileSetupServices& s = profile_setup_services();
  // Atoms of the phases share one list, so atom j of this phase is entry first + j.
  const int32_t first = atoms_before(ph);
  for (int32_t j = 1; j <= kv::ph(ph).Nat; ++j) {
    const int32_t i = first + j;
    const Atom_Record& a = atom(i);
    if (!multipolar_type(a.Typ.view())) continue;
    out7("(/4a)", " => Initial magnetic form-factor for atom: ", a.Atom_Label.view(), "  ", a.Typ.view());
    out7("(a/)", "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    fio::OutItems items;
    const bool mpol = a.Typ.view() == "MPOL";
    for (int32_t k = 1; k <= 100; ++k) {
      // The kernels take the square of sinTheta/Lambda, not the value itself: k = 50 gives q = 0.5
      // and s2 = 0.25.
      const float q = 0.01f * float(k);
      const float s2 = q * q;
      // Starts at zero, so an unbound service produces a table of zeros rather than undefined
      // numbers.
      std::array<float, 2> f{};
      if (mpol) {
        // MPOL atoms go through the exponential-sum routine with their species number negated; the
        // other multipolar types use the multipole terms with c = 1.
        if (s.Expsum_Form_Factor) f = s.Expsum_Form_Factor(p, -Atom_Mag_Species(i, p), i, s2);
      } else if (s.Multipole_Terms_Entry) {
        f = s.Multipole_Terms_Entry(p, i, s2, 1.0f);
      }
      fio::add_item(items, f[0]);
    }
    fio::write_items(listing_out(), fio::format("(10f12.5)"), items);
  }
}

// Adapts a kernel that returns its two results through reference arguments to the array form the
// service table expects; the two trailing outputs are not requested.
std::array<float, 2> expsum_terms(int32_t p, int32_t n, int32_t i, float s2) {
  std::array<float, 2> f{};
  Expsum_Form_Factor(p, n, i, s2, f[0], f[1], nullptr, nullptr);
  return f;
}
// Along the first axis of the atom's local frame (c = 1).
std::array<float, 2> multipole_terms(int32_t p, int32_t i, float s2, float c) {
  std::array<float, 2> f{};
  Multipole_Terms_Entry(p, i, s2, {c, 0.0f, 0.0f}, f[0], f[1], nullptr, nullptr);
  return f;
}

// Builds a fresh table on each call. First use, the registered reset and
// reset_profile_setup_services all take it from here, so a new service has to be bound only in
// this function.
ProfileSetupServices default_services() {
  ProfileSetupServices s;
  s.Generate_Reflections = Generate_Reflections;
  s.Read_Reflection_File = Read_Reflection_File;
  s.Generate_Reflections_Int = [](int32_t m, int32_t ph, const float* ub, int32_t p) {
    Generate_Reflections_Int(m, ph, ub, p);
  };
  s.Read_Integrated_Intensities = Read_Integrated_Intensities;
  s.Read_Laue_Intensities = Read_Laue_Intensities;
  s.Write_Scattering_Tables = Write_Scattering_Tables;
  s.check_kernel_choice = check_kernel_choice;
  s.Cyl_Absorption_Coeffs = Cyl_Absorption_Coeffs;
  s.Expsum_Form_Factor = expsum_terms;
  s.Multipole_Terms_Entry = multipole_terms;
  return s;
}

}  // namespace

ProfileSetupServices& profile_setup_services() {
  // A function-local static is built on first use, so the table exists for whichever caller comes
  // first, during static initialisation too. The reference is mutable, and a replaced entry stays
  // until a reset.
  static ProfileSetupServices s = default_services();
  return s;
}

namespace {
const fio::Registered_State profile_setup_services_registration{"kv::profile_setup_services", fio::State_Scope::Program,
                                        [] { profile_setup_services() = default_services(); }};
}  // namespace

void reset_profile_setup_services() { profile_setup_services() = default_services(); }

// Narrows the pattern limits by excluded regions that cover an end, then fits the stored range
// inside. With limits 10 to 100 and regions 0 to 15 and 95 to 120, a range of 5 to 60 becomes 15
// to 60, and an unset one becomes 15 to 95.
void set_usable_range(int32_t p) {
  Pattern_Controls& c = pat(p);
  float tmin = c.Thmin, tmax = c.Thmax;
  const int32_t nex = std::min(c.Nex, IEXCL);
  if (nex > 0) {
    // Only the first region is tried at the low end and only the last at the high end, so the
    // regions must be stored in ascending order.
    if (c.Excl_Low(1) <= c.Thmin && c.Thmin < c.Excl_High(1)) tmin = c.Excl_High(1);
    if (c.Excl_Low(nex) < c.Thmax && c.Thmax <= c.Excl_High(nex)) tmax = c.Excl_Low(nex);
  }
  // A width under one hundredth of Thmax, zero and reversed ranges included, counts as not given
  // and is replaced by the full usable range.
  if (c.Range_High - c.Range_Low < 0.01f * c.Thmax) c.Range_Low = tmin, c.Range_High = tmax;
  if (c.Range_Low <= 0.0f || c.Range_Low < tmin) c.Range_Low = tmin;
  if (c.Range_High <= 0.0f || c.Range_High > tmax) c.Range_High = tmax;
}

int32_t phase_radiation_index(int32_t ph, int32_t p) {
  const int32_t jtyp = std::abs(php(ph, p).Jtyp);
  int32_t r = setup().Anom_Col(p);
  // Only integrated data with these Jtyp magnitudes choose the column by the phase's own
  // wavelength; other phases keep the pattern's column.
  if ((jtyp == 0 || jtyp == 2 || jtyp == 4) && std::abs(php(ph, p).Irf) == 4) {
    // The column of the integrated data's own wavelength; none below it (or no wavelength)
    // is the last column.
    const float lambda = php(ph, p).Lambda;
    r = lambda > 0.0f ? anomalous_column(lambda) : 5;
  }
  return std::min(r, 5);
}

void list_phase_reflections(int32_t ph, int32_t p) {
  const int32_t n = NREF(ph, p);
  // The phases of a pattern share one reflection list: with 40 rows before this phase and n = 25,
  // its rows are 41 to 65, and the heading is printed before row 61 only.
  const int32_t last = rows_before_phase(ph, p) + n;
  Refinement_Arrays& a = arrays();
  if (n <= 0) return;
  // Ls1 controls the printing alone; the weighting at the end is done with or without a listing.
  if (pat(p).Ls1 == 1) {
    const bool npr7 = php(ph, p).Npr == 7, vectors = kv::ph(ph).Nvk != 0;
    std::string_view head;
    if (npr7 && vectors)
      head = "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA ";
    else if (npr7)
      head = "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
    else if (vectors)
      head = "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta";
    else
      head = "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta";
    for (int32_t r = last - n + 1; r <= last; ++r) {
      // The header comes every 60 rows of the pattern's list, whatever phase starts where.
      if ((r - 1) % Listing_Block == 0) out7("(a/)", head);
      // One packed integer holds the indices and the wavelength code, which are unpacked
      // separately.
      const IrefsFields f = irefs_decode(a.IREFS(r, p));
      const int32_t code = irefs_wave(a.IREFS(r, p));
      const auto refs = [&](int32_t j) { return a.REFS(r, j, p); };
      if (npr7 && vectors)
        out7("(1x,2i4,3x,3i4,i5,i6,2f12.3,f14.4,3f8.3)", r, code, f.h, f.k, f.l, a.IHKL(r, p), a.MLT(r, p), refs(1),
             refs(2), refs(3), a.HALFL(r, p), a.HALFG(r, p), a.GAM(r, p));
      else if (npr7)
        out7("(1x,2i4,3x,3i4,i6,2f12.3,f14.4,3f8.3)", r, code, f.h, f.k, f.l, a.MLT(r, p), refs(1), refs(2), refs(3),
             a.HALFL(r, p), a.HALFG(r, p), a.GAM(r, p));
      else if (vectors)
        out7("(1x,2i4,3x,3i4,i6,i5,2f12.3,4f14.4)", r, code, f.h, f.k, f.l, a.IHKL(r, p), a.MLT(r, p), refs(1),
             refs(2), refs(3), refs(4), refs(5), refs(6));
      else
        out7("(1x,2i4,3x,3i4,i6,2f12.3,4f14.4)", r, code, f.h, f.k, f.l, a.MLT(r, p), refs(1), refs(2), refs(3),
             refs(4), refs(5), refs(6));
    }
  }
  // Comes after the listing, which therefore shows the factor without multiplicity: 2.5 with
  // multiplicity 8 is listed as 2.5 and stored as 20. The product is written in place, so a second
  // call on the same rows would weight them twice.
  for (int32_t r = last - n + 1; r <= last; ++r) a.REFS(r, 3, p) *= float(a.MLT(r, p));
}

void write_phase_scattering(int32_t ph, int32_t p) {
  if (php(ph, p).Contrib == 0) return;
  const Phase_Controls& f = kv::ph(ph);
  const int32_t jbt = std::abs(f.Jbt);
  // Phases with a Jbt magnitude of 3, or of 2 without atoms, get no scattering tables.
  if (jbt == 3 || (jbt == 2 && f.Nat == 0)) return;
  if (const auto& tables = profile_setup_services().Write_Scattering_Tables)
    tables(p, ph, f.Nat, std::abs(pat(p).Nsc), phase_radiation_index(ph, p), std::abs(php(ph, p).Jtyp));
}

// The order matters: the working widths and cell are set before the reflections are produced, and
// the listing comes last because it needs the finished rows and then alters their Lorentz factors.
void prepare_phase_pattern(int32_t ph, int32_t p) {
  if (php(ph, p).Contrib == 0) return;
  working_values(ph, p);
  reflection_source(ph, p);
  set_usable_range(p);
  write_phase_scattering(ph, p);
  initial_form_factors(ph, p);
  list_phase_reflections(ph, p);
}

}  // namespace kv
