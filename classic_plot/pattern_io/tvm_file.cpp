// The plot file (.tvm): the plot settings and the list of the plotted data files with their
// format numbers, styles and titles. The reader is positional and names each step in
// message_line, which the shell puts in its message when the read fails.
#include <algorithm>
#include <sstream>
#include <string>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/text_items.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;

// The form of a switch in the file; the reader takes 1 as on and any other number as off.
int32_t flag(bool b) { return b ? 1 : 0; }

std::string colour_text(int32_t colour) {
  fio::FStr<16> t;
  get_rgb_color(colour, t);
  return t.str();
}

// A data-file name for the list line: whole, at least 24 columns, and quoted (quotes
// doubled) when a free-format read would not take it as one word (a separator, a quote, or
// a "*" that would read as a repeat count).
std::string listed_name(const std::string& name) {
  // Padding only ever lengthens the field: a name of 24 characters or more goes in uncut.
  std::string field = list_item_name(name);
  if (field.size() < 24) field.resize(24, ' ');
  return field;
}

// X space and data kind code: 0, 1, 2 for 2theta, time of flight and energy; a
// microstructure plot is saved in X space 0 with -1 (WHP) or -2 (ASS).
void kind_code(Tavimore_params& p, int32_t& code) {
  // The flags are tried in this order, and 0 is also the code when none of them is set.
  code = p.data_2theta ? 0 : p.data_tof ? 1 : p.data_energy ? 2 : 0;
  if (p.file_type.MIC) {
    // This changes the shared record and not just the text, so the plot itself is in X space 0
    // after a save.
    p.X_space = 0;
    if (p.WHP_plot) code = -1;
    else if (p.ASS_plot) code = -2;
  }
}

std::string position_line(const char* label, const Legend_item& l) {
  return fio::line("(a,1x,f6.3,1x,f6.3,1x,f5.1)", label, l.position_X, l.position_Y, l.rotation);
}

// The reader goes by position, so these lines must keep the order in which x_space_line to
// frame_lines take them. Each value follows the first ":" of its line, which is why no label may
// hold an earlier colon.
void write_settings(std::ostream& o, Tavimore_params& p) {
  int32_t code = 0;
  // Must come before the first line is built, because it can set X_space, which that line prints.
  kind_code(p, code);
  o << fio::line("(a,2i3)", "[X_space]: ", p.X_space, code) << '\n';
  o << "[Main legend]: " << p.legend_main.text.trim() << '\n';
  o << "[X legend]: " << p.legend_X.text.trim() << '\n';
  o << "[Y legend]: " << p.legend_Y.text.trim() << '\n';
  // Four numbers and two switches make six fields, the count by which the reader knows that
  // graduations follow the window.
  const char* range = "(a,4(2x,f15.5),2(2x,i2))";
  o << fio::line(range, "[Xmin Xmax]:         ", p.zoom_Xmin, p.zoom_Xmax, p.borne_inf_x, p.borne_sup_x,
                 flag(p.auto_first_grad_X), flag(p.auto_last_grad_X))
    << '\n';
  o << fio::line(range, "[Ymin Ymax]:         ", p.zoom_Ymin, p.zoom_Ymax, p.borne_inf_y, p.borne_sup_y,
                 flag(p.auto_first_grad_Y), flag(p.auto_last_grad_Y))
    << '\n';
  o << fio::line("(a,2(2x,f15.5))", "[X_shift Y_shift]:   ", p.total_shift_x, p.total_shift_y) << '\n';
  o << fio::line("(a,2(2x,f15.5))", "[X_offset Y_offset]: ", p.total_offset_x, p.total_offset_y) << '\n';
  // A graduation count of 0 stands for automatic graduations, and the reader turns it back into
  // the automatic switch.
  o << fio::line("(a,4i3)", "[X and Y graduations]: ", p.grad_auto_X ? 0 : p.grad_X.nb, p.grad_auto_Y ? 0 : p.grad_Y.nb,
                 p.X_tics_number, p.Y_tics_number)
    << '\n';
  o << fio::line("(a,4i3)", "[Write text](X grad., Y grad. , Yneg. grad. , file_name): ", flag(p.grad_X.write),
                 flag(p.grad_Y.write), flag(p.write_neg_grad), flag(p.legend_filename.write))
    << '\n';
  o << fio::line("(a,2i3)", "[Grid (X and Y)]:          ", flag(p.grille_X), flag(p.grille_Y)) << '\n';
  o << fio::line("(a,f5.2,9(2x,i3))", "[Frame features]:          ", p.cadre.largeur, p.frame_line_thickness,
                 p.major_X_tics.thickness, p.major_Y_tics.thickness, p.minor_X_tics.thickness, p.minor_Y_tics.thickness,
                 p.major_X_tics.length, p.major_Y_tics.length, p.minor_X_tics.length, p.minor_Y_tics.length)
    << '\n';
  // The first number is inverted: 0 is written when hidden_part is set, and 1 when it is not.
  o << fio::line("(a,2(2x,i3))", "[Hidden part / 3Dlines step]:     ", p.hidden_part ? 0 : 1, p.lines3D_step) << '\n';
  // The directory in its whole declared width.
  // The folder fills the field's 256 characters as it always did; a longer one is written whole.
  std::string folder = p.data_directory.str();
  // Only a shorter folder is padded; the reader takes this line whole and trims the blanks again.
  if (folder.size() < Text::width) folder.resize(Text::width, ' ');
  o << "[Data directory]:                 " << folder << '\n';
}

