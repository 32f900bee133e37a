// The calculated-profile file reader. Fixed-column and tabbed records go through the
// runtime's edit-descriptor reader (implied decimals, blank fields read 0, a TAB is a one
// character field skipped with 1x); the count records of the tabbed layout and the records of
// the integrated-intensity layout are list-directed.
#include "plot/io/pelv_prf_reader.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "kit/core/os.h"
#include "murvlib/murv_math_general.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/line_reader.h"
#include "runtime/runtime.h"

namespace pelv {

namespace {

constexpr int32_t Phase_Factor = 134217728;  // 2^27

char path_separator() { return startup.Path_Sep.blank() ? '/' : startup.Path_Sep.view()[0]; }

// The read stops at its first failure: the message is set and the caller returns.
struct Failure {
  std::string text;
  std::size_t line = 0;  // where the failing value stands, when not the line last read
};

void check(const fio::Status& s, const char* text) {
  if (!s.ok()) throw Failure{text};
}

// A value no plot can draw: NaN, an infinity, or one beyond single precision (1e40 reads as
// an infinity). The failure holds the line that holds it.
void check_drawable(std::size_t line, std::initializer_list<float> values) {
  for (const float v : values)
    if (!std::isfinite(v)) throw Failure{"a value that cannot be drawn (NaN, Inf or beyond 3.4E+38)", line};
}

// Values read `per_line` to a record from the record after `before` on.
void check_drawable(std::size_t before, int32_t per_line, const fio::Array<float, 1>& a) {
  for (int32_t i = 1; i <= a.extent(1); ++i)
    check_drawable(before + 1 + std::size_t((i - 1) / per_line), {a(i)});
}

template <class T>
fio::Array<T, 1> array_of(int32_t n) {
  fio::Array<T, 1> a;
  a.allocate({fio::Bounds{1, std::max(n, 0)}});
  return a;
}

bool in_excluded_region(const Profile_Info& info, float x) {
  for (int32_t k = 1; k <= info.nexcl; ++k)
    if (info.excl_min(k) <= x && x <= info.excl_max(k)) return true;
  return false;
}

// Largest y or ycalc over the points outside every excluded region, from 0.
float ymax_outside_regions(const murv::Diffraction_Pattern& pat, const Profile_Info& info) {
  float ymax = 0.0f;
  for (int32_t i = 1; i <= pat.npts; ++i) {
    if (in_excluded_region(info, pat.x(i))) continue;
    ymax = std::max({ymax, pat.y(i), pat.ycalc(i)});
  }
  return ymax;
}

void allocate_points(murv::Diffraction_Pattern& pat, int32_t n, bool with_sigma) {
  pat.npts = n;
  pat.x = array_of<float>(n);
  pat.y = array_of<float>(n);
  pat.ycalc = array_of<float>(n);
  pat.x_allocated = pat.y_allocated = pat.ycalc_allocated = true;
  if (with_sigma) {
    pat.sigma = array_of<float>(n);
    pat.sigma_allocated = true;
  } else {
    pat.background = array_of<float>(n);
    pat.background_allocated = true;
  }
}

// The reflection arrays for nrefl reflections and the vector table of the phases.
void allocate_reflections(Profile_Info& info) {
  const Prf_Reader_State& st = prf_reader;
  int32_t most_vectors = 0, nrefl = 0;
  for (int32_t i = 1; i <= Max_Prf_Phases; ++i) most_vectors = std::max(most_vectors, st.vk_per_phase(i));
  info.nvk = array_of<int32_t>(info.nphases);
  for (int32_t i = 1; i <= info.nphases; ++i) {
    nrefl += st.refl_per_phase(i);
    info.nvk(i) = st.vk_per_phase(i);
  }
  info.nrefl = nrefl;
  info.pvk.allocate({fio::Bounds{1, 3}, fio::Bounds{1, most_vectors}, fio::Bounds{1, std::max(info.nphases, 0)}});
  info.ref_code = array_of<int32_t>(nrefl);
  info.ref_phase = array_of<int32_t>(nrefl);
  info.ref_pos = array_of<float>(nrefl);
  info.ref_label = array_of<fio::FStr<60>>(nrefl);
  info.ref_vk = array_of<int32_t>(nrefl);
}

// The vector of a reflection's label, or none when the reflection has none or its phase or
// index lies outside the vector table (a file that does not hold together).
const float* label_vector(const Profile_Info& info, int32_t vk, int32_t phase, float (&v)[3]) {
  if (vk == 0) return nullptr;
  if (phase < 1 || phase > info.nphases || vk < 1 || vk > info.pvk.ubound(2)) {
    v[0] = v[1] = v[2] = 0.0f;
    return v;
  }
  for (int c = 0; c < 3; ++c) v[c] = info.pvk(c + 1, vk, phase);
  return v;
}

// Reflection and vector counts of the phases: with up to 8 phases one read, with more one
// read for phases 1 to 8 and one for 9 to n (each reflection counts, then vector counts).
void store_counts(const std::vector<int32_t>& v, int32_t first, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    prf_reader.refl_per_phase(first + i) = v[std::size_t(i)];
    prf_reader.vk_per_phase(first + i) = v[std::size_t(count + i)];
  }
}

void check_counts(int32_t n, const char* text) {
  int64_t total = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (prf_reader.refl_per_phase(i) < 0 || prf_reader.vk_per_phase(i) < 0) throw Failure{text};
    if (prf_reader.vk_per_phase(i) > 1000) throw Failure{text};
    total += prf_reader.refl_per_phase(i);
  }
  if (total > murv::max_pattern_points) throw Failure{text};
}

