// Formatted output: runs a parsed format over the items of one write statement and builds
// its records. Positioning (X, T, TL, TR) moves within the current record and later output
// overwrites what is there; a record is as long as its rightmost written character.
#include <cmath>

#include "runtime/format.h"
#include "runtime/format_run.h"

namespace fio {

namespace {

[[noreturn]] void mismatch(const Format& f, const char* want, const OutItem& it, std::size_t index) {
  throw FormatError(detail::mismatch_message(f, want, it.kind, index));
}

// Runs a statement into out: its records one after another, each but the last ended by
// '\n', or, when ends is given, without line ends and with the end of each record (an
// offset in out) pushed to ends. The current record starts at rec0_; positions are counted
// from there.
class Writer {
 public:
  Writer(const Format& f, std::span<const OutItem> items, std::string& out, std::vector<std::size_t>* ends = nullptr,
         std::vector<FieldSpan>* spans = nullptr)
      : f_(f), items_(items), out_(out), ends_(ends), spans_(spans), rec0_(out.size()),
        budget_(kMaxStatementWork + kStatementWorkPerItem * static_cast<int64_t>(items.size())) {}

  // Returns whether the last record is to be ended ("$" leaves it open).
  bool run() {
    const auto& toks = f_.tokens();
    std::size_t pc = 0;
    for (;;) {
      const FormatToken& t = toks[pc];
      charge(t, 1);
      switch (t.kind) {
        case FormatToken::End:
          if (next_ >= items_.size()) return finish();
          if (!f_.reversion_has_data())
            throw FormatError(detail::no_data_for_items_message(f_));
          end_record();
          pc = groups_.revert(f_);
          continue;
        case FormatToken::GroupOpen:
          pc = groups_.open(pc, t.repeat);
          continue;
        case FormatToken::GroupClose:
          pc = groups_.close(pc);
          continue;
        case FormatToken::Data:
          for (int32_t r = 0; r < t.repeat; ++r) {
            if (next_ >= items_.size()) return finish();
            if (quick_real(t, items_[next_])) continue;
            const std::size_t len = record_size();
            charge(t, static_cast<int64_t>(t.w) + static_cast<int64_t>(pos_ > len ? pos_ - len : 0));
            const std::size_t at = pos_;
            edit(t, items_[next_], next_ + 1);
            if (spans_) spans_->push_back({records_, at, pos_ - at, items_[next_].kind});
            ++next_;
          }
          break;
        case FormatToken::Literal:
          charge(t, static_cast<int64_t>(t.lit_len));
          put(f_.literal(t));
          break;
        case FormatToken::Skip:
          charge(t, t.w);
          pos_ += static_cast<std::size_t>(t.w);
          break;
        case FormatToken::Tab:
          charge(t, t.w);
          pos_ = static_cast<std::size_t>(t.w) - 1;
          break;
        case FormatToken::TabLeft: {
          // The left move is limited by the end of the last output, not by the position
          // that X or TR moved to: (a,10x,tl5,a) of "ab","c" puts c in column 11.
          const std::size_t n = static_cast<std::size_t>(t.w);
          if (written_ == 0) pos_ = pos_ >= n ? pos_ - n : 0;
          else {
            const std::size_t back = n < written_ ? n : written_;
            pos_ = pos_ >= back ? pos_ - back : 0;
          }
          break;
        }
        case FormatToken::Slash:
          for (int32_t r = 0; r < t.repeat; ++r) {
            charge(t, 16);
            end_record();
          }
          break;
        case FormatToken::Colon:
          if (next_ >= items_.size()) return finish();
          break;
        case FormatToken::Dollar:
          advance_ = false;
          break;
        case FormatToken::BlankNull:
        case FormatToken::BlankZero:
          break;
      }
      ++pc;
    }
  }

