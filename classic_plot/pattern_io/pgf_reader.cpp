// The plot graph file reader: every line, stripped of its leading "#" and ">" marks, is
// matched against an ordered table of keyword prefixes; the point lines that follow a DATA
// line are read by the count of its pattern's NUMBER OF POINTS line.
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/text_items.h"
#include "kit/front_items/front_items.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;

// Capacity of the excluded-region bounds ALOW and AHIGH.
constexpr int32_t max_excluded_regions = 100;

// What a line handler tells read_lines: go_on takes the next line, stop ends the whole reading,
// which lecture_fichier_pgf then records as failed by clearing Lecture_ok.
enum class Next { go_on, stop };

// The reader's own state while one file is read.
struct Pgf_reading {
  // A reference to the program's store, so the handlers change the program's settings as they go;
  // a reading that stops halfway leaves the values already taken in place.
  Tavimore_params& p;
  bool template_mode = false;
  int32_t n = 0;      // the pattern the per-pattern lines apply to (0 before the first)
  Line text;          // the stripped line
  std::string value;  // the line's text after its first ":"
  std::string whole;  // the same text of the whole line: a file name on it is never cut
};

// The line with its leading "#" and then ">" marks removed, left-adjusted.
void strip_marks(Line& text) {
  remove_character_left('#', text);
  remove_character_left('>', text);
  text = fio::adjustl(text.view());
}

// Only the first ":" splits, so " TITLE: a: b" gives " a: b". The blank after the colon stays,
// which is why handlers that test or keep the text left-adjust it first. Without a colon the whole
// text comes back.
std::string value_of(std::string_view text) {
  const std::string_view t = fio::trim_view(text);
  const std::size_t colon = t.find(':');
  return std::string(colon == std::string_view::npos ? t : t.substr(colon + 1));
}

// Reads the targets in order from the text. Handlers that need the values test the result and stop
// on false; those that ignore it let the line pass and the reading continue.
bool listed(const std::string& v, auto&... targets) { return fio::read_list(v, targets...).ok(); }

// A name read as a list read reads one text, kept whole: between its quotes (a doubled quote
// standing for one), else up to the first blank, comma or "/".
std::string listed_name(const std::string& v) {
  // An empty text takes this branch too, so v[0] is not touched on it. Without a delimiter the
  // search gives npos and the whole text is returned.
  if (v.empty() || (v[0] != '\'' && v[0] != '"')) return v.substr(0, v.find_first_of(" ,/"));
  std::string name;
  for (std::size_t i = 1; i < v.size(); ++i) {
    // A doubled quote adds one character and skips its twin through i++, while a single one closes
    // the name: 'it''s' x gives it's, and the x is dropped.
    if (v[i] != v[0]) name += v[i];
    else if (i + 1 < v.size() && v[i + 1] == v[0]) name += v[i++];
    else break;
  }
  return name;
}

// The column count of a counted line; false (stop) for a blank value or a -NaN column.
bool columns(Pgf_reading& r, int32_t& count) {
  nombre_de_colonnes(r.value, count);
  return r.p.Lecture_ok;
}

// Shows the message and clears Lecture_ok, but cannot end the reading by itself: the caller must
// also return Next::stop.
void refuse_capacity(Tavimore_params& p, const std::string& text) {
  p.info_text = text;
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: Read PGF file:");
  p.Lecture_ok = false;
}

std::string too_many_patterns_text(const Tavimore_params& p) {
  return " !! Increase Max_Patterns in " + p.tavimore_file_setup.trim() + " to plot all the data files !!";
}

