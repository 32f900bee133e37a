// The generic data file (.gdf): header keywords found anywhere in a line (TITLE, N_PLOTS,
// LEGEND_X, LEGEND_Y, PLOT_TYPE), then blocks between "{/" and "/}" lines, each with its
// N_POINTS line, the data lines right after it, and the marker, error-bar and legend lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/generic_graphics/pelv_generic_graphics_detail.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace pelv {

namespace detail {

float word_real(std::string_view word, bool& ok) {
  float v = 0;
  ok = fio::len_trim(word) > 0 && fio::read_list(fio::trim(word), v).ok();
  return ok ? v : 0.0f;
}

}  // namespace detail

namespace {

constexpr int32_t Max_Numbers = 20;  // room for more numbers than a keyword may carry
constexpr const char* Blocks_Mismatch = "Plot information incompatible with of the number of curves!";

Generic_Graphics_State& gg() { return generic_graphics; }

murv::Const_Text_List buffer() { return murv::Const_Text_List(gg().text_lines); }

std::string_view line_at(int32_t i) {
  const Generic_Graphics_State& s = gg();
  return i >= 1 && i <= int32_t(s.text_lines.size()) ? s.text_lines[std::size_t(i - 1)].view() : std::string_view();
}

// The one number that must follow a keyword in lines first..last; false when it is missing or
// not alone.
bool key_number(const std::string& key, int32_t first, int32_t last, int32_t& value) {
  std::array<float, Max_Numbers> vet{};
  std::array<int32_t, Max_Numbers> ivet{};
  int32_t n = 0, from = first;
  murv::read_key_value(buffer(), from, last, key, vet, ivet, n);
  if (n != 1) return false;
  value = ivet[0];
  return true;
}

// The line of the keyword's first match in first..last as the keyword readers find it (a
// line not blank, not a "!" comment, holding the keyword in any case); 0 for none.
int32_t key_line(const std::string& key, int32_t first, int32_t last) {
  const std::string lower_key = fio::lower(key);
  for (int32_t i = std::max(first, 1); i <= std::min(last, gg().line_count); ++i) {
    const std::string line = fio::adjustl(line_at(i));
    if (fio::len_trim(line) == 0 || line[0] == '!') continue;
    if (fio::lower(line).find(lower_key) != std::string::npos) return i;
  }
  return 0;
}

// The rest of the keyword's line after the word holding it; blank when it is not found.
template <std::size_t N>
void key_text(const std::string& key, int32_t first, int32_t last, fio::FStr<N>& out) {
  int32_t from = first;
  murv::read_key_str(buffer(), from, last, key, out.span());
}

bool fail(const std::string& message) {
  murv::Show_Error_Box(message);
  return true;
}

struct Block {
  int32_t start = 0, end = 0;
};

// What the reading notes of every line of the buffer as it loads it (the line then in the
// cache): its length before the padding, and what its first characters after its leading
// blanks are: the opening ("{/") or closing ("/}") of a block, or a block's flag word.
enum class Mark : uint8_t { none, opening, closing, marker, errbar, legend };
struct Line_Notes {
  std::vector<uint8_t> length;
  std::vector<Mark> mark;
};

// The mark of a line by its first characters after its leading blanks (tabs are no blanks);
// the flag words in any case.
Mark mark_of(std::string_view line) {
  const std::size_t first = std::min(line.find_first_not_of(' '), line.size());
  const std::string_view h = line.substr(first, 2);
  if (h == "{/") return Mark::opening;
  if (h == "/}") return Mark::closing;
  const std::string_view word = line.substr(first, 6);
  if (word.size() != 6) return Mark::none;
  if (fio::feq_nocase(word, "marker")) return Mark::marker;
  if (fio::feq_nocase(word, "errbar")) return Mark::errbar;
  if (fio::feq_nocase(word, "legend")) return Mark::legend;
  return Mark::none;
}

// Every "{/" line opens the next block, every "/}" line closes the block open last (the last
// such line before the next opening counts); a closing line before any opening is ignored.
// False when there are more openings than the table of curves holds.
bool find_blocks(std::vector<Block>& blocks, const Line_Notes& notes) {
  blocks.assign(Generic_Max_Curves, Block{});
  int32_t count = 0;
  for (int32_t i = 1; i <= gg().line_count; ++i) {
    const Mark m = notes.mark[std::size_t(i - 1)];
    if (m == Mark::opening) {
      if (++count > Generic_Max_Curves) return false;
      blocks[std::size_t(count - 1)].start = i;
    } else if (m == Mark::closing && count > 0) {
      blocks[std::size_t(count - 1)].end = i;
    }
  }
  return true;
}

int32_t complete_blocks(const std::vector<Block>& blocks) {
  int32_t n = 0;
  for (const Block& b : blocks) {
    if (b.start == 0 && b.end == 0) break;
    if (b.start < b.end) ++n;
  }
  return n;
}

// Data line `line` as point i of curve k. A pie line gives x, the slice value and the
// slice's label (entry i of the legends, while the table of legends lasts).
bool read_point(int32_t line, int32_t i, int32_t k, bool pie, const Line_Notes& notes) {
  Generic_Graphics_State& s = gg();
  // The padding after a line's own characters holds no word: the numbers are read before it.
  const std::string_view text = line_at(line).substr(0, notes.length[std::size_t(line - 1)]);
  if (pie) {
    fio::FStr<50> words[4];
    int32_t n = 0;
    murv::getword(text, murv::Text_List(std::span<fio::FStr<50>>(words)), n);
    bool okx = false, oky = false;
    const float x = n >= 1 ? detail::word_real(words[0].view(), okx) : 0.0f;
    const float y = n >= 2 ? detail::word_real(words[1].view(), oky) : 0.0f;
    if (!okx || !oky) return false;
    s.x_values(i, k) = x;
    s.y_values(i, k) = y;
    if (n >= 3 && i <= Generic_Max_Curves) s.curve_legend(i) = words[2].trimmed();
    return true;
  }
  std::array<float, Max_Numbers> vet;  // GETNUM clears them
  std::array<int32_t, Max_Numbers> ivet;
  int32_t n = 0;
  murv::GETNUM(text, vet, ivet, n);
  if (n < 1) return false;
  s.x_values(i, k) = vet[0];
  s.y_values(i, k) = vet[1];
  s.e_values(i, k) = vet[2];
  return true;
}

// Block k between lines s and t: its legend, point count, data lines and flags.
bool read_block(int32_t k, int32_t first, int32_t last, const Line_Notes& notes) {
  Generic_Graphics_State& s = gg();
  key_text("{/", first, last - 1, s.curve_legend(k));
  int32_t n = 0;
  if (!key_number("N_POINTS", first + 1, last - 1, n)) return !fail("Error in the number of points for this data set");
  s.npoints(k) = n;
  const int32_t at = key_line("N_POINTS", first + 1, last - 1);
  const bool pie = s.plot_type == "piech";
  for (int32_t i = 1; i <= n; ++i)
    if (at + i > s.line_count || !read_point(at + i, i, k, pie, notes)) return !fail("Error reading data!");
  for (int32_t i = first + 1; i <= last - 1; ++i) {
    const Mark m = notes.mark[std::size_t(i - 1)];
    if (m == Mark::marker) s.show_marker(k) = -1;
    if (m == Mark::errbar) s.show_errbar(k) = -1;
    if (m == Mark::legend) s.show_legend(k) = -1;
  }
  return true;
}

// The header keywords; false after an error.
bool read_header() {
  Generic_Graphics_State& s = gg();
  const int32_t n = s.line_count;
  key_text("TITLE", 1, n, s.title);
  int32_t nplots = 0;
  if (!key_number("N_PLOTS", 1, n, nplots)) return !fail("Error reading the number of Plots!");
  s.nplots = nplots;
  if (nplots < 1) return !fail("Number of plots to draw was zero!");
  key_text("LEGEND_X", 1, n, s.legend_x);
  key_text("LEGEND_Y", 1, n, s.legend_y);
  fio::FStr<6> type;
  key_text("PLOT_TYPE", 1, n, type);
  if (!type.blank()) s.plot_type = fio::lower(fio::adjustl(type.view())).substr(0, 5);
  return true;
}

// Every line of the file into the buffer, in one pass (cut or padded to the buffer's width),
// with its notes; false, the buffer as it was, when the file cannot be read or has no line.
bool load_lines(const std::string& file_name, Line_Notes& notes) {
  const std::string path = fio::trim(file_name);
  std::error_code ec;
  fio::LineReader in;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || !in.open(path)) return false;
  std::string_view rec;
  if (!in.next_view(rec)) return false;
  std::vector<fio::FStr<132>>& lines = gg().text_lines;
  lines.clear();  // its room is kept for the next file
  notes = Line_Notes{};
  notes.length.reserve(lines.capacity());  // as many lines as the last file, at a guess
  notes.mark.reserve(lines.capacity());
  do {
    lines.emplace_back(rec);
    notes.length.push_back(uint8_t(std::min(rec.size(), lines.back().size())));
    notes.mark.push_back(mark_of(lines.back().view()));
  } while (in.next_view(rec));
  murv::init_err_string();
  return true;
}

}  // namespace

