// The self-describing form of a D20 numor: every header value with the name the file gives
// it, in named parameter groups.
#include <algorithm>

#include "murvlib/murv_math_general.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"

namespace murv {
using namespace numor_detail;

namespace {

// The counts follow the letter order of block_letters, RASFIJV: one R, two A, one S, six F, no I,
// one J and no V. The fixed occurrence numbers asked for in the reader below rely on this census
// having matched.
constexpr std::array<int32_t, n_block_kinds> census_d20{1, 2, 1, 6, 0, 1, 0};
// Groups 0 and 8 are filled apart, from block A2 and block J1. Index 5 is skipped, so that group
// keeps its default state.
constexpr std::array<std::size_t, 6> f_groups{1, 2, 3, 4, 6, 7};  // 0-based groups of F1..F6

// Group 1 from the experiment text: four fixed names for a short text, else TAB-ended items.
void experiment_group(std::string_view text, int32_t n_chars, Param_Group& g) {
  if (n_chars <= 80) {
    g.n = 4;
    g.names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    g.texts.assign(4, fio::FStr<80>{});
    g.texts[0] = fio::trim(text);
    return;
  }
  std::vector<std::string> items;
  std::string_view rest = text;
  // Only items closed by a TAB count: "a:1<TAB>b:2" yields "a:1" alone. An item longer than 80
  // characters is cut, but its whole length is still consumed, so the next item starts in the
  // right place.
  for (auto tab = rest.find('\t'); tab != std::string_view::npos; tab = rest.find('\t')) {
    items.emplace_back(rest.substr(0, std::min<std::size_t>(tab, 80)));
    rest.remove_prefix(tab + 1);
  }
  g.n = int32_t(items.size());
  for (const std::string& item : items) {
    // The split is at the first colon, so a value may hold colons itself: "Start: 10:30" gives the
    // name "Start" and the text "10:30". An item without a colon keeps an empty name and becomes
    // the text whole.
    const auto colon = item.find(':');
    g.names.emplace_back(colon == std::string::npos ? std::string() : item.substr(0, colon));
    g.texts.emplace_back(fio::trim(colon == std::string::npos ? item : item.substr(colon + 1)));
  }
}

// A group from the F block read last: its values, then five 16-column names per text line
// from the second on.
void real_group(Param_Group& g) {
  // The values are copied out because the module state holds just the last block read; the next
  // read_block replaces them.
  const auto& s = numor_data_state;
  g.n = s.n_block_reals;
  g.reals.assign(s.block_reals.begin(), s.block_reals.begin() + g.n);
  g.names.assign(std::size_t(g.n), fio::FStr<40>{});
  std::size_t k = 0;
  for (std::size_t t = 1; t < s.block_text.size(); ++t)
    for (std::size_t i = 0; i < 5 && k < g.names.size(); ++i, ++k)
      g.names[k] = s.block_text[t].view().substr(i * 16, 16);
}

}  // namespace

void Read_Generic_Numor_D20(std::string_view file_name, Generic_Numor& num) {
  // The result is emptied first, so after a failure it holds only what was read before the error.
  num = Generic_Numor{};
  numor_error.clear();
  const std::string name = fio::trim(file_name);
  const auto lines = load_numor_lines(name);
  if (lines.empty()) return fail(" Problems trying to read the numor for D20 Instrument in file " + name);
  Count_Block_Types(lines, int32_t(lines.size()));
  if (!equal_vector_i(numor_data_state.block_counts, census_d20, n_block_kinds))
    return fail("This numor does not correspond with D20 Format");
  Locate_Numor_Blocks(lines, int32_t(lines.size()));
  if (!read_block_r(lines, name, num.numor)) return;
  std::string text(1024, ' ');
  int32_t n_chars = 0;
  if (!read_block_a(lines, 1, name, n_chars, text)) return;
  if (n_chars > 0) {
    num.instr = text.substr(0, 4);
    num.header_1 = text.substr(4, 10);
    num.header_2 = text.substr(14, 18);
  }
  if (!read_block_a(lines, 2, name, n_chars, text)) return;
  if (n_chars > 0) {
    const std::size_t shown = n_chars <= 80 ? std::size_t(std::min(n_chars, 80)) : fio::len_trim(text);
    experiment_group(std::string_view(text).substr(0, shown), n_chars, num.groups[0]);
    if (n_chars <= 80) num.title = fio::trim(text.substr(0, std::min<std::size_t>(80, text.size())));
  }
  for (int32_t f = 1; f <= 6; ++f) {
    if (!read_block(lines, Block_F, f, name)) return;
    // An F block without values is no error: its group stays empty and the later blocks keep their
    // own places.
    if (numor_data_state.n_block_reals >= 1) real_group(num.groups[f_groups[std::size_t(f - 1)]]);
  }
  if (!read_block(lines, Block_J, 1, name)) return;
  if (numor_data_state.n_block_ints >= 1) {
    Param_Group& g = num.groups[8];
    g.n = numor_data_state.n_block_ints;
    // One name stands for all the integers here, unlike the real groups, which have a name for
    // each value.
    g.names = {" N. of Counts"};
    g.ints.assign(numor_data_state.block_ints.begin(), numor_data_state.block_ints.end());
  }
}

}  // namespace murv