Next x_space(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t count = 0, code = 0;
  if (!columns(r, count)) return Next::stop;
  // A one-value line leaves code at 0, so "1" alone selects data_2theta just as "1 0" does. The
  // second value is read only when the line holds one.
  if (!(count == 1 ? listed(r.value, p.X_space) : listed(r.value, p.X_space, code))) return Next::stop;
  switch (p.X_space) {
    case 0:
      p.file_type.MIC = true;
      if (code == -1) p.WHP_plot = true, p.ASS_plot = false;
      else if (code == -2) p.ASS_plot = true, p.WHP_plot = false;
      else p.Lecture_ok = false;
      break;
    case 1:
      // The default for a code outside 0 to 2: data_tof stays set and the other two flags keep
      // their values. The three known codes below set all three flags, so exactly one is true.
      p.data_tof = true;
      if (code == 0) p.data_2theta = true, p.data_tof = false, p.data_energy = false;
      else if (code == 1) p.data_tof = true, p.data_2theta = false, p.data_energy = false;
      else if (code == 2) p.data_energy = true, p.data_2theta = false, p.data_tof = false;
      break;
    case 4: p.sintheta_plot = true; break;
    case -1: p.F2calc_F2obs_plot = true; break;
    case -2: p.Flipping_ratio_plot = true; break;
    default: break;
  }
  return Next::go_on;
}

Next y_scale(Pgf_reading& r) {
  // Compared in lower case and by prefix, so "LOG" and "Logarithmic" both set the LOG flag. Only
  // the matching flag is raised; an unknown word leaves all three as they were and does not stop
  // the reading.
  const std::string v = macros_l_case(fio::adjustl(r.value));
  if (v.starts_with("linear")) r.p.scale_Y.linear = true;
  else if (v.starts_with("log")) r.p.scale_Y.LOG = true;
  else if (v.starts_with("sqrt")) r.p.scale_Y.SQRT = true;
  return Next::go_on;
}

// XMIN XMAX and YMIN YMAX: two values (the window) or six (the window, the first and last
// graduations and their automatic switches).
Next range(Pgf_reading& r, float& lower, float& upper, float& first, float& last, bool& auto_first, bool& auto_last) {
  int32_t count = 0;
  if (!columns(r, count)) return Next::stop;
  // The switches are read as integers and turned into flags only after the read succeeds. With "0
  // 100 10 90 1 0" the window is 0 to 100, the graduations 10 and 90, auto_first true and
  // auto_last false. The two-value form leaves graduations and switches untouched.
  int32_t a = 0, b = 0;
  bool ok = false;
  if (count == 2) {
    ok = listed(r.value, lower, upper);
  } else if (count == 6) {
    ok = listed(r.value, lower, upper, first, last, a, b);
    if (ok) auto_first = a == 1, auto_last = b == 1;
  }
  if (!ok) r.p.Lecture_ok = false;
  return Next::go_on;
}

Next excluded_regions(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  listed(r.value, p.nombre_de_regions_exclues);
  if (p.nombre_de_regions_exclues > max_excluded_regions) {
    refuse_capacity(p, " !! More than " + std::to_string(max_excluded_regions) +
                           " excluded regions: the file cannot be plotted !!");
    // The count is put back to 0 so that the store does not keep a number larger than the bounds
    // arrays can hold.
    p.nombre_de_regions_exclues = 0;
    return Next::stop;
  }
  // The bounds follow on lines of their own, one a region, and are taken from the unit here, so
  // they never reach the keyword table. A count above the number of lines present would swallow
  // the keyword lines after them.
  for (int32_t k = 1; k <= p.nombre_de_regions_exclues; ++k) {
    std::string rec;
    if (!unit1().next(rec)) return Next::stop;
    Line line;
    line = rec;
    strip_marks(line);
    const std::string_view t = line.trimmed();
    const std::size_t colon = t.find(':');
    // Unlike value_of, a line without a colon gives an empty text here, so its words are not taken
    // for bounds.
    const std::string bounds(colon == std::string_view::npos ? std::string_view() : t.substr(colon + 1));
    listed(bounds, p.ALOW(k), p.AHIGH(k));
  }
  return Next::go_on;
}

Next graduations(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t count = 0;
  if (!columns(r, count)) return Next::stop;
  if (count == 2) {
    if (!listed(r.value, p.grad_X.nb, p.grad_Y.nb)) return Next::stop;
    // The two-value form carries no tic numbers, so those of an earlier setting are reset rather
    // than kept.
    p.X_tics_number = p.Y_tics_number = 0;
  } else if (count == 4) {
    if (!listed(r.value, p.grad_X.nb, p.grad_Y.nb, p.X_tics_number, p.Y_tics_number)) return Next::stop;
  }
  // A graduation count of 0 stands for automatic: "10 0" gives ten on X and an automatic Y axis.
  // Computed after both forms, so it follows whatever nb now holds.
  p.grad_auto_X = p.grad_X.nb == 0;
  p.grad_auto_Y = p.grad_Y.nb == 0;
  return Next::go_on;
}

