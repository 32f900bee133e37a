// The console stream, the hold-back record writer and the program's unit table.
#include "runtime/units.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace fio {

namespace fs = std::filesystem;

namespace {

struct ConsoleState {
  std::ostream os;
  ConsoleState() : os(std::cout.rdbuf()) {}
};
ConsoleState& console_state() {
  static ConsoleState c;
  return c;
}

// Where refused writes go: a stream that is always in a failed state.
std::ostream& null_stream() {
  static std::ostream s(nullptr);
  s.setstate(std::ios::badbit);
  return s;
}

Status no_such_file(const std::string& path) {
  std::error_code ec(ENOENT, std::generic_category());
  return Status::error(ENOENT, "Cannot open file '" + path + "': " + ec.message());
}

}  // namespace

std::ostream& console() { return console_state().os; }

void set_console(std::streambuf* sink) {
  std::ostream& os = console_state().os;
  os.flush();
  os.rdbuf(sink ? sink : std::cout.rdbuf());
  os.clear();
}

LineReader& console_in() {
  static LineReader in = [] {
    LineReader r = LineReader::streaming(std::cin, "standard input");
    r.set_unit_number(5);
    return r;
  }();
  return in;
}

// ---- RecordWriter ---------------------------------------------------------------------------

namespace detail {

void HoldBackBuf::pass_on(const char* s, std::size_t n) {
  if (sink != nullptr && n > 0) sink->write(s, static_cast<std::streamsize>(n));
}

HoldBackBuf::int_type HoldBackBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

// The records this text completes: the last of them is held back, the ones before it (and
// the record held until now) are passed on, and the text after the last line end stays
// pending. A statement's records usually arrive in one call, so the sink sees one write.
std::streamsize HoldBackBuf::xsputn(const char* s, std::streamsize n) {
  const std::size_t len = static_cast<std::size_t>(n);
  const char* last = len ? static_cast<const char*>(memrchr(s, '\n', len)) : nullptr;
  if (last == nullptr) {
    pending.append(s, len);
    return n;
  }
  const char* prev = last > s ? static_cast<const char*>(memrchr(s, '\n', static_cast<std::size_t>(last - s))) : nullptr;
  if (has_held) pass_on(held.data(), held.size());
  if (prev != nullptr) {
    pass_on(pending.data(), pending.size());
    pass_on(s, static_cast<std::size_t>(prev + 1 - s));
    held.assign(prev + 1, last + 1);
  } else {
    held.swap(pending);
    held.append(s, static_cast<std::size_t>(last + 1 - s));
  }
  has_held = true;
  pending.assign(last + 1, s + len);
  return n;
}

// A flush passes on the records already released; the held one stays takeable.
int HoldBackBuf::sync() {
  if (sink) sink->flush();
  return 0;
}

}  // namespace detail

bool RecordWriter::backspace() {
  if (!buf_.pending.empty()) {
    buf_.pending.clear();
    return true;
  }
  if (!buf_.has_held) return false;
  buf_.held.clear();
  buf_.has_held = false;
  return true;
}

void RecordWriter::finish() {
  if (buf_.has_held) buf_.pass_on(buf_.held.data(), buf_.held.size());
  buf_.held.clear();
  buf_.has_held = false;
  // A record left open by output without a line end is ended.
  if (!buf_.pending.empty()) {
    buf_.pending.push_back('\n');
    buf_.pass_on(buf_.pending.data(), buf_.pending.size());
  }
  buf_.pending.clear();
  if (buf_.sink) buf_.sink->flush();
}

// ---- Unit -----------------------------------------------------------------------------------

Unit::~Unit() = default;

bool Unit::writable() const {
  switch (kind_) {
    case Kind::Stdin: return false;
    case Kind::Stdout:
    case Kind::Stderr: return true;
    case Kind::File: return mode_ != OpenMode::Old;
  }
  return false;
}

Status Unit::load() {
  if (form_ == Form::Unformatted) return rreader_.open(name_);
  if (!in_.open(name_)) {
    std::error_code ec(errno ? errno : EIO, std::generic_category());
    // What the file is (a folder, a device) or the system's reason, from the failed open.
    std::string reason = in_.failure();
    if (reason.empty()) reason = ec.message();
    return Status::error(ec.value(), "Cannot read file '" + name_ + "': " + reason);
  }
  in_.set_unit_number(number_);
  return {};
}

