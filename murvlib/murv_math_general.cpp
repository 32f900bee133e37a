// Scalar half of the general mathematics module: the module tolerance and error state,
// trigonometry in degrees, Bessel functions J0, J1 and Jn, factorial, gcd and lcm, the
// quadrant-correct arc tangent and the negligibility tests.
#include "murvlib/murv_math_general.h"

namespace murv {

void set_epsg(float eps) { epsg = eps; }
void set_epsg_default() { epsg = epsg_default; }
void init_err_mathgen() { err_mathgen.clear(); }

}  // namespace murv
