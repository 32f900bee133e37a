// The patterns dialog (107): the patterns of the job one at a time with their weights, Add and
// Delete through the pattern store, and the pages of a pattern, two of them here: the
// background (118) and the excluded regions (119).
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/store/kv_store.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

constexpr int32_t Patterns = 107, Background = 118, Excluded = 119;
constexpr int32_t Weight = 1132, Counter = 1035;
constexpr int32_t First = 1136, Previous = 1137, Add = 1138, Delete = 1139, Next = 1140, Last = 1141;
constexpr std::initializer_list<int32_t> Page_Buttons = {1022, 1133, 1134, 1039, 1129};
constexpr int32_t Region_Grid = 1182;
const char* const Browse_Title = "Korvalin Input Files";

int32_t npatt() { return kv::dims().npatt; }

// The store's per-pattern columns (it keeps one pattern's arrays when the job has none).
int32_t store_columns() {
  // This can exceed npatt: after the last pattern is removed the count is 0 while the arrays keep
  // their column.
  const kv::Refinement_Arrays& a = kv::arrays();
  return a.Refinement_Arrays_Allocated ? a.FF.extent(2) : 0;
}

// The current pattern c counts from 1 and is 0 only when the job has none. add(), remove() and the
// navigation buttons keep it within npatt().
struct PatternsDialog {
  int32_t c = 0;

  // The weight shown goes to the current pattern; false (with a box) when it does not read.
  bool keep_weight() {
    // A disabled weight field has nothing to store and counts as success, so it does not block
    // navigation or OK.
    if (c < 1 || !is_enabled(Weight)) return true;
    Reader rd;
    const float w = rd.real(Weight, "Weight:", kv::pat(c).W_PAT, "f6.4");
    if (!rd.report()) return false;
    // Only a real change marks the job as edited; stepping through the patterns does not.
    if (kv::pat(c).W_PAT != w) {
      kv::pat(c).W_PAT = w;
      mark_edited();
    }
    return true;
  }

  void show_current() {
    res::put_text(Counter, "Pattern: " + std::to_string(c) + "/" + std::to_string(npatt()));
    if (c >= 1) res::put_real(Weight, kv::pat(c).W_PAT, "f6.4");
  }

  // For pattern 1 of 3 First and Previous are off, Next and Last on. run() relies on this when it
  // computes c - 1 and c + 1 without a range test of its own.
  void navigation() {
    enable_all({First, Previous}, c > 1);
    enable_all({Next, Last}, c >= 1 && c < npatt());
    enable(Delete, c >= 1);
  }

  void pages(bool on) {
    enable_all(Page_Buttons, on);
    enable(Weight, on);
    // Has to follow enable_all, which switches 1133 on with the other page buttons.
    if (kv::runc().Cry != 0) enable(1133, false);
  }

  void add() {
    if (npatt() >= kv::NPATT) return;  // 50 patterns: nothing changes
    const int32_t n = npatt() + 1;
    // The store grows only when its columns run out. Adding a pattern to an emptied job reuses the
    // column that was kept. A failure returns before the count or c has changed.
    if (kv::arrays().Refinement_Arrays_Allocated && n > store_columns() && !kv::Increase_Patterns()) {
      murv::Show_Error_Box("The pattern store cannot hold another pattern");
      return;
    }
    // Raised before the display calls below, since both read the count through npatt().
    kv::dims().npatt = n;
    c = n;
    kv::pat(c).W_PAT = 1.0f;
    mark_edited();
    if (n == 1) pages(true);
    // Needed beyond the first pattern as well: run() disables the weight for a single pattern in
    // the old format, and a second pattern makes it editable again.
    enable(Weight, true);
    show_current();
    navigation();
  }

  void remove() {
    const int32_t n = npatt();
    if (n < 1 || c < 1) return;
    if (n == 1) {
      // The store keeps the arrays of one pattern.
      kv::dims().npatt = 0;
      c = 0;
    } else {
      // A failed deletion returns with the count and the current pattern unchanged.
      if (!kv::Delete_Pattern(c)) {
        murv::Show_Error_Box("The pattern " + std::to_string(c) + " could not be deleted");
        return;
      }
      kv::dims().npatt = n - 1;
      apply_pattern_defaults(n);  // the freed slot as a new job has it
      // Deleting pattern 3 of 3 moves c to 2. Deleting pattern 1 leaves c at 1, which now shows
      // the pattern that followed.
      if (c > n - 1) c = n - 1;
    }
    mark_edited();
    show_current();
    navigation();
    // Comes after navigation() and switches off the page buttons and the weight, because no
    // pattern is left for them to act on.
    if (c == 0) pages(false);
  }