Next write_text(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t a = 0, b = 0, c = 0, d = 0;
  if (!listed(r.value, a, b, c, d)) return Next::stop;
  p.grad_X.write = a == 1, p.grad_Y.write = b == 1, p.write_neg_grad = c == 1;
  // Both file name flags are cleared before one may be set, so at most one is on after this line:
  // the PRF legend's for a template, the plain one otherwise.
  p.legend_filename.write = p.legend_PRF_filename.write = false;
  if (d == 1) (r.template_mode ? p.legend_PRF_filename.write : p.legend_filename.write) = true;
  return Next::go_on;
}

Next grid(Pgf_reading& r) {
  int32_t a = 0, b = 0;
  if (!listed(r.value, a, b)) return Next::stop;
  // Only the value 1 switches a grid on; any other integer switches it off.
  r.p.grille_X = a == 1, r.p.grille_Y = b == 1;
  return Next::go_on;
}

Next frame(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t count = 0;
  if (!columns(r, count)) return Next::stop;
  bool ok = false;
  if (count == 1) {
    // With the width alone, the line thicknesses and tic sizes keep their present values. A count
    // other than 1, 6 or 10 leaves ok false and ends the reading.
    ok = listed(r.value, p.cadre.largeur);
  } else if (count == 6) {
    // The refinement program's form: one set of tic values for both axes.
    ok = listed(r.value, p.cadre.largeur, p.frame_line_thickness, p.major_X_tics.thickness, p.minor_X_tics.thickness,
                p.major_X_tics.length, p.minor_X_tics.length);
    // Copied after the read, since the list above fills only the X tics; without it the Y axis
    // would keep its former tics.
    p.major_Y_tics = p.major_X_tics;
    p.minor_Y_tics = p.minor_X_tics;
  } else if (count == 10) {
    ok = listed(r.value, p.cadre.largeur, p.frame_line_thickness, p.major_X_tics.thickness, p.major_Y_tics.thickness,
                p.minor_X_tics.thickness, p.minor_Y_tics.thickness, p.major_X_tics.length, p.major_Y_tics.length,
                p.minor_X_tics.length, p.minor_Y_tics.length);
  }
  if (!ok) return Next::stop;
  // Called after every accepted form, because it also derives the frame's left and right edges
  // from the width just read.
  check_frame_features();
  return Next::go_on;
}

Next error_bars(Pgf_reading& r) {
  const std::string v = fio::adjustl(r.value);
  r.p.trace_sigma = !v.empty() && (v[0] == 'Y' || v[0] == 'y');
  return Next::go_on;
}

Next colour(Pgf_reading& r, int32_t& target) {
  const std::string v = fio::trim(fio::adjustl(r.value));
  // Two notations are accepted: a text beginning with capital "RGB(", which is also kept in
  // RGB_color, or a plain integer stored as it stands. A value that neither way can read stops the
  // reading.
  if (v.starts_with("RGB(")) {
    r.p.RGB_color = v;
    int32_t ok = 0;
    decode_rgb_color(v, target, ok);
    return ok == 0 ? Next::stop : Next::go_on;
  }
  return listed(v, target) ? Next::go_on : Next::stop;
}

Next font(Pgf_reading& r, int32_t& target) {
  // The whole stripped line is passed, keyword included, and not r.value as in the other handlers.
  read_font_params(r.text.view(), target, static_cast<int32_t>(r.text.len_trim()));
  return Next::go_on;
}

// The per-pattern lines need a PATTERN line before them.
bool pattern_defined(Pgf_reading& r) {
  check_pat_number(r.n);
  return r.p.Lecture_ok;
}

