// The format table of the observed-pattern reader: which reader each Ins code runs and whether
// the common DATT line follows it, and the Ins 13 readers chosen by the file's extension.
// A row whose reader is null is a valid code that this build cannot read yet.
#include <algorithm>
#include <array>
#include <string>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Ins code, reader, common DATT line. Formats 2 and 3 write their own DATT line, format 10
// writes one only for a TEMP heading line, and 9, 11 to 14 write none.
constexpr std::array<PatternFormat, 18> Formats{{
    {0, read_free_format, true},
    {1, read_two_axis, true},
    {2, read_dated_numor, false},
    {3, read_set_numor, false},
    {4, read_sigma_lines, true},
    {-4, read_dated_scans, true},
    {5, read_monitor_heading, true},
    {6, read_monitor_pairs, true},
    {7, read_triplets, true},
    {8, read_sigma_blocks, true},
    {9, Read_Uxd_File, false},
    {10, read_xy_sigma, false},
    {11, read_counting_times, false},
    {-11, read_counting_times, false},
    {12, Read_Gsas_File, false},
    {13, read_ins13_file, false},
    {14, read_tof_banks, false},
    {-14, read_tof_banks, false},
}};

// The spellings of each Ins 13 extension that are recognised; any other stops.
constexpr std::array<ExtensionFormat, 19> Ins13_Formats{{
    {".csv", Read_Csv_File},   {".CSV", Read_Csv_File},   {".Csv", Read_Csv_File},   {".CSv", Read_Csv_File},
    {".udf", Read_Udf_File},   {".UDF", Read_Udf_File},   {".Udf", Read_Udf_File},   {".UDf", Read_Udf_File},
    {".jcp", Read_Jcp_File},   {".JCP", Read_Jcp_File},   {".Jcp", Read_Jcp_File},   {".JCp", Read_Jcp_File},
    {".XRDML", Read_Xrdml_File}, {".xrdml", Read_Xrdml_File}, {".Xrdml", Read_Xrdml_File}, {".XRdml", Read_Xrdml_File},
    {".XRDml", Read_Xrdml_File}, {".XRDMl", Read_Xrdml_File}, {".xrdML", Read_Xrdml_File},
}};

}  // namespace

const PatternFormat* find_pattern_format(int32_t instr) {
  const auto it = std::find_if(Formats.begin(), Formats.end(), [&](const PatternFormat& f) { return f.instr == instr; });
  return it == Formats.end() ? nullptr : &*it;
}

std::span<const ExtensionFormat> ins13_formats() { return Ins13_Formats; }

void read_ins13_file(PatternRead& r) {
  const std::string ext(front().Data_File_Ext(r.n).trimmed());
  r.listing << "      Data from PANalytical formats\n";
  r.listing << "      Extension:  " << ext << '\n';
  const auto it = std::find_if(Ins13_Formats.begin(), Ins13_Formats.end(),
                               [&](const ExtensionFormat& f) { return f.ext == ext; });
  if (it == Ins13_Formats.end()) Stop_Warning_Box(" => Unknown extension for Ins=13 data file: " + ext, 1);
  else if (it->read == nullptr) Stop_Warning_Box(" => Data files " + ext + " of format Ins=13 cannot be read by this build", 1);
  else it->read(r);
}

std::string next_data_line(PatternRead& r) {
  std::string line;
  if (!r.in.next(line)) intensity_file_error();
  return line;
}

void read_layout(PatternRead& r, std::string_view fmt, std::span<const fio::InTarget> targets) {
  const std::size_t from = r.in.line_number();
  const fio::Status st = fio::read_items(r.in, fmt, targets);
  if (st.ok()) return;
  if (st.code == fio::iostat::end_of_file)
    refuse_data_value(r.n, r.in.line_number(),
                      "the file ends before the values its layout " + std::string(fmt) + " reads from line " +
                          std::to_string(from + 1) + " on");
  refuse_data_value(r.n, std::max(r.in.line_number(), from + 1),
                    "the line does not fit the layout " + std::string(fmt));
}

void echo_heading_lines(PatternRead& r, int32_t count) {
  for (int32_t i = 0; i < count; ++i) r.listing << "   -> " << fio::trim_view(next_data_line(r)) << '\n';
}

}  // namespace kv
