// The detection dialogs: the search's parameters confirmed in dialog 148 (peaks, satellites,
// peaks to fit) or 149 (background points), the search run over the plotted window of the
// profile in slot 1, and what it found copied into the calculation lists.
#include <algorithm>
#include <string>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/detection/pelv_detection.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace pelv {

namespace res = kit::res;

namespace {

// Dialog 148 uses all four of these fields, dialog 149 only the background threshold and the
// iterations.
constexpr int32_t Field_Peak_Threshold = 1356, Field_Shoulder_Threshold = 1357, Field_Bkg_Threshold = 1358,
                  Field_Iterations = 1359;
// The buttons have consecutive ids, so peak type t is button 1020 + t - 1: type 1 is 1020 and type
// 4 is 1023.
constexpr int32_t Radio_Single = 1020;  // then the copper, molybdenum and cobalt doublets

const char* const Max_Peaks_Message = "Maximum number of peaks reached!";
const char* const Max_Points_Message = "Max num. points for background";
const char* const Max_Fit_Message = "The maximum number of peaks to fit was reached!";

// A real field read back into value; false, with the message, when its text is no number.
bool read_real(int32_t field, const char* name, float& value, std::string& message) {
  // The error state belongs to the read just made, so it is tested before any other toolkit call.
  // On failure value keeps what it held.
  const double v = res::get_real(field);
  if (res::last_error() != res::no_error) {
    message = std::string("Wrong value for ") + name;
    return false;
  }
  value = float(v);
  return true;
}

// Dialog 148 shown with the present parameters; on OK every value is read back and stored
// together. False (with the message) after Cancel or an unreadable field.
bool confirm_peak_parameters(std::string& message) {
  Detection_State& d = detection_state;
  res::load_dialog(Peak_Detection_Dialog_Id);
  res::put_real(Field_Peak_Threshold, d.peak_threshold);
  res::put_real(Field_Shoulder_Threshold, d.shoulder_threshold);
  res::put_real(Field_Bkg_Threshold, d.bkg_threshold);
  res::put_integer(Field_Iterations, d.smooth_iterations);
  // A stored type of 3 selects button 1022; any type outside 2 to 4 falls back to the single
  // wavelength.
  res::put_radio(Radio_Single + (d.peak_type >= 2 && d.peak_type <= 4 ? d.peak_type - 1 : 0));
  const bool ok = Run_Modal_Dialog(Peak_Detection_Dialog_Id);
  // The dialog is selected again after the modal run so that the reads below address its fields.
  res::select_dialog(Peak_Detection_Dialog_Id);
  // The fields are read into a copy, so an unreadable one leaves detection_state exactly as it
  // was, even when earlier fields were read without error.
  Detection_State edited = d;
  bool read = ok;
  if (ok) {
    // The && chain stops at the first unreadable field, so the message names that field and no
    // later one overwrites it.
    read = read_real(Field_Peak_Threshold, "peak_threshold", edited.peak_threshold, message) &&
           read_real(Field_Shoulder_Threshold, "shoulder_threshold", edited.shoulder_threshold, message) &&
           read_real(Field_Bkg_Threshold, "bkg_threshold", edited.bkg_threshold, message);
    edited.smooth_iterations = res::get_integer(Field_Iterations);
    // The inverse of the put_radio above: button 1021 gives type 2.
    edited.peak_type = res::get_radio(Radio_Single) - Radio_Single + 1;
  } else {
    message = "Cancelled";
  }
  // Every field has been read by now, and the dialog is unloaded on all paths, after Cancel and
  // after a bad field too.
  res::unload_dialog();
  if (read) d = edited;
  return read;
}

// Works like confirm_peak_parameters, but for the two values of dialog 149; the peak thresholds
// and the peak type stay untouched.
bool confirm_background_parameters(std::string& message) {
  Detection_State& d = detection_state;
  res::load_dialog(Background_Detection_Dialog_Id);
  res::put_real(Field_Bkg_Threshold, d.bkg_threshold);
  res::put_integer(Field_Iterations, d.smooth_iterations);
  const bool ok = Run_Modal_Dialog(Background_Detection_Dialog_Id);
  res::select_dialog(Background_Detection_Dialog_Id);
  float threshold = d.bkg_threshold;
  bool read = ok;
  if (ok) read = read_real(Field_Bkg_Threshold, "bkg_threshold", threshold, message);
  else message = "Cancelled";
  // Read before the dialog is unloaded, but stored below only when the threshold was readable too.
  const int32_t iterations = ok ? res::get_integer(Field_Iterations) : d.smooth_iterations;
  res::unload_dialog();
  if (read) {
    d.bkg_threshold = threshold;
    d.smooth_iterations = iterations;
  }
  return read;
}

// The wavelengths of the constant-wavelength fit for the chosen peak type.
void preset_fit_wavelengths() {
  // These values stand for a peak type outside 1 to 4: two equal wavelengths with ratio 1.
  float l1 = 1.5406f, l2 = 1.5406f, ratio = 1.0f;
  switch (detection_state.peak_type) {
    // A single wavelength comes from the profile itself and is used for both lines; the ratio
    // stays 1.
    case 1: l1 = l2 = profile_slots.Profiles(1).lambda1; break;
    // The doublets need no value from the profile: both wavelengths are fixed and the second line
    // has the ratio 0.5.
    case 2: l1 = 1.5406f, l2 = 1.54439f, ratio = 0.5f; break;
    case 3: l1 = 0.70926f, l2 = 0.71354f, ratio = 0.5f; break;
    case 4: l1 = 1.78892f, l2 = 1.79285f, ratio = 0.5f; break;
    default: break;
  }
  fit_state.lambda1 = l1, fit_state.lambda2 = l2, fit_state.ratio = ratio;
}

// The peak dialogs after their parameters: the search, then sel_peaks replaced.
void peak_search_into_list(const char* mode, bool& status, std::string& message) {
  Peak_Search_Result result;
  Detect_Peaks_Background(profile_slots.Profiles(1), graphics_state.PlotXmin, graphics_state.PlotXmax, mode, result);
  // The search reports failure through detection_state, not by a return value. Both early returns
  // leave status true, as peak_dialog set it, and the old sel_peaks in place.
  if (detection_state.detect_error) {
    message = std::string(detection_state.detect_message.trimmed());
    return;
  }
  // The limit is tested before the list is resized, so an oversized result changes nothing.
  if (result.count > Max_Sel_Peaks) {
    message = Max_Peaks_Message;
    return;
  }
  // The former peaks are replaced, not extended; a search that finds nothing empties the list and
  // still counts as a success. The result's arrays count from 1, the list from 0.
  calc_lists.sel_peaks.resize(std::size_t(result.count));
  for (int32_t i = 1; i <= result.count; ++i)
    calc_lists.sel_peaks[std::size_t(i - 1)] = {result.positions(i), result.values(i), result.backgrounds(i)};
  status = false;
  result.release();
}

// The status is true for failure: it starts true and becomes false only after the list has been
// filled. The wavelengths are preset before the search, so they stay changed even when the search
// then fails.
void peak_dialog(const char* mode, bool wavelengths, bool& status, std::string& message) {
  status = true;
  message.clear();
  if (!confirm_peak_parameters(message)) return;
  if (wavelengths) preset_fit_wavelengths();
  peak_search_into_list(mode, status, message);
}

// Only the text is lower-cased, so word must be given in lower case.
bool is_word(std::string_view text, const char* word) { return murv::l_case(fio::trim(text)) == word; }

}  // namespace

