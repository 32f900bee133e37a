// The reflections under the cursor. Each source remembers the list its box shows, so that
// moves over the same reflections draw nothing; the box goes when the cursor leaves them.
#include "plot/graphics/pelv_mousebehavior.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/errors.h"

namespace pelv {
namespace {

// The decision of a search of one source from its count and its shown state. A count that
// differs from the shown one is a change, so a list that is only the beginning of the shown
// one redraws the box without the lines that went.
void decide(int32_t count, const Found_List& found, bool& shown, Found_List& shown_list, int32_t& shown_count,
            bool& changed, bool& cleared) {
  changed = cleared = false;
  // With nothing found, a box on show is reported once as cleared. The next empty search finds
  // shown already false and asks for nothing.
  if (count == 0) {
    cleared = shown;
    shown = false;
    shown_list.fill(0);
    shown_count = 0;
    return;
  }
  if (!shown) {
    changed = true;
  } else {
    // Equal counts are not enough, since a move can swap one reflection for another. Shown 3, 4
    // against found 4, 5 differs at i = 1, and the loop stops there.
    changed = count != shown_count;
    for (int32_t i = 1; i <= count && !changed; ++i) changed = found(i) != shown_list(i);
  }
  shown = true;
  shown_list = found;
  shown_count = count;
}

// The result counts from 0 while the list counts from 1, and the unused zeros after count are left
// out.
std::vector<int32_t> as_vector(int32_t count, const Found_List& found) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= count; ++i) v.push_back(found(i));
  return v;
}

}  // namespace

void Search_PRF_Refl(float x, float y, bool& changed, bool& cleared, int32_t& count, Found_List& found) {
  const Graphics_State& s = graphics_state;
  const int32_t slot = profile_slots.ProfilePRFactive;
  // Both tests come before the slot is used as a 1-based index into Profiles_Info, and before
  // found and count are touched.
  if (slot < 1) throw fio::ProgramStop("Fault: /pelv_win_root/ ProfilePRFactive=0");
  if (slot > profile_slots.nperfiles) throw fio::ProgramStop("Fault: /pelv_win_root/ ProfilePRFactive>nperfiles");
  found.fill(0);
  count = 0;
  const Profile_Info& info = profile_slots.Profiles_Info(slot);
  const int32_t n = info.nrefl;
  // Half-width of the search: a window of 10 to 110 gives t = 2, so at x = 50 the positions
  // strictly between 48 and 52 match.
  const float t = 0.02f * (s.PlotXmax - s.PlotXmin);
  // At least one row, so that a phase count of 0 still gives ReflTickBottom a valid row.
  const int32_t rows = std::max(1, s.PRFPhases);
  const bool in_band = y >= s.DiffOffset + s.ReflTickBottom(rows) && y <= s.DiffOffset + s.ReflTickTop(1);
  if (n >= 1 && x >= s.PlotXmin && x <= s.PlotXmax && in_band) {
    // A full list ends the loop, so in a crowded place the lowest indices are kept, not the
    // nearest reflections.
    for (int32_t r = 1; r <= n && count < Max_Found_Reflections; ++r)
      if (info.ref_pos(r) > x - t && info.ref_pos(r) < x + t) found(++count) = r;
  }
  hklgen.prf_last_count = count;
  decide(count, found, hklgen.prf_labels_shown, hklgen.prf_shown, hklgen.prf_shown_count, changed, cleared);
}

void Search_HKLGen_Refl(float x, float y, bool& changed, bool& cleared, int32_t& count, Found_List& found) {
  const Graphics_State& s = graphics_state;
  found.fill(0);
  count = 0;
  const auto& marks = calc_lists.hklgen;
  // The count and the marks are stored separately; the smaller of the two keeps the loop inside
  // the list.
  const int32_t n = std::min(hklgen.hklgen_nref, int32_t(marks.size()));
  const float t = 0.01f * (s.PlotXmax - s.PlotXmin);
  if (n >= 1 && x >= s.PlotXmin && x <= s.PlotXmax && y >= s.PlotYmin && y <= s.PlotYmax) {
    for (int32_t m = 1; m <= n && count < Max_Found_Reflections; ++m) {
      const auto& mark = marks[std::size_t(m - 1)];
      // mark[0] is the position and mark[1] the top of the line. A mark with top 500 is found at y
      // = 499 but not at y = 500.
      if (mark[0] > x - t && mark[0] < x + t && y < mark[1]) found(++count) = m;
    }
  }
  decide(count, found, hklgen.hkl_labels_shown, hklgen.hkl_shown, hklgen.hkl_shown_count, changed, cleared);
}

void Show_PRF_Refl(float x, float y) {
  bool changed = false, cleared = false;
  Search_PRF_Refl(x, y, changed, cleared, hklgen.found_count, hklgen.found_refl);
  if (cleared) {
    Repaint_Window();
  } else if (changed && hklgen.found_count >= 1) {
    // The slot needs no second test here, because the search has thrown if it was out of range.
    const Profile_Info& info = profile_slots.Profiles_Info(profile_slots.ProfilePRFactive);
    std::vector<std::string> labels;
    for (int32_t i = 1; i <= hklgen.found_count; ++i)
      labels.push_back(std::string(info.ref_label(hklgen.found_refl(i)).view().substr(0, 30)));
    // The repaint comes first because it removes the previous highlight and box; done later, it
    // would wipe out the new ones.
    Repaint_Window();
    Highlight_PRF_Refl(hklgen.found_count, as_vector(hklgen.found_count, hklgen.found_refl));
    Draw_Cursor_Label(x, y, hklgen.found_count, 30, labels);
  }
}

void Show_HKLGen_Refl(float x, float y) {
  bool changed = false, cleared = false;
  Search_HKLGen_Refl(x, y, changed, cleared, hklgen.found_count, hklgen.found_refl);
  if (cleared) {
    Repaint_Window();
  } else if (changed && hklgen.found_count >= 1) {
    std::vector<std::string> labels;
    for (int32_t i = 1; i <= hklgen.found_count; ++i) {
      // Found indices start at 1 and the labels at 0. An index beyond the labels adds an empty
      // string, so that the number of labels still equals found_count.
      const std::size_t m = std::size_t(hklgen.found_refl(i) - 1);
      labels.push_back(m < hklgen.hklgen_label.size() ? hklgen.hklgen_label[m].str() : std::string());
    }
    Repaint_Window();
    Highlight_HKLGen_Refl(hklgen.found_count, as_vector(hklgen.found_count, hklgen.found_refl));
    Draw_Cursor_Label(x, y, hklgen.found_count, 12, labels);
  }
}

}  // namespace pelv
