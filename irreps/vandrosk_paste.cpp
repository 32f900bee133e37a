// The block of lines that a user pastes into the refinement program's control file for one
// irrep of a site (SYMM, BASR and BASI per atom), and in the listing the Fourier coefficients
// Sk(j) written with coefficient letters and named real constants.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "irreps/vandrosk.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_string_utilities.h"

namespace vdk {

namespace {

// Basis vector n takes the letter at index n-1, so a count above the 36 letters here would read
// past the end. The small letter i is absent on purpose of the parsing below: join_equal_vectors,
// Finish_Expression and add_phase_form take an i in the text as the imaginary unit.
constexpr std::string_view coefficient_letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
// Fifty names of exactly two characters, stored without separators. The text handling further down
// cuts two characters before a dot to get a name back, so a longer name such as r10 would break
// it.
constexpr std::string_view constant_names =
    "r0r1r2r3r4r5r6r7r8r9p0p1p2p3p4p5p6p7p8p9q0q1q2q3q4q5q6q7q8q9s0s1s2s3s4s5s6s7s8s9t0t1t2t3t4t5t6t7t8t9";

// The index m counts from 0 and picks characters 2m and 2m+1: m = 12 starts at character 24 and
// gives "p2".
std::string constant_name(std::size_t m) { return std::string(constant_names.substr(2 * m, 2)); }

// Atoms and basis vectors count from 1, and an atom owns three consecutive columns of w.bsv: atom
// 2 reads columns 4, 5 and 6.
std::array<float, 3> parts_of(const Basis_Work& w, int32_t n, int32_t atom, bool imag) {
  std::array<float, 3> v{};
  for (int32_t c = 0; c < 3; ++c) {
    const std::complex<float> z = w.bsv(n, 3 * (atom - 1) + c + 1);
    v[std::size_t(c)] = imag ? z.imag() : z.real();
  }
  return v;
}

// A factor of 1 becomes an empty text, so the term reads "u" and not "1u". The format has a single
// column, which suits magnitudes below 10.
std::string digit_unless_one(float magnitude) {
  const int32_t m = int32_t(std::lround(magnitude));
  return m == 1 ? std::string() : fio::line("(i1)", m);
}

// The three component texts of atom j from the real or the imaginary parts; any tells whether
// a term was written.
std::array<std::string, 3> component_texts(const Basis_Work& w, int32_t atom, bool imag, bool& any) {
  std::array<std::string, 3> t;
  any = false;
  for (int32_t n = 1; n <= w.count; ++n) {
    const std::array<float, 3> v = parts_of(w, n, atom, imag);
    const char letter = coefficient_letters[std::size_t(n - 1)];
    // The test covers the whole vector. One non-integral component sends the other two through the
    // branch for reals as well, where zbelongn is asked again for the single number.
    const bool ints = murv::zbelongv(v);
    for (std::size_t c = 0; c < 3; ++c) {
      const float x = v[c];
      if (ints) {
        const int32_t m = int32_t(std::lround(x));
        if (m == 0) continue;
        // The sign is written apart from the magnitude: -2 with letter u gives "-2u", and 1 gives
        // "+u". The explicit sign also separates this term from the one before it.
        t[c] += std::string(m < 0 ? "-" : "+") + digit_unless_one(std::abs(x)) + letter;
      } else {
        if (std::abs(x) <= 0.001f) continue;
        std::string factor;
        if (murv::zbelongn(x)) {
          factor = digit_unless_one(std::abs(x));
        } else {
          // Constants are compared by magnitude, so 0.5 and -0.5 share one name and differ only in
          // the sign written before the term. The first constant within 0.001 wins.
          for (std::size_t m = 0; m < w.constants.size(); ++m)
            if (std::abs(w.constants[m] - std::abs(x)) <= 0.001f) {
              // The dot after the name is the marker by which Factor_Vector_Expression later finds
              // a constant to take out of the vector.
              factor = constant_name(m) + ".";
              break;
            }
        }
        t[c] += std::string(x < 0.0f ? "-" : "+") + factor + letter;
      }
      any = true;
    }
  }
  // Runs after the terms are collected, because a "0" may fill an empty component only if some
  // component has a term. Otherwise the three texts stay empty and the caller leaves this part
  // out.
  for (std::string& s : t) {
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (any && s.empty()) s = "0";
  }
  return t;
}

// Every term (a term begins at each sign) of the component names c; "0" passes.
bool every_term_names(std::string_view comp, std::string_view c) {
  if (comp == "0") return true;
  std::size_t start = 0;
  while (start < comp.size()) {
    // The search starts one character past the term's own sign, which would otherwise end the term
    // at once. "r0.u-r0.v" splits into "r0.u" and "-r0.v".
    std::size_t end = comp.find_first_of("+-", start + 1);
    if (end == std::string_view::npos) end = comp.size();
    if (comp.substr(start, end - start).find(c) == std::string_view::npos) return false;
    start = end;
  }
  return true;
}

// Erasing moves the rest of the text to position p, so the search goes on from the same p. With c
// = "r0", "r0.u-r0.v" becomes "u-v".
std::string without_constant(std::string comp, const std::string& c) {
  const std::string named = c + ".";
  for (std::size_t p = comp.find(named); p != std::string::npos; p = comp.find(named, p)) comp.erase(p, named.size());
  return comp;
}

std::array<std::string, 3> split_vector(std::string_view v) {
  std::array<std::string, 3> parts;
  std::size_t c = 0;
  for (char ch : v) {
    // Only the first two commas separate components, which keeps c within the three parts; a
    // further comma would stay in the third.
    if (ch == ',' && c < 2) ++c;
    else parts[c] += ch;
  }
  return parts;
}

std::string reversed_signs(std::string_view v) {
  std::array<std::string, 3> p = split_vector(v);
  for (std::string& s : p) {
    if (s == "0") continue;
    if (!s.empty() && s[0] == '-') s.erase(0, 1);
    else s = "-" + s;
  }
  return p[0] + "," + p[1] + "," + p[2];
}

// The text inside the parentheses that open right after the "." at dot; empty when none.
std::string vector_after(const std::string& t, std::size_t dot) {
  // In "r0.(u,v,0)" the result is "u,v,0". In "r0.u" a letter follows the dot, so the result is
  // empty and join_equal_vectors leaves the text alone.
  if (dot + 1 >= t.size() || t[dot + 1] != '(') return "";
  const std::size_t close = t.find(')', dot + 2);
  return close == std::string::npos ? "" : t.substr(dot + 2, close - dot - 2);
}

// Real and imaginary parts with two named constants on one vector: "(c1+i.c2).(V)".
void join_equal_vectors(std::string& t) {
  // Exactly two dots are wanted, one for the constant of the real part and one for that of the
  // imaginary part. "Sk(1):r0.(u,v,0)+ir1.(u,v,0)" qualifies and becomes "Sk(1):
  // (r0+ir1).(u,v,0)".
  if (std::count(t.begin(), t.end(), '.') != 2 || t.find('i') == std::string::npos) return;
  const std::size_t d1 = t.find('.'), d2 = t.rfind('.');
  if (d1 < 2 || d2 < 2) return;
  const std::string v1 = vector_after(t, d1), v2 = vector_after(t, d2);
  if (v1.empty() || v2.empty()) return;
  const std::string c1 = t.substr(d1 - 2, 2), c2 = t.substr(d2 - 2, 2);
  // Without a colon, find returns npos and adding 1 wraps to 0, so the head is then empty.
  const std::string head = t.substr(0, t.find(':') + 1);
  if (v1 == v2) t = head + " (" + c1 + "+i" + c2 + ").(" + v1 + ")";
  else if (v2 == reversed_signs(v1)) t = head + " (" + c1 + "-i" + c2 + ").(" + v1 + ")";
}

float constant_value(const std::vector<float>& constants, std::string_view name) {
  for (std::size_t m = 0; m < constants.size(); ++m)
    if (constant_name(m) == name) return constants[m];
  // An unknown name counts as 0, so the phase is then worked out without that part.
  return 0.0f;
}

// "(c1±i.c2).(V)" extended by " = (V) . exp{±2.pi.i. phi}", phi = atan2(±c2, c1)/2π.
void add_phase_form(std::string& t, const std::vector<float>& w) {
  // The sequence ").(" appears where join_equal_vectors has merged two parts, so other expressions
  // get no phase form.
  const std::size_t at = t.find(").(");
  if (at == std::string::npos) return;
  const std::size_t open = t.rfind('(', at);
  const std::size_t isign = t.find('i', open);
  if (open == std::string::npos || isign == std::string::npos || isign < 1 || isign > at) return;
  const std::string c1 = t.substr(open + 1, 2);
  const std::string c2 = t.substr(at - 2, 2);
  const double s = t[isign - 1] == '-' ? -1.0 : 1.0;
  // atan2 keeps the quadrant, and the division by 2π turns the angle into turns between -0.5 and
  // 0.5. For "(r0+i.r1)" with r0 = 0.5 and r1 = 0.8660254 the angle is 60 degrees and phi is
  // 0.1666667. The sign of phi goes into the exponent text, and its magnitude is printed.
  const double phi = std::atan2(s * double(constant_value(w, c2)), double(constant_value(w, c1))) / (2.0 * std::numbers::pi);
  const std::size_t vend = t.find(')', at + 3);
  const std::string vec = t.substr(at + 2, vend == std::string::npos ? std::string::npos : vend - at - 1);
  t += " = " + vec + (phi < 0.0 ? " . exp{-2.pi.i." : " . exp{ 2.pi.i.") + fio::line("(f10.7)", float(std::abs(phi))) + "}";
}

}  // namespace

std::string Factor_Vector_Expression(std::string_view x, std::string_view y, std::string_view z) {
  const std::array<std::string, 3> comp{fio::trim(x), fio::trim(y), fio::trim(z)};
  const std::string text = "(" + comp[0] + "," + comp[1] + "," + comp[2] + ")";
  // The first dot proposes the constant to factor out, namely the two characters before it. For
  // components "r0.u", "-r0.v" and "0" the candidate is r0 and the result "r0.(u,-v,0)". If one
  // term lacks r0, the plain vector is returned.
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot < 2) return text;
  const std::string c = text.substr(dot - 2, 2);
  for (const std::string& s : comp)
    if (!every_term_names(fio::trim(murv::pack_string(s)), c)) return text;
  return c + ".(" + without_constant(comp[0], c) + "," + without_constant(comp[1], c) + "," + without_constant(comp[2], c) + ")";
}

