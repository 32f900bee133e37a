// Printouts of the reflections module: the description of the reciprocal asymmetric unit and
// the listing of a reflection list with its structure factors and extreme indices.
#include <climits>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/reflections_utilities/murv_reflections_utilities_detail.h"

namespace murv {

namespace {

// These conditions are printed as text only, and nothing in this module tests indices against
// them. A changed condition in the code that generates reflections therefore has to be copied here
// by hand. Each text must stay within the 110 columns that write_asu cuts it to.
constexpr std::string_view asu_triclinic = "hkl: l >=0    hk0: h >=0    0k0: k >=0";
constexpr std::string_view asu_mono_b = "hkl: k >=0, l >=0   hk0: h >=0";
constexpr std::string_view asu_mono_c = "hkl: k >=0, l >=0   h0l: h >=0";
constexpr std::string_view asu_mono_a = "hkl: h >=0, l >=0   0kl: l >=0";
constexpr std::string_view asu_mmm = "hkl: h >=0, k >=0, l >=0";
constexpr std::string_view asu_4m = "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
constexpr std::string_view asu_4mmm = "hkl: h >=0, k >=0, l >=0 and h >=k";
constexpr std::string_view asu_3 = "hkl: h+k>0, l>0    hk0: h>0, k>=0";
constexpr std::string_view asu_31m = "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
constexpr std::string_view asu_3m = "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0";
constexpr std::string_view asu_6m = "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0";
constexpr std::string_view asu_6mmm = "hkl: h >=0, k >=0, l >=0 with h >=k";
constexpr std::string_view asu_m3 = "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
constexpr std::string_view asu_m3m = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";

// The monoclinic row: the unique-axis letter of the setting code; a code that names no axis
// gets the description of unique axis b, the unit the generators then use.
std::string_view monoclinic_description(const Space_Group& g) {
  switch (detail::unique_axis(g)) {
    case 'a': return asu_mono_a;
    case 'c': return asu_mono_c;
    default: return asu_mono_b;
  }
}

std::string_view description_by_number(const Space_Group& g) {
  // The tests climb, and each bound is the last table number of its group, so their order decides
  // the result. Number 75 fails n <= 74 and stops at n <= 88, which gives asu_4m. The range is not
  // checked here: write_asu passes only 1 to 230, and a larger number would fall through to
  // asu_m3m.
  const int32_t n = g.number;
  if (n <= 2) return asu_triclinic;
  if (n <= 15) return monoclinic_description(g);
  if (n <= 74) return asu_mmm;
  if (n <= 88) return asu_4m;
  if (n <= 142) return asu_4mmm;
  if (n <= 148) return asu_3;
  if (n <= 167) {
    // From 149 to 167 the numbers alternate between two orientations of the twofold axes or
    // mirrors, so no single bound separates them. The listed ones take the -31m unit and the rest
    // the -3m unit: 149 gives asu_31m, 150 gives asu_3m.
    switch (n) {
      case 149: case 151: case 153: case 157: case 159: case 162: case 163: return asu_31m;
      default: return asu_3m;
    }
  }
  if (n <= 176) return asu_6m;
  if (n <= 194) return asu_6mmm;
  if (n <= 206) return asu_m3;
  return asu_m3m;
}

// By Laue class for groups without a table number; empty for a class that is not one of the
// twelve.
std::string_view description_by_laue(std::string_view laue) {
  struct Row {
    std::string_view laue, text;
  };
  // A class carries no setting code, so 2/m is described here for unique axis b, unlike the route
  // by number, which looks at the axis.
  static constexpr Row rows[] = {{"-1", asu_triclinic}, {"2/m", asu_mono_b}, {"mmm", asu_mmm},  {"4/m", asu_4m},
                                 {"4/mmm", asu_4mmm},   {"-3", asu_3},       {"-3m", asu_3m},   {"-31m", asu_31m},
                                 {"6/m", asu_6m},       {"6/mmm", asu_6mmm}, {"m-3", asu_m3},   {"m-3m", asu_m3m}};
  for (const Row& r : rows)
    if (fio::feq(laue, r.laue)) return r.text;
  return {};
}

void write_title(std::ostream& os, std::optional<std::string_view> mode) {
  if (!mode) {
    fio::write(os, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    fio::write(os, "(a)", "    =================================================");
    return;
  }
  // Only the first three characters count, and a shorter mode is compared as it stands. Any mode
  // other than the two spellings below gets the X-ray title.
  const std::string_view head = mode->substr(0, 3);
  fio::write(os, "(/)");
  if (head == "NUC" || head == "nuc") {
    fio::write(os, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
    fio::write(os, "(a)", "    ===================================================");
  } else {
    fio::write(os, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    fio::write(os, "(a)", "    =================================================");
  }
}

struct Extremes {
  // Each limit starts at the opposite end of the integer range, so the first reflection replaces
  // both. With no reflections these starting values remain.
  Vec3i max{INT32_MIN, INT32_MIN, INT32_MIN};
  Vec3i min{INT32_MAX, INT32_MAX, INT32_MAX};
};

Extremes index_extremes(const Hkl_Reflection_List& list) {
  Extremes e;
  for (const Hkl_Reflection& r : list.ref.flat())
    for (std::size_t i = 0; i < 3; ++i) {
      e.max[i] = std::max(e.max[i], r.h[i]);
      e.min[i] = std::min(e.min[i], r.h[i]);
    }
  return e;
}

void write_rows(std::ostream& os, const Hkl_Reflection_List& list) {
  // The count held in nref may exceed what is stored, so the smaller of the two bounds the loop.
  // The list is addressed from 1, the indices h from 0.
  const int32_t n = std::min<int32_t>(list.nref, int32_t(list.ref.size()));
  for (int32_t i = 1; i <= n; ++i) {
    const Hkl_Reflection& r = list.ref(i);
    // The last column is computed here and keeps its sign: fobs 10.0 with fcalc 12.5 prints
    // -2.50000.
    fio::write(os, "(3i4,i5,5f12.5)", r.h[0], r.h[1], r.h[2], r.mult, r.s, r.fobs, r.sfobs, r.fcalc,
               r.fobs - r.fcalc);
  }
}

}  // namespace

void write_asu(const Space_Group& group, std::ostream* unit) {
  std::ostream& os = unit ? *unit : fio::console();
  // A table number takes precedence, because it tells apart settings that the Laue symbol alone
  // does not. The symbol is consulted only when the number lies outside 1 to 230.
  std::string_view text = (group.number >= 1 && group.number <= 230) ? description_by_number(group)
                                                                     : description_by_laue(group.laue_class.view());
  // On an unknown class nothing is printed, and the stored asu_line keeps its previous text.
  if (text.empty()) {
    err_refl.set(" SpaceGroup Laue Wrong");
    return;
  }
  fio::FStr<120>& line = reflections_utilities_state.asu_line;
  // The line is kept in the module state as well as printed. The brackets and blanks take 5
  // columns and the text 110, which leaves 5 of the 120 for the class, just enough for 4/mmm.
  line = std::string(" [") + group.laue_class.str() + "]  " + fio::cut_pad(text, 110);
  fio::write(os, "(a)", " => Reciprocal Asymmetric Unit ");
  fio::write(os, "(3x,a)", line);
}

void write_reflist_info(const Hkl_Reflection_List& list, std::ostream* unit, std::optional<std::string_view> mode) {
  std::ostream& os = unit ? *unit : fio::console();
  write_title(os, mode);
  const Extremes e = index_extremes(list);
  fio::write(os, "(/,a,/)", "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  write_rows(os, list);
  fio::write(os, "(a/a)", " ", " ");
  // This is the count the list declares, not the number of rows printed above.
  fio::write(os, "(a,i6)", " => Number of Reflections: ", list.nref);
  fio::write(os, "(a,i4,3x,a,i4,3x,a,i4)", " => H_max: ", e.max[0], " K_max: ", e.max[1], " L_max: ", e.max[2]);
  fio::write(os, "(a,i4,3x,a,i4,3x,a,i4)", " => H_min: ", e.min[0], " K_min: ", e.min[1], " L_min: ", e.min[2]);
  fio::write(os, "(a)", " ");
}

}  // namespace murv
