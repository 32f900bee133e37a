// The binary map file (.bin) of the Fourier-map programs: one computed map with its title,
// cell, space group, atoms, the names and options of the run, the grid, its statistics, the
// density values and the peaks. The console program writes it; the windowed one reads it and
// writes files of the same layout. No console or window code here.
//
// Layout: sequential records, each framed by its byte count (little-endian int32) before and
// after it; numbers little-endian, flags int32 (true -1), texts blank-padded:
//   1 title (80)             2 release "04.06" (5)     3 cell image (300)
//   4 group symbol (20) + group image (68764)          5 number of atoms n_a (4)
//   6 n_a atom images (332 n_a; an empty record when n_a is 0)
//   7 input, bin, reflection and atom file names (4 x 150), the nine column positions, the
//     list mode, Dmin, Dmax, Dangl (652)
//   8 F000, Scale, synthesis type, Smin, Smax, sigma cut, number of peaks found (28)
//   9 Nx, Ny, Nz, Rho_Min, Rho_Max, Xmin, Xmax, Ymin, Ymax, Zmin, Zmax, Dx, Dy, Dz (56)
//  10 Rho_Average, Rho_Sigma (8)
//  then Nx*Ny records, i outer and j inner, each Rho(i, j, 1..Nz) (4 Nz bytes)
//  and, only when peaks were found, their list's count (4) and its atom images (332 each).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "runtime/array.h"
#include "runtime/binary.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/status.h"

namespace fourier {

inline constexpr std::string_view bin_release = "04.06";
inline constexpr std::size_t atom_site_image_size = 332;
inline constexpr std::size_t bin_name_width = 150;  // each file name of record 7

// Records 1 to 10 of the file.
struct Fourier_Bin_Header {
  fio::FStr<80> title;
  fio::FStr<5> release{bin_release};
  murv::Crystal_Cell cell;
  fio::FStr<20> spg_symbol;
  murv::Space_Group spg;
  // Held whole; the file keeps 150 characters for each, and a longer name is refused by the
  // writer (a cut name would name another file).
  fio::PathText input_file, bin_file, hkl_file, atm_file;
  std::array<int32_t, 9> column_pos{};  // h, k, l, Fobs, Fcal, sigma, phase, A, B
  int32_t list_mode = 0;
  float dmin = 0.0f, dmax = 0.0f, dangl = 0.0f;
  float f000 = 0.0f, scale = 1.0f;
  int32_t synthesis_type = 0;
  float smin = 0.0f, smax = 0.0f, sigma_cut = 0.0f;
  int32_t npeaks = 0;  // peaks found by the search of the run
  std::array<int32_t, 3> ngrid{};
  float rho_min = 0.0f, rho_max = 0.0f;
  std::array<float, 6> limits{};  // Xmin, Xmax, Ymin, Ymax, Zmin, Zmax
  std::array<float, 3> steps{};   // Dx, Dy, Dz
  float rho_average = 0.0f, rho_sigma = 0.0f;
};

// A whole file as read.
struct Fourier_Bin_Map {
  Fourier_Bin_Header header;
  murv::Atom_Site_List atoms;
  fio::Array<float, 3> rho;      // (1..Nx, 1..Ny, 1..Nz)
  murv::Atom_Site_List peaks;    // the combined atom and peak list (empty without peaks)
};

// The 332-byte image of an atom record: label 0, chemical symbol 10, scattering symbol 12,
// active flag 16, Z 20, multiplicity 24, x 28, their deviations 40, multipliers 52, codes 64,
// occupancy 76 with its deviation, multiplier and code at 80, Biso and its three at 92, kind
// of displacement parameters 108, thermal type 112 (then 3 bytes of padding), U 120, their
// deviations 144, multipliers 168, codes 192, charge 216, moment 220, 17 further words at
// 224 (Ueq, five index slots, the count and ten values of other modules), information 292.
fio::ByteImage atom_site_to_image(const murv::Atom_Site& atom);
murv::Atom_Site atom_site_from_image(const fio::ByteImage& image);

// Why the header's file names do not fit the file `path` (empty when they do).
std::string bin_name_fault(const Fourier_Bin_Header& header, const std::string& path);
// Writes the file whole (an existing file is replaced only when every record is written); a
// file name of the header longer than bin_name_width is refused, naming it, and nothing is
// written.
// atoms: record 6; rho: the density records (extents Nx, Ny, Nz of the header); peaks: the
// two last records, written only when peaks is given and header.npeaks > 0. A write the system
// refuses (a full disk) gives its reason. opened, when given, tells whether the file could be
// created (a failure after it is one of writing).
fio::Status Write_Fourier_Bin_File(const std::string& path, const Fourier_Bin_Header& header,
                                   const murv::Atom_Site_List& atoms, const fio::Array<float, 3>& rho,
                                   const murv::Atom_Site_List* peaks, bool* opened = nullptr);

// Reads a whole file; a record of the wrong size, a missing record or an unreadable file is
// an error status naming the file and the record.
fio::Status Read_Fourier_Bin_File(const std::string& path, Fourier_Bin_Map& map);

// A file read step by step, as the windowed program's Open does: header (records 1 to 10),
// density, peaks. After a failure failed_record() tells where: 1 to 10 the header record,
// 11 the density, 12 the peak count, 13 the peak list. Unlike Read_Fourier_Bin_File it takes
// any release record of at least 4 bytes.
class Fourier_Bin_Reader {
 public:
  fio::Status open(const std::string& path);
  fio::Status read_header(Fourier_Bin_Map& map);
  fio::Status read_density(Fourier_Bin_Map& map);
  // Reads the peak records when the header counts peaks (nothing otherwise).
  fio::Status read_peaks(Fourier_Bin_Map& map);
  int32_t failed_record() const { return record_; }

 private:
  fio::SeqRecordReader r_;
  std::string path_;
  int32_t record_ = 0;
};

}  // namespace fourier