void write_list(std::ostream& o, Tavimore_params& p) {
  // The same row of dashes opens and closes the list; the reader knows the closing one by its
  // first ten characters.
  const std::string dashes(128, '-');
  o << dashes << '\n';
  o << "    File_name             format   color  marker_type   marker_size    style   pen_width   title\n";
  // A step of 0 would never leave the loop and is taken as 1. A negative step runs downwards, so
  // the end test turns round with it.
  const int32_t step = p.step_file == 0 ? 1 : p.step_file;
  for (int32_t i = p.first_file; step > 0 ? i <= p.last_file : i >= p.last_file; i += step) {
    // An index outside trace_pattern is passed over like a pattern that is not traced.
    if (!p.trace_pattern.allocated() || i < 1 || i > p.trace_pattern.ubound(1) || !bool(p.trace_pattern(i))) continue;
    // The current_ values written below are taken as those of pattern i, so this call has to come
    // before the line is built.
    get_plot_features(i);
    o << "  " << listed_name(p.current_file.trim())
      << fio::line("(1x,i4,2x,a16,2x,i6,8x,f5.2,8x,i3,8x,i3,8x,a)", p.data_file(i).format, colour_text(p.current_color),
                   p.current_type, p.current_size, p.current_style, p.current_pen_width, p.data_file(i).title.trim())
      << '\n';
  }
  o << dashes << '\n';
}

// The nine colours stand in the order in which colour_lines reads them, and the four positions in
// the order of the table in font_and_position_lines: X legend, Y legend, main title, file names.
void write_closing_sections(std::ostream& o, Tavimore_params& p) {
  o << "[COLORS]:\n";
  const std::pair<const char*, int32_t> colours[] = {
      {"   main title             :  ", p.legend_main.color}, {"   X legend               :  ", p.legend_X.color},
      {"   Y legend               :  ", p.legend_Y.color},    {"   X graduations          :  ", p.grad_X.color},
      {"   Y graduations          :  ", p.grad_Y.color},      {"   background screen color:  ", p.back_screen_color},
      {"   background text color  :  ", p.back_text_color},   {"   background plot color  :  ", p.back_plot_color},
      {"   plot frame color       :  ", p.frame_color}};
  for (const auto& [label, colour] : colours) o << label << colour_text(colour) << '\n';
  o << write_text_fonts("tvm");
  o << "[LEGENDS POSITIONS AND ROTATION]\n";
  o << position_line("   X legend:     ", p.legend_X) << '\n';
  o << position_line("   Y legend:     ", p.legend_Y) << '\n';
  o << position_line(" main title:     ", p.legend_main) << '\n';
  o << position_line("files names:     ", p.legend_filename) << '\n';
}

// --- reading ---------------------------------------------------------------------------

struct Tvm_reading {
  // The record is held by reference, so each step of the reading can set message_line and
  // Lecture_ok directly.
  Tavimore_params& p;
  std::string line;   // the line read (132 characters, or whole for the directory and list)
  std::string value;  // its text after the first ":", to its last non-blank character
};