void Peak_Detection_Dialog(bool& status, std::string& message) { peak_dialog(" ", true, status, message); }

// Satellites go into the same sel_peaks list as the peaks, but the wavelengths of the fit are not
// preset.
void Satellite_Detection_Dialog(bool& status, std::string& message) {
  peak_dialog("satellites", false, status, message);
}

// Keeps the status convention of peak_dialog: true until bkg_points has been filled, with message
// empty only when there is nothing to report.
void Background_Detection_Dialog(bool& status, std::string& message) {
  status = true;
  message.clear();
  if (!confirm_background_parameters(message)) return;
  Peak_Search_Result result;
  Detect_Peaks_Background(profile_slots.Profiles(1), graphics_state.PlotXmin, graphics_state.PlotXmax, "background",
                          result);
  if (detection_state.detect_error) {
    message = std::string(detection_state.detect_message.trimmed());
    return;
  }
  if (result.count > Max_Bkg_Points) {
    message = Max_Points_Message;
    return;
  }
  // Replaces the whole list, here with position and value only; a background point has no third
  // column.
  calc_lists.bkg_points.resize(std::size_t(result.count));
  for (int32_t i = 1; i <= result.count; ++i)
    calc_lists.bkg_points[std::size_t(i - 1)] = {result.positions(i), result.values(i)};
  status = false;
  result.release();
}