Next file_name(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  // This keyword has two uses, told apart by position: before the first PATTERN line it gives the
  // font of the file name legend, after it the data file of pattern n. That is why its table entry
  // is not marked per_pattern.
  if (r.n == 0) return font(r, p.legend_filename.font);
  if (!pattern_defined(r)) return Next::stop;
  // The writer gives the file with its folder: a name that begins with a folder separator is
  // taken whole, blanks included (a list read would end at its first "/" and leave it blank).
  const std::string whole = fio::trim(fio::adjustl(r.whole));
  if (!whole.empty() && whole[0] == '/') {
    // "/data/run 1.dat" gives "run 1.dat" as the current file, while the pattern keeps the full
    // path.
    p.current_file = whole.substr(whole.find_last_of('/') + 1);
    p.data_file(r.n).name = whole;
    return Next::go_on;
  }
  p.current_file = listed_name(whole);
  // Folder and name are joined as they are, with no separator added, so data_directory has to end
  // with its own.
  p.data_file(r.n).name = p.data_directory.trim() + p.current_file.trim();
  return Next::go_on;
}

Next number_of_patterns(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  // Provisional: end_of_file replaces this count with the number of PATTERN lines really met. Here
  // it serves to refuse a too large file early, and to choose pattern 1 for the screen when it is
  // alone.
  listed(r.value, p.nb_pattern_to_plot);
  if (p.nb_pattern_to_plot > p.MaxCourbes) {
    refuse_capacity(p, too_many_patterns_text(p));
    return Next::stop;
  }
  if (p.nb_pattern_to_plot == 1) p.num_file_on_screen = 1;
  return Next::go_on;
}

Next new_pattern(Pgf_reading& r) {
  // Tested before the increment, so n never passes MaxCourbes and stays a valid index for the
  // per-pattern arrays. The number written on the line is not read: patterns are numbered by their
  // order in the file.
  if (r.n >= r.p.MaxCourbes) {
    refuse_capacity(r.p, too_many_patterns_text(r.p));
    return Next::stop;
  }
  ++r.n;
  return Next::go_on;
}

Next title(Pgf_reading& r) {
  Text& t = r.p.data_file(r.n).title;
  // A blank value empties the title here, without going through the list read.
  if (fio::trim(r.value).empty()) t = "";
  else listed(r.value, t);
  return Next::go_on;
}

Next number_of_points(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t& np = p.nombre_de_points(r.n);
  listed(r.value, np);
  if (np > p.MaxPoints) {
    // np refers to the stored count itself, so the announced number is copied before the clamp;
    // increase_maxpoints would otherwise receive MaxPoints instead of what the file asks for.
    const int32_t announced = np;
    np = p.MaxPoints;
    increase_maxpoints(announced);
    p.Lecture_ok = false;
  } else if (np <= 0) {
    np = 0;
    p.info_text = "! NUMBER OF POINTS = 0 !";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: ");
    return Next::stop;
  }
  return Next::go_on;
}

// The style record the per-pattern style lines fill: the profile curves' in a template.
Pattern_features& style_record(Pgf_reading& r) {
  // Every style handler goes through this choice, so reading a template leaves the data patterns'
  // own styles alone.
  return r.template_mode ? r.p.PRF_pattern(r.n) : r.p.pattern(r.n);
}

// The pointer to member picks the field, which lets one function serve MARKER, SIZE, STYLE and PEN
// WIDTH. The matching change flag is raised even when the value could not be read.
Next style_value(Pgf_reading& r, auto member, bool& changed) {
  listed(r.value, style_record(r).*member);
  changed = true;
  return Next::go_on;
}

Next rgb_colour(Pgf_reading& r) {
  int32_t ok = 0;
  decode_rgb_color(r.value, style_record(r).color, ok);
  if (ok == 0) return Next::stop;
  r.p.modif_pattern_color = true;
  return Next::go_on;
}