 private:
  // Counts the statement's work; past its budget the statement is refused, naming the
  // descriptor that was running (before the records grow further).
  void charge(const FormatToken& t, int64_t units) {
    work_ += units;
    if (work_ > budget_) [[unlikely]]
      over_budget(t);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void over_budget(const FormatToken& t) const {
    detail::last_statement_work = work_;
    throw FormatWorkError("Format \"" + f_.text() + "\": the statement exceeds the work limit of " +
                          std::to_string(budget_) + " steps at '" + std::string(f_.source(t)) + "'");
  }

  std::size_t record_size() const { return out_.size() - rec0_; }

  // The common field, a real through F or E (with digits) at the end of the record, edited
  // straight onto it without the general dispatch; false for any other.
  bool quick_real(const FormatToken& t, const OutItem& it) {
    const bool f = t.letter == 'F';
    if (!(f || (t.letter == 'E' && t.d > 0)) || spans_ || pos_ != record_size()) return false;
    if (it.kind == ItemKind::Real4) {
      charge(t, t.w);
      if (f) append_f(out_, it.f, t.w, t.d);
      else append_e(out_, it.f, t.w, t.d, t.e);
    } else if (it.kind == ItemKind::Real8) {
      charge(t, t.w);
      if (f) append_f(out_, it.d, t.w, t.d);
      else append_e(out_, it.d, t.w, t.d, t.e);
    } else {
      return false;
    }
    pos_ = record_size();
    written_ = pos_;
    ++next_;
    return true;
  }

  bool finish() {
    detail::last_statement_work = work_;
    if (ends_) ends_->push_back(out_.size());
    return advance_;
  }
  void end_record() {
    if (ends_) ends_->push_back(out_.size());
    else out_.push_back('\n');
    rec0_ = out_.size();
    ++records_;
    pos_ = 0;
    written_ = 0;
  }
  // Writes s at the current position, overwriting.
  void put(std::string_view s) {
    const std::size_t at = rec0_ + pos_;
    if (at + s.size() > out_.size()) out_.resize(at + s.size(), ' ');
    std::char_traits<char>::move(out_.data() + at, s.data(), s.size());
    pos_ += s.size();
    written_ = pos_;
  }
  // Runs an editor that appends its field: straight into the record at its end, else
  // through a scratch text that is then written over the record.
  template <class Fn>
  void field(Fn&& fn) {
    const std::size_t len = record_size();
    if (pos_ >= len) {
      if (pos_ > len) out_.resize(rec0_ + pos_, ' ');
      fn(out_);
      pos_ = record_size();
      written_ = pos_;
    } else {
      tmp_.clear();
      fn(tmp_);
      put(tmp_);
    }
  }

  void edit_text(std::string_view s, const FormatToken& t) {
    if (!t.has_w) return put(s);
    const std::size_t w = static_cast<std::size_t>(t.w);
    if (w <= s.size()) return put(s.substr(0, w));
    // A shorter text is right-justified in the field.
    field([&](std::string& o) {
      o.append(w - s.size(), ' ');
      o.append(s);
    });
  }

  template <class T>
  void edit_real(const FormatToken& t, T x) {
    if (t.d == 0 && (t.letter == 'E' || t.letter == 'D' || t.letter == 'G'))
      throw FormatError(detail::no_digits_message(f_));
    switch (t.letter) {
      case 'F': return field([&](std::string& o) { append_f(o, x, t.w, t.d); });
      case 'E': return field([&](std::string& o) { append_e(o, x, t.w, t.d, t.e); });
      case 'S': return field([&](std::string& o) { append_es(o, x, t.w, t.d, t.e); });
      case 'G': return field([&](std::string& o) { append_g(o, x, t.w, t.d, t.e); });
      case 'D':
        return field([&](std::string& o) {
          std::size_t start = o.size();
          append_e(o, x, t.w, t.d, 0);
          std::size_t k = o.find('E', start);
          if (k != std::string::npos) o[k] = 'D';
        });
    }
  }

  void edit(const FormatToken& t, const OutItem& it, std::size_t index) {
    switch (t.letter) {
      case 'I':
        if (it.kind != ItemKind::Int) mismatch(f_, "INTEGER", it, index);
        return field([&](std::string& o) { append_i(o, it.i, t.w, t.m); });
      case 'A':
        if (it.kind != ItemKind::Char) mismatch(f_, "CHARACTER", it, index);
        return edit_text(it.s, t);
      case 'L':
        if (it.kind != ItemKind::Logical) mismatch(f_, "LOGICAL", it, index);
        return field([&](std::string& o) { append_l(o, it.l, t.w); });
      case 'G':
        // G with a non-real item edits it as Iw, Aw or Lw.
        if (it.kind == ItemKind::Int) return field([&](std::string& o) { append_i(o, it.i, t.w); });
        if (it.kind == ItemKind::Char) return edit_text(it.s, t);
        if (it.kind == ItemKind::Logical) return field([&](std::string& o) { append_l(o, it.l, t.w); });
        break;
      default:
        break;
    }
    if (it.kind == ItemKind::Real4) return edit_real(t, it.f);
    if (it.kind == ItemKind::Real8) return edit_real(t, it.d);
    mismatch(f_, "REAL", it, index);
  }

  const Format& f_;
  std::span<const OutItem> items_;
  std::string& out_;
  std::vector<std::size_t>* ends_;
  std::vector<FieldSpan>* spans_;
  std::size_t next_ = 0;
  std::size_t rec0_;         // where the current record starts in out_
  std::size_t records_ = 0;  // records ended so far
  bool advance_ = true;
  std::size_t pos_ = 0;
  std::size_t written_ = 0;  // end of the last output in the record
  std::string tmp_;
  detail::FormatGroups groups_;
  int64_t work_ = 0;
  const int64_t budget_;
};

// A text reused by the statements of this thread. A statement takes it for its run (a
// statement started while it runs, from a stream it writes to, finds it empty and uses
// its own), and gives it back cleared; a very large one is not kept.
class StatementText {
 public:
  StatementText() { text_.swap(spare()); }
  ~StatementText() {
    text_.clear();
    if (text_.capacity() <= kKeep) text_.swap(spare());
  }
  std::string& text() { return text_; }

