// New wavelength and UB matrix written into an existing instrument file: the file is checked
// first, copied byte for byte into name + ".bak", and replaced whole with its WAVE value and
// the three rows after UBMAT rewritten; every other line is kept as it was.
#include <cmath>

#include "murvlib/murv_math_3d.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace murv {
using namespace numor_detail;

namespace {

// One line of the file with its line end, as it stands in the bytes.
struct File_Line {
  std::string text;
  std::string end;
};

std::vector<File_Line> split_lines(const std::string& content) {
  std::vector<File_Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t nl = content.find('\n', pos);
    const std::size_t stop = nl == std::string::npos ? content.size() : nl;
    std::size_t text_end = stop;
    if (text_end > pos && content[text_end - 1] == '\r') --text_end;
    lines.push_back({content.substr(pos, text_end - pos),
                     content.substr(text_end, (nl == std::string::npos ? stop : stop + 1) - text_end)});
    pos = nl == std::string::npos ? content.size() : nl + 1;
  }
  return lines;
}

// Where the WAVE value starts (0-based, just after the keyword's blank) and the UBMAT line
// (0-based); -1 when not met. The scan stops once both are met.
struct Update_Targets {
  long wave_line = -1;
  std::size_t wave_value_at = 0;
  long ub_line = -1;
};

Update_Targets find_targets(const std::vector<File_Line>& lines) {
  Update_Targets t;
  for (std::size_t k = 0; k < lines.size() && (t.wave_line < 0 || t.ub_line < 0); ++k) {
    const std::string& s = lines[k].text;
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos || s[first] == '!' || s[first] == '#') continue;
    const std::size_t blank = s.find(' ', first);
    const std::string key = upper(s.substr(first, blank == std::string::npos ? std::string::npos : blank - first));
    if (key == "WAVE") {
      t.wave_line = long(k);
      t.wave_value_at = blank == std::string::npos ? s.size() + 1 : blank + 1;
    } else if (key == "UBMAT") {
      t.ub_line = long(k);
    }
  }
  return t;
}

// The checks made before anything is written; false with the module error set.
bool check_update(const std::string& name, const std::vector<File_Line>& lines, const Update_Targets& t,
                  const fio::Mat3f& ub) {
  if (t.wave_line < 0) {
    fail("Error updating the file: " + name + " => no WAVE line found!");
  } else if (t.ub_line < 0) {
    fail("Error updating the file: " + name + " => no UBMAT line found!");
  } else if (std::size_t(t.ub_line) + 3 >= lines.size()) {
    fail("Error updating the file: " + name + " => fewer than three lines after UBMAT!");
  } else if (std::fabs(determ_a_r(Current_Instrument.setting() * ub)) < 1.0e-5f) {
    fail("Singular UB or Setting Matrix");
  } else {
    return true;
  }
  return false;
}

void rewrite_lines(std::vector<File_Line>& lines, const Update_Targets& t, const fio::Mat3f& ub, float wave) {
  std::string& w = lines[std::size_t(t.wave_line)].text;
  const std::string head = t.wave_value_at <= w.size() ? w.substr(0, t.wave_value_at) : w + " ";
  w = head + fio::line("(f10.5)", wave);
  for (int i = 1; i <= 3; ++i)
    lines[std::size_t(t.ub_line + i)].text = fio::line("(3f12.7)", ub(i, 1), ub(i, 2), ub(i, 3));
}

std::string joined(const std::vector<File_Line>& lines) {
  std::string s;
  for (const auto& l : lines) s += l.text + l.end;
  return s;
}

}  // namespace

void Update_Current_Instrm(std::string_view file_name, const fio::Mat3f& ub, float wave) {
  numor_error.clear();
  if (!Instrument_Set) {
    fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  const std::string name = trimmed(file_name);
  std::string content;
  if (const fio::Status st = fio::read_file(name, content); !st.ok()) {
    fail("Error opening the file: " + name + " (" + fio::failure_reason(st) + ")");
    return;
  }
  std::vector<File_Line> lines = split_lines(content);
  if (lines.empty()) {
    fail("Error opening the file: " + name + " => ZERO lines found!");
    return;
  }
  const Update_Targets t = find_targets(lines);
  if (!check_update(name, lines, t, ub)) return;
  if (const fio::Status st = fio::write_file_atomic(name + ".bak", content, true); !st.ok()) {
    fail("Error opening the backup file: " + name + ".bak (" + fio::failure_reason(st) + ")");
    return;
  }
  rewrite_lines(lines, t, ub, wave);
  if (const fio::Status st = fio::write_file_atomic(name, joined(lines), true); !st.ok()) {
    fail("Error updating the file: " + name + " (" + fio::failure_reason(st) + ")");
    return;
  }
  const fio::Mat3f setting = Current_Instrument.setting();
  Set_UB_Matrix(wave, ub, &setting);
}

}  // namespace murv