// The point count of the DATA line's pattern; false (stop) when none was given.
bool announced_points(Pgf_reading& r, int32_t& np) {
  Tavimore_params& p = r.p;
  // Capped at MaxPoints, so the point loops stay inside the arrays. The count must already be
  // stored, hence NUMBER OF POINTS has to come before DATA within a pattern.
  np = std::min(p.nombre_de_points(r.n), p.MaxPoints);
  if (np > 0) return true;
  p.info_text = "NUMBER OF POINTS NOT DEFINED !";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: " + p.current_file_name.trim());
  p.Lecture_ok = false;
  return false;
}

Next plain_points(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t np = 0;
  if (!announced_points(r, np)) return Next::stop;
  // The announced count alone decides how much is read; nothing looks for a keyword in between. A
  // count too high would therefore consume the lines of the next pattern, and a file ending too
  // soon stops the reading.
  for (int32_t j = 1; j <= np; ++j)
    if (fio::read_list(unit1(), p.X(j, r.n), p.Y(j, r.n)).end_of_file()) return Next::stop;
  if (p.sigma.allocated() && r.n <= p.sigma.ubound(1)) p.sigma(r.n) = false;
  p.Lecture_ok = true;
  return Next::go_on;
}

Next sigma_points(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  int32_t np = 0;
  if (!announced_points(r, np)) return Next::stop;
  // A column per pattern is filled only when sigma_arrays is on and sigY has a column n; testing
  // allocated() first keeps ubound from being asked of an unallocated array.
  const bool own_columns = p.sigma_arrays && p.sigY.allocated() && r.n <= p.sigY.ubound(2);
  for (int32_t j = 1; j <= np; ++j) {
    float s = p.sigY.allocated() ? p.sigY(j, 1) : 0.0f;
    if (fio::read_list(unit1(), p.X(j, r.n), p.Y(j, r.n), s).end_of_file()) return Next::stop;
    if (p.sigY.allocated()) p.sigY(j, 1) = s;
    if (own_columns) p.sigY(j, r.n) = s;
  }
  if (p.sigma.allocated() && r.n <= p.sigma.ubound(1)) p.sigma(r.n) = true;
  p.Lecture_ok = true;
  return Next::go_on;
}

// The rest of a text after its first blank, left-adjusted.
std::string after_first_word(const std::string& t) {
  const std::size_t blank = t.find(' ');
  return blank == std::string::npos ? std::string() : fio::adjustl(t.substr(blank + 1));
}

Next text_points(Pgf_reading& r, bool labels) {
  Tavimore_params& p = r.p;
  int32_t np = 0;
  if (!announced_points(r, np)) return Next::stop;
  if (np > p.MaxRefl) {
    np = p.MaxRefl;
    // The shortened count is stored back, because end_of_file goes by it when it scans for the
    // extremes. The point lines left over return to read_lines, where a line starting with a
    // number matches no prefix and is skipped.
    p.nombre_de_points(r.n) = np;
    p.info_box = it::message_box(
        "! Increase MaxRefl and MaxPoints in \"Tavimore.set\" to plot all data points !", "Tavimore message: ");
  }
  for (int32_t j = 1; j <= np; ++j) {
    std::string rec;
    if (!unit1().next(rec)) return Next::stop;
    const std::string line = fio::adjustl(fio::cut_pad(rec, 132));
    fio::read_list(line, p.X(j, r.n), p.Y(j, r.n));
    // Dropping two words leaves the label: "10.5 200 1 1 0" becomes "200 1 1 0", then "1 1 0".
    // Words are split at blanks, so X and Y need a blank after them.
    p.H_ref(j).hkl = after_first_word(after_first_word(line));
  }
  // H_ref is indexed by point alone, so this records which pattern its labels belong to.
  p.special_pat = r.n;
  if (p.sigma.allocated() && r.n <= p.sigma.ubound(1)) p.sigma(r.n) = false;
  p.Lecture_ok = true;
  p.fichier_pgf_comm = true;
  p.indices_hkl.write = labels;
  return Next::go_on;
}

// One table row: the prefix a line must begin with, whether a PATTERN line must come first, and
// the handler. Handlers that index arrays by n rely on per_pattern to guarantee that n is at least
// 1.
struct Keyword {
  std::string_view prefix;
  bool per_pattern;
  std::function<Next(Pgf_reading&)> act;
};

