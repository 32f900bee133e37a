// The magnetic form-factor species of a neutron phase with a magnetic structure: the <j0>
// coefficients of every magnetic ion (and <j2>, <j4> and the fourth table for the refinable
// MPOL form factor) added to the pattern's species list, with their listing; and the set-up
// check of what the magnetic kernels need of the atoms.
#include <string>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace kv {

namespace {

template <class... A>
void listing_fmt(std::string_view fmt, const A&... a) {
  if (fio::Unit* u = run_unit(Unit_Listing)) fio::write(u->out(), fmt, a...);
}

[[noreturn]] void refuse(const std::string& line, std::string_view box) {
  listing_line(line);
  Write_Message_Line(line);
  Stop_Warning_Box(box, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the program
}

// Row of the first magnetic table whose symbol is key (exact four characters), 0 when none.
int32_t j0_row(const fio::FStr<4>& key) {
  murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  if (!t.Magnetic_J0_Table.allocated()) murv::Fill_Magnetic_Form_Tables();
  for (int32_t r = 1; r <= t.Magnetic_J0_Table.extent(1); ++r)
    if (t.Magnetic_J0_Table(r).symbol.view() == key.view()) return r;
  return 0;
}

int32_t find_species(int32_t p, int32_t count, const fio::FStr<4>& key) {
  const SpeciesTable& s = model().Species;
  for (int32_t k = 1; k <= count; ++k)
    if (s.Sp_Name(k, p).view() == key.view()) return k;
  return 0;
}

void store_row(int32_t k, int32_t p, int32_t first, const murv::Magnetic_Form_Coeff& row) {
  for (int32_t c = 0; c < 7; ++c) model().Species.Sp_Coef(first + c, k, p) = row.coeff[std::size_t(c)];
}

void line_g(int32_t k, int32_t p, int32_t first, std::string_view label) {
  const SpeciesTable& s = model().Species;
  float v[7];
  for (int32_t c = 0; c < 7; ++c) v[c] = s.Sp_Coef(first + c, k, p);
  if (label.empty()) {
    listing_fmt("(1x,a4,1x,7f9.4)", s.Sp_Name(k, p), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  } else {
    listing_fmt("(1x,a4,1x,a6,7f9.4)", s.Sp_Name(k, p), label, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  }
}

// A new species of pattern p from row r of the first table (with the <j2>, <j4> and fourth
// table rows for an MPOL ion).
int32_t add_ion(int32_t p, int32_t r, bool mpol, int32_t& count) {
  const int32_t k = add_species(count);
  SpeciesTable& s = model().Species;
  murv::Scattering_Tables_State& t = murv::scattering_tables_state;
  for (int32_t j = 1; j <= N_FORM; ++j) s.Sp_Coef(j, k, p) = 0.0f;
  store_row(k, p, 1, t.Magnetic_J0_Table(r));
  if (mpol) {
    // Rows 1-95 of the <j2> and <j4> tables are the ions of rows 1-95 of the first; their
    // row 96 is the ion of row 117.
    const int32_t r24 = r <= 95 ? r : (r == 117 ? 96 : 0);
    if (r24 >= 1 && r24 <= t.Magnetic_J2_Table.extent(1)) store_row(k, p, 8, t.Magnetic_J2_Table(r24));
    if (r24 >= 1 && r24 <= t.Magnetic_J4_Table.extent(1)) store_row(k, p, 15, t.Magnetic_J4_Table(r24));
    if (r >= 58 && r <= 95 && r - 57 <= t.Magnetic_J6_Table.extent(1)) store_row(k, p, 22, t.Magnetic_J6_Table(r - 57));
  }
  s.Sp_Name(k, p) = t.Magnetic_J0_Table(r).symbol;
  s.Sp_Dfp(k, p) = s.Sp_Dfpp(k, p) = 0.0f;
  return k;
}

// The ion key of an MPOL atom from its label: "M", then the element and its charge digit.
fio::FStr<4> ion_key(const Atom_Record& a) {
  const std::string label(a.Atom_Label.view());
  std::string chem = label.substr(0, std::min<std::size_t>(2, label.size()));
  chem.resize(2, ' ');
  chem += "  ";
  std::string key = "M";
  if (chem[1] >= '0' && chem[1] <= '9') {
    key += chem.substr(0, 3);
  } else {
    std::string l3 = label.substr(0, std::min<std::size_t>(3, label.size()));
    l3.resize(3, ' ');
    key += l3;
  }
  return fio::FStr<4>(murv::u_case(key));
}

}  // namespace

void magnetic_species_tables(int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Iat0, int32_t Nsc_Abs, int32_t& Count) {
  (void)Iph;
  listing_line("");
  listing_line(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  listing_line("");
  SpeciesTable& s = model().Species;
  for (int32_t j = 1; j <= Nat; ++j) {
    const int32_t i = Iat0 + j;
    const Atom_Record& a = atom(i);
    Count = std::max(Count, Nsc_Abs);
    const fio::FStr<4> key = a.Typ;
    if (const int32_t k = find_species(Ipat, Count, key)) {
      Atom_Mag_Species(i, Ipat) = k;
      continue;
    }
    if (const int32_t r = j0_row(key)) {
      const int32_t k = add_ion(Ipat, r, false, Count);
      Atom_Mag_Species(i, Ipat) = k;
      line_g(k, Ipat, 1, "");
      continue;
    }
    const fio::FStr<4> mkey = ion_key(a);
    const int32_t m = form_model_position(key.view());
    if (m >= 10) continue;  // DIPO ... MULT: their own models
    bool placed = false;
    if (m == 9) {
      if (const int32_t k = find_species(Ipat, Count, mkey)) {
        Atom_Mag_Species(i, Ipat) = -k;
        listing_line(" => Spin component of the magnetic moment <j0> :");
        line_g(k, Ipat, 1, "");
        placed = true;
      } else if (const int32_t r = j0_row(mkey)) {
        const int32_t k = add_ion(Ipat, r, true, Count);
        Atom_Mag_Species(i, Ipat) = -k;
        listing_fmt("(1x,a4,1x,a)", "MPOL", "  Magnetic Form-factor of an user-supplied object");
        line_g(k, Ipat, 1, "<j0>: ");
        line_g(k, Ipat, 8, "<j2>: ");
        line_g(k, Ipat, 15, "<j4>: ");
        placed = true;
      }
    }
    if (!placed)
      refuse(" => Scattering coefficients NOT FOUND for *" + std::string(a.Typ.view()) + "*",
             " Some scattering coefficients NOT FOUND");
  }
  s.Sp_Count(Ipat) = Count;
}

void check_magnetic_models() {
  const int32_t nph = runc().Nph;
  int32_t iat0 = 0;
  for (int32_t n = 1; n <= nph; iat0 += ph(n).Nat, ++n) {
    const Phase_Controls& f = ph(n);
    const int32_t jbt = f.Jbt < 0 ? -f.Jbt : f.Jbt;
    const bool cone = jbt == 5;
    const bool moments = jbt == 1 || (jbt == 10 && (f.Nvk > 0 || f.MagMat >= 1)) || (jbt == 15 && f.MagMat > 0);
    if (!cone && !moments) continue;
    // The helix kernel keeps to the satellites of a +-10 phase; its fundamentals take the
    // moment or basis kernel, which need the same.
    const int32_t sets = f.Isy == -2 ? std::abs(f.MagMat) : f.MagMat;
    for (int32_t j = 1; j <= f.Nat; ++j) {
      const int32_t i = iat0 + j;
      const Atom_Record& a = atom(i);
      if (!cone && (a.N_t == 0 || a.N_t == 2)) continue;
      const std::string who = fio::line("(a,i2,2a)", " => Phase #", n, ", atom ", a.Atom_Label.trimmed());
      if (!cone && (a.Mag < 1 || a.Mag > sets))
        refuse(who + fio::line("(a,i3,a,i2)", ": magnetic matrix set Mag =", a.Mag, " outside 1 ..", sets),
               " Magnetic matrix set of an atom outside the phase's sets");
      for (int32_t p = 1; p <= dims().npatt; ++p) {
        if (php(n, p).Contrib == 0) continue;
        const int32_t jt = php(n, p).Jtyp < 0 ? -php(n, p).Jtyp : php(n, p).Jtyp;
        if (jt != 1 && jt != 3) continue;
        if (Atom_Mag_Species(i, p) < 1)
          refuse(who + fio::line("(a,i3,a,i2,a)", ": magnetic species", Atom_Mag_Species(i, p), " in pattern #", p,
                                 " (the magnetic kernels need the <j0> of a magnetic ion)"),
                 " Magnetic atom without a magnetic form factor");
      }
    }
  }
}

}  // namespace kv
