// The transforms of the FFT module against numpy (tools/gen_orvast_fixtures.py and
// tools/gen_fourier_fft_fixtures.py): FFT_3D in both directions on 8x16x32 and 64^3 grids,
// refused sizes and directions, the strided view, direction 0; the radix-2 complex transform
// of lengths 8 to 256 with both signs and the packed real transform of lengths 2 to 512 both
// ways; the split-radix transform of lengths 8 and 64 both ways, refused lengths and the
// convolutions; the mixed-radix transform of lengths 8, 12, 16, 30, 49 and 97, one dimension
// of a two-dimensional array, and the round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "murvlib/tests/test_support.h"

namespace {

using fourier::ComplexSp;

using murv_test::data_path;

// The same inputs as the generator: x(j) rounded to single precision.
std::vector<ComplexSp> test_input(std::size_t n) {
  std::vector<ComplexSp> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double j = double(i);
    x[i] = ComplexSp(float(std::cos(0.731 * j + 0.2) + 0.3 * std::sin(2.17 * j)),
                      float(std::cos(1.311 * j) - 0.2 * std::sin(0.57 * j)));
  }
  return x;
}

// Groups of a fixture file: header line -> the lines that follow it.
std::map<std::string, std::vector<std::string>> fixture(const std::string& file = "fft_numpy.txt") {
  std::map<std::string, std::vector<std::string>> groups;
  std::ifstream f(data_path(file));
  std::string line, head;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (std::isalpha(static_cast<unsigned char>(line[0])))
      head = line, groups[head];
    else
      groups[head].push_back(line);
  }
  return groups;
}

double largest(const std::vector<ComplexSp>& v) {
  double m = 0.0;
  for (const ComplexSp& c : v) m = std::max(m, double(std::abs(c)));
  return m;
}

// Values "re im" per line against a result, within rel of the largest magnitude.
void expect_values(const std::vector<std::string>& lines, const std::vector<ComplexSp>& got, double rel) {
  ASSERT_EQ(lines.size(), got.size());
  const double tol = rel * largest(got);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    double re = 0, im = 0;
    s >> re >> im;
    EXPECT_NEAR(got[i].real(), re, tol) << "element " << i;
    EXPECT_NEAR(got[i].imag(), im, tol) << "element " << i;
  }
}

