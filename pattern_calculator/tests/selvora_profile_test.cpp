// The calculated profile: against a numpy transcription (tools/gen_selvora_profile.py), the
// grid's point count, the window factors, the tails clamped onto the end points and the
// reflections that add nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "pattern_calculator/murv_peak_shapes.h"
#include "pattern_calculator/selvora.h"

namespace {

using namespace selvora;

// One case of the fixture: the input of Accumulate_Pattern and the profile expected from it. y
// counts from 0, so y[i - 1] belongs to point i of the pattern.
struct Reference_Profile {
  std::string name;
  Powder_Job job;
  murv::Hkl_Reflection_List refl;
  std::vector<double> y;
};

// Reads the fixture line by line, the first word telling what a line holds. A case line opens a
// new entry, which the lines after it fill, so it has to come first. The reflections are gathered
// in rows until the end line, because the list is allocated with its final size.
std::vector<Reference_Profile> reference_profiles() {
  std::ifstream in(murv_test::data_path("selvora_profiles.txt"));
  // An EXPECT, as a function returning a value cannot use ASSERT. A missing file gives an empty
  // list, which the caller's count of cases then stops.
  EXPECT_TRUE(in) << "missing fixture selvora_profiles.txt";
  std::vector<Reference_Profile> out;
  std::vector<std::array<float, 3>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string tag;
    if (!(ss >> tag) || tag[0] == '#') continue;
    if (tag == "case") {
      out.emplace_back();
      ss >> out.back().name;
      rows.clear();
    } else if (tag == "job") {
      Powder_Job& j = out.back().job;
      // The values are told apart by position alone, so this order has to match the job line of
      // the fixture.
      ss >> j.Lambda >> j.U >> j.V >> j.W >> j.X >> j.Ls >> j.Gs >> j.Thmin >> j.Step >> j.Thmax >> j.Rec_Volume;
    } else if (tag == "refl") {
      std::array<float, 3> r{};
      ss >> r[0] >> r[1] >> r[2];
      rows.push_back(r);
    } else if (tag == "y") {
      int i;
      double v;
      // The point number is read to get past it and then dropped; the y lines must therefore stand
      // in the order of the points.
      ss >> i >> v;
      out.back().y.push_back(v);
    } else if (tag == "end") {
      murv::init_reflist(out.back().refl, int32_t(rows.size()));
      for (std::size_t i = 0; i < rows.size(); ++i) {
        murv::Hkl_Reflection& r = out.back().refl.ref(int32_t(i) + 1);
        r.mult = int32_t(rows[i][0]);
        r.s = rows[i][1];
        r.fcalc = rows[i][2];
      }
    }
  }
  return out;
}

// A list of a single reflection, placed by s, which is sin(theta)/lambda.
murv::Hkl_Reflection_List one_reflection(float s, float f = 10.0f, int32_t mult = 6) {
  murv::Hkl_Reflection_List list;
  murv::init_reflist(list, 1);
  list.ref(1).s = s;
  list.ref(1).fcalc = f;
  list.ref(1).mult = mult;
  return list;
}

TEST(SelvoraProfile, AgreesWithNumpy) {
  const std::vector<Reference_Profile> cases = reference_profiles();
  // Without this count an empty or shortened fixture would let the loop pass with little or
  // nothing compared.
  ASSERT_EQ(cases.size(), 3u);
  for (const Reference_Profile& c : cases) {
    SCOPED_TRACE(c.name);
    murv::Diffraction_Pattern pattern;
    Accumulate_Pattern(c.job, c.refl, pattern);
    ASSERT_EQ(pattern.npts, int32_t(c.y.size()));
    // The tolerance is a fraction of the highest point, so the flanks are held to the same
    // absolute error as the peak.
    const double top = *std::max_element(c.y.begin(), c.y.end());
    for (int32_t i = 1; i <= pattern.npts; ++i)
      EXPECT_NEAR(pattern.ycalc(i), c.y[std::size_t(i - 1)], 1e-4 * top) << "point " << i;
    EXPECT_EQ(pattern.x(1), c.job.Thmin);
    // Exact equality holds because x is the start plus a multiple of the step; adding up the steps
    // one by one would gather rounding errors.
    EXPECT_EQ(pattern.x(pattern.npts), c.job.Thmin + float(pattern.npts - 1) * c.job.Step);
  }
}

TEST(SelvoraProfile, RecordFields) {
  Powder_Job job;
  job.Title = std::string(140, 'T');
  murv::Diffraction_Pattern pattern;
  pattern.y_given = false;
  // An empty reflection list still has to fill the record and give a profile of zeros.
  Accumulate_Pattern(job, murv::Hkl_Reflection_List{}, pattern);
  EXPECT_EQ(pattern.title.view(), std::string(140, 'T') + "  => lambda,Ls,Gs:  1.5600 4900.0 4900.0");
  EXPECT_EQ(pattern.scattering_variable, "2-Theta");
  EXPECT_EQ(pattern.instrument, "Calculated Pattern");
  EXPECT_EQ(pattern.npts, 2781);  // (140 - 1) / 0.05 + 1.02
  EXPECT_TRUE(pattern.constant_step);
  EXPECT_EQ(pattern.spare_value, 1.0f);
  EXPECT_EQ(pattern.tsample, 300.0f);
  EXPECT_EQ(pattern.tsetting, 300.0f);
  EXPECT_EQ(pattern.lambda1, 1.56f);
  EXPECT_EQ(pattern.lambda2, 1.56f);
  for (float v : pattern.ycalc.flat()) EXPECT_EQ(v, 0.0f);
}

