// The Grace project file of a pattern: a fixed template of Grace settings with a few computed
// lines (time stamp, world, title, axis labels and major tick spacings), then the observed,
// calculated and difference sets and the tick marks of the reflections.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/exports/kv_plot_detail.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

using plot_detail::excluded;

// The project as Grace 5.1 saves it. A line that begins with "$" is computed by the writer:
// "$timestamp", "$world" (the four world lines), "$title", and per axis "$xaxis label" and
// "$xaxis major" (likewise for yaxis).
constexpr std::string_view Grace_Template = R"grace(
# Grace project file
#
@version 50110
@page size 792, 612
@page scroll 5%
@page inout 5%
@link page off
@map font 0 to "Times-Roman", "Times-Roman"
@map font 1 to "Times-Italic", "Times-Italic"
@map font 2 to "Times-Bold", "Times-Bold"
@map font 3 to "Times-BoldItalic", "Times-BoldItalic"
@map font 4 to "Helvetica", "Helvetica"
@map font 5 to "Helvetica-Oblique", "Helvetica-Oblique"
@map font 6 to "Helvetica-Bold", "Helvetica-Bold"
@map font 7 to "Helvetica-BoldOblique", "Helvetica-BoldOblique"
@map font 8 to "Courier", "Courier"
@map font 9 to "Courier-Oblique", "Courier-Oblique"
@map font 10 to "Courier-Bold", "Courier-Bold"
@map font 11 to "Courier-BoldOblique", "Courier-BoldOblique"
@map font 12 to "Symbol", "Symbol"
@map font 13 to "ZapfDingbats", "ZapfDingbats"
@map color 0 to (255, 255, 255), "white"
@map color 1 to (0, 0, 0), "black"
@map color 2 to (255, 0, 0), "red"
@map color 3 to (0, 255, 0), "green"
@map color 4 to (0, 0, 255), "blue"
@map color 5 to (255, 255, 0), "yellow"
@map color 6 to (188, 143, 143), "brown"
@map color 7 to (220, 220, 220), "grey"
@map color 8 to (148, 0, 211), "violet"
@map color 9 to (0, 255, 255), "cyan"
@map color 10 to (255, 0, 255), "magenta"
@map color 11 to (255, 165, 0), "orange"
@map color 12 to (114, 33, 188), "indigo"
@map color 13 to (103, 7, 72), "maroon"
@map color 14 to (64, 224, 208), "turquoise"
@map color 15 to (0, 139, 0), "green4"
@reference date 0
@date wrap off
@date wrap year 1950
@default linewidth 1.0
@default linestyle 1
@default color 1
@default pattern 1
@default font 0
@default char size 1.00
@default symbol size 1.00
@default sformat "%.8g"
@background color 0
@page background fill on
@timestamp off
@timestamp 0.03, 0.03
@timestamp color 1
@timestamp rot 0
@timestamp font 0
@timestamp char size 1.0
$timestamp
@r0 off
@link r0 to g0
@r0 type above
@r0 linestyle 1
@r0 linewidth 1.0
@r0 color 1
@r0 line 0, 0, 0, 0
@r1 off
@link r1 to g0
@r1 type above
@r1 linestyle 1
@r1 linewidth 1.0
@r1 color 1
@r1 line 0, 0, 0, 0
@r2 off
@link r2 to g0
@r2 type above
@r2 linestyle 1
@r2 linewidth 1.0
@r2 color 1
@r2 line 0, 0, 0, 0
@r3 off
@link r3 to g0
@r3 type above
@r3 linestyle 1
@r3 linewidth 1.0
@r3 color 1
@r3 line 0, 0, 0, 0
@r4 off
@link r4 to g0
@r4 type above
@r4 linestyle 1
@r4 linewidth 1.0
@r4 color 1
@r4 line 0, 0, 0, 0
@g0 on
@g0 hidden false
@g0 type XY
@g0 stacked false
@g0 bar hgap 0
@g0 fixedpoint off
@g0 fixedpoint type 0
@g0 fixedpoint xy 0, 0
@g0 fixedpoint format general general
@g0 fixedpoint prec 6, 6
@with g0
$world
@    stack world 0, 0, 0, 0
@    znorm 1
@    view xmin 0.15
@    view xmax 1.15
@    view ymin 0.15
@    view ymax 0.85
$title
@    title font 0
@    title size 1.5
@    title color 1
@    subtitle ""
@    subtitle font 0
@    subtitle size 1.0
@    subtitle color 1
@    xaxes scale Normal
@    yaxes scale Normal
@    xaxes invert off
@    yaxes invert off
@    xaxis  on
@    xaxis  type zero false
@    xaxis  offset 0, 0
@    xaxis  bar on
@    xaxis  bar color 1
@    xaxis  bar linestyle 1
@    xaxis  bar linewidth 1.0
$xaxis label
@    xaxis  label layout para
@    xaxis  label place auto
@    xaxis  label char size 1.0
@    xaxis  label font 0
@    xaxis  label color 1
@    xaxis  label place normal
@    xaxis  tick on
$xaxis major
@    xaxis  tick minor ticks 1
@    xaxis  tick default 6
@    xaxis  tick place rounded true
@    xaxis  tick in
@    xaxis  tick major size 1.0
@    xaxis  tick major color 1
@    xaxis  tick major linewidth 1.0
@    xaxis  tick major linestyle 1
@    xaxis  tick major grid off
@    xaxis  tick minor color 1
@    xaxis  tick minor linewidth 1.0
@    xaxis  tick minor linestyle 1
@    xaxis  tick minor grid off
@    xaxis  tick minor size 0.5
@    xaxis  ticklabel on
@    xaxis  ticklabel format general
@    xaxis  ticklabel prec 5
@    xaxis  ticklabel formula ""
@    xaxis  ticklabel append ""
@    xaxis  ticklabel prepend ""
@    xaxis  ticklabel angle 0
@    xaxis  ticklabel skip 0
@    xaxis  ticklabel stagger 0
@    xaxis  ticklabel place normal
@    xaxis  ticklabel offset auto
@    xaxis  ticklabel offset 0, 0.01
@    xaxis  ticklabel start type auto
@    xaxis  ticklabel start 0
@    xaxis  ticklabel stop type auto
@    xaxis  ticklabel stop 0
@    xaxis  ticklabel char size 1.0
@    xaxis  ticklabel font 0
@    xaxis  ticklabel color 1
@    xaxis  tick place both
@    xaxis  tick spec type none
@    yaxis  on
@    yaxis  type zero false
@    yaxis  offset 0, 0
@    yaxis  bar on
@    yaxis  bar color 1
@    yaxis  bar linestyle 1
@    yaxis  bar linewidth 1.0
$yaxis label
@    yaxis  label layout para
@    yaxis  label place auto
@    yaxis  label char size 1.0
@    yaxis  label font 0
@    yaxis  label color 1
@    yaxis  label place normal
@    yaxis  tick on
$yaxis major
@    yaxis  tick minor ticks 1
@    yaxis  tick default 6
@    yaxis  tick place rounded true
@    yaxis  tick in
@    yaxis  tick major size 1.0
@    yaxis  tick major color 1
@    yaxis  tick major linewidth 1.0
@    yaxis  tick major linestyle 1
@    yaxis  tick major grid off
@    yaxis  tick minor color 1
@    yaxis  tick minor linewidth 1.0
@    yaxis  tick minor linestyle 1
@    yaxis  tick minor grid off
@    yaxis  tick minor size 0.5
@    yaxis  ticklabel on
@    yaxis  ticklabel format general
@    yaxis  ticklabel prec 5
@    yaxis  ticklabel formula ""
@    yaxis  ticklabel append ""
@    yaxis  ticklabel prepend ""
@    yaxis  ticklabel angle 0
@    yaxis  ticklabel skip 0
@    yaxis  ticklabel stagger 0
@    yaxis  ticklabel place normal
@    yaxis  ticklabel offset auto
@    yaxis  ticklabel offset 0, 0.01
@    yaxis  ticklabel start type auto
@    yaxis  ticklabel start 0
@    yaxis  ticklabel stop type auto
@    yaxis  ticklabel stop 0
@    yaxis  ticklabel char size 1.0
@    yaxis  ticklabel font 0
@    yaxis  ticklabel color 1
@    yaxis  tick place both
@    yaxis  tick spec type none
@    altxaxis  off
@    altyaxis  off
@    legend on
@    legend loctype view
@    legend 0.85, 0.8
@    legend box color 1
@    legend box pattern 1
@    legend box linewidth 1.0
@    legend box linestyle 1
@    legend box fill color 0
@    legend box fill pattern 1
@    legend font 0
@    legend char size 1.0
@    legend color 1
@    legend length 4
@    legend vgap 1
@    legend hgap 1
@    legend invert false
@    frame type 0
@    frame linestyle 1
@    frame linewidth 1.0
@    frame color 1
@    frame pattern 1
@    frame background color 0
@    frame background pattern 0
@    s0 hidden false
@    s0 type xy
@    s0 symbol 1
@    s0 symbol size 0.25
@    s0 symbol color 1
@    s0 symbol pattern 1
@    s0 symbol fill color 1
@    s0 symbol fill pattern 0
@    s0 symbol linewidth 1.0
@    s0 symbol linestyle 1
@    s0 symbol char 65
@    s0 symbol char font 0
@    s0 symbol skip 0
@    s0 line type 0
@    s0 line linestyle 1
@    s0 line linewidth 1.0
@    s0 line color 1
@    s0 line pattern 1
@    s0 baseline type 0
@    s0 baseline off
@    s0 dropline off
@    s0 fill type 0
@    s0 fill rule 0
@    s0 fill color 1
@    s0 fill pattern 1
@    s0 avalue off
@    s0 avalue type 2
@    s0 avalue char size 1.0
@    s0 avalue font 0
@    s0 avalue color 1
@    s0 avalue rot 0
@    s0 avalue format general
@    s0 avalue prec 3
@    s0 avalue prepend ""
@    s0 avalue append ""
@    s0 avalue offset 0, 0
@    s0 errorbar on
@    s0 errorbar place both
@    s0 errorbar color 1
@    s0 errorbar pattern 1
@    s0 errorbar size 1.0
@    s0 errorbar linewidth 1.0
@    s0 errorbar linestyle 1
@    s0 errorbar riser linewidth 1.0
@    s0 errorbar riser linestyle 1
@    s0 errorbar riser clip off
@    s0 errorbar riser clip length 0.10
@    s0 comment "Cols 1:2"
@    s0 legend  "Yobs"
@    s1 hidden false
@    s1 type xy
@    s1 symbol 0
@    s1 symbol size 1.0
@    s1 symbol color 2
@    s1 symbol pattern 1
@    s1 symbol fill color 2
@    s1 symbol fill pattern 0
@    s1 symbol linewidth 1.0
@    s1 symbol linestyle 1
@    s1 symbol char 65
@    s1 symbol char font 0
@    s1 symbol skip 0
@    s1 line type 1
@    s1 line linestyle 1
@    s1 line linewidth 1.0
@    s1 line color 2
@    s1 line pattern 1
@    s1 baseline type 0
@    s1 baseline off
@    s1 dropline off
@    s1 fill type 0
@    s1 fill rule 0
@    s1 fill color 1
@    s1 fill pattern 1
@    s1 avalue off
@    s1 avalue type 2
@    s1 avalue char size 1.0
@    s1 avalue font 0
@    s1 avalue color 1
@    s1 avalue rot 0
@    s1 avalue format general
@    s1 avalue prec 3
@    s1 avalue prepend ""
@    s1 avalue append ""
@    s1 avalue offset 0, 0
@    s1 errorbar on
@    s1 errorbar place both
@    s1 errorbar color 2
@    s1 errorbar pattern 1
@    s1 errorbar size 1.0
@    s1 errorbar linewidth 1.0
@    s1 errorbar linestyle 1
@    s1 errorbar riser linewidth 1.0
@    s1 errorbar riser linestyle 1
@    s1 errorbar riser clip off
@    s1 errorbar riser clip length 0.10
@    s1 comment "Cols 1:3"
@    s1 legend  "Ycalc"
@    s2 hidden false
@    s2 type xy
@    s2 symbol 0
@    s2 symbol size 1.0
@    s2 symbol color 4
@    s2 symbol pattern 1
@    s2 symbol fill color 4
@    s2 symbol fill pattern 0
@    s2 symbol linewidth 1.0
@    s2 symbol linestyle 1
@    s2 symbol char 65
@    s2 symbol char font 0
@    s2 symbol skip 0
@    s2 line type 1
@    s2 line linestyle 1
@    s2 line linewidth 1.0
@    s2 line color 4
@    s2 line pattern 1
@    s2 baseline type 0
@    s2 baseline off
@    s2 dropline off
@    s2 fill type 0
@    s2 fill rule 0
@    s2 fill color 1
@    s2 fill pattern 1
@    s2 avalue off
@    s2 avalue type 2
@    s2 avalue char size 1.0
@    s2 avalue font 0
@    s2 avalue color 1
@    s2 avalue rot 0
@    s2 avalue format general
@    s2 avalue prec 3
@    s2 avalue prepend ""
@    s2 avalue append ""
@    s2 avalue offset 0, 0
@    s2 errorbar on
@    s2 errorbar place both
@    s2 errorbar color 4
@    s2 errorbar pattern 1
@    s2 errorbar size 1.0
@    s2 errorbar linewidth 1.0
@    s2 errorbar linestyle 1
@    s2 errorbar riser linewidth 1.0
@    s2 errorbar riser linestyle 1
@    s2 errorbar riser clip off
@    s2 errorbar riser clip length 0.10
@    s2 comment "Cols 1:4"
@    s2 legend  "Yobs-Ycalc"
@    s3 hidden false
@    s3 type xy
@    s3 symbol 11
@    s3 symbol size 1.0
@    s3 symbol color 15
@    s3 symbol pattern 1
@    s3 symbol fill color 15
@    s3 symbol fill pattern 0
@    s3 symbol linewidth 1.0
@    s3 symbol linestyle 1
@    s3 symbol char 124
@    s3 symbol char font 0
@    s3 symbol skip 0
@    s3 line type 0
@    s3 line linestyle 1
@    s3 line linewidth 1.0
@    s3 line color 4
@    s3 line pattern 1
@    s3 baseline type 0
@    s3 baseline off
@    s3 dropline off
@    s3 fill type 0
@    s3 fill rule 0
@    s3 fill color 1
@    s3 fill pattern 1
@    s3 avalue off
@    s3 avalue type 2
@    s3 avalue char size 1.0
@    s3 avalue font 0
@    s3 avalue color 1
@    s3 avalue rot 0
@    s3 avalue format general
@    s3 avalue prec 3
@    s3 avalue prepend ""
@    s3 avalue append ""
@    s3 avalue offset 0, 0
@    s3 errorbar on
@    s3 errorbar place both
@    s3 errorbar color 15
@    s3 errorbar pattern 1
@    s3 errorbar size 1.0
@    s3 errorbar linewidth 1.0
@    s3 errorbar linestyle 1
@    s3 errorbar riser linewidth 1.0
@    s3 errorbar riser linestyle 1
@    s3 errorbar riser clip off
@    s3 errorbar riser clip length 0.10
@    s3 comment "Cols 1:2"
@    s3 legend  "Bragg Pos."
)grace";

