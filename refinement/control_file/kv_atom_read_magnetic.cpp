// Magnetic atom lines read: the ordinary form, the mixed form of |Jbt| 10 and the
// multi-vector form of |Jbt| 15, with the vector-use marks and the warnings of each form.
#include <cstdlib>

#include "refinement/control_file/kv_atom_lines_detail.h"
#include "refinement/control_file/kv_pcr_lines.h"

namespace kv::atom_lines {

namespace {

// The values line of the mixed and multi-vector forms; the last integer is Spc or Nki.
bool read_wide_first_line(int32_t a, int32_t& last) {
  Atom_Record& r = atom(a);
  fio::FStr<4> label, typ;
  if (!pcr_typed_line("44iifffffii", label, typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5), r.N_t,
                      last))
    return false;
  if (!store_names(a, label.view(), typ.view())) return false;
  take_comment(a, pcr_last_line());
  return true;
}

// Marks the atom's vector as used by a magnetic moment (vector 0 counts as 1).
bool mark_vector(int32_t phase, int32_t a) {
  const Atom_Record& r = atom(a);
  // Tested before its use as an index. A number past the limit fails the read even when Mag is 0
  // and nothing would be marked.
  if (!vector_number_fits(r.Vek)) return false;
  if (r.Mag != 0) ph(phase).Vek_Used(r.Vek == 0 ? 1 : r.Vek) = 1;
  return true;
}

// ---- ordinary form ------------------------------------------------------------------------------

bool read_ordinary_atom(int32_t phase, int32_t a) {
  Atom_Record& r = atom(a);
  // This form has no N_t on its line, so the value is set here and one left from an earlier read
  // cannot stay.
  r.N_t = 1;
  fio::FStr<4> label, typ;
  if (!pcr_typed_line("44iiffffffff", label, typ, r.Mag, r.Vek, xl(a, 1), xl(a, 2), xl(a, 3), xl(a, 4), xl(a, 5),
                      xl(a, 6), xl(a, 7), xl(a, 8)))
    return false;
  if (!store_names(a, label.view(), typ.view())) return false;
  take_comment(a, pcr_last_line());
  // Four lines make an atom: values 1 to 8, their codes, seven more values, their codes. The
  // seventh number of the last two belongs to slot 12, after 13 to 15. mark_vector stands last, so
  // an atom that fails to read marks nothing.
  if (!read_run(a, "ffffffff", 1, 8, true) || !read_values(a, "fffffff", {9, 10, 11, 13, 14, 15, 12}) ||
      !read_codes(a, "fffffff", {9, 10, 11, 13, 14, 15, 12}) || !mark_vector(phase, a))
    return false;
  if (ph(phase).Layer_Axis == 0) warn_coordinates(a, "coordidate");
  warn_biso(a, -1.0f);
  warn_occupancy(a, -1.0f);
  if (ph(phase).Jbt == 1) warn_moments(a);
  warn_betas(a, 13, 18);
  return true;
}

// ---- mixed form ----------------------------------------------------------------------------------

bool read_mixed_atom(int32_t phase, int32_t a) {
  Atom_Record& r = atom(a);
  // Spc first takes the number on the line; read_form_factor_lines replaces it with the record's
  // number for SASH and multipolar atoms.
  if (!read_wide_first_line(a, r.Spc)) return false;
  warn_coordinates(a, "coordinate");
  warn_biso(a, -1.0f);
  warn_occupancy(a, 0.0f);
  if (!read_run(a, "fffff", 1, 5, true)) return false;
  // N_t 3 goes through this block and the next, moments before betas; 4 and 5 skip both, and 0 has
  // no further lines.
  if (r.N_t == 1 || r.N_t == 3) {
    if (!read_run(a, "fffffff", 6, 7, false) || !read_run(a, "fffffff", 6, 7, true)) return false;
    if (ph(phase).Jbt > 0) warn_moments(a);
  }
  if (r.N_t == 2 || r.N_t == 3) {
    float seventh = 0;  // a seventh number on the codes line is dropped
    if (!read_run(a, "ffffff", 13, 6, false) ||
        !pcr_typed_line("fffffff", xl_code(a, 13), xl_code(a, 14), xl_code(a, 15), xl_code(a, 16), xl_code(a, 17),
                        xl_code(a, 18), seventh))
      return false;
    warn_betas(a, 13, 18);
  }
  if ((r.N_t == 4 || r.N_t == 5) && !read_form_factor_lines(phase, a, FfForm::Mixed)) return false;
  return mark_vector(phase, a);
}

// ---- multi-vector form ----------------------------------------------------------------------------

bool read_dependent_wave(int32_t phase, int32_t a, int32_t j) {
  Atom_Record& r = atom(a);
  // Wave 1 takes slots 19 to 25 and wave 2 slots 26 to 32, the same ones read_pairs uses for form
  // factors.
  const int32_t lo = 7 * j + 12;
  if (!pcr_typed_line("fffffffii", xl(a, lo), xl(a, lo + 1), xl(a, lo + 2), xl(a, lo + 3), xl(a, lo + 4), xl(a, lo + 5),
                      xl(a, lo + 6), r.Dep(j), r.Dvek(j)) ||
      !read_run(a, "fffffff", lo, 7, true) || !vector_number_fits(r.Dvek(j)))
    return false;
  // Dvek 0 marks entry 0 itself, unlike Vek 0, which mark_vector counts as 1. The range test above
  // has to come before.
  if (r.Dep(j) != 0) ph(phase).Dvek_Used(r.Dvek(j)) = 1;
  return true;
}

// Slots 19-32 hold either the form-factor pairs or the first two dependent waves.
bool waves_fit(const Atom_Record& r) {
  // The loop in read_multi_atom runs to Nki, so the count is limited before it starts; a zero or
  // negative count reads no wave.
  if (r.Nki > N_DEP_WAVES) {
    pcr_limit_error("dependent waves (Nki) of an atom", N_DEP_WAVES);
    return false;
  }
  if ((r.N_t == 4 || r.N_t == 5) && r.Nki > 0) {
    pcr_limit_error("dependent waves (Nki) of a form-factor atom", 0);
    return false;
  }
  return true;
}

bool read_multi_atom(int32_t phase, int32_t a) {
  Atom_Record& r = atom(a);
  if (!read_wide_first_line(a, r.Nki)) return false;
  if (ph(phase).Layer_Axis == 0) warn_coordinates(a, "coordidate");
  warn_biso(a, -1.0f);
  warn_occupancy(a, 0.0f);
  if (!read_run(a, "fffff", 1, 5, true) || !mark_vector(phase, a) || !waves_fit(r)) return false;
  if (r.N_t == 4 || r.N_t == 5) {
    if (!read_form_factor_lines(phase, a, FfForm::Multi_Vector)) return false;
  } else {
    // A test by exclusion: 1 and 3 come here, and so does a negative N_t such as -2.
    if (r.N_t != 0 && r.N_t != 2) {
      if (!read_run(a, "fffffff", 6, 7, false)) return false;
      if (ph(phase).Jbt > 0) warn_moments(a);
      if (!read_run(a, "fffffff", 6, 7, true)) return false;
    }
    if (r.N_t == 2 || r.N_t == 3) {
      if (!read_run(a, "ffffff", 13, 6, false)) return false;
      warn_betas(a, 13, 18);
      if (!read_run(a, "ffffff", 13, 6, true)) return false;
    }
  }
  // The waves follow the lines chosen by N_t. An atom with N_t 4 or 5 reads none, since waves_fit
  // let it through only with Nki 0 or less.
  for (int32_t j = 1; j <= r.Nki; ++j)
    if (!read_dependent_wave(phase, a, j)) return false;
  return true;
}

}  // namespace

bool read_magnetic_atoms(int32_t phase, int32_t first, int32_t nat) {
  const int32_t jbt = std::abs(ph(phase).Jbt);
  // Set ahead of the atoms, so entry 0 is marked even when no dependent wave names it.
  if (jbt == 15) ph(phase).Dvek_Used(0) = 1;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t a = first + i;
    const bool ok = jbt == 10 ? read_mixed_atom(phase, a) : jbt == 15 ? read_multi_atom(phase, a)
                                                                      : read_ordinary_atom(phase, a);
    if (!ok) return false;
  }
  return true;
}

}  // namespace kv::atom_lines