// The texts of the real and imaginary parts are built and factored separately, then packed, joined
// and handed to Finish_Expression, which looks for a constant pair common to both. An atom with no
// terms yields just its "Sk(j):" label.
std::string Fourier_Expression(int32_t atom, const Basis_Work& w) {
  bool any_re = false, any_im = false;
  const std::array<std::string, 3> re = component_texts(w, atom, false, any_re);
  const std::array<std::string, 3> im = component_texts(w, atom, true, any_im);
  std::string r = fio::line("(a,i2,a)", "       Sk(", atom, "): ");
  if (any_re) r += fio::trim(Factor_Vector_Expression(re[0], re[1], re[2]));
  std::string i;
  // The label fills 15 columns, the last one blank, so a trimmed length above 15 means that a real
  // part is present and a plus sign is needed before i.
  if (any_im) i = (fio::len_trim(r) > 15 ? "  + i  " : "    i  ") + Factor_Vector_Expression(im[0], im[1], im[2]);
  return Finish_Expression(fio::trim(murv::pack_string(r)) + fio::trim(murv::pack_string(i)), w.constants);
}

std::string Finish_Expression(std::string t, const std::vector<float>& constants) {
  // Joining has to come first: it counts the dots in the text, and the dot inserted after i below
  // would make three and prevent the merge.
  join_equal_vectors(t);
  const std::size_t colon = t.find(':');
  if (colon != std::string::npos && colon + 1 < t.size() && t[colon + 1] != ' ') t.insert(colon + 1, " ");
  const std::size_t first_i = t.find('i');
  if (first_i != std::string::npos && (first_i + 1 >= t.size() || t[first_i + 1] != '.')) t.insert(first_i + 1, ".");
  add_phase_form(t, constants);
  return fio::trim(t);
}