// A count beyond what any pattern holds is a broken header, refused before memory is asked for.
void check_points(int32_t npts, const char* read_failure) {
  if (npts > murv::max_pattern_points) throw Failure{read_failure};
}

void check_phases(int32_t n, const char* read_failure) {
  if (n > Max_Prf_Phases) throw Failure{"ERROR: nphases > 16"};
  if (n < 0) throw Failure{read_failure};
}

void check_excluded(int32_t nexcl, const char* read_failure) {
  if (nexcl > Max_Excluded_Regions) throw Failure{"ERROR: number of excluded regions > 100"};
  if (nexcl < 0) throw Failure{read_failure};
}

int32_t total_vectors(int32_t n) {
  int32_t s = 0;
  for (int32_t i = 1; i <= n; ++i) s += prf_reader.vk_per_phase(i);
  return s;
}

void read_vectors(fio::LineReader& in, Profile_Info& info, const char* text) {
  for (int32_t i = 1; i <= info.nphases; ++i)
    for (int32_t v = 1; v <= info.nvk(i); ++v)
      check(fio::read(in, "(3f10.5)", info.pvk(1, v, i), info.pvk(2, v, i), info.pvk(3, v, i)), text);
}

// ---- fixed-column layout ----------------------------------------------------------------

void read_fixed_column(fio::LineReader& in, murv::Diffraction_Pattern& pat, Profile_Info& info) {
  float step = 0.0f;
  int32_t version = 0;
  check(fio::read(in, "(2f8.3,f8.5,i8)", pat.xmax, pat.xmin, step, version), "ERROR: thmax,thmin,ste,ivers");
  check_drawable(in.line_number(), {pat.xmax, pat.xmin, step});
  int32_t n = 0, npts = 0;
  float zero = 0.0f, cos_term = 0.0f, sin_term = 0.0f;
  const char* header = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
  check(fio::read(in, "(i3,i7,5f10.5)", n, npts, pat.lambda1, pat.lambda2, zero, cos_term, sin_term), header);
  check_drawable(in.line_number(), {pat.lambda1, pat.lambda2, zero, cos_term, sin_term});
  check_phases(n, header);
  check_points(npts, header);
  if (npts < 1) throw Failure{"ERROR: npts <= 0"};
  allocate_points(pat, npts, false);
  info.nphases = n;

  if (n <= 8) {
    std::vector<int32_t> v(std::size_t(2 * n));
    check(fio::read(in, "(16i5)", std::span<int32_t>(v)), "ERROR: reading nphases <= 8");
    store_counts(v, 1, n);
    check_counts(n, "ERROR: reading nphases <= 8");
  } else {
    std::vector<int32_t> v(16), w(std::size_t(2 * (n - 8)));
    check(fio::read(in, "(16i5)", std::span<int32_t>(v)), "ERROR: reading nphases > 8 (Part 1)");
    store_counts(v, 1, 8);
    check(fio::read(in, "(16i5)", std::span<int32_t>(w)), "ERROR: reading nphases > 8 (Part 2)");
    store_counts(w, 9, n - 8);
    check_counts(n, "ERROR: reading nphases > 8 (Part 2)");
  }
  allocate_reflections(info);
  const int32_t nrefl = info.nrefl;

  std::size_t before = in.line_number();
  check(fio::read(in, "(8(f7.0,1x))", pat.y.flat()), "ERROR: reading Yobs values");
  check_drawable(before, 8, pat.y);
  before = in.line_number();
  check(fio::read(in, "(8(f7.0,1x))", pat.ycalc.flat()), "ERROR: reading Ycalc values");
  check_drawable(before, 8, pat.ycalc);
  check(fio::read(in, "(8i10)", info.ref_code.flat()), "ERROR: loading reflection codes");
  for (int32_t j = 1; j <= nrefl; ++j) {
    const int32_t q = info.ref_code(j) / Phase_Factor;  // truncated toward zero
    info.ref_phase(j) = q >= 0 ? q : 8 - q;
  }
  before = in.line_number();
  check(fio::read(in, "(10f8.3)", info.ref_pos.flat()), "ERROR: loading angular positions of reflections");
  check_drawable(before, 10, info.ref_pos);

  check(fio::read(in, "(i8)", info.nexcl), "ERROR: reading number of excluded regions");
  check_excluded(info.nexcl, "ERROR: reading number of excluded regions");
  for (int32_t k = 1; k <= info.nexcl; ++k) {
    check(fio::read(in, "(2f8.2)", info.excl_min(k), info.excl_max(k)), "ERROR: reading excluded regions");
    check_drawable(in.line_number(), {info.excl_min(k), info.excl_max(k)});
    info.excl_min(k) -= Peak_Shift_Correction(info.excl_min(k), zero, cos_term, sin_term);
    info.excl_max(k) -= Peak_Shift_Correction(info.excl_max(k), zero, cos_term, sin_term);
  }

  if (total_vectors(n) != 0) {
    read_vectors(in, info, "ERROR: reading propagation vectors");
    check(fio::read(in, "(24i3)", info.ref_vk.flat()), "ERROR: reading indices of propagation vectors");
  }

  for (int32_t j = 1; j <= nrefl; ++j) {
    const int32_t a = std::abs(info.ref_code(j));
    const int32_t h = (a / 65536) % 256 - 128, k = (a / 256) % 256 - 128, l = a % 256 - 128;
    float v[3];
    info.ref_label(j) = Prf_Reflection_Label(h, k, l, info.ref_phase(j),
                                             label_vector(info, info.ref_vk(j), info.ref_phase(j), v));
  }

  for (int32_t i = 1; i <= npts; ++i) {
    const float x = pat.xmin + float(i - 1) * step;
    pat.x(i) = x - Peak_Shift_Correction(x, zero, cos_term, sin_term);
  }
  pat.ymax = ymax_outside_regions(pat, info);
  pat.ymin = pat.y(1);
  for (int32_t i = 2; i <= npts; ++i) pat.ymin = std::min(pat.ymin, pat.y(i));
  pat.scattering_variable = pat.x(1) > 180.0f ? "TOF" : "2theta";
}

