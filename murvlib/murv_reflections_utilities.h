// Reflections: the reflection records, operations on Miller indices (equality, equivalence,
// multiplicity, systematic absence, sin(theta)/lambda), the reciprocal asymmetric unit of each
// Laue class, reflection generation for powders and single crystals, the reflection
// conditions of centred lattices, glide planes and screw axes, and the printouts of the
// asymmetric unit and of reflection lists. The catalogue of condition texts lives in
// murvlib/tables/murv_reflections_utilities_conditions.cpp.
//
// Miller indices act as row vectors: the image of h under an operator with rotation R is h·R.
// Real triples are compared, and phases tested for integrality, within 0.0002.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "runtime/runtime.h"
#include "runtime/state_registry.h"

namespace murv {

// ==== Records ===========================================================================

// One reflection. This module fills h, mult and s and zeroes the rest.
struct Hkl_Reflection {
  Vec3i h{};           // Miller indices
  int32_t mult = 0;    // multiplicity
  float fobs = 0.0f;   // observed |F|
  float fcalc = 0.0f;  // calculated |F|
  float sfobs = 0.0f;  // standard deviation of fobs
  float s = 0.0f;      // sin(theta)/lambda, 1/angstrom
  float aux1 = 0.0f;
  float phase = 0.0f;  // phase of the calculated structure factor, degrees
  float a = 0.0f;      // real part of the calculated structure factor
  float b = 0.0f;      // imaginary part
  float aux2 = 0.0f;
  float aux3 = 0.0f;
};

// A counted list; ref(1..nref) is absent (not allocated) while the list is empty.
struct Hkl_Reflection_List {
  int32_t nref = 0;
  fio::Array<Hkl_Reflection, 1> ref;
};

// The short form written by the generators into arrays the caller owns.
struct Hkl_Reflect {
  Vec3i h{};
  int32_t mult = 0;
  float s = 0.0f;
};

// Index limits of the single-crystal generators: limits[i][0] .. limits[i][1] for component i.
using Hkl_Index_Limits = std::array<std::array<int32_t, 2>, 3>;

// ==== Module state ======================================================================

inline constexpr int32_t ref_cond_count = 58;

struct Reflections_Utilities_State {
  fio::ModuleError err_refl;                                 // the module's error state
  fio::FStr<120> asu_line;                                   // second line of write_asu
  std::array<fio::FStr<80>, ref_cond_count> ref_cond_text;   // the condition catalogue, rows 1..58 at [0..57]
  bool ref_cond_ready = false;                               // the catalogue was filled by a search
  void reset() { *this = Reflections_Utilities_State{}; }
};
inline Reflections_Utilities_State reflections_utilities_state;
inline const fio::Registered_State reflections_utilities_state_registration{"reflections_utilities_state", fio::State_Scope::Library, [] { reflections_utilities_state.reset(); }};
inline fio::ModuleError& err_refl = reflections_utilities_state.err_refl;

// Flag false, message blank.
void init_err_refl();

// ==== Index operations ==================================================================

bool hkl_equali(const Vec3i& h, const Vec3i& k);
bool hkl_equalr(const Vec3f& h, const Vec3f& k);
// k is an image h·R of h under a reduced operator (and its inversion partner when the group
// is centric at the origin), or with friedel the negative of one.
bool hkl_equivi(const Vec3i& h, const Vec3i& k, const Space_Group& group, std::optional<bool> friedel = std::nullopt);
bool hkl_equivr(const Vec3f& h, const Vec3f& k, const Space_Group& group, std::optional<bool> friedel = std::nullopt);
// Number of distinct images of h under the point group (with friedel: with their negatives).
int32_t hkl_multi(const Vec3i& h, const Space_Group& group, bool friedel);
int32_t hkl_multr(const Vec3f& h, const Space_Group& group, bool friedel);
// Systematically absent: some operator keeps h and gives it a non-integral phase h·t.
bool hkl_absenti(const Vec3i& h, const Space_Group& group);
bool hkl_absentr(const Vec3f& h, const Space_Group& group);
Vec3i hr_i(const Vec3i& h, const fio::Mat3i& r);
Vec3f hr_r(const Vec3f& h, const fio::Mat3i& r);
// Image k = h·R and its phase (phase - 360·h·t + 3600) mod 360, degrees.
void hkl_rpi(const Vec3i& h, float phase, const Sym_Op& op, Vec3i& k, float& phase_out);
void hkl_rpr(const Vec3f& h, float phase, const Sym_Op& op, Vec3f& k, float& phase_out);
// sin(theta)/lambda, 1/angstrom.
float hs_i(const Vec3i& h, const Crystal_Cell& cell);
float hs_r(const Vec3f& h, const Crystal_Cell& cell);
// Unit vector along the reciprocal vector h in the cell's Cartesian frame ((0,0,0) for h = 0).
Vec3f unit_cart_hkli(const Vec3i& h, const Crystal_Cell& cell);
Vec3f unit_cart_hklr(const Vec3f& h, const Crystal_Cell& cell);
// Estimated number of reflections up to smax (above smin) for a cell volume in cubic angstrom;
// with mult, divided by mult/2.
int32_t get_maxnumref(float smax, float volume, std::optional<float> smin = std::nullopt,
                      std::optional<int32_t> mult = std::nullopt);
// Releases the list's records; with n > 0 allocates n zeroed records.
void init_reflist(Hkl_Reflection_List& list, std::optional<int32_t> n = std::nullopt);

// ==== Reciprocal asymmetric unit ========================================================
// Each test returns the representative of h (h or -h) when it lies in the unit, else (0,0,0).

Vec3i asu_hkl(const Vec3i& h, const Space_Group& group);
// The image of h inside the unit.
Vec3i get_hequiv_asu(const Vec3i& h, const Space_Group& group);
Vec3i asu_hkl_triclinic(const Vec3i& h);
Vec3i asu_hkl_orthorhombic(const Vec3i& h);
// axis "a", "b" or "c" (blank or absent: "b").
Vec3i asu_hkl_monoclinic(const Vec3i& h, std::optional<std::string_view> axis = std::nullopt);
Vec3i asu_hkl_tetragonal(const Vec3i& h, std::string_view laue);   // "4/m", "4/mmm"
Vec3i asu_hkl_trigonal(const Vec3i& h, std::string_view laue);     // "-3", "-3m", "-31m"
Vec3i asu_hkl_hexagonal(const Vec3i& h, std::string_view laue);    // "6/m", "6/mmm"
Vec3i asu_hkl_cubic(const Vec3i& h, std::string_view laue);        // "m-3", "m-3m"
// Trigonal groups on rhombohedral axes (three-fold axis along [111]): "-3" or "-3m". The
// representative is the largest member of its class (first component most significant).
Vec3i asu_hkl_rhombohedral(const Vec3i& h, std::string_view laue);

// ==== Reflection generation =============================================================
// value1, value2: the sin(theta)/lambda limits in either order (code "r"/"R": d-spacings in
// angstrom). A full output array ends the generation: n is then its size, the first n
// reflections are kept and err_refl says so. friedel false in an acentric group: the Friedel
// mate -h of each reflection h of the unit follows it, with its own multiplicity, unless -h
// is an image of h, so that the multiplicities add up to every reflection of the shell.

void hkl_gen(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
             int32_t& n, std::span<Hkl_Reflect> reflex);
void hkl_uni_reflect(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
                     std::string_view code, int32_t& n, std::span<Hkl_Reflect> reflex,
                     std::optional<bool> no_order = std::nullopt);
void hkl_uni_reflection(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1,
                        float value2, std::string_view code, int32_t& n, std::span<Hkl_Reflection> reflex,
                        std::optional<bool> no_order = std::nullopt);
void hkl_uni_refllist(const Crystal_Cell& cell, const Space_Group& group, bool friedel, float value1, float value2,
                      std::string_view code, int32_t capacity, Hkl_Reflection_List& list,
                      std::optional<bool> no_order = std::nullopt);
// Every non-absent reflection of the index box between smin and smax. order: components from
// the fastest to the slowest loop (default 3, 2, 1: h slowest).
void hkl_gen_sxtal_reflection(const Crystal_Cell& cell, const Space_Group& group, float smin, float smax,
                              int32_t& n, std::span<Hkl_Reflect> reflex,
                              std::optional<Vec3i> order = std::nullopt,
                              std::optional<Hkl_Index_Limits> limits = std::nullopt);
void hkl_gen_sxtal_list(const Crystal_Cell& cell, const Space_Group& group, float smin, float smax, int32_t& n,
                        Hkl_Reflection_List& list, std::optional<Vec3i> order = std::nullopt,
                        std::optional<Hkl_Index_Limits> limits = std::nullopt);
// The distinct equivalents of h (room for 2·NumOps triples); mult their number.
void hkl_equiv_listi(const Vec3i& h, const Space_Group& group, bool friedel, int32_t& mult, std::span<Vec3i> list);
void hkl_equiv_listr(const Vec3f& h, const Space_Group& group, bool friedel, int32_t& mult, std::span<Vec3f> list);

// ==== Reflection conditions =============================================================

void init_ref_cond();
// The integral, zonal and serial reports on the unit.
void search_extinctions_iunit(const Space_Group& group, std::ostream& unit);
// The same reports as text lines (trailing blanks removed, cut or padded to the lines'
// width); n_lines the number of lines. Lines beyond the array are dropped and err_refl says so.
void search_extinctions_file(const Space_Group& group, int32_t& n_lines, std::span<const fio::CharSpan> lines);
// Each family alone; without a unit the tests run and nothing is written.
void integral_conditions(const Space_Group& group, std::ostream* unit = nullptr);
void glide_planes_conditions(const Space_Group& group, std::ostream* unit = nullptr);
void screw_axis_conditions(const Space_Group& group, std::ostream* unit = nullptr);

// ==== Printouts (standard output without a unit) ========================================

// Two lines describing the asymmetric unit; a group numbered outside 1..230 whose Laue class
// is unknown sets err_refl (" SpaceGroup Laue Wrong") and writes nothing.
void write_asu(const Space_Group& group, std::ostream* unit = nullptr);
// The list with its structure factors, its size and its extreme indices; mode "NUC..." (or
// "nuc...") gives the neutron title.
void write_reflist_info(const Hkl_Reflection_List& list, std::ostream* unit = nullptr,
                        std::optional<std::string_view> mode = std::nullopt);

}  // namespace murv
