// Text sources split into records.
#include "runtime/line_reader.h"

#include "runtime/files.h"

#include <algorithm>
#include <sstream>

namespace fio {

LineReader::LineReader(std::vector<std::string> records, std::string name)
    : recs_(std::move(records)), name_(std::move(name)) {}

LineReader::LineReader(std::istream& in, std::string name) : name_(std::move(name)) {
  // istream::read turns a failing read of the stream's buffer (a directory opened as a file)
  // into a failed state; the records read until then are kept.
  std::string text;
  char buf[16384];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, static_cast<std::size_t>(in.gcount()));
  split(text);
}

LineReader LineReader::from_text(std::string_view text, std::string name) {
  LineReader r;
  r.name_ = std::move(name);
  r.split(text);
  return r;
}

LineReader LineReader::streaming(std::istream& in, std::string name) {
  LineReader r;
  r.name_ = std::move(name);
  r.live_ = &in;
  return r;
}

bool LineReader::pull() {
  if (!live_) return false;
  std::string line;
  if (!std::getline(*live_, line)) {
    live_ = nullptr;  // end of input: nothing more will come
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  recs_.push_back(std::move(line));
  unterminated_ = live_->eof();
  return true;
}

bool LineReader::at_end() {
  if (pos_ < recs_.size() || resume_ != npos_) return false;
  if (live_ && live_->peek() != std::char_traits<char>::eof()) return false;
  return true;
}

bool LineReader::open(const std::string& path) {
  live_ = nullptr;
  recs_.clear();
  pos_ = 0;
  past_end_ = false;
  resume_ = piece_ = npos_;
  unterminated_ = false;
  name_ = path;
  std::string text;
  if (!read_file(path, text).ok()) return false;
  split(text);
  return true;
}

void LineReader::split(std::string_view text) {
  unterminated_ = !text.empty() && text.back() != '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t e = text.find('\n', start);
    std::size_t end = (e == std::string_view::npos) ? text.size() : e;
    std::size_t len = end - start;
    // CR before LF is dropped, and so is a CR that ends the text.
    if (len > 0 && text[end - 1] == '\r') --len;
    recs_.emplace_back(text.substr(start, len));
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
}

bool LineReader::next(std::string& rec) {
  std::string_view v;
  const bool got = next_piece(v, false);
  rec.assign(v);
  return got;
}
bool LineReader::next_to_cr(std::string& rec) {
  std::string_view v;
  const bool got = next_piece(v, true);
  rec.assign(v);
  return got;
}
bool LineReader::next_view(std::string_view& rec) { return next_piece(rec, false); }

bool LineReader::next_piece(std::string_view& rec, bool to_cr) {
  std::size_t from = 0;
  if (resume_ != npos_) {
    from = std::min(resume_, recs_[pos_ - 1].size());
    resume_ = npos_;
  } else if (pos_ >= recs_.size() && !pull()) {
    piece_ = 0;
    rec = {};
    past_end_ = true;
    return false;
  } else {
    ++pos_;
  }
  const std::string& line = recs_[pos_ - 1];
  piece_ = from;
  past_end_ = false;
  std::size_t len = std::string::npos;
  if (to_cr) {
    const std::size_t cr = line.find('\r', from);
    if (cr != std::string::npos) len = cr + 1 - from;
  }
  rec = std::string_view(line).substr(from, len);
  return true;
}

void LineReader::resume_at(std::size_t offset) {
  if (pos_ == 0 || piece_ == npos_) return;
  resume_ = piece_ + offset;
}

void LineReader::backspace() {
  resume_ = piece_ = npos_;
  if (past_end_) {
    past_end_ = false;
    return;
  }
  if (pos_ > 0) --pos_;
}

}  // namespace fio
