// Refinement codewords: decoding every family into parameter numbers and multipliers (with
// the starting values in VALX), the magnetic helix rule, the last-domain and excluded-pattern
// rules, encoding back, the highest raw number and the per-phase unrefined flags.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/codes/kv_code_families.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Degrees are divided by this to get radians and an arccosine is multiplied by it to get degrees.
constexpr float Deg_Per_Rad = 57.29578f;

// Set by the first code beyond MaxPARAM of a decoding.
bool decode_failed = false;

// Accepts either sign of jbt, so a test for 4 also takes -4.
bool is_jbt(int32_t jbt, int32_t a, int32_t b) { return std::abs(jbt) == a || std::abs(jbt) == b; }

// Decodes one slot in place: the number array gets n, the code its multiplier; a positive
// multiplier gives a parameter still near zero its starting value.
bool decode_slot(float& code, float value, int32_t& number, int32_t& h) {
  const Split_Code s = split_code(code);
  // A refused slot keeps its raw code and its old number; only the error record, decode_failed and
  // the false result tell the caller.
  if (!s.fits || s.number > dims().MaxPARAM) {
    report_code_error(code);
    decode_failed = true;
    return false;
  }
  number = s.number;
  code = s.mult;
  h = std::max(h, s.number);
  float& v = arrays().VALX(s.number);
  // Slots that share a number share one parameter: the first with a positive multiplier and a
  // value above 1e-6 in size sets it, and later ones leave it alone. With codes 51 and 51 on
  // values 0.3 and 0.4, parameter 5 starts at 0.3 if it was zero before.
  if (std::fabs(v) <= 1e-6f && s.mult > 0.0f) v = value;
  return true;
}

// ---- the helix rule -------------------------------------------------------------------------

struct HelixCosines {
  float ca = 0, cb = 0, cg = 0;  // cos alpha (b, c), cos beta (a, c), cos gamma (a, b)
};

// From the phase's constrained cell of pattern 1 (the slots 9-11 hold cell terms by then).
HelixCosines helix_cosines(int32_t phase) {
  const Vec<float, 6>& c = php(phase, 1).Cell_Patt;
  return {std::cos(c(4) / Deg_Per_Rad), std::cos(c(5) / Deg_Per_Rad), std::cos(c(6) / Deg_Per_Rad)};
}

// Only writes the message. Both helix routines return through it before they touch the atom, so
// its values and codes stay as decoded.
void helix_not_applied(int32_t phase, int32_t a, std::string_view why) {
  Write_Message_Line(fio::line("(a,i2,a,a,a,a)", " Helix constraint not applied for phase ", phase, ", atom ",
                               atom(a).Atom_Label.trimmed(), ": ", why));
}

// A component computed from the others must not be refined on its own, so both its multiplier and
// its number go to zero.
void clear_slot_code(int32_t a, int32_t k) {
  params().Atom_Codes(a, k) = 0.0f;
  params().Atom_Numbers(a, k) = 0;
}

// Real part (Rx, Ry, Rz) in slots 6-8, imaginary part in 9-11: Iz makes them perpendicular.
void helix_cartesian(int32_t phase, int32_t a, const HelixCosines& c) {
  auto& v = params().Atom_Values;
  const float rx = v(a, 6), ry = v(a, 7), rz = v(a, 8), ix = v(a, 9), iy = v(a, 10);
  // The scalar product of both parts in the unit-axis cell is linear in Iz; this is the factor of
  // Iz, and the bracket below holds the remaining terms. With right angles, R = (1, 2, 2) and I =
  // (2, 1, Iz) give Iz = -(2 + 2) / 2 = -2.
  const float den = rz + c.cb * rx + c.ca * ry;
  if (den == 0.0f || !std::isfinite(den)) return helix_not_applied(phase, a, "zero denominator");
  v(a, 11) = -(rx * ix + ry * iy + c.cg * (rx * iy + ry * ix) + rz * (c.cb * ix + c.ca * iy)) / den;
  clear_slot_code(a, 11);
}