// The next line; false (end of the file) leaves Lecture_ok false.
bool next(Tvm_reading& r, const char* step, std::size_t width = 132) {
  // Set before the read, so that the message names the right step even when the file ends here. A
  // null step keeps the name already there.
  if (step) r.p.message_line = step;
  std::string rec;
  if (!unit1().next(rec)) {
    r.p.Lecture_ok = false;
    return false;
  }
  // A width of 0 takes the record whole; any other width cuts it or pads it with blanks to that
  // length.
  r.line = width == 0 ? rec : fio::cut_pad(rec, width);
  const std::size_t colon = r.line.find(':');
  // Only the first colon separates, so a folder such as C:\data keeps its own. A line without a
  // colon gives an empty value.
  r.value = colon == std::string::npos ? std::string() : fio::trim(r.line.substr(colon + 1));
  return true;
}

bool listed(const std::string& v, auto&... targets) { return fio::read_list(v, targets...).ok(); }

// Returns false so that a step can mark the failure and leave in one statement.
bool stop(Tavimore_params& p) {
  p.Lecture_ok = false;
  return false;
}

// The number of fields tells the short form of a line from the long one. A failed count shows in
// Lecture_ok, which is handed back as the result.
bool columns(Tvm_reading& r, int32_t& count) {
  nombre_de_colonnes(r.value, count);
  return r.p.Lecture_ok;
}

bool x_space_line(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  if (!next(r, "line 1 (X_space:)")) return false;
  int32_t count = 0, code = 0;
  if (!columns(r, count)) return stop(p);
  // With X_space alone on the line the code stays 0, which in X space 1 means 2theta data.
  if (!(count == 2 ? listed(r.value, p.X_space, code) : listed(r.value, p.X_space))) return stop(p);
  // X space 0 marks a microstructure plot, where -1 selects WHP and -2 ASS; any other code clears
  // Lecture_ok.
  if (p.X_space == 0) {
    p.file_type.MIC = true;
    if (code == -1) p.WHP_plot = true, p.ASS_plot = false;
    else if (code == -2) p.ASS_plot = true, p.WHP_plot = false;
    else p.Lecture_ok = false;
    return true;
  }
  // Only X spaces 0 and 1 are read, the same two that save_as_tvm lets through.
  if (p.X_space != 1) return stop(p);
  p.data_tof = true;
  if (code == 0) p.data_2theta = true, p.data_tof = false, p.data_energy = false;
  else if (code == 1) p.data_tof = true, p.data_2theta = false, p.data_energy = false;
  else if (code == 2) p.data_energy = true, p.data_2theta = false, p.data_tof = false;
  return true;
}

bool legend_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  const std::pair<const char*, Text*> legends[] = {{"line 2 (Main legend)", &p.legend_main.text},
                                                   {"line 3 (X legend)", &p.legend_X.text},
                                                   {"line 4 (Y legend)", &p.legend_Y.text}};
  // Each legend takes the text after the colon; a line with nothing there blanks the legend and is
  // no error.
  for (const auto& [step, text] : legends) {
    if (!next(r, step)) return false;
    *text = r.value;
  }
  return true;
}

// Two values (the window) or six (with the first and last graduations and their switches)
// of a line of count fields; false when the count or the values do not fit.
bool range(Tvm_reading& r, int32_t count, float& lower, float& upper, float& first, float& last, bool& auto_first,
           bool& auto_last) {
  // The switches are read as numbers and compared with 1. From "10 100 20 90 1 0" come the window
  // 10 to 100, the graduations 20 and 90, the first one automatic and the last one not. The form
  // with two values leaves graduations and switches as they were.
  int32_t a = 0, b = 0;
  if (count == 2) return listed(r.value, lower, upper);
  if (count != 6 || !listed(r.value, lower, upper, first, last, a, b)) return false;
  auto_first = a == 1, auto_last = b == 1;
  return true;
}