  void run() {
    res::load_dialog(Patterns);
    c = npatt() > 0 ? 1 : 0;
    show_current();
    // With the field disabled, keep_weight() passes over it and the stored weight stays.
    if (npatt() == 1 && kv::runc().Old_Format_Flag) enable(Weight, false);
    if (npatt() == 0) pages(false);
    navigation();
    // pages() runs above only for an empty job, so the background button needs its own test here.
    if (kv::runc().Cry != 0) enable(1133, false);
    res::show_dialog(res::Show::SemiModeless);
    probe(Patterns, nullptr);
    while (true) {
      const kit::Message m = res::wait_message();
      if (close_requested(m, Patterns)) break;
      if (m.kind == kit::MsgKind::PushButton) {
        const int32_t b = m.value1;
        if (b == 1) {
          if (keep_weight()) {
            // The old format lasts only with exactly one pattern: OK with none, or with two or
            // more, clears the flag.
            if (npatt() != 1 && kv::runc().Old_Format_Flag) {
              kv::runc().Old_Format_Flag = false;
              mark_edited();
            }
            break;
          }
        } else if (b == 2) {
          // Leaves without reading the weight field. Weights kept earlier, additions and deletions
          // went straight into the model and remain.
          break;
        } else if (b == First || b == Previous || b == Next || b == Last) {
          // The weight is stored before c moves, otherwise it would go to the wrong pattern. If it
          // does not read, the dialog stays on the current one.
          if (keep_weight()) {
            c = b == First ? 1 : b == Previous ? c - 1 : b == Next ? c + 1 : npatt();
            show_current();
            navigation();
          }
        } else if (b == Add) {
          if (keep_weight()) add();
        } else if (b == Delete) {
          if (keep_weight()) remove();
        } else if (c >= 1 && (b == 1022 || b == 1039 || b == 1129 || b == 1133 || b == 1134)) {
          if (b == 1022) Dialog_PatDataFile(c);
          else if (b == 1039) Dialog_PatGeometry(c);
          else if (b == 1129) Dialog_PatScatterForm(c);
          else if (b == 1133) background_page();
          else excluded_page();
          // The pages load dialogs of their own, so this one must be selected again before its
          // fields are used.
          res::select_dialog(Patterns);
        } else if (b == 9) {
          help("dialog_patterns.htm");
        }
      }
      probe(Patterns, &m);
    }
    res::unload_dialog();
  }

  // ---- background ----

  void background_states(int32_t radio) {
    // Radio 1174 needs the Fourier window and radio 1172 the file name with its browse button; for
    // the other radios all three are off.
    enable(1112, radio == 1174);
    enable_all({1178, 1105}, radio == 1172);
  }

