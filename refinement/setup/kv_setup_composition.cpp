// The composition of a phase from its atoms: the occupation of the first site, the site
// occupations relative to it, the mass of the cell contents (ATZ, for the quantitative phase
// analysis), the chemical content, and the density; layered structures get their layer
// coordinate turned from angstroms into fractions of the cell edge first.
#include <cmath>
#include <cstdlib>
#include <string>

#include "murvlib/murv_scattering_tables.h"         // Get_Element_Weight
#include "refinement/control_file/kv_atom_lines.h"  // Species_Index_Is_One
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_atoms_detail.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr float Same_Site = 0.001f;
constexpr float Full_Occupation = 0.9999999f;  // 0.99999988 in single precision
constexpr float Given_Atz_Limit = 2.0f;
constexpr float Density_Factor = 1.66058f;     // g/cm3 per (atomic mass units / cubic angstrom)

// The occupation of the first site: atom 1's, or atoms 1 and 2 together when they share it.
float first_site_factor(int32_t first, int32_t nat) {
  const Vec<float, NATS>& s = setup().Site_Occ_Factor;
  float f = s(1);
  if (nat >= 2) {
    const int32_t a = first + 1, b = first + 2;
    const float d = std::fabs(xl(a, 1) - xl(b, 1)) + std::fabs(xl(a, 2) - xl(b, 2)) + std::fabs(xl(a, 3) - xl(b, 3));
    if (d < Same_Site) f = s(1) + s(2);
  }
  return f;
}

void occupation_lines(float mean, float f) {
  out7("(/a/a/a)", " => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
       "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
       "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)");
  if (mean < Full_Occupation) out7("(a)", "    The phase contains sites partially occupied");
  else if (mean >= 1.0f) out7("(a,f8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", f);
}

// Layered structures: the layer coordinate of every atom (of the group origins held by the
// first atom of each group in a rigid-body phase) divided by the cell edge.
void layer_coordinates_to_fractions(int32_t ph, int32_t first, int32_t nat) {
  Phase_Controls& f = kv::ph(ph);
  const int32_t k = f.Layer_Axis;
  if (k < 1 || k > 3) return;
  const float edge = php(ph, 1).Cell_Patt(k);
  const bool rigid = std::abs(f.Jbt) == 4;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    if (rigid && !Species_Index_Is_One(atom(a).Atom_Label.view())) continue;
    float& v = params().Atom_Values(a, rigid ? 11 + k : k);
    if (edge != 0.0f) v /= edge;
  }
  f.Run_Units_Set = true;
}

// The chemical symbol of an atom: from its type (after the "M" of a magnetic type, Icod 1), or
// its label (Icod 4); upper case, a second character that is not a letter blank.
std::string chemical_symbol(const Atom_Record& r) {
  std::string s(r.N_t == 1 ? r.Typ.view().substr(1, 2) : r.N_t == 4 ? r.Atom_Label.view().substr(0, 2)
                                                                       : r.Typ.view().substr(0, 2));
  s.resize(2, ' ');
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (s[1] < 'A' || s[1] > 'Z') s[1] = ' ';
  return s;
}

void content_lines(int32_t first, int32_t nat) {
  const Vec<float, NATS>& n = setup().Site_Occ_Factor;
  out7("(a)", " => The chemical content of the unit cell is: ");
  fio::OutItems items;
  for (int32_t i = 1; i <= nat; ++i) {
    fio::add_item(items, float(atom(first + i).Mult) * n(i));
    fio::add_item(items, " ");
    fio::add_item(items, atom(first + i).Typ.view());
    fio::add_item(items, i == nat ? "   " : " + ");
  }
  fio::write_items(listing_out(), fio::format("(20(5x,10(f8.4,a,a,a)/))"), items);
  out7("(a)", " => The normalized site occupation numbers in % are: ");
  items.clear();
  for (int32_t i = 1; i <= nat; ++i) {
    fio::add_item(items, 100.0f * n(i));
    fio::add_item(items, " ");
    fio::add_item(items, atom(first + i).Atom_Label.view());
    fio::add_item(items, i == nat ? "   " : " : ");
  }
  fio::write_items(listing_out(), fio::format("(20(10(5x,f8.4,a,a,a)/))"), items);
}

}  // namespace

void write_phase_composition(int32_t ph) {
  Phase_Controls& f = kv::ph(ph);
  Setup_State& u = setup();
  const int32_t first = atoms_before(ph);
  const int32_t nat = std::clamp(f.Nat, 0, NATS - first);
  // A phase without atoms has no composition: its first site stays fully occupied and ATZ as
  // it was read.
  if (nat == 0) {
    u.First_Site_Occ(ph) = 1.0f;
    return;
  }
  const float F = first_site_factor(first, nat);
  u.First_Site_Occ(ph) = F;
  float sum = 0;
  for (int32_t i = 1; i <= nat; ++i) sum += u.Site_Occ_Factor(i);
  occupation_lines(sum / float(nat), F);
  layer_coordinates_to_fractions(ph, first, nat);

  float S = 0;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    const Atom_Record& r = atom(a);
    const std::string symbol = chemical_symbol(r);
    const float g = (r.N_t == 4 && !type_starts(a, "MULT")) ? xl(a, 20) : 1.0f;
    // A first site of zero occupation leaves the occupations as they are (no division by 0).
    if (F != 0.0f) u.Site_Occ_Factor(i) /= F;
    float weight = 0;
    murv::Get_Element_Weight(symbol, weight);
    const float W = g * weight;
    S += float(r.Mult) * u.Site_Occ_Factor(i) * W;
    out7("(5a,f10.4)", "      -> Atom: ", r.Typ, ",  Chemical element: ", symbol, "  Atomic Mass: ", W);
  }
  const float computed = F * F * S;
  if (f.ATZ >= Given_Atz_Limit) {
    out7("(2(a,f14.2))", " => The given value of ATZ is", f.ATZ, " the program has calculated: ", computed);
    out7("(a)", "    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    f.ATZ = computed;
    out7("(a,f10.2)", " => The suggested value of ATZ is", f.ATZ);
    out7("(a)", "    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  content_lines(first, nat);
  const float V = f.Phase_Cell.Vol_cel;
  const float rho = V > 0.0f ? Density_Factor * S / V : 0.0f;
  out7("(a,f8.3,a)", " => The density (volumic mass) of the compound is: ", rho, " g/cm3");
  out8("(a,i2,a,f8.3,a)", " => The density (volumic mass) of phase", ph, " is: ", rho, " g/cm3");
}

}  // namespace kv
