// Records of a text source, read one at a time: CR before LF is dropped, a last line without
// a line end is still a record, and a record can be given back (backspace) or the source
// rewound. List-directed reads pull further records through it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace fio {

class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(std::vector<std::string> records, std::string name = {});
  // Reads the whole stream now (a stream that fails to read gives the records read before).
  explicit LineReader(std::istream& in, std::string name = {});
  // Reads the stream one line at a time, when the line is asked for (interactive input: a
  // prompt can be answered before the input ends). Records already read stay available to
  // backspace and rewind.
  static LineReader streaming(std::istream& in, std::string name = {});
  static LineReader from_text(std::string_view text, std::string name = {});

  // Opens and loads a file; false when it cannot be read (the reader is then empty).
  bool open(const std::string& path);

  // The next record; false at end of file (rec is then left empty).
  bool next(std::string& rec);
  // As next(), but the record ends at its first carriage return, kept as its last
  // character: the formatted reader, for which a lone carriage return ends a record, takes
  // a line of many of them piece by piece without copying its rest each time.
  bool next_to_cr(std::string& rec);
  // As next(), without a copy: the view stays valid until the next call that reads a
  // record (a streaming reader may move the records it holds when it reads more).
  bool next_view(std::string_view& rec);
  // The next record is the rest of the one last returned, from offset on (a lone carriage
  // return inside a line ended the record there, and the formatted reader met it).
  void resume_at(std::size_t offset);
  // Whether the record last returned is the file's last one and no line end follows it.
  bool in_unterminated_last_record() const {
    return unterminated_ && pos_ == recs_.size() && live_ == nullptr && resume_ == npos_;
  }
  // The next record is the one most recently returned again (no effect at the start).
  // After a read that met the end of the file, the first backspace steps back over that
  // end only, so the next read meets it again; a second one gives the last record back.
  void backspace();
  void rewind() {
    pos_ = 0;
    past_end_ = false;
    resume_ = piece_ = npos_;
  }
  bool at_end();

  // Records returned so far: the 1-based number of the record last read.
  std::size_t line_number() const { return pos_; }
  // Records held (for a streaming reader: those read so far).
  std::size_t record_count() const { return recs_.size(); }
  const std::string& record(std::size_t i) const { return recs_.at(i - 1); }  // 1-based

  // The unit number shown in messages (0 when the source has none) and the file's name.
  int unit_number() const { return unit_; }
  void set_unit_number(int u) { unit_ = u; }
  const std::string& name() const { return name_; }

 private:
  void split(std::string_view text);
  bool pull();  // one more record from a streaming source
  bool next_piece(std::string_view& rec, bool to_cr);
  std::vector<std::string> recs_;
  std::istream* live_ = nullptr;
  static constexpr std::size_t npos_ = static_cast<std::size_t>(-1);
  std::size_t pos_ = 0;
  bool past_end_ = false;  // the last next() met the end of the file
  bool unterminated_ = false;  // the last record has no line end
  std::size_t resume_ = npos_;  // next() returns the last record from here on
  std::size_t piece_ = npos_;   // where the record last returned began in its line
  int unit_ = 0;
  std::string name_;
};

}  // namespace fio