// Starts writing the file: the part that is kept (everything for an append, else the records
// read so far) goes to the new content first.
Status Unit::start_output() {
  if (writing_) return {};
  if (!writable()) return Status::error(iostat::bad_action, "Cannot write to file opened for READ: '" + name_ + "'");
  const bool binary = form_ == Form::Unformatted;
  if (Status s = file_.open(name_, binary); !s.ok()) return s;
  std::ostream& os = file_.stream();
  if (mode_ == OpenMode::Append && existed_ && !file_.in_place()) {
    std::string content;
    if (Status r = read_file(name_, content); !r.ok()) {
      file_.discard();
      return Status::error(r.code, r.message + " to append to it");
    }
    os.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!binary && !content.empty() && content.back() != '\n') os.put('\n');
  } else if (binary) {
    // Records read so far are kept.
    SeqRecordReader copy = rreader_;
    copy.rewind();
    Bytes rec;
    SeqRecordWriter w(os, name_);
    for (std::size_t k = 0; k < rreader_.records_read() && copy.next(rec).ok(); ++k) {
      w.begin();
      w.bytes(rec);
      w.end();
    }
  } else if (!file_.in_place()) {
    for (std::size_t k = 1; k <= in_.line_number(); ++k) {
      const std::string& r = in_.record(k);
      os.write(r.data(), static_cast<std::streamsize>(r.size()));
      os.put('\n');
    }
  }
  writing_ = true;
  if (binary) records_ = std::make_unique<SeqRecordWriter>(os, name_);
  else writer_ = std::make_unique<RecordWriter>(&os);
  return {};
}

void Unit::drop_output(std::string* written) {
  if (!writing_) return;
  if (writer_) writer_->finish();
  writer_.reset();
  records_.reset();
  writing_ = false;
  if (written) *written = file_.discard_written();
  else file_.discard();
}

bool Unit::replaces_other_file() {
  std::error_code ec;
  if (!writing_ || file_.in_place() || !fs::is_regular_file(name_, ec)) return false;
  file_.stream().flush();
  // The first line written, then as many bytes of the file that stands and one more (a data
  // file of one long line is not read whole); a file that cannot be read is taken for
  // another program's.
  std::string written;
  if (std::ifstream mine(file_.temp_path(), std::ios::binary); !std::getline(mine, written)) return true;
  std::ifstream in(name_, std::ios::binary);
  std::string standing(written.size() + 1, '\0');
  in.read(standing.data(), static_cast<std::streamsize>(standing.size()));
  if (in.bad()) return true;
  standing.resize(static_cast<std::size_t>(in.gcount()));
  return standing != written + "\n" && standing != written;
}

Status Unit::finish_output(bool keep) {
  if (!writing_) return {};
  if (writer_) writer_->finish();
  writer_.reset();
  records_.reset();
  writing_ = false;
  if (!keep) {
    file_.discard();
    return {};
  }
  return file_.commit();
}

LineReader& Unit::in() {
  if (kind_ == Kind::Stdin) return console_in();
  return in_;
}

std::ostream& Unit::out() {
  switch (kind_) {
    case Kind::Stdout: return console();
    case Kind::Stderr: return std::cerr;
    case Kind::Stdin:
      write_error_ = Status::error(iostat::bad_action, "Cannot write to the standard input");
      return null_stream();
    case Kind::File: break;
  }
  if (form_ != Form::Formatted) {
    write_error_ = Status::error(iostat::format, "Formatted output on the unformatted file '" + name_ + "'");
    return null_stream();
  }
  if (!writing_) {
    Status s = start_output();
    if (!s.ok()) {
      write_error_ = s;
      return null_stream();
    }
  }
  return *writer_;
}

SeqRecordWriter& Unit::records() {
  static SeqRecordWriter refused(null_stream(), "a unit not open for unformatted output");
  if (kind_ != Kind::File || form_ != Form::Unformatted) {
    write_error_ = Status::error(iostat::format, "Unformatted output on the formatted unit " + std::to_string(number_));
    return refused;
  }
  if (!writing_) {
    Status s = start_output();
    if (!s.ok()) {
      write_error_ = s;
      return refused;
    }
  }
  return *records_;
}

Status Unit::rewind() {
  if (kind_ != Kind::File) return {};
  Status s;
  if (writing_ && over_input_) {
    drop_output(nullptr);
  } else if (writing_) {
    s = finish_output(true);
    existed_ = true;
    if (s.ok()) s = load();
  }
  // From here on a write replaces the file from the position reached by reading.
  if (mode_ == OpenMode::Append) mode_ = OpenMode::Unknown;
  in_.rewind();
  rreader_.rewind();
  return s;
}

bool Unit::backspace() {
  if (kind_ != Kind::File || form_ != Form::Formatted) return false;
  if (writing_ && writer_ && writer_->holding()) return writer_->backspace();
  if (in_.line_number() == 0) return false;
  in_.backspace();
  return true;
}

