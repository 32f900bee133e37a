// Binary files: sequential records, each framed by its byte count as a 4-byte little-endian
// integer before and after it, and fixed-size byte images of records built field by field at
// given offsets. Everything is encoded little-endian whatever the host: int32 two's
// complement, IEEE single and double, texts one byte per character blank-padded without a
// terminator, logicals as int32 with true = -1 and false = 0 (a reader tests the lowest bit,
// so files that store true as 1 read the same).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/array.h"
#include "runtime/status.h"

namespace fio {

using Bytes = std::vector<std::uint8_t>;

// Status of a record file whose structure is broken (the reference run time's number).
namespace iostat {
inline constexpr int corrupt_file = 5017;
}

// ---- little-endian fields ---------------------------------------------------------------

void put_i32(std::uint8_t* p, int32_t v);
void put_f32(std::uint8_t* p, float v);
void put_f64(std::uint8_t* p, double v);
int32_t get_i32(const std::uint8_t* p);
float get_f32(const std::uint8_t* p);
double get_f64(const std::uint8_t* p);

// ---- a fixed-size image of a record --------------------------------------------------------

// Zero-filled at creation, so padding bytes stay zero. Writing outside the image is a fault
// of the layout code and throws std::out_of_range; reading outside it (a record from a file
// that is shorter than its layout) gives zeros / blanks and sets overrun().
class ByteImage {
 public:
  explicit ByteImage(std::size_t size = 0) : b_(size, 0) {}
  explicit ByteImage(Bytes bytes) : b_(std::move(bytes)) {}

  std::size_t size() const { return b_.size(); }
  const std::uint8_t* data() const { return b_.data(); }
  std::span<const std::uint8_t> bytes() const { return b_; }
  const Bytes& vector() const { return b_; }

  ByteImage& i32(std::size_t off, int32_t v);
  ByteImage& f32(std::size_t off, float v);
  ByteImage& f64(std::size_t off, double v);
  // width bytes: the text cut or padded with blanks.
  ByteImage& chars(std::size_t off, std::size_t width, std::string_view text);
  ByteImage& logical32(std::size_t off, bool v);
  // Nine values column by column: (1,1), (2,1), (3,1), (1,2) ...
  ByteImage& mat3_colmajor(std::size_t off, const Mat3<float>& m);
  ByteImage& mat3_colmajor(std::size_t off, const Mat3<double>& m);
  ByteImage& mat3_colmajor(std::size_t off, const Mat3<int32_t>& m);
  ByteImage& raw(std::size_t off, std::span<const std::uint8_t> bytes);

  int32_t read_i32(std::size_t off) const;
  float read_f32(std::size_t off) const;
  double read_f64(std::size_t off) const;
  std::string read_chars(std::size_t off, std::size_t width) const;
  bool read_logical32(std::size_t off) const;
  Mat3<float> read_mat3_f32(std::size_t off) const;
  Mat3<double> read_mat3_f64(std::size_t off) const;
  Mat3<int32_t> read_mat3_i32(std::size_t off) const;

  // True once a read went past the end of the image.
  bool overrun() const { return overrun_; }

 private:
  std::uint8_t* at(std::size_t off, std::size_t n);
  const std::uint8_t* read_at(std::size_t off, std::size_t n) const;
  Bytes b_;
  mutable bool overrun_ = false;
};

// ---- sequential record files ----------------------------------------------------------------

// Writes records to a binary stream: begin(), typed appends, end().
class SeqRecordWriter {
 public:
  explicit SeqRecordWriter(std::ostream& out, std::string name = {}) : out_(&out), name_(std::move(name)) {}

  void begin() { rec_.clear(); }
  SeqRecordWriter& i32(int32_t v);
  SeqRecordWriter& f32(float v);
  SeqRecordWriter& f64(double v);
  SeqRecordWriter& chars(std::string_view text);                     // its length in bytes
  SeqRecordWriter& chars(std::string_view text, std::size_t width);  // cut or blank-padded
  SeqRecordWriter& logical(bool v);                                  // int32 -1 / 0
  SeqRecordWriter& bytes(std::span<const std::uint8_t> b);
  SeqRecordWriter& image(const ByteImage& img) { return bytes(img.bytes()); }
  // Writes the record framed by its length; an empty record is two zero words.
  Status end();
  // begin(), the image, end().
  Status record(const ByteImage& img);

  std::size_t size() const { return rec_.size(); }  // bytes of the record being built

 private:
  std::ostream* out_;
  std::string name_;
  Bytes rec_;
};

// Reads the records of a sequential record file held in memory.
class SeqRecordReader {
 public:
  SeqRecordReader() = default;
  explicit SeqRecordReader(Bytes data, std::string name = {}) : data_(std::move(data)), name_(std::move(name)) {}
  // Loads a whole file; an error status naming the file when it cannot be read.
  Status open(const std::string& path);

  // The next record's bytes. Status -1 at the end of the file; 5017 with a message naming the
  // file and the record when the file ends inside a record or its two lengths differ.
  Status next(Bytes& record);
  Status next(ByteImage& record);
  void rewind() { pos_ = 0, count_ = 0; }
  bool at_end() const { return pos_ >= data_.size(); }
  std::size_t records_read() const { return count_; }
  const std::string& name() const { return name_; }

 private:
  Bytes data_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;
  std::string name_;
};

}  // namespace fio