// Values of a pattern's Uni that get their own treatment below. Uni 0 is the 2theta case, which
// has no constant here.
constexpr int32_t Uni_Tof = 1, Uni_Energy = 2;

// Rounds to the nearest integer with halves going away from zero: half a unit is added on the side
// of the sign before the cut, so 9.5 gives 10 and -2.5 gives -3.
int32_t nearest(double v) { return plot_detail::trunc_int(v < 0 ? v - 0.5 : v + 0.5); }

// The spacing doubled while the range holds ten or more of it (at most up to 2^30, so that a
// range of no meaning cannot make it loop).
int32_t major_spacing(int32_t start, float range) {
  // The count of intervals is rounded before the test, so a range of 950 with a start of 100
  // already counts as ten and doubles to 200. A range of 1250 gives 13, then 6, and also ends at
  // 200. A zero or negative range returns start. Because doubling stops once s reaches 2^30, s
  // cannot overflow 32 bits.
  int32_t s = start;
  while (s < (1 << 30) && nearest(double(range / float(s))) >= 10) s *= 2;
  return s;
}

// The data lines: x in 12 columns, then y in 12 columns or a tick level in 10. A value too wide
// for its field is written in full after one blank, so that Grace still reads a number.
class DataLines {
 public:
  // The decimals are kept as text because line() needs them again for the wide forms. Members are
  // initialised in the order of their declaration, so x_ and y_ must stay declared before real_
  // and tick_, whose format strings are built from them. With 3 and 1 decimals the real format is
  // (f12.3,f12.1).
  DataLines(std::ostream& out, int32_t x_dec, int32_t y_dec)
      : out_(out), x_(std::to_string(x_dec)), y_(std::to_string(y_dec)),
        real_(fio::format("(f12." + x_ + ",f12." + y_ + ")")), tick_(fio::format("(f12." + x_ + ",i10)")) {}
  void line(float x, float y) {
    std::string l = two(real_, x, y);
    // An asterisk is how a Fortran-style field reports a value that does not fit. The line is then
    // rebuilt field by field, so that a value that does fit keeps its 12 columns. With four
    // decimals, y = 12345678 needs 13 characters and comes out as a blank followed by
    // 12345678.0000.
    if (l.find('*') != std::string::npos) l = field("(f12." + x_ + ")", "(1x,f0." + x_ + ")", x) +
                                              field("(f12." + y_ + ")", "(1x,f0." + y_ + ")", y);
    out_ << l << '\n';
  }
  // Chosen by the type of the second argument: an int32_t is a tick level, a float is an
  // intensity. A caller that passed the level as a float would get the real format with y decimals
  // instead. Ten columns hold any positive int32_t, so the wide form is needed just for levels
  // below -999999999.
  void line(float x, int32_t level) {
    std::string l = two(tick_, x, level);
    if (l.find('*') != std::string::npos) l = field("(f12." + x_ + ")", "(1x,f0." + x_ + ")", x) +
                                              field("(i10)", "(1x,i0)", level);
    out_ << l << '\n';
  }