// Modulus, phi, theta of the real part in 6-8 and of the imaginary part in 9-11 (degrees).
void helix_spherical(int32_t phase, int32_t a) {
  auto& v = params().Atom_Values;
  const float phr = v(a, 7), thr = v(a, 8), thi = v(a, 11);
  // With polar angles more than 90 degrees apart, no azimuth can make the two parts perpendicular.
  // The imaginary part then takes the azimuth of the real one and a theta 90 degrees further: thr
  // = 10, thi = 120 becomes theta 100.
  if (std::fabs(thr - thi) > 90.0f) {
    v(a, 10) = phr;
    v(a, 11) = thr + 90.0f;
  } else {
    const float sr = std::sin(thr / Deg_Per_Rad), si = std::sin(thi / Deg_Per_Rad);
    if (sr == 0.0f || si == 0.0f) return helix_not_applied(phase, a, "zero denominator");
    // Perpendicular directions satisfy cos(phi difference) = -cot(thr) cot(thi). For thr = thi =
    // 45 the argument is -1, so the imaginary part lies at phr + 180.
    const float arg = -(std::cos(thr / Deg_Per_Rad) / sr) * (std::cos(thi / Deg_Per_Rad) / si);
    // Written as a negated range test so that a NaN argument is refused too.
    if (!(arg >= -1.0f && arg <= 1.0f)) return helix_not_applied(phase, a, "arccosine argument outside [-1, 1]");
    v(a, 10) = phr + std::acos(arg) * Deg_Per_Rad;
  }
  clear_slot_code(a, 10);
}

// Needs the atom's slots already decoded, since it looks at their numbers: the rule acts only when
// slot 8 (Jbt 1) or slot 7 (Jbt -1) carries a parameter number.
void apply_helix_rule(int32_t phase, int32_t a, const HelixCosines& c) {
  const int32_t jbt = ph(phase).Jbt;
  if (jbt == 1 && params().Atom_Numbers(a, 8) != 0) helix_cartesian(phase, a, c);
  if (jbt == -1 && params().Atom_Numbers(a, 7) != 0) helix_spherical(phase, a);
}

// ---- the families in decoding order -----------------------------------------------------------

bool decode_vectors(int32_t phase, int32_t& h) {
  Param_State& p = params();
  for (int32_t v = 1; v <= std::min(ph(phase).Nvk, N_EQ); ++v)
    for (int32_t j = 1; j <= 3; ++j) {
      // Clearing the code before it is decoded makes both number and multiplier come out as zero.
      if (codes().Phase_Fixed(phase)) p.Kvec_Codes(phase, v, j) = 0.0f;
      if (!decode_slot(p.Kvec_Codes(phase, v, j), p.Kvec_Values(phase, v, j), p.Kvec_Numbers(phase, v, j), h))
        return false;
    }
  return true;
}

// Only the populations that are not fixed by the sum rule can be refined: the last chirality
// population (chiral), or every chirality row and the last population (not chiral).
bool decode_domains(int32_t phase, int32_t& h) {
  Magnetic_Domain_Set* d = domain_set(phase);
  if (!d || d->Num_Dom < 1) return true;
  const int32_t nd = std::min(d->Num_Dom, N_DOMAINS);
  // The clearing must precede the decoding loop, or the dependent population would receive a
  // number. With three domains that are not chiral, only Dom_Code(1, 1) and Dom_Code(1, 2) can
  // stay refined.
  if (d->Chiral_Dom) {
    d->Dom_Code(2, nd) = 0.0f;
  } else {
    for (int32_t k = 1; k <= nd; ++k) d->Dom_Code(2, k) = 0.0f;
    d->Dom_Code(1, nd) = 0.0f;
  }
  const int32_t rows = d->Chiral_Dom ? 2 : 1;
  for (int32_t k = 1; k <= nd; ++k)
    for (int32_t j = 1; j <= rows; ++j)
      if (!decode_slot(d->Dom_Code(j, k), d->Dom_Pop(j, k), d->Dom_Par(j, k), h)) return false;
  return true;
}