// ---- integrated-intensity layout --------------------------------------------------------

struct Mono_Record {
  float x = 0, obs = 0, calc = 0, sigma = 0, skipped = 0;
  int32_t h = 0, k = 0, l = 0;
};

void read_integrated(fio::LineReader& in, murv::Diffraction_Pattern& pat, Profile_Info& info) {
  // The records up to the first one that does not read as its eight numbers.
  std::vector<Mono_Record> records;
  for (std::string rec; in.next(rec);) {
    Mono_Record r;
    if (!fio::read_list(std::string_view(rec), r.x, r.obs, r.calc, r.sigma, r.skipped, r.h, r.k, r.l).ok()) break;
    check_drawable(in.line_number(), {r.x, r.obs, r.calc, r.sigma});
    records.push_back(r);
  }
  const int32_t n = int32_t(records.size());
  allocate_points(pat, n, true);
  info.nrefl = n;
  info.nphases = 1;
  info.nvk = array_of<int32_t>(1);
  info.ref_code = array_of<int32_t>(n);
  info.ref_phase = array_of<int32_t>(n);
  info.ref_pos = array_of<float>(n);
  info.ref_label = array_of<fio::FStr<60>>(n);
  info.ref_vk = array_of<int32_t>(n);
  prf_reader.last_phase = 1;
  for (int32_t j = 1; j <= n; ++j) {
    const Mono_Record& r = records[std::size_t(j - 1)];
    pat.x(j) = r.x, pat.y(j) = r.obs, pat.ycalc(j) = r.calc, pat.sigma(j) = r.sigma;
    info.ref_phase(j) = 1;
    info.ref_pos(j) = r.x;
    info.ref_code(j) = Prf_Reflection_Code(r.h, r.k, r.l, 1);
    info.ref_label(j) = Prf_Reflection_Label(r.h, r.k, r.l, 1);
  }
  if (n >= 1) {
    pat.xmin = pat.xmax = pat.x(1);
    pat.ymin = pat.y(1);
    pat.ymax = std::max(pat.y(1), pat.ycalc(1));
    for (int32_t i = 1; i <= n; ++i) {
      pat.xmin = std::min(pat.xmin, pat.x(i));
      pat.xmax = std::max(pat.xmax, pat.x(i));
      pat.ymax = std::max({pat.ymax, pat.y(i), pat.ycalc(i)});
      pat.ymin = std::min(pat.ymin, pat.y(i));
    }
    pat.scattering_variable = "mono";
    info.kind = "MONO";
  }
}

