// The soft restraints of a phase in the run conditions: distances and angles in full (with
// the symmetry operation applied to the second and third atoms) in the main listing and in
// short in the summary; magnetic moments in both.
#include <array>
#include <cstdlib>
#include <string>

#include "murvlib/murv_crystallographic_symmetry_texts.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr std::string_view Operator_Head = "    ITnum  Rotation part       Associated Translation";
// Closes the distance and angle blocks of the summary, which leave out the symmetry operations
// printed in the main listing.
constexpr std::string_view See_Listing = "    (See output file *.OUT for symmetry details)";

}  // namespace

// Turns a signed operation number into a table index and prints it with its rotation and
// translation. The cubic table takes 3 as 3 and -3 as 27; the hexagonal one takes 30 as 6 and -30
// as 18. The index printed is that of the table, not the signed number.
std::string restraint_operator_line(int32_t op, const std::array<float, 3>& t) {
  // Above 24 the hexagonal table (negative: its inverted half), else the cubic one.
  const int32_t a = std::abs(op);
  int32_t n = 0;
  const murv::Operator_Texts* texts = nullptr;
  if (a > 24) {
    n = op >= 0 ? a - 24 : a - 12;
    texts = murv::hexagonal_operator_texts(n);
  } else {
    n = op >= 0 ? a : a + 24;
    texts = murv::cubic_operator_texts(n);
  }
  // If the lookup gives no entry the rotation is left blank, and the number and translation are
  // still printed.
  const std::string_view rotation = texts ? texts->rotation : std::string_view{};
  return fio::line("(a,i2,a,a14,a,3f8.4,a)", "     (", n, ") ", rotation, " + {", t[0], t[1], t[2], "}");
}

// Each kind of restraint has its own block, left out with its heading when the count is zero. No
// block prints more than NCONST rows, whatever the count says.
void write_soft_restraints(int32_t ph) {
  const Phase_Controls& f = kv::ph(ph);
  if (f.Dis != 0) {
    out7("(/a,i3/)", " => Constraints on distances for phase", ph);
    out8("(a,i3)", " => Constraints on distances for phase", ph);
    for (int32_t c = 1; c <= std::min(f.Dis, NCONST); ++c) {
      const DistanceRestraint& r = f.Dist_Restraints(c);
      const auto line = [&](std::string_view fmt) {
        return fio::line(fmt, "    Distance between ", r.Dist_Atoms(1).view(), " and ", r.Dist_Atoms(2).view(), " is ",
                         r.Dist_Value, " with standard error: ", r.Dist_Sigma);
      };
      // Formatted once and sent to both outputs, so the listing and the summary cannot disagree on
      // a value.
      const std::string text = line("(a,a,a,a,a,f9.5,a,f9.5)");
      out7("(a)", text);
      out7("(a/a)", " -> The following operation will be applied to the second atom:", Operator_Head);
      out7("(a)", restraint_operator_line(r.Dist_Int, {r.Dist_Trans(1), r.Dist_Trans(2), r.Dist_Trans(3)}));
      out8("(a)", text);
    }
    out8("(a)", See_Listing);
  }
  if (f.Ang != 0) {
    out7("(/a,i3/)", " => Constraints on angles for phase", ph);
    out8("(a,i3)", " => Constraints on angles for phase", ph);
    for (int32_t c = 1; c <= std::min(f.Ang, NCONST); ++c) {
      const AngleRestraint& r = f.Angle_Restraints(c);
      const std::string text =
          fio::line("(a,a,a,a,a,a,a,f9.5,a,f9.5)", "    Angle between atoms ", r.Angle_Atoms(1).view(), ", ",
                    r.Angle_Atoms(2).view(), " and ", r.Angle_Atoms(3).view(), " is ", r.Angle_Value,
                    " with standard error: ", r.Angle_Sigma);
      out7("(a)", text);
      out7("(a/a)", " -> The following operation will be applied to the second and third atoms:", Operator_Head);
      // An angle carries two operations, each with its own column of Angle_Trans, where a distance
      // has just one; k picks the operation and its translation together.
      for (int32_t k = 1; k <= 2; ++k)
        out7("(a)", restraint_operator_line(r.Angle_Int(k), {r.Angle_Trans(1, k), r.Angle_Trans(2, k), r.Angle_Trans(3, k)}));
      out8("(a)", text);
    }
    out8("(a)", See_Listing);
  }
  if (f.Mom != 0) {
    out7("(/a,i3/)", " => Constraints on magnetic moments for phase", ph);
    out8("(a,i3)", " => Constraints on magnetic moments for phase", ph);
    for (int32_t c = 1; c <= std::min(f.Mom, NCONST); ++c) {
      const MomentRestraint& r = f.Moment_Restraints(c);
      // A moment restraint names a single atom and has no symmetry operation, so the same line
      // serves both outputs and no pointer to the listing is needed.
      both("(a,a2,a,f8.3,a,f8.5/)", "    Moment of ", r.Mom_Restr_Atom.view(), " is ", r.Mom_Restr_Value,
           " with standard error: ", r.Mom_Restr_Sigma);
    }
  }
}

}  // namespace kv