bool range_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  int32_t count = 0;
  if (!next(r, "line 5 (Xmin Xmax)")) return false;
  if (!columns(r, count)) return stop(p);
  if (!range(r, count, p.zoom_Xmin, p.zoom_Xmax, p.first_grad_X, p.last_grad_X, p.auto_first_grad_X, p.auto_last_grad_X))
    p.Lecture_ok = false;
  if (!next(r, "line 6 (Ymin Ymax)")) return false;
  if (!columns(r, count)) return stop(p);
  if (!range(r, count, p.zoom_Ymin, p.zoom_Ymax, p.first_grad_Y, p.last_grad_Y, p.auto_first_grad_Y, p.auto_last_grad_Y))
    return stop(p);
  // Zooming is switched on once both windows have been read; the limits then go to the plot's own
  // range and to the user's zoom alike.
  p.zoom = true;
  p.Xmini = p.user_zoom_xmin = p.zoom_Xmin;
  p.Xmaxi = p.user_zoom_xmax = p.zoom_Xmax;
  p.Ymini = p.user_zoom_ymin = p.zoom_Ymin;
  p.Ymaxi = p.user_zoom_ymax = p.zoom_Ymax;
  if (!next(r, "line 7 (X_shift Y_shift)") || !listed(r.value, p.total_shift_x, p.total_shift_y)) return stop(p);
  if (!next(r, "line 8 (X_offset Y_offset)") || !listed(r.value, p.total_offset_x, p.total_offset_y)) return stop(p);
  return true;
}

bool graduation_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  if (!next(r, "line 9 (X and Y graduations)")) return false;
  int32_t count = 0;
  if (!columns(r, count)) return stop(p);
  // The form with two values has no tic numbers, so both are set to 0 and do not keep those of an
  // earlier plot.
  if (count == 2) {
    if (!listed(r.value, p.grad_X.nb, p.grad_Y.nb)) return stop(p);
    p.X_tics_number = p.Y_tics_number = 0;
  } else if (count == 4) {
    if (!listed(r.value, p.grad_X.nb, p.grad_Y.nb, p.X_tics_number, p.Y_tics_number)) return stop(p);
  }
  // The reverse of the writer's rule: a graduation count of 0 means automatic.
  p.grad_auto_X = p.grad_X.nb == 0;
  p.grad_auto_Y = p.grad_Y.nb == 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  if (!next(r, "line 10 (Write text (X grad ...))") || !listed(r.value, a, b, c, d)) return stop(p);
  p.grad_X.write = a == 1, p.grad_Y.write = b == 1, p.write_neg_grad = c == 1, p.legend_filename.write = d == 1;
  if (!next(r, "line 11 (Grid (X and Y))") || !listed(r.value, a, b)) return stop(p);
  p.grille_X = a == 1, p.grille_Y = b == 1;
  return true;
}

bool frame_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  if (!next(r, "line 12 (Frame features)")) return false;
  int32_t count = 0;
  if (!columns(r, count)) return stop(p);
  bool ok = false;
  // Three forms are known, of 1, 6 and 10 fields; with any other count `ok` stays false and the
  // reading stops.
  if (count == 1) {
    ok = listed(r.value, p.cadre.largeur);
  } else if (count == 6) {
    ok = listed(r.value, p.cadre.largeur, p.frame_line_thickness, p.major_X_tics.thickness, p.minor_X_tics.thickness,
                p.major_X_tics.length, p.minor_X_tics.length);
    // The six-field form describes the X tics only, and the Y axis takes a copy of them.
    p.major_Y_tics = p.major_X_tics;
    p.minor_Y_tics = p.minor_X_tics;
  } else if (count == 10) {
    ok = listed(r.value, p.cadre.largeur, p.frame_line_thickness, p.major_X_tics.thickness, p.major_Y_tics.thickness,
                p.minor_X_tics.thickness, p.minor_Y_tics.thickness, p.major_X_tics.length, p.major_Y_tics.length,
                p.minor_X_tics.length, p.minor_Y_tics.length);
  }
  if (!ok) return stop(p);
  // Called only once the whole line has been read, since it works on the values just stored.
  check_frame_features();
  if (!next(r, "line 13 (Hidden part ...)")) return false;
  if (!columns(r, count)) return stop(p);
  int32_t h = 0;
  // With two fields the second is the step of the 3D lines; with any other count the step is 0,
  // which leaves lines_3d off.
  if (count == 2) ok = listed(r.value, h, p.lines3D_step);
  else ok = listed(r.value, h), p.lines3D_step = 0;
  if (!ok) return stop(p);
  // 1 in the file means not hidden, as the writer has it.
  p.hidden_part = h != 1;
  p.lines_3d = p.lines3D_step != 0;
  // The directory line whole: a longer folder name is not cut.
  if (!next(r, "line 14 (Data directory)", 0)) return false;
  p.data_directory = fio::trim(fio::adjustl(r.value));
  // The row of dashes and the column titles are passed over here. Otherwise list_lines would meet
  // the dashes first and take the list as ended.
  return next(r, "line 15 (-----...)") && next(r, "line 16 (File_name...)");
}

