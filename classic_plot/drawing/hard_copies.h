// The plot's hard copies: the PostScript/EPS page and the HP-GL plotter file, each redrawn
// from the store in its own units (points on a 612 x 792 page, plotter units in a frame
// 1200..6500 high) with its own byte layout, and the BMP bitmap that the screen's painter
// fills. Every file is written whole or not at all (a temporary file renamed into place).
//
// The writers below write one text line each into the file of the export in progress;
// tests give them a stream of their own with Hard_copy_output.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tvm {

// While it lives, the hard-copy writers write into os (the previous stream comes back
// after it).
class Hard_copy_output {
 public:
  explicit Hard_copy_output(std::ostream& os);
  ~Hard_copy_output();
  Hard_copy_output(const Hard_copy_output&) = delete;
  Hard_copy_output& operator=(const Hard_copy_output&) = delete;

 private:
  std::ostream* previous_;
};
// One line into the current hard copy (nothing without one).
void write_hard_copy_line(std::string_view line);

// --- PostScript -----------------------------------------------------------------------
// mode "": the menu's export (save dialog, message, viewer offer); "CMD": a command file's,
// beside the data file with the extension .EPS, without dialog or message on success.
void create_postscript_file(const std::string& mode);
// The nine comment lines; box is the bounding-box text (32 characters).
void debut_fichier_ps(const std::string& box);
// The procedure that re-encodes the Times fonts with the accented letters, and the fonts.
void definition_new_font();
// " x y moveto" and " x y lineto", in points.
void positionnement_ps(float x, float y);
void ligne_ps(float x, float y);
// A colour 0xBBGGRR as the 16-character field "r g b " of fractions.
std::string conversion_tvmcouleur_pscouleur(int32_t colour);
// "/name findfont size*scale scalefont setfont".
void def_font_ps(const std::string& name, float size, float scale);
// The text shown as a PostScript string (trailing blanks dropped, accents, blanks and
// parentheses as octal codes); mode "center" centres it on the current point.
void ecrire_ps(const std::string& text, const std::string& mode);
// The name of a face as a PostScript font: Calibri becomes Arial.
void verif_ps_font(std::string& name);
// Turns the surplus "(" or ")" nearest the end into "{" or "}".
void verif_texte_ps(std::string& text);
// The font line of a kit font (face, size, bold and italic as a PostScript font name).
void user_font_ps(int32_t font);
void trace_cadre_ps();
void ecrire_texte_ps();
// The curves, markers, hidden parts and error bars of the plotted patterns.
void plot_ps();
// A marker of kind 1-8 and half-size s (points) at (pixel_X, pixel_Y); style 1 ends it
// with a move to the point.
void trace_symbole_ps(int32_t kind, float s, int32_t style);
// The filled outline of pattern k closed along the frame's bottom edge.
void gestion_parties_cachees_ps(int32_t k);
void trace_zero_difference_ps();
// The user's horizontal and vertical lines on the page.
void trace_ligne_horizontale_ps();
void trace_ligne_verticale_ps();

// --- HP-GL ----------------------------------------------------------------------------
void create_hpgl_file();
// The frame geometry in plotter units, from the screen frame.
void hpgl_geometry();
void trace_cadre_hp();
void plot_hp();
void trace_symbole_hp(int32_t kind, float size, int32_t style);
void ecrire_texte_hp();
void trace_zero_difference_hp();
void trace_ligne_horizontale_hp();
void trace_ligne_verticale_hp();
void positionnement_hp(float x, float y);
void ligne_hp(float x, float y);
void ecrire_hp(const std::string& text);

// --- BMP ------------------------------------------------------------------------------
// The picture painted into an off-screen bitmap INT(1024 largeur / hauteur) x 768 pixels
// and saved as BMP; mode as for PostScript.
void create_bmp_file(const std::string& mode);
// Width and height of a bitmap, asked in a dialog (nothing calls it).
void bitmap_sizes_dialog_box(int32_t& width, int32_t& height);

}  // namespace tvm