// ---- tabbed layout ----------------------------------------------------------------------

template <class T>
void keep_first(fio::Array<T, 1>& a, int32_t n) {
  fio::Array<T, 1> b = array_of<T>(n);
  for (int32_t i = 1; i <= n; ++i) b(i) = a(i);
  a = std::move(b);
}

// A file with the reflections beside the points that counts more of them than points (the
// writer never writes one) keeps those it could read: the first npts.
void keep_first_reflections(Profile_Info& info, int32_t n) {
  keep_first(info.ref_code, n);
  keep_first(info.ref_phase, n);
  keep_first(info.ref_pos, n);
  keep_first(info.ref_label, n);
  keep_first(info.ref_vk, n);
  info.nrefl = n;
}

// The reflection and vector counts of the n phases (eight phases to a line), ending with the
// number of excluded regions, checked.
void read_tabbed_counts(fio::LineReader& in, int32_t n, Profile_Info& info) {
  const char* counts = "Error reading: ic, nvk";
  if (n <= 8) {
    std::vector<int32_t> c(std::size_t(2 * n + 1));
    check(fio::read_list(in, std::span<int32_t>(c)), counts);
    store_counts(c, 1, n);
    info.nexcl = c.back();
  } else {
    std::vector<int32_t> c(16), d(std::size_t(2 * (n - 8) + 1));
    check(fio::read_list(in, std::span<int32_t>(c)), counts);
    store_counts(c, 1, 8);
    check(fio::read_list(in, std::span<int32_t>(d)), counts);
    store_counts(d, 9, n - 8);
    info.nexcl = d.back();
  }
  check_counts(n, counts);
  check_excluded(info.nexcl, counts);
}

