// A three-way merge of whole lines: two shortest edit scripts (Myers' O(ND) difference) from
// the writer's text at reading, one to the user's file and one to the writer's text now, and a
// walk over both that takes the user's lines wherever only the first one changed something.
#include "editor/kedlo_keep_lines.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kedlo {

namespace {

using Lines = std::vector<std::string_view>;

// The lines with their ends ("\n", or "\r\n" kept in the line); a last line without an end is
// a line too, so texts compare byte for byte.
Lines split(const std::string& text) {
  Lines out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
    out.emplace_back(text.data() + start, stop - start);
    start = stop;
  }
  return out;
}

// Base lines [b0, b1) replaced by the other text's lines [o0, o1).
struct Hunk {
  std::size_t b0, b1, o0, o1;
};

// More changed lines than this and the texts are not one file edited: no merge.
constexpr std::ptrdiff_t Max_Changes = 4000;

// The lines of `a` matched in `b` along a shortest edit script, as pairs of indices in
// increasing order; false when the script would be longer than Max_Changes.
bool matches(const Lines& a, const Lines& b, std::vector<std::pair<std::size_t, std::size_t>>& out) {
  const auto n = static_cast<std::ptrdiff_t>(a.size()), m = static_cast<std::ptrdiff_t>(b.size());
  const std::ptrdiff_t max = std::min(n + m, Max_Changes);
  // v[k + off]: the furthest x on diagonal k; trace[d] keeps v's diagonals -d..d after round d.
  const std::ptrdiff_t off = max + 1;
  std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * off + 1), 0);
  std::vector<std::vector<std::ptrdiff_t>> trace;
  auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& { return v[static_cast<std::size_t>(k + off)]; };
  std::ptrdiff_t found = -1;
  for (std::ptrdiff_t d = 0; d <= max && found < 0; ++d) {
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      std::ptrdiff_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      if (d == 0) x = 0;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
      at(k) = x;
      if (x >= n && y >= m) found = d;
    }
    trace.emplace_back(v.begin() + (off - d), v.begin() + (off + d + 1));
  }
  if (found < 0) return false;
  // Back from (n, m): each round's snake, then the one insertion or deletion before it.
  std::ptrdiff_t x = n, y = m;
  std::vector<std::pair<std::size_t, std::size_t>> rev;
  for (std::ptrdiff_t d = found; d >= 0; --d) {
    const std::ptrdiff_t k = x - y;
    std::ptrdiff_t px = 0, py = 0;  // round 0 is one snake from (0, 0)
    if (d > 0) {
      const std::vector<std::ptrdiff_t>& prev = trace[static_cast<std::size_t>(d - 1)];
      auto pv = [&](std::ptrdiff_t kk) { return prev[static_cast<std::size_t>(kk + (d - 1))]; };
      const std::ptrdiff_t pk = (k == -d || (k != d && pv(k - 1) < pv(k + 1))) ? k + 1 : k - 1;
      px = pv(pk);
      py = px - pk;
    }
    // The snake of this round ends at (x, y); it starts right after the move from (px, py).
    while (x > px && y > py) {
      --x, --y;
      rev.emplace_back(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
    }
    x = px, y = py;
  }
  out.assign(rev.rbegin(), rev.rend());
  return true;
}

// The changes from `base` to `other` as hunks in base order.
bool hunks(const Lines& base, const Lines& other, std::vector<Hunk>& out) {
  std::vector<std::pair<std::size_t, std::size_t>> m;
  if (!matches(base, other, m)) return false;
  m.emplace_back(base.size(), other.size());
  std::size_t b = 0, o = 0;
  for (const auto& [i, j] : m) {
    if (i > b || j > o) out.push_back({b, i, o, j});
    b = i + 1, o = j + 1;
  }
  return true;
}

// Whether hunk `h` belongs to the chunk of base lines [s, e): it overlaps it, or touches it
// where one of the two is only an insertion (whose place between them is ambiguous).
bool joins(const Hunk& h, std::size_t s, std::size_t e) {
  if (h.b0 < e) return true;
  return h.b0 == e && (h.b0 == h.b1 || s == e);
}

void append(std::string& out, const Lines& lines, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) out.append(lines[i]);
}

}  // namespace

std::string keep_user_lines(const std::string& user, const std::string& base, const std::string& edited) {
  if (edited == base) return user;
  const Lines lb = split(base), lu = split(user), le = split(edited);
  std::vector<Hunk> to_user, to_edited;
  if (!hunks(lb, lu, to_user) || !hunks(lb, le, to_edited)) return edited;
  std::string out;
  std::size_t i = 0, j = 0, p = 0, pu = 0, pe = 0;
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  while (true) {
    const std::size_t next_u = i < to_user.size() ? to_user[i].b0 : none;
    const std::size_t next_e = j < to_edited.size() ? to_edited[j].b0 : none;
    const std::size_t s = std::min(next_u, next_e);
    // Lines no text changed: the same in all three.
    const std::size_t same_to = s == none ? lb.size() : s;
    append(out, lb, p, same_to);
    pu += same_to - p, pe += same_to - p, p = same_to;
    if (s == none) break;
    // One chunk: every hunk of either side that overlaps the ones taken so far.
    std::size_t e = s;
    std::ptrdiff_t grow_u = 0, grow_e = 0;
    bool edited_here = false;
    for (bool more = true; more;) {
      more = false;
      while (i < to_user.size() && joins(to_user[i], s, e)) {
        const Hunk& h = to_user[i++];
        e = std::max(e, h.b1);
        grow_u += static_cast<std::ptrdiff_t>(h.o1 - h.o0) - static_cast<std::ptrdiff_t>(h.b1 - h.b0);
        more = true;
      }
      while (j < to_edited.size() && joins(to_edited[j], s, e)) {
        const Hunk& h = to_edited[j++];
        e = std::max(e, h.b1);
        grow_e += static_cast<std::ptrdiff_t>(h.o1 - h.o0) - static_cast<std::ptrdiff_t>(h.b1 - h.b0);
        edited_here = more = true;
      }
    }
    const auto span = static_cast<std::ptrdiff_t>(e - s);
    const auto end_u = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pu) + span + grow_u);
    const auto end_e = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pe) + span + grow_e);
    if (edited_here) append(out, le, pe, end_e);
    else append(out, lu, pu, end_u);
    pu = end_u, pe = end_e, p = e;
  }
  return out;
}

}  // namespace kedlo
