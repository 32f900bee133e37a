// The listing of G_k and its irreps: elements brought to translations in [0,1) with the
// matrices multiplied by the correcting phase, numeric and symbolic tables, the phase
// constants; and the listing of a little group read from the input.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_math_general_cells.h"
#include "murvlib/murv_string_utilities.h"

namespace vdk {

namespace {

// i is left out because register_phase reserves it for the phase 1/4. Twenty letters are
// available, and a phase met after they are used up gets no label.
constexpr std::string_view letters = "abcdefghkmnopqrstuvw";
// fraction_text, fraction_value and translation_letters share one index: entry 1 is "1/3", 1/3 and
// q. A change to one needs the same change in the others.
constexpr std::array<std::string_view, 11> fraction_text{"1/2", "1/3", "2/3", "1/4", "3/4", "1/6",
                                                         "5/6", "1/8", "3/8", "5/8", "7/8"};
constexpr std::array<double, 11> fraction_value{1.0 / 2, 1.0 / 3, 2.0 / 3, 1.0 / 4, 3.0 / 4, 1.0 / 6,
                                                5.0 / 6, 1.0 / 8, 3.0 / 8, 5.0 / 8, 7.0 / 8};
constexpr std::string_view translation_letters = "pqrstuvwxyz";

bool negligible(double x) { return std::abs(x) <= 0.001; }
bool integral(double x) { return std::abs(x - std::round(x)) <= 0.001; }

// The phase is a fraction of 2pi in [0,1), and the label is two characters, a sign or blank
// followed by a letter; register_phase relies on that width when it turns the sign round.
struct Phase_Constant {
  double phase = 0.0;
  std::string label;
};

// Carried through the whole of Write_Irreps, so a letter given to a phase in one element's
// matrices means the same phase in the later ones, in the symbolic table and in the list of
// constants.
struct Listing_State {
  std::vector<Phase_Constant> constants;
  std::size_t next_letter = 0;
};

std::string no_blanks(std::string_view s) { return fio::trim(murv::pack_string(s)); }

std::string f84(double v) { return fio::line("(f8.4)", float(v)); }
std::string i4(double v) { return fio::line("(i4)", int32_t(std::lround(v))); }

// Gives a new phase its label; one already known within 0.001 is left alone. A phase half a turn
// from a known one takes that one's letter with the other sign, yet still uses up a letter: 1/8,
// 5/8 and 1/3 in this order become a, -a and c.
void register_phase(Listing_State& ls, double phi) {
  for (const Phase_Constant& c : ls.constants)
    if (std::abs(c.phase - phi) <= 0.001) return;
  if (ls.next_letter >= letters.size()) return;
  std::string label = std::string(" ") + letters[ls.next_letter++];
  if (std::abs(phi - 0.25) <= 0.001) label = " i";
  if (std::abs(phi - 0.75) <= 0.001) label = "-i";
  for (const Phase_Constant& c : ls.constants)
    if (std::abs(std::abs(phi - c.phase) - 0.5) <= 0.001) label = std::string(c.label[0] == '-' ? " " : "-") + c.label[1];
  ls.constants.push_back({phi, label});
}

std::string label_of(const Listing_State& ls, double phi) {
  for (const Phase_Constant& c : ls.constants)
    if (std::abs(c.phase - phi) <= 0.001) return c.label;
  return "  ";
}

}  // namespace

// Writes a complex number in its shortest form, with whole parts as integers and others to four
// decimals, and with a blank in front where there is no minus sign, so rows line up: (1,0) gives "
// 1", (0,-1) gives "-i" and (0.5,0.866) gives " 0.5000+0.8660i".
std::string irrep_entry_text(double re, double im) {
  std::string t;
  const bool re_int = integral(re), im_int = integral(im);
  if (negligible(im)) {
    t = re_int ? i4(re) : f84(re);
    t = no_blanks(t);
    return (re >= 0.0 || negligible(re) ? " " : "") + t;
  }
  const std::string imag = im_int ? (std::lround(im) == 1 ? "i" : std::lround(im) == -1 ? "-i" : i4(im) + "i") : f84(im) + "i";
  if (im > 0.0) {
    if (!re_int) t = f84(re) + "+" + f84(im) + "i";
    else t = (negligible(re) ? std::string() : i4(re) + "+") + imag;
    t = no_blanks(t);
    return (re >= 0.0 || negligible(re) ? " " : "") + t;
  }
  if (!re_int) t = f84(re) + f84(im) + "i";
  else t = (negligible(re) ? std::string() : i4(re)) + imag;
  t = no_blanks(t);
  return (re > 0.0 && !negligible(re) ? " " : "") + t;
}

namespace {

// The rotation part of a Seitz symbol from the orientation text ("2 ( 0, 0, z)" -> "2_00z").
std::string seitz_rotation(std::string_view kov) {
  // The orientation ends at "->"; without it the symbol stays empty. The opening bracket becomes
  // an underscore, and the closing bracket and commas become blanks for no_blanks to remove.
  const std::size_t arrow = kov.find("->");
  if (arrow == std::string_view::npos) return "";
  std::string r(kov.substr(0, arrow));
  const std::size_t open = r.find('(');
  if (open != std::string::npos) {
    r[open] = '_';
    const std::size_t close = r.find(')');
    if (close != std::string::npos) r[close] = ' ';
    for (int n = 0; n < 2; ++n) {
      const std::size_t comma = r.find(',');
      if (comma != std::string::npos) r[comma] = ' ';
    }
  }
  return no_blanks(r);
}

// Codes each translation as a sign column and one character, 0 for none: "-x+1/2,y,z+3/4" gives "
// p 0 t". The fraction is found by its slash with one digit on each side, and one that is not in
// fraction_text stays 0.
std::string seitz_translation(std::string_view xyz) {
  std::string codes;
  std::size_t start = 0;
  for (int c = 0; c < 3; ++c) {
    const std::size_t comma = xyz.find(',', start);
    const std::string_view comp = xyz.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? xyz.size() : comma + 1;
    std::string code = " 0";
    const std::size_t slash = comp.find('/');
    if (slash != std::string_view::npos && slash >= 1 && slash + 1 < comp.size()) {
      const std::string frac = std::string(comp.substr(slash - 1, 3));
      const char sign = slash >= 2 ? comp[slash - 2] : ' ';
      for (std::size_t f = 0; f < fraction_text.size(); ++f)
        if (fraction_text[f] == frac) code = std::string(1, sign == '-' ? '-' : ' ') + translation_letters[f];
    }
    codes += code;
  }
  return codes;
}

// Moves the translation of operator d into [0,1) and keeps the phase this costs, k times the
// lattice steps, for write_element_matrices. A translation of -1/2 along x moves by 1, so with kx
// = 0.5 the phase is 0.5. The texts are made after the move and so show the reduced operator.
void normalise_element(Vandrosk_State& vs, int32_t d, const murv::Vec3f& k, fio::FStr<30>& kov) {
  Little_Group_Record& gk = vs.gk;
  const std::size_t e = std::size_t(d - 1);
  std::array<int32_t, 3> L{};
  for (std::size_t c = 0; c < 3; ++c) {
    // The operators' translations are fractions of a few cells: a step count beyond the
    // range of an integer is no operator of a job.
    const float steps = murv::whole_steps_into_cell(gk.gk_translation[e][c]);
    L[c] = int32_t(std::clamp(steps, -1.0e9f, 1.0e9f));
  }
  gk.gk_phase[e] = k[0] * float(L[0]) + k[1] * float(L[1]) + k[2] * float(L[2]);
  murv::get_symsymbi(gk.gk_rotation[e], gk.gk_translation[e], gk.gk_xyz[e]);
  murv::get_symkov(gk.gk_rotation[e], kov);
  murv::symmetry_symbol_xyz(gk.gk_xyz[e].view(), gk.gk_symbol[e]);
  gk.gk_seitz[e] = no_blanks("{" + seitz_rotation(kov.view()) + "|" + seitz_translation(gk.gk_xyz[e].trimmed()) + "}");
}

// Adds the element's correcting phase to its matrices in place, so it must run once per element: a
// second pass would add it again. The symbolic table and the characters read the corrected phases.
void write_element_matrices(Vandrosk_State& vs, std::ostream& out, int32_t d, Listing_State& ls) {
  Little_Group_Record& gk = vs.gk;
  Irreps_Record& ir = vs.irreps;
  const float corr = gk.gk_phase[std::size_t(d - 1)];
  for (int32_t i = 1; i <= ir.n_irreps; ++i) {
    fio::write(out, "(a,i2,a)", "    Matrix of IRrep(", i, "):");
    const int32_t dim = ir.irrep_dim[std::size_t(i - 1)];
    for (int32_t r = 1; r <= dim; ++r) {
      std::string row(20, ' ');
      for (int32_t c = 1; c <= dim; ++c) {
        float& ph = ir.irrep_phase(d, i, r, c);
        ph = ph + corr;
        ph -= std::floor(ph);
        // A tiny negative phase plus 1 can round to 1.0f, which lies outside [0,1), so it is
        // turned into 0.
        if (ph >= 1.0f) ph = 0.0f;
        const double m = ir.irrep_modulus(d, i, r, c), a = 2.0 * std::numbers::pi * double(ph);
        const double re = m * std::cos(a), im = m * std::sin(a);
        if (std::abs(im) > 0.001) register_phase(ls, double(ph));
        row += " " + irrep_entry_text(re, im) + " ";
      }
      out << fio::trim_view(row) << '\n';
    }
  }
}

// Fits one matrix entry into w + 1 characters: a real value as a number, a whole modulus as the
// letter of its phase, and otherwise modulus and letter, such as " 0.5: a".
std::string symbolic_field(double m, double phi, int32_t w, int32_t n, const Listing_State& ls) {
  const double a = 2.0 * std::numbers::pi * phi, re = m * std::cos(a), im = m * std::sin(a);
  std::string s;
  if (negligible(im)) {
    s = integral(re) ? fio::adjustr(fio::cut_pad(std::to_string(std::lround(re)), std::size_t(n))) : fio::line("(f6.3)", float(re));
    if (integral(re) && std::to_string(std::lround(re)).size() > std::size_t(n)) s = std::to_string(std::lround(re));
  } else if (integral(m)) {
    s = fio::adjustr(fio::cut_pad(label_of(ls, phi), std::size_t(std::max(n, 2))));
    if (n < 2) s = fio::trim(fio::adjustl(s));
  } else {
    s = fio::line("(f4.1)", float(m)) + ":" + label_of(ls, phi);
  }
  // A field too wide would push later columns out of line, so it is replaced by asterisks. With
  // dimension 6, w is 1 and a number like 0.500 shows as "**".
  if (s.size() > std::size_t(w + 1)) s.assign(std::size_t(w + 1), '*');
  return s;
}

// Runs after the matrices of all elements have been through write_element_matrices, since the
// labels in ls are complete by then. Each printed row of an irrep shows that matrix row for the
// elements side by side.
void write_symbolic_table(Vandrosk_State& vs, std::ostream& out, const Listing_State& ls) {
  const Little_Group_Record& gk = vs.gk;
  const Irreps_Record& ir = vs.irreps;
  const int32_t n = gk.gk_order;
  const std::string eq = "    =============================================================================";
  fio::write(out, "(/,/,a)", eq);
  fio::write(out, "(a)", "    Writing of Irreps matrices in symbolic form:  Module:Phase (fractions of 2pi)");
  fio::write(out, "(a)", "    Numeric values of symbols a,b,c,d, ... are given at the end of the table     ");
  fio::write(out, "(a)", eq);
  fio::write(out, "(a)", "   ");
  fio::write(out, "(a)", "   In this section the translations associated to Seitz symbols are simplified as");
  std::vector<std::string> fr, lt;
  for (std::size_t f = 0; f < fraction_text.size(); ++f) {
    fr.emplace_back(fraction_text[f]);
    lt.push_back("  " + std::string(1, translation_letters[f]));
  }
  fio::write(out, "(6x,11(a3,2x))", fr);
  fio::write(out, "(6x,11(a3,2x))", lt);
  fio::write(out, "(a)", "   ");
  fio::write(out, "(a)", "    The rotational part of Seitz symbols contains information about the orientation as ");
  fio::write(out, "(a)", "   defined in Kovalev. The international symbols may be truncated (for format reasons) in");
  fio::write(out, "(a)", "   the table below. The complete international symbols can be found in the previous list.");
  const std::string dashes(std::size_t(n + 1) * 14, '-');
  out << dashes << '\n';
  fio::write(out, "(a)", "  Ireps               Symmetry operators ->");
  std::string l1 = "    v     ", l2 = l1, l3 = l1;
  for (int32_t i = 1; i <= n; ++i) {
    l1 += fio::cut_pad(gk.gk_symbol[std::size_t(i - 1)].view(), 14);
    l2 += fio::cut_pad(gk.gk_seitz[std::size_t(i - 1)].view(), 14);
    l3 += fio::line("(a,i2,a)", "   Symm(", i, ")   ");
  }
  out << l1 << '\n' << l2 << '\n' << l3 << '\n' << dashes << '\n';
  for (int32_t i = 1; i <= ir.n_irreps; ++i) {
    // The width makes the columns match the 14-character headings: dimension 2 gives w = 5, so two
    // fields of 6 and the two blanks added after each element make 14; dimension 3 gives 3 * 4 +
    // 2.
    const int32_t d = ir.irrep_dim[std::size_t(i - 1)], w = 11 / d, nn = w / 2 + 1;
    out << '\n';
    for (int32_t r = 1; r <= d; ++r) {
      std::string text(800, ' ');
      std::size_t pos = 0;
      for (int32_t e = 1; e <= n; ++e) {
        for (int32_t c = 1; c <= d; ++c) {
          const std::string f = symbolic_field(ir.irrep_modulus(e, i, r, c), ir.irrep_phase(e, i, r, c), w, nn, ls);
          if (pos + f.size() <= text.size()) text.replace(pos, f.size(), f);
          pos += std::size_t(w + 1);
        }
        pos += 2;
      }
      if (r == 1) fio::write(out, "(a,i2,a,a)", " IRrep(", i, "):", fio::trim_view(text));
      else out << "           " << fio::trim_view(text) << '\n';
    }
  }
}

// Asterisks from get_fraction_2dig are taken to mean that it found no fraction, which is passed on
// as an empty text for exponent_text to test.
std::string fraction_2dig(double v) {
  fio::FStr<10> t;
  murv::get_fraction_2dig(float(v), t);
  const std::string s = fio::trim(fio::adjustl(t.view()));
  return s.find('*') != std::string::npos ? std::string() : s;
}

// Tries three forms in turn and keeps the first that works: a plain fraction, a fraction of one
// component of k, then that plus a tabulated fraction. If 0.1234 itself fails and kx = 0.2468, the
// quotient 0.5 gives 1/2.kx. An empty result means that no form fitted.
std::string exponent_text(double phi, const murv::Vec3f& k) {
  static constexpr std::array<std::string_view, 3> codes{"kx", "ky", "kz"};
  std::string x = fraction_2dig(phi);
  for (std::size_t c = 0; c < 3 && x.empty(); ++c)
    if (std::abs(k[c]) > 0.001f) {
      const std::string f = fraction_2dig(phi / double(k[c]));
      if (!f.empty()) x = f + "." + std::string(codes[c]);
    }
  // With the same kx, a phase of 0.6234 less 1/2 leaves 0.1234, which is written as 1/2.kx+1/2 if
  // the forms above have failed.
  for (std::size_t c = 0; c < 3 && x.empty(); ++c)
    if (std::abs(k[c]) > 0.001f)
      for (std::size_t t = 0; t < fraction_value.size() && x.empty(); ++t) {
        const std::string f = fraction_2dig((phi - fraction_value[t]) / double(k[c]));
        if (!f.empty()) x = f + "." + std::string(codes[c]) + "+" + std::string(fraction_text[t]);
      }
  if (!x.empty() && x[0] == '+') x[0] = ' ';
  return fio::trim(fio::adjustl(x));
}

void write_phase_constants(std::ostream& out, const Listing_State& ls, const murv::Vec3f& k) {
  const std::string dash = " --------------------------------------------------------------";
  out << " \n \n" << dash << '\n' << " List of constants and phase factors defined in the above table\n" << dash << "\n \n";
  fio::write(out, "(a,3(f8.5,a))", " The propagation vector is k=(", k[0], ",", k[1], ",", k[2], ")");
  for (const Phase_Constant& c : ls.constants) {
    const double a = 2.0 * std::numbers::pi * c.phase;
    const std::string x = exponent_text(c.phase, k);
    const std::string head = "  Phase factor: " + c.label + " = exp{2.pi.i.";
    if (x.empty())
      fio::write(out, "(a,f8.5,a,2(f8.5,a))", head, float(c.phase), "} = (", float(std::cos(a)), ",", float(std::sin(a)), ")");
    else
      fio::write(out, "(a,f8.5,a,2(f8.5,a),a)", head, float(c.phase), "} = (", float(std::cos(a)), ",", float(std::sin(a)),
                 ")     Exponent(fraction 2pi) = ", x);
  }
}

// A character is the sum of the diagonal entries, so this has to wait until the phases are
// corrected. For moduli 1 and phases 1/3 and 2/3, the real parts give -0.5 - 0.5 = -1 and the
// imaginary parts cancel.
void store_characters(Vandrosk_State& vs) {
  Little_Group_Record& gk = vs.gk;
  Irreps_Record& ir = vs.irreps;
  for (int32_t e = 1; e <= gk.gk_order; ++e) {
    gk.gk_det[std::size_t(e - 1)] = murv::determ_a_i(gk.gk_rotation[std::size_t(e - 1)]);
    for (int32_t i = 1; i <= ir.n_irreps; ++i) {
      double re = 0.0, im = 0.0;
      for (int32_t r = 1; r <= ir.irrep_dim[std::size_t(i - 1)]; ++r) {
        const double m = ir.irrep_modulus(e, i, r, r), a = 2.0 * std::numbers::pi * double(ir.irrep_phase(e, i, r, r));
        re += m * std::cos(a);
        im += m * std::sin(a);
      }
      ir.char_real[std::size_t(i - 1)][std::size_t(e - 1)] = float(re);
      ir.char_imag[std::size_t(i - 1)][std::size_t(e - 1)] = float(im);
    }
  }
}

}  // namespace

// Besides printing, this rewrites vs.gk and vs.irreps: reduced translations, corrected phases,
// texts, determinants and characters. It takes k from the job, so read_kvec stores it first. Each
// element is normalised before its matrices are corrected, and the tables follow once all are
// done.
void Write_Irreps(Vandrosk_State& vs) {
  std::ostream& out = *vs.bsr;
  Little_Group_Record& gk = vs.gk;
  const Irreps_Record& ir = vs.irreps;
  const murv::Vec3f k = vs.job.k;
  fio::write(out, "(/,a)", " ---------------------------------------------------------- ");
  fio::write(out, "(a,i3)", " => Number of elements of G_k: ", gk.gk_order);
  fio::write(out, "(a,i3)", " => Number of irreducible representations of G_k: ", ir.n_irreps);
  std::vector<int32_t> dims(ir.irrep_dim.begin(), ir.irrep_dim.begin() + ir.n_irreps);
  fio::write(out, "(a,20i2)", " => Dimensions: ", dims);
  fio::write(out, "(/,a)", " => Symmetry elements of G_k and irreps:");
  fio::write(out, "(a)", "    Symmetry elements reduced to the standard form (positive translations < 1) ");
  fio::write(out, "(a,/)", "    The matrices of IRreps have been multiplied by the appropriate phase factor");
  Listing_State ls;
  for (int32_t d = 1; d <= gk.gk_order; ++d) {
    fio::FStr<30> kov;
    normalise_element(vs, d, k, kov);
    const std::size_t e = std::size_t(d - 1);
    fio::write(out, "(a,a10,a,a25,3a)", " -> ", gk.gk_label[e], ":  ", gk.gk_xyz[e], ": ", kov.str() + "  Int. symbol: ",
               gk.gk_symbol[e].trimmed());
    fio::write(out, "(a,f8.4)", "    Phase factor for correcting input data:", gk.gk_phase[e]);
    write_element_matrices(vs, out, d, ls);
  }
  write_symbolic_table(vs, out, ls);
  write_phase_constants(out, ls, k);
  store_characters(vs);
}

void List_Read_Little_Group(Vandrosk_State& vs, std::ostream& out, const murv::Vec3f& k, std::string_view label,
                            std::string_view symbol, const std::vector<fio::FStr<130>>& lines) {
  std::vector<Seitz_Matrix> generators;
  bool error = false;
  // The generators are not used further here; the call is needed for the space group it is given,
  // from which read_kvec then takes the lattice letter.
  Space_Group_Generators(out, symbol, false, nullptr, vs.job.group, generators, error);
  if (error) {
    for (std::ostream* o : {&out, vs.con})
      fio::write(*o, "(a,a,a)", " => Generators of the Space group: ", fio::trim_view(symbol), " not determined!");
    throw fio::ProgramStop("");
  }
  fio::write(out, "(/,a)", "  ----------------------------------------------");
  fio::write(out, "(a)", "  LIST OF READ LITTLE GROUP OPERATORS AND IRREPS");
  fio::write(out, "(a,/)", "  ----------------------------------------------");
  fio::write(out, "(a,3f9.5,a)", " => The conventional k-vector is: (", k[0], k[1], k[2], " )  with label: " + fio::trim(label));
  fio::write_list(out, " ");
  // The block's heading is found by its exact upper-case spelling; a block headed in lower
  // case is still read and used, and its group and irreps are listed further on, but its
  // lines are not echoed here.
  std::size_t i = 0;
  while (i < lines.size() && lines[i].view().substr(0, 12) != "LITTLE_GROUP") ++i;
  if (i >= lines.size()) return;
  out << lines[i].view() << '\n';
  const Irreps_Record& ir = vs.irreps;
  // The echo follows the layout that read_little_group accepts: an operator line, then for each
  // irrep a line of moduli and, if phased, one of phases. The index moves on before each line, and
  // the bound keeps the reads inside the input.
  for (int32_t e = 1; e <= vs.gk.gk_order; ++e) {
    if (++i < lines.size()) out << lines[i].view() << '\n';
    for (int32_t r = 1; r <= ir.n_irreps; ++r) {
      if (++i < lines.size()) out << lines[i].view() << '\n';
      if (vs.job.phased[std::size_t(r - 1)] && ++i < lines.size()) out << lines[i].view() << '\n';
    }
  }
}

}  // namespace vdk
