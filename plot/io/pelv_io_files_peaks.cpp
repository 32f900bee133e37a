// The peak list and the background points of the first profile written for other programs:
// a free-format peak list, the background points, the inputs of the indexing programs
// DICVOL06, ITO15 and TREOR90, and the input of the propagation-vector search hoskarin. Every
// layout asks its parameters (when it has any), a file name and, for an existing file, whether
// to replace it; the file is then replaced whole.
#include <array>
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/clock.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace pelv {

namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

constexpr const char* Cancelled = "Cancelled";
constexpr const char* Peaks_Open_Error = "Unable to write peaks data file!";

const murv::Diffraction_Pattern& first_pattern() { return profile_slots.Profiles(1); }
const Profile_Info& first_info() { return profile_slots.Profiles_Info(1); }

std::string sep() { return startup.Path_Sep.blank() ? std::string("/") : std::string(1, startup.Path_Sep.view()[0]); }

// The first profile's file as the headers name it: its directory, the separator and its name
// (a profile without a directory gives a path that starts with the separator).
std::string data_file_path() {
  return std::string(first_info().file_dir.trimmed()) + sep() + std::string(first_info().file_name.trimmed());
}

// Day/month/year at hour:minute:second, each two wide with a leading blank below 10.
std::string date_text() {
  const fio::DateTime t = fio::local_date_time();
  return fio::trim(fio::line("(i2,'/',i2,'/',i4,' at ',i2,':',i2,':',i2)", t.day, t.month, t.year, t.hour, t.minute,
                             t.second));
}

// The file dialog with the proposed name, then the overwrite question: the trimmed name, or
// "" after either was cancelled or when the name is a loaded file (the refusal in refused).
std::string ask_file_name(const std::string& proposed, const std::string& filter, const std::string& title,
                          std::string& refused) {
  std::string name = proposed;
  res::select_file(kit::qt::file_flags::save, filter, title, name);
  if (res::exit_button() == 0) return {};
  name = fio::trim(name);
  if (name.empty()) return {};
  if (const fio::Status st = check_output_file(name); !st.ok()) {
    refused = st.message;
    return {};
  }
  if (kit::os::file_exists(name) &&
      res::message_box(box::yes_no, box::icon_question, 2, "The file exist,\rDo you want overwrite it?",
                       "Over Write this file?") != box::answer_yes)
    return {};
  return name;
}

// Asks the name and writes the file with write(out): true with the name in message, false with
// "Cancelled", the refusal of a loaded file's name, or open_error followed by the file and the
// reason in message.
bool save_file(const std::string& proposed, const std::string& filter, const std::string& title,
               const char* open_error, const std::function<void(std::ostream&)>& write, std::string& message) {
  std::string refused;
  const std::string name = ask_file_name(proposed, filter, title, refused);
  if (name.empty()) {
    message = refused.empty() ? std::string(Cancelled) : refused;
    return false;
  }
  fio::AtomicFile file(name);
  fio::Status st = file.status();
  if (file.is_open()) {
    write(file.stream());
    st = file.commit();
  }
  if (!st.ok()) {
    // The program's message first, then the file and the system's reason.
    message = std::string(open_error) + "\rThe file " + name + " could not be saved: " + fio::failure_reason(st);
    return false;
  }
  message = name;
  return true;
}

// The first profile's file name with its extension (from the last "." of the file's own name)
// replaced, or appended.
std::string proposed_name(std::string_view extension) {
  std::string name(first_info().file_name.trimmed());
  const std::size_t dot = name_dot(name);
  if (dot != std::string::npos) name.resize(dot);
  return name + std::string(extension);
}

// A dialog's title field as the 30-character title text keeps it, trimmed; blank gives
// the default.
std::string title_field(int32_t field, const char* blank_default = "") {
  std::string t = fio::trim(fio::FStr<30>(res::get_text(field)).view());
  return t.empty() ? std::string(blank_default) : t;
}

float real_field(int32_t field) { return float(res::get_real(field)); }

// ---- Free format ------------------------------------------------------------------------

void write_free_peaks(std::ostream& out) {
  out << "! Data file : " << data_file_path() << '\n'
      << "! Format    : " << first_pattern().instrument.trimmed() << '\n'
      << "! peak_position   peak_intensity    peak_background\n";
  for (const auto& p : calc_lists.sel_peaks) fio::write(out, "(3f15.5)", p[0], p[1], p[2]);
}

// ---- Wavelength presets by peak type -----------------------------------------------------

// The wavelength each dialog proposes for the peak type (single peaks: the first profile's
// lambda1). For cobalt doublets DICVOL06 and TREOR90 take the K-alpha1 line 1.78892 that the
// DICVOL06 file's wave line uses, as they take the K-alpha1 lines of copper and molybdenum;
// ITO15 proposes 1.79278.
enum class Indexing { dicvol, ito, treor };
float preset_wavelength(Indexing program) {
  switch (detection_state.peak_type) {
    case 2: return 1.54060f;
    case 3: return program == Indexing::ito ? 0.71354f : 0.70926f;
    case 4: return program == Indexing::ito ? 1.79278f : 1.78892f;
    default: return first_pattern().lambda1;
  }
}

// ---- DICVOL06 ------------------------------------------------------------------------------

constexpr int32_t Dicvol_Title = 1386, Dicvol_Lines = 1384, Dicvol_Wave = 1373, Dicvol_Nimp = 1379;
constexpr int32_t Dicvol_Zero_Search = 1380, Dicvol_Zero_Refine = 1381, Dicvol_Option = 1593;
// The spacing-data buttons in control order: Theta Bragg, 2-theta angle, d-spacing, Q specified.
constexpr std::array<int32_t, 4> Dicvol_Spacing = {1020, 1021, 1024, 1022};
// Cubic, tetragonal, hexagonal, orthorhombic, monoclinic, triclinic.
constexpr int32_t Dicvol_First_System = 1360;
// Amax, Bmax, Cmax, BEmin, BEmax, VOLmin, VOLmax (1366..1372), then the molecular weight,
// the density and its error (1374..1376), EPS and FOM (1377, 1378).
constexpr std::array<float, 7> Dicvol_Cell_Presets = {25.0f, 25.0f, 25.0f, 90.0f, 125.0f, 0.0f, 2500.0f};

struct Dicvol_Input {
  std::string title;
  int32_t lines = 0, itype = 0;
  std::array<int32_t, 6> systems{};
  std::array<float, 7> cell{};  // as the fields 1366..1372
  float wave = 0, molecular_weight = 0, density = 0, density_error = 0, eps = 0, fom = 0;
  int32_t n_imp = 0, zero_search = 0, zero_refine = 0, option = 0;
};

void preset_dicvol() {
  const murv::Diffraction_Pattern& pat = first_pattern();
  res::put_text(Dicvol_Title, std::string(pat.title.trimmed()));
  res::put_integer(Dicvol_Lines, int32_t(calc_lists.sel_peaks.size()));
  const std::string_view variable = pat.scattering_variable.trimmed();
  if (variable == "2theta") res::put_radio(Dicvol_Spacing[1]);
  if (variable == "TOF") res::put_radio(Dicvol_Spacing[3]);
  for (int32_t k = 0; k < 6; ++k) res::put_check(Dicvol_First_System + k, k < 4);
  for (int32_t k = 0; k < 7; ++k) res::put_real(1366 + k, Dicvol_Cell_Presets[std::size_t(k)]);
  res::put_real(Dicvol_Wave, preset_wavelength(Indexing::dicvol));
  for (int32_t f : {1374, 1375, 1376}) res::put_real(f, 0.0);
  res::put_real(1377, 0.03);
  res::put_real(1378, 10.0);
  res::put_integer(Dicvol_Nimp, 0);
  res::put_check(Dicvol_Zero_Search, false);
  res::put_check(Dicvol_Zero_Refine, true);
  res::put_check(Dicvol_Option, false);
}

Dicvol_Input read_dicvol() {
  Dicvol_Input d;
  d.title = title_field(Dicvol_Title);
  d.lines = res::get_integer(Dicvol_Lines);
  const int32_t chosen = res::get_radio(Dicvol_Spacing[0]);
  for (std::size_t k = 0; k < Dicvol_Spacing.size(); ++k)
    if (Dicvol_Spacing[k] == chosen) d.itype = int32_t(k + 1);
  for (int32_t k = 0; k < 6; ++k) d.systems[std::size_t(k)] = res::get_check(Dicvol_First_System + k) ? 1 : 0;
  for (int32_t k = 0; k < 7; ++k) d.cell[std::size_t(k)] = real_field(1366 + k);
  d.wave = real_field(Dicvol_Wave);
  d.molecular_weight = real_field(1374), d.density = real_field(1375), d.density_error = real_field(1376);
  d.eps = real_field(1377), d.fom = real_field(1378);
  d.n_imp = res::get_integer(Dicvol_Nimp);
  d.zero_search = res::get_check(Dicvol_Zero_Search) ? 1 : 0;
  d.zero_refine = res::get_check(Dicvol_Zero_Refine) ? 1 : 0;
  d.option = res::get_check(Dicvol_Option) ? 1 : 0;
  return d;
}

// The two lines and the ratio of line 5 by peak type.
std::array<float, 3> dicvol_wave_line() {
  switch (detection_state.peak_type) {
    case 2: return {1.54060f, 1.54439f, 0.5f};
    case 3: return {0.70926f, 0.71354f, 0.5f};
    case 4: return {1.78892f, 1.79285f, 0.5f};
    default: return {first_pattern().lambda1, first_pattern().lambda1, 1.0f};
  }
}

void write_dicvol(std::ostream& out, const Dicvol_Input& d) {
  const int32_t npeaks = int32_t(calc_lists.sel_peaks.size());
  const std::array<float, 3> wave = dicvol_wave_line();
  out << "# Input file for WDICVOL06\n"
      << "# created by Tavimore-2006:" << date_text() << '\n'
      << "! DATA FILE: " << first_info().file_name.trimmed() << '\n'
      << "! INSTRM: " << first_pattern().instrument.trimmed() << '\n';
  fio::write(out, "(a,3(1x,f8.5))", "! WAVE: ", wave[0], wave[1], wave[2]);
  out << ' ' << d.title << '\n';
  // N counts the lines the program uses; every peak is listed all the same.
  fio::write(out, "(8(1x,i3),22x,a)", std::min(npeaks, d.lines), d.itype, std::span<const int32_t>(d.systems), "! N,ITYPE,JC,JT,JH,JO,JM,JTR");
  fio::write(out, "(3f6.1,2f9.1,2f6.1,6x,a)", d.cell[0], d.cell[1], d.cell[2], d.cell[5], d.cell[6], d.cell[3],
             d.cell[4], "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX");
  fio::write(out, "(1x,f8.5,3(1x,f8.3),18x,a)", d.wave, d.molecular_weight, d.density, d.density_error,
             "! WAVE,POIMOL,DENS,DELDEN");
  fio::write(out, "(2(1x,f8.3),5i4,16x,a)", d.eps, d.fom, d.n_imp, d.zero_search, d.zero_refine, d.option, 2,
             "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP");
  for (const auto& p : calc_lists.sel_peaks) fio::write(out, "(f14.5,2f16.3)", p[0], p[1], p[2]);
}

bool save_dicvol(std::string& message) {
  res::load_dialog(Dicvol_Dialog);
  preset_dicvol();
  const bool ok = Run_Modal_Dialog(Dicvol_Dialog);
  res::select_dialog(Dicvol_Dialog);
  const Dicvol_Input d = ok ? read_dicvol() : Dicvol_Input{};
  res::unload_dialog();
  if (!ok) {
    message = Cancelled;
    return false;
  }
  return save_file(proposed_name(".dic"), "DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File",
                   Peaks_Open_Error, [&](std::ostream& out) { write_dicvol(out, d); }, message);
}

// ---- ITO15 ---------------------------------------------------------------------------------

constexpr int32_t Ito_Title = 1594, Ito_Wave = 1598, Ito_Zero = 1602;

void write_ito(std::ostream& out, const std::string& title, float wave, float zero) {
  out << title << '\n';
  // A wavelength of (almost) zero asks the program for its own default.
  if (wave < 0.001f) out << "9\n";
  else fio::write(out, "('0','0',1x,'4',3i2,2f5.2,f10.5,i2,'0','0',5i2)", 0, 0, 0, 3.0f, 4.5f, wave, 0, 3, 6, 6, 6, 0);
  fio::write(out, "(4f10.5)", zero, 4.0f, 14.0f, 0.0f);
  for (const auto& p : calc_lists.sel_peaks) fio::write(out, "(f10.5)", p[0]);
  out << "0.0 \nEND\n";
}

bool save_ito(std::string& message) {
  res::load_dialog(Ito_Dialog);
  res::put_text(Ito_Title, std::string(first_pattern().title.trimmed()));
  res::put_real(Ito_Wave, preset_wavelength(Indexing::ito));
  res::put_real(Ito_Zero, 0.0);
  const bool ok = Run_Modal_Dialog(Ito_Dialog);
  res::select_dialog(Ito_Dialog);
  const std::string title = ok ? title_field(Ito_Title, "ITO input parameters") : std::string();
  const float wave = ok ? real_field(Ito_Wave) : 0.0f, zero = ok ? real_field(Ito_Zero) : 0.0f;
  res::unload_dialog();
  if (!ok) {
    message = Cancelled;
    return false;
  }
  return save_file(proposed_name(".ito"), "Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", Peaks_Open_Error,
                   [&](std::ostream& out) { write_ito(out, title, wave, zero); }, message);
}

// ---- TREOR90 -------------------------------------------------------------------------------

constexpr int32_t Treor_Title = 1603, Treor_First_Spacing = 1604, Treor_Two_Theta = 1605, Treor_Cell_Edge = 1607,
                  Treor_Volume = 1608, Treor_Beta = 1609, Treor_Zero = 1610, Treor_Wave = 1611, Treor_Fom = 1613;

struct Treor_Input {
  std::string title;
  int32_t choice = 0;
  float cell_edge = 0, volume = 0, beta = 0, wave = 0, zero = 0, fom = 0;
};

void write_treor(std::ostream& out, const Treor_Input& t) {
  out << t.title << '\n';
  for (const auto& p : calc_lists.sel_peaks) fio::write(out, "(3(2x,f12.5))", p[0], p[1], p[2]);
  out << " \n";
  fio::write(out, "(2x,'CHOICE=',i1,',')", t.choice);
  fio::write(out, "(2x,'WAVE=',f8.5,',')", t.wave);
  if (t.beta > 0.0f) fio::write(out, "(2x,'MONO=',f6.2,',')", t.beta);
  fio::write(out, "(2x,'VOL=',f7.0,',')", t.volume);
  fio::write(out, "(2x,'CEM=',f5.0,',')", t.cell_edge <= 0.001f ? 20.0f : t.cell_edge);
  if (t.fom > 0.001f) fio::write(out, "(2x,'MERIT=',f5.0,',')", t.fom);
  out << "  END*\n";
}

bool save_treor(std::string& message) {
  res::load_dialog(Treor_Dialog);
  res::put_text(Treor_Title, std::string(first_pattern().title.trimmed()));
  res::put_radio(Treor_Two_Theta);
  res::put_real(Treor_Cell_Edge, 20.0);
  res::put_real(Treor_Volume, 1500.0);
  res::put_real(Treor_Beta, 125.0);
  res::put_real(Treor_Wave, preset_wavelength(Indexing::treor));
  res::put_real(Treor_Zero, 0.0);
  res::put_real(Treor_Fom, 10.0);
  const bool ok = Run_Modal_Dialog(Treor_Dialog);
  res::select_dialog(Treor_Dialog);
  Treor_Input t;
  if (ok) {
    t.title = title_field(Treor_Title, "Treor input parameters");
    t.choice = res::get_radio(Treor_First_Spacing) - Treor_First_Spacing + 1;
    t.cell_edge = real_field(Treor_Cell_Edge), t.volume = real_field(Treor_Volume), t.beta = real_field(Treor_Beta);
    t.wave = real_field(Treor_Wave), t.zero = real_field(Treor_Zero), t.fom = real_field(Treor_Fom);
  }
  res::unload_dialog();
  if (!ok) {
    message = Cancelled;
    return false;
  }
  return save_file(proposed_name(".inp"), "Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", Peaks_Open_Error,
                   [&](std::ostream& out) { write_treor(out, t); }, message);
}

// ---- Propagation-vector search ----------------------------------------------------------------

constexpr int32_t Sat_Title = 1565, Sat_Lattice = 1566, Sat_Cell = 1567, Sat_Tolerance = 1568, Sat_Range = 1569,
                  Sat_Points = 1570, Sat_Wave = 1575, Sat_First_Output = 1571, Sat_Special = 1574;

struct Sat_Input {
  std::string title, lattice, cell, tolerance, range, points, wave;
  int32_t output = 1;
  bool special = false;
};

// A text field as an 80-character text, trimmed.
std::string sat_field(int32_t field) { return fio::trim(fio::FStr<80>(res::get_text(field)).view()); }

// The list keyword of the present x-space, "" for a space that has none.
std::string_view list_keyword() {
  const std::string_view space = xspace.PresentXspace.trimmed();
  if (space == "2theta" || space == "----") return "2THETA_LIST  ";
  if (space == "TOF") return "TOF_LIST  ";
  if (space == "d-space") return "D_LIST  ";
  if (space == "q-space") return "Q_LIST  ";
  if (space == "s-space") return "D*_LIST  ";
  return "";
}

void write_sat(std::ostream& out, const Sat_Input& s) {
  static constexpr std::array<const char*, 3> outputs = {"SHORT-OUTPUT", "LONG-OUTPUT", "NO-OUTPUT"};
  const std::string_view variable = first_pattern().scattering_variable.trimmed();
  out << "! Input file for HOSKARIN\n"
      << "! created by Tavimore-2006:" << date_text() << '\n'
      << "! Data file : " << data_file_path() << '\n'
      << "TITLE " << s.title << '\n'
      << "SPGR    " << s.lattice << '\n'
      << "CELL    " << s.cell << '\n';
  if (s.output >= 1 && s.output <= 3) out << outputs[std::size_t(s.output - 1)] << '\n';
  if (s.special) out << "K_COMMENSURATE\n";
  if (variable == "2theta") out << "CWTOL " << s.wave << "  " << s.tolerance << '\n';
  if (variable == "TOF") out << "TOFTOL " << s.wave << "  " << s.tolerance << '\n';
  out << "K_RANGE " << s.range << '\n'
      << "K_DIV   " << s.points << '\n'
      << "! peak_position  peak_intensity  peak_background\n";
  if (const std::string_view key = list_keyword(); !key.empty())
    fio::write(out, "(a,i5)", key, int32_t(calc_lists.sel_peaks.size()));
  for (const auto& p : calc_lists.sel_peaks) fio::write(out, "(3f15.5)", p[0], p[1], p[2]);
}

bool save_sat(std::string& message) {
  const Sat_Presets pre = Sat_Title_Presets(first_pattern().title.view());
  const std::string_view variable = first_pattern().scattering_variable.trimmed();
  res::load_dialog(Hoskarin_Dialog);
  res::put_text(Sat_Title, pre.title);
  res::put_text(Sat_Lattice, pre.lattice);
  res::put_text(Sat_Cell, pre.cell);
  res::put_text(Sat_Tolerance, variable == "2theta" ? "  0.300 " : variable == "TOF" ? " 2000.00 " : "");
  res::put_text(Sat_Range, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
  res::put_text(Sat_Points, "      100         100         100 ");
  res::put_text(Sat_Wave, fio::trim(fio::adjustl(fio::line("(f14.5)", first_pattern().lambda1))));
  const bool ok = Run_Modal_Dialog(Hoskarin_Dialog);
  res::select_dialog(Hoskarin_Dialog);
  Sat_Input s;
  if (ok) {
    s.title = sat_field(Sat_Title), s.lattice = sat_field(Sat_Lattice), s.cell = sat_field(Sat_Cell);
    s.tolerance = sat_field(Sat_Tolerance), s.range = sat_field(Sat_Range), s.points = sat_field(Sat_Points);
    s.wave = sat_field(Sat_Wave);
    s.output = res::get_radio(Sat_First_Output) - Sat_First_Output + 1;
    s.special = res::get_check(Sat_Special);
  }
  res::unload_dialog();
  if (!ok) {
    message = Cancelled;
    return false;
  }
  return save_file("hoskarin.sat", "hoskarin data file (*.sat)|*.sat|", "Save Satellites Data File",
                   "Unable to write Satellites data file!", [&](std::ostream& out) { write_sat(out, s); }, message);
}

}  // namespace

Sat_Presets Sat_Title_Presets(std::string_view title_in) {
  const std::string title = fio::trim(title_in);
  const std::size_t cell = title.find("CELL:"), spgr = title.find("SPGR:");
  constexpr std::size_t npos = std::string::npos;
  Sat_Presets p;
  p.title = cell == npos ? title : title.substr(0, cell);
  p.lattice = spgr == npos ? " P" : title.substr(spgr + 5);
  if (cell == npos) p.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  else if (spgr == npos) p.cell = std::string(title_in.substr(std::min(title_in.size(), cell + 5), 60));
  else if (spgr > cell) p.cell = title.substr(cell + 5, spgr - cell - 5);
  // "SPGR:" before "CELL:" leaves no cell text: the lattice text holds the cell part then.
  return p;
}

void Save_Peaks_File(std::string_view format, bool& error, std::string& message, std::string* file_name) {
  error = true;
  if (file_name) *file_name = " ";
  if (calc_lists.sel_peaks.empty()) {
    message = "No peaks has been selected";
    return;
  }
  const std::string_view word = fio::trim_view(format);
  bool saved = false;
  if (word == "FreeFormat")
    saved = save_file("peak.aps", "Peaks data file (*.*)|*.*|", "Save Peaks Data File", Peaks_Open_Error,
                      write_free_peaks, message);
  else if (word == "DicvolFormat")
    saved = save_dicvol(message);
  else if (word == "ItoFormat")
    saved = save_ito(message);
  else if (word == "TreorFormat")
    saved = save_treor(message);
  else if (word == "hoskarinFormat")
    saved = save_sat(message);
  else {
    message = "File format unknow!";
    return;
  }
  if (!saved) return;
  error = false;
  if (file_name) *file_name = message;
}

void Write_BGR_File(bool& error, std::string& message) {
  error = true;
  if (calc_lists.bkg_points.empty()) {
    message = "No background points has been selected";
    return;
  }
  auto write = [](std::ostream& out) {
    out << "! Data file : " << data_file_path() << '\n'
        << "! Format    : " << first_pattern().instrument.trimmed() << '\n'
        << "! Position      Background_value\n";
    for (const auto& p : calc_lists.bkg_points) fio::write(out, "(2f15.5)", p[0], p[1]);
  };
  if (save_file("background.bgr", "Background points data file (*.bgr)|*.bgr|", "Save Background Points Data File",
                "Unable to write background points data file!", write, message))
    error = false;
}

}  // namespace pelv
