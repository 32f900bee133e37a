// The species list of each pattern (and the kernel state that holds each atom's species): for every atom of every phase the species whose
// scattering factor it uses in that pattern, taken from the user species of the control file
// or from the built-in element, X-ray and anomalous-dispersion tables, with its listing.
#include <algorithm>
#include <string>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

template <class... A>
void listing_fmt(std::string_view fmt, const A&... a) {
  if (fio::Unit* u = run_unit(Unit_Listing)) fio::write(u->out(), fmt, a...);
}

// A text as the 4 characters of a key (cut or blank-padded).
fio::FStr<4> key4(std::string_view s) { return fio::FStr<4>(s.substr(0, std::min<std::size_t>(4, s.size()))); }

// The type of an atom of a magnetic phase read as its element: the characters 2 and 3 of the
// type and two blanks, a digit in the second place blanked ("MFE3" -> "FE  ", "MV3 " -> "V   ").
fio::FStr<4> magnetic_type_element(const fio::FStr<4>& key) {
  fio::FStr<4> k;
  k[0] = key[1];
  k[1] = key[2];
  if (k[1] >= '0' && k[1] <= '9') k[1] = ' ';
  return k;
}

bool magnetic_type_rule(int32_t jbt, int32_t n_t) {
  const int32_t j = jbt < 0 ? -jbt : jbt;
  return (j == 10 || j == 15) && (n_t == 1 || n_t == 3);
}

// First k in 1..count whose name is key (four exact characters), 0 when none.
int32_t find_species(int32_t p, int32_t count, const fio::FStr<4>& key) {
  const SpeciesTable& s = model().Species;
  for (int32_t k = 1; k <= count; ++k)
    if (s.Sp_Name(k, p).view() == key.view()) return k;
  return 0;
}

const murv::Element_Info* find_element(std::string_view sym2) {
  murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  if (!t.Element_Table.allocated()) murv::Fill_Element_Table();
  for (int32_t r = 1; r <= t.Element_Table.extent(1); ++r)
    if (t.Element_Table(r).symbol.view() == sym2) return &t.Element_Table(r);
  return nullptr;
}

const murv::Xray_Form_Coeff* find_xray(const fio::FStr<4>& key) {
  murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  if (!t.Xray_Form_Table.allocated()) murv::Fill_Xray_Form_Table();
  for (int32_t r = 1; r <= t.Xray_Form_Table.extent(1); ++r)
    if (t.Xray_Form_Table(r).symbol.view() == key.view()) return &t.Xray_Form_Table(r);
  return nullptr;
}

// f' and f'' of atomic number z at column col (1..5) of the anomalous table; 0 and 0 for a
// column 0 (no wavelength) or an element beyond the table's last element.
void anomalous_terms(int32_t z, int32_t col, float& fp, float& fpp) {
  fp = fpp = 0.0f;
  murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  if (!t.Anomalous_Table.allocated()) murv::Fill_Anomalous_Table();
  // The table's rows run by atomic number up to berkelium; its last row is no element.
  constexpr int32_t last_element = 97;
  if (col < 1 || col > 5 || z < 1 || z > last_element || z > t.Anomalous_Table.extent(1)) return;
  fp = t.Anomalous_Table(z).f_prime[std::size_t(col - 1)];
  fpp = t.Anomalous_Table(z).f_double_prime[std::size_t(col - 1)];
}

// Coefficient slots 1-11 of species k from an X-ray row: a1 b1 ... a4 b4 c, f(0), Z.
void store_xray_coefficients(int32_t k, int32_t p, const murv::Xray_Form_Coeff& row) {
  fio::Array<float, 3>& c = model().Species.Sp_Coef;
  float f0 = 0.0f;
  for (int32_t i = 0; i < 4; ++i) {
    c(2 * i + 1, k, p) = row.a[std::size_t(i)];
    c(2 * i + 2, k, p) = row.b[std::size_t(i)];
  }
  c(9, k, p) = row.c;
  f0 = row.a[0] + row.a[1] + row.a[2] + row.a[3] + row.c;
  c(10, k, p) = f0;
  c(11, k, p) = float(row.Z);
}

