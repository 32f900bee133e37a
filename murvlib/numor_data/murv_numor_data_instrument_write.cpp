// The current instrument and orientation written out: as an instrument definition file that
// the reader takes back, or as an information listing.
#include <string>

#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/format.h"

namespace murv {
using namespace numor_detail;

namespace {

// Efficiency rows are written only for detectors up to this many pixels a side.
constexpr int32_t max_written_alpha_pixels = 512;

// Writes the current instrument and orientation as formatted text to the caller's stream and
// changes neither. Write_Current_Instrm picks one of two paths, a definition file or a listing,
// and the order in which a path calls its block writers is the order of the output. The
// wavelength, UB and its inverse are read from the global Current_Orient, while the rest comes
// from the instrument passed down, so both globals must describe the same setup. Both paths test
// is_laue() to choose which wavelength lines appear.
const std::string dash_rule = " " + std::string(75, '-');

// The detector type without a kind word already in it, so that the written line holds one.
std::string det_type_text(const Instrument_Def& ins) {
  // The position counts from 1, and 0 means the word is absent. For "flat ipsd 2" it is 6, so the
  // first five characters are kept and trimmed to "flat". Without the cut, the DET_TYPE line,
  // which adds " ipsd " and the number itself, would hold the word twice.
  const std::size_t at = fio::index(ins.Det_Type.view(), "ipsd");
  return at == 0 ? ins.Det_Type.trim() : trimmed(ins.Det_Type.view().substr(0, at - 1));
}

void write_file_header(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(2a)", "INFO ", ins.Info);
  fio::write(out, "(2a)", "NAME ", ins.Name);
  fio::write(out, "(a,i3,2a)", "GEOM ", ins.Geom_Code, "  ", ins.Geom);
  fio::write(out, "(2a)", "BLFR ", ins.Bl_Frame);
  fio::write(out, "(2a)", "DIST_UNITS ", ins.Dist_Units);
  fio::write(out, "(2a)", "ANGL_UNITS ", ins.Angl_Units);
  fio::write(out, "(3a,i3)", "DET_TYPE ", det_type_text(ins), " ipsd ", ins.Ipsd);
  fio::write(out, "(a,f8.3)", "DIST_DET ", ins.Dist_Det);
  if (ins.is_laue()) {
    fio::write(out, "(a,f8.3)", "LAMBDA_MIN: ", ins.Wave_Min);
    fio::write(out, "(a,f8.3)", "LAMBDA_MAX: ", ins.Wave_Max);
  }
  // The two sizes come before the two pixel counts. The efficiency rows at the end of the file
  // follow these same counts, one value per horizontal pixel.
  fio::write(out, "(a,2f8.3,2i5)", "DIM_XY ", ins.Horiz_Size, ins.Vert_Size, ins.Horiz_Pixels, ins.Vert_Pixels);
  fio::write(out, "(a,2f8.4)", "GAPS_DET ", ins.Anode_Gap, ins.Cathode_Gap);
}

// WAVE, the Laue wavelength limits after it (WAVE sets both limits when read), the UB rows
// and the setting matrix column by column.
void write_file_orientation(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(a,f8.5)", "WAVE ", Current_Orient.wave);
  if (ins.is_laue()) {
    fio::write(out, "(a,2f8.3)", "WAVE_LIMITS ", ins.Wave_Min, ins.Wave_Max);
  } else {
    // The keyword stands alone on its line and the three matrix rows follow, so element (1,2) is
    // the second number of the first row. A Laue file has no such block.
    fio::write(out, "(a)", "UBMAT");
    for (int i = 1; i <= 3; ++i)
      fio::write(out, "(3f12.7)", Current_Orient.ub(i, 1), Current_Orient.ub(i, 2), Current_Orient.ub(i, 3));
  }
  // The three vectors fill the nine fields one after the other, E1 first, with one decimal kept.
  fio::write(out, "(a,9f6.1)", "SETTING ", ins.E1, ins.E2, ins.E3);
}

// Names and offsets count from 0 but the limits table counts from 1, so motor j pairs names[j - 1]
// with limits(j, 1) and limits(j, 2). The loop stops at the smaller of n and N to stay inside the
// arrays: n = 20 with N = 15 gives fifteen rows, and n of 0 or less gives none.
template <std::size_t N>
void write_motor_lines(std::ostream& out, int32_t n, const std::array<fio::FStr<12>, N>& names,
                       const fio::Array<float, 2>& limits, const std::array<float, N>& offsets) {
  for (int32_t j = 1; j <= std::min<int32_t>(n, int32_t(N)); ++j)
    fio::write(out, "(6x,a,2f8.2,f10.4)", names[std::size_t(j - 1)], limits(j, 1), limits(j, 2),
               offsets[std::size_t(j - 1)]);
}

void write_file_motors(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(a,i4)", "NUM_ANG  ", ins.Num_Ang);
  fio::write(out, "(a,i4)", "NUM_DISP ", ins.Num_Disp);
  // This keyword is written even when there are no angular motors, unlike DISP_LIMITS, which needs
  // at least one displacement motor.
  fio::write(out, "(a)", "ANG_LIMITS");
  write_motor_lines(out, ins.Num_Ang, ins.Ang_Names, ins.Ang_Limits, ins.Ang_Offsets);
  if (ins.Num_Disp > 0) {
    fio::write(out, "(a)", "DISP_LIMITS");
    write_motor_lines(out, ins.Num_Disp, ins.Disp_Names, ins.Disp_Limits, ins.Disp_Offsets);
  }
  fio::write(out, "(a,3f10.4)", "DET_OFF ", ins.Det_Offsets);
}

// One line per vertical pixel; an efficiency array that does not cover the detector is not
// written (the reader then takes ones).
void write_file_alphas(std::ostream& out, const Instrument_Def& ins) {
  const int32_t h = ins.Horiz_Pixels, v = ins.Vert_Pixels;
  if (ins.is_laue() || h > max_written_alpha_pixels || v > max_written_alpha_pixels) return;
  // Sizes below 1 must be turned away before the row format and the row buffer are built from h,
  // since a negative h would turn into a huge vector length.
  if (h < 1 || v < 1 || !ins.alphas_cover(h, v)) return;
  fio::write(out, "(a)", "DET_ALPHAS");
  // The repeat count is the detector width: 64 pixels give "(64f8.4)", which keeps a whole
  // detector row on one line of 512 characters.
  const std::string row_format = "(" + std::to_string(h) + "f8.4)";
  std::vector<float> row(std::size_t(h), 0.0f);
  for (int32_t r = 1; r <= v; ++r) {
    for (int32_t x = 1; x <= h; ++x) row[std::size_t(x - 1)] = ins.alpha_vh(r, x);
    fio::write(out, row_format, row);
  }
}

void write_instrument_file(std::ostream& out, const Instrument_Def& ins) {
  write_file_header(out, ins);
  write_file_orientation(out, ins);
  write_file_motors(out, ins);
  write_file_alphas(out, ins);
}

void write_listing_header(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(a)", dash_rule);
  fio::write(out, "(a)", " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  fio::write(out, "(a)", dash_rule);
  fio::write(out, "(a)", " ");
  fio::write(out, "(2a)", "        INFO: ", ins.Info);
  fio::write(out, "(2a)", "        NAME: ", ins.Name);
  fio::write(out, "(2a)", "        GEOM: ", ins.Geom);
  fio::write(out, "(2a)", "    BL_FRAME: ", ins.Bl_Frame);
  fio::write(out, "(2a)", "  DIST_UNITS: ", ins.Dist_Units);
  fio::write(out, "(2a)", "  ANGL_UNITS: ", ins.Angl_Units);
  fio::write(out, "(2a)", "    DET_TYPE: ", ins.Det_Type);
}

void write_listing_detector(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(a,f8.3,1x,a)", "  DIST_SDETR: ", ins.Dist_Det, ins.Dist_Units);
  if (ins.is_laue()) {
    fio::write(out, "(a,f8.3,a)", "  LAMBDA_MIN: ", ins.Wave_Min, " Angstroms");
    fio::write(out, "(a,f8.3,a)", "  LAMBDA_MAX: ", ins.Wave_Max, " Angstroms");
  }
  fio::write(out, "(a,f8.3,1x,a)", "  HORIZ_SIZE: ", ins.Horiz_Size, ins.Dist_Units);
  fio::write(out, "(a,f8.3,1x,a)", "   VERT_SIZE: ", ins.Vert_Size, ins.Dist_Units);
  fio::write(out, "(a,f8.3,1x,a)", "   ANODE_GAP: ", ins.Anode_Gap, ins.Dist_Units);
  fio::write(out, "(a,f8.3,1x,a)", " CATHODE_GAP: ", ins.Cathode_Gap, ins.Dist_Units);
  fio::write(out, "(a,i5)", "  HORIZ_PXEL: ", ins.Horiz_Pixels);
  fio::write(out, "(a,i5)", "   VERT_PXEL: ", ins.Vert_Pixels);
}

// With no motors the count and title are left out too, not just the rows. The count line shows n
// as it stands, while the rows stop at N, the length of the name and offset arrays.
template <std::size_t N>
void write_listing_motors(std::ostream& out, int32_t n, std::string_view count_label, std::string_view title,
                          const std::array<fio::FStr<12>, N>& names, const fio::Array<float, 2>& limits,
                          const std::array<float, N>& offsets) {
  if (n <= 0) return;
  fio::write(out, "(a,i5)", count_label, n);
  fio::write(out, "(a)", title);
  for (int32_t j = 1; j <= std::min<int32_t>(n, int32_t(N)); ++j)
    fio::write(out, "(9x,a,3f9.3)", names[std::size_t(j - 1)], limits(j, 1), limits(j, 2),
               offsets[std::size_t(j - 1)]);
}

void write_listing_orientation(std::ostream& out, const Instrument_Def& ins) {
  fio::write(out, "(a,3f8.2)", "  DET_OFFSET: ", ins.Det_Offsets);
  fio::write(out, "(a,3f8.3)", "   e1_COMPNT: ", ins.E1);
  fio::write(out, "(a,3f8.3)", "   e2_COMPNT: ", ins.E2);
  fio::write(out, "(a,3f8.3)", "   e3_COMPNT: ", ins.E3);
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", "       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  fio::write(out, "(a)", dash_rule);
  fio::write(out, "(a)", " ");
  // The inverse is printed as stored beside UB and is not worked out here, so code that changes ub
  // must also refresh ub_inv or the two halves of a row will disagree.
  const Orientation_Def& o = Current_Orient;
  for (int i = 1; i <= 3; ++i)
    fio::write(out, "(2x,3f11.6,8x,3f11.5)", o.ub(i, 1), o.ub(i, 2), o.ub(i, 3), o.ub_inv(i, 1), o.ub_inv(i, 2),
               o.ub_inv(i, 3));
  fio::write(out, "(a)", " ");
  if (!ins.is_laue()) fio::write(out, "(a,f8.4,a)", "  WAVELENGTH:", o.wave, " angstroms");
}

void write_instrument_listing(std::ostream& out, const Instrument_Def& ins) {
  write_listing_header(out, ins);
  write_listing_detector(out, ins);
  write_listing_motors(out, ins.Num_Ang, "  NUMBER_ANG: ",
                       "  Names of Angular Motors, Limits (Min-Max) and Offsets:   ", ins.Ang_Names, ins.Ang_Limits,
                       ins.Ang_Offsets);
  write_listing_motors(out, ins.Num_Disp, "  NUMBER_DISP: ",
                       "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ", ins.Disp_Names,
                       ins.Disp_Limits, ins.Disp_Offsets);
  write_listing_orientation(out, ins);
}

}  // namespace

// The layout depends on whether file_form holds a value, not on which value it holds: true and
// false both give the definition file, and an empty optional gives the listing.
void Write_Current_Instrm(std::ostream& out, std::optional<bool> file_form) {
  if (file_form)
    write_instrument_file(out, Current_Instrument);
  else
    write_instrument_listing(out, Current_Instrument);
}

}  // namespace murv