 private:
  static constexpr std::size_t kKeep = std::size_t(1) << 20;
  static std::string& spare() {
    thread_local std::string s;
    return s;
  }
  std::string text_;
};

// The same for the record ends of a statement.
class StatementEnds {
 public:
  StatementEnds() { ends_.swap(spare()); }
  ~StatementEnds() {
    ends_.clear();
    ends_.swap(spare());
  }
  std::vector<std::size_t>& ends() { return ends_; }

 private:
  static std::vector<std::size_t>& spare() {
    thread_local std::vector<std::size_t> s;
    return s;
  }
  std::vector<std::size_t> ends_;
};

Records split_records(const std::string& text, const std::vector<std::size_t>& ends, bool advance) {
  Records r;
  r.advance = advance;
  r.lines.reserve(ends.size());
  std::size_t start = 0;
  for (std::size_t e : ends) {
    r.lines.emplace_back(text, start, e - start);
    start = e;
  }
  return r;
}

// The whole statement goes to the stream in one write: its records joined by '\n', and a
// line end after the last unless it stays open.
void emit_statement(std::ostream& os, const Format& f, std::span<const OutItem> items, bool advance) {
  StatementText st;
  std::string& text = st.text();
  if (Writer(f, items, text).run() && advance) text.push_back('\n');
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

Records format_records(const Format& f, std::span<const OutItem> items) {
  StatementText st;
  StatementEnds se;
  const bool advance = Writer(f, items, st.text(), &se.ends()).run();
  return split_records(st.text(), se.ends(), advance);
}
Records format_records(const Format& f, std::span<const OutItem> items, std::vector<FieldSpan>& spans) {
  spans.clear();
  StatementText st;
  StatementEnds se;
  const bool advance = Writer(f, items, st.text(), &se.ends(), &spans).run();
  return split_records(st.text(), se.ends(), advance);
}

void write_items(std::ostream& os, const Format& f, std::span<const OutItem> items, bool advance) {
  emit_statement(os, f, items, advance);
}

Status write_checked_items(std::ostream& os, std::string_view fmt, std::span<const OutItem> items) {
  Status st;
  const Format* f = parse_format(fmt, st);
  if (!f) return st;
  if (f->has_no_digits_output())
    return Status::error(iostat::format, detail::no_digits_message(*f));
  try {
    emit_statement(os, *f, items, true);
  } catch (const FormatWorkError& e) {
    return Status::error(iostat::format, e.what());
  }
  return st;
}

std::string line_items(const Format& f, std::span<const OutItem> items) {
  std::string s;
  Writer(f, items, s).run();
  return s;
}

namespace {

// Runs the statement of an internal write into text, with the end of each record in ends;
// a statement beyond the work limit gives 5006.
bool internal_records(const Format& f, std::span<const OutItem> items, std::string& text,
                      std::vector<std::size_t>& ends, Status& st) {
  try {
    Writer(f, items, text, &ends).run();
    return true;
  } catch (const FormatWorkError& e) {
    st = Status::error(iostat::format, e.what());
    return false;
  }
}

}  // namespace

Status write_into_items(CharSpan dest, const Format& f, std::span<const OutItem> items) {
  StatementText stext;
  StatementEnds sends;
  const std::string& text = stext.text();
  const std::vector<std::size_t>& ends = sends.ends();
  Status st;
  if (!internal_records(f, items, stext.text(), sends.ends(), st)) return st;
  const std::size_t first = ends[0];
  // The first record overflowing the text is met before the end of that record is.
  if (first <= dest.size() && ends.size() > 1)
    return Status::error(iostat::end_of_file, "End of file: the internal write needs " + std::to_string(ends.size()) +
                                                  " records, the text holds one");
  if (first > dest.size())
    return Status::error(iostat::end_of_record, "End of record: the internal write needs " + std::to_string(first) +
                                                    " characters, the text holds " + std::to_string(dest.size()));
  dest = std::string_view(text.data(), first);
  return Status{};
}

Status write_into_items(std::span<const CharSpan> dest, const Format& f, std::span<const OutItem> items) {
  StatementText stext;
  StatementEnds sends;
  const std::string& text = stext.text();
  const std::vector<std::size_t>& ends = sends.ends();
  Status st;
  if (!internal_records(f, items, stext.text(), sends.ends(), st)) return st;
  // Records are checked in the order they are written: an overflowing record before the
  // array runs out gives -2, running out first gives -1.
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const std::size_t size = ends[i] - (i ? ends[i - 1] : 0);
    if (i >= dest.size())
      return Status::error(iostat::end_of_file, "End of file: the internal write needs " +
                                                    std::to_string(ends.size()) + " records, the text array holds " +
                                                    std::to_string(dest.size()));
    if (size > dest[i].size())
      return Status::error(iostat::end_of_record, "End of record: record " + std::to_string(i + 1) + " needs " +
                                                      std::to_string(size) + " characters, the text holds " +
                                                      std::to_string(dest[i].size()));
  }
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const std::size_t start = i ? ends[i - 1] : 0;
    CharSpan d = dest[i];
    d = std::string_view(text.data() + start, ends[i] - start);
  }
  return Status{};
}

}  // namespace fio
