// Writer and reader of the binary map file; the record layout is in fourier_bin.h.
#include "murvlib/fourier_bin.h"

#include <sstream>
#include <string>

#include "runtime/files.h"

namespace fourier {

using murv::Atom_Site;
using murv::Atom_Site_List;

namespace {

constexpr std::size_t name_width = bin_name_width;
// The record sizes follow from their fields: 652 is four names of 150 bytes, nine 4-byte column
// positions and four more 4-byte values (600 + 36 + 16); 28 is seven 4-byte values; 56 is fourteen
// of them. A field added to an image below must change the size here as well, because the reader
// refuses a record whose size differs.
constexpr std::size_t names_record_size = 652;
constexpr std::size_t options_record_size = 28;
constexpr std::size_t grid_record_size = 56;
constexpr std::size_t statistics_record_size = 8;
constexpr std::size_t title_width = 80;
constexpr std::size_t symbol_width = 20;

// Elements take 4 bytes apiece from off onwards. The branch is chosen at compile time: float goes
// through f32, and another element type through i32, so T has to be an integer that fits in 32
// bits.
template <std::size_t N, class T>
void put_array(fio::ByteImage& img, std::size_t off, const std::array<T, N>& v) {
  for (std::size_t i = 0; i < N; ++i) {
    if constexpr (std::is_same_v<T, float>)
      img.f32(off + 4 * i, v[i]);
    else
      img.i32(off + 4 * i, v[i]);
  }
}

template <std::size_t N, class T>
void get_array(const fio::ByteImage& img, std::size_t off, std::array<T, N>& v) {
  for (std::size_t i = 0; i < N; ++i) {
    if constexpr (std::is_same_v<T, float>)
      v[i] = img.read_f32(off + 4 * i);
    else
      v[i] = img.read_i32(off + 4 * i);
  }
}

// The nine column positions fill bytes 600 to 635, which is why the list mode starts at 636. The
// offsets are mirrored in read_names and have to change together with it. Names longer than 150
// characters do not get here from Write_Fourier_Bin_File, which runs bin_name_fault first.
fio::ByteImage names_image(const Fourier_Bin_Header& h) {
  fio::ByteImage img(names_record_size);
  img.chars(0, name_width, h.input_file.view()).chars(150, name_width, h.bin_file.view());
  img.chars(300, name_width, h.hkl_file.view()).chars(450, name_width, h.atm_file.view());
  put_array(img, 600, h.column_pos);
  img.i32(636, h.list_mode).f32(640, h.dmin).f32(644, h.dmax).f32(648, h.dangl);
  return img;
}

fio::ByteImage options_image(const Fourier_Bin_Header& h) {
  fio::ByteImage img(options_record_size);
  img.f32(0, h.f000).f32(4, h.scale).i32(8, h.synthesis_type).f32(12, h.smin).f32(16, h.smax);
  img.f32(20, h.sigma_cut).i32(24, h.npeaks);
  return img;
}

// Offsets run on without gaps: three ints to 12, two floats to 20, six limits to 44, three steps
// to 56. read_options_and_grid uses the same ones.
fio::ByteImage grid_image(const Fourier_Bin_Header& h) {
  fio::ByteImage img(grid_record_size);
  put_array(img, 0, h.ngrid);
  img.f32(12, h.rho_min).f32(16, h.rho_max);
  put_array(img, 20, h.limits);
  put_array(img, 44, h.steps);
  return img;
}

// begin and end stand outside the loop, so the whole list is one record: 3 atoms give 996 bytes.
// An empty list still produces a record, of 0 bytes, which read_atoms counts on when it skips one
// for a count of 0.
fio::Status write_atoms(fio::SeqRecordWriter& w, const Atom_Site_List& list) {
  w.begin();
  for (int32_t i = 1; i <= list.natoms; ++i) w.image(atom_site_to_image(list.atom(i)));
  return w.end();
}

// Records 1 to 10.
fio::Status write_header(fio::SeqRecordWriter& w, const Fourier_Bin_Header& h, const Atom_Site_List& atoms) {
  fio::Status st;
  w.begin();
  w.chars(h.title.view(), title_width);
  if (!(st = w.end()).ok()) return st;
  w.begin();
  w.chars(h.release.view(), bin_release.size());
  if (!(st = w.end()).ok()) return st;
  if (!(st = w.record(murv::crystal_cell_to_image(h.cell))).ok()) return st;
  w.begin();
  // Symbol and group image share one begin/end pair and so form a single record; read_header
  // splits it again at byte 20.
  w.chars(h.spg_symbol.view(), symbol_width).image(murv::space_group_to_image(h.spg));
  if (!(st = w.end()).ok()) return st;
  w.begin();
  // The count has its own record ahead of the atoms because read_atoms needs it to know what size
  // the next record must have.
  w.i32(atoms.natoms);
  if (!(st = w.end()).ok()) return st;
  if (!(st = write_atoms(w, atoms)).ok()) return st;
  if (!(st = w.record(names_image(h))).ok()) return st;
  if (!(st = w.record(options_image(h))).ok()) return st;
  if (!(st = w.record(grid_image(h))).ok()) return st;
  w.begin();
  w.f32(h.rho_average).f32(h.rho_sigma);
  return w.end();
}

// One record per grid column (i outer, j inner) of the Nz values.
fio::Status write_density(fio::SeqRecordWriter& w, const Fourier_Bin_Header& h, const fio::Array<float, 3>& rho) {
  const auto [nx, ny, nz] = h.ngrid;
  for (int32_t i = 1; i <= nx; ++i)
    for (int32_t j = 1; j <= ny; ++j) {
      w.begin();
      // k runs innermost so that a record is one column along the third axis. A grid of 2 x 3 x 4
      // gives 6 records of 16 bytes, in the order read_density expects.
      for (int32_t k = 1; k <= nz; ++k) w.f32(rho(i, j, k));
      if (fio::Status st = w.end(); !st.ok()) return st;
    }
  return {};
}

fio::Status wrong_record(const std::string& path, std::size_t record, std::size_t size, std::size_t expected) {
  std::ostringstream m;
  m << "Record " << record << " of the binary map file " << path << " holds " << size << " bytes instead of "
    << expected;
  return fio::Status::error(fio::iostat::corrupt_file, m.str());
}

// The next record, which must have the given size.
fio::Status next_record(fio::SeqRecordReader& r, const std::string& path, std::size_t expected,
                        fio::ByteImage& out) {
  fio::Bytes b;
  fio::Status st = r.next(b);
  if (!st.ok()) {
    // Code -1 is taken as the end of the file. No record was read then, so the missing one is
    // records_read() + 1: a file that stops after record 3 is reported as ending before record 4.
    // Other errors pass through unchanged.
    if (st.code == -1)
      return fio::Status::error(fio::iostat::corrupt_file, "The binary map file " + path + " ends before record " +
                                                               std::to_string(r.records_read() + 1));
    return st;
  }
  // Here the record has been read and counted, so records_read() is its own number. Checking the
  // size at this point lets callers read at fixed offsets without testing bounds themselves.
  if (b.size() != expected) return wrong_record(path, r.records_read(), b.size(), expected);
  out = fio::ByteImage(std::move(b));
  return {};
}

fio::Status read_atoms(fio::SeqRecordReader& r, const std::string& path, int32_t n, Atom_Site_List& list) {
  fio::ByteImage rec;
  // A negative count has to stop here: converted to size_t below, it would become a huge size.
  if (n < 0) return wrong_record(path, r.records_read(), 0, 0);
  if (n == 0) {
    // Files without atoms hold an empty record here, or, in the size and strain diagrams of
    // the refinement program, one dummy block: either is skipped.
    fio::Bytes skipped;
    // The record is taken with next instead of next_record because its size is not fixed when the
    // count is 0. It must still be consumed, or the following read would get it in place of its
    // own record.
    fio::Status st = r.next(skipped);
    if (st.code == -1)
      return fio::Status::error(fio::iostat::corrupt_file, "The binary map file " + path + " ends before record " +
                                                               std::to_string(r.records_read() + 1));
    if (!st.ok()) return st;
    murv::Alloc_Atom_List(0, list);
    return {};
  }
  // The record must hold exactly n images before the list is allocated, so a count that disagrees
  // with its record is refused first. For n = 3 the size must be 996.
  if (fio::Status st = next_record(r, path, atom_site_image_size * std::size_t(n), rec); !st.ok()) return st;
  murv::Alloc_Atom_List(n, list);
  for (int32_t i = 1; i <= n; ++i) {
    fio::ByteImage one(atom_site_image_size);
    // atom_site_from_image reads at offsets from 0, so each atom's slice is copied into an image
    // of its own. Atom 2 comes from bytes 332 to 663.
    one.raw(0, std::span<const std::uint8_t>(rec.data() + atom_site_image_size * std::size_t(i - 1),
                                             atom_site_image_size));
    list.atom(i) = atom_site_from_image(one);
  }
  return {};
}

void read_names(const fio::ByteImage& img, Fourier_Bin_Header& h) {
  h.input_file = fio::trim(img.read_chars(0, name_width));
  h.bin_file = fio::trim(img.read_chars(150, name_width));
  h.hkl_file = fio::trim(img.read_chars(300, name_width));
  h.atm_file = fio::trim(img.read_chars(450, name_width));
  get_array(img, 600, h.column_pos);
  h.list_mode = img.read_i32(636);
  h.dmin = img.read_f32(640), h.dmax = img.read_f32(644), h.dangl = img.read_f32(648);
}

void read_options_and_grid(const fio::ByteImage& opt, const fio::ByteImage& grid, Fourier_Bin_Header& h) {
  h.f000 = opt.read_f32(0), h.scale = opt.read_f32(4), h.synthesis_type = opt.read_i32(8);
  h.smin = opt.read_f32(12), h.smax = opt.read_f32(16), h.sigma_cut = opt.read_f32(20);
  h.npeaks = opt.read_i32(24);
  get_array(grid, 0, h.ngrid);
  h.rho_min = grid.read_f32(12), h.rho_max = grid.read_f32(16);
  get_array(grid, 20, h.limits);
  get_array(grid, 44, h.steps);
}

// Records 1 to 10. record (when given) follows the record being read, so that a caller can
// tell which one failed; lenient_release takes any release record of at least 4 bytes.
fio::Status read_header(fio::SeqRecordReader& r, const std::string& path, Fourier_Bin_Map& map,
                        int32_t* record = nullptr, bool lenient_release = false) {
  Fourier_Bin_Header& h = map.header;
  fio::ByteImage rec, opt;
  fio::Status st;
  int32_t dummy = 0;
  // at refers to the caller's counter or to the local dummy, so the steps below can assign it
  // without testing the pointer. It is set before the read it belongs to; an early return
  // therefore leaves the number of the record that failed, and success leaves 10.
  int32_t& at = record ? *record : dummy;
  at = 1;
  if (!(st = next_record(r, path, title_width, rec)).ok()) return st;
  h.title = rec.read_chars(0, title_width);
  at = 2;
  if (lenient_release) {
    fio::Bytes b;
    if (!(st = r.next(b)).ok() || b.size() < 4)
      return st.ok() ? wrong_record(path, r.records_read(), b.size(), bin_release.size()) : st;
    // At most 5 characters are taken, the width of the release field: a 4-byte record gives 4
    // characters, an 8-byte one its first 5.
    h.release = std::string_view(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(b.size(), 5));
  } else {
    if (!(st = next_record(r, path, bin_release.size(), rec)).ok()) return st;
    h.release = rec.read_chars(0, bin_release.size());
  }
  at = 3;
  if (!(st = next_record(r, path, murv::crystal_cell_image_size, rec)).ok()) return st;
  h.cell = murv::crystal_cell_from_image(rec);
  at = 4;
  if (!(st = next_record(r, path, symbol_width + murv::space_group_image_size, rec)).ok()) return st;
  h.spg_symbol = rec.read_chars(0, symbol_width);
  // The group image starts after the 20 characters of the symbol; it is copied out so that its own
  // offsets count from 0 again.
  h.spg = murv::space_group_from_image(
      fio::ByteImage(fio::Bytes(rec.data() + symbol_width, rec.data() + rec.size())));
  at = 5;
  if (!(st = next_record(r, path, 4, rec)).ok()) return st;
  at = 6;
  // rec still holds record 5 here. Its value is passed as the count before read_atoms reads record
  // 6 into a buffer of its own.
  if (!(st = read_atoms(r, path, rec.read_i32(0), map.atoms)).ok()) return st;
  at = 7;
  if (!(st = next_record(r, path, names_record_size, rec)).ok()) return st;
  read_names(rec, h);
  at = 8;
  // Record 8 goes to opt because rec is overwritten by record 9, and both are unpacked together
  // afterwards.
  if (!(st = next_record(r, path, options_record_size, opt)).ok()) return st;
  at = 9;
  if (!(st = next_record(r, path, grid_record_size, rec)).ok()) return st;
  read_options_and_grid(opt, rec, h);
  at = 10;
  if (!(st = next_record(r, path, statistics_record_size, rec)).ok()) return st;
  h.rho_average = rec.read_f32(0), h.rho_sigma = rec.read_f32(4);
  return {};
}

fio::Status read_density(fio::SeqRecordReader& r, const std::string& path, Fourier_Bin_Map& map) {
  const auto [nx, ny, nz] = map.header.ngrid;
  // Record 9 is named because the dimensions came from it. Zero is accepted: with nx or ny 0 no
  // density record is read, and with nz 0 the nx * ny records must be empty.
  if (nx < 0 || ny < 0 || nz < 0) return wrong_record(path, 9, 0, grid_record_size);
  map.rho.allocate({fio::Bounds{1, nx}, fio::Bounds{1, ny}, fio::Bounds{1, nz}});
  fio::ByteImage rec;
  for (int32_t i = 1; i <= nx; ++i)
    for (int32_t j = 1; j <= ny; ++j) {
      if (fio::Status st = next_record(r, path, 4 * std::size_t(nz), rec); !st.ok()) return st;
      for (int32_t k = 1; k <= nz; ++k) map.rho(i, j, k) = rec.read_f32(4 * std::size_t(k - 1));
    }
  return {};
}

}  // namespace

// The offsets are the file format and must stay equal to those in atom_site_from_image. The
// thermal type ends at 117 and U starts at 120, so bytes 117 to 119 receive no field. The last
// field, 40 characters from 292, ends exactly at 332.
fio::ByteImage atom_site_to_image(const Atom_Site& a) {
  fio::ByteImage img(atom_site_image_size);
  img.chars(0, 10, a.label.view()).chars(10, 2, a.chem_symbol.view()).chars(12, 4, a.scatt_symbol.view());
  img.logical32(16, a.active).i32(20, a.z).i32(24, a.mult);
  put_array(img, 28, a.x), put_array(img, 40, a.x_std), put_array(img, 52, a.x_mult), put_array(img, 64, a.x_code);
  img.f32(76, a.occ).f32(80, a.occ_std).f32(84, a.occ_mult).i32(88, a.occ_code);
  img.f32(92, a.biso).f32(96, a.biso_std).f32(100, a.biso_mult).i32(104, a.biso_code);
  img.chars(108, 4, a.u_type.view()).chars(112, 5, a.thermal_type.view());
  put_array(img, 120, a.u), put_array(img, 144, a.u_std), put_array(img, 168, a.u_mult), put_array(img, 192, a.u_code);
  img.f32(216, a.charge).f32(220, a.moment).f32(224, a.ueq);
  put_array(img, 228, a.ind);
  img.i32(248, a.free_count);
  put_array(img, 252, a.free_values);
  img.chars(292, 40, a.info.view());
  return img;
}

Atom_Site atom_site_from_image(const fio::ByteImage& img) {
  Atom_Site a;
  a.label = img.read_chars(0, 10), a.chem_symbol = img.read_chars(10, 2), a.scatt_symbol = img.read_chars(12, 4);
  a.active = img.read_logical32(16), a.z = img.read_i32(20), a.mult = img.read_i32(24);
  get_array(img, 28, a.x), get_array(img, 40, a.x_std), get_array(img, 52, a.x_mult), get_array(img, 64, a.x_code);
  a.occ = img.read_f32(76), a.occ_std = img.read_f32(80), a.occ_mult = img.read_f32(84), a.occ_code = img.read_i32(88);
  a.biso = img.read_f32(92), a.biso_std = img.read_f32(96), a.biso_mult = img.read_f32(100);
  a.biso_code = img.read_i32(104);
  a.u_type = img.read_chars(108, 4), a.thermal_type = img.read_chars(112, 5);
  get_array(img, 120, a.u), get_array(img, 144, a.u_std), get_array(img, 168, a.u_mult), get_array(img, 192, a.u_code);
  a.charge = img.read_f32(216), a.moment = img.read_f32(220), a.ueq = img.read_f32(224);
  get_array(img, 228, a.ind);
  a.free_count = img.read_i32(248);
  get_array(img, 252, a.free_values);
  a.info = img.read_chars(292, 40);
  return a;
}

// Trailing blanks do not count towards the length: 150 characters pass, 151 are refused. The first
// name that is too long is the one reported.
std::string bin_name_fault(const Fourier_Bin_Header& header, const std::string& path) {
  for (const fio::PathText* name : {&header.input_file, &header.bin_file, &header.hkl_file, &header.atm_file})
    if (name->len_trim() > name_width)
      return "The file name " + name->trim() + " is longer than the " + std::to_string(name_width) +
             " characters the binary map file " + path + " holds for it";
  return {};
}

fio::Status Write_Fourier_Bin_File(const std::string& path, const Fourier_Bin_Header& header,
                                   const Atom_Site_List& atoms, const fio::Array<float, 3>& rho,
                                   const Atom_Site_List* peaks, bool* opened) {
  // Cleared before the name check, so a refused name also reports that no file was created.
  if (opened) *opened = false;
  if (std::string why = bin_name_fault(header, path); !why.empty())
    return fio::Status::error(fio::iostat::bad_value, std::move(why));
  fio::AtomicFile file;
  const fio::Status created = file.open(path, true);
  if (opened) *opened = created.ok();
  if (!created.ok()) return created;
  fio::SeqRecordWriter w(file.stream(), path);
  fio::Status st = write_header(w, header, atoms);
  if (st.ok()) st = write_density(w, header, rho);
  // The count written is that of the list, which need not equal npeaks. Read_Fourier_Bin_File
  // decides by npeaks alone whether these two records follow, so a file it is to read back needs
  // peaks whenever npeaks is positive.
  if (st.ok() && peaks && header.npeaks > 0) {
    w.begin();
    w.i32(peaks->natoms);
    st = w.end();
    if (st.ok()) st = write_atoms(w, *peaks);
  }
  // The temporary file is dropped, an older file stays. A stream the system refused says its
  // reason through the commit, which then removes the temporary file and renames nothing.
  if (!st.ok()) return file.stream() ? st : file.commit();
  return file.commit();
}

fio::Status Read_Fourier_Bin_File(const std::string& path, Fourier_Bin_Map& map) {
  fio::SeqRecordReader r;
  if (fio::Status st = r.open(path); !st.ok()) return st;
  // The map is reset after the open succeeds: a file that cannot be opened leaves the caller's map
  // as it was, while a later failure leaves it partly filled.
  map = Fourier_Bin_Map{};
  fio::Status st = read_header(r, path, map);
  if (st.ok()) st = read_density(r, path, map);
  if (!st.ok() || map.header.npeaks <= 0) return st;
  fio::ByteImage rec;
  if (!(st = next_record(r, path, 4, rec)).ok()) return st;
  return read_atoms(r, path, rec.read_i32(0), map.peaks);
}

// The steps must follow in the order header, density, peaks, with the same map, since each
// continues in the stream where the last one stopped and relies on the header already read. The
// path is kept for their messages.
fio::Status Fourier_Bin_Reader::open(const std::string& path) {
  path_ = path;
  record_ = 0;
  return r_.open(path);
}

fio::Status Fourier_Bin_Reader::read_header(Fourier_Bin_Map& map) {
  map = Fourier_Bin_Map{};
  // The qualified name selects the free function; plain read_header would find this member.
  return fourier::read_header(r_, path_, map, &record_, true);
}

fio::Status Fourier_Bin_Reader::read_density(Fourier_Bin_Map& map) {
  // 11 stands for the density as a whole, not for a record's place in the file: a 2 x 3 grid fills
  // records 11 to 16. The error message carries the actual record number.
  record_ = 11;
  return fourier::read_density(r_, path_, map);
}

fio::Status Fourier_Bin_Reader::read_peaks(Fourier_Bin_Map& map) {
  // Without peaks nothing is read, and record_ keeps the value of the step before.
  if (map.header.npeaks <= 0) return {};
  record_ = 12;
  fio::ByteImage rec;
  if (fio::Status st = next_record(r_, path_, 4, rec); !st.ok()) return st;
  record_ = 13;
  return read_atoms(r_, path_, rec.read_i32(0), map.peaks);
}

}  // namespace fourier