namespace {

// An end of the fit's background line at x on the profile of slot 1.
Fit_Range_Point range_end(float x) {
  const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  float y = 0.0f;
  // With an empty profile there is nothing to look up and the end lies at y = 0. Either way the
  // point is marked as selected, so later clicks in Select_Fitting_Point go straight to adding and
  // deleting peaks.
  if (p.npts >= 1) y = p.y(murv::locate_r(p.x.flat(), p.npts, x));
  return {x, y, true};
}

}  // namespace

void Fit_Peak_Detection() {
  // The background line follows the plotted window even when the dialog is cancelled.
  fit_state.bck_line(1) = range_end(graphics_state.PlotXmin);
  fit_state.bck_line(2) = range_end(graphics_state.PlotXmax);
  bool status = true;
  std::string message;
  peak_dialog(" ", true, status, message);
  if (status) {
    // Cancel is recognised by the exact text set in confirm_peak_parameters; if one is changed,
    // the other must follow, or Cancel would raise an error box.
    if (message != "Cancelled") murv::Show_Error_Box(message);
    return;
  }
  std::vector<std::array<float, 3>>& sel = calc_lists.sel_peaks;
  if (int32_t(sel.size()) > Max_Fit_Peaks) {
    murv::Show_Info_Box(Max_Fit_Message);
    // Because sel is a reference, this shortens the shared list of selected peaks itself; the
    // first Max_Fit_Peaks entries are kept.
    sel.resize(std::size_t(Max_Fit_Peaks));
  }
  // Without peaks the fit keeps its former peaks and their count.
  if (sel.empty()) return;
  const murv::Diffraction_Pattern& pat = profile_slots.Profiles(1);
  const bool two_theta = is_word(pat.scattering_variable.trimmed(), "2theta");
  const bool tof = is_word(pat.scattering_variable.trimmed(), "tof");
  for (int32_t i = 1; i <= int32_t(sel.size()); ++i) {
    const auto& [pos, inten, bgr] = sel[std::size_t(i - 1)];
    Fit_Peak& f = fit_state.fit_peaks(i);
    f.pos = pos, f.inten = inten, f.picked = true;
    if (two_theta) {
      // The start values follow from the half width. With pos 30, inten 110, bgr 10 and w 0.2,
      // shape3 is 0.2, shape1 is 29.9 and shape2, halfway between background and top, is 60.
      const float w = murv::Peak_Half_Width(pat, pos, inten, bgr);
      f.shape3 = w;
      f.shape1 = pos - w / 2.0f;
      f.shape2 = (inten - bgr) / 2.0f + bgr;
      f.width_known = true;
    } else if (tof) {
      // No half width is worked out for time of flight, so the shape values are cleared and the
      // width is marked as unknown.
      f.shape1 = f.shape2 = f.shape3 = 0.0f;
      f.width_known = false;
    }
  }
  // The count is set once all slots are filled, so it covers slots 1 to n of this detection only.
  fit_state.n_fit_peaks = int32_t(sel.size());
}

}  // namespace pelv