TEST(SelvoraProfile, PointsOfTheGrid) {
  struct Case {
    float thmin, thmax, step;
    int32_t n;
  };
  // The count is the whole part of (thmax - thmin) / step + 1.02, the 0.02 taking up rounding: for
  // step 0.3 it is 34.35, so 34. A step of zero or less, a reversed range, or a step so small that
  // it asks for some 20 million points gives 0.
  const Case cases[] = {{10, 20, 0.5f, 21}, {10, 20, 0.3f, 34}, {1, 140, 0.05f, 2781}, {10, 20, 0, 0},
                        {10, 20, -0.1f, 0}, {20, 10, 0.1f, 0}, {0, 20, 1e-6f, 0}};
  for (const Case& c : cases) {
    Powder_Job job;
    job.Thmin = c.thmin;
    job.Thmax = c.thmax;
    job.Step = c.step;
    EXPECT_EQ(pattern_points(job), c.n) << c.thmin << " " << c.thmax << " " << c.step;
  }
  Powder_Job job;
  job.Thmin = 10;
  job.Thmax = 20;
  job.Step = 0.3f;
  murv::Diffraction_Pattern pattern;
  Accumulate_Pattern(job, murv::Hkl_Reflection_List{}, pattern);
  // Point 34 lies at 10 + 33 * 0.3 = 19.9; one more step would pass Thmax.
  EXPECT_NEAR(pattern.x(34), 19.9f, 1e-5f);
}

// The window's half-width factor by nint(10 eta), halves away from zero; and a peak adds to
// exactly the points of its window.
TEST(SelvoraProfile, WindowFactors) {
  // The pairs sit on both sides of each change: 0.24 rounds to 2 and gives 25, while 0.25 is 2.5,
  // rounds to 3 and gives 45.
  const std::pair<float, float> cases[] = {{1e-6f, 25}, {0.24f, 25}, {0.25f, 45}, {0.54f, 45},
                                           {0.55f, 60}, {0.74f, 60}, {0.75f, 90}, {1.0f, 90}};
  for (auto [eta, f] : cases) EXPECT_EQ(window_factor(eta), f) << eta;

  Powder_Job job;
  // The grid spans the full range of 2-theta, so that the window is not cut off by an end and its
  // points can be counted.
  job.Thmin = 0.0f;
  job.Thmax = 180.0f;
  job.Step = 0.01f;
  job.Rec_Volume = 1.0f;
  const murv::Hkl_Reflection_List list = one_reflection(0.3f);
  murv::Diffraction_Pattern pattern;
  Accumulate_Pattern(job, list, pattern);
  const float sin_t = 0.3f * job.Lambda, cos_t = std::sqrt(1.0f - sin_t * sin_t), tan_t = sin_t / cos_t;
  const float gq = float(double(job.Lambda) * 57.29577951308232 / double(job.Gs));
  // The Gaussian parts add as squares before the root, whereas the Lorentzian parts in the next
  // statement add directly. Both widths are in degrees, hence the factor 180/pi in the size terms.
  const float hg = std::sqrt(gq * gq / (cos_t * cos_t) + job.W + (job.U * tan_t + job.V) * tan_t);
  const float hl = float(double(job.Lambda) * 57.29577951308232 / double(job.Ls)) / cos_t + job.X * tan_t;
  const murv::Tch_Width w = murv::tch_width(hg, hl);
  int32_t touched = 0;
  for (float v : pattern.ycalc.flat()) touched += v != 0.0f;
  // The window reaches factor * h to either side of the peak, hence the 2. The tolerance of two
  // points allows for rounding at its ends.
  EXPECT_NEAR(touched, 2.0f * window_factor(w.eta) * w.h / job.Step, 2.0f);
}

// A window wholly below the grid adds its tail at point 1 only, one wholly above at point N
// only; sin(theta) 0 and cos(theta) 0 add nothing.
TEST(SelvoraProfile, TailsAndDegenerateReflections) {
  Powder_Job job;
  job.Thmin = 60.0f;
  job.Thmax = 70.0f;
  job.Step = 0.05f;
  job.Rec_Volume = 1.0f;
  struct Case {
    float s;
    int32_t only_point;  // 0: nowhere
  };
  const int32_t n = pattern_points(job);
  // At the default wavelength of 1.56, s = 0.1 puts the peak near 18 degrees, below the grid from
  // 60 to 70, and s = 0.55 near 118, above it. With s = 1 / lambda the sine is 1 and the cosine 0.
  const Case cases[] = {{0.1f, 1}, {0.55f, n}, {0.0f, 0}, {1.0f / job.Lambda, 0}};
  for (const Case& c : cases) {
    murv::Diffraction_Pattern pattern;
    Accumulate_Pattern(job, one_reflection(c.s), pattern);
    for (int32_t i = 1; i <= n; ++i) {
      if (i == c.only_point) {
        EXPECT_GT(pattern.ycalc(i), 0.0f) << c.s;
      } else {
        EXPECT_EQ(pattern.ycalc(i), 0.0f) << c.s << " point " << i;
      }
    }
  }
}

TEST(SelvoraProfile, LargestSinThetaOverLambda) {
  Powder_Job job;
  job.Lambda = 1.5f;
  job.Thmax = 140.0f;
  // The limit lies ten degrees of 2-theta beyond Thmax: (140 + 10) / 2 = 75 degrees. For Thmax 170
  // the angle is 90 and the sine 1.
  EXPECT_FLOAT_EQ(smax_of(job), std::sin(75.0f * 3.14159265f / 180.0f) / 1.5f);
  job.Thmax = 170.0f;
  EXPECT_FLOAT_EQ(smax_of(job), 1.0f / 1.5f);
  // A fresh state must already hold the value that fits its default job, Thmax 140 and wavelength
  // 1.56.
  EXPECT_FLOAT_EQ(Selvora_State{}.Smax, std::sin(75.0f * 3.14159265f / 180.0f) / 1.56f);
}

}  // namespace
