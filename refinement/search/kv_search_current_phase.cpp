// The current-phase files of the global searches: for every kept solution n (at most 9), the
// job code with ".so" and n holds every phase of the run as the phase block of a control file,
// with the atom values of that solution, so a solution can be pasted into a control file.
// The files are written from the last solution down to the first, so the model ends with
// solution 1's atom values. Each file is written whole or not at all.
#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace kv {

namespace {

// sign(m) (10 p + |m|), + when m is 0.
float codeword(int32_t i, int32_t k) {
  // The parameter number fills the tens and above, the multiplier the units and decimals, and the
  // multiplier's sign goes to the whole: parameter 12 with multiplier -0.5 gives -(120 + 0.5) =
  // -120.50.
  const float m = params().Atom_Codes(i, k);
  const float v = 10.0f * float(params().Atom_Numbers(i, k)) + std::abs(m);
  return m < 0.0f ? -v : v;
}
float place(int32_t i, int32_t k) { return params().Atom_Values(i, k); }
// The function pointer picks values or codewords, so one format can take a run of places first as
// values and then as codes. The list is empty when from is above to.
std::vector<float> places(int32_t i, int32_t from, int32_t to, float (*f)(int32_t, int32_t)) {
  std::vector<float> v;
  for (int32_t k = from; k <= to; ++k) v.push_back(f(i, k));
  return v;
}

// Collects the text of all phases in memory. The output file is opened only after the last phase
// is done, so nothing here touches the disk.
class Text {
 public:
  template <class... A>
  void put(std::string_view fmt, const A&... a) {
    fio::write(os_, fmt, a...);
  }
  void line(std::string_view s) { os_ << s << '\n'; }
  std::string str() const { return os_.str(); }

