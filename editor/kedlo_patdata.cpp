// The profile-data dialog (300) of one pattern: the data file and its format (page 304), the
// radiation and wavelengths (page 303), and the peak shape, scattering variable and range
// (page 109).
#include <cmath>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_pattern_tables.h"
#include "editor/kedlo_state.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"

namespace kedlo {

namespace res = kit::res;
using namespace dlg;

namespace {

// Field numbers act on whichever dialog was selected last, so res::select_dialog must name the
// right page before its fields are read, written or enabled.
constexpr int32_t Profile_Data = 300, File_Page = 304, Radiation_Page = 303, Shape_Page = 109;
constexpr int32_t Anode_List = 1207, Shape_List = 1107;
const char* const Browse_Title = "Korvalin Input Files";

// The first of ".dat", ".csv" and ".xrdml" that a file of the job code has, blank for none.
std::string probed_extension() {
  const std::string code = job_code();
  // The order decides when several files exist: a job with both a .dat and an .xrdml file gets
  // ".dat".
  for (const char* e : {".dat", ".csv", ".xrdml"})
    if (kit::os::file_exists(code + e)) return e;
  return "";
}

// Angles are limited to 360, while time-of-flight and energy values need the wide limit.
// Shape_Page must be the selected dialog.
void range_fields(bool angles) {
  for (int32_t f : {1165, 1166, 1167, 1168, 1169}) res::put_real_range(f, 0.0, angles ? 360.0 : 1e16);
}

void wavelength_fields(bool on) { enable_all({1159, 1160, 1161, Anode_List}, on); }

// The ratio is shown without its sign: a stored -0.5 appears as 0.5000, and OK stores an absolute
// value too.
void show_wavelengths(const kv::Pattern_Controls& p) {
  res::put_real(1159, p.Lambda_Pair(1), "f9.6");
  res::put_real(1160, p.Lambda_Pair(2), "f9.6");
  res::put_real(1161, std::fabs(p.Lambda_Weight(2)), "f8.4");
}

// Each flag tells whether its group has a selection, from the stored code or from the user. While
// a flag is false, OK leaves that code of the model alone, so a code without a control survives
// the dialog.
struct Choices {
  bool ins = false, job = false, uni = false, npr = false;
};

}  // namespace

// Only the first wavelength is compared. 1.54056 is 0.00003 from the Cu value and gives entry 4,
// whatever the second wavelength is; 1.5400 is 0.00059 away and gives 1.
int32_t anode_option(float lambda1) {
  for (const Anode& a : Anodes)
    if (std::fabs(a.lambda1 - lambda1) <= 0.0001f) return a.option;
  return 1;
}

namespace {

// The three pages filled from pattern c; the data-file name as shown (an unchanged name keeps
// the stored name and extension).
std::string fill_profile_data(int32_t c, const std::string& probed, Choices& chosen) {
  kv::Pattern_Controls& p = kv::pat(c);
  const kv::Run_Controls& r = kv::runc();
  kv::Front_State& f = kv::front();
  // Data file and format.
  res::select_dialog(File_Page);
  // With Old_Format_Flag the name is derived, not stored: job code "abc" shows "abc.dat" if that
  // file exists, or plain "abc" if none of the three does.
  const std::string shown_name = r.Old_Format_Flag ? job_code() + probed
                                                   : std::string(f.File_Code(c).trimmed()) +
                                                         std::string(f.Data_File_Ext(c).trimmed());
  res::put_text(1099, shown_name);
  // A result of 0 means that the table has no radio for the code; the code 0 itself has one, 1145.
  if (const int32_t radio = table_radio(Ins_Radios, p.Ins)) {
    res::put_radio(radio);
    chosen.ins = true;
  }

  // Radiation.
  res::select_dialog(Radiation_Page);
  res::put_real_range(1159, 0, 50);
  res::put_real_range(1160, 0, 50);
  res::put_real_range(1161, 0, 10);
  if (const int32_t radio = table_radio(Job_Radios, p.Job)) {
    res::put_radio(radio);
    chosen.job = true;
  }
  // store_profile_data applies the same condition before it reads these fields, which stay
  // unfilled when it fails. Keep the two in step.
  const bool wavelengths = r.Cry == 0 && p.Uni == 0;
  if (wavelengths) {
    show_wavelengths(p);
    res::put_option(Anode_List, anode_option(p.Lambda_Pair(1)));
  } else {
    wavelength_fields(false);
  }

  // Peak shape and range.
  res::select_dialog(Shape_Page);
  range_fields(p.Uni == 0);
  if (p.Uni == 0) {
    res::put_radio(1162);
    res::put_real(1169, p.PSD, "f8.3");
  } else if (p.Uni == 1 || p.Uni == 2) {
    res::put_radio(p.Uni == 1 ? 1163 : 1164);
    res::put_text(1098, p.Uni == 1 ? "TOF_min:" : "E_min:");
    res::put_text(1130, p.Uni == 1 ? "TOF_max:" : "E_max:");
    enable(1169, false);
  } else {
    enable(1169, false);  // a scattering variable without a radio (Laue): no angle
  }
  // With Uni 3, for example, no radio is set and the flag stays false, so OK keeps the 3 unless
  // the user picks a radio.
  chosen.uni = p.Uni >= 0 && p.Uni <= 2;
  res::put_real(1165, p.Thmin, "f11.4");
  res::put_real(1166, p.Thmax, "f11.4");
  res::put_real(1167, p.Step, "f11.4");
  // The enabled state of 1168 also carries this decision to OK, where Wdt is read and stored only
  // if the field is enabled.
  if (r.Cry == 0) res::put_real(1168, p.Wdt, "f8.4");
  else enable(1168, false);
  enable_all({1286, 1288}, false);
  if (const int32_t option = table_option(Peak_Shapes, p.Npr)) {
    res::put_option(Shape_List, option);
    chosen.npr = true;
  }
  // Npr 8 is entry 5 of the shape list, which is the number profile_data_changed tests for the
  // same two radios.
  if (p.Npr == 8) {
    enable_all({1286, 1288}, true);
    res::put_radio(kit::os::file_exists(job_code() + ".shp") ? 1286 : 1288);
  }

  return shown_name;
}

// A field change of one of the pages: the choices made, the anode's wavelengths, and the fields
// that follow the scattering variable and the peak shape.
void profile_data_changed(const kit::Message& m, const kv::Pattern_Controls& p, Choices& chosen) {
  const kv::Run_Controls& r = kv::runc();
  const int32_t id = m.value1;
  // With a null result pointer table_value only tests membership, so changes of other fields on
  // the page do not count as a choice.
  if (m.win == File_Page && table_value(Ins_Radios, id, nullptr)) chosen.ins = true;
  if (m.win == Radiation_Page && table_value(Job_Radios, id, nullptr)) chosen.job = true;
  if (m.win == Radiation_Page && id == Anode_List) {
    res::select_dialog(Radiation_Page);
    const int32_t option = res::get_option(Anode_List);
    // The index works because Anodes starts at entry 2 and runs without gaps: entry 4 is
    // Anodes[2], Cu. Reordering that table would break it.
    if (option >= 2 && option <= 8) {
      const Anode& a = Anodes[option - 2];
      res::put_real(1159, a.lambda1, "f9.6");
      res::put_real(1160, a.lambda2, "f9.6");
      res::put_real(1161, 0.5, "f8.4");
    } else {
      // Entry 1 brings back the wavelengths stored in the pattern, replacing whatever the fields
      // held.
      show_wavelengths(p);
    }
  }
  if (m.win == Shape_Page && (id == 1162 || id == 1163 || id == 1164)) {
    chosen.uni = true;
    res::select_dialog(Shape_Page);
    res::put_text(1098, id == 1162 ? "Theta_min:" : id == 1163 ? "TOF_min:" : "E_min:");
    res::put_text(1130, id == 1162 ? "Theta_max:" : id == 1163 ? "TOF_max:" : "E_max:");
    enable(1169, id == 1162);
    // Only a blank angle is filled from the model, so a value typed earlier survives switching
    // between the radios.
    if (id == 1162 && fio::strip(res::get_text(1169)).empty()) res::put_real(1169, p.PSD, "f8.3");
    range_fields(id == 1162);
    // The wavelengths sit on another page, so the selection has to move before they are switched.
    // The caller selects dialog 300 again afterwards.
    res::select_dialog(Radiation_Page);
    wavelength_fields(id == 1162 && r.Cry == 0);
  }
  if (m.win == Shape_Page && id == Shape_List) {
    chosen.npr = true;
    res::select_dialog(Shape_Page);
    enable_all({1286, 1288}, res::get_option(Shape_List) == 5);
  }
}

// OK: every field is read first; a field that does not read keeps the dialog open and the model
// as it was (false). Otherwise pattern c takes the pages' values (true).
bool store_profile_data(int32_t c, const std::string& shown_name, const Choices& chosen) {
  kv::Pattern_Controls& p = kv::pat(c);
  const kv::Run_Controls& r = kv::runc();
  kv::Front_State& f = kv::front();
  // One Reader serves all fields, so its report further down judges them together. Nothing may be
  // written to p before that test, or a refused OK would leave the pattern half changed.
  Reader rd;
  res::select_dialog(Radiation_Page);
  const bool take_wavelengths = r.Cry == 0 && p.Uni == 0;
  float l1 = 0, l2 = 0, ratio = 0;
  if (take_wavelengths) {
    l1 = rd.real(1159, "Lambda1", p.Lambda_Pair(1), "f9.6");
    l2 = rd.real(1160, "Lambda2", p.Lambda_Pair(2), "f9.6");
    ratio = rd.real(1161, "I2/I1", std::fabs(p.Lambda_Weight(2)), "f8.4");
  }
  // The group is named by its first radio, and the result is the number of the selected one.
  const int32_t job_radio = res::get_radio(1153);
  res::select_dialog(Shape_Page);
  const int32_t uni_radio = res::get_radio(1162);
  // The angle counts only for radio 1162 with its field enabled; otherwise the stored PSD stands
  // in and the field is not read.
  const float psd = uni_radio == 1162 && is_enabled(1169) ? rd.real(1169, "Incident beam angle", p.PSD, "f8.3") : p.PSD;
  const float thmin = rd.real(1165, "Theta_min:", p.Thmin, "f11.4"), thmax = rd.real(1166, "Theta_max:", p.Thmax, "f11.4"),
              step = rd.real(1167, "Step:", p.Step, "f11.4");
  // Remembered here because is_enabled needs Shape_Page selected, and File_Page is the selected
  // dialog by the time Wdt is stored.
  const bool take_wdt = is_enabled(1168);
  const float wdt = take_wdt ? rd.real(1168, "Range of calculation of a single reflection", p.Wdt, "f8.4") : p.Wdt;
  const int32_t shape = res::get_option(Shape_List);
  res::select_dialog(File_Page);
  const std::string name = fio::strip(res::get_text(1099));
  const int32_t ins_radio = res::get_radio(1100);
  if (!rd.report() || !name_fits_a_control_line(name, "data file")) {
    res::select_dialog(Profile_Data);
    return false;
  }
  // A dot of a directory name is no extension.
  const std::size_t slash = name.find_last_of("/\\");
  // The last dot splits the name: "a.b.dat" gives "a.b" and ".dat". In "run.1/scan" the dot
  // precedes the slash, so the whole name becomes the file code and the stored extension stays.
  const std::size_t dot = name.find_last_of('.');
  if (name == fio::strip(shown_name)) {
    // The name as shown: the stored name and extension stay.
  } else if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    f.File_Code(c) = name.substr(0, dot);
    f.Data_File_Ext(c) = name.substr(dot);
  } else {
    f.File_Code(c) = name;
  }
  int32_t v = 0;
  // The flag is tested first, so a group without a selection never reaches the table; an unknown
  // radio leaves the code as it was too.
  if (chosen.ins && table_value(Ins_Radios, ins_radio, &v)) p.Ins = v;
  if (chosen.job && table_value(Job_Radios, job_radio, &v)) p.Job = v;
  if (take_wavelengths) {
    p.Lambda_Pair(1) = l1;
    p.Lambda_Pair(2) = l2;
    p.Lambda_Weight(2) = std::fabs(ratio);
  }
  if (chosen.uni) {
    if (uni_radio == 1162) {
      p.Uni = 0;
      p.PSD = psd;
    } else {
      // Anything but 1163 counts as 1164 here, which holds because chosen.uni is set only when one
      // of the three radios has been selected.
      p.Uni = uni_radio == 1163 ? 1 : 2;
    }
  }
  p.Thmin = thmin;
  p.Thmax = thmax;
  p.Step = step;
  if (take_wdt) p.Wdt = wdt;
  // List entries count from 1 and follow the table's order: entry 5 reads Peak_Shapes[4], which is
  // Npr 8. The range test keeps a missing selection from indexing outside the table.
  if (chosen.npr && shape >= 1 && shape <= 14) p.Npr = Peak_Shapes[shape - 1].value;
  mark_edited();
  return true;
}

}  // namespace