// Phase slots come before global slots here, unlike in for_each_code_slot; the order decides which
// slot gives a shared parameter its starting value.
bool decode_pattern(int32_t n, int32_t& h) {
  Param_State& p = params();
  const bool excluded = pat(n).Pattern_Refine_Flag == 0;
  for (int32_t k = 1; k <= runc().Nph; ++k)
    for (int32_t s = 1; s <= MPAR; ++s) {
      if (excluded) p.Phase_Codes(k, s, n) = 0.0f;
      if (!decode_slot(p.Phase_Codes(k, s, n), p.Phase_Values(k, s, n), p.Phase_Numbers(k, s, n), h)) return false;
    }
  for (int32_t s = 1; s <= NGL; ++s) {
    if (excluded) p.Global_Codes(s, n) = 0.0f;
    if (!decode_slot(p.Global_Codes(s, n), p.Global_Values(s, n), p.Global_Numbers(s, n), h)) return false;
  }
  return true;
}

void mark_phase_fixed() {
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    bool used = false;
    // With both flags 0 or 1, the sum is 2 only when the phase contributes to the pattern and the
    // pattern is refined. One such pattern keeps the phase free.
    for (int32_t n = 1; n <= dims().npatt; ++n)
      if (php(k, n).Contrib + pat(n).Pattern_Refine_Flag == 2) used = true;
    codes().Phase_Fixed(k) = !used;
  }
}

}  // namespace

// ---- shared helpers ---------------------------------------------------------------------------

Split_Code split_code(float code) {
  const float a = std::fabs(code);
  const float q = a / 10.0f;
  Split_Code s;
  // The limit is 2^31, beyond which the conversion to int32 is undefined; the negated comparison
  // also catches NaN.
  if (!(q < 2147483648.0f)) {
    s.fits = false;
    return s;
  }
  s.number = int32_t(q);
  // For -121 the quotient is 12.1, so the number is 12 and the multiplier 121 - 120 = 1, which
  // then takes the sign and becomes -1.
  s.mult = a - 10.0f * float(s.number);
  if (code < 0.0f) s.mult = -s.mult;
  return s;
}

float make_code(int32_t number, float mult) {
  if (number == 0) return mult;
  // The sign belongs to the whole word, not to the multiplier's digits: number 12 with multiplier
  // -1 gives -(120 + 1) = -121.
  const float c = 10.0f * float(number) + std::fabs(mult);
  return mult < 0.0f ? -c : c;
}

float code_word(float code, int32_t number) {
  if (!program().Codes_Decoded) return code;
  // A multiplier without a number survives only under automatic numbering, where it still asks for
  // a parameter.
  return number != 0 ? make_code(number, code) : (codes().Aut ? code : 0.0f);
}

void report_code_error(float code) {
  codes().Refused_Code = code;
  murv::findfmt_error_code = 100;
  murv::findfmt_messages.clear();
  murv::findfmt_messages.nlines = 2;
  murv::findfmt_messages.txt[0] = fio::line("(a,f12.2)", "                        Error in a code: ", code);
  murv::findfmt_messages.txt[1] =
      fio::line("(a,i4)", "    The maximum number of parameters is: ", dims().MaxPARAM);
}

Magnetic_Domain_Set* domain_set(int32_t phase) {
  const int32_t s = ph(phase).Mag_Dom_Set;
  // Any index outside 1..N_DOMAIN_SETS counts as no set, so callers must test for null.
  if (s < 1 || s > N_DOMAIN_SETS) return nullptr;
  return &model().Domain_Sets(s);
}

int32_t atom_offset(int32_t phase) {
  int32_t off = 0;
  for (int32_t k = 1; k < phase; ++k) off += ph(k).Nat;
  return off;
}

// ---- decoding ---------------------------------------------------------------------------------

void Decode_Atom_Codes(int32_t phase, int32_t atom_count, int32_t first_offset, int32_t& max, bool phase_fixed) {
  Param_State& p = params();
  HelixCosines c;
  const bool helix = ph(phase).Hel == 1;
  if (helix) c = helix_cosines(phase);
  int32_t& cls = codes().Aniso_Class(phase);
  // Starts again at 0 and rises to the highest class any atom asks for: 1 for N_t 2 or 3, 2 for a
  // nonzero value in slots 9 to 11, 3 for N_t 4 or 5.
  cls = 0;
  for (int32_t i = 1; i <= atom_count; ++i) {
    const int32_t a = first_offset + i;
    const int32_t nt = atom(a).N_t;
    if (nt == 2 || nt == 3) cls = std::max(cls, 1);
    if (nt == 4 || nt == 5) cls = std::max(cls, 3);
    for (int32_t k = 1; k <= NAT_P; ++k) {
      if (phase_fixed) p.Atom_Codes(a, k) = 0.0f;
      if (!decode_slot(p.Atom_Codes(a, k), p.Atom_Values(a, k), p.Atom_Numbers(a, k), max)) return;
      if (std::fabs(p.Atom_Values(a, k)) >= 1e-9f && k >= 9 && k <= 11) cls = std::max(cls, 2);
    }
    // Comes after the slot loop because the rule reads the numbers and values of several slots of
    // this atom.
    if (helix) apply_helix_rule(phase, a, c);
  }
}

