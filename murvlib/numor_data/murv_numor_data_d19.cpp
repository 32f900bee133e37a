// The D19 numor reader. A D19 numor is a header followed by frame blocks of one length, each
// opened by a marker line. The reader finds the layout once per file and keeps, in the
// module state, the byte offset of every frame block, keyed by the file's name, size and
// time stamp; each call opens the file, reads the header only when the record holds another
// file (or the file changed), and reads the selected frames by seeking to their blocks.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "murvlib/numor_data/murv_numor_data_sxtal.h"
#include "runtime/input_file.h"

namespace murv {
using namespace numor_detail;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t max_kept_indexes = 16;
constexpr std::string_view frame_marker = "SSSSSSSSSS";
constexpr Sxtal_Header_Rules d19_rules{false, false, true, ""};

Numor_Data_State& st() { return numor_data_state; }

bool is_marker(std::string_view line) { return line.substr(0, frame_marker.size()) == frame_marker; }

bool file_key(const std::string& name, std::uintmax_t& size, int64_t& stamp) {
  std::error_code ec;
  size = fs::file_size(name, ec);
  if (ec) return false;
  const auto t = fs::last_write_time(name, ec);
  if (ec) return false;
  stamp = int64_t(t.time_since_epoch().count());
  return true;
}

// Byte offsets of the lines header_lines + (k - 1) frame_lines + 1, k = 1, 2, ...
std::vector<int64_t> frame_offsets(const std::string& name, int32_t header_lines, int32_t frame_lines) {
  std::vector<int64_t> offsets;
  fio::InputFile in(name, std::ios::binary);
  std::string line;
  int64_t line_no = 0;
  int64_t at = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (line_no > header_lines && (line_no - header_lines - 1) % frame_lines == 0) offsets.push_back(at);
    at += int64_t(line.size()) + 1;
  }
  return offsets;
}

// The index of the file, built anew when it is missing or stale; null with the error set
// when the layout has no header or no frame.
const D19_Frame_Index* frame_index(const std::string& name, bool& rebuilt) {
  rebuilt = false;
  std::uintmax_t size = 0;
  int64_t stamp = 0;
  if (!file_key(name, size, stamp)) {
    fail(" The file " + name + " does not exist.");
    return nullptr;
  }
  auto& list = st().d19_index;
  auto it = std::find_if(list.begin(), list.end(), [&](const D19_Frame_Index& x) { return x.name == name; });
  if (it != list.end() && it->size == size && it->time_stamp == stamp) return &*it;
  if (it != list.end()) list.erase(it);
  D19_Frame_Index x{name, size, stamp, 0, 0, {}};
  Get_Numor_Frame_Layout(name, x.header_lines, x.frame_lines);
  if (numor_error.failed) return nullptr;
  x.frame_offsets = frame_offsets(name, x.header_lines, x.frame_lines);
  if (list.size() >= max_kept_indexes) list.erase(list.begin());
  list.push_back(std::move(x));
  rebuilt = true;
  return &list.back();
}

// Up to n lines from the stream's position, each cut to 80 columns.
std::vector<Numor_Line> read_lines(std::istream& in, int32_t n) {
  std::vector<Numor_Line> lines;
  std::string s;
  for (int32_t i = 0; i < n && std::getline(in, s); ++i) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.emplace_back(std::string_view(s));
  }
  return lines;
}

bool read_header(const std::string& name, const D19_Frame_Index& idx, SXTAL_Numor& num) {
  Init_SXTAL_Numor(num);
  fio::InputFile in(name, std::ios::binary);
  const std::vector<Numor_Line> lines = read_lines(in, idx.header_lines);
  Count_Block_Types(lines, int32_t(lines.size()));
  Locate_Numor_Blocks(lines, int32_t(lines.size()));
  if (!sxtal_instrument_check(lines, name, "D19", "This numor does not match with D19 Format")) return false;
  if (!decode_sxtal_header(lines, name, d19_rules, num)) return false;
  num.file_name = name;
  num.n_header_lines = idx.header_lines;
  num.n_frame_lines = idx.frame_lines;
  return true;
}

// The frames asked for that lie in 1..n_frames, in their order; all frames without a list.
std::vector<int32_t> selected_frames(std::optional<std::span<const int32_t>> frames, int32_t n_frames) {
  std::vector<int32_t> sel;
  if (!frames) {
    for (int32_t k = 1; k <= n_frames; ++k) sel.push_back(k);
    return sel;
  }
  for (int32_t k : *frames)
    if (k >= 1 && k <= n_frames) sel.push_back(k);
  return sel;
}

// Frame k into column j: its block must exist and open with the marker line.
bool read_frame(fio::InputFile& in, const std::string& name, const D19_Frame_Index& idx, int32_t k, int32_t j,
                SXTAL_Numor& num) {
  if (std::size_t(k) > idx.frame_offsets.size()) {
    fail(" Frame " + int_text(k) + " is missing in the numor file " + name);
    return false;
  }
  in.clear();
  in.seekg(idx.frame_offsets[std::size_t(k - 1)]);
  const std::vector<Numor_Line> lines = read_lines(in, idx.frame_lines);
  if (lines.empty() || !is_marker(lines[0].view())) {
    fail(" Frame " + int_text(k) + " of the numor file " + name + " does not start with its marker line");
    return false;
  }
  Count_Block_Types(lines, int32_t(lines.size()));
  Locate_Numor_Blocks(lines, int32_t(lines.size()));
  bool q_scan = false;
  st().n_block_reals = 0;
  if (st().block_counts[Block_F - 1] >= 1 && !read_block(lines, Block_F, 1, name)) return false;
  if (!store_frame_values(j, k, d19_rules, num, q_scan)) return false;
  st().n_block_ints = 0;
  if (st().block_counts[Block_I - 1] >= 1 && !read_block(lines, Block_I, 1, name)) return false;
  return store_frame_counts(j, k, num);
}

void read_frames(const std::string& name, const D19_Frame_Index& idx, const std::vector<int32_t>& sel,
                 SXTAL_Numor& num) {
  const int32_t m = int32_t(sel.size());
  num.selected_frames.allocate_extents({m});
  std::copy(sel.begin(), sel.end(), num.selected_frames.flat().begin());
  num.counts.allocate_extents({num.n_pixels, m});
  num.frame_values.allocate_extents({num.n_angles + 3, m});
  fio::InputFile in(name, std::ios::binary);
  for (int32_t j = 1; j <= m; ++j)
    if (!read_frame(in, name, idx, sel[std::size_t(j - 1)], j, num)) return;
}

}  // namespace

void Read_Numor_D19(std::string_view file_name, SXTAL_Numor& num, std::optional<std::span<const int32_t>> frames) {
  Init_Err_Numor();
  const std::string name = fio::trim(file_name);
  std::error_code ec;
  if (name.empty() || !fs::is_regular_file(name, ec)) {
    fail(" The file " + name + " does not exist.");
    return;
  }
  bool rebuilt = false;
  const D19_Frame_Index* idx = frame_index(name, rebuilt);
  if (!idx) return;
  if (rebuilt || num.file_name.trim() != name) {
    if (!read_header(name, *idx, num)) return;
  }
  if (st().header_only) return;
  const std::vector<int32_t> sel = selected_frames(frames, num.n_frames);
  if (sel.empty()) {
    num.selected_frames.deallocate();
    fail(" Invalid frames selection.");
    return;
  }
  if (!sxtal_sizes_fit(name, num, int64_t(idx->frame_lines) * 10, 1)) return;
  read_frames(name, *idx, sel, num);
}

}  // namespace murv
