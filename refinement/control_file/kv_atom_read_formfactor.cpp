// Form-factor, multipolar and SASH atom lines read: the parameter pairs by form and type,
// the SASH matrix and terms, the multipolar exponents and local frame, and the betas of line
// kind 5. Records are numbered through all phases and the atom's Spc names its record.
#include <array>
#include <cmath>
#include <cstdlib>

#include "murvlib/murv_string_utilities.h"
#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace kv::atom_lines {

namespace {

bool read_pairs(int32_t a, int32_t count) {
  for (int32_t p = 0; p < count; ++p) {
    // Each pair takes seven slots: p 0 fills 19 to 25, p 1 fills 26 to 32, and the five pairs of a
    // MULT atom end at 53. The codes line follows its own values line.
    const int32_t lo = 19 + 7 * p;
    if (!read_run(a, "fffffff", lo, 7, false) || !read_run(a, "fffffff", lo, 7, true)) return false;
  }
  return true;
}

bool read_beta_lines(int32_t a) {
  if (!read_run(a, "ffffff", 13, 6, false)) return false;
  warn_betas(a, 13, 18);
  return read_run(a, "ffffff", 13, 6, true);
}

// The next record of a count (SASH or multipolar), refused beyond the 50 records.
bool next_record(int32_t& count, std::string_view item) {
  if (count >= N_FF_OBJECTS) {
    pcr_limit_error(item, N_FF_OBJECTS);
    return false;
  }
  ++count;
  return true;
}

bool read_sash_terms(Harm_Set& h) {
  std::array<int32_t, 36> t{};
  fio::InTargets targets;
  for (int32_t& v : t) fio::add_target(targets, v);
  if (!pcr_typed_items(std::string(36, 'i'), targets)) return false;
  // 36 integers are read whatever N is; those beyond per * N are dropped. For "ylmp" the second
  // term comes from t[3] to t[5], for "klj" from t[2] and t[3], its third index staying 0.
  const int32_t per = h.Kind.view() == "ylmp" ? 3 : 2;
  for (int32_t j = 1; j <= h.N; ++j)
    for (int32_t i = 1; i <= per && per * (j - 1) + i <= 36; ++i) h.Terms(i, j) = t[std::size_t(per * (j - 1) + i - 1)];
  return true;
}

bool read_sash_lines(int32_t a) {
  Model& m = model();
  if (!next_record(m.FF_Object_Count, "SASH records")) return false;
  const int32_t k = m.FF_Object_Count;
  atom(a).Spc = k;
  Harm_Set& h = m.Harm_Sets.at(std::size_t(k - 1));
  h = Harm_Set{};
  auto& x = h.Matrix;
  // The nine numbers run down the columns of the matrix: the second one is row 2, column 1.
  if (!pcr_typed_line("4ifffffffff", h.Kind, h.N, x(1, 1), x(2, 1), x(3, 1), x(1, 2), x(2, 2), x(3, 2), x(1, 3),
                      x(2, 3), x(3, 3)))
    return false;
  // Twelve terms of three are the 36 integers read_sash_terms takes.
  if (h.N < 0 || h.N > 12) {
    pcr_limit_error("terms of a SASH atom", 12);
    return false;
  }
  float sum = 0;
  for (float v : x) sum += std::fabs(v);
  // The sum is cut to an integer, so a total below 1 counts as no matrix: nine zeros become the
  // unit matrix.
  if (int32_t(sum) == 0)
    for (int32_t i = 1; i <= 3; ++i) x(i, i) = 1.0f;
  h.Terms.fill(0);
  // Lowered first, as both the test below and read_sash_terms compare with small letters. Of "klj"
  // just three characters are compared, so the fourth is free.
  murv::lcase(h.Kind.span());
  if (h.Kind.view() != "ylmp" && h.Kind.view().substr(0, 3) != "klj") {
    pcr_error({" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  return read_sash_terms(h);
}

// The frame line by angle and axis ("ffff"), else by two integers and four atom labels.
bool read_frame_line(Local_Frame_Record& f) {
  if (pcr_typed_line("ffff", f.Angle, f.Axis(1), f.Axis(2), f.Axis(3))) {
    if (std::fabs(f.Axis(1)) + std::fabs(f.Axis(2)) + std::fabs(f.Axis(3)) <= 1e-7f) {
      f.Axis(1) = f.Axis(2) = 0.0f;
      f.Axis(3) = 1.0f;
    }
    return true;
  }
  if (murv::findfmt_error_code == murv::findfmt_end_of_file) return false;
  // The failed first try has left its error behind; it must go, or a line that fits the second
  // form would still count as a failure.
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  const std::string line(pcr_last_line());
  int32_t ia = 0, ip = 0;
  fio::FStr<6> w1, w2, w3, w4;
  fio::InTargets t;
  fio::add_target(t, ia);
  fio::add_target(t, ip);
  for (auto* w : {&w1, &w2, &w3, &w4}) fio::add_target(t, *w);
  // This only checks the shape of the line: the numbers and labels read are dropped, and the
  // trimmed text is what the record keeps.
  if (!pcr_typed_text(line, "ii6666", t)) return false;
  f.From_Atoms = true;
  f.Frame_Text = fio::trim_view(line);
  return true;
}

bool read_multipolar_record(int32_t a) {
  Model& m = model();
  if (!next_record(m.Local_Frame_Count, "multipolar-atom records")) return false;
  const int32_t k = m.Local_Frame_Count;
  // Spc serves both kinds of record, which have separate counts, so the atom's type is needed to
  // tell which one the number means.
  atom(a).Spc = k;
  Local_Frame_Record& f = m.Local_Frames.at(std::size_t(k - 1));
  f = Local_Frame_Record{};
  auto& e = f.Exponents;
  if (!pcr_typed_line("iiiiii", e(1), e(2), e(3), e(4), e(5), e(6))) return false;
  return read_frame_line(f);
}

bool read_nuclear(int32_t a) {
  if (!read_pairs(a, 2)) return false;
  if (atom(a).Typ.view() == "SASH" && !read_sash_lines(a)) return false;
  // N_t -5 also gets here but has no beta lines, just as -2 has none.
  return atom(a).N_t != 5 || read_beta_lines(a);
}

bool read_mixed(int32_t a) {
  const std::string_view typ = atom(a).Typ.view();
  if (!read_pairs(a, typ == "MULT" ? 5 : typ == "HXAP" ? 3 : 2)) return false;
  if (typ == "SASH" && !read_sash_lines(a)) return false;
  if (is_multipolar_type(typ) && !read_multipolar_record(a)) return false;
  return atom(a).N_t != 5 || read_beta_lines(a);
}

bool read_multi_vector(int32_t a) { return read_pairs(a, 2) && (atom(a).N_t != 5 || read_beta_lines(a)); }

}  // namespace

FfRecord form_factor_record(int32_t phase, int32_t a) {
  const int32_t jbt = std::abs(ph(phase).Jbt);
  const Atom_Record& r = atom(a);
  const std::string_view typ = r.Typ.view();
  const bool sash = typ == "SASH";
  // These conditions have to follow the readers: the nuclear form takes N_t by its size, the mixed
  // one only 4 and 5 themselves.
  if ((jbt == 0 || jbt == 2 || jbt == 6) && (std::abs(r.N_t) == 4 || std::abs(r.N_t) == 5))
    return sash ? FfRecord::Sash : FfRecord::None;
  if (jbt == 10 && (r.N_t == 4 || r.N_t == 5))
    return sash ? FfRecord::Sash : is_multipolar_type(typ) ? FfRecord::Frame : FfRecord::None;
  return FfRecord::None;
}

bool read_form_factor_lines(int32_t, int32_t a, FfForm form) {
  switch (form) {
    case FfForm::Nuclear: return read_nuclear(a);
    case FfForm::Mixed: return read_mixed(a);
    case FfForm::Multi_Vector: return read_multi_vector(a);
  }
  return false;
}

}  // namespace kv::atom_lines