namespace {

// "BASR " or "BASI " and the parts of every basis vector of the atom: three integers of 3
// columns (the column then advances by 10) or three reals f8.4 (by 25), from column 6.
std::string parameter_line(const Basis_Work& w, int32_t atom, bool imag) {
  std::string line = imag ? "BASI " : "BASR ";
  std::size_t column = 6;
  for (int32_t n = 1; n <= w.count; ++n) {
    const std::array<float, 3> v = parts_of(w, n, atom, imag);
    const bool ints = murv::zbelongv(v);
    const std::string group = ints ? fio::line("(3i3)", int32_t(std::lround(v[0])), int32_t(std::lround(v[1])), int32_t(std::lround(v[2])))
                                   : fio::line("(3f8.4)", v[0], v[1], v[2]);
    // Columns count from 1. An integer group takes 9 columns and a real group 24, so the advance
    // by 10 or 25 leaves one blank between groups: two integer vectors occupy columns 6 to 14 and
    // 16 to 24.
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    line.replace(column - 1, std::min(group.size(), line.size() - (column - 1)), group);
    column += ints ? 10 : 25;
  }
  return fio::trim(line);
}

void write_block_head(Vandrosk_State& vs, std::ostream& kv, int32_t n_atoms, const Basis_Work& w) {
  kv << "\n ----- Block-of-lines for PCR start just below this line\n";
  const char first = vs.job.spg_symbol.view().empty() ? ' ' : vs.job.spg_symbol.view()[0];
  kv << first << " -1                           <--Space group symbol for hkl generation\n";
  kv << "! Nsym   Cen  Laue Ireps N_Bas \n";
  fio::write(kv, "(5i6)", n_atoms, 1, 1, -1, w.count);
  kv << "! Real(0)-Imaginary(1) indicator for Ci\n";
  std::string zeros;
  for (int32_t n = 1; n <= w.count; ++n) {
    zeros += "  0";
    // Nine indicators go on a line. The second condition avoids an empty line when the count is a
    // multiple of nine: 9 vectors give one line, 10 give two.
    if (n % 9 == 0 && n < w.count) zeros += "\n";
  }
  kv << zeros << '\n';
}

void write_listing_head(std::ostream& o) {
  fio::write(o, "(/,a)", " ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
  o << "       \n"
    << "       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related \n"
    << "       by lattice translations are the following:\n";
}

void write_constants(std::ostream& o, const Basis_Work& w) {
  if (w.constants.empty()) return;
  fio::write(o, "(/,/,a)", "        Values of real constants r0,r1,...");
  std::string line;
  for (std::size_t m = 0; m < w.constants.size(); ++m) {
    // Ten constants share a line. With 12 constants the first line holds r0 to r9, and the second,
    // flushed by the end test, p0 and p1.
    if (m % 10 == 0) line = std::string(10, ' ');
    line += fio::line("(a,a,a,f10.6)", "    ", constant_name(m), " = ", w.constants[m]);
    if (m % 10 == 9 || m + 1 == w.constants.size()) o << line << '\n';
  }
  o << '\n';
  for (std::string_view s :
       {" To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ",
        " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },",
        " being T the translation associated to a symmetry operator", " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...",
        " Look for common factors and conjugation operations to further simplify the expressions "})
    o << "       " << s << '\n';
}

}  // namespace

// The two streams are filled side by side: kv gets the lines to paste, bsr the readable
// expressions. Both pointers are null after Vandrosk_State::reset, so they must be set before this
// call. The site counts from 1, and w must hold the basis vectors of that same site, with three
// columns per atom.
void Write_Paste_Block(Vandrosk_State& vs, int32_t site, const Basis_Work& w) {
  std::ostream& o = *vs.bsr;
  std::ostream& kv = *vs.kv;
  const Site& s = vs.job.sites[std::size_t(site - 1)];
  write_block_head(vs, kv, s.atom_count, w);
  write_listing_head(o);
  for (int32_t j = 1; j <= s.atom_count; ++j) {
    const std::size_t a = std::size_t(j - 1);
    kv << "SYMM " << s.op_xyz[a].view() << '\n' << parameter_line(w, j, false) << '\n' << parameter_line(w, j, true) << '\n';
    fio::write(o, "(/,a,a,a,a8,3f8.4)", "       SYMM ", s.op_xyz[a], "   Atom: ", s.name[a], s.pos[a]);
    o << "       " << Fourier_Expression(j, w) << '\n';
  }
  write_constants(o, w);
  kv << " ----- End-of-block of lines for PCR \n";
}

}  // namespace vdk