 private:
  template <class Y>
  std::string two(const fio::Format& f, float x, Y y) {
    // The item list is a member reused from line to line, so it has to be emptied first or the
    // values of earlier lines would be written again.
    items_.clear();
    fio::add_item(items_, x);
    fio::add_item(items_, y);
    return fio::line_items(f, items_);
  }
  template <class V>
  static std::string field(const std::string& fixed, const std::string& full, V v) {
    // Tries the fixed width first and falls back on the full form when the result holds an
    // asterisk. The full form has no width of its own, hence its leading blank, which keeps the
    // number apart from the one before it.
    std::string t = fio::line(fixed, v);
    return t.find('*') == std::string::npos ? t : fio::line(full, v);
  }
  std::ostream& out_;
  std::string x_, y_;
  // Both formats are held by reference, so the objects fio::format returns must outlive this one.
  const fio::Format& real_;
  const fio::Format& tick_;
  fio::OutItems items_;
};

// The values worked out before the template is copied. The x spacing of 10 remains for patterns
// that are not time-of-flight, while the other defaults are replaced according to the pattern and
// its intensities.
struct GraceValues {
  int32_t x_dec = 5, y_dec = 4;
  int32_t x_major = 10, y_major = 100;
  // Starts at the largest float so that the first shifted difference replaces it.
  float ymin = FLT_MAX;
};

}  // namespace