 private:
  std::ostringstream os_;
};

std::string full(const auto& fstr) { return std::string(fstr.view()); }

// Each MAGDOM command line (any case, with a ":") takes the next domain's populations and
// codewords after its first ":", in the model too.
void rewrite_magdom(Phase_Controls& f) {
  // A set number outside 1..N_DOMAIN_SETS leaves the command lines as they are, and guards the
  // lookup on the next line.
  if (f.Mag_Dom_Set < 1 || f.Mag_Dom_Set > N_DOMAIN_SETS) return;
  const Magnetic_Domain_Set& s = model().Domain_Sets(f.Mag_Dom_Set);
  // Packs parameter number and multiplier the same way as codeword(), but from the domain set
  // instead of the atom arrays.
  auto cw = [&](int32_t member, int32_t d) {
    const float m = s.Dom_Code(member, d);
    const float v = 10.0f * float(s.Dom_Par(member, d)) + std::abs(m);
    return m < 0.0f ? -v : v;
  };
  int32_t d = 0;
  for (int32_t c = 1; c <= f.N_Commands; ++c) {
    std::string text = full(f.Commands_Text(c));
    std::string upper = text;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    const auto colon = text.find(':');
    if (upper.find("MAGDOM") == std::string::npos || colon == std::string::npos) continue;
    // Counted before the range test, so the d-th matching line belongs to domain d, and matching
    // lines beyond the last domain keep their text.
    ++d;
    if (d > std::min(s.Num_Dom, N_DOMAINS)) continue;
    const std::string values = s.Chiral_Dom ? fio::line("(2f10.5,2f8.2)", s.Dom_Pop(1, d), s.Dom_Pop(2, d), cw(1, d), cw(2, d))
                                            : fio::line("(f10.5,f8.2)", s.Dom_Pop(1, d), cw(1, d));
    // Everything after the first ":" is replaced and the part before it survives. That makes a
    // second pass over the same line harmless, which matters because the caller runs this once per
    // solution.
    text = text.substr(0, colon + 1) + values;
    f.Commands_Text(c) = text;
  }
}

// Isy picks the form: 0 writes at most the time reversal list, a negative value repeats the stored
// symmetry lines as text, and a positive value writes the operators as numbers.
void symmetry_block(Text& t, const Phase_Controls& f, int32_t h) {
  const int32_t jbt = std::abs(f.Jbt);
  if (f.Isy == 0) {
    if (jbt == 10 && f.MAG_SYMMETRY_FLAG == 1) {
      t.line("! Time Reversal Operations on Crystal Space Group");
      std::vector<int32_t> tr;
      // When Cen is not 1 the list has one entry more than Nsym: 4 operators with Cen = 2 give 5
      // entries. The second bound keeps the index within N_EQ + 1.
      for (int32_t i = 1; i <= f.Nsym + (f.Cen != 1 ? 1 : 0) && i <= N_EQ + 1; ++i) tr.push_back(f.Time_Rev(i));
      t.put("(24i3)", tr);
    }
    return;
  }
  t.line("!Nsym Cen Laue MagMat");
  t.put("(4i4)", f.Nsym, f.Cen, codes().Laue(h), f.MagMat);
  if (f.Isy < 0) {
    for (int32_t i = 1; i <= f.N_Sym_Lines; ++i) t.line(f.Sym_Text(i).trimmed());
    t.line("!");
    return;
  }
  if (f.Nsym == 0) return;
  t.line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
  if (f.MagMat != 0) t.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  // Bounded by the operator list as well as by Nsym, so a count larger than the list cannot index
  // past its end.
  for (int32_t i = 1; i <= std::min<int32_t>(f.Nsym, int32_t(g.ops.size())); ++i) {
    const murv::Sym_Op& op = g.ops[std::size_t(i - 1)];
    fio::OutItems items;
    // Each row contributes three integers and then its translation, the order the format
    // 3(3i4,f12.6) expects.
    for (int32_t r = 1; r <= 3; ++r) {
      for (int32_t c = 1; c <= 3; ++c) fio::add_item(items, op.rotation(r, c));
      fio::add_item(items, op.translation[std::size_t(r - 1)]);
    }
    t.put("(3(3i4,f12.6))", items);
    // The magnetic matrices directly follow the operator they belong to. jbt is the absolute value
    // here, so negative job types get them too, and operators past N_EQ get none.
    if ((jbt == 1 || jbt == 5 || jbt == 10) && f.MagMat > 0 && i <= N_EQ)
      for (int32_t m = 1; m <= std::min(f.MagMat, NMAGM); ++m) {
        // The code is a signed, 1-based index into the reference rotations: -5 takes entry 4 of
        // the table with every element negated. A code of 0 or beyond 36 in size writes nine
        // zeros.
        const int32_t code = f.Mag_Rot_Code(m, i);
        const int32_t sign = code < 0 ? -1 : 1;
        fio::OutItems row;
        for (int32_t r = 1; r <= 3; ++r)
          for (int32_t c = 1; c <= 3; ++c) {
            const int32_t k = std::abs(code);
            fio::add_item(row, k >= 1 && k <= 36 ? sign * murv::Reference_Rotations[std::size_t(k - 1)](r, c) : 0);
          }
        fio::add_item(row, f.Mag_Phase(m, i));
        t.put("(9i4,f12.6)", row);
      }
  }
}

// Jbt selects one of four record layouts: 0, +-4, +-10, and a common one for the rest. first_atom
// counts the atoms of the earlier phases, so with 3 before and Nat = 2 the records cover atoms 4
// and 5.
void atom_records(Text& t, const Phase_Controls& f, int32_t h, int32_t first_atom) {
  const int32_t jbt = f.Jbt;
  const int32_t first = first_atom + 1, last = first_atom + f.Nat;
  if (jbt == 0) {
    t.line("!Atom   Typ       X        Y        Z     Biso      Occ     In Fin N_t  /Codes");
    if (codes().Aniso_Class(h) != 0) t.line("!      beta11   beta22   beta33   beta12   beta13   beta23  /Codes");
    for (int32_t i = first; i <= last; ++i) {
      const Atom_Record& a = atom(i);
      t.put("(a,1x,a,2x,5f9.5,3i4/13x,5f9.2)", full(a.Atom_Label), full(a.Typ), places(i, 1, 5, place), a.In, a.Fin,
            a.N_t, places(i, 1, 5, codeword));
      // The size of N_t decides which extra lines follow: 2 adds places 13-18, 4 adds places 19-32
      // in two groups of seven, and 5 adds those and then places 13-18.
      const int32_t nt = std::abs(a.N_t);
      if (nt == 2) t.put("(4x,6f9.5,/,4x,6f9.2)", places(i, 13, 18, place), places(i, 13, 18, codeword));
      if (nt == 4 || nt == 5) {
        t.line("! Form-factor refinable parameters");
        t.put("(4x,7f9.5,/,4x,7f9.2)", places(i, 19, 25, place), places(i, 19, 25, codeword));
        t.put("(4x,7f9.5,/,4x,7f9.2)", places(i, 26, 32, place), places(i, 26, 32, codeword));
        if (nt == 5) t.put("(4x,6f9.5,/,4x,6f9.2)", places(i, 13, 18, place), places(i, 13, 18, codeword));
      }
    }
    return;
  }
  if (std::abs(jbt) == 4) {
    t.line("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc");
    t.line("!        d      theta     phi       X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    for (int32_t i = first; i <= last; ++i) {
      const Atom_Record& a = atom(i);
      const int32_t kind = a.Mag, deg = a.Vek;  // KIND and DEG of rigid-body jobs
      // With DEG at 1 or more the angles are kept in radians and written in degrees: 1.5708 comes
      // out as 90.000. Only the text is scaled; the model's values and the codewords are not.
      const float c = deg >= 1 ? 57.29578f : 1.0f;
      const std::string label = full(a.Atom_Label), typ = full(a.Typ), info = full(a.Atom_Info);
      // These atoms carry the full record of sixteen places. The last codeword line has seven
      // entries against eight values, because place 16 is written without a codeword.
      if (Species_Index_Is_One(a.Atom_Label.view())) {
        if (deg < 1) {
          t.put("(a,1x,a,2x,8f9.5,i3,2x,a/11x,8f9.2/2x,8f9.5,2i6/ 2x,7f9.2)", label, typ, places(i, 1, 8, place), a.Spc,
                info, places(i, 1, 8, codeword), places(i, 9, 16, place), deg, kind, places(i, 9, 15, codeword));
        } else {
          // The factor c goes to places 7, 8, 10, 11 and 15 only, which is why the run of places
          // is split up here; the number and order of items still has to match the format.
          t.put("(a,1x,a,2x,6f9.5,2f9.3,i3,2x,a,/,13x,8f9.2,/,4x,f9.5,2f9.3,3f9.5,2f9.3,2i6,/,4x,7f9.2)", label, typ,
                places(i, 1, 6, place), c * place(i, 7), c * place(i, 8), a.Spc, info, places(i, 1, 8, codeword),
                place(i, 9), c * place(i, 10), c * place(i, 11), places(i, 12, 14, place), c * place(i, 15),
                place(i, 16), deg, kind, places(i, 9, 15, codeword));
        }
        continue;
      }
      t.put("(a,1x,a,2x,5f9.5,20x,a,i3,2x,a)", label, typ, places(i, 1, 5, place), " 0 0 0 ", a.Spc, info);
      // The other atoms write places 1-5 and then a short group from place 9 on: six places when
      // the label has no digit, otherwise three.
      if (Species_Has_No_Digit(a.Atom_Label.view())) {
        t.put("(13x,5f9.2,/,4x,6f9.5,/,4x,6f9.2)", places(i, 1, 5, codeword), places(i, 9, 14, place),
              places(i, 9, 14, codeword));
      } else if (deg < 1) {
        t.put("(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)", places(i, 1, 5, codeword), places(i, 9, 11, place),
              places(i, 9, 11, codeword));
      } else if (kind == 0 || kind == 3) {
        t.put("(13x,5f9.2,/,4x,f9.5,2f9.3,/,4x,3f9.2)", places(i, 1, 5, codeword), place(i, 9), c * place(i, 10),
              c * place(i, 11), places(i, 9, 11, codeword));
      } else if (kind == 1) {
        t.put("(13x,5f9.2,/,4x,3f9.5,/,4x,3f9.2)", places(i, 1, 5, codeword), places(i, 9, 11, place),
              places(i, 9, 11, codeword));
      } else if (kind == 2) {
        t.put("(13x,5f9.2,/,4x,f9.5,f9.3,f9.5,/,4x,3f9.2)", places(i, 1, 5, codeword), place(i, 9), c * place(i, 10),
              place(i, 11), places(i, 9, 11, codeword));
      }
    }
    return;
  }
  if (std::abs(jbt) == 10) {
    t.line("!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type");
    t.line("!Line below:Codes");
    t.line(jbt < 0 ? "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh"
                   : "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh");
    t.line("!Line below:Codes or...");
    t.line("!    beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes");
    for (int32_t i = first; i <= last; ++i) {
      const Atom_Record& a = atom(i);
      t.put("(a,1x,a,3x,i4,1x,i2,1x,5f10.5,i5)", full(a.Atom_Label), full(a.Typ), a.Mag, a.Vek, places(i, 1, 5, place),
            a.N_t);
      t.put("(22x,5f10.2)", places(i, 1, 5, codeword));
      // N_t = 3 satisfies this test and the next one, so such an atom writes its moment lines
      // first and its beta lines after them.
      if (a.N_t == 1 || a.N_t == 3) {
        t.put("(7f10.5,a)", places(i, 6, 12, place), " <-MagPar");
        t.put("(7f10.2)", places(i, 6, 12, codeword));
      }
      if (a.N_t == 2 || a.N_t == 3) {
        t.put("(6f10.5,a)", places(i, 13, 18, place), " <-Betas");
        t.put("(6f10.2)", places(i, 13, 18, codeword));
      }
    }
    return;
  }
  const std::string head = "!Atom   Typ  Mag Vek    X      Y      Z    ";
  if (jbt == 1 && f.Isy == -2) {
    t.line(head + "   Biso   Occ      C1      C2      C3");
    t.line("!       C4     C5     C6      C7      C8      C9     MagPh");
  } else if (jbt == 1) {
    t.line(head + "   Biso   Occ      Rx      Ry      Rz");
    t.line("!       Ix     Iy     Iz    beta11  beta22  beta33   MagPh");
  } else if (jbt == -1) {
    t.line(head + "   Biso   Occ      Rm      Rphi  Rtheta");
    t.line("!       Im   Iphi   Itheta  beta11  beta22  beta33   MagPh");
  } else {
    t.line(head + "   Biso   Occ      Mom     Phic   Phase");
    t.line("!     Phi & Theta  of Cone-axis + unused params");
  }
  // All atoms in one statement: with none it still writes one empty line.
  fio::OutItems items;
  std::deque<std::string> texts;  // the items refer to their texts, which must outlive the write
  for (int32_t i = first; i <= last; ++i) {
    const Atom_Record& a = atom(i);
    fio::add_item(items, texts.emplace_back(full(a.Atom_Label)));
    fio::add_item(items, texts.emplace_back(full(a.Typ)));
    fio::add_item(items, a.Mag);
    fio::add_item(items, a.Vek);
    // An atom adds 34 items: 4 for its head, then 8 values, 8 codewords, 7 values and 7 codewords.
    // That is exactly one pass through the format, so one item more or less would shift all the
    // atoms after it.
    for (int32_t k : {1, 2, 3, 4, 5, 6, 7, 8}) fio::add_item(items, place(i, k));
    for (int32_t k : {1, 2, 3, 4, 5, 6, 7, 8}) fio::add_item(items, codeword(i, k));
    // Place 12 comes last because MagPh is the last column of the record, after the three betas in
    // places 13-15. The codeword loop must keep the same order.
    for (int32_t k : {9, 10, 11, 13, 14, 15, 12}) fio::add_item(items, place(i, k));
    for (int32_t k : {9, 10, 11, 13, 14, 15, 12}) fio::add_item(items, codeword(i, k));
  }
  t.put("(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3/18x,8f8.2/2x,6f8.3,f8.5/2x,7f8.2)", items);
}

// Solution n's values into the searched atom places of one phase (the first-place rule).
void install_atoms(int32_t n, int32_t first_atom, int32_t nat) {
  Refinement_Arrays& ra = arrays();
  Param_State& p = params();
  // IANA marks the parameters already met. Clearing it on every call makes the first place in each
  // phase take the solution value afresh.
  for (int32_t k = 1; k <= dims().MaxPARAM; ++k) ra.IANA(k) = 0;
  for (int32_t i = first_atom + 1; i <= first_atom + nat; ++i)
    for (int32_t k = 1; k <= NAT_P; ++k) {
      const int32_t q = p.Atom_Numbers(i, k);
      // Places with no parameter, a number out of range or a parameter that is not searched keep
      // their current value.
      if (q < 1 || q > dims().MaxPARAM || ra.NUMPAR(q) == 0) continue;
      float& v = p.Atom_Values(i, k);
      if (ra.IANA(q) == 0) {
        // The shift has to be taken before the place is overwritten, since tied places move by it.
        // If the solution is 0.30 and the first place held 0.25, the shift is 0.05, and a tied
        // place at 0.75 with multiplier -1 becomes 0.70.
        ra.SHF(q) = ra.SOLUC(q, n) - v;
        v = ra.SOLUC(q, n);
        ra.IANA(q) = 1;
      } else {
        v = v + p.Atom_Codes(i, k) * ra.SHF(q);
      }
    }
}

}  // namespace