void Dialog_PatDataFile(int32_t c) {
  const kv::Pattern_Controls& p = kv::pat(c);
  res::load_dialog(Profile_Data);
  res::put_dialog_title("Profile Data Information: " + pattern_word(c));
  const std::string probed = probed_extension();
  // Lives as long as the dialog: filled with the pages, updated by each field change and read at
  // OK.
  Choices chosen;
  const std::string shown_name = fill_profile_data(c, probed, chosen);

  res::select_dialog(Profile_Data);
  start_dialog(Profile_Data);
  while (true) {
    const kit::Message m = res::wait_message();
    // A change is taken only when both values name the same field; value1 then serves as the field
    // number.
    if (m.kind == kit::MsgKind::FieldChanged && m.value1 == m.value2) {
      profile_data_changed(m, p, chosen);
      res::select_dialog(Profile_Data);
    } else if (is_button(m, 1105)) {
      std::string name;
      // A picked name without a dot gets the probed extension: "scan" becomes "scan.dat" when the
      // job has a .dat file.
      res::select_file(kit::qt::file_flags::must_exist, "Name of Profile Data|*.dat;*.csv;*.xrdml|", Browse_Title,
                       name);
      if (res::exit_button() != 1) name.clear();
      else if (name.find('.') == std::string::npos) name += probed;
      res::select_dialog(File_Page);
      res::put_text(1099, name);
      res::select_dialog(Profile_Data);
    } else if (is_button(m, 9)) {
      help("dialog_patdatafile.htm");
    } else if (is_button(m, 1)) {
      if (store_profile_data(c, shown_name, chosen)) break;
      // Skips the closing test below, so a refused OK cannot end the loop.
      continue;
    }
    if (dialog_closed(Profile_Data, m)) break;
  }
  finish_dialog(Profile_Data);
}

}  // namespace kedlo