TEST(FFT3D, BothDirectionsAgreeWithNumpy) {
  const auto groups = fixture();
  int checked = 0;
  for (const auto& [head, lines] : groups) {
    if (head.rfind("fft3d", 0) != 0) continue;
    SCOPED_TRACE(head);
    std::istringstream h(head.substr(6));
    int64_t n1, n2, n3;
    int32_t dir;
    h >> n1 >> n2 >> n3 >> dir;
    std::vector<ComplexSp> x = test_input(std::size_t(n1 * n2 * n3));
    int32_t ierr = -5;
    fourier::FFT_3D(fourier::ComplexGridView::contiguous(x.data(), n1, n2, n3), dir, ierr);
    ASSERT_EQ(ierr, 0);
    const double tol = 2e-6 * largest(x);
    for (const std::string& l : lines) {
      std::istringstream s(l);
      int64_t p, q, r;
      double re, im;
      s >> p >> q >> r >> re >> im;
      const ComplexSp v = x[std::size_t(p + n1 * (q + n2 * r))];
      EXPECT_NEAR(v.real(), re, tol) << p << " " << q << " " << r;
      EXPECT_NEAR(v.imag(), im, tol) << p << " " << q << " " << r;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

TEST(FFT3D, SingleReflectionAndRoundTrip) {
  // 1 at (1,0,0): direction -1 gives exp(-2 pi i p/8)/512, +1 exp(+2 pi i p/8).
  for (int32_t dir : {-1, 1}) {
    std::vector<ComplexSp> x(512);
    x[1] = 1.0f;
    int32_t ierr = 1;
    fourier::FFT_3D(fourier::ComplexGridView::contiguous(x.data(), 8, 8, 8), dir, ierr);
    ASSERT_EQ(ierr, 0);
    const double scale = dir < 0 ? 1.0 / 512.0 : 1.0;
    for (int p = 0; p < 8; ++p)
      for (int qr = 0; qr < 64; ++qr) {
        const ComplexSp v = x[std::size_t(p + 8 * qr)];
        EXPECT_NEAR(v.real(), scale * std::cos(2 * M_PI * p / 8), 1e-6 * scale);
        EXPECT_NEAR(v.imag(), dir * scale * std::sin(2 * M_PI * p / 8), 1e-6 * scale);
      }
  }
  std::vector<ComplexSp> x = test_input(8 * 16 * 32);
  const std::vector<ComplexSp> start = x;
  int32_t ierr = 1;
  const auto view = fourier::ComplexGridView::contiguous(x.data(), 8, 16, 32);
  fourier::FFT_3D(view, -1, ierr);
  fourier::FFT_3D(view, 1, ierr);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(std::abs(x[i] - start[i]), 0.0, 2e-6);
}

TEST(FFT3D, RefusedSizesAndDirectionsLeaveTheGridAlone) {
  struct Case {
    std::array<int64_t, 3> n;
    int32_t dir;
    int32_t ierr;
  };
  const Case cases[] = {{{4, 8, 8}, -1, 1}, {{8, 12, 8}, 1, 1}, {{8, 8, 2097152}, -1, 1}, {{8, 8, 0}, -1, 1},
                        {{8, 8, 8}, 2, 1},  {{8, 8, 8}, 0, 0}};
  for (const Case& c : cases) {
    const std::size_t size = std::size_t(c.n[0] * c.n[1] * std::min<int64_t>(c.n[2], 8));
    std::vector<ComplexSp> x = test_input(size);
    const std::vector<ComplexSp> start = x;
    fourier::ComplexGridView v = fourier::ComplexGridView::contiguous(x.data(), c.n[0], c.n[1], c.n[2]);
    int32_t ierr = -7;
    fourier::FFT_3D(v, c.dir, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.n[0] << " " << c.n[1] << " " << c.n[2] << " dir " << c.dir;
    EXPECT_EQ(x, start);
  }
}

TEST(FFT3D, SpacedElementsOfALargerArray) {
  // The 8x8x8 grid is every other element of a 16x8x8 array; the others stay as they were.
  std::vector<ComplexSp> big = test_input(16 * 8 * 8), dense(512);
  for (std::size_t i = 0; i < 512; ++i) dense[i] = big[2 * i];
  const std::vector<ComplexSp> before = big;
  int32_t ierr = 1;
  fourier::FFT_3D(fourier::ComplexGridView{big.data(), {8, 8, 8}, {2, 16, 128}}, -1, ierr);
  fourier::FFT_3D(fourier::ComplexGridView::contiguous(dense.data(), 8, 8, 8), -1, ierr);
  for (std::size_t i = 0; i < 512; ++i) {
    EXPECT_EQ(big[2 * i], dense[i]);
    EXPECT_EQ(big[2 * i + 1], before[2 * i + 1]);
  }
}

// One real value a line against a result, within rel of the largest magnitude.
void expect_reals(const std::vector<std::string>& lines, const std::vector<float>& got, double rel) {
  ASSERT_EQ(lines.size(), got.size());
  double big = 0.0;
  for (float v : got) big = std::max(big, double(std::fabs(v)));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(got[i], std::stod(lines[i]), rel * big) << "element " << i;
}

std::vector<float> interleaved(const std::vector<ComplexSp>& x) {
  std::vector<float> d;
  for (const ComplexSp& c : x) d.push_back(c.real()), d.push_back(c.imag());
  return d;
}

TEST(RadixTwo, ComplexTransformAgreesWithNumpyForBothSigns) {
  const auto groups = fixture("fft_radix2_numpy.txt");
  for (int n : {8, 64, 256})
    for (int sign : {1, -1}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(sign));
      std::vector<float> d = interleaved(test_input(std::size_t(n)));
      fourier::Complex_Fft(d, sign);
      std::vector<ComplexSp> got;
      for (std::size_t i = 0; i < d.size(); i += 2) got.emplace_back(d[i], d[i + 1]);
      expect_values(groups.at("complex " + std::to_string(n) + " " + std::to_string(sign)), got, 2e-6);
    }
}

TEST(RadixTwo, RealTransformPacksAndInvertsAsNumpy) {
  const auto groups = fixture("fft_radix2_numpy.txt");
  for (int n : {2, 4, 16, 512}) {
    SCOPED_TRACE(n);
    std::vector<float> start;
    for (const ComplexSp& c : test_input(std::size_t(n))) start.push_back(c.real());
    std::vector<float> d = start;
    fourier::Real_Fft(d, 1);
    expect_reals(groups.at("real " + std::to_string(n)), d, 2e-6);
    // Back from the transform: the values times n/2.
    fourier::Real_Fft(d, -1);
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], 0.5f * float(n) * start[i], 2e-5f * float(n)) << i;
    // The values read as a packed transform.
    d = start;
    fourier::Real_Fft(d, -1);
    expect_reals(groups.at("realinv " + std::to_string(n)), d, 2e-6);
  }
  // A length below 2 is left alone.
  std::vector<float> one{3.0f};
  fourier::Real_Fft(one, 1);
  EXPECT_EQ(one, std::vector<float>{3.0f});
}

// The packing by hand: d(1) the sum, d(2) the alternating sum, then frequency j in d(2j+1),
// d(2j+2); the inverse gives the data times n/2.
TEST(RadixTwo, RealTransformPackingAndInverse) {
  std::vector<float> d = {1, 2, 0, -1, 3, 0.5f, 2, 1};
  const std::vector<float> start = d;
  fourier::Real_Fft(d, 1);
  EXPECT_FLOAT_EQ(d[0], 8.5f);
  EXPECT_FLOAT_EQ(d[1], 1 - 2 + 0 + 1 + 3 - 0.5f + 2 - 1);
  double re = 0, im = 0;  // frequency 1: sum of x_k exp(+2 pi i k / 8)
  for (int k = 0; k < 8; ++k) {
    const double x = start[static_cast<std::size_t>(k)];
    re += x * std::cos(2 * M_PI * k / 8), im += x * std::sin(2 * M_PI * k / 8);
  }
  EXPECT_NEAR(d[2], re, 1e-5);
  EXPECT_NEAR(d[3], im, 1e-5);
  fourier::Real_Fft(d, -1);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(d[k], 4.0f * start[k], 1e-5f);
}

TEST(SplitRadix, AgreesWithNumpyAndRefusesOtherLengths) {
  const auto groups = fixture();
  for (int n : {8, 64})
    for (std::string mode : {"FWD", "INV"}) {
      SCOPED_TRACE(std::to_string(n) + " " + mode);
      std::vector<ComplexSp> x = test_input(std::size_t(n));
      const std::vector<ComplexSp> value = fourier::Split_Radix_FFT_Value(x, mode);
      int32_t ierr = 5;
      fourier::Split_Radix_FFT(x, mode, &ierr);
      EXPECT_EQ(ierr, 0);
      EXPECT_EQ(x, value);
      expect_values(groups.at("split " + std::to_string(n) + " " + mode), x, 2e-6);
    }
  for (std::size_t n : {1, 12, 0}) {
    std::vector<ComplexSp> x = test_input(n);
    const std::vector<ComplexSp> start = x;
    int32_t ierr = 0;
    fourier::Split_Radix_FFT(x, std::nullopt, &ierr);
    EXPECT_EQ(ierr, 1) << n;
    EXPECT_EQ(x, start);
  }
  std::vector<ComplexSp> two{{1.0f, 2.0f}, {3.0f, -1.0f}};
  int32_t ierr = 1;
  fourier::Split_Radix_FFT(two, std::nullopt, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(two[0], ComplexSp(4.0f, 1.0f));
  EXPECT_EQ(two[1], ComplexSp(-2.0f, 3.0f));
}

float gaussian(float x, std::span<const float> p) {
  return std::exp(-0.5f * (x - p[1]) * (x - p[1]) / (p[0] * p[0]));
}

TEST(SplitRadix, ConvolutionsOfTwoPeaksKeepAreaAndCentre) {
  const std::vector<float> f{0.3f, 0.0f}, g{0.4f, 0.0f};
  const std::vector<float> c = fourier::Convolve_Functions(gaussian, f, gaussian, g, {64, -3.0f, 3.0f});
  ASSERT_EQ(c.size(), 64u);
  const float step = 6.0f / 63.0f;
  double area = 0.0, centre = 0.0;
  for (std::size_t m = 0; m < c.size(); ++m) {
    area += double(c[m]) * double(step);
    centre += double(c[m]) * double(step) * (-3.0 + double(m) * double(step));
  }
  EXPECT_NEAR(area, 1.0, 1e-5);
  EXPECT_NEAR(centre, 0.0, double(step));
  // The width of the convolution of two Gaussians: sqrt(0.3^2 + 0.4^2) = 0.5.
  double var = 0.0;
  for (std::size_t m = 0; m < c.size(); ++m) var += double(c[m]) * double(step) * std::pow(
      -3.0 + double(m) * double(step) - centre, 2);
  EXPECT_NEAR(std::sqrt(var), 0.5, 0.05);
  const std::vector<float> p = fourier::Convolve_Peak_Functions(gaussian, f, gaussian, g, 10.0f, 50);
  ASSERT_EQ(p.size(), 50u);
  EXPECT_GT(p[24], p[10]);
  EXPECT_NEAR(p[24], p[25], 0.02f * p[24]);
  EXPECT_TRUE(fourier::Convolve_Functions(gaussian, f, gaussian, g, {12, -3.0f, 3.0f}).empty());
}

TEST(MixedRadix, AgreesWithNumpyForAnyLength) {
  const auto groups = fixture();
  for (int n : {8, 12, 16, 30, 49, 97}) {
    SCOPED_TRACE(n);
    const std::vector<ComplexSp> x = test_input(std::size_t(n));
    const std::vector<ComplexSp> y = fourier::Mixed_Radix_FFT_Rank1(x, {n});
    expect_values(groups.at("mixed " + std::to_string(n)), y, 2e-6);
    const std::vector<ComplexSp> back = fourier::Mixed_Radix_FFT_Rank1(y, {n}, std::nullopt, true);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(std::abs(back[i] - x[i]), 0.0, 2e-6);
  }
  // A value 1 at j = 1 of length 16: exp(-2 pi i k/16)/4.
  std::vector<ComplexSp> one(16);
  one[1] = 1.0f;
  fourier::Mixed_Radix_FFT(one, std::array<int32_t, 1>{16});
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(
      std::abs(one[std::size_t(k)] - std::polar(0.25f, float(-2 * M_PI * k / 16))), 0.0, 1e-6);
}

TEST(MixedRadix, OneDimensionOfAnArray) {
  const auto groups = fixture();
  const std::vector<ComplexSp> x = test_input(60);
  const std::array<int32_t, 1> second{2};
  const std::vector<ComplexSp> y = fourier::Mixed_Radix_FFT_Rank2(x, {6, 10}, second);
  expect_values(groups.at("mixed2d 6 10"), y, 2e-6);
  // Along dimension 1 alone, each column of 6 is its own transform.
  const std::array<int32_t, 1> first{1};
  const std::vector<ComplexSp> z = fourier::Mixed_Radix_FFT_Rank2(x, {6, 10}, first);
  for (int col = 0; col < 10; ++col) {
    const std::vector<ComplexSp> one(x.begin() + 6 * col, x.begin() + 6 * col + 6);
    const std::vector<ComplexSp> t = fourier::Mixed_Radix_FFT_Rank1(one, {6});
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(std::abs(z[std::size_t(6 * col + i)] - t[std::size_t(i)]), 0.0, 1e-6);
  }
  EXPECT_EQ(fourier::fourier_fft_state.mixed_radix_status, 0);
}

}  // namespace