void Decode_Codewords(int32_t& max) {
  decode_failed = false;
  max = 0;
  int32_t offset = 0;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    const Phase_Controls& f = ph(k);
    if (!is_jbt(f.Jbt, 2, 3)) {
      Decode_Atom_Codes(k, f.Nat, offset, max, codes().Phase_Fixed(k));
      // Replaces the class Decode_Atom_Codes has just found, so it has to follow that call.
      if (std::abs(f.Jbt) == 4) codes().Aniso_Class(k) = 1;
    }
    // The offset advances even for phases whose atoms are not decoded, or the next phase would
    // read the wrong atoms.
    offset += f.Nat;
    if (!decode_vectors(k, max) || !decode_domains(k, max)) return;
  }
  for (int32_t n = 1; n <= dims().npatt; ++n)
    if (!decode_pattern(n, max)) return;
}

void Set_Codewords() {
  Code_State& cs = codes();
  // Taken before Aut can be switched on below; it records that the caller had neither automatic
  // numbering nor a refined count, so both are put back at the end.
  const bool keep = !cs.Aut && cs.Refined_Count == 0;
  int32_t refined = 0;
  for (int32_t n = 1; n <= dims().npatt; ++n) refined += pat(n).Pattern_Refine_Flag;
  // Excluded patterns lose their codes, which can leave unused numbers; automatic numbering closes
  // those holes.
  if (refined < dims().npatt) cs.Aut = true;
  // Must run before the decoding, which reads Phase_Fixed.
  mark_phase_fixed();
  int32_t h = 0;
  Decode_Codewords(h);
  program().Codes_Decoded = true;
  if (decode_failed) return;
  if (cs.Aut) {
    if (!number_bare_codes(h)) return;
  }
  // This is the highest number as read, not the count after numbering: with numbers 1 and 5 alone
  // in use, Refined_Count becomes 2 while Maximum_Lcode is 5.
  cs.Maximum_Lcode = h;
  if (keep) {
    cs.Refined_Count = 0;
    cs.Aut = false;
  }
}

// ---- encoding, the highest raw number, the unrefined flags -------------------------------------

void Encode_Codewords() {
  program().Codes_Decoded = true;  // code_word encodes only while the codes are decoded
  for_each_code_slot([](float& code, float&, int32_t& number) { code = code_word(code, number); });
  program().Codes_Decoded = false;
}

// Meant for raw codewords, where 21 and -121 give 12; decoded slots hold multipliers only and no
// longer show their numbers.
void Get_Maximum_Lcode(int32_t& max) {
  max = 0;
  for_each_code_slot([&max](float& code, float&, int32_t&) {
    const Split_Code s = split_code(code);
    if (s.fits) max = std::max(max, s.number);
  });
}

void Flag_Unrefined_Atoms() {
  const Param_State& p = params();
  int32_t offset = 0;
  for (int32_t k = 1; k <= runc().Nph; ++k) {
    const Phase_Controls& f = ph(k);
    bool refined = false;
    for (int32_t a = offset + 1; a <= offset + f.Nat && !refined; ++a)
      for (int32_t s = 1; s <= NAT_P; ++s)
        if (p.Atom_Numbers(a, s) != 0) refined = true;
    // For these phases the further parameters count as atomic ones, looked up in pattern 1 only.
    if (is_jbt(f.Jbt, 4, 6))
      for (int32_t j = 1; j <= f.Furth && PS_Further + j <= MPAR; ++j)
        if (p.Phase_Numbers(k, PS_Further + j, 1) != 0) refined = true;
    // The flag is only ever raised here; a phase with refined atoms keeps whatever value it had.
    if (!refined) codes().No_Atom_Refinement(k) = true;
    offset += f.Nat;
  }
}

}  // namespace kv
