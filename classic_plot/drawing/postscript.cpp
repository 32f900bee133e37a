// The PostScript page of the plot: header, orientation, the font prologue that re-encodes
// the Times fonts, the backgrounds, the curves, the frame with its graduations, the legends,
// the title, the file names and the reflection labels, in points on a 612 x 792 page. The
// geometry is single-precision arithmetic and every number is written in fixed columns,
// widened only when a value does not fit.
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/drawing/hard_copy_support.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/export_viewers.h"
#include "kit/front_items/front_items.h"
#include "runtime/clock.h"
#include "runtime/edit.h"
#include "runtime/files.h"

namespace tvm {

namespace {

namespace it = kit::items;
namespace hc = hard_copy;

Tavimore_params& P() { return tavimore_params(); }

// The part of the page the plot may use, in the coordinates the orientation leaves.
struct Page_box {
  float left, right, bottom, top;
};
// Portrait keeps the plot in the upper half of the sheet, since 396 is half of 792. Landscape
// exchanges width and height, which holds only after write_postscript_page has written its
// rotation and translation.
constexpr Page_box portrait_box{0, 612, 396, 792};
constexpr Page_box landscape_box{0, 792, 0, 612};

const hc::Export_kind postscript_kind{"PostScript file", "*.PS;*.EPS", "Select a file name to save as PostScript file:",
                                      ".EPS", "tavimore_eps.EPS", &Scroll_names::ps};

// The fixed fonts of the page.
constexpr const char* graduation_font = "Times-Roman-Symbol";
constexpr const char* legend_font = "Times-Roman-Symbol-BoldItalic";
constexpr const char* legend_plain_font = "Times-Roman-Symbol";

// The leading blank keeps operands apart even when a number fills its columns: -1234.50 already
// takes all 8.
std::string coordinate(float v) { return " " + hc::fitted_f(v, 8, 2); }

void colour_line(int32_t colour) { write_hard_copy_line(conversion_tvmcouleur_pscouleur(colour) + " setrgbcolor"); }
// Needs a current point. The op argument lets the last side carry the painting operator on its own
// line.
void relative_line(float dx, float dy, const char* op = " rlineto") {
  write_hard_copy_line(coordinate(dx) + coordinate(dy) + op);
}
// Only extends the path; nothing is painted until the caller writes stroke. Segments gathered
// before one stroke take the colour and width in force at that moment, not those in force when
// they were added.
void segment(float x1, float y1, float x2, float y2) {
  positionnement_ps(x1, y1);
  ligne_ps(x2, y2);
}

// Fixes the frame in points and the data-to-point scales that the curves, labels and rule lines
// read, so it must run before them. On the landscape page with cadre.largeur 0.5 and Y numbers
// written, w is 554, used about 470.7 and m 161, which gives X1PS 236, X2PS 631 and a width of
// 395.
void frame_geometry(const Page_box& b) {
  Tavimore_params& p = P();
  const float W = b.right - b.left, H = b.top - b.bottom;
  const int32_t w = static_cast<int32_t>(0.7f * W + 0.5f);
  const int32_t room = p.grad_Y.write ? 50 : 0;
  // 1.428571 is 1 / 0.7, so a cadre.largeur of 0.7 takes the full w points and other widths scale
  // in proportion.
  const float used = static_cast<float>(room + 25) + p.cadre.largeur * static_cast<float>(w) * 1.428571f;
  const int32_t m = static_cast<int32_t>((W - used) * 0.5f + 0.5f);
  p.X1PS = b.left + static_cast<float>(m) + static_cast<float>(room) + 25.0f;
  p.X2PS = b.right - static_cast<float>(m);
  p.Largeur_cadre_ps = p.X2PS - p.X1PS;
  // In landscape 0.7 * 612 + 0.5 is cut to 428, n becomes 92, and the frame runs from 92 to 520.
  p.Hauteur_cadre_ps = static_cast<float>(static_cast<int32_t>(0.7f * H + 0.5f));
  const int32_t n = static_cast<int32_t>((H - p.Hauteur_cadre_ps) * 0.5f + 0.5f);
  p.Y1PS = b.bottom + static_cast<float>(n);
  p.Y2PS = b.top - static_cast<float>(n);
  // Dividing by the frame's size on the screen and multiplying by its size on the page makes a
  // data interval cover the same share of the frame in both. The screen scales must be current,
  // and cadre.largeur and cadre.hauteur not zero.
  p.coef_gr_X_PS = p.coef_gr_X / p.cadre.largeur * p.Largeur_cadre_ps;
  p.coef_gr_Y_PS = p.coef_gr_Y / p.cadre.hauteur * p.Hauteur_cadre_ps;
}

void backgrounds(const Page_box& b) {
  const Tavimore_params& p = P();
  colour_line(p.back_screen_color);
  positionnement_ps(b.left, b.bottom);
  relative_line(0, b.top);
  relative_line(b.right, 0);
  relative_line(0, -b.top);
  relative_line(-b.right, 0, " rlineto fill");
  // PostScript paint is opaque, so the plot area must follow the screen colour or it would be
  // covered. The fill before it has emptied the path, so this rectangle starts afresh.
  colour_line(p.back_plot_color);
  positionnement_ps(p.X1PS, p.Y1PS);
  relative_line(0, p.Y2PS - p.Y1PS);
  relative_line(p.Largeur_cadre_ps, 0);
  relative_line(0, p.Y1PS - p.Y2PS);
  relative_line(-p.Largeur_cadre_ps, 0, " rlineto fill");
}

void diagonal() {
  const Tavimore_params& p = P();
  colour_line(255);
  write_hard_copy_line("1 setlinewidth");
  segment(p.X1PS, p.Y1PS, p.X2PS, p.Y2PS);
  write_hard_copy_line("stroke");
}

std::string two_digits(int32_t v) { return fio::edit_i(v, 2, 2); }

// The standard-font names of the faces the window library offers most.
std::string standard_face(const std::string& compact, bool bold, bool italic) {
  struct Family {
    const char* face;
    const char* regular;
    const char* bold;
    const char* italic;
    const char* bold_italic;
  };
  // Faces are compared in lower case and without blanks, so a new row must be spelt that way to be
  // found.
  static const Family families[] = {
      {"timesnewroman", "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
      {"times", "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
      {"arial", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"helvetica", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"couriernew", "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
      {"courier", "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
  };
  std::string lower = compact;
  it::lower_case(lower);
  for (const Family& f : families)
    if (lower == f.face) return bold && italic ? f.bold_italic : bold ? f.bold : italic ? f.italic : f.regular;
  // The empty name tells user_font_ps to build one from the face itself.
  return "";
}

}  // namespace

// Redirects the hard-copy lines to os while the object lives. The former stream is saved before
// the body replaces it and put back by the destructor, so outputs can be nested. The stream is
// borrowed and must outlive the object.
Hard_copy_output::Hard_copy_output(std::ostream& os) : previous_(P().hard_copy_stream) { P().hard_copy_stream = &os; }
Hard_copy_output::~Hard_copy_output() { P().hard_copy_stream = previous_; }

// With no stream set, the line is dropped without an error.
void write_hard_copy_line(std::string_view line) {
  if (std::ostream* out = P().hard_copy_stream) *out << line << '\n';
}

void debut_fichier_ps(const std::string& box) {
  const fio::DateTime t = fio::local_date_time();
  write_hard_copy_line("%!PS-Adobe-1.0");
  write_hard_copy_line("%%Title: Plot file from Tavimore (Korvalin Suite, 2007)");
  write_hard_copy_line("%%CreationDate: " + two_digits(t.day) + "-" + two_digits(t.month) + "-" + fio::edit_i(t.year, 4) +
                       "  at " + two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second));
  write_hard_copy_line("%%Pages: (atend)");
  write_hard_copy_line("%%DocumentFonts: (atend)");
  write_hard_copy_line("%%BoundingBox: " + fio::cut_pad(box, 32));
  write_hard_copy_line("%%EndComments");
  write_hard_copy_line("%%EndProlog");
  write_hard_copy_line("%%Pageresources: (atend)");
}

// Defines a PostScript procedure and runs it for four fonts, so that the Times-Roman-Symbol names
// exist before def_font_ps asks for them. It copies the base font's entries except FID, which
// definefont supplies, and duplicates the Encoding array so that the base font stays unchanged.
// The pairs of symbolvec are then put into the copy; their octal codes 301 to 304 must agree with
// the escapes in ecrire_ps.
void definition_new_font() {
  static const char* const prologue[] = {
      " /reencsmalldict 12 dict def",
      " /ReEncodeSmall",
      "  { reencsmalldict begin",
      "    /newcodesandnames exch def",
      "    /newfontname exch def",
      "    /basefontname exch def",
      "    /basefontdict basefontname findfont def",
      "    /newfont basefontdict maxlength dict def",
      "    basefontdict",
      "     { exch dup /FID ne",
      "        {dup /Encoding eq",
      "         { exch dup length array copy",
      "            newfont 3 1 roll put}",
      "         {exch newfont 3 1 roll put}",
      "         ifelse",
      "        }",
      "        {pop pop}",
      "        ifelse",
      "     } forall",
      "    newfont /Fontname newfontname put",
      "    newcodesandnames aload pop",
      "    newcodesandnames length 2 idiv",
      "     { newfont /Encoding get 3 1 roll put}",
      "     repeat",
      "    newfontname newfont definefont pop",
      "    end",
      "  } def",
      " /symbolvec [",
      "  8#301 /Aring",
      "  8#302 /eacute",
      "  8#303 /egrave",
      "  8#304 /agrave",
      " ] def",
      " /Times-Roman /Times-Roman-Symbol symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-Bold /Times-Roman-Symbol-Bold symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-Italic /Times-Roman-Symbol-Italic symbolvec",
      "  ReEncodeSmall",
      " /Times-Roman-BoldItalic /Times-Roman-Symbol-BoldItalic symbolvec",
      "  ReEncodeSmall",
  };
  for (const char* l : prologue) write_hard_copy_line(l);
}

void positionnement_ps(float x, float y) { write_hard_copy_line(coordinate(x) + coordinate(y) + " moveto"); }
void ligne_ps(float x, float y) { write_hard_copy_line(coordinate(x) + coordinate(y) + " lineto"); }

// Splits a colour with red in the low byte, then green, then blue, into three fractions of 1. For
// 33023 blue is 0, green is 128 and 255 is left for red, which gives 1.00 0.50 0.00.
std::string conversion_tvmcouleur_pscouleur(int32_t colour) {
  // Whatever lies above the three colour bytes is taken off first: 16777216 + 255 becomes 255.
  int32_t c = colour;
  while (c > 16777215) c -= 16777216;
  const int32_t blue = c / 65536;
  if (blue > 0) c -= blue * 65536;
  const int32_t green = c / 256;
  if (green > 0) c -= green * 256;
  const int32_t red = c;
  constexpr float unit = 0.003921569f;
  return fio::cut_pad(fio::edit_f(static_cast<float>(red) * unit, 5, 2) + fio::edit_f(static_cast<float>(green) * unit, 5, 2) +
                          fio::edit_f(static_cast<float>(blue) * unit, 5, 2),
                      16);
}

// Blanks around the name go because a blank after the slash would leave the PostScript name empty.
// Size 10 at scale 1.25 is written as 12.50, and the font stays current until the next selection.
void def_font_ps(const std::string& name, float size, float scale) {
  write_hard_copy_line("/" + fio::trim(fio::adjustl(name)) + " findfont " + hc::fitted_f(size * scale, 5, 2) +
                       " scalefont setfont");
}

// Compares the first seven characters only, so longer face names with the same start are replaced
// too. Names that are shorter or empty pass unchanged.
void verif_ps_font(std::string& name) {
  std::string head = name.substr(0, 7);
  it::lower_case(head);
  if (head == "calibri") name = "Arial";
}

// Makes a window-library font current on the page; a number below 1 is not looked up and gives the
// graduation font at 12.50. Faces unknown to standard_face get their styles appended in a fixed
// order, so Some Face in bold italic becomes SomeFace-Italic-Bold.
void user_font_ps(int32_t font) {
  if (font < 1) {
    def_font_ps(graduation_font, 10, 1.25f);
    return;
  }
  const it::FontData f = it::get_font_data(font);
  const bool italic = f.style & it::font_style::italic, bold = f.style & it::font_style::bold;
  std::string face = fio::trim(fio::adjustl(f.face));
  // Must come before the table lookup, which then finds the replacement as Helvetica.
  verif_ps_font(face);
  // PostScript names hold no blanks: "Times New Roman" would end the name at "Times".
  std::string compact;
  for (char c : face)
    if (c != ' ') compact += c;
  std::string name = standard_face(compact, bold, italic);
  if (name.empty()) {
    name = compact.empty() ? std::string("Times-Roman") : compact;
    if (italic) name += "-Italic";
    if (bold) name += "-Bold";
    if (f.style & it::font_style::underline) name += "-Underline";
    if (f.style & it::font_style::strike_out) name += "-Strikeout";
  }
  // A negative height of the library would mirror the text.
  def_font_ps(name, static_cast<float>(std::abs(f.points)) * 0.75f, 1.0f);
}

// Shows the text at the current point, so a moveto must come first, in the font and colour last
// set. With mode "center" the width of a duplicate is halved and negated, and the point moves back
// by that much before show: a text 80 points wide starts 40 points to the left. Any other mode
// starts the text at the point.
void ecrire_ps(const std::string& text, const std::string& mode) {
  const std::string shown = fio::trim(text);
  std::string encoded;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    // The numbered cases are single-byte character codes. The first four go to the codes that
    // definition_new_font fills with those letters; the degree sign uses 353, the raised o of the
    // standard encoding. Parentheses go out as octal codes, so they cannot end the string early.
    switch (c) {
      case 197: encoded += "\\301"; break;
      case 233: encoded += "\\302"; break;
      case 232: encoded += "\\303"; break;
      case 224: encoded += "\\304"; break;
      case 176: encoded += "\\353"; break;
      case ' ': encoded += "\\040"; break;
      case '(': encoded += "\\050"; break;
      case ')': encoded += "\\051"; break;
      // A backslash passes (a text may carry its own octal codes), but one that ends the
      // text would quote the closing parenthesis.
      case '\\': encoded += i + 1 == shown.size() ? "\\\\" : "\\"; break;
      default: encoded += static_cast<char>(c); break;
    }
  }
  if (mode == "center") {
    for (const std::string& l : {"( " + encoded + ")  ", std::string("dup stringwidth pop"), std::string("2 div"),
                                 std::string("0 exch sub"), std::string("0 rmoveto"), std::string("show")})
      write_hard_copy_line(l);
  } else {
    write_hard_copy_line("( " + encoded + ")  show");
  }
}

// Evens out the number of parentheses by turning the surplus ones into braces, from the end
// backwards: "f(x))" has one too many closed and becomes "f(x)}". Only totals are compared, so
// ")(" passes unchanged.
void verif_texte_ps(std::string& text) {
  int32_t open = 0, close = 0;
  for (char c : text) open += c == '(', close += c == ')';
  int32_t surplus = open - close;
  const char from = surplus > 0 ? '(' : ')', to = surplus > 0 ? '{' : '}';
  surplus = std::abs(surplus);
  // The index is tested before it is decremented, so position 0 is still examined and the wrapped
  // unsigned value is never used.
  for (std::size_t i = text.size(); i-- > 0 && surplus > 0;)
    if (text[i] == from) {
      text[i] = to;
      --surplus;
    }
}

// Draws the frame, then for each axis the marks, numbers and minor tics. It needs the page
// geometry of frame_geometry and the delta_x and delta_y that dessin sets.
void trace_cadre_ps() {
  Tavimore_params& p = P();
  colour_line(p.frame_color);
  write_hard_copy_line("2 setlinewidth");
  positionnement_ps(p.X1PS, p.Y1PS);
  ligne_ps(p.X1PS, p.Y2PS);
  ligne_ps(p.X1PS + p.Largeur_cadre_ps, p.Y2PS);
  ligne_ps(p.X1PS + p.Largeur_cadre_ps, p.Y1PS);
  ligne_ps(p.X1PS, p.Y1PS);
  write_hard_copy_line("closepath");
  write_hard_copy_line("stroke");
  def_font_ps(graduation_font, 10, 1.25f);
  write_hard_copy_line("newpath");

  // X: the offset of graduation i from the left edge.
  const int32_t nx = p.grad_X.nb;
  // With both end graduations automatic, the intervals fill the frame exactly: width 395 and nx 4
  // put graduation 1 at 98.75. Otherwise the value decides: div_x 10, borne_inf_x 5, zoom_Xmin 0
  // and delta_x 100 put it at 15 / 100 * 395 = 59.25.
  const bool even_x = p.auto_first_grad_X && p.auto_last_grad_X;
  auto x_offset = [&](int32_t i) {
    if (even_x) return nx == 0 ? 0.0f : static_cast<float>(i) * p.Largeur_cadre_ps / static_cast<float>(nx);
    return ((static_cast<float>(i) * p.div_x + p.borne_inf_x) - p.zoom_Xmin) / p.delta_x * p.Largeur_cadre_ps;
  };
  if (p.grad_X_shown) {
    const int32_t nd = hc::label_decimals(nx, p.div_x, p.borne_inf_x, 4);
    const float minor = x_offset(1) - x_offset(0);
    for (int32_t i = 0; i <= nx; ++i) {
      const float x = p.X1PS + x_offset(i);
      colour_line(p.frame_color);
      // With the grid on, one thin line across the frame replaces the two 8-point marks.
      if (!p.grille_X) {
        write_hard_copy_line("2 setlinewidth");
        segment(x, p.Y1PS, x, p.Y1PS + 8);
        segment(x, p.Y2PS, x, p.Y2PS - 8);
      } else {
        write_hard_copy_line("1 setlinewidth");
        segment(x, p.Y1PS, x, p.Y2PS);
      }
      // The marks are stroked before the label colour is set; a pending path would be painted in
      // that colour.
      write_hard_copy_line("stroke");
      if (p.grad_X.write) {
        const std::string label = hc::graduation_label(static_cast<float>(i) * p.div_x + p.borne_inf_x, nd);
        // Approximate centring, 5 points to the left for each character: a label of three starts
        // 15 points before the mark.
        positionnement_ps(x - 5.0f * static_cast<float>(label.size()), p.Y1PS - 20);
        colour_line(p.grad_X.color);
        // One selection serves the whole axis, as nothing later in the loop changes the font.
        if (i == 0) user_font_ps(p.grad_X.font);
        ecrire_ps(label, "");
      }
      // The tics divide the interval before graduation i, so graduation 0 has none. With
      // X_tics_number 5 and minor 100 they fall 20, 40, 60 and 80 points back; 1 means no
      // subdivision.
      if (p.X_tics_number != 1 && i >= 1) {
        write_hard_copy_line("1 setlinewidth");
        for (int32_t k = 1; k <= p.X_tics_number - 1; ++k) {
          const float xk = x - (static_cast<float>(k) / static_cast<float>(p.X_tics_number)) * minor;
          segment(xk, p.Y1PS, xk, p.Y1PS + 4);
          segment(xk, p.Y2PS, xk, p.Y2PS - 4);
        }
        write_hard_copy_line("stroke");
      }
    }
  }
  write_hard_copy_line("stroke");

  const int32_t ny = p.grad_Y.nb;
  const bool even_y = p.auto_first_grad_Y && p.auto_last_grad_Y;
  auto y_offset = [&](int32_t j) {
    if (even_y) return ny == 0 ? 0.0f : static_cast<float>(j) * p.Hauteur_cadre_ps / static_cast<float>(ny);
    return ((static_cast<float>(j) * p.div_y + p.borne_inf_y) - p.zoom_Ymin) / p.delta_y * p.Hauteur_cadre_ps;
  };
  if (p.grad_Y_shown) {
    const int32_t nd = hc::label_decimals(ny, p.div_y, p.borne_inf_y, 8);
    const float minor = y_offset(1) - y_offset(0);
    for (int32_t j = 0; j <= ny; ++j) {
      const float y = p.Y1PS + y_offset(j);
      colour_line(p.frame_color);
      if (!p.grille_Y) {
        write_hard_copy_line("2 setlinewidth");
        segment(p.X1PS, y, p.X1PS + 8, y);
        segment(p.X2PS, y, p.X2PS - 8, y);
      } else {
        write_hard_copy_line("1 setlinewidth");
        segment(p.X1PS, y, p.X2PS, y);
      }
      write_hard_copy_line("stroke");
      const float v = static_cast<float>(j) * p.div_y + p.borne_inf_y;
      // Only the number is held back for a negative value; its mark is already drawn.
      if (p.grad_Y.write && (v >= 0 || p.write_neg_grad)) {
        const std::string label = hc::graduation_label(v, nd);
        const float width = 5.0f * static_cast<float>(label.size());
        // Numbers end about 20 points left of the frame, at 5 points a character: with X1PS 236
        // four characters start at 196. One too wide for the margin starts at 10 instead of off
        // the page.
        positionnement_ps(width > p.X1PS - 20 ? 10.0f : p.X1PS - 20 - width, y - 5);
        colour_line(p.grad_Y.color);
        if (j == 0) user_font_ps(p.grad_Y.font);
        ecrire_ps(label, "");
      }
      if (p.Y_tics_number != 1 && j >= 1) {
        write_hard_copy_line("1 setlinewidth");
        for (int32_t k = 1; k <= p.Y_tics_number - 1; ++k) {
          const float yk = y - (static_cast<float>(k) / static_cast<float>(p.Y_tics_number)) * minor;
          segment(p.X1PS, yk, p.X1PS + 4, yk);
          segment(p.X2PS, yk, p.X2PS - 4, yk);
        }
        write_hard_copy_line("stroke");
      }
    }
  }
  write_hard_copy_line("stroke");
}

namespace {

// Whether the trimmed legend (n characters) is the start of a standard one.
bool is_standard(const Text& legend, const Text& standard) {
  const std::size_t n = legend.len_trim();
  return legend.view().substr(0, n) == standard.view().substr(0, n);
}

// Standard legends mix Times with Symbol, whose q, m and l print as theta, mu and lambda. They
// keep the user's colour but not the user's font; other legends go out whole in that font.
void x_legend() {
  const Tavimore_params& p = P();
  colour_line(p.legend_X.color);
  positionnement_ps(p.X1PS + 0.5f * p.Largeur_cadre_ps, p.Y1PS - 50);
  struct Piece {
    const char* font;
    const char* text;
  };
  std::vector<Piece> pieces;
  if (is_standard(p.legend_X.text, p.legend_2theta))
    pieces = {{legend_font, "2"}, {"Symbol", "q"}, {legend_plain_font, " (\\353)"}};
  else if (is_standard(p.legend_X.text, p.legend_tof))
    pieces = {{legend_font, "t.o.f. \\50"}, {"Symbol", "m"}, {legend_font, "sec.\\51"}};
  else if (is_standard(p.legend_X.text, p.legend_stl))
    pieces = {{legend_font, "sin"}, {"Symbol", "q"}, {legend_font, " / "}, {"Symbol", "l"}, {legend_font, " (\xC5-1)"}};
  if (pieces.empty()) {
    user_font_ps(p.legend_X.font);
    ecrire_ps(p.legend_X.text.str(), "");
    return;
  }
  // show leaves the current point at the end of the text, so the pieces follow one another from
  // the single moveto above.
  for (const Piece& piece : pieces) {
    def_font_ps(piece.font, 10, 1.5f);
    ecrire_ps(piece.text, "");
  }
}

void file_name_block() {
  const Tavimore_params& p = P();
  const Prof_fit_type_flags& t = p.prof_fit_type;
  user_font_ps(p.legend_filename.font);
  if (p.file_type.RIETVELD) {
    colour_line(0);
    positionnement_ps(p.X2PS - 110, p.Y2PS - 25);
    ecrire_ps(p.PRF_reduit.trim() + ":", "");
  } else if (p.file_type.PLV) {
    colour_line(0);
    positionnement_ps(p.X2PS - 150, p.Y2PS - 25);
    ecrire_ps(p.fichier_reduit.trim() + ":", "");
  }
  // k counts titles written, not pattern numbers, so hidden patterns leave no gap: the first title
  // lies 40 points below Y2PS, the second 50.
  int32_t k = 0;
  hc::for_each_pattern(p, [&](int32_t i) {
    if (i < 1 || i > p.trace_pattern.ubound(1) || !bool(p.trace_pattern(i))) return;
    ++k;
    // The first case that matches picks the colour table. The index limit is part of each test, so
    // a fifth pattern of a type limited to 4 goes on to the later cases or keeps its own colour.
    int32_t colour = p.pattern(i).color;
    if (i <= 4 && (t.JANA2000_2006 || t.Rietan2000 || t.Korvalin)) colour = p.PRF_pattern(i).color;
    else if (i <= 3 && (t.XND || t.Zadero)) colour = p.PRF_pattern(i).color;
    else if (i <= 5 && p.file_type.PLV) colour = p.PLV_pattern(i).color;
    else if (!p.sup && !p.modif_pattern_color) colour = p.set_pattern(i).color;
    colour_line(colour);
    positionnement_ps(p.X2PS - 100, p.Y2PS - 30 - 10 * static_cast<float>(k));
    ecrire_ps(p.data_file(i).title.str(), "");
  });
}

}  // namespace

void ecrire_texte_ps() {
  Tavimore_params& p = P();
  x_legend();
  colour_line(p.legend_Y.color);
  user_font_ps(p.legend_Y.font);
  const float d = p.grad_X.write ? 75.0f : 25.0f;
  // A longer legend starts lower: with Y1PS 92, height 428 and 20 characters it starts at 92 +
  // 385.2 - 100 = 377.2.
  positionnement_ps(p.X1PS - d, p.Y1PS + 0.9f * p.Hauteur_cadre_ps - 5.0f * static_cast<float>(p.legend_Y.text.len_trim()));
  // The moveto precedes the rotation because the current point keeps its place on the page when
  // the axes turn; the text then runs upwards. The opposite rotation must follow, or later
  // coordinates would be read on turned axes.
  write_hard_copy_line("90 rotate");
  ecrire_ps(p.legend_Y.text.str(), "");
  write_hard_copy_line("-90 rotate");

  colour_line(p.legend_main.color);
  user_font_ps(p.legend_main.font);
  positionnement_ps(p.X1PS + 0.5f * p.Largeur_cadre_ps, p.Y2PS + 0.075f * p.Hauteur_cadre_ps);
  ecrire_ps(p.legend_main.text.str(), "center");

  if (p.legend_filename.write) file_name_block();

  if (p.indices_hkl.write || p.write_position) {
    colour_line(p.indices_hkl.color);
    user_font_ps(p.indices_hkl.font);
    // The same mapping goes to reflection_labels, with the frame's edges, and then places the
    // labels it returns.
    auto page_x = [&p](float x) { return p.X1PS + (x - p.first_X) * p.coef_gr_X_PS; };
    for (const hc::Reflection_label& l : hc::reflection_labels(page_x, p.X1PS, p.X2PS)) {
      positionnement_ps(page_x(l.x), p.Y1PS + (l.h - p.first_y) * p.coef_gr_Y_PS);
      write_hard_copy_line("90 rotate");
      ecrire_ps(l.text, "");
      write_hard_copy_line("-90 rotate");
    }
  }
}

void trace_ligne_horizontale_ps() {
  const Tavimore_params& p = P();
  // Uses the same origin and scale as the curves, so the line crosses them at its value.
  const float y = p.Y1PS + (p.Y_line_value - p.first_y) * p.coef_gr_Y_PS;
  colour_line(0);
  write_hard_copy_line("1 setlinewidth");
  segment(p.X1PS, y, p.X1PS + (p.last_X - p.first_X) * p.coef_gr_X_PS, y);
  write_hard_copy_line("stroke");
}

void trace_ligne_verticale_ps() {
  const Tavimore_params& p = P();
  const float x = p.X1PS + (p.X_line_value - p.first_X) * p.coef_gr_X_PS;
  colour_line(0);
  write_hard_copy_line("1 setlinewidth");
  segment(x, p.Y1PS, x, p.Y1PS + (p.last_y - p.first_y) * p.coef_gr_Y_PS);
  write_hard_copy_line("stroke");
}

// The whole page into the current output.
void write_postscript_page(bool landscape) {
  const Tavimore_params& p = P();
  const Page_box& box = landscape ? landscape_box : portrait_box;
  // The box is the same for both orientations, because the sheet stays upright and only the axes
  // turn on it.
  debut_fichier_ps("0  0  612  792");
  if (landscape) {
    write_hard_copy_line("%%landscape orientation");
    // Together with the translation this sends (x, y) to (612 - y, x) on the sheet: the landscape
    // origin falls in the lower right corner and (792, 612) in the upper left. The translation is
    // expressed on the turned axes, so it must come second.
    write_hard_copy_line("90 rotate");
    write_hard_copy_line("0.00 -612.00 translate");
  } else {
    write_hard_copy_line("%%portrait orientation");
  }
  // Fonts and geometry come first because the rest depends on them. The page is then painted from
  // back to front: backgrounds, curves, frame, rule lines and texts.
  definition_new_font();
  frame_geometry(box);
  backgrounds(box);
  plot_ps();
  trace_cadre_ps();
  if (p.plot_zero_difference) trace_zero_difference_ps();
  if (p.draw_horiz_line) trace_ligne_horizontale_ps();
  if (p.draw_vert_line) trace_ligne_verticale_ps();
  if (p.KV_Xtal && !p.sintheta_plot && p.plot_equiF2_line) diagonal();
  ecrire_texte_ps();
  write_hard_copy_line("showpage");
  write_hard_copy_line("%%EOF");
}

void create_postscript_file(const std::string& mode) {
  Tavimore_params& p = P();
  const bool command = mode == "CMD";
  const std::optional<hc::Export_target> target = hc::choose_target(postscript_kind, command);
  if (!target) return;
  const std::string name = command ? target->path : target->name;
  fio::AtomicFile file;
  if (const fio::Status st = file.open(target->path); !st.ok()) {
    hc::opening_error(name, st);
    return;
  }
  {
    // The inner block ends the redirection before commit, so the shared stream pointer no longer
    // refers to this file when writing is over.
    Hard_copy_output out(file.stream());
    write_postscript_page(p.orientation_paysage);
  }
  if (const fio::Status st = file.commit(); !st.ok()) {
    hc::opening_error(name, st);
    return;
  }
  // A command run gets no message, log entry or viewer, though failures above are reported in both
  // modes.
  if (command) return;
  hc::message("PostScript " + name + " file has been created", "Tavimore message:");
  if (p.log_file) {
    write_log_file(" ");
    write_log_file(" > Save current plot as a PostScript file: " + name);
  }
  // Comes after the commit, so the viewer finds the finished file.
  launch_appli("PS");
}

}  // namespace tvm
