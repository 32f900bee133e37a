// The profile of a pattern in the main listing: a table of four points a line, 240 points a
// page, and a character plot with the observed ("0+0"), calculated ("-") and difference
// ("*") curves on 120 columns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Page = 240, Rows = 60;

std::string_view heading(int32_t uni) {
  if (uni == 1) return "T.O.F.   YOBS    YCALC VARIANCE ";
  if (uni == 2) return "Energy   YOBS    YCALC VARIANCE ";
  return "2THETA   YOBS    YCALC VARIANCE ";
}

// Truncation toward zero of a value that may lie beyond the integer range: such a value
// lands at the plot's edge anyway, so it is held at the range's ends.
int32_t truncated(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

void Write_Prf_Columns(std::ostream& out, int32_t p) {
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p), uni = pat(p).Uni;
  const bool wide_x = uni == 1 || uni == 2;
  const std::string h(heading(uni));
  const std::string x_field = wide_x ? "f7.0" : "f7.3";
  const int32_t pages = npts / Page, rem = npts % Page;

  // The full pages in one statement: the format's reversion starts each page with its
  // heading; with no full page only the heading and a line with one blank are written.
  fio::OutItems items;
  items.reserve(std::size_t(pages) * Page * 4);
  auto add_point = [&](int32_t i) {
    fio::add_item(items, a.TXV(i, p));
    fio::add_item(items, a.Y(i, p));
    fio::add_item(items, a.YC(i, p));
    fio::add_item(items, a.VAR(i, p));
  };
  for (int32_t g = 0; g < pages; ++g)
    for (int32_t r = 1; r <= Rows; ++r)
      for (int32_t k = 0; k < 4; ++k) add_point(g * Page + r + Rows * k);
  fio::write_items(out, fio::format("(1('1 ',4('" + h + "'),/,60(4(' '," + x_field + ",3F8.0),/)))"), items);

  if (rem == 0) return;
  fio::write(out, "(/,'1 ',4('" + h + "'))");
  const fio::Format& row_fmt = fio::format("(4(1X," + x_field + ",3F8.0))");
  const int32_t m = rem / Rows, q = rem % Rows, p0 = Page * pages;
  for (int32_t r = 1; r <= Rows; ++r) {
    items.clear();
    const int32_t groups = r <= q ? m + 1 : m;
    for (int32_t k = 0; k < groups; ++k) add_point(p0 + r + Rows * k);
    fio::write_items(out, row_fmt, items);
  }
}

void Line_Printer_Plot(std::ostream& out, int32_t p, int32_t& scale_y, int32_t& scale_d) {
  if (scale_y == 0) scale_y = 50;
  if (scale_d == 0) scale_d = 50;
  const int32_t ay = scale_y, bd = scale_d;
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);

  fio::OutItems items;
  fio::add_item(items, runc().Pcr_Title);
  for (int32_t k = 1; k <= 12; ++k) fio::add_item(items, int32_t(int64_t(10) * k * ay));
  fio::write_items(out, fio::format("('1',30X,A,/,/,1X,12I10)"), items);
  items.clear();
  for (int32_t k = -5; k <= 6; ++k) fio::add_item(items, int32_t(int64_t(10) * k * bd));
  fio::write_items(out, fio::format("(' ',12I10)"), items);

  const fio::Format& plain = fio::format("(1X,120A1)");
  const fio::Format& with_x = fio::format("(1X,113A1,F6.2,A1)");
  std::string line(120, ' ');
  auto at = [&](int32_t pos) -> char& { return line[std::size_t(pos - 1)]; };
  auto column = [](int32_t v, int32_t scale, int32_t offset) {
    return int32_t(std::clamp<int64_t>(int64_t(v) / scale + offset, 2, 120));
  };
  for (int32_t i = 1; i <= npts; ++i) {
    line.assign(120, ' ');
    at(1) = at(61) = at(120) = '.';
    const float y = a.Y(i, p), yc = a.YC(i, p);
    const int32_t po = column(truncated(y), ay, 2);
    at(po - 1) = '0';
    at(po) = '+';
    if (po <= 119) at(po + 1) = '0';
    at(column(truncated(yc), ay, 2)) = '-';
    at(column(truncated(y - yc), bd, 61)) = '*';
    items.clear();
    if ((i - 1) % 10 == 0) {
      for (int32_t k = 0; k < 113; ++k) fio::add_item(items, std::string_view(line).substr(std::size_t(k), 1));
      fio::add_item(items, a.TXV(i, p));
      fio::add_item(items, std::string_view(line).substr(119, 1));
      fio::write_items(out, with_x, items);
    } else {
      for (int32_t k = 0; k < 120; ++k) fio::add_item(items, std::string_view(line).substr(std::size_t(k), 1));
      fio::write_items(out, plain, items);
    }
  }
}

void Write_Prf_Columns(int32_t p) {
  if (fio::Unit* u = run_unit(Unit_Listing)) Write_Prf_Columns(u->out(), p);
}

void Line_Printer_Plot(int32_t p, int32_t& scale_y, int32_t& scale_d) {
  if (fio::Unit* u = run_unit(Unit_Listing)) Line_Printer_Plot(u->out(), p, scale_y, scale_d);
}

}  // namespace kv
