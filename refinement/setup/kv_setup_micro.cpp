// Microstructure texts of the profile block: the size model of a phase (platelet or needle
// axis, selective size conditions, harmonic coefficients), its strain model (with the
// microstrain axis), their fixed descriptions, and the hkl-dependent shift models with their
// parameters and conditions.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

using namespace setup_detail;

namespace {

// The indices run phase, slot, pattern, so the pattern comes last here and the slot in the middle.
// All three are int32_t, so a swapped slot and pattern would still compile.
float value(int32_t ph, int32_t s, int32_t p) { return params().Phase_Values(ph, s, p); }
// A codeword is stored under the same three indices as its value, so one slot number finds both.
// The listing functions below rely on this when they print a value beside or above its code.
float code(int32_t ph, int32_t s, int32_t p) { return params().Phase_Codes(ph, s, p); }

// One write of the texts, one per line (a format of A's joined by "/", with a trailing "/"
// when the block ends with an empty line).
void text_block(const std::vector<std::string_view>& lines, bool trailing_empty) {
  // The format grows in the same loop as the item list, so the number of a's matches the number of
  // texts. Three lines give (a/a/a), or (a/a/a/) when an empty line has to follow.
  std::string fmt = "(";
  fio::OutItems items;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    fmt += i == 0 ? "a" : "/a";
    // The entries are views, so the text behind them must live until the write below. Literals and
    // the static strings used by the callers meet this.
    fio::add_item(items, lines[i]);
  }
  fmt += trailing_empty ? "/)" : ")";
  fio::write_items(listing_out(), fio::format(fmt), items);
}

// The reference line that closes the harmonic size models (52 characters).
const std::string& harmonics_reference() {
  // Being static, the padded text is built on the first call and outlives it, so the views that
  // text_block takes of it stay valid.
  static const std::string s = padded("    Ref.: harmonic broadening, J.Appl.Cryst.1993,527", 52);
  return s;
}

// n values of slots first .. first + n - 1 on one line, then their codewords on the next.
void slot_values_and_codes(int32_t ph, int32_t p, int32_t first, int32_t n) {
  // Values and codes are gathered in one pass but written as two records. Both formats use fields
  // 11 columns wide, so each code stands under its value; with n = 6 they are (6f11.6) and
  // (6f11.4).
  fio::OutItems v, c;
  for (int32_t s = first; s < first + n; ++s) {
    fio::add_item(v, value(ph, s, p));
    fio::add_item(c, code(ph, s, p));
  }
  fio::write_items(listing_out(), fio::format("(" + std::to_string(n) + "f11.6)"), v);
  fio::write_items(listing_out(), fio::format("(" + std::to_string(n) + "f11.4)"), c);
}

// One harmonic size model: second is the line that names the lattice, label and label_tail
// together head the first row of coefficients, and label2 heads the second row. n1 counts the
// coefficients read from slot 51 on, n2 those from slot 57 on, with n2 = 0 for a single row. A
// table with a second row needs n1 = 6, or the slots would leave a gap or overlap.
struct HarmonicTable {
  int32_t m;
  std::string_view second, label, label_tail, label2;
  int32_t n1, n2;
};

