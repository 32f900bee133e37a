// The built-in scattering tables: chemical elements (weights, radii, oxidation states with
// ionic radii, neutron scattering lengths and cross-sections), X-ray anomalous-dispersion
// corrections at five anode lines, the magnetic <j0>, <j2>, <j4>, <j6> form-factor
// coefficients and the X-ray form-factor coefficients, with their fill and release routines
// and the element lookups. The rows live in tables/murv_scattering_tables_*.cpp, written by
// tools/gen_scattering_tables.py.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/array.h"
#include "runtime/fstr.h"

namespace murv {

// ---- Row types --------------------------------------------------------------------------------

// One chemical element (or special species). Reals in single precision; zeros stand for
// values the table does not give.
struct Element_Info {
  fio::FStr<2> symbol;   // upper case, blank second character for one-letter symbols ("H ", "FE")
  fio::FStr<12> name;    // English name, blank-padded; blank in rows KU and HA
  int32_t z = 0;         // atomic number
  float atomic_weight = 0;    // g/mol
  float covalent_radius = 0;  // A
  float vdw_radius = 0;       // A
  float atomic_volume = 0;    // cm^3/mol
  std::array<int32_t, 5> oxidation_states{};  // in the table's order, filled slots first
  std::array<float, 5> ionic_radii{};         // A, of the oxidation state in the same slot
  float b_coherent = 0;        // bound coherent scattering length, 1e-12 cm
  float sigma_incoherent = 0;  // barn
  float sigma_absorption = 0;  // barn
  bool operator==(const Element_Info&) const = default;
};

// f' and f'' (electrons) at the Cr, Fe, Cu, Mo and Ag K-alpha1 wavelengths (columns 1 to 5).
struct Anomalous_Coeff {
  fio::FStr<2> symbol;  // lower case ("h ", "fe")
  std::array<float, 5> f_prime{};
  std::array<float, 5> f_double_prime{};
  bool operator==(const Anomalous_Coeff&) const = default;
};

struct Xray_Wavelength_Entry {
  fio::FStr<2> symbol;  // anode element, upper case
  float k_alpha1 = 0, k_alpha2 = 0;  // A
};

// A, a, B, b, C, c, D: <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D, and
// <jl>(s) = s^2 (the same sum) for l = 2, 4, 6, with s = sin(theta)/lambda in 1/A.
struct Magnetic_Form_Coeff {
  fio::FStr<4> symbol;  // ion key, upper case ("MFE3", "FE3 ", "JHO2")
  std::array<float, 7> coeff{};
  bool operator==(const Magnetic_Form_Coeff&) const = default;
};

// f(s) = sum a_i exp(-b_i s^2) + c.
struct Xray_Form_Coeff {
  fio::FStr<4> symbol;  // lower case, with the charge for ions ("fe+3", "cv", "o-2")
  int32_t Z = 0;        // atomic number of the element
  std::array<float, 4> a{};
  std::array<float, 4> b{};  // A^2
  float c = 0;
  bool operator==(const Xray_Form_Coeff&) const = default;
};

// ---- Module state -------------------------------------------------------------------------------

// The tables, indices from 1, allocated only while filled.
struct Scattering_Tables_State {
  fio::Array<Element_Info, 1> Element_Table;           // 108 rows
  fio::Array<Anomalous_Coeff, 1> Anomalous_Table;      // 98 rows
  fio::Array<Magnetic_Form_Coeff, 1> Magnetic_J0_Table;  // 117 rows
  fio::Array<Magnetic_Form_Coeff, 1> Magnetic_J2_Table;  // 96 rows
  fio::Array<Magnetic_Form_Coeff, 1> Magnetic_J4_Table;  // 96 rows
  fio::Array<Magnetic_Form_Coeff, 1> Magnetic_J6_Table;  // 38 rows
  fio::Array<Xray_Form_Coeff, 1> Xray_Form_Table;        // 214 rows
  // Releases every table (the state at program start).
  void reset();
};
extern Scattering_Tables_State scattering_tables_state;

// The K-alpha1 and K-alpha2 lines of seven anodes; row k is Xray_Wavelengths[k - 1], rows 1
// to 5 being the columns of Anomalous_Table. Constant, never filled or released.
inline constexpr std::array<Xray_Wavelength_Entry, 7> Xray_Wavelengths{{
    {"CR", 2.28988f, 2.29428f},
    {"FE", 1.93631f, 1.94043f},
    {"CU", 1.54059f, 1.54431f},
    {"MO", 0.70932f, 0.71360f},
    {"AG", 0.55942f, 0.56380f},
    {"CO", 1.78919f, 1.79321f},
    {"NI", 1.65805f, 1.66199f},
}};

// ---- Fill and release ---------------------------------------------------------------------------

// Each fill allocates its table(s) when not allocated and always rewrites every row with the
// built-in values; each release deallocates what is allocated and ignores the rest.
void Fill_Element_Table();
void Fill_Anomalous_Table();
void Fill_Magnetic_Form_Tables();
void Fill_Xray_Form_Table();
void Free_Element_Table();
void Free_Anomalous_Table();
void Free_Magnetic_Form_Tables();
void Free_Xray_Form_Table();

// ---- Element lookups ----------------------------------------------------------------------------

// Each uses the first two characters of symbol (blank-padded, upper-cased), fills the element
// table when it is not allocated and sets its result to the default first: weight 0, covalent
// radius 1.4, scattering length 0, ionic radius 0. All but the weight read a second character
// outside A to Z as a blank ('O1' is oxygen there, but finds no weight).
void Get_Element_Weight(std::string_view symbol, float& weight);
void Get_Element_Cov_Radius(std::string_view symbol, float& radius);
void Get_Element_Scatt_Length(std::string_view symbol, float& b);
void Get_Element_Ionic_Radius(std::string_view symbol, int32_t valence, float& radius);

// The chemical symbol that begins an atom label: the first two characters after leading
// blanks, a second character among "1234567890+-." turned to a blank, the first upper case
// and the second lower case ('fe3+' -> 'Fe', 'O1' -> 'O ', 'CA1' -> 'Ca'), cut or padded to
// symbol's length. With z, also the atomic number of the row whose symbol matches; z keeps
// its value when no row does.
void Get_Chem_Symbol(std::string_view label, fio::CharSpan symbol, int32_t* z = nullptr);

// ---- Built-in rows (tables/murv_scattering_tables_*.cpp) ----------------------------------------

namespace scattering_rows {
extern const std::array<Element_Info, 108> element_rows;
extern const std::array<Anomalous_Coeff, 98> anomalous_rows;
extern const std::array<Magnetic_Form_Coeff, 117> magnetic_j0_rows;
extern const std::array<Magnetic_Form_Coeff, 96> magnetic_j2_rows;
extern const std::array<Magnetic_Form_Coeff, 96> magnetic_j4_rows;
extern const std::array<Magnetic_Form_Coeff, 38> magnetic_j6_rows;
extern const std::array<Xray_Form_Coeff, 214> xray_rows;
}  // namespace scattering_rows

}  // namespace murv
