// Numbered units of a program, for the places where unit numbers show (messages, the lowest
// free unit, "is this file already open"), the console stream that a windowed program can
// redirect, and an output stream that holds its last record back so it can be taken again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "runtime/binary.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/status.h"

namespace fio {

// Status numbers of the unit table (the reference run time's).
namespace iostat {
inline constexpr int bad_unit = 5002;      // a unit number outside 0..2147483647
inline constexpr int already_open = 5004;  // the file is connected to another unit
inline constexpr int bad_action = 5007;    // writing on a unit opened for reading
}  // namespace iostat

// ---- the console (unit 6) ------------------------------------------------------------------

// The program's message stream: the standard output unless redirected.
std::ostream& console();
// Sends the console to another stream buffer (the windowed program's text area); nullptr
// restores the standard output.
void set_console(std::streambuf* sink);
// The standard input as records, read when first used.
LineReader& console_in();

// ---- an output stream that can take back its last record -----------------------------------

namespace detail {
class HoldBackBuf : public std::streambuf {
 public:
  std::ostream* sink = nullptr;
  std::string pending;  // the record being written (no line end yet)
  std::string held;     // the last complete record with its line end, not yet passed on
  bool has_held = false;
  // Hands text to the sink (nothing without one).
  void pass_on(const char* s, std::size_t n);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
};
struct HoldBackBufHolder {
  HoldBackBuf buf_;
};
}  // namespace detail

// Records written here reach the sink one record late: backspace() drops the last record
// (a record still open, after output without a line end, is ended and dropped). One record
// can be taken back at a time. finish() (and destruction) passes on what is held.
class RecordWriter : private detail::HoldBackBufHolder, public std::ostream {
 public:
  explicit RecordWriter(std::ostream* sink = nullptr) : std::ostream(&buf_) { buf_.sink = sink; }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter() override { finish(); }

  bool backspace();
  // Passes on the held record and ends an open one; then flushes the sink.
  void finish();
  bool holding() const { return buf_.has_held || !buf_.pending.empty(); }
};

// ---- units ---------------------------------------------------------------------------------

enum class OpenMode {
  Replace,    // output: the file is created or replaced (when the unit is closed)
  Old,        // input: an existing file, read only
  Unknown,    // the file may exist: it is read, and writes replace it from the position reached
  Append,     // output after the existing content (a missing file is created)
  ReadWrite,  // an existing file, read and then rewritten (typically after rewind())
};
enum class Form { Formatted, Unformatted };

class UnitTable;

// One connection. A file is written through an AtomicFile: the file on disk changes only when
// the unit is closed (or rewound after writing), all at once. Writing after reading k records
// keeps those k records and replaces the rest, as sequential files behave.
class Unit {
 public:
  int number() const { return number_; }
  const std::string& name() const { return name_; }
  OpenMode mode() const { return mode_; }
  Form form() const { return form_; }
  bool writable() const;
  // Opened while a run's files are kept (UnitTable::keep_run_files), not before the run (a log).
  bool of_run() const { return of_run_; }

  // Formatted input: the file's records (for unit 5 the standard input).
  LineReader& in();
  // Formatted output: the file's RecordWriter, or the console / standard error.
  std::ostream& out();
  // Unformatted records.
  SeqRecordWriter& records();
  SeqRecordReader& record_reader() { return rreader_; }

  // Reading starts again at the first record. Output written so far is committed first and
  // read back, and a later write replaces the file from its start.
  Status rewind();
  // Output: drops the last record written; otherwise the last record read is given back.
  bool backspace();

  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit();

 private:
  friend class UnitTable;
  enum class Kind { File, Stdin, Stdout, Stderr };
  Unit(int n, Kind k) : number_(n), kind_(k) {}
  Status start_output();
  Status finish_output(bool keep);
  // Drops the output written so far, the file of its name left as it was; written, when
  // given, gets what had been written.
  void drop_output(std::string* written);
  // It is writing anew a regular file that stands and whose first line is not the first line
  // written here: a file it may not replace while the run's inputs are not known.
  bool replaces_other_file();
  Status load();