// One list line: name, format, colour (a number or an RGB text), marker type, size, line
// style, pen width and title (the first word; none gives a blank title).
struct List_entry {
  // The name starts as a copy of the whole line, which makes it long enough for any name that line
  // can hold; the read then overwrites it.
  explicit List_entry(const std::string& line) : name(line) {}
  WholeText name;  // the file's name as long as the line holds it
  Text title;
  int32_t format = 0, colour = 0;
  Pattern_features style;
};

bool parse_entry(const std::string& line, List_entry& e) {
  Pattern_features& s = e.style;
  fio::CharSpan name = e.name.span();
  // A colour written as a number lets all seven fields be read at once. An RGB text makes this
  // read fail and leads to the second way below.
  if (listed(line, name, e.format, e.colour, s.type, s.size, s.style, s.pen_width)) {
    e.style.color = e.colour;
    // The line is read again with the title as an eighth field. The result is ignored on purpose:
    // a line without a title is valid and leaves it blank.
    listed(line, name, e.format, e.colour, s.type, s.size, s.style, s.pen_width, e.title);
    return true;
  }
  if (!listed(line, name, e.format)) return false;
  // The colour is cut out from "RGB(" to the next ")", and the marker fields are read from what
  // follows it, so the list read never has to take the colour text apart.
  const std::size_t open = line.find("RGB(");
  const std::size_t close = open == std::string::npos ? open : line.find(')', open);
  if (close == std::string::npos) return false;
  const std::string rest = line.substr(close + 1);
  if (!listed(rest, s.type, s.size, s.style, s.pen_width)) return false;
  listed(rest, s.type, s.size, s.style, s.pen_width, e.title);
  int32_t ok = 0;
  decode_rgb_color(line.substr(open, close - open + 1), e.colour, ok);
  // decode_rgb_color reports through ok, and 0 refuses the entry.
  if (ok == 0) return false;
  s.color = e.colour;
  return true;
}

void store_entry(Tavimore_params& p, const List_entry& e) {
  // The caller has checked that Npat is below MaxCourbes, so the new number still fits the arrays.
  ++p.Npat;
  Data_file_features& f = p.data_file(p.Npat);
  f.name = p.data_directory.trim() + fio::adjustl(e.name.trim());
  f.format = e.format;
  f.title = e.title;
  if (e.format >= p.file_format.PROF_start && e.format <= p.file_format.PROF_end) {
    p.file_type.RIETVELD = true;
  } else if (e.format >= p.file_format.MIC_start && e.format <= p.file_format.MIC_end) {
    p.file_type.MIC = true;
    p.MIC_Format_Fichier(p.Npat) = e.format;
  }
  // RIETVELD stays set once an entry has set it, so it also governs the entries after that one.
  // PRF_pattern takes patterns 1 to 4 of such a plot and PLV_pattern patterns 1 to 5 of format
  // 100; later ones fall through to set_pattern, or to MIC_pattern in a microstructure plot.
  if (p.Npat < 5 && p.file_type.RIETVELD) p.PRF_pattern(p.Npat) = e.style;
  else if (e.format == 100 && p.Npat < 6) p.PLV_pattern(p.Npat) = e.style;
  else if (!p.file_type.MIC) p.set_pattern(p.Npat) = e.style;
  else p.MIC_pattern(p.Npat) = e.style;
}

