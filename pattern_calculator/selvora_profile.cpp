// The calculated powder profile: one Thompson-Cox-Hastings pseudo-Voigt peak per reflection
// on the job's regular 2theta grid, each evaluated only inside its window.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/murv_math_general.h"
#include "pattern_calculator/murv_peak_shapes.h"
#include "pattern_calculator/selvora.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace selvora {

namespace {

constexpr double degrees_per_radian = 57.29577951308232;

// The fixed fields of the pattern record and its grid.
void set_pattern_fields(const Powder_Job& job, int32_t n, murv::Diffraction_Pattern& pattern) {
  // The width of 39 is the sum of the format's fields: 18 characters of label, 7 for Lambda and 7
  // each for Ls and Gs.
  std::string values(39, ' ');
  fio::write_into(fio::CharSpan(values), "(a,f7.4,2f7.1)", " => lambda,Ls,Gs: ", job.Lambda, job.Ls, job.Gs);
  pattern.title = std::string(fio::trim_view(job.Title.view())) + " " + values;
  pattern.scattering_variable = "2-Theta";
  pattern.instrument = "Calculated Pattern";
  pattern.xmin = job.Thmin;
  pattern.xmax = job.Thmax;
  pattern.step = job.Step;
  pattern.constant_step = true;
  pattern.ymin = 0.0f;
  pattern.ymax = 0.0f;
  pattern.spare_value = 1.0f;
  pattern.monitor = 0.0f;
  pattern.tsample = 300.0f;
  pattern.tsetting = 300.0f;
  pattern.lambda1 = job.Lambda;
  pattern.lambda2 = job.Lambda;
  // Each abscissa comes from its index, so rounding errors of Step don't pile up along the grid.
  for (int32_t i = 1; i <= n; ++i) pattern.x(i) = job.Thmin + float(i - 1) * job.Step;
}

}  // namespace

// Reaches 10 degrees past Thmax so that peaks centred beyond the grid can still add their tails to
// it. Thmax = 120 gives sin(65) / Lambda; the cap at 90 matters above Thmax = 170, where the sine
// would fall again.
float smax_of(const Powder_Job& job) {
  return murv::sind_sp(std::min((job.Thmax + 10.0f) * 0.5f, 90.0f)) / job.Lambda;
}

void Set_Default_Job_Values(Selvora_State& st) {
  st.Job_File_Name = "";
  st.Job_Code = "";
  st.Output_Data_File = "";
  st.Work_Directory = "";
  st.Loaded_Job_Path.clear();
  st.job = Powder_Job{};
  st.Backgd = 20.0f;
  st.Smax = smax_of(st.job);
}

// The 1.02 counts both end points and absorbs a quotient rounded just below a whole number: 5 to
// 120 in steps of 0.02 gives 5751.02, hence 5751 points. The negated comparisons also turn NaN
// into 0, and the limit is tested before the conversion to an integer, which could overflow.
int32_t pattern_points(const Powder_Job& job) {
  if (!(job.Step > 0.0f) || !(job.Thmax > job.Thmin)) return 0;
  const float n = (job.Thmax - job.Thmin) / job.Step + 1.02f;
  return n > float(murv::max_pattern_points) ? 0 : int32_t(n);
}

// A larger eta means longer Lorentzian tails and so a wider window. Eta is rounded to tenths
// first: 0.24 gives 25 widths, 0.26 gives 45.
float window_factor(float eta) {
  const int32_t n = fio::nint(10.0f * eta);
  if (n <= 2) return 25.0f;
  if (n <= 5) return 45.0f;
  if (n <= 7) return 60.0f;
  return 90.0f;
}

// Needs positive Ls and Gs, and Rec_Volume set beforehand, as Calc_Powder_Pattern does. An
// unusable grid leaves an empty pattern. The background is added only when the pattern file is
// written.
void Accumulate_Pattern(const Powder_Job& job, const murv::Hkl_Reflection_List& reflections,
                        murv::Diffraction_Pattern& pattern) {
  pattern = murv::Diffraction_Pattern{};
  const int32_t n = pattern_points(job);
  if (n <= 0) return;
  murv::Allocate_Diffraction_Pattern(pattern, n);
  set_pattern_fields(job, n, pattern);

  // Size broadening in degrees, before the division by cos(theta): Lambda 1.54 and Gs 1000 give
  // 0.088. The Gaussian term is squared because it adds to U, V and W as a variance, while the
  // Lorentzian one adds linearly.
  const float gq = float(double(job.Lambda) * degrees_per_radian / double(job.Gs));
  const float gsz = gq * gq;
  const float lsz = float(double(job.Lambda) * degrees_per_radian / double(job.Ls));
  const std::span<const float> x = pattern.x.flat();
  const int32_t nref = std::min<int32_t>(reflections.nref, int32_t(reflections.ref.size()));
  for (int32_t r = 1; r <= nref; ++r) {
    const murv::Hkl_Reflection& ref = reflections.ref(r);
    const float sin_t = ref.s * job.Lambda;
    const float cos_t = std::sqrt(std::abs(1.0f - sin_t * sin_t));
    // Both values are divisors below; they vanish at 2theta = 0 and 180.
    if (sin_t == 0.0f || cos_t == 0.0f) continue;
    const float tan_t = sin_t / cos_t;
    const float tth = 2.0f * murv::asind_sp(sin_t);
    const float hg = std::sqrt(gsz / (cos_t * cos_t) + job.W + (job.U * tan_t + job.V) * tan_t);
    const float hl = lsz / cos_t + job.X * tan_t;
    const murv::Tch_Width width = murv::tch_width(hg, hl);
    const float reach = window_factor(width.eta) * width.h;
    const int32_t j1 = std::max(murv::locate_r(x, n, tth - reach), 1);
    const int32_t j2 = std::min(murv::locate_r(x, n, tth + reach), n);
    // The last factor is the powder Lorentz factor, without polarisation: sin_t = 0.5 gives about
    // 2.31.
    const float intensity =
        float(ref.mult) * job.Rec_Volume * ref.fcalc * ref.fcalc * 0.5f / (cos_t * sin_t * sin_t);
    const std::array<float, 2> par{width.h, width.eta};
    for (int32_t j = j1; j <= j2; ++j) pattern.ycalc(j) += intensity * murv::Peak_Pseudo_Voigt(x[std::size_t(j - 1)] - tth, par);
  }
}

}  // namespace selvora