// The keyword table, in matching order: the first prefix that matches handles the line
// ("MAIN TITLE COLOR" before the font line "MAIN TITLE", "DATA: X Y SIGY" before "DATA: X Y").
const std::vector<Keyword>& keywords() {
  using R = Pgf_reading;
  // Makes the handler for a position line from a function that picks the legend item. The item
  // must be looked up at each call, since the table outlives any one reading; for the same reason
  // the function pointer is captured by value.
  const auto position = [](Legend_item& (*item)(Tavimore_params&)) {
    return [item](R& r) {
      Legend_item& l = item(r.p);
      listed(r.value, l.position_X, l.position_Y, l.rotation);
      return Next::go_on;
    };
  };
  // Built on first use and shared by all readings, so the entries hold no state of a file. A new
  // prefix must stand above any shorter one it begins with: "X GRADUATIONS COLOR" below "X
  // GRADUATIONS" would be read as a font line.
  static const std::vector<Keyword> table = {
      {"X SPACE", false, x_space},
      {"Y SCALE", false, y_scale},
      {"MAIN LEGEND TEXT", false, [](R& r) { r.p.legend_main.text = fio::adjustl(r.value); return Next::go_on; }},
      {"X LEGEND TEXT", false, [](R& r) { r.p.legend_X.text = fio::adjustl(r.value); return Next::go_on; }},
      {"Y LEGEND TEXT", false, [](R& r) { r.p.legend_Y.text = fio::adjustl(r.value); return Next::go_on; }},
      {"X LEGEND POSITION AND ROTATION", false,
       position([](Tavimore_params& p) -> Legend_item& { return p.legend_X; })},
      {"Y LEGEND POSITION AND ROTATION", false,
       position([](Tavimore_params& p) -> Legend_item& { return p.legend_Y; })},
      {"MAIN LEGEND POSITION AND ROTATION", false,
       position([](Tavimore_params& p) -> Legend_item& { return p.legend_main; })},
      {"FILENAME POSITION AND ROTATION", false,
       position([](Tavimore_params& p) -> Legend_item& { return p.legend_filename; })},
      {"XMIN XMAX", false,
       [](R& r) {
         Tavimore_params& p = r.p;
         return range(r, p.zoom_Xmin, p.zoom_Xmax, p.first_grad_X, p.last_grad_X, p.auto_first_grad_X,
                      p.auto_last_grad_X);
       }},
      {"YMIN YMAX", false,
       [](R& r) {
         Tavimore_params& p = r.p;
         return range(r, p.zoom_Ymin, p.zoom_Ymax, p.first_grad_Y, p.last_grad_Y, p.auto_first_grad_Y,
                      p.auto_last_grad_Y);
       }},
      {"NUMBER OF EXCLUDED REGIONS", false, excluded_regions},
      {"X AND Y GRADUATIONS", false, graduations},
      {"WRITE TEXT", false, write_text},
      {"GRID", false, grid},
      {"FRAME FEATURES", false, frame},
      {"DRAW ERROR BARRS", false, error_bars},
      {"MAIN TITLE COLOR", false, [](R& r) { return colour(r, r.p.legend_main.color); }},
      {"X LEGEND COLOR", false, [](R& r) { return colour(r, r.p.legend_X.color); }},
      {"Y LEGEND COLOR", false, [](R& r) { return colour(r, r.p.legend_Y.color); }},
      {"X GRADUATIONS COLOR", false, [](R& r) { return colour(r, r.p.grad_X.color); }},
      {"Y GRADUATIONS COLOR", false, [](R& r) { return colour(r, r.p.grad_Y.color); }},
      {"BACKGROUND SCREEN COLOR", false, [](R& r) { return colour(r, r.p.back_screen_color); }},
      {"BACKGROUND TEXT COLOR", false, [](R& r) { return colour(r, r.p.back_text_color); }},
      {"BACKGROUND PLOT COLOR", false, [](R& r) { return colour(r, r.p.back_plot_color); }},
      {"PLOT FRAME COLOR", false, [](R& r) { return colour(r, r.p.frame_color); }},
      {"MAIN TITLE", false, [](R& r) { return font(r, r.p.legend_main.font); }},
      {"X LEGEND", false, [](R& r) { return font(r, r.p.legend_X.font); }},
      {"Y LEGEND", false, [](R& r) { return font(r, r.p.legend_Y.font); }},
      {"X GRADUATIONS", false, [](R& r) { return font(r, r.p.grad_X.font); }},
      {"Y GRADUATIONS", false, [](R& r) { return font(r, r.p.grad_Y.font); }},
      {"(hkl) INDICES", false,
       [](R& r) {
         r.p.indices_hkl.rotation = 90.0f;
         return font(r, r.p.indices_hkl.font);
       }},
      {"FILE NAME", false, file_name},
      {"NUMBER OF PATTERNS", false, number_of_patterns},
      {"PATTERN", false, new_pattern},
      {"TITLE", true, title},
      {"NUMBER OF POINTS", true, number_of_points},
      {"FORMAT", true, [](R& r) { listed(r.value, r.p.data_file(r.n).format); return Next::go_on; }},
      {"MARKER", true, [](R& r) { return style_value(r, &Pattern_features::type, r.p.modif_pattern_marker); }},
      {"SIZE", true, [](R& r) { return style_value(r, &Pattern_features::size, r.p.modif_pattern_marker); }},
      {"RGBCOLOR", true, rgb_colour},
      {"STYLE", true, [](R& r) { return style_value(r, &Pattern_features::style, r.p.modif_pattern_style); }},
      {"PEN WIDTH", true,
       [](R& r) { return style_value(r, &Pattern_features::pen_width, r.p.modif_pattern_pen_width); }},
      {"DATA: X Y SIGY", true, sigma_points},
      {"DATA: X Y COMM", true, [](R& r) { return text_points(r, false); }},
      {"DATA: X Y TEXT", true, [](R& r) { return text_points(r, true); }},
      {"DATA: X Y", true, plain_points},
  };
  return table;
}