// Gives the x at which the tick mark of reflection r of pattern p is drawn: the stored position
// plus the zero and systematic shifts that apply to the pattern's kind of x axis. Write_Grace_File
// uses the result both for the excluded-region test and for the mark itself.
float grace_reflection_position(int32_t p, int32_t r) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const float pos = a.REFS(r, 2, p), d = a.REFS(r, 4, p);
  const float zero = params().Global_Values(GS_Zero, p);
  if (c.Uni == Uni_Tof) {
    // With Npr 10 the stored position is taken as it is. Otherwise the quadratic term in d and
    // both zeros are added: position 10000, d 1.5, Dtt2_Total -2 and zeros summing to 3 give 10000
    // - 4.5 + 3 = 9998.5.
    if (c.Npr == 10) return pos;
    return pos + c.Dtt2_Total * d * d + (zero + data().Zero_i(p));
  }
  // Here the term goes with 1/d squared, so d must not be zero, and the zero shift is not added.
  if (c.Uni == Uni_Energy) return pos + c.Dtt2_Total / (d * d);
  // The stored angle is in degrees and the trigonometric functions take radians. The shift itself
  // is added in degrees.
  const float t = pos / 57.2958f;
  const float sycos = params().Global_Values(GS_SyCos, p), sysin = params().Global_Values(GS_SySin, p);
  // Cos2T_Flag decides whether the cosine term uses the full angle 2theta or half of it; the sine
  // term uses the full angle in both cases. For 2theta = 60, SyCos 0.1 and SySin 0 the shift is
  // 0.05 with the flag and about 0.087 without.
  const float shift = c.Cos2T_Flag ? sycos * std::cos(t) + sysin * std::sin(t)
                                   : sycos * std::cos(t / 2.0f) + sysin * std::sin(t);
  return pos + shift + zero;
}