bool Read_GDF_File(const std::string& file_name) {
  Generic_Graphics_State& s = gg();
  Line_Notes notes;
  if (!load_lines(file_name, notes)) return fail("No lines could be read");
  s.line_count = int32_t(s.text_lines.size());
  s.seq_lists_ready = false;  // the buffer no longer holds the sequential file
  if (!read_header()) return true;

  std::vector<Block> blocks;
  if (!find_blocks(blocks, notes) || complete_blocks(blocks) != s.nplots) return fail(Blocks_Mismatch);
  int32_t max_points = 0;
  for (int32_t k = 1; k <= s.nplots; ++k) {
    int32_t points = 0;
    const Block& b = blocks[std::size_t(k - 1)];
    if (key_number("N_POINTS", b.start, b.end, points)) max_points = std::max(max_points, points);
  }
  if (max_points == 0) return fail("Error reading the maximum points for curves!");
  // Points announced beyond the end of the file cannot be read: refused before the arrays
  // are made for them.
  if (max_points > s.line_count) return fail("Error reading data!");
  for (auto* a : {&s.x_values, &s.y_values, &s.e_values}) {
    a->allocate_extents({max_points, s.nplots});
    a->fill(0.0f);
  }
  for (int32_t k = 1; k <= s.nplots; ++k) {
    const Block& b = blocks[std::size_t(k - 1)];
    if (!read_block(k, b.start, b.end, notes)) return true;
  }
  return false;
}

}  // namespace pelv