// The list lines up to the dashes; false when the file ends inside the list (the patterns
// listed so far are kept) or a line cannot be read.
bool list_lines(Tvm_reading& r, bool& file_ended) {
  Tavimore_params& p = r.p;
  p.message_line = "\"File_name  format ...\"";
  // The list replaces the patterns of the earlier plot, so numbering starts again from 1.
  p.Npat = 0;
  bool dropped = false;
  int32_t first_colour = 0, same_colour = 0;
  for (;;) {
    // Read directly and not through next(), which would cut a long file name at 132 characters.
    std::string rec;
    if (!unit1().next(rec)) {
      file_ended = true;
      break;
    }
    if (rec.compare(0, 10, "----------") == 0) break;
    List_entry e(rec);
    if (!parse_entry(rec, e)) return stop(p);
    p.Lecture_ok = true;
    // With every slot taken the remaining lines are still read and checked but not stored, so that
    // the reading reaches the dashes and the sections after them stay in step.
    if (p.Npat == p.MaxCourbes) {
      dropped = true;
      continue;
    }
    store_entry(p, e);
    if (p.Npat == 1) first_colour = e.colour, same_colour = 1;
    else if (e.colour == first_colour) ++same_colour;
  }
  // Without the closing dashes nothing more can follow, so common_color is left as it was and
  // read_tvm finishes with the patterns found.
  if (file_ended) return true;
  // Three patterns all of colour 255 give 255; a single different one, or an empty list, gives 0.
  p.common_color = p.Npat > 0 && same_colour == p.Npat ? first_colour : 0;
  if (dropped) {
    p.info_text = " !! Increase Max_Patterns in " + p.tavimore_file_setup.trim() + " to plot all the data files !!";
    p.info_box = it::message_box(p.info_text.trim(), "Tavimore message: ");
  }
  return true;
}

bool colour_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  // This takes the "[COLORS]:" heading; the nine colours follow it.
  if (!next(r, "separator")) return false;
  const std::pair<const char*, int32_t*> colours[] = {
      {"main title color", &p.legend_main.color},         {"X legend color", &p.legend_X.color},
      {"Y legend color", &p.legend_Y.color},               {"X graduations color", &p.grad_X.color},
      {"Y graduations color", &p.grad_Y.color},            {"background screen color", &p.back_screen_color},
      {"background text color", &p.back_text_color},       {"background plot color", &p.back_plot_color},
      {"plot frame color", &p.frame_color}};
  for (const auto& [step, colour] : colours) {
    if (!next(r, step)) return false;
    // The value still has the blanks that stood after the colon; they must go before the test for
    // "RGB(". A plain number is accepted as well.
    const std::string v = fio::trim(fio::adjustl(r.value));
    if (v.starts_with("RGB(")) {
      int32_t ok = 0;
      decode_rgb_color(v, *colour, ok);
      if (ok == 0) return stop(p);
    } else if (!listed(v, *colour)) {
      return stop(p);
    }
  }
  return true;
}

// The font and legend-position sections, when the file has them.
void font_and_position_lines(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  std::string rec;
  // A file that ends here or at any later read of this function is accepted: the function returns,
  // and the fonts and positions not reached keep their values. The record read here is the heading
  // of the font section, so the six font lines come next.
  if (!unit1().next(rec)) return;
  p.message_line = "TEXT FONTS";
  int32_t* fonts[] = {&p.legend_main.font, &p.legend_X.font, &p.legend_Y.font,
                      &p.grad_X.font,      &p.grad_Y.font,   &p.legend_filename.font};
  for (int32_t* font : fonts) {
    if (!unit1().next(rec)) return;
    const std::string line = fio::cut_pad(rec, 132);
    read_font_params(line, *font, static_cast<int32_t>(fio::len_trim(line)));
  }
  // Any lines between the fonts and the positions are skipped until the heading is found.
  do {
    if (!unit1().next(rec)) return;
  } while (!rec.starts_with("[LEGENDS POSITIONS AND ROTATION]"));
  p.message_line = "LEGENDS POSITIONS AND ROTATION";
  struct Position {
    Legend_item* item;
    float x, y, rotation;
  };
  // The x, y and rotation to fall back on when a line gives no usable position. The -1 of the main
  // title stands for a centred title.
  const Position positions[] = {{&p.legend_X, 0.6f, 0.92f, 0.0f},
                                {&p.legend_Y, 0.05f, 0.5f, 90.0f},
                                {&p.legend_main, -1.0f, 0.05f, 0.0f},
                                {&p.legend_filename, 0.7f, 0.25f, 0.0f}};
  for (const Position& d : positions) {
    int32_t ok = 1;
    Legend_item& l = *d.item;
    read_legende_positions(unit1(), l.position_X, l.position_Y, l.rotation, ok);
    // A centred title cannot be rotated.
    if (d.item == &p.legend_main && l.position_X < 0 && l.rotation > p.eps) ok = 0;
    if (ok == 0) l.position_X = d.x, l.position_Y = d.y, l.rotation = d.rotation;
    p.Lecture_ok = ok != 0;
  }
}

