// The dimension file korvalin.dim as the toolbar edits it: the four array sizes between "="
// and "!" of the first four lines and the window fraction after "=" of the first later line
// holding "shorten". The file is edited in place: only the value slices change, every other
// character and line comes back as read (trailing blanks removed).
#include <cstdio>
#include <fstream>

#include "runtime/files.h"
#include "runtime/input_file.h"
#include "runtime/list.h"
#include "toolbar/tkv.h"

namespace tkv {

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// The first line from the fifth on that holds "shorten", or -1.
int32_t shorten_line(const std::vector<std::string>& lines) {
  for (size_t i = 4; i < lines.size(); ++i)
    if (lines[i].find("shorten") != std::string::npos) return static_cast<int32_t>(i);
  return -1;
}

int32_t* size_slot(Dimension_Values& v, int32_t i) {
  int32_t* slots[] = {&v.max_point, &v.max_reflx, &v.max_param, &v.max_overl};
  return slots[i];
}

}  // namespace

std::vector<std::string> default_dimension_lines() {
  return {"MaxPOINT  = 50000     ! Maximum number of data points per pattern",
          "MaxREFLX  = 20000     ! Maximum number of reflections",
          "MaxPARAM  =   300     ! Maximum number of free parameters",
          "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point",
          "shorten   =  0.7      ! Control the size of the window corresponding to the wkv2k program"};
}

Dimension_File read_dimension_file(const std::string& path) {
  Dimension_File f;
  fio::InputFile in(path);
  std::string line;
  while (in && std::getline(in, line)) f.lines.push_back(rtrim(line));
  if (f.lines.size() < 4) {
    f.lines = default_dimension_lines();
    return f;
  }
  Dimension_Values defaults;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string& l = f.lines[i];
    const size_t eq = l.find('='), bang = l.find('!');
    int32_t value = *size_slot(defaults, i);
    int32_t read = 0;
    if (eq != std::string::npos && bang != std::string::npos && bang > eq &&
        fio::read_list(std::string_view(l).substr(eq + 1, bang - eq - 1), read).ok())
      value = read;
    *size_slot(f.values, i) = value;
  }
  const int32_t s = shorten_line(f.lines);
  if (s >= 0) {
    const std::string& l = f.lines[s];
    const size_t eq = l.find('=');
    double read = 0;
    if (eq != std::string::npos && fio::read_list(std::string_view(l).substr(eq + 1), read).ok()) f.values.shorten = read;
  }
  return f;
}

std::optional<std::vector<std::string>> dimension_lines(const Dimension_File& file, const Dimension_Values& v,
                                                        std::string& error) {
  std::vector<std::string> lines = file.lines;
  Dimension_Values values = v;
  for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(lines.size()); ++i) {
    std::string& l = lines[i];
    const int32_t value = *size_slot(values, i);
    const size_t eq = l.find('='), bang = l.find('!');
    char field[16];
    std::snprintf(field, sizeof field, "%7d", value);
    // The slice runs from just after "=" to two before "!"; the seven-character field must
    // fit in it and the value in the field.
    if (eq == std::string::npos || bang == std::string::npos || bang < eq + 9 || std::string(field).size() > 7) {
      error = "Line " + std::to_string(i + 1) + " of the dimension file cannot hold the value " +
              std::to_string(value) + ": \"" + l + "\"";
      return std::nullopt;
    }
    l.replace(eq + 1, bang - eq - 2, std::string(field) + std::string(bang - eq - 9, ' '));
  }
  const int32_t s = shorten_line(lines);
  if (s >= 0) {
    std::string& l = lines[s];
    const size_t eq = l.find('=');
    if (eq != std::string::npos) {
      char field[64];
      std::snprintf(field, sizeof field, "%6.3f", values.shorten);
      if (std::string(field).size() > 6) {
        error = "Line " + std::to_string(s + 1) + " of the dimension file cannot hold the value " + field + ": \"" +
                l + "\"";
        return std::nullopt;
      }
      if (l.size() < eq + 9) l.resize(eq + 9, ' ');
      l.replace(eq + 2, 7, std::string(field) + " ");
    }
  }
  for (std::string& l : lines) l = rtrim(l);
  return lines;
}

void Edit_Dimensions_File() {
  const std::string& path = environment().dim_file;
  const Dimension_File file = read_dimension_file(path);
  Dimension_Values values = file.values;
  if (!ui().dimensions_dialog || !ui().dimensions_dialog(values)) return;
  std::string error;
  const auto lines = dimension_lines(file, values, error);
  if (!lines) {
    if (ui().error_box) ui().error_box("Error Message", error + " in " + path);
    return;
  }
  fio::AtomicFile out(path);
  for (const std::string& l : *lines) out.stream() << l << '\n';
  const fio::Status st = out.is_open() ? out.commit() : out.status();
  if (!st.ok() && ui().error_box)
    ui().error_box("Error Message", "The dimension file " + path + " could not be written: " + fio::failure_reason(st));
}

}  // namespace tkv
