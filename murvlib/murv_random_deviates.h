// Random deviates of the common distributions (normal, exponential, gamma, chi-square, beta,
// Student's t, Weibull, Cauchy, generalised inverse Gaussian, multivariate normal, Poisson,
// binomial, negative binomial, von Mises), a random permutation, ln Gamma, the binomial
// probability and the seeding of the one process-wide uniform generator.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "runtime/runtime.h"

namespace murv {

// ==== Random deviates ===================================================================

// The uniform generator: xoshiro128** with a seed of two 32-bit integers. Every deviate
// below is built from its draws, which lie in (0, 1).
float random_number();
int32_t random_seed_size();                       // number of seed integers (2)
void random_seed_put(std::span<const int32_t> seed);  // uses the first random_seed_size() values
std::vector<int32_t> random_seed_get();           // the seed last put (or the default seed)

// Saved constants of the generators that compute them on a call with first = true, and the
// module's error state. The *_made flags record whether a generator's constants were ever
// computed: a call with first = false before that computes them from its own parameters
// (zero constants would make the rejection loops draw for ever).
struct Random_Deviates_State {
  fio::ModuleError error;
  // gamma (shared by random_gamma, random_gamma_large, random_gamma_small, random_chisq)
  float gl_c = 0, gl_b = 0;                                      // large shape
  float gs_a = 0, gs_p = 0, gs_c = 0, gs_uf = 0, gs_vr = 0, gs_d = 0;  // small shape
  bool gl_made = false, gs_made = false;
  // beta
  float be_aa = 0, be_bb = 0, be_d = 0, be_f = 0, be_h = 0, be_t = 0, be_c = 0;
  bool be_swap = false, be_made = false;
  // Student's t, with the degrees of freedom the constants were made for
  int32_t t_m = 0;
  float t_s = 0, t_c = 0, t_a = 0, t_f = 0, t_b = 0;
  // generalised inverse Gaussian
  float ig_quad = 0, ig_c4 = 0, ig_r = 0, ig_e = 0;
  bool ig_made = false;
  // binomial by inversion
  int32_t bi_r0 = 0;
  float bi_pr = 0, bi_odds = 0;
  bool bi_made = false;
  // binomial by BTPE
  float bt_qn = 0, bt_r = 0, bt_g = 0;
  float bt_npq = 0, bt_ffm = 0, bt_p1 = 0, bt_xm = 0, bt_xl = 0, bt_xr = 0, bt_c = 0, bt_ll = 0, bt_lr = 0,
        bt_p2 = 0, bt_p3 = 0, bt_p4 = 0;
  int32_t bt_m = 0;
  bool bt_inv_made = false, bt_made = false;  // small n p (inversion) and BTPE constants
  // von Mises: interval bounds theta(1 .. nk+1) and probabilities p(1 .. nk)
  int32_t vm_nk = 0;
  float vm_theta[22] = {};
  float vm_p[21] = {};
  // Clears the constants and the error state and puts the generator back to its default seed.
  void reset();
};
extern Random_Deviates_State random_deviates_state;

void init_err_random();

float random_normal();
// method 2: Box-Muller, 3: plain ratio of uniforms; other methods leave x unchanged.
void random_normal_by_method(int32_t method, float& x);
float random_exponential();
float random_gamma(float s, bool first);
float random_gamma_large(float s, bool first);
float random_gamma_small(float s, bool first);
float random_chisq(int32_t ndf, bool first);
float random_beta(float a, float b, bool first);
float random_t(int32_t m);
float random_Weibull(float a);
float random_Cauchy();
// Density proportional to x^(h-1) exp(-(b/2)(x + 1/x)).
float random_inv_gauss(float h, float b, bool first);
// Mean h(n), covariance d (upper triangle packed by columns), Cholesky factor f (packed by
// rows, computed when first); x(n) out; ier = 1 when d is not positive definite.
void random_mvnorm(int32_t n, std::span<const float> h, std::span<const float> d, std::span<float> f, bool first,
                   std::span<float> x, int32_t& ier);
int32_t random_Poisson(float mean);
int32_t random_Poisson_by_product(float mean);
int32_t random_Poisson_normal_approx(float mean, int32_t normal_method, int32_t approximation);
int32_t random_binomial_inversion(int32_t n, float p, bool first);
int32_t random_binomial_btpe(int32_t n, float p, bool first);
int32_t random_neg_binomial(float sk, float p);
float random_von_Mises(float k, bool first);
// A random permutation of 1 .. n.
std::vector<int32_t> random_order(int32_t n);
float binomial_probability(int32_t n, float p, int32_t r);
double log_gamma(double x);
// Integral of exp(k cos(theta)) from a to b (six-point Gauss-Legendre).
float von_Mises_integral(double a, double b, double k);
// Prompts on standard output, reads the seed integers in free format from in (standard
// input when null) and lists them on out (standard output when null).
void seed_random_number(fio::LineReader* in = nullptr, std::ostream* out = nullptr);

}  // namespace murv