  void background_page() {
    kv::Pattern_Controls& p = kv::pat(c);
    res::load_dialog(Background);
    enable_all({1112, 1178, 1105}, false);
    res::put_real(1180, p.Bkpos, "f10.3");
    const int32_t nba = p.Nba;
    // Single codes have a radio each, while the open ranges share one: 6 shows as 1173 and -10 as
    // 1175.
    int32_t radio = 0;
    if (nba == 0) radio = 1171;
    else if (nba == -3) radio = 1176;
    else if (nba == -1) radio = 1177;
    else if (nba == -4) radio = 1181;
    else if (nba == -2) radio = 1174;
    else if (nba == 1) radio = 1172;
    else if (nba >= 2) radio = 1173;
    else if (nba <= -6) radio = 1175;
    // -5 (the Chebyshev background) has no radio: it stays unless the user picks one.
    if (radio != 0) res::put_radio(radio);
    if (nba == 1) enable_all({1178, 1105}, true);
    if (nba == -2) {
      enable(1112, true);
      res::put_real(1112, p.Fourier_Window);
    }
    // False only for -5. OK then stores the origin but leaves Nba alone until a radio is picked.
    bool chosen = radio != 0;
    start_dialog(Background);
    while (true) {
      const kit::Message m = res::wait_message();
      if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
        const int32_t f = m.value1;
        if (f == 1171 || f == 1176 || f == 1177 || f == 1181 || f == 1172 || f == 1173 || f == 1175 || f == 1174) {
          chosen = true;
          background_states(f);
        }
      } else if (is_button(m, 1105)) {
        std::string name;
        res::select_file(kit::qt::file_flags::must_exist, "Name of Background Data File|*.bac|", Browse_Title, name);
        if (res::exit_button() != 1) name.clear();
        else if (name.find('.') == std::string::npos) name += ".bac";
        res::put_text(1178, name);
      } else if (is_button(m, 9)) {
        help("dialog_patbackground.htm");
      } else if (is_button(m, 1)) {
        Reader rd;
        const float bkpos = rd.real(1180, "Origin of the polynomial:", p.Bkpos, "f10.3");
        const int32_t sel = res::get_radio(1171);
        // The window is read only for the Fourier radio, so the field cannot hold up OK for
        // another kind of background.
        const float window = sel == 1174 ? rd.real(1112, "Number of points taken for Fourier Filter:") : 0.0f;
        if (rd.report()) {
          p.Bkpos = bkpos;
          if (chosen) {
            switch (sel) {
              case 1171: p.Nba = 0; break;
              case 1176: p.Nba = -3; break;
              case 1177: p.Nba = -1; break;
              case 1181: p.Nba = -4; break;
              case 1174:
                p.Nba = -2;
                p.Fourier_Window = window;
                break;
              case 1172: p.Nba = 1; break;
              case 1173:
                // A code already in the range is kept, as it carries a number of its own: 6 stays
                // 6, while 0 becomes 10. The next case mirrors this, with -8 staying and 0
                // becoming -10.
                if (p.Nba < 2) p.Nba = 10;
                break;
              case 1175:
                if (p.Nba > -6) p.Nba = -10;
                break;
              default: break;
            }
          }
          mark_edited();
          break;
        }
      }
      if (dialog_closed(Background, m)) break;
    }
    res::enable_messages(kit::MsgKind::FieldChanged, false);
    res::unload_dialog();
    res::select_dialog(Patterns);
  }

  // ---- excluded regions ----

  void region_rows(int32_t n) {
    res::grid_rows(Region_Grid, n);
    for (int32_t r = 1; r <= n; ++r) res::grid_row_label(Region_Grid, r, "Region " + std::to_string(r));
  }

  void excluded_page() {
    kv::Pattern_Controls& p = kv::pat(c);
    res::load_dialog(Excluded);
    res::put_colours(1181, kit::no_colour, 65535);
    res::put_dialog_title("Exclude Regions: " + pattern_word(c));
    // Bounds the rows filled below: a stored count of 30 shows 25 regions, a negative one shows
    // none.
    const int32_t nex = std::clamp(p.Nex, 0, 25);
    res::put_integer(1181, nex);
    region_rows(nex);
    for (int32_t r = 1; r <= nex; ++r) {
      res::put_cell_real(Region_Grid, 1, r, p.Excl_Low(r), "f12.2");
      res::put_cell_real(Region_Grid, 2, r, p.Excl_High(r), "f12.2");
    }
    enable(Region_Grid, nex != 0);
    start_dialog(Excluded);
    while (true) {
      const kit::Message m = res::wait_message();
      if (changed(m, 1181)) {
        const int32_t n = res::get_integer(1181);
        // A count of 0 only disables the grid and leaves its rows in place; another count resizes
        // and relabels them.
        enable(Region_Grid, n != 0);
        if (n != 0) region_rows(n);
      } else if (is_button(m, 9)) {
        help("dialog_patexcludereg.htm");
      } else if (is_button(m, 1)) {
        // The count is stored with both columns, and only when every cell reads: a refused
        // OK leaves no regions that would exclude data unseen.
        const int32_t n = res::get_integer(1181);
        // Working copies, so that a bad cell found halfway leaves the pattern's limits untouched.
        // Entries beyond n keep their old values.
        kv::Vec<float, kv::IEXCL> low = p.Excl_Low, high = p.Excl_High;
        bool ok = true;
        for (int32_t col = 1; col <= 2 && ok; ++col)
          for (int32_t r = 1; r <= n && ok; ++r) {
            float& v = (col == 1 ? low : high)(r);
            // Each cell gets its own Reader, and ok() is tested instead of report(), so a single
            // box below speaks for the whole grid.
            Reader rd;
            // Rows the pattern already had pass their stored limit along; rows added in this
            // dialog have none to offer.
            const float got = r <= p.Nex ? rd.cell_real(Region_Grid, col, r, "", v, "f12.2") : rd.cell_real(Region_Grid, col, r, "");
            if (!rd.ok()) ok = false;
            else v = got;
          }
        if (!ok) {
          murv::Show_Error_Box("Cells are undefined. Please check it!");
          res::select_dialog(Excluded);
        } else {
          p.Nex = n;
          p.Excl_Low = low;
          p.Excl_High = high;
          mark_edited();
          break;
        }
      }
      if (dialog_closed(Excluded, m)) break;
    }
    res::enable_messages(kit::MsgKind::FieldChanged, false);
    res::unload_dialog();
    res::select_dialog(Patterns);
  }
};

}  // namespace

// The current pattern lives only for this call, so each opening starts at pattern 1, or at 0 for
// an empty job.
void Dialog_Patterns() {
  PatternsDialog d;
  d.run();
}

}  // namespace kedlo