// The ranges of the file, the zoom or focus they set, and the pattern count.
void end_of_file(Pgf_reading& r) {
  Tavimore_params& p = r.p;
  constexpr float huge = std::numeric_limits<float>::max();
  const auto extremes = [&](const Mat<float>& a, float& lo, float& hi) {
    // Inverted starting values let the first point replace both. If no point is scanned, lo stays
    // above hi.
    lo = huge, hi = -huge;
    for (int32_t k = 1; k <= r.n; ++k)
      for (int32_t j = 1, np = std::min(p.nombre_de_points(k), p.MaxPoints); j <= np; ++j)
        lo = std::min(lo, a(j, k)), hi = std::max(hi, a(j, k));
  };
  // A minimum above the maximum means that no window was given: "1 0" makes the range come from
  // the points, while "10 50" is used as it stands.
  const bool x_set = p.zoom_Xmin <= p.zoom_Xmax;
  if (x_set) {
    p.Xmini = p.zoom_Xmin, p.Xmaxi = p.zoom_Xmax;
  } else {
    extremes(p.X, p.Xmini, p.Xmaxi);
    p.zoom_Xmin = p.Xmini, p.zoom_Xmax = p.Xmaxi;
  }
  const bool y_set = p.zoom_Ymin <= p.zoom_Ymax;
  if (y_set) {
    p.Ymini = p.zoom_Ymin, p.Ymaxi = p.zoom_Ymax;
  } else {
    extremes(p.Y, p.Ymini, p.Ymaxi);
    p.zoom_Ymin = p.Ymini, p.zoom_Ymax = p.Ymaxi;
  }
  p.user_zoom_xmin = p.Xmini, p.user_zoom_xmax = p.Xmaxi;
  p.user_zoom_ymin = p.Ymini, p.user_zoom_ymax = p.Ymaxi;
  // Both assignments hang on the if. X and Y windows together give a zoom, an X window alone gives
  // a focus; without an X window neither flag is touched, even if Y was set.
  if (x_set) p.zoom = y_set, p.focus = !y_set;
  p.Npat = p.nb_pattern_to_plot = r.n;
  if (r.n == 0) p.Lecture_ok = false;
  p.sup_file = r.n != p.MaxCourbes;
}