void clear_coefficients(int32_t k, int32_t p) {
  for (int32_t j = 1; j <= N_FORM; ++j) model().Species.Sp_Coef(j, k, p) = 0.0f;
}

// Line L4: the name in upper case and the 13 values (f' and f'' printed 0 for electrons).
void line_l4(std::string_view name, int32_t k, int32_t p, bool electrons) {
  const SpeciesTable& s = model().Species;
  std::array<float, 13> v{};
  for (int32_t j = 1; j <= 11; ++j) v[std::size_t(j - 1)] = s.Sp_Coef(j, k, p);
  v[11] = electrons ? 0.0f : s.Sp_Dfp(k, p);
  v[12] = electrons ? 0.0f : s.Sp_Dfpp(k, p);
  listing_fmt("(1x,a4,1x,13f9.4)", murv::u_case(name), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
              v[10], v[11], v[12]);
}

[[noreturn]] void stop_not_found(std::string_view head, std::string_view key, std::string_view box) {
  const std::string line = std::string(head) + "*" + std::string(key) + "*";
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(box, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

[[noreturn]] void stop_length_not_found(const fio::FStr<4>& key) {
  stop_not_found(" => scattering length NOT FOUND for ", key.view(), " Some scattering length NOT FOUND");
}
[[noreturn]] void stop_coefficients_not_found(std::string_view name) {
  stop_not_found(" => Scattering coefficients NOT FOUND for ", name, " Some scattering coefficients NOT FOUND");
}

// ---- the two branches ---------------------------------------------------------------------------

void neutron_atom(int32_t p, int32_t i, int32_t jbt, int32_t& count) {
  SpeciesTable& s = model().Species;
  const Atom_Record& a = atom(i);
  fio::FStr<4> key = a.Typ;
  if (magnetic_type_rule(jbt, a.N_t)) key = magnetic_type_element(key);
  if (const int32_t k = find_species(p, count, key)) {
    Atom_Species(i, p) = k;
    return;
  }
  // A form-factor model keyword is an object even when its first letters name an element
  // ("PARA" is no protactinium).
  const int32_t m = form_model_position(a.Typ.view());
  const std::string up = murv::u_case(key.view());
  const murv::Element_Info* element = m == 0 ? find_element(std::string_view(up).substr(0, 2)) : nullptr;
  if (const murv::Element_Info* e = element) {
    const int32_t k = add_species(count);
    Atom_Species(i, p) = k;
    s.Sp_Dfp(k, p) = e->b_coherent;
    s.Sp_Name(k, p) = key;
    listing_fmt("(1x,a4,1x,f8.4)", key.view(), s.Sp_Dfp(k, p));
    return;
  }
  // Not an element: an object or a magnetic model built on the element of its label.
  fio::FStr<4> chem;
  chem[0] = a.Atom_Label[0];
  chem[1] = a.Atom_Label[1];
  if (chem[1] >= '0' && chem[1] <= '9') chem[1] = ' ';
  chem = murv::u_case(chem.view());
  if (m == 0) stop_length_not_found(key);
  const bool object = m <= 8;
  auto line_l2 = [&] {
    listing_fmt("(1x,a6,3x,a4,1x,a)", a.Atom_Label.view(), a.Typ.view(),
                object ? "  Form-factor of an user-supplied object" : "  User-supplied Refinable Magnetic Form-factor  ");
  };
  auto line_l3 = [&](int32_t k) {
    listing_fmt("(a,a4,1x,f9.4)",
                object ? " => Fermi length of the Chemical Species of the object: " : " => Associated Fermi length: ",
                chem.view(), s.Sp_Dfp(k, p));
  };
  if (const int32_t k = find_species(p, count, chem)) {
    Atom_Species(i, p) = -k;
    line_l2();
    line_l3(k);
    return;
  }
  const int32_t k = add_species(count);
  clear_coefficients(k, p);
  s.Sp_Dfpp(k, p) = 0.0f;
  const murv::Element_Info* e = find_element(chem.view().substr(0, 2));
  if (e) {
    s.Sp_Dfp(k, p) = e->b_coherent;
    s.Sp_Name(k, p) = std::string(e->symbol.view()) + "  ";
  } else {
    // No element of that symbol: the entry keeps the label's letters as its name, so the next
    // object of the same letters shares it, with length 0.
    s.Sp_Dfp(k, p) = 0.0f;
    s.Sp_Name(k, p) = chem;
  }
  Atom_Species(i, p) = -k;
  line_l2();
  if (e) line_l3(k);
}

void xray_atom(int32_t p, int32_t i, int32_t jbt, int32_t anom_col, bool electrons, int32_t& count) {
  SpeciesTable& s = model().Species;
  const Atom_Record& a = atom(i);
  fio::FStr<4> key(murv::l_case(a.Typ.view()));
  if (magnetic_type_rule(jbt, a.N_t)) key = magnetic_type_element(key);
  if (const int32_t k = find_species(p, count, key)) {
    Atom_Species(i, p) = k;
    return;
  }
  if (const murv::Xray_Form_Coeff* row = find_xray(key)) {
    const int32_t k = add_species(count);
    Atom_Species(i, p) = k;
    store_xray_coefficients(k, p, *row);
    s.Sp_Name(k, p) = row->symbol;
    float fp = 0, fpp = 0;
    if (!electrons) anomalous_terms(row->Z, anom_col, fp, fpp);
    s.Sp_Dfp(k, p) = fp;
    s.Sp_Dfpp(k, p) = fpp;
    line_l4(s.Sp_Name(k, p).view(), k, p, electrons);
    return;
  }
  const int32_t m = form_model_position(a.Typ.view(), 8);
  if (m == 0) stop_coefficients_not_found(a.Typ.view());
  fio::FStr<4> chem;
  chem[0] = a.Atom_Label[0];
  chem[1] = a.Atom_Label[1];
  chem = murv::l_case(chem.view());
  auto line_l5 = [&] { listing_fmt("(1x,a4,1x,a)", a.Typ.view(), "  Form-factor of an user-supplied object"); };
  auto line_l6 = [] { listing_line(" => X-ray chemical Species form-factor associated to the object:"); };
  if (const int32_t k = find_species(p, count, chem)) {
    Atom_Species(i, p) = -k;
    line_l5();
    line_l6();
    line_l4(chem.view(), k, p, electrons);
    return;
  }
  const int32_t k = add_species(count);
  clear_coefficients(k, p);
  s.Sp_Dfp(k, p) = 1.0f;
  s.Sp_Dfpp(k, p) = 0.0f;
  const murv::Xray_Form_Coeff* row = find_xray(chem);
  if (row) {
    store_xray_coefficients(k, p, *row);
    s.Sp_Name(k, p) = row->symbol;
    float fp = 0, fpp = 0;
    anomalous_terms(row->Z, anom_col, fp, fpp);
    s.Sp_Dfp(k, p) = fp;
    s.Sp_Dfpp(k, p) = fpp;
  } else {
    s.Sp_Name(k, p) = chem;  // as for neutrons: later objects of these letters share it
  }
  Atom_Species(i, p) = -k;
  line_l5();
  if (row) {
    line_l6();
    line_l4(chem.view(), k, p, electrons);
  }
}

SpeciesServices built_in_species_services() {
  SpeciesServices s;
  s.Magnetic_Form_Factors = &magnetic_species_tables;
  return s;
}
SpeciesServices& default_species_services() {
  static SpeciesServices s = built_in_species_services();
  return s;
}

const fio::Registered_State registration{"kv::species_services", fio::State_Scope::Program,
                                         [] { species_services() = built_in_species_services(); }};

}  // namespace

SpeciesServices& species_services() { return default_species_services(); }

int32_t form_model_position(std::string_view typ, int32_t last) {
  const fio::FStr<4> t = key4(typ);
  for (int32_t m = 1; m <= last && m <= int32_t(Form_Model_Keys.size()); ++m)
    if (t.view() == Form_Model_Keys[std::size_t(m - 1)]) return m;
  return 0;
}

int32_t anomalous_column(float lambda) {
  if (!(lambda > 0.0f)) return 0;
  constexpr std::array<float, 4> lines{2.28962f, 1.93597f, 1.54051f, 0.70926f};
  for (std::size_t c = 0; c < lines.size(); ++c)
    if (lines[c] < lambda + 0.1f) return int32_t(c + 1);
  return 5;
}

int32_t add_species(int32_t& count) {
  if (count >= N_SPE) {
    Write_Message_Line(fio::line("(a,i2)", " => Maximum number of chemical species: ", N_SPE));
    Stop_Warning_Box(" Too many chemical species", 1);
    throw fio::ProgramStop("", 1);  // not reached
  }
  return ++count;
}

void Write_Scattering_Tables(int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Nsc_Abs, int32_t Anom_Col,
                             int32_t Jtyp_Abs) {
  int32_t iat0 = 0;
  for (int32_t k = 1; k < Iph; ++k) iat0 += ph(k).Nat;
  SpeciesTable& s = model().Species;
  int32_t count = Iph == 1 ? 0 : s.Sp_Count(Ipat);
  const int32_t jbt = ph(Iph).Jbt;
  const int32_t ajbt = jbt < 0 ? -jbt : jbt;
  listing_line(" => Scattering coefficients from internal table");
  listing_line("");
  auto magnetic = [&] {
    s.Sp_Count(Ipat) = count;
    if (MagneticSpeciesSection section = species_services().Magnetic_Form_Factors)
      section(Ipat, Iph, Nat, iat0, Nsc_Abs, count);
    s.Sp_Count(Ipat) = count;
  };

  if (Jtyp_Abs == 1 || Jtyp_Abs == 3) {
    if (ajbt == 1 || ajbt == 5) return magnetic();
    listing_line(" => Scattering lengths:");
    listing_line("");
    for (int32_t j = 1; j <= Nat; ++j) {
      count = std::max(count, Nsc_Abs);
      neutron_atom(Ipat, iat0 + j, jbt, count);
    }
    s.Sp_Count(Ipat) = count;
    if (ajbt == 10 || ajbt == 15) magnetic();
    return;
  }

  const bool electrons = Jtyp_Abs == 4;
  // A pattern the set-up gave no column (a job other than 0, 2, +-4) takes it from its own
  // first wavelength; with none, its species get f' = f'' = 0.
  const int32_t col = Anom_Col >= 1 ? std::min(Anom_Col, 5) : anomalous_column(pat(Ipat).Lambda_Pair(1));
  listing_line("");
  listing_line(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  listing_line("");
  if (electrons) {
    listing_line("    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
    listing_line("    for calculating Electron Diffraction Scattering Factors.");
    listing_line("    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
    listing_line("");
  }
  for (int32_t j = 1; j <= Nat; ++j) {
    count = std::max(count, Nsc_Abs);
    xray_atom(Ipat, iat0 + j, jbt, col, electrons, count);
  }
  s.Sp_Count(Ipat) = count;
}

void Check_Xray_Coefficients(int32_t k, int32_t Ipat) {
  SpeciesTable& s = model().Species;
  const fio::FStr<4> key(murv::l_case(s.Sp_Name(k, Ipat).view()));
  const murv::Xray_Form_Coeff* row = find_xray(key);
  if (!row) stop_coefficients_not_found(s.Sp_Name(k, Ipat).view());
  store_xray_coefficients(k, Ipat, *row);
  s.Sp_Name(k, Ipat) = key;
}

}  // namespace kv