// Writing changes the model as it goes: Irf for job +-2, the MAGDOM command lines and the atom
// values of each filled solution.
void Write_Current_Phase(int32_t Ipat) {
  const Run_Controls& run = runc();
  const std::string code(front().Job_Code());
  // With Nsolu at 0 or below the loop does not run and no file is written.
  for (int32_t n = std::min(run.Nsolu, 9); n >= 1; --n) {
    Text t;
    int32_t first_atom = 0;
    for (int32_t h = 1; h <= run.Nph; ++h) {
      Phase_Controls& f = ph(h);
      Phase_Pattern_Controls& pp = php(h, Ipat);
      t.line("!");
      t.put("(a,i3,a,f8.2)", "!  Data for PHASE number: ", h, "  ==> Current R_Bragg: ", search().SOLRF(n));
      // Set before the control line below is built, so that the line and the model agree on Irf.
      if (std::abs(f.Jbt) == 2 && pp.Irf != 2) pp.Irf = 2;
      t.line(full(f.Phase_Name));
      t.line("!");
      if (f.N_Commands >= 1) {
        rewrite_magdom(f);
        t.line("COMMANDS");
        for (int32_t c = 1; c <= std::min(f.N_Commands, N_COMMAND_LINES); ++c) t.line(full(f.Commands_Text(c)));
        t.line("END COMMANDS");
      }
      t.line("!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
      // With the -k vectors added, Nvk holds twice the number given, and the control file wants it
      // back as a negative count: 4 is written as -2.
      const int32_t nvk = f.Minus_K_Added == "Y" ? -(f.Nvk / 2) : f.Nvk;
      t.put("(3i4,3f4.1,5i4,f12.2,3i4)", f.Nat, f.Dis, f.Mom, pp.Pref_Dir(1, 1), pp.Pref_Dir(2, 1), pp.Pref_Dir(3, 1),
            f.Jbt, pp.Irf, f.Isy, f.Str, f.Furth, f.ATZ, nvk, pp.Npr, f.More);
      t.line("!");
      if (f.More != 0) {
        t.line("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp");
        t.put("(6i4,4f8.4,i4)", f.Jvi, f.Jdi, f.Hel, f.Sol, f.Mom2, f.Ter, pp.Brind, pp.Rmua, pp.Rmub, pp.Rmuc, pp.Jtyp);
        t.line("!");
      }
      if (f.MAG_SYMMETRY_FLAG == 0) {
        t.put("(a20,'     <--Space group symbol')", full(f.Spg_Symbol));
      } else {
        t.put("(a20,a)", full(f.Spg_Symbol), " Magnetic symmetry below");
      }
      symmetry_block(t, f, h);
      // A column no search of this run stored keeps the current values.
      if (search().Filled(n) != 0) install_atoms(n, first_atom, f.Nat);
      // Must come after the installation above, because the records read their values straight
      // from the model.
      atom_records(t, f, h, first_atom);
      first_atom += f.Nat;
    }
    const std::string name = code + ".so" + std::to_string(n);
    // The text goes to its final name only through commit(). A failure is reported and the loop
    // goes on to the next solution.
    fio::AtomicFile file(name);
    file.stream() << t.str();
    const fio::Status st = file.is_open() ? file.commit() : file.status();
    if (!st.ok()) Write_Message_Line(" => Error writing the current-phase file: " + name + " (" + fio::failure_reason(st) + ")");
  }
}

}  // namespace kv