// Reads lines until END OF FILE (true) or a stop or the end of the file (false).
bool read_lines(Pgf_reading& r) {
  for (;;) {
    std::string rec;
    if (!unit1().next(rec)) return false;
    r.text = rec;  // the 132-character buffer: the rest of a longer line is not seen
    strip_marks(r.text);
    // Tested ahead of the table, as this line closes the reading. A file that ends without it
    // makes the function return false and counts as failed, even if all its points were read.
    if (r.text.view().starts_with("END OF FILE")) {
      end_of_file(r);
      return true;
    }
    if (r.text.blank()) continue;
    r.value = value_of(r.text.view());
    // The marks are stripped a second time from the uncut record, since r.text may have lost the
    // end of a long path.
    std::string line = rec;
    remove_character_left('#', line);
    remove_character_left('>', line);
    r.whole = value_of(fio::adjustl(line));
    // A line that matches no prefix is passed over silently. The comparison is case-sensitive, and
    // the break matters: without it a longer keyword's line would go on to a shorter prefix's
    // handler as well.
    for (const Keyword& k : keywords()) {
      if (!r.text.view().starts_with(k.prefix)) continue;
      if (k.per_pattern && !pattern_defined(r)) return false;
      if (k.act(r) == Next::stop) return false;
      break;
    }
  }
}

}  // namespace

// Sets Lecture_ok both ways, true for any nonzero number and false for 0, and pattern_defined
// returns that flag as its answer.
void check_pat_number(int32_t number) {
  Tavimore_params& p = tavimore_params();
  if (number != 0) {
    p.Lecture_ok = true;
    return;
  }
  p.info_text = "PATTERN NUMBER NOT DEFINED !";
  p.info_box = it::message_box(std::string(p.info_text.trimmed()),
                               "Tavimore message: " + std::string(p.current_file_name.trimmed()));
  p.Lecture_ok = false;
}

// The frame width kept within 0.2-0.8 of the window and centred, and each tic and frame
// line within 0-9 or back to its default.
void check_frame_features() {
  Tavimore_params& p = tavimore_params();
  // The width as it was given is saved before any correction.
  p.cadre.largeur_tmp = p.cadre.largeur;
  // A width out of bounds is replaced by 0.7, not moved to the nearer limit: 0.9 becomes 0.7,
  // which puts the edges at 0.15 and 0.85.
  if (p.cadre.largeur > 0.8f || p.cadre.largeur < 0.2f) p.cadre.largeur = 0.7f;
  p.cadre.gauche = 0.5f - 0.5f * p.cadre.largeur;
  p.cadre.droite = 0.5f + 0.5f * p.cadre.largeur;
  const auto keep = [](int32_t& v, int32_t fallback) {
    if (v < 0 || v > 9) v = fallback;
  };
  keep(p.frame_line_thickness, 3);
  for (Line_feature* major : {&p.major_X_tics, &p.major_Y_tics}) keep(major->thickness, 3), keep(major->length, 4);
  for (Line_feature* minor : {&p.minor_X_tics, &p.minor_Y_tics}) keep(minor->thickness, 1), keep(minor->length, 3);
}

void lecture_fichier_pgf(const std::string& kind) {
  Tavimore_params& p = tavimore_params();
  Pgf_reading r{p, false, 0, {}, {}, {}};
  r.template_mode = kind == "TPL";
  // Cleared before the reading, because x_space only ever raises this flag, for an X SPACE of -1.
  p.F2calc_F2obs_plot = false;
  const std::string name = r.template_mode ? p.scroll_name.TPL.trim() : p.current_file_name.trim();
  // A file that does not open returns before close_unit1; after this point every outcome reaches
  // the close below.
  if (!open_unit1(name)) {
    p.Lecture_ok = false;
    return;
  }
  // Success does not set the flag here: Lecture_ok then keeps the value the handlers and
  // end_of_file left.
  if (!read_lines(r)) p.Lecture_ok = false;
  close_unit1();
}

}  // namespace tvm
