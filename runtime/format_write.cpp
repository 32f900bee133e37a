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

class Writer {
 public:
  Writer(const Format& f, std::span<const OutItem> items, std::vector<FieldSpan>* spans = nullptr)
      : f_(f), items_(items), spans_(spans),
        budget_(kMaxStatementWork + kStatementWorkPerItem * static_cast<int64_t>(items.size())) {
    rec_.reserve(160);
  }

  Records run() {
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
            charge(t, static_cast<int64_t>(t.w) + static_cast<int64_t>(pos_ > rec_.size() ? pos_ - rec_.size() : 0));
            const std::size_t at = pos_;
            edit(t, items_[next_], next_ + 1);
            if (spans_) spans_->push_back({out_.lines.size(), at, pos_ - at, items_[next_].kind});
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
          out_.advance = false;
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

  Records finish() {
    detail::last_statement_work = work_;
    out_.lines.push_back(std::move(rec_));
    return std::move(out_);
  }
  void end_record() {
    out_.lines.push_back(std::move(rec_));
    rec_ = std::string();
    rec_.reserve(160);
    pos_ = 0;
    written_ = 0;
  }
  // Writes s at the current position, overwriting.
  void put(std::string_view s) {
    if (pos_ + s.size() > rec_.size()) rec_.resize(pos_ + s.size(), ' ');
    rec_.replace(pos_, s.size(), s);
    pos_ += s.size();
    written_ = pos_;
  }
  // Runs an editor that appends its field: straight into the record at its end, else
  // through a scratch text that is then written over the record.
  template <class Fn>
  void field(Fn&& fn) {
    if (pos_ >= rec_.size()) {
      if (pos_ > rec_.size()) rec_.resize(pos_, ' ');
      fn(rec_);
      pos_ = rec_.size();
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
  std::vector<FieldSpan>* spans_;
  std::size_t next_ = 0;
  Records out_;
  std::string rec_;
  std::size_t pos_ = 0;
  std::size_t written_ = 0;  // end of the last output in the record
  std::string tmp_;
  detail::FormatGroups groups_;
  int64_t work_ = 0;
  const int64_t budget_;
};

}  // namespace

Records format_records(const Format& f, std::span<const OutItem> items) { return Writer(f, items).run(); }
Records format_records(const Format& f, std::span<const OutItem> items, std::vector<FieldSpan>& spans) {
  spans.clear();
  return Writer(f, items, &spans).run();
}

namespace {
void emit(std::ostream& os, const Records& r, bool advance) {
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    os.write(r.lines[i].data(), static_cast<std::streamsize>(r.lines[i].size()));
    if (i + 1 < r.lines.size() || (advance && r.advance)) os.put('\n');
  }
}
}  // namespace

void write_items(std::ostream& os, const Format& f, std::span<const OutItem> items, bool advance) {
  emit(os, format_records(f, items), advance);
}

Status write_checked_items(std::ostream& os, std::string_view fmt, std::span<const OutItem> items) {
  Status st;
  const Format* f = parse_format(fmt, st);
  if (!f) return st;
  if (f->has_no_digits_output())
    return Status::error(iostat::format, detail::no_digits_message(*f));
  try {
    emit(os, format_records(*f, items), true);
  } catch (const FormatWorkError& e) {
    return Status::error(iostat::format, e.what());
  }
  return st;
}

std::string line_items(const Format& f, std::span<const OutItem> items) {
  Records r = format_records(f, items);
  if (r.lines.size() == 1) return std::move(r.lines[0]);
  std::string s;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    if (i) s.push_back('\n');
    s += r.lines[i];
  }
  return s;
}

// Runs the statement of an internal write; a statement beyond the work limit gives 5006.
bool internal_records(const Format& f, std::span<const OutItem> items, Records& r, Status& st) {
  try {
    r = format_records(f, items);
    return true;
  } catch (const FormatWorkError& e) {
    st = Status::error(iostat::format, e.what());
    return false;
  }
}

Status write_into_items(CharSpan dest, const Format& f, std::span<const OutItem> items) {
  Records r;
  Status st;
  if (!internal_records(f, items, r, st)) return st;
  // The first record overflowing the text is met before the end of that record is.
  if (r.lines[0].size() <= dest.size() && r.lines.size() > 1)
    return Status::error(iostat::end_of_file, "End of file: the internal write needs " + std::to_string(r.lines.size()) +
                                                  " records, the text holds one");
  if (r.lines[0].size() > dest.size())
    return Status::error(iostat::end_of_record, "End of record: the internal write needs " +
                                                    std::to_string(r.lines[0].size()) + " characters, the text holds " +
                                                    std::to_string(dest.size()));
  dest = r.lines[0];
  return Status{};
}

Status write_into_items(std::span<const CharSpan> dest, const Format& f, std::span<const OutItem> items) {
  Records r;
  Status st;
  if (!internal_records(f, items, r, st)) return st;
  // Records are checked in the order they are written: an overflowing record before the
  // array runs out gives -2, running out first gives -1.
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    if (i >= dest.size())
      return Status::error(iostat::end_of_file, "End of file: the internal write needs " +
                                                    std::to_string(r.lines.size()) + " records, the text array holds " +
                                                    std::to_string(dest.size()));
    if (r.lines[i].size() > dest[i].size())
      return Status::error(iostat::end_of_record, "End of record: record " + std::to_string(i + 1) + " needs " +
                                                      std::to_string(r.lines[i].size()) + " characters, the text holds " +
                                                      std::to_string(dest[i].size()));
  }
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    CharSpan d = dest[i];
    d = r.lines[i];
  }
  return Status{};
}

}  // namespace fio