void read_tabbed(fio::LineReader& in, std::string_view line2, murv::Diffraction_Pattern& pat, Profile_Info& info) {
  const int32_t columns = Number_Of_Columns(line2);
  if (columns != 7 && columns != 8) throw Failure{"Error in number of columns"};
  int32_t n = 0, npts = 0, flag = 0;
  float v[5] = {};
  const char* header = columns == 7 ? "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."
                                    : "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
  if (columns == 7) check(fio::read(line2, "(i3,i7,5f12.5)", n, npts, v[0], v[1], v[2], v[3], v[4]), header);
  else check(fio::read(line2, "(i3,i7,5f12.5,i5)", n, npts, v[0], v[1], v[2], v[3], v[4], flag), header);
  check_drawable(in.line_number(), {v[0], v[1], v[2], v[3], v[4]});
  // The x space: 2theta, time of flight (flag 1, or a seven-column line with dtt1 in the cos
  // place) or energy (any other flag). Time of flight and energy lose only their zero.
  const bool tof = columns == 7 ? v[3] > 10.0f : flag == 1;
  const bool energy = columns == 8 && flag != 0 && flag != 1;
  const bool zero_only = tof || energy;
  const float zero = v[2], cos_term = v[3], sin_term = v[4];
  pat.scattering_variable = tof ? "TOF" : energy ? "Energy" : "2theta";
  pat.lambda1 = tof ? v[3] : v[0];
  pat.lambda2 = tof ? v[4] : v[1];
  check_phases(n, header);
  check_points(npts, header);
  if (npts < 1) throw Failure{"ERROR Format Special: npts <= 0"};
  allocate_points(pat, npts, false);
  info.nphases = n;

  read_tabbed_counts(in, n, info);
  allocate_reflections(info);
  const int32_t nrefl = info.nrefl;
  std::vector<int32_t> bragg(static_cast<std::size_t>(nrefl));
  // h, k, l and the wavelength (the K column: 1 or 2; a file without it gives 1).
  std::vector<std::array<int32_t, 4>> hkl(static_cast<std::size_t>(nrefl));

  if (total_vectors(n) != 0) read_vectors(in, info, "Error reading propagation vectors");
  for (int32_t k = 1; k <= info.nexcl; ++k) {
    check(fio::read(in, "(2f14.5)", info.excl_min(k), info.excl_max(k)), "Error reading excluded regions");
    check_drawable(in.line_number(), {info.excl_min(k), info.excl_max(k)});
    const std::optional<bool> marker = zero_only ? std::optional<bool>(true) : std::nullopt;
    info.excl_min(k) -= Peak_Shift_Correction(info.excl_min(k), zero, cos_term, sin_term, marker);
    info.excl_max(k) -= Peak_Shift_Correction(info.excl_max(k), zero, cos_term, sin_term, marker);
  }

  std::string headings;
  if (!in.next(headings)) throw Failure{"Error reading headings of columns"};
  prf_reader.headings = headings;
  const std::size_t length = prf_reader.headings.len_trim();
  float difference = 0.0f;
  if (length == 46) {
    for (int32_t i = 1; i <= npts; ++i) {
      check(fio::read(in, "(f12.4,4(1x,f8.0))", pat.x(i), pat.y(i), pat.ycalc(i), difference, pat.background(i)),
            "Error reading profile for Prf=+3");
      check_drawable(in.line_number(), {pat.x(i), pat.y(i), pat.ycalc(i), pat.background(i)});
    }
    for (int32_t j = 1; j <= nrefl; ++j) {
      auto& t = hkl[std::size_t(j - 1)];
      check(fio::read(in, "(f12.4,37x,i8,2x,3i3,2x,2i3)", info.ref_pos(j), bragg[std::size_t(j - 1)], t[0], t[1],
                      t[2], info.ref_vk(j), t[3]),
            "Error reading reflections for Prf=+3");
      check_drawable(in.line_number(), {info.ref_pos(j)});
    }
  } else if (length == 52) {
    const int32_t both = std::min(npts, nrefl);
    for (int32_t i = 1; i <= npts; ++i) {
      if (i <= both) {
        auto& t = hkl[std::size_t(i - 1)];
        check(fio::read(in, "(f12.4,4(1x,f8.0),1x,f12.4,1x,i8,2x,3i3,2x,2i3)", pat.x(i), pat.y(i), pat.ycalc(i),
                        difference, pat.background(i), info.ref_pos(i), bragg[std::size_t(i - 1)], t[0], t[1], t[2],
                        info.ref_vk(i), t[3]),
              "Error reading profile for Prf=-3");
        check_drawable(in.line_number(), {info.ref_pos(i)});
      } else {
        check(fio::read(in, "(f12.4,4(1x,f8.0))", pat.x(i), pat.y(i), pat.ycalc(i), difference, pat.background(i)),
              "Error reading profile for Prf=-3");
      }
      check_drawable(in.line_number(), {pat.x(i), pat.y(i), pat.ycalc(i), pat.background(i)});
    }
    if (nrefl > npts) keep_first_reflections(info, npts);
  } else {
    throw Failure{std::string("Error! Prf is not => Prf=+3 or Prf=-3!") + '\r' + "Line read: " +
                  prf_reader.headings.trim()};
  }

  const int32_t kept = info.nrefl;
  const auto corrected = [&](float x) {
    return zero_only ? x - zero : x - Peak_Shift_Correction(x, zero, cos_term, sin_term);
  };
  for (int32_t i = 1; i <= npts; ++i) pat.x(i) = corrected(pat.x(i));
  for (int32_t j = 1; j <= kept; ++j) info.ref_pos(j) = corrected(info.ref_pos(j));

  // The phase of a reflection from the height of its tick: phase i is drawn at -(i - 1) step,
  // step = ymax / 16 truncated. A height that matches no phase keeps the phase before it.
  float ymax_all = pat.y(1);
  for (int32_t i = 1; i <= npts; ++i) ymax_all = std::max({ymax_all, pat.y(i), pat.ycalc(i)});
  const int32_t step = int32_t(ymax_all * 0.0625f);
  for (int32_t i = 1; i <= n; ++i) prf_reader.bragg_offset(i) = -(i - 1) * step;
  for (int32_t j = 1; j <= kept; ++j) {
    for (int32_t i = 1; i <= n; ++i) {
      if (prf_reader.bragg_offset(i) != bragg[std::size_t(j - 1)]) continue;
      info.ref_phase(j) = i;
      prf_reader.last_phase = i < 9 ? i : 8 - i;
      break;
    }
    const auto& t = hkl[std::size_t(j - 1)];
    const int32_t p = prf_reader.last_phase;
    info.ref_code(j) = Prf_Reflection_Code(t[0], t[1], t[2], p, t[3] == 2 ? 2 : 1);
    float vec[3];
    info.ref_label(j) = Prf_Reflection_Label(t[0], t[1], t[2], p,
                                             label_vector(info, info.ref_vk(j), info.ref_phase(j), vec));
  }

  pat.xmin = pat.x(1);
  pat.xmax = pat.x(npts);
  pat.ymax = ymax_outside_regions(pat, info);
  pat.ymin = pat.y(1);
  for (int32_t i = 1; i <= npts; ++i) pat.ymin = std::min({pat.ymin, pat.y(i), pat.ycalc(i)});
}

}  // namespace

