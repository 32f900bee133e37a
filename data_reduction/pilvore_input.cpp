// Reading the reflection file by data kind: the record layouts, the index rules (integral or
// transformed indices, satellites kept with real indices), the ordering key from the cell and
// the floors under intensities and sigmas. Kind 7 copies its header into the intensity file.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace pilvore {

namespace {

using namespace data_kind;

// The listing's description lines of each kind (kind 7 is built from its file's format).
std::vector<std::string> description_of(int32_t kind) {
  switch (kind) {
    case shelx: return {" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"};
    case free_format: return {" Format of the reflections file =>  FREE format:  h k l intens sigma "};
    case coll5_fsq:
      return {" Data from COLL5 (two lines per reflection) *.fsq           ",
              " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ",
              " For reading the items: Numor, h k l Int Sigma gamma nu phi"};
    case own_int:
      return {" Data in Korvalin *.int format           ", " Format of the reflections read in the file ",
              " For reading the items:  h k l Int Sigma angles(1:4)"};
    case coll5_int:
      return {" Data from COLL5 (1 line per reflection) *.col (hkl-integer)      ",
              " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case coll5_real:
      return {" Data from COLL5 (1 line per reflection) *.col (hkl-real)",
              " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case coll5_6t2:
      return {" Data from COLL5 (1 line per reflection) *.col (hkl-real) 6T2-DMK",
              " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case flipping:
      return {" Data from D3 file (1 line per reflection) *.bpbres (hkl-real) D3-KVR",
              " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) ",
              " For reading the items: Numor, h k l omega gamma nu R Sigma(R) "};
    case coll5_wide:
      return {" Data from Modified COLL5 (1 line per reflection) *.col (hkl-real)",
              " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    // Kind 7 lands here as well as unknown kinds: its text stays empty until laue_header has the
    // format line of the file to show.
    default: return {};
  }
}

// Any finite value of a reflection record is taken, but for indices beyond +-1e9: they are
// rounded to 32-bit integers, which the symmetry operators and the index transformation add
// two and two and would overflow.
constexpr float max_index = 1.0e9f;

// These kinds get their ordering key from the cell through murv::hs_r in set_key, so they cannot
// go on without one; the others bring a key in their records.
bool needs_cell(int32_t kind) {
  return kind == shelx || kind == free_format || kind == coll5_fsq || kind == laue_tof || kind == flipping;
}
// Kind 7 is in needs_cell but not here, because its key is hs_r alone and each of its records
// carries its own lambda. Kind 3 takes the wavelength from the file's header.
bool needs_wavelength(int32_t kind) {
  return kind == shelx || kind == free_format || kind == coll5_fsq || kind == flipping;
}
bool integer_indices(int32_t kind) { return kind == shelx || kind == own_int || kind == coll5_int || kind == laue_tof; }
// Keep this list within both needs_cell and needs_wavelength: set_key computes the angle for these
// kinds without looking at the given flags again.
bool computed_key(int32_t kind) { return kind == shelx || kind == free_format || kind == coll5_fsq || kind == flipping; }
bool first_floors(int32_t kind) { return kind == shelx || kind == free_format || kind == laue_tof; }

// Takes off the small reading error of indices that already passed as integers, so 1.9999 becomes
// exactly 2.
Vec3f nearest(const Vec3f& h) { return {float(fio::nint(h[0])), float(fio::nint(h[1])), float(fio::nint(h[2]))}; }

// What reading one record gave.
enum class Got { reflection, skipped, terminator, end, unreadable };

// Works on references into the Run, which must outlive it. It serves one pass over one file:
// reflections are appended to rd_.refl and the reader is left where the list ended.
class KindReader {
 public:
  KindReader(Run& run, fio::LineReader& file) : run_(run), job_(run.job), rd_(run.reading), file_(file) {}

  void read() {
    const int32_t kind = job_.data_kind;
    rd_.description = description_of(kind);
    // A kind outside the table reads nothing; read_reflections then stops the run for too few
    // reflections.
    if (kind < shelx || kind > coll5_wide) return;
    check_needs(kind);
    // Both headers must be consumed before the loop: they set fmt_, with which the records of
    // kinds 3 and 7 are decoded, and they move the reader to the first record.
    if (kind == own_int) own_int_header();
    if (kind == laue_tof) laue_header();
    while (true) {
      Reflection r;
      const Got got = next(kind, r);
      if (got == Got::skipped) continue;
      if (got == Got::unreadable) notice_if_more_lines();
      // A terminator, the end of the file and an unreadable record all end the list; what was
      // stored before them is kept.
      if (got != Got::reflection) break;
      // The order of these steps matters. Values are checked before nearest can round an index to
      // 32 bits, the key is computed from the transformed indices, and a reflection dropped by
      // index_rules is neither stored nor counted.
      check_values(r);
      if (!index_rules(kind, r)) continue;
      set_key(kind, r);
      floors(kind, r);
      store(r);
    }
  }

 private:
  Run& run_;
  Data_Reduction_Job& job_;
  Reading& rd_;
  fio::LineReader& file_;
  std::string fmt_;  // kinds 3 and 7: the file's record format

  [[noreturn]] void file_fault(const std::string& message, int32_t line) {
    stop_run(run_, {message, " => in the file: " + job_.input_file, murv::check_input_line(line)});
  }

  // A value of the record just read that no reflection has stops the run at its line.
  void check_values(const Reflection& r) {
    auto sane = [&](std::span<const float> v, std::string_view what) { stop_unless_sane(run_, job_.input_file, line(), v, what); };
    // Kind 7 satellites arrive here with their propagation vector already added, so the limit
    // applies to the sum.
    stop_unless_sane(run_, job_.input_file, line(), r.h, "an index of the reflection", max_index);
    sane(std::array{r.intensity}, job_.data_kind == flipping ? "the flipping ratio" : "the intensity");
    sane(std::array{r.sigma}, "the sigma");
    sane(std::array{r.key, r.a2, r.a3, r.a4, r.lambda, r.two_theta, r.absorption, r.tbar},
         "a value of the reflection's record");
  }

  void check_needs(int32_t kind) {
    if (needs_cell(kind) && !job_.cell_given) stop_run(run_, {" => UNIT CELL not GIVEN! Modify your input file."});
    if (needs_wavelength(kind) && !job_.wavelength_given)
      stop_run(run_, {" => WAVELENGTH not GIVEN! Modify your input file."});
  }

  // Every line taken through here becomes last_line, which read_reflections shows when the list is
  // too short. At the end of the file last_line keeps the line before.
  bool record(std::string& rec) {
    if (!file_.next(rec)) return false;
    rd_.last_line = rec;
    return true;
  }
  // The number of the line read last. For kind 2 that is the second line of the pair once the
  // first was decoded, so messages about its values point there.
  int32_t line() const { return int32_t(file_.line_number()); }

  // A format text of the file, checked before any record is read with it.
  void take_format(std::string_view text) {
    fio::Status st;
    fmt_ = fio::trim(text);
    // Stopping here names the line of the format itself; otherwise a bad format would only show up
    // later, at the first record read with it.
    if (fio::parse_format(fmt_, st) == nullptr)
      file_fault(" => The record format of the reflections file cannot be used: " + st.message, line());
  }

  void own_int_header() {
    std::string rec;
    // The first line is read and passed over, the second holds the format. A file that ends within
    // these lines returns quietly, and the main loop then meets the end of the file.
    if (!record(rec) || !record(rec)) return;
    take_format(fio::cut_pad(rec, 132));
    if (!record(rec)) return;
    float wave = job_.wavelength;
    if (!fio::read_list(rec, wave).ok()) file_fault(" => Error reading the wavelength of the intensity file", line());
    stop_unless_sane(run_, job_.input_file, line(), std::array{wave}, "the wavelength");
    // Replaces the job's wavelength but leaves wavelength_given alone, so set_key still recomputes
    // the key of kind 3 only when the job itself gave cell and wavelength. When it does, it uses
    // this value.
    job_.wavelength = wave;
  }

  void copy(const std::string& rec) {
    if (run_.intf) fio::write(*run_.intf, "(a)", rec);
  }
  // Expected order: free text lines, a format line with "(" in its first column, one more line,
  // then the propagation vectors if the job has a k vector. Each line is copied to the intensity
  // file as it is read.
  void laue_header() {
    std::string rec;
    while (record(rec)) {
      copy(rec);
      if (!rec.empty() && rec[0] == '(') break;
    }
    // The file ended without a format line: fmt_ stays empty, and the main loop finds no record to
    // read with it.
    if (rec.empty() || rec[0] != '(') return;
    rd_.kind7_format = fio::trim_view(rec);
    take_format(rd_.kind7_format.trimmed());
    rd_.description = {" Data from SXD in format adequate for Korvalin",
                       " Format of the reflections file => " + rd_.kind7_format.str(),
                       job_.kvec_given
                           ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                           : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "};
    if (!record(rec)) return;
    copy(rec);
    if (job_.kvec_given) laue_vectors();
  }
  void laue_vectors() {
    std::string rec;
    if (!record(rec)) return;
    copy(rec);
    int32_t m = 0;
    // A count of 0 is accepted and leaves the table empty; a record with a nonzero ivk then stops
    // the run in laue_record.
    if (!fio::read_list(rec, m).ok() || m < 0)
      file_fault(" => Error reading the number of propagation vectors of the file", line());
    for (int32_t j = 1; j <= m; ++j) {
      if (!record(rec)) file_fault(" => End of the file within its propagation vectors", line());
      copy(rec);
      int32_t number = 0;
      Vec3f k{};
      if (!fio::read_list(rec, number, k).ok()) file_fault(" => Error reading a propagation vector of the file", line());
      stop_unless_sane(run_, job_.input_file, line(), k, "a component of the propagation vector");
      // Vectors are found by their position, not by the number on their line: ivk 2 means the
      // second line of the table.
      rd_.kind7_vectors.push_back(k);
    }
  }

  // ---- records ----

  Got next(int32_t kind, Reflection& r) {
    // Free format reads from the reader itself rather than from one fetched line, so it has to
    // keep last_line up to date on its own.
    if (kind == free_format) return free_record(r);
    std::string rec;
    if (!record(rec)) return Got::end;
    Vec3i hi{};
    fio::Status st;
    switch (kind) {
      case shelx:
        // Fixed columns: 1-12 hold the indices, 13-20 the intensity, 21-28 the sigma. The indices
        // are read as integers and then widened to float.
        st = fio::read(rec, "(3i4,2f8.2)", hi, r.intensity, r.sigma);
        r.h = {float(hi[0]), float(hi[1]), float(hi[2])};
        // Indices 0 0 0 close the list, and lines after them are ignored without a notice.
        if (st.ok() && hi == Vec3i{0, 0, 0}) return Got::terminator;
        break;
      case coll5_fsq:
        st = fio::read(rec, "(i6,3f7.3,2f10.2,3f8.2)", r.numor, r.h, r.intensity, r.sigma, r.a2, r.a3, r.a4);
        // Only moves the reader past that line. A file ending after the first line still yields
        // this reflection, as its values are already read.
        if (st.ok()) record(rec);  // the second line of the reflection
        break;
      case own_int: {
        int32_t unused = 0;
        // The format comes from the file but the order of items is fixed here; the integer between
        // sigma and the key has to be read to keep the later items in place.
        st = fio::read(rec, fmt_, hi, r.intensity, r.sigma, unused, r.key, r.a2, r.a3, r.a4);
        r.h = {float(hi[0]), float(hi[1]), float(hi[2])};
        break;
      }
      case coll5_int:
        st = fio::read(rec, "(i6,3i4,2f10.2,4f8.2)", r.numor, hi, r.intensity, r.sigma, r.key, r.a2, r.a3, r.a4);
        r.h = {float(hi[0]), float(hi[1]), float(hi[2])};
        // Here a zero numor closes the list, not zero indices.
        if (st.ok() && r.numor == 0) return Got::terminator;
        break;
      case coll5_real:
        st = fio::read(rec, "(i6,3f6.2,f8.0,f4.0,4f8.2)", r.numor, r.h, r.intensity, r.sigma, r.key, r.a2, r.a3, r.a4);
        break;
      case coll5_6t2:
        st = fio::read(rec, "(i4,3f6.2,2f10.2,4f8.2)", r.numor, r.h, r.intensity, r.sigma, r.key, r.a2, r.a3, r.a4);
        break;
      case laue_tof: return laue_record(rec, r);
      case flipping:
        // The three angles stand before the ratio and its sigma, which travel in the intensity and
        // sigma fields. No key is read, since set_key computes it.
        st = fio::read(rec, "(i8,6f8.3,2f10.2)", r.numor, r.h, r.a4, r.a2, r.a3, r.intensity, r.sigma);
        break;
      case coll5_wide:
        st = fio::read(rec, "(i6,3f10.4,2f10.2,4f8.2)", r.numor, r.h, r.intensity, r.sigma, r.key, r.a2, r.a3, r.a4);
        break;
      default: return Got::end;
    }
    return st.ok() ? Got::reflection : Got::unreadable;
  }

  Got free_record(Reflection& r) {
    const fio::Status st = fio::read_list(file_, r.h, r.intensity, r.sigma);
    // Line number 0 means nothing has been read yet, so there is no record to remember.
    if (file_.line_number() > 0) rd_.last_line = file_.record(file_.line_number());
    if (st.end_of_file()) return Got::end;
    return st.ok() ? Got::reflection : Got::unreadable;
  }

  Got laue_record(const std::string& rec, Reflection& r) {
    // Comment lines within the list go to the intensity file too and do not end the reading.
    if (!rec.empty() && (rec[0] == '#' || rec[0] == '!')) {
      copy(rec);
      return Got::skipped;
    }
    Vec3i hi{};
    fio::Status st;
    if (job_.kvec_given)
      st = fio::read(rec, fmt_, hi, r.ivk, r.intensity, r.sigma, r.cod, r.lambda, r.two_theta, r.absorption, r.tbar);
    else
      st = fio::read(rec, fmt_, hi, r.intensity, r.sigma, r.cod, r.lambda, r.two_theta, r.absorption, r.tbar);
    if (!st.ok()) return Got::unreadable;
    // With a k vector, 0 0 0 ends the list only when ivk is 0 as well: 0 0 0 with ivk 1 is a
    // satellite and is kept.
    if (hi == Vec3i{0, 0, 0} && r.ivk == 0) return Got::terminator;
    r.h = {float(hi[0]), float(hi[1]), float(hi[2])};
    if (job_.kvec_given && r.ivk != 0) {
      if (r.ivk < 0 || r.ivk > int32_t(rd_.kind7_vectors.size()))
        file_fault(" => Propagation vector number " + std::to_string(r.ivk) + " is not in the file's table of " +
                       std::to_string(rd_.kind7_vectors.size()),
                   line());
      // ivk counts from 1. Indices 1 0 0 with ivk 2 and a second vector of (0.5, 0, 0) give h =
      // (1.5, 0, 0). ivk 0 leaves the integer indices as they are.
      r.h = r.h + rd_.kind7_vectors[std::size_t(r.ivk - 1)];
      rd_.real_indices = true;
    }
    return Got::reflection;
  }

  // A record that cannot be read ends the list; when non-blank lines follow it, say where.
  void notice_if_more_lines() {
    // The unreadable record itself; the search starts on the line after it. If only blank lines
    // follow, no notice is given.
    const std::size_t at = file_.line_number();
    for (std::size_t i = at + 1; i <= file_.record_count(); ++i) {
      if (fio::len_trim(file_.record(i)) == 0) continue;
      rd_.notices = {" => Reading of the reflections stopped at a record that cannot be read",
                     " => in the file: " + job_.input_file, murv::check_input_line(int32_t(at))};
      for (const std::string& l : rd_.notices) fio::write(run_.con, "(a)", l);
      return;
    }
  }

  // ---- the rules applied to each record ----

  void removed(const Vec3f& h) { fio::write(run_.con, "(a,3f8.3)", " => Removed reflection (non-integer): ", h); }

  // Returns false when the reflection is to be dropped. Indices may leave here non-integer, either
  // as satellites or as the result of the transformation.
  bool index_rules(int32_t kind, Reflection& r) {
    const fio::Mat3f& t = job_.trans;
    const bool tr = job_.trans_given;
    if (integer_indices(kind)) {
      if (tr) r.h = t * r.h;
      return true;
    }
    if (murv::zbelongv(r.h)) {
      // Either transformed or rounded, not both: the product with the matrix is kept as it comes
      // out.
      r.h = tr ? t * r.h : nearest(r.h);
      return true;
    }
    // With a k vector, non-integer indices count as satellites and pass unchanged, without the
    // transformation. Flipping ratios do not get this exception.
    if (job_.kvec_given && kind != flipping) {
      rd_.real_indices = true;
      return true;
    }
    if (!tr) {
      removed(r.h);
      return false;
    }
    r.h = t * r.h;
    // Free format must reach integers through the matrix. If it doubles h, 0.5 0 0 becomes 1 0 0
    // and stays, while 0.25 0 0 becomes 0.5 0 0 and is removed; the message shows the transformed
    // indices.
    if (kind == free_format && !murv::zbelongv(r.h)) {
      removed(r.h);
      return false;
    }
    return true;
  }

  void set_key(int32_t kind, Reflection& r) {
    if (kind == laue_tof) {
      r.key = murv::hs_r(r.h, job_.cell);
      return;
    }
    // The key is two-theta in degrees: with wavelength 1.0 and hs_r 0.5 the arcsine is 30 and the
    // key 60. Other kinds keep the key of their record unless the job gave both cell and
    // wavelength.
    if (computed_key(kind) || (job_.cell_given && job_.wavelength_given))
      r.key = 2.0f * murv::asind_sp(job_.wavelength * murv::hs_r(r.h, job_.cell));
  }

  static void floors(int32_t kind, Reflection& r) {
    if (first_floors(kind)) {
      if (r.intensity < 1.0e-4f) r.intensity = 1.0e-4f;
      // Must follow the floor on the intensity, so that the root is taken of a positive number.
      // Intensity 400 with sigma 0 gets sigma 20; intensity -3 with sigma 0 becomes 0.0001 with
      // sigma 0.01.
      if (r.sigma < 1.0e-5f) r.sigma = std::sqrt(r.intensity);
      return;
    }
    // Only zero and negative values are replaced here, so an intensity of 0.0005 stays, and sigma
    // gets a fixed value instead of a root.
    if (r.intensity <= 0.0f) r.intensity = 0.001f;
    if (r.sigma <= 0.0f) r.sigma = 0.004f;
  }

  void store(const Reflection& r) {
    // Tested before the append, so a file with exactly max_reflections passes and one more stops
    // the run instead of being cut short.
    if (int32_t(rd_.refl.size()) >= max_reflections)
      stop_run(run_, {" => More than 400000 reflections in the file: " + job_.input_file,
                      " => Reduce the reflection file (the program holds at most 400000 reflections)"});
    rd_.refl.push_back(r);
  }
};

}  // namespace

// Counts what was stored, not the lines of the file: reflections removed by index_rules can bring
// the number below three and stop the run.
void read_reflections(Run& run, fio::LineReader& file) {
  KindReader(run, file).read();
  const int32_t n = int32_t(run.reading.refl.size());
  fio::write(run.con, "(a,i6)", " => Total number of reflections read: ", n);
  if (n < 3) {
    // The last line is shown only when it is text: bytes of another kind of file would reach
    // the terminal as they stand.
    std::string last = fio::trim(run.reading.last_line);
    // Tabs become blanks before the test, so that a tab-separated line is not judged by its tabs.
    std::replace(last.begin(), last.end(), '\t', ' ');
    if (!murv::printable_name(last)) last = "(the line holds characters that cannot be shown)";
    stop_run(run, {" => The number of reflections is TOO LOW! ... there is a problem!", " => Last read line: " + last,
                   " => in the file: " + run.job.input_file});
  }
}

}  // namespace pilvore