// Rows are found by position, not by searching for m, so they must stay in unbroken order from 15
// to 22; a new model goes at the end. The order of the names in a label is also the order of the
// slots: for model 17, K00 is slot 51, K41 is 52, K61 is 53, K62 is 54 and K81 is 55.
constexpr std::array<HarmonicTable, 8> Harmonic_Tables{{
    {15, "    broadening for a monoclinic lattice (b-unique)",
     "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", "", "    Y42+       Y42-        Y40", 6, 3},
    {16, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43-        Y60       Y63", "       Y66+", "", 7, 0},
    {17, "    broadening for a cubic lattice", "    K00        K41         K61        K62         K81 ", "", "", 5, 0},
    {18, "    broadening for an orthorhombic lattice ",
     "    Y00        Y20         Y22+       Y40         Y42+      Y44+", "", "", 6, 0},
    {19, "    broadening for a hexagonal lattice ",
     "    Y00        Y20         Y40        Y60         Y66+      Y66-", "", "", 6, 0},
    {20, "    broadening for a trigonal lattice (hexagonal setting)",
     "    Y00        Y20         Y40        Y43+        Y43- ", "", "", 5, 0},
    {21, "    broadening for a tetragonal lattice ",
     "    Y00        Y20         Y40        Y44+        Y44-      Y60", "", "    Y64+       Y64-", 6, 2},
    {22, "    broadening for a triclinic lattice ",
     "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", "", "", 6, 0},
}};

// Prints the heading of the model and then one or two rows of coefficients with their codes. The
// caller must pass am between 15 and 22, since the table is indexed without a check.
void harmonic_coefficients(int32_t ph, int32_t p, int32_t am) {
  // Model 15 is row 0 and model 22 is row 7, the last one.
  const HarmonicTable& t = Harmonic_Tables[std::size_t(am - 15)];
  const std::string_view first = am == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                                          : " => Coefficients of Spherical Harmonics for anisotropic size ";
  // The tail continues the label on the same line, which is why its format has a comma where the
  // others have a slash. Model 16 uses it because its seven names are split over two strings.
  if (t.label_tail.empty()) out7("(a/a/a)", first, t.second, t.label);
  else out7("(a/a/a,a)", first, t.second, t.label, t.label_tail);
  slot_values_and_codes(ph, p, 51, t.n1);
  if (t.n2 == 0) return;
  out7("(a)", t.label2);
  // The second row starts at slot 57, right after the six slots 51 to 56 of the first. Model 15
  // thus covers 51 to 59 and model 21 covers 51 to 58.
  slot_values_and_codes(ph, p, 57, t.n2);
}

// Lists count conditions of the form n1.H + n2.K + n3.L = n4.n + n5, each with its own size
// parameter. The coefficients belong to the phase, while the parameter and its code are taken for
// pattern p. The parameter is inverse to the size: by the heading, D = 200 gives p = 5.
void selective_size(int32_t ph, int32_t p, int32_t count) {
  const Phase_Controls& f = kv::ph(ph);
  out7("(a)", " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
  for (int32_t i = 1; i <= count; ++i) {
    // Condition i owns slot 50 + i, so the nine conditions of model -9 fill slots 51 to 59. The
    // harmonic models use the same slots, which works because a phase has one size model at a
    // time.
    const int32_t s = 50 + i;
    // The group 5(i3,a) takes the five integers, each followed by its text. Coefficients 1, 1, 0,
    // 2, 1 read as 1H + 1K + 0L = 2n +/- 1, which selects reflections with H+K odd.
    out7("(3x,5(i3,a),a,f12.5,a,f10.3,a,3i3)", f.Size_Cond(1, i), "H + ", f.Size_Cond(2, i), "K + ", f.Size_Cond(3, i),
         "L = ", f.Size_Cond(4, i), "n +/- ", f.Size_Cond(5, i), " ; ", "   Size-param:", value(ph, s, p), "  Code: ",
         code(ph, s, p), "  Additional condition:", f.Cond_Par(1, i), f.Cond_Par(2, i), f.Cond_Par(3, i));
  }
}

}  // namespace

// Writes the fixed description of size model m and reads no phase data; the axis, conditions or
// coefficients are added by write_size_strain_models. A number without a case, such as 0 or 23,
// writes nothing.
void Write_Aniso_Size_Model(int32_t m) {
  switch (m) {
    // Models 1 and -1 differ in how Phi acts. For a reflection along the axis, Phi = 0, so the
    // cosine form adds the whole of e to Y; the sine form adds none there and the whole of e at 90
    // degrees.
    case 1:
      return text_block({" => Platelet-like size effect: Lorentzian FWHM",
                         "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
                         "    e is the anisotropic component and Phi=[hkl]^[uvw]"},
                        false);
    case -1:
      return text_block({" => Needle-like size effect: Lorentzian FWHM",
                         "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
                         "    e is the anisotropic component AND phi=[hkl]^[uvw]"},
                        false);
    case 2: return out7("(a)", " => Only 00L reflections are broadened by size");
    case 3: return out7("(a)", " => Only 0K0 reflections are broadened by size");
    case 4: return out7("(a)", " => Only H00 reflections are broadened by size");
    case 5: return out7("(a)", " => Only HK0 reflections are broadened by size");
    case 6: return out7("(a)", " => Only H0L reflections are broadened by size");
    case 7: return out7("(a)", " => Only 0KL reflections are broadened by size");
    case 8: return out7("(a)", " => Only satellites are broadened by size effects");
    case 9: return out7("(a)", " => Only h=2n+1,k=2m+1 are broadened by size effects");
    case 10: return out7("(a)", " => Only (H0L) wiht H+L=2n are broadened by size effects");
    case 11: return out7("(a)", " => Only (HKL) with H<>K are broadened by size effects");
    case 12: return out7("(a)", " => Only (HKL) with h=2n+1 are broadened by size effects");
    case 13: return out7("(a)", " => Only (HKL) with h=2n, k=2n+1 are broadened by size effects");
    case 14:
      return out7("(a,a)", " => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 ", "are broadened by size effects");
    case -14:
      return out7("(a,a)", " => Only (HKL) of the same parity are free ",
                  "from broadening effects (Cu3Au-Antiphase Domains) ");
    case 15:
      return text_block({" => Lorentzian broadening for Monoclinic with b-axis up to",
                         "    4th-order (Laue class: 2/m, only lorentzian comp.)",
                         "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", harmonics_reference()},
                        false);
    case 16:
      return text_block({" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
                         "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
                         "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", harmonics_reference()},
                        false);
    case 17:
      return text_block({" => Cubic Anisotropic Broadening using Cubic Harmonics up",
                         "    to 8-th order (only lorentzian comp.) ",
                         "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
                         "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
                         "    No restrictions for Laue class m -3  (SPG:195-206)", harmonics_reference()},
                        false);
    case 18:
      return text_block({" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
                         "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
                         "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", harmonics_reference()},
                        false);
    case 19:
      return text_block({" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
                         "    to 6-th order (only lorentzian comp.) ",
                         "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
                         "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
                         "    No restrictions for Laue class 6/m  (SPG:168-176)", harmonics_reference()},
                        false);
    case 20:
      return text_block({" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
                         "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
                         "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", harmonics_reference()},
                        false);
    case 21:
      return text_block({" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
                         "    to 6-th order (only lorentzian comp.) ",
                         "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
                         "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
                         "    No restrictions for Laue class 4/m  (SPG:75-88)", harmonics_reference()},
                        false);
    case 22:
      return text_block({" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
                         "    to 2-th order (only lorentzian comp.) ",
                         "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", harmonics_reference()},
                        false);
    default:
      // Models -2 to -9 share one text, because the number only says how many conditions follow.
      // Model -1 and model -14 have cases of their own above and do not reach this test.
      if (m >= -9 && m <= -2)
        text_block({" =>  Broadening of Bragg reflections according to the expressions: ",
                    "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
                    "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
                    "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
                    "     SZ is the refined parameter for reflections with hkl satisfying the ",
                    "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
                    "     The presence of this type of broadening is typical of antiphase domains "},
                   true);
      return;
  }
}

// Writes the formula of strain model m. The factor P recurs in most of them: 180/pi turns radians
// into degrees and sqrt(8 Ln2), about 2.355, turns a standard deviation into a full width at half
// maximum. With the 1.E-03 this makes P about 0.135 tan(theta).
void Write_Strain_Model(int32_t m) {
  static const std::string lanis_reference = padded("    Formula from: J. Less-Common Met. 129, 105-114 (1987) ", 58);
  switch (m) {
    // The difference H*H-K*K makes the width vanish for reflections such as 110, while 200 is
    // broadened in full.
    case 1:
      return text_block({" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
                         "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    case 2:
      return text_block({" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
                         "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    case 3:
      return text_block({" => Strain along [110] in a monoclinic P112/m lattice ",
                         "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
                         "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    // The two directions add as squares, so e1 and e2 act separately: a reflection with H = -K has
    // D1 = 0 and one with H = K has D2 = 0.
    case 4:
      return text_block({" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
                         "    Gaussian FWHM^2= D1^2 + D2^2,  where:", "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
                         "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
                         "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    // For an h00 reflection only the sx term is left. With SQ = (h/a)^2 the formula reduces to
    // FWHM = 2.P.sx, the same for each order h.
    case 5:
      return text_block({" => Strain along a and/or b in an orthorrombic lattice ",
                         "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
                         "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
                         "    the refined parameters are: sx,sy and corr(ab)",
                         "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    case 6:
      return text_block({" => Strain along a, b and c in an orthorrombic lattice ",
                         "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
                         "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
                         "       +sz**2.(l/c)**4}/SQ.SQ ,  where:", "    the refined parameters are: sx,sy and sz",
                         "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    case 7:
      return text_block({" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
                         "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]",
                         "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"},
                        true);
    // In-plane indices enter through m^2 = h^2+k^2+hk. For 110, m^2 = 3, so SQ = 3A and Var(SQ) =
    // 9 Saa^2, which leaves FW = P Saa/A, the same as for 100.
    case 8:
      return text_block({" => Strain adapted for hexagonal lattices   ", "    3 strain parameters corresponding to: ",
                         "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
                         "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
                         "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ",
                         " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"},
                        true);
    // For h00 reflections S(2), S(3) and S(4) are zero, so Par(1) alone sets the width there;
    // Par(2) needs l different from 0.
    case 9:
      return text_block({" => Strain adapted for compounds LaNi5-like. Formula by:  ", lanis_reference,
                         "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
                         "    -> S(1) =                                   x   Par(1)",
                         "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
                         "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
                         "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"},
                        true);
    // This propagates the errors of A, B and C into SQ. Each correlation multiplies a product of
    // two different squared indices, so it has no effect on h00, 0k0 and 00l reflections.
    case 10:
      return text_block({" => Strain adapted for Orthogonal lattices   ", "    6 strain parameters corresponding to :",
                         "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ",
                         "  ->     SQ = A h^2+ B k^2 + C l^2 ", "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ",
                         "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
                         "              2 Sbb Scc Cbc k^2 l^2 ",
                         " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"},
                        true);
    // Compared with model 10, the angle between a and b adds a term D hk to SQ. It brings its own
    // Sdd and a correlation with C, whose contribution changes sign with h k.
    case 11:
      return text_block({" => Strain in Monoclinic lattices (001-> 2-fold axis)",
                         "    8 strain parameters corresponding to :",
                         "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
                         "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
                         "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
                         "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
                         "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ",
                         " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}"},
                        true);
    // The caller has already printed the model number, so an unknown number leaves that heading
    // without a description.
    default: return;
  }
}

// Writes the size part and then the strain part of one phase, each as heading, description and the
// numbers that belong to it. Str decides how much appears: above 1 nothing, exactly 0 both parts,
// any other value only the size part.
void write_size_strain_models(int32_t ph, int32_t p) {
  const Phase_Controls& f = kv::ph(ph);
  if (f.Str > 1) return;
  const int32_t m = f.Size_Model;
  if (m != 0) {
    out7("(a,i2,a/)", " => The ", m, "th model for size is used");
    Write_Aniso_Size_Model(m);
    // The absolute value lets one test serve both signs of the axis model. The selective range
    // must still be tested on m itself, since its sign tells -2 to -9 from the fixed conditions 2
    // to 9.
    const int32_t am = std::abs(m);
    if (am == 1) out7("(a,3f8.4/)", " => Platelet(1) or Needle(-1) axis: ", f.Size_Axis(1), f.Size_Axis(2), f.Size_Axis(3));
    else if (m >= -9 && m <= -2) selective_size(ph, p, -m);
    else if (am >= 15 && am <= 22) harmonic_coefficients(ph, p, am);
  }
  const int32_t s = f.Strain_Model;
  if (f.Str != 0 || s == 0) return;
  out7("(a,i2,a/)", " => The ", s, "th model for strain is used");
  Write_Strain_Model(s);
  // Model 7 is the one strain model here that refers to a direction, so the axis is printed for it
  // alone.
  if (s == 7) out7("(a,3f8.4/)", " => Microstrain axis: ", f.Strain_Axis(1), f.Strain_Axis(2), f.Strain_Axis(3));
}

// Writes the description of shift model m. The ranges do not overlap, so the order of the branches
// does not matter; a number outside them gets the message at the end instead of a formula.
void Write_Shift_Model(int32_t m) {
  if (m == 2) {
    text_block({" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
                "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
                "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl"},
               true);
  } else if (m == 1 || m == -1) {
    // With [hkl] along the axis, Phi = 0: the cosine form shifts the reflection by the whole of
    // Shift1 and the sine form by nothing.
    text_block({" => Uniaxial shifts along a direction [S1,S2,S3] ", "     Shift of Bragg reflections of the form: ",
                "             Shv = Shift1 * cos(Phi)    (Ishif= 1)", "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
                "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"},
               true);
  } else if (m >= -10 && m <= -2) {
    // In the TwoTheta form, Shift(i) = 1 with d = 2 and theta = 45 degrees gives 1 * 2 * 4 * 1 *
    // 0.01 = 0.08. The three forms cover the same shift in different pattern scales.
    text_block({" =>  Shifts of Bragg reflections according to the expressions: ",
                "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
                "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
                "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
                "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
                "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
                "     The presence of this type of shifts is typical of stacking and twin faults "},
               true);
  } else if ((m >= 101 && m <= 114) || m == -102) {
    // The counts 6 and 15 are the numbers of ways to split the powers H+K+L = 2 and H+K+L = 4 over
    // three indices.
    text_block({" =>  Shifts of Bragg reflections according to the expressions: ",
                "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
                "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
                "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
                "     Shift is calculated according to a general expression of the form:",
                "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
                "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
                "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "},
               true);
  } else {
    out7("(a,i3)", " ==> Sorry, no shift model available! ", m);
  }
}

// Prints the shift model of a phase with its values for pattern p. It also sets N_Shift_Free,
// hence the non-const reference; that count is renewed only for models -2 to -10 and keeps its
// former value otherwise.
void write_shift_listing(int32_t ph, int32_t p) {
  Phase_Controls& f = kv::ph(ph);
  const int32_t m = f.ModS;
  if (m == 0) return;
  out7("(/a,i2,a/)", " => The ", m, "th model for hkl-dependent Shift is used");
  Write_Shift_Model(m);
  // Slots 38 to 40 hold the three general shift parameters and are printed for each model number
  // other than 0, including one that Write_Shift_Model does not know.
  out7("(/a,3f10.5)", " => Shift parameters: ", value(ph, 38, p), value(ph, 39, p), value(ph, 40, p));
  out7("(a,3f10.5/)", "              Codes : ", code(ph, 38, p), code(ph, 39, p), code(ph, 40, p));
  if (m == 1 || m == -1) {
    out7("(a,3f8.4/)", " => Shift-cos(1) or Shift-sin(-1) axis: ", f.Shift_Axis(1), f.Shift_Axis(2), f.Shift_Axis(3));
    return;
  }
  // From here on the negated model number is a count of conditions, which holds only for -2 to
  // -10. Other models, such as 2 or 101, end with the three parameters above.
  if (m < -10 || m > -2) return;
  out7("(a)", " => Shift conditions and shift parameters");
  // Reset before counting, because the function can run for several patterns of the same phase and
  // the count would otherwise add up.
  f.N_Shift_Free = 0;
  for (int32_t c = 1; c <= -m; ++c) {
    // With all three index coefficients zero the condition does not depend on hkl, and it is
    // counted apart from those that select reflections.
    if (f.Shift_Cond(1, c) == 0 && f.Shift_Cond(2, c) == 0 && f.Shift_Cond(3, c) == 0) ++f.N_Shift_Free;
    // Condition c owns slot 63 + c, so ten conditions fill slots 64 to 73, clear of the size slots
    // that end at 59.
    out7("((3x,5(i3,a),a,f12.5,a,f10.3))", f.Shift_Cond(1, c), "H + ", f.Shift_Cond(2, c), "K + ", f.Shift_Cond(3, c),
         "L = ", f.Shift_Cond(4, c), "n +/- ", f.Shift_Cond(5, c), " ; ", "   Shift-param:", value(ph, 63 + c, p),
         "  Code: ", code(ph, 63 + c, p));
  }
}

}  // namespace kv
