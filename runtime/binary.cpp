// Little-endian fields, record images and sequential record files.
#include "runtime/binary.h"

#include "runtime/files.h"

#include <bit>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace fio {

namespace {

// Byte i takes bits 8*i to 8*i+7, so the lowest byte comes first: 0x12345678 is stored as 78 56 34
// 12. U must be unsigned, which is why the callers pass signed and floating values through
// bit_cast.
template <class U>
void put_bits(std::uint8_t* p, U v) {
  for (std::size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}
template <class U>
U get_bits(const std::uint8_t* p) {
  U v = 0;
  // The byte is widened to U before the shift. Left as the promoted int, it could not be shifted
  // by up to 56 bits as the 8-byte fields need.
  for (std::size_t i = 0; i < sizeof(U); ++i) v = static_cast<U>(v | (static_cast<U>(p[i]) << (8 * i)));
  return v;
}

}  // namespace

// The bytes are assembled by shifts, so the encoding is little-endian on any host.
void put_i32(std::uint8_t* p, int32_t v) { put_bits(p, std::bit_cast<uint32_t>(v)); }
void put_f32(std::uint8_t* p, float v) { put_bits(p, std::bit_cast<uint32_t>(v)); }
void put_f64(std::uint8_t* p, double v) { put_bits(p, std::bit_cast<uint64_t>(v)); }
int32_t get_i32(const std::uint8_t* p) { return std::bit_cast<int32_t>(get_bits<uint32_t>(p)); }
float get_f32(const std::uint8_t* p) { return std::bit_cast<float>(get_bits<uint32_t>(p)); }
double get_f64(const std::uint8_t* p) { return std::bit_cast<double>(get_bits<uint64_t>(p)); }

// ---- ByteImage ------------------------------------------------------------------------------

std::uint8_t* ByteImage::at(std::size_t off, std::size_t n) {
  // The offset is tested first so that the subtraction cannot wrap. In an 8-byte image, 4 bytes at
  // offset 6 fail because 4 > 2, while zero bytes at offset 8 pass.
  if (off > b_.size() || n > b_.size() - off)
    throw std::out_of_range("field at byte " + std::to_string(off) + " (" + std::to_string(n) +
                            " bytes) outside a record image of " + std::to_string(b_.size()) + " bytes");
  return b_.data() + off;
}

// The read counterpart of at(): a field that does not fit gives null instead of an exception, and
// the callers turn that into zeros or blanks. The flag is mutable because reads are const, and no
// later read clears it, so one check after a batch of reads is enough.
const std::uint8_t* ByteImage::read_at(std::size_t off, std::size_t n) const {
  if (off > b_.size() || n > b_.size() - off) {
    overrun_ = true;
    return nullptr;
  }
  return b_.data() + off;
}

ByteImage& ByteImage::i32(std::size_t off, int32_t v) {
  put_i32(at(off, 4), v);
  return *this;
}
ByteImage& ByteImage::f32(std::size_t off, float v) {
  put_f32(at(off, 4), v);
  return *this;
}
ByteImage& ByteImage::f64(std::size_t off, double v) {
  put_f64(at(off, 8), v);
  return *this;
}
// All width bytes are overwritten, so nothing of an earlier, longer text remains: "ab" in width 4
// becomes "ab" and two blanks.
ByteImage& ByteImage::chars(std::size_t off, std::size_t width, std::string_view text) {
  std::uint8_t* p = at(off, width);
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
  return *this;
}
ByteImage& ByteImage::logical32(std::size_t off, bool v) { return i32(off, v ? -1 : 0); }
ByteImage& ByteImage::mat3_colmajor(std::size_t off, const Mat3<float>& m) {
  // Checks the whole 36-byte block before the first element is stored, so a matrix that does not
  // fit throws without leaving part of itself in the image.
  at(off, 36);
  for (std::size_t k = 0; k < 9; ++k) f32(off + 4 * k, m.a[k]);
  return *this;
}
ByteImage& ByteImage::mat3_colmajor(std::size_t off, const Mat3<double>& m) {
  at(off, 72);
  for (std::size_t k = 0; k < 9; ++k) f64(off + 8 * k, m.a[k]);
  return *this;
}
ByteImage& ByteImage::mat3_colmajor(std::size_t off, const Mat3<int32_t>& m) {
  at(off, 36);
  for (std::size_t k = 0; k < 9; ++k) i32(off + 4 * k, m.a[k]);
  return *this;
}
// The span sets the length. An empty one writes nothing, but its offset must still lie within the
// image or at its end.
ByteImage& ByteImage::raw(std::size_t off, std::span<const std::uint8_t> bytes) {
  std::uint8_t* p = at(off, bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = bytes[i];
  return *this;
}

// A zero from a short record looks like a stored zero; only overrun() tells them apart.
int32_t ByteImage::read_i32(std::size_t off) const {
  const std::uint8_t* p = read_at(off, 4);
  return p ? get_i32(p) : 0;
}
float ByteImage::read_f32(std::size_t off) const {
  const std::uint8_t* p = read_at(off, 4);
  return p ? get_f32(p) : 0.0f;
}
double ByteImage::read_f64(std::size_t off) const {
  const std::uint8_t* p = read_at(off, 8);
  return p ? get_f64(p) : 0.0;
}
// Trailing blanks are kept, so the result has exactly width characters whether or not the field
// fits.
std::string ByteImage::read_chars(std::size_t off, std::size_t width) const {
  const std::uint8_t* p = read_at(off, width);
  if (!p) return std::string(width, ' ');
  return std::string(reinterpret_cast<const char*>(p), width);
}
// Both -1 and 1 have the lowest bit set and read as true, while 2 reads as false. A field outside
// the image reads as 0, hence false.
bool ByteImage::read_logical32(std::size_t off) const { return (read_i32(off) & 1) != 0; }
Mat3<float> ByteImage::read_mat3_f32(std::size_t off) const {
  Mat3<float> m;
  // Tests the full block first, so a matrix that is only partly inside the image comes back
  // default-constructed rather than half filled.
  if (!read_at(off, 36)) return m;
  for (std::size_t k = 0; k < 9; ++k) m.a[k] = read_f32(off + 4 * k);
  return m;
}
Mat3<double> ByteImage::read_mat3_f64(std::size_t off) const {
  Mat3<double> m;
  if (!read_at(off, 72)) return m;
  for (std::size_t k = 0; k < 9; ++k) m.a[k] = read_f64(off + 8 * k);
  return m;
}
Mat3<int32_t> ByteImage::read_mat3_i32(std::size_t off) const {
  Mat3<int32_t> m;
  if (!read_at(off, 36)) return m;
  for (std::size_t k = 0; k < 9; ++k) m.a[k] = read_i32(off + 4 * k);
  return m;
}

// ---- SeqRecordWriter ------------------------------------------------------------------------

SeqRecordWriter& SeqRecordWriter::i32(int32_t v) {
  std::uint8_t b[4];
  put_i32(b, v);
  rec_.insert(rec_.end(), b, b + 4);
  return *this;
}
SeqRecordWriter& SeqRecordWriter::f32(float v) {
  std::uint8_t b[4];
  put_f32(b, v);
  rec_.insert(rec_.end(), b, b + 4);
  return *this;
}
SeqRecordWriter& SeqRecordWriter::f64(double v) {
  std::uint8_t b[8];
  put_f64(b, v);
  rec_.insert(rec_.end(), b, b + 8);
  return *this;
}
SeqRecordWriter& SeqRecordWriter::chars(std::string_view text) {
  for (char c : text) rec_.push_back(static_cast<std::uint8_t>(c));
  return *this;
}
SeqRecordWriter& SeqRecordWriter::chars(std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) rec_.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '));
  return *this;
}
SeqRecordWriter& SeqRecordWriter::logical(bool v) { return i32(v ? -1 : 0); }
SeqRecordWriter& SeqRecordWriter::bytes(std::span<const std::uint8_t> b) {
  rec_.insert(rec_.end(), b.begin(), b.end());
  return *this;
}

Status SeqRecordWriter::end() {
  const std::string who = name_.empty() ? std::string("a record file") : "file '" + name_ + "'";
  // The length word is a signed 32-bit integer, so a longer record cannot be framed. It is dropped
  // before anything reaches the stream.
  if (rec_.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    rec_.clear();
    return Status::error(iostat::corrupt_file, "Record too long for " + who);
  }
  std::uint8_t len[4];
  // The same word goes before and after the data, so a 3-byte record takes 11 bytes in the file.
  put_i32(len, static_cast<int32_t>(rec_.size()));
  out_->write(reinterpret_cast<const char*>(len), 4);
  if (!rec_.empty()) out_->write(reinterpret_cast<const char*>(rec_.data()), static_cast<std::streamsize>(rec_.size()));
  out_->write(reinterpret_cast<const char*>(len), 4);
  // Cleared before the stream is tested, so a failed record is not carried into the next one.
  rec_.clear();
  // One test covers all three writes, because a stream that has failed stays failed. Nothing is
  // flushed here, so success means only that the stream accepted the bytes.
  if (!*out_) return Status::error(5000, "Cannot write a record to " + who);
  return {};
}

Status SeqRecordWriter::record(const ByteImage& img) {
  begin();
  image(img);
  return end();
}

// ---- SeqRecordReader ------------------------------------------------------------------------

Status SeqRecordReader::open(const std::string& path) {
  // The old contents go before the file is read, so after a failed open the reader is empty and
  // at_end() is true.
  data_.clear();
  pos_ = count_ = 0;
  name_ = path;
  std::string content;
  if (Status s = read_file(path, content); !s.ok()) return s;
  data_.assign(content.begin(), content.end());
  return {};
}

Status SeqRecordReader::next(Bytes& record) {
  record.clear();
  if (pos_ >= data_.size()) return Status::error(iostat::end_of_file, "End of file");
  // Records are numbered from 1 in messages; count_ itself grows only after a record has been read
  // whole.
  const std::size_t n = count_ + 1;
  auto corrupt = [&](const std::string& what) {
    pos_ = data_.size();  // nothing after a broken record can be trusted
    return Status::error(iostat::corrupt_file, "Unformatted file structure has been corrupted: " +
                                                   (name_.empty() ? std::string("record ") : "file '" + name_ + "', record ") +
                                                   std::to_string(n) + " " + what);
  };
  const std::size_t left = data_.size() - pos_;
  if (left < 4) return corrupt("is cut off inside its length word");
  const int32_t len = get_i32(data_.data() + pos_);
  if (len < 0) return corrupt("has a negative length (" + std::to_string(len) + ")");
  const std::size_t ulen = static_cast<std::size_t>(len);
  // Data and closing word must both fit. With 10 bytes left and a length of 4, 6 < 8 and the
  // record is rejected. The test for 4 bytes above keeps left - 4 from wrapping.
  if (left - 4 < ulen + 4)
    return corrupt("of " + std::to_string(len) + " bytes: the file ends inside the record");
  const int32_t tail = get_i32(data_.data() + pos_ + 4 + ulen);
  if (tail != len)
    return corrupt("has different lengths before and after it (" + std::to_string(len) + " and " +
                   std::to_string(tail) + ")");
  record.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_ + 4),
                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + 4 + ulen));
  // Steps over the data and both length words: a 4-byte record at position 0 leaves pos_ at 12.
  pos_ += ulen + 8;
  ++count_;
  return {};
}

// The image is replaced even on failure, then by an empty one, so the status must be checked
// before its fields are used. Each new image starts with overrun() false.
Status SeqRecordReader::next(ByteImage& record) {
  Bytes b;
  Status s = next(b);
  record = ByteImage(std::move(b));
  return s;
}

}  // namespace fio