// ---- UnitTable ------------------------------------------------------------------------------

UnitTable::UnitTable() { preconnect(); }

// Where closing fails by an exception (no memory left to name a file, say), the units are
// dropped instead: a file being written is then left as it was, its temporary removed, and
// nothing escapes the destructor.
UnitTable::~UnitTable() {
  try {
    close_all();
  } catch (...) {
    units_.clear();
  }
}

void UnitTable::preconnect() {
  units_[0] = std::unique_ptr<Unit>(new Unit(0, Unit::Kind::Stderr));
  units_[5] = std::unique_ptr<Unit>(new Unit(5, Unit::Kind::Stdin));
  units_[6] = std::unique_ptr<Unit>(new Unit(6, Unit::Kind::Stdout));
}

void UnitTable::reset() {
  close_all();
  preconnect();
  keep_run_files_ = false;
  marks_run_units_ = false;
  run_inputs_.clear();
  run_outputs_.clear();
}

void UnitTable::keep_run_files() {
  keep_run_files_ = true;
  marks_run_units_ = true;
  run_inputs_.clear();
  run_outputs_.clear();
}

// A write checks the files read so far; a read, each file written so far (one at a time: an
// output may be opened again, to be appended to). A file the run wrote is no longer what stood
// before the run, so its refusal as an input says what it is, not that it is left as it was.
Status UnitTable::check_run_file(const std::string& path, OpenMode mode) const {
  if (!keep_run_files_) return {};
  if (mode == OpenMode::Replace || mode == OpenMode::Append) {
    if (Status st = check_run_files(run_inputs_, {path}); !st.ok()) return st;
    return given_inputs_ ? check_run_files(given_inputs_(), {path}) : Status{};
  }
  if (mode != OpenMode::Old) return {};
  for (const std::string& out : run_outputs_)
    if (!check_run_files({path}, {out}).ok())
      return Status::error(EEXIST, "Cannot open file '" + path + "': it is the output file '" + out +
                                       "' that this run wrote, not one of its inputs");
  return {};
}

Status UnitTable::check_run_output(const std::string& path) const { return check_run_file(path, OpenMode::Replace); }

// Each unit writing a new version of input (by identity: a hard link, a folder reached another
// way) is marked; the refusal names the first one marked now.
Status UnitTable::mark_outputs_over(const std::string& input) {
  Status first;
  for (auto& [n, u] : units_) {
    const bool output = u->mode_ == OpenMode::Replace || u->mode_ == OpenMode::Append;
    if (u->kind_ != Unit::Kind::File || !output || u->over_input_) continue;
    if (Status st = check_run_files({input}, {u->name_}); !st.ok()) {
      u->over_input_ = true;
      if (first.ok()) first = st;
    }
  }
  return first;
}

void UnitTable::set_given_inputs(std::function<std::vector<std::string>()> given) { given_inputs_ = std::move(given); }

Status UnitTable::add_run_input(const std::string& path) {
  if (path.empty()) return {};
  return mark_outputs_over(path);
}

void UnitTable::mark_outputs_over_unknown_inputs() {
  for (auto& [n, u] : units_)
    if (u->kind_ == Unit::Kind::File && u->mode_ == OpenMode::Replace && !u->of_run_ && u->replaces_other_file())
      u->over_input_ = true;
}

std::vector<int> UnitTable::units_over_inputs() const {
  std::vector<int> over;
  for (const auto& [n, u] : units_)
    if (u->over_input_) over.push_back(n);
  return over;
}

std::string UnitTable::drop(int n) {
  std::string written;
  auto it = units_.find(n);
  if (it == units_.end()) return written;
  if (it->second->kind_ == Unit::Kind::File) it->second->drop_output(&written);
  units_.erase(it);
  return written;
}

void UnitTable::drop_run_units() {
  marks_run_units_ = false;
  for (auto it = units_.begin(); it != units_.end();) {
    if (!it->second->of_run_) {
      ++it;
      continue;
    }
    it->second->drop_output(nullptr);
    it = units_.erase(it);
  }
}

// Only a file that opened is the run's: a name tried and not found is neither.
void UnitTable::note_run_file(const std::string& path, OpenMode mode) {
  if (!keep_run_files_) return;
  if (mode == OpenMode::Old) run_inputs_.push_back(path);
  else if (mode == OpenMode::Replace || mode == OpenMode::Append) run_outputs_.push_back(path);
}