// Works out the differences, the lowest value and the tick spacings before writing anything,
// because the template needs them near its top while the data come after it. The date is passed in
// as text, so the output for given data does not depend on the clock.
void Write_Grace_File(std::ostream& out, int32_t p, int32_t nref, float max_intensity, int32_t npts,
                      std::string_view date_text) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  // A negative count would turn into a huge size when the vector below is made.
  npts = std::max(npts, 0);

  // The difference of each point, shifted down by a quarter of the maximum; excluded points
  // count with a difference of 0.
  std::vector<float> diff(static_cast<std::size_t>(npts));
  GraceValues g;
  for (int32_t j = 1; j <= npts; ++j) {
    const float d = excluded(p, a.TXV(j, p)) ? 0.0f : a.Y(j, p) - a.YC(j, p);
    // With a maximum of 8000, an observed 500 and a calculated 450 give 50 - 2000 = -1950, and an
    // excluded point gives -2000. Excluded points thus still take part in ymin, although their
    // differences are not written.
    const float s = float(double(d) - double(max_intensity) / 4.0);
    diff[std::size_t(j - 1)] = s;
    g.ymin = std::min(g.ymin, s);
  }

  int32_t first_y = 0;
  // Larger maxima get fewer decimals, which keeps y inside its 12 columns, and a larger first tick
  // spacing. The limits are strict, so exactly 1000 falls in the second case. The comma joins the
  // two assignments into one statement; a semicolon there would end the branch and break the else
  // chain.
  if (max_intensity < 1000.0f) g.y_dec = 4, first_y = 100;
  else if (max_intensity < 10000.0f) g.y_dec = 3, first_y = 1000;
  else if (max_intensity < 100000.0f) g.y_dec = 2, first_y = 10000;
  else if (max_intensity < 1000000.0f) g.y_dec = 1, first_y = 100000;
  else g.y_dec = 0, first_y = 1000000;
  // Time-of-flight x values get three decimals instead of five, which leaves two more digits
  // before the point in the 12 columns.
  g.x_dec = c.Uni == Uni_Tof ? 3 : 5;
  // The range is the one the world lines give to the y axis, so ymin must be final here. A maximum
  // of 25000 with ymin -7000 spans 32000, about three steps of 10000, and the spacing stays at
  // 10000.
  g.y_major = major_spacing(first_y, max_intensity - g.ymin);
  // The first and last points are taken as the ends of the axis, even when they lie in an excluded
  // region. Without points both ends are 0 and TXV is not read.
  const float x_first = npts > 0 ? a.TXV(1, p) : 0.0f, x_last = npts > 0 ? a.TXV(npts, p) : 0.0f;
  // A time-of-flight range of 20000 holds 40 steps of 500, then 20 of 1000, 10 of 2000 and 5 of
  // 4000, so the spacing becomes 4000.
  g.x_major = c.Uni == Uni_Tof ? major_spacing(500, x_last - x_first) : 10;

  const std::string x_label = c.Uni == 0 ? "2Theta (degrees)" : c.Uni == Uni_Tof ? "T.O.F.(micro-seconds)" : "Energy(KeV)";
  // Drops the line break that follows the opening of the raw string, so that the project starts
  // with its "#" line and not with a blank one.
  std::string_view rest = Grace_Template.substr(1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view t = rest.substr(0, end);
    // The template ends with a line break, so the remainder is empty after its last line and the
    // loop stops without adding a blank line. A last line without a break would also be handled
    // once and end the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Ordinary template lines are copied unchanged. The test for an empty line must come first,
    // since t[0] may not be read there. A "$" line has to match one of the texts below exactly;
    // one that matches none leaves nothing in the output.
    if (t.empty() || t[0] != '$') {
      out << t << '\n';
    } else if (t == "$timestamp") {
      out << "@timestamp def  \"" << fio::trim_view(date_text) << "\" \n";
    } else if (t == "$world") {
      fio::write(out, "(a,f14.5)", "@    world xmin ", x_first);
      fio::write(out, "(a,f14.5)", "@    world xmax ", x_last);
      // The lower edge is the lowest shifted difference, which leaves room below zero for the
      // difference curve.
      fio::write(out, "(a,f14.2)", "@    world ymin ", g.ymin);
      fio::write(out, "(a,f14.2)", "@    world ymax ", max_intensity);
    } else if (t == "$title") {
      out << "@    title \" " << plot_detail::title_text() << " \" \n";
    } else if (t == "$xaxis label" || t == "$yaxis label") {
      // Characters 2 to 6 of the marker are the axis name, "xaxis" or "yaxis", and the first of
      // them picks the label. The next branch reads its marker in the same way.
      out << "@    " << t.substr(1, 5) << "  label \"" << (t[1] == 'x' ? x_label : "Intensity (a. u.)") << "\"\n";
    } else if (t == "$xaxis major" || t == "$yaxis major") {
      fio::write(out, "(a,i8)", "@    " + std::string(t.substr(1, 5)) + "  tick major", t[1] == 'x' ? g.x_major : g.y_major);
    }
  }

  // The data sets: observed, calculated and shifted difference of the points outside the
  // excluded regions, then one tick mark per reflection outside them.
  DataLines lines(out, g.x_dec, g.y_dec);
  // The set numbers must keep the order of the template's s0, s1 and s2 settings, which carry the
  // legends Yobs, Ycalc and Yobs-Ycalc.
  for (int32_t k = 0; k <= 2; ++k) {
    out << "@target G0.S" << k << "\n@type xy\n";
    for (int32_t j = 1; j <= npts; ++j) {
      const float x = a.TXV(j, p);
      if (excluded(p, x)) continue;
      // The conditional yields a float in its three cases, so the call takes the intensity form of
      // line().
      lines.line(x, k == 0 ? a.Y(j, p) : k == 1 ? a.YC(j, p) : diff[std::size_t(j - 1)]);
    }
  }
  out << "@target G0.S3\n@type xy\n";
  // The distance between the tick rows of successive phases, as a whole number: a maximum of 8000
  // gives 500.
  const int32_t step = plot_detail::trunc_int(double(max_intensity / 16.0f));
  for (int32_t r = 1; r <= nref; ++r) {
    const float pos = grace_reflection_position(p, r);
    // The test uses the corrected position, the same x at which the mark is drawn.
    if (excluded(p, pos)) continue;
    // Phase 1 lies at level 0 and each later phase one step lower: with a step of 500, phase 2 is
    // at -500 and phase 3 at -1000. Phase 5 reaches -2000, a quarter of the 8000 maximum, which is
    // the line where the shifted difference is zero. The integer result selects the tick form of
    // line().
    lines.line(pos, plot_detail::trunc_int(double(step) * double(1 - irefs_phase(arrays().IREFS(r, p)))));
  }
}

void Write_Grace_File(int32_t p, int32_t nref, float max_intensity, int32_t npts) {
  fio::FStr<10> date, time;
  Date_Time_String(date, time);
  fio::Unit* u = plot_detail::open_replace(pattern_export_name(p, ".agr"));
  // If the file could not be opened, the function returns without writing and there is nothing to
  // close.
  if (u == nullptr) return;
  Write_Grace_File(u->out(), p, nref, max_intensity, npts, run().Date_Line.view());
  plot_detail::close(u);
}

}  // namespace kv
