// What the sequential readers and the run share: file names in the data folder, names matched
// without regard to case, whole-file writes, 256-character lines and fixed-column fields.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "classic_plot/sequential/sequential.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm::seq {

namespace fs = std::filesystem;
namespace it = kit::items;

namespace {
std::string lower(std::string s) {
  it::lower_case(s);
  return s;
}
}  // namespace

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::optional<std::string> existing_case_blind(const std::string& path) {
  if (file_exists(path)) return path;
  const fs::path p(path);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string wanted = lower(p.filename().string());
  std::error_code ec;
  for (fs::directory_iterator d(dir, ec), end; !ec && d != end; d.increment(ec)) {
    if (!d->is_regular_file(ec)) continue;
    if (lower(d->path().filename().string()) == wanted)
      return p.has_parent_path() ? (dir / d->path().filename()).string() : d->path().filename().string();
  }
  return std::nullopt;
}

fio::Status write_whole_file(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  return fio::write_file_atomic(path, text, true);
}

Seq_lines::Seq_lines(const std::string& path) : name_(path) {
  errno = 0;
  in_.open(path, std::ios::binary);
  if (!in_.is_open()) failure_ = std::strerror(errno ? errno : EIO);
}

bool Seq_lines::next(std::string& line) {
  if (back_) {
    line = std::move(*back_);
    back_.reset();
    ++number_;
    return true;
  }
  if (!in_.is_open() || !std::getline(in_, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++number_;  // the line whole: a data file named on it is never cut
  return true;
}

std::string left_adjusted(const std::string& line) { return fio::adjustl(line); }

bool begins_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string columns(const std::string& line, std::size_t a, std::size_t b) {
  std::string out(b - a + 1, ' ');
  for (std::size_t i = a; i <= b && i <= line.size(); ++i) out[i - a] = line[i - 1];
  return out;
}

bool fixed_integer(const std::string& field, int32_t& v) {
  const std::string t = fio::trim(fio::adjustl(field));
  if (t.empty()) {
    v = 0;
    return true;
  }
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i >= t.size()) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  v = static_cast<int32_t>(std::stol(t));
  return true;
}

bool fixed_real(const std::string& field, float& v) {
  const std::string t = fio::trim(fio::adjustl(field));
  if (t.empty()) {
    v = 0;
    return true;
  }
  if (t.find_first_of(" ,/") != std::string::npos) return false;
  return fio::read_list(t, v).ok();
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

bool data_file_count(Seq_lines& in, int32_t& n) {
  std::string line;
  if (!in.next(line) || !in.next(line)) return false;
  if (line.find("Number of data files:") == std::string::npos) return false;
  const std::size_t colon = line.find(':');
  int32_t v = 0;
  if (!fio::read_list(line.substr(colon + 1), v).ok()) return false;
  n = v;
  return true;
}

std::string hkl_label(int32_t h, int32_t k, int32_t l, std::optional<int32_t> ivk) {
  if (ivk) return fio::line("(a,4i4,a)", "(", h, k, l, *ivk, ")");
  return fio::line("(a,3i4,a)", "(", h, k, l, ")");
}

void message(const std::string& text, const std::string& title) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(text, title);
}

}  // namespace tvm::seq

namespace tvm::seq {

void ensure_sigma_arrays() {
  Tavimore_params& p = tavimore_params();
  if (p.sigma_arrays && p.sigY.allocated() && p.sigY.extent(2) >= p.MaxCourbes && p.sigma.allocated() &&
      p.raw_sigma.allocated())
    return;
  p.sigma_arrays = true;
  for (auto* a : {&p.sigma, &p.raw_sigma})
    if (a->allocated()) a->deallocate();
  if (p.sigY.allocated()) p.sigY.deallocate();
  p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
  p.sigY.fill(0.0f);
  p.sigma.allocate_extents({p.MaxCourbes});
  p.raw_sigma.allocate_extents({p.MaxCourbes});
  for (int32_t i = 1; i <= p.MaxCourbes; ++i) p.sigma(i) = p.raw_sigma(i) = false;
}

bool seq_curve_header(Seq_lines& in, const std::string& file, int32_t& n) {
  Tavimore_params& p = tavimore_params();
  if (!in.is_open()) {
    message("The file " + file + " cannot be opened (" + in.failure() + ")");
    return false;
  }
  if (!data_file_count(in, n)) return false;
  if (n <= 0) {
    message("Number of data files = 0 !", "Tavimore");
    return false;
  }
  if (n > p.MaxPoints) {
    message("The file " + file + " holds " + std::to_string(n) + " data files: only the first " +
            std::to_string(p.MaxPoints) + " are read");
    n = p.MaxPoints;
  }
  return true;
}

void reflection_list_dialog(const std::string& code, const std::vector<std::string>& captions,
                            const std::vector<std::string>& modes) {
  Tavimore_params& p = tavimore_params();
  it::DialogItems items;
  it::DialogItem list = it::item(it::item_kind::list, "", 10, 10, 100, 80);
  for (int32_t i = 1; i <= p.KVSEQ.nb_ref; ++i) list.list.push_back(p.H_ref(i).hkl.trim());
  list.number = p.KVSEQ.selected_hkl == 0 ? 1 : p.KVSEQ.selected_hkl;
  list.font = it::select_font("Courier New", 9);
  items.push_back(list);
  int32_t y = 100;
  for (std::size_t k = 0; k < captions.size(); ++k, y += 15) {
    it::DialogItem radio = it::item(it::item_kind::radio, captions[k], 10, y);
    if (k == 0) radio.number = 1;
    items.push_back(radio);
  }
  items.push_back(it::item(it::item_kind::text, "X legend:", 10, y, 150));
  it::DialogItem legend = it::item(it::item_kind::edit, "", 60, y, 80, 10);
  legend.text = p.legend_X.text.trim();
  items.push_back(legend);
  items.push_back(it::item(it::item_kind::ok, "OK", 20, y + 25));
  items.push_back(it::item(it::item_kind::cancel, "Cancel", 70, y + 25));
  const std::string title = code.empty() || code[0] == '?'
                                ? "Select reflexion to plot:"
                                : "Select reflexion to plot for phase #" + std::string(1, code.size() > 1 ? code[1] : ' ') + ": ";
  const int32_t r = it::dialog_box(items, title, {}, false, p.dialog_box_font);
  if (r != it::item_kind::ok) {
    p.click_on_ok = false;
    return;
  }
  p.KVSEQ.selected_hkl = std::clamp(items[0].number, 1, std::max(p.KVSEQ.nb_ref, 1));
  // The quantity of the button chosen; the first when none reads as chosen.
  std::size_t chosen = 0;
  for (std::size_t k = 1; k < captions.size(); ++k)
    if (items[k + 1].number) chosen = k;
  p.KVSEQ.mode = modes[chosen];
  p.legend_X.text = fio::trim(items[captions.size() + 2].text);
  p.click_on_ok = true;
}

void finish_reflection_curve() {
  Tavimore_params& p = tavimore_params();
  if (!p.click_on_ok || !p.Lecture_ok) {
    p.Npat -= 1;
    return;
  }
  redraw_plot();
  modification_menus();
  if (!p.hkl_buttons) modif_toolbar("hkl");
}

}  // namespace tvm::seq
