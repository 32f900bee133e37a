// The profile-intensity file reader: the header counts, then each point's line and its lines
// of contributions, eight to a line after 24 skipped columns.
#include "refinement/control_file/kv_spr_file.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"
#include "runtime/registered_record.h"

namespace kv {

namespace {

constexpr const char* Contribution_Format = "(24x,8f12.4)";

std::string open_failure(const std::string& path) { return " Error reading the profile intensity file: " + path; }

// The file ended, or a line could not be read, at the line that follows the last one read.
void short_file(const std::string& path, const fio::LineReader& in) {
  const std::string where =
      " => The profile intensity file ends or cannot be read at its line: " + fio::edit_i(int32_t(in.line_number()) + 1, 6);
  pcr_error({open_failure(path), where});
}

// A value of the line just read that is not a finite number ("NaN", "Infinity", 1e40 beyond
// single precision): no cost can be computed from it.
void not_finite(const std::string& path, const fio::LineReader& in) {
  pcr_error({open_failure(path), " => The profile intensity file holds a value that is not a finite number at its line: " +
                                     fio::edit_i(int32_t(in.line_number()), 6)});
}

bool finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Lines 1 to 4: the counts from line 2; Num_Ref takes the reflection count when it is 0.
bool read_header(fio::LineReader& in, const std::string& path, int32_t& npoi) {
  std::string rec;
  int32_t neff = 0;
  if (!in.next(rec) || !in.next(rec) || !fio::read_list(rec, npoi, neff).ok()) {
    short_file(path, in);
    return false;
  }
  if (npoi > dims().MaxPOINT) {
    pcr_limit_error("points of the profile intensity file " + path, dims().MaxPOINT);
    return false;
  }
  spr().Spr_Neff = neff;
  if (runc().Num_Ref == 0) runc().Num_Ref = neff;
  if (!in.next(rec) || !in.next(rec)) {
    short_file(path, in);
    return false;
  }
  return true;
}

// The values of a point line that were read; those after a failing one keep their values.
struct PointLine {
  int32_t N = 0, i = 0, NRef1 = 0, NRef2 = 0;
  float yobs = 0, sigma2 = 0, ycal = 0, backg = 0, x = 0;
};

// One point: its line, its record, its contributions. False on an error (record set) or at
// the point that ends the reading (stop set).
bool read_point(fio::LineReader& in, const std::string& path, PointLine& v, Spr_Point& p, bool& stop) {
  std::string rec;
  if (!in.next(rec)) {
    short_file(path, in);
    return false;
  }
  (void)fio::read_list(rec, v.N, v.i, v.NRef1, v.NRef2, v.yobs, v.sigma2, v.ycal, v.backg, v.x);
  if (!finite({v.yobs, v.sigma2, v.ycal, v.backg, v.x})) {
    not_finite(path, in);
    return false;
  }
  if (v.NRef2 > runc().Num_Ref) {
    stop = true;
    return false;
  }
  const int64_t n = int64_t(v.NRef2) - v.NRef1 + 1;
  if (n > dims().MaxREFLX) {
    pcr_limit_error("contributions of a point of the profile intensity file " + path, dims().MaxREFLX);
    return false;
  }
  const int32_t R = dims().MaxREFLX;
  p = Spr_Point{v.yobs, v.ycal, v.backg, v.sigma2, v.x, int32_t(std::max<int64_t>(n, 0)),
                std::max(R - v.NRef2 + 1, 1), std::max(R - v.NRef1 + 1, 1), {}};
  p.contrib.assign(std::size_t(p.n), 0.0f);
  if (p.n == 0) return true;
  fio::InTargets t;
  for (float& c : p.contrib) t << c;
  if (!fio::read_items(in, Contribution_Format, t).ok()) {
    short_file(path, in);
    return false;
  }
  if (!std::all_of(p.contrib.begin(), p.contrib.end(), [](float c) { return std::isfinite(c); })) {
    not_finite(path, in);
    return false;
  }
  return true;
}

}  // namespace

const fio::Registered_Record<SprState> spr_record{"kv::spr", fio::State_Scope::Run};

SprState& spr() { return spr_record(); }

std::string spr_file_path(std::string_view name) {
  std::string path(fio::trim_view(name));
  const std::size_t slash = path.find_last_of('/');
  const std::string_view base = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  if (base.find('.') == std::string_view::npos) path += ".spr";
  return path;
}

void Read_Spr_File(int32_t n) {
  const std::string path = spr_file_path(pat(n).Spr_File_Name.view());
  fio::LineReader in;
  if (!in.open(path)) {
    pcr_error({open_failure(path)});
    return;
  }
  SprState& s = spr();
  s.Spr_Points.clear();
  s.Spr_Npoi = s.Spr_Neff = 0;
  s.Spr_Sum_Yobs = s.Spr_Mean_Sigma2 = 0;
  int32_t npoi = 0;
  if (!read_header(in, path, npoi)) return;
  s.Spr_Points.resize(std::size_t(std::max(npoi, 0)));
  PointLine v;
  float sum_sigma2 = 0;
  int32_t kept = 0;
  for (Spr_Point& p : s.Spr_Points) {
    bool stop = false;
    if (!read_point(in, path, v, p, stop)) {
      if (!stop) return;
      break;
    }
    ++kept;
    sum_sigma2 += p.sigma2;
    s.Spr_Sum_Yobs += p.yobs;
  }
  s.Spr_Points.resize(std::size_t(kept));
  s.Spr_Npoi = kept;
  s.Spr_Mean_Sigma2 = kept > 0 ? sum_sigma2 / float(kept) : 0.0f;
}

}  // namespace kv