bool read_tvm(Tvm_reading& r) {
  Tavimore_params& p = r.p;
  // The steps run in the order of the file, and the first failure stops them all, since each one
  // expects to find its own line next.
  if (!x_space_line(r) || !legend_lines(r) || !range_lines(r) || !graduation_lines(r) || !frame_lines(r)) return false;
  bool file_ended = false;
  if (!list_lines(r, file_ended)) return false;
  if (file_ended) {
    // A file that stops inside the list is still a plot: its patterns count, and the colours,
    // fonts and positions stay as they are.
    p.nb_pattern_to_plot = p.Npat;
    p.sup_file = p.Npat != p.MaxCourbes;
    if (p.Npat == 0) p.Lecture_ok = false;
    return p.Lecture_ok;
  }
  if (!colour_lines(r)) return false;
  font_and_position_lines(r);
  // True while there are free slots left; a list that fills all MaxCourbes of them clears it.
  p.sup_file = p.Npat != p.MaxCourbes;
  p.nb_pattern_to_plot = p.Npat;
  if (p.Npat == 0) p.Lecture_ok = false;
  return p.Lecture_ok;
}

}  // namespace

// The text follows the order in which read_tvm takes it. Building it is not without effect on the
// record: for a microstructure plot kind_code sets X_space to 0.
std::string tvm_text() {
  Tavimore_params& p = tavimore_params();
  std::ostringstream o;
  write_settings(o, p);
  write_list(o, p);
  write_closing_sections(o, p);
  return o.str();
}

void save_as_tvm() {
  Tavimore_params& p = tavimore_params();
  // Only what the reader accepts is saved: X space 1, or a microstructure plot, which is written
  // as X space 0.
  if (p.X_space != 1 && !p.file_type.MIC) {
    p.info_box = it::message_box("Please plot in 2Theta/TOF/Energy space !", "Tavimore message: ");
    if (p.log_file) write_log_file("WARNING: Please plot in 2Theta/TOF/Energy space !");
    return;
  }
  std::string path = p.scroll_name.tvm.trim();
  if (!it::choose_save_file(path, "Select a file name to save the plot:", p.data_directory.trim(),
                            {{"Tavimore file (*.tvm)", "*.TVM"}}) ||
      fio::trim(path).empty())
    return;
  // The extension and the refusal are tried on a copy, so a refused name leaves current_file_name
  // as it was.
  fio::PathText named{path};
  test_extension(named, ".TVM");
  if (output_refused(named.trim())) return;
  p.current_file_name = path;
  test_extension(p.current_file_name, ".TVM");
  // This has to come before tvm_text, because the folder written in the file is the data_directory
  // set here.
  get_name_directory(p.current_file_name.view(), p.scroll_name.tvm, p.data_directory);
  // The whole text is built first and written in one atomic step, so a failed write does not leave
  // half a plot file under that name.
  if (const fio::Status st = fio::write_file_atomic(p.current_file_name.trim(), tvm_text()); !st.ok()) {
    p.ier = 1;
    gestion_des_erreurs(p.scroll_name.tvm.trim(), std::nullopt, save_failure(p.current_file_name.trim(), st));
    return;
  }
  p.info_text = p.scroll_name.tvm.trim() + " file has been created";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
}

void lecture_fichier_tvm() {
  Tavimore_params& p = tavimore_params();
  // When the file cannot be opened there is nothing to close, and clearing Lecture_ok is all that
  // is left to do.
  if (!open_unit1(p.current_file_name.trim())) {
    p.Lecture_ok = false;
    return;
  }
  Tvm_reading r{p, {}, {}};
  // Every failed step ends here, so the unit is closed after a refused file just as after a good
  // one.
  if (!read_tvm(r)) p.Lecture_ok = false;
  close_unit1();
}

}  // namespace tvm
