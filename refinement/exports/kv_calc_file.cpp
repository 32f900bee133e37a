// The calculated pattern of a data file in sequential mode (.calc): the final YC, background
// included, over the pattern's output range 2Th1/TOF1 .. 2Th2/TOF2.
#include <algorithm>
#include <span>
#include <string>

#include "murvlib/murv_math_general.h"
#include "refinement/exports/kv_plot_detail.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// The edit descriptor of the intensities for the pattern's largest intensity.
const char* calc_descriptor(float v) {
  if (v < 100.0f) return "f7.4";
  if (v < 1000.0f) return "f7.3";
  if (v < 10000.0f) return "f7.2";
  if (v < 100000.0f) return "f7.1";
  return "f9.0";
}

// The point of x on a constant-step pattern: trunc((x - Thmin) / Step + 1.05).
int32_t step_index(float x, const Pattern_Controls& c) {
  return plot_detail::trunc_int(double((x - c.Thmin) / c.Step + 1.05f));
}

}  // namespace

void Write_Calc_File(std::ostream& out, int32_t p, float v) {
  const Pattern_Controls& c = pat(p);
  const Refinement_Arrays& a = arrays();
  const int32_t npts = std::max(data().NPTS(p), 0);
  const std::string code(front().File_Code(p).trimmed());
  const std::string title = "! TITLE: " + plot_detail::title_text();

  if (data().CONST_STEP(p) == 1) {
    fio::write(out, "(a)", "! Calculated Pattern for " + code);
    fio::write(out, "(a)", title);
    fio::write(out, "(3f15.6,a,f10.3)", c.Range_Low, c.Step, c.Range_High, "   TSAMP ", data().Tsample(p));
    // The range is held inside the pattern's points.
    const int32_t i1 = std::max(step_index(c.Range_Low, c), 1);
    const int32_t i2 = std::min(step_index(c.Range_High, c), npts);
    fio::OutItems items;
    for (int32_t i = i1; i <= i2; ++i) fio::add_item(items, a.YC(i, p));
    fio::write_items(out, fio::format("(8(" + std::string(calc_descriptor(v)) + ",1x))"), items);
    return;
  }
  fio::write(out, "(a)", "XYDATA");
  fio::write(out, "(a)", "! Calculated pattern for data  file: " + code);
  fio::write(out, "(a)", "! Calculated pattern using PCR file: " + std::string(front().Job_Code()));
  fio::write(out, "(a)", "! Step size is not constant");
  fio::write(out, "(a)", title);
  fio::write(out, "(a,f10.3)", "TEMP  ", data().Tsample(p));
  if (npts == 0) return;
  const std::span<const float> x(&a.TXV(1, p), std::size_t(npts));
  const int32_t i1 = murv::locate_r(x, npts, c.Range_Low), i2 = murv::locate_r(x, npts, c.Range_High);
  for (int32_t i = i1; i <= i2; ++i) fio::write(out, "(2f14.4)", a.TXV(i, p), a.YC(i, p));
}

void Write_Calc_File(int32_t p, float v) {
  // Named after the data file, beside it.
  fio::Unit* u = plot_detail::open_replace(std::string(front().File_Code(p).trimmed()) + ".calc");
  if (u == nullptr) return;
  Write_Calc_File(u->out(), p, v);
  plot_detail::close(u);
}

}  // namespace kv