float Peak_Shift_Correction(float x, float zero, float cos_term, float sin_term, std::optional<bool> tof) {
  if (tof.has_value()) return zero;
  // The shift the refinement program puts on its 2theta positions: the cos term with the
  // cosine of theta, the sin term with the sine of 2theta.
  return zero + cos_term * murv::cosd_sp(x * 0.5f) + sin_term * murv::sind_sp(x);
}

int32_t Number_Of_Columns(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  int32_t n = 1;
  for (std::size_t i = first + 1; i < text.size(); ++i)
    if (text[i] != ' ' && text[i - 1] == ' ') ++n;
  return n;
}

int32_t Prf_Reflection_Code(int32_t h, int32_t k, int32_t l, int32_t p, int32_t wave) {
  const int64_t code = int64_t(l + 128) + 256 * int64_t(k + 128) + 65536 * int64_t(h + 128) +
                       16777216 * int64_t(wave) + int64_t(Phase_Factor) * p;
  return int32_t(code);
}

std::string Prf_Reflection_Label(int32_t h, int32_t k, int32_t l, int32_t p, const float* vector) {
  std::string label = fio::line("(a,3i3,a,i2)", " (", h, k, l, ") ph:", p);
  if (vector) label += fio::line("(a,3f7.4,a)", ", nvk[", vector[0], vector[1], vector[2], "]");
  return label;
}

namespace {

// The file into the two records, which are emptied first.
void read_prf_records(std::string_view file_name, murv::Diffraction_Pattern& pat, Profile_Info& info, bool& error,
                      std::string& message) {
  Init_Profile(pat);
  Init_Profile_Info(info);
  error = true;
  prf_reader.vk_per_phase.fill(0);
  prf_reader.refl_per_phase.fill(0);
  prf_reader.failure_line = 0;
  const std::string path(fio::trim_view(file_name));
  // A FIFO, a device or a folder stands there: its open below says why it is refused.
  if (!kit::os::file_exists(path) && fio::unreadable_cause(path).empty()) {
    message = "ERROR 00: File not found";
    return;
  }
  fio::LineReader in;
  if (!in.open(path)) {
    message = "Error open file (" + in.failure() + ")";
    return;
  }
  const std::size_t sep = path.rfind(path_separator());
  if (sep == std::string::npos || sep == 0) {
    info.file_name = path;
  } else {
    info.file_name = path.substr(sep + 1);
    info.file_dir = path.substr(0, sep);
  }
  info.kind = "PRF";

  try {
    std::string rec;
    if (!in.next(rec)) throw Failure{"ERROR: Reading line 1"};
    prf_reader.line = rec;
    if (prf_reader.line.view().substr(0, 4) == "IGOR") throw Failure{"ERROR: file type IGOR"};
    pat.title = prf_reader.line.trimmed();
    if (!in.next(rec)) throw Failure{"ERROR: Reading line 2"};
    prf_reader.line = rec;
    const std::string_view start = prf_reader.line.view().substr(0, 4);
    if (start == "3111") read_fixed_column(in, pat, info);
    else if (start == " Sin") read_integrated(in, pat, info);
    else read_tabbed(in, prf_reader.line.trimmed(), pat, info);
    error = false;
  } catch (const Failure& f) {
    message = f.text;
    prf_reader.failure_line = int32_t(f.line != 0 ? f.line : std::max<std::size_t>(1, in.line_number()));
  }
}

}  // namespace

PrfRead Read_PRF_File(std::string_view file_name) {
  PrfRead r;
  read_prf_records(file_name, r.profile.pattern, r.profile.info, r.error, r.message);
  return r;
}

}  // namespace pelv