Status UnitTable::open(int n, const std::string& path, OpenMode mode, Form form) {
  if (n < 0) return Status::error(iostat::bad_unit, "Bad unit number in OPEN statement");
  if (path.empty()) return Status::error(ENOENT, "Cannot open a file without a name on unit " + std::to_string(n));
  // A file the run reads that an open unit is writing anew stays as it is: the read is
  // refused and that output never put in place.
  if (mode == OpenMode::Old && keep_run_files_)
    if (Status over = mark_outputs_over(path); !over.ok()) return over;
  const std::string key = entry_key(path);
  for (const auto& [m, u] : units_) {
    if (m == n || u->kind_ != Unit::Kind::File || u->key_ != key) continue;
    // Two units may read one file; a file being written has one unit only.
    if (mode != OpenMode::Old || u->mode_ != OpenMode::Old)
      return Status::error(iostat::already_open, "File already opened in another unit: '" + path + "' is on unit " +
                                                     std::to_string(m));
  }
  if (Status clash = check_run_file(path, mode); !clash.ok()) {
    // A refused output is a failed write of the run, also where its writer only tells of it
    // and goes on: the run's status says so.
    if (mode == OpenMode::Replace || mode == OpenMode::Append) note_write_failure(clash.message, path);
    return clash;
  }
  Status closed = close(n);
  if (!closed.ok()) return closed;

  std::unique_ptr<Unit> u(new Unit(n, Unit::Kind::File));
  u->name_ = path;
  u->key_ = key;
  u->mode_ = mode;
  u->form_ = form;
  u->in_ = LineReader({}, path);
  u->in_.set_unit_number(n);
  std::error_code ec;
  u->existed_ = fs::exists(path, ec);
  // The name could not be looked up (a loop of links, a folder that may not be searched): the
  // read is tried all the same, so that the failure is said with the reason of that open.
  const bool unknown = !u->existed_ && ec;
  // A folder is refused here when it is to be read; a write is refused by the atomic file,
  // which notes the failure for the run.
  if (u->existed_ && mode != OpenMode::Replace && mode != OpenMode::Append && fs::is_directory(path, ec))
    return Status::error(EISDIR, "Cannot open file '" + path + "': Is a directory");
  Status s;
  switch (mode) {
    case OpenMode::Old:
    case OpenMode::ReadWrite:
      s = u->existed_ || unknown ? u->load() : no_such_file(path);
      break;
    case OpenMode::Unknown:
      // A missing file is created, as an empty file when nothing is written.
      s = u->existed_ || unknown ? u->load() : u->start_output();
      break;
    case OpenMode::Replace:
    case OpenMode::Append:
      s = u->start_output();
      break;
  }
  if (!s.ok()) return s;
  u->of_run_ = marks_run_units_;
  units_[n] = std::move(u);
  note_run_file(path, mode);
  return {};
}

Unit* UnitTable::find(int n) {
  auto it = units_.find(n);
  return it == units_.end() ? nullptr : it->second.get();
}

Unit* UnitTable::find_by_name(const std::string& path) {
  const std::string key = entry_key(path);
  for (auto& [n, u] : units_)
    if (u->kind_ == Unit::Kind::File && u->key_ == key) return u.get();
  return nullptr;
}

Status UnitTable::close(int n, bool delete_file) {
  auto it = units_.find(n);
  if (it == units_.end()) return {};  // closing a unit that is not connected does nothing
  Unit& u = *it->second;
  Status s;
  if (u.kind_ == Unit::Kind::File) {
    if (u.over_input_) {
      u.drop_output(nullptr);
    } else if (delete_file) {
      u.finish_output(false);
      std::error_code ec;
      fs::remove(u.name_, ec);
      if (ec) s = Status::error(ec.value(), "Cannot delete file '" + u.name_ + "': " + ec.message());
    } else {
      s = u.finish_output(true);
      if (s.ok() && !u.write_error_.ok()) s = u.write_error_;
    }
  } else if (u.kind_ != Unit::Kind::Stdin) {
    u.out().flush();
  }
  units_.erase(it);
  return s;
}

Status UnitTable::close_run_units() {
  marks_run_units_ = false;
  std::vector<int> opened;
  for (const auto& [n, u] : units_)
    if (u->of_run_) opened.push_back(n);
  Status first;
  for (int n : opened)
    if (Status s = close(n); first.ok() && !s.ok()) first = s;
  return first;
}

Status UnitTable::close_all() {
  Status first;
  while (!units_.empty()) {
    Status s = close(units_.begin()->first);
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

int UnitTable::free_unit() const {
  for (int n = 1; n <= 499; ++n)
    if (units_.find(n) == units_.end()) return n;
  return -1;
}

}  // namespace fio