  int number_;
  Kind kind_;
  std::string name_;
  std::string key_;  // the entry the name reaches (entry_key), for lookups by name
  OpenMode mode_ = OpenMode::Unknown;
  Form form_ = Form::Formatted;
  bool existed_ = false;
  bool writing_ = false;
  bool of_run_ = false;  // opened while a run's files are kept (UnitTable::keep_run_files)
  bool over_input_ = false;  // its output would replace an input of the run (UnitTable::add_run_input)
  Status write_error_;
  LineReader in_;
  SeqRecordReader rreader_;
  AtomicFile file_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<SeqRecordWriter> records_;
};

// The units of one program: 0 (standard error), 5 (standard input) and 6 (the console) are
// connected from the start.
class UnitTable {
 public:
  UnitTable();
  // Closes every unit, keeping what was written (as at the end of a program); when closing
  // fails by an exception, the files being written are left as they were.
  ~UnitTable();

  // Connects unit n to the file; whatever was connected to n is closed first. A file can be
  // connected to two units only when both only read it.
  Status open(int n, const std::string& path, OpenMode mode, Form form = Form::Formatted);
  Unit* find(int n);
  Unit* find_by_name(const std::string& path);
  // Disconnects n; delete_file removes the file (and anything written to it).
  Status close(int n, bool delete_file = false);
  Status close_all();
  // The lowest unit number from 1 to 499 that is not connected, or -1.
  int free_unit() const;
  // Closes everything and connects 0, 5 and 6 again; the run's files are no longer kept.
  void reset();
  // A run starts: from here on (to the next call or reset()) the files read (Old) and
  // written (Replace, Append) on the units are kept, and a file opened to be written that the
  // run has read, or opened to be read that the run has written (the same file,
  // check_run_files), is refused, so that no output of the run replaces one of its inputs.
  // The second refusal reads "Cannot open file '<input>': it is the output file '<output>'
  // that this run wrote, not one of its inputs" (code EEXIST).
  // A file opened to be read and rewritten (ReadWrite, Unknown: a control file, a reflection
  // file the run updates) is rewritten by its own rules.
  void keep_run_files();
  // For a file the run writes outside the table (a model saved by fio::AtomicFile): the
  // refusal open() would give it to be written, or ok.
  Status check_run_output(const std::string& path) const;
  // The files given to the run, known before they are opened (typed, or named by the control
  // file), as the run's owner keeps them: while a run is kept, an output over one of them is
  // refused as over a file the run has read. The table keeps no copy: the owner's list is
  // asked at each open (nullptr: none given).
  void set_given_inputs(std::function<std::vector<std::string>()> given);
  // A file given to the run: a unit open now to write it (a log opened before the run, a
  // listing: the file of an output changes only when its unit is closed) is marked over_input
  // and never put in place, and the refusal names it: "Cannot open file '<output>': it would
  // replace the input file '<input>' of this run, which is left as it was". Opening such a
  // file to be read during a run is refused so too, and marks that unit the same way.
  Status add_run_input(const std::string& path);
  // A run that stops before it knows the files it reads (its control file did not name them):
  // each unit opened before the run (a log) to replace a regular file that stands is marked
  // over_input, and so never put in place, unless that file's first line is the first line
  // the unit has written (an earlier output of the same kind, the log of an earlier run).
  void mark_outputs_over_unknown_inputs();
  // The units marked over_input, lowest number first.
  std::vector<int> units_over_inputs() const;
  // Disconnects n without putting what it wrote in place (the file of its name is left as it
  // was) and returns what it had written.
  std::string drop(int n);
  // Every unit opened since keep_run_files() is disconnected, what each wrote dropped: a
  // refused run makes no file.
  void drop_run_units();
  // The run ends: every unit opened since keep_run_files() that is still connected is closed,
  // keeping what was written, so that each of the run's files is settled where the run worked,
  // under the name it was opened by, before the program moves to another folder (a run of a
  // job in another folder goes back to the folder it started in). The units opened before the
  // run, or after this call (a front end's log), stay connected. The first failure is returned.
  Status close_run_units();

 private:
  void preconnect();
  Status check_run_file(const std::string& path, OpenMode mode) const;
  void note_run_file(const std::string& path, OpenMode mode);
  Status mark_outputs_over(const std::string& input);
  std::map<int, std::unique_ptr<Unit>> units_;
  bool keep_run_files_ = false;
  bool marks_run_units_ = false;  // from keep_run_files() to close_run_units()
  std::vector<std::string> run_inputs_, run_outputs_;  // the files the run opened
  std::function<std::vector<std::string>()> given_inputs_;
};

}  // namespace fio
