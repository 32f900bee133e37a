// The refinement arrays: the dimension file, the allocation of the 53 arrays with their byte
// count, the annealing form of Y, the release in its fixed order and the fatal report of a
// failed allocation.
#include "refinement/run/kv_array_allocation.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "refinement/state/kv_defaults.h"
#include "refinement/run/kv_run.h"
#include "runtime/allocation.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr int64_t Largest_Array_Bytes = INT32_MAX;  // a byte size beyond 32 bits fails
constexpr int32_t Largest_Dimension = 1000000000;
constexpr std::size_t Dimension_Line_Width = 80;
constexpr std::size_t Report_Width = 80;  // lines of Allocation_Error

// ---- the dimension file ----------------------------------------------------------------------

const char* const Dim_File = "korvalin.dim";

struct DimensionLine {
  int32_t Dimensions::*value;
  int32_t standard;
  const char* warning;   // first warning line
  const char* adopted;   // second warning line
};

const DimensionLine Dimension_Lines[4] = {
    {&Dimensions::MaxPOINT, Dimensions::Standard_MaxPOINT,
     "=>       WARNING: error reading MaxPOINT in file korvalin.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Dimensions::MaxREFLX, Dimensions::Standard_MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file korvalin.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Dimensions::MaxPARAM, Dimensions::Standard_MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file korvalin.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Dimensions::MaxOVERL, Dimensions::Standard_MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file korvalin.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
};

void set_standard_dimensions() {
  Dimensions& d = dims();
  for (const DimensionLine& l : Dimension_Lines) d.*l.value = l.standard;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The separator the operating-system code asks for ("SOL" is not a code of this program).
std::string separator_for(std::string_view os_short) {
  if (os_short == "WIN") return "\\";
  if (os_short == "LIN" || os_short == "MAC") return "/";
  return "";
}

// The file chosen: the current directory's, else the one in KORVALIN; empty when none.
std::string find_dimension_file() {
  if (exists(Dim_File)) return Dim_File;
  const char* env = std::getenv("KORVALIN");
  const std::string dir = fio::trim(env ? env : "");
  if (fio::adjustl(dir).find_first_not_of(' ') == std::string::npos) return "";
  const std::string sep = separator_for(front().OS_Short.trimmed());
  std::string path = dir;
  if (!sep.empty() && path.substr(path.size() - sep.size()) != sep) path += sep;
  path += Dim_File;
  return exists(path) ? path : "";
}

// The value text between the first "=" (or the line's start) and the first "!", read as one
// integer in free format. False when it is empty or not an integer.
bool read_dimension_value(std::string_view line, int32_t& value) {
  const std::size_t eq = fio::index(line, "=");
  const std::size_t bang = fio::index(line, "!");
  if (bang == 0 || bang < eq) return false;
  const std::string_view text = line.substr(eq, bang - 1 - eq);
  const std::string lead = fio::trim(fio::adjustl(text));
  if (lead.empty() || lead[0] == ',' || lead[0] == '/' || lead[0] == ';') return false;
  int32_t v = 0;
  if (!fio::read_list(text, v).ok()) return false;
  value = v;
  return true;
}

std::vector<std::string> dimension_file_lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size() && lines.size() < 4) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string l = content.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l.substr(0, Dimension_Line_Width));
    start = end + 1;
  }
  return lines;
}

// MaxPOINT below MaxREFLX would put the magnetic parts kept at the end of BK on the wrong
// points, and MaxREFLX (MaxREFLX + 1) beyond 32 bits would overflow the reflection links of KR:
// such dimensions stop the run before anything is allocated.
void check_dimension_rules(const std::string& path) {
  const Dimensions& d = dims();
  std::string rule;
  // Each dimension is added to and multiplied by the others before any array is made: one
  // beyond a billion (no array of that many elements fits in memory anyway) would overflow.
  if (std::max({d.MaxPOINT, d.MaxREFLX, d.MaxPARAM, d.MaxOVERL}) > Largest_Dimension)
    rule = "no dimension may exceed " + std::to_string(Largest_Dimension);
  else if (d.MaxPOINT < d.MaxREFLX) rule = "MaxPOINT must not be below MaxREFLX";
  else if (int64_t(d.MaxREFLX) * (int64_t(d.MaxREFLX) + 1) > INT32_MAX)
    rule = "MaxREFLX*(MaxREFLX+1) must not exceed 2147483647";
  if (rule.empty()) return;
  Write_Message_Line(" => Error in file " + path + ": MaxPOINT = " + std::to_string(d.MaxPOINT) +
                     ", MaxREFLX = " + std::to_string(d.MaxREFLX) + ": " + rule);
  Deallocate_Refinement_Arrays();
  throw fio::ProgramStop("", 1);
}

// ---- allocation ---------------------------------------------------------------------------------

fio::Bounds ext(int32_t d) { return fio::Bounds{1, d > 0 ? d : 0}; }

// While renew_refinement_arrays runs: an array that already has the bounds it would be given
// is kept as it is instead of released and allocated again.
bool keep_fitting_arrays = false;

// While the arrays are measured (measure_refinement_arrays): no array is allocated, their
// bytes are summed and the first array larger than one array may hold is kept.
bool measuring_arrays = false;
ArraySizes measured;

void measure_one(std::string_view name, int64_t bytes) {
  measured.total += bytes;
  if (bytes > Largest_Array_Bytes && measured.too_large.empty()) {
    measured.too_large = std::string(name);
    measured.too_large_bytes = bytes;
  }
}

template <class T, int R, class B>
bool has_bounds(const fio::Array<T, R>& a, const B& b) {
  if (!a.allocated()) return false;
  for (int d = 0; d < R; ++d) {
    const fio::Bounds& x = b[std::size_t(d)];
    if (a.extent(d + 1) != x.extent64() || (a.extent(d + 1) != 0 && a.lbound(d + 1) != x.lo)) return false;
  }
  return true;
}

// Allocates one array of elements of `width` bytes and adds its allowance to the counter: its
// bytes, or `counted` when the counter takes another figure (-1: its bytes).
template <class T, int R>
void allocate_one(fio::Array<T, R>& a, std::string_view name, std::array<fio::Bounds, R> b, int64_t width,
                  int64_t counted = -1) {
  Refinement_Arrays& A = arrays();
  int64_t count = 1;
  for (const fio::Bounds& x : b) count *= x.extent64();
  const int64_t bytes = count * width;
  if (counted < 0) counted = bytes;
  if (measuring_arrays) return measure_one(name, bytes);
  if (keep_fitting_arrays) {
    if (has_bounds(a, b)) {
      A.Allocated_Memory += counted;
      return;
    }
    a.deallocate();
  }
  if (a.allocated() || bytes > Largest_Array_Bytes) Allocation_Error(name, A.Allocated_Memory, bytes);
  try {
    const fio::RecoverableAllocation recoverable;
    a.allocate(b);
  } catch (const std::length_error&) {
    Allocation_Error(name, A.Allocated_Memory, bytes);
  } catch (const std::bad_alloc&) {
    Allocation_Error(name, A.Allocated_Memory, bytes);
  }
  A.Allocated_Memory += counted;
}

void allocate_parameter_arrays(Refinement_Arrays& a, int32_t P, int32_t O) {
  allocate_one(a.NAMPAR, "NAMPAR", {ext(P)}, 20);
  allocate_one(a.ILI, "ILI", {ext(P)}, 4);
  allocate_one(a.NUMPAR, "NUMPAR", {ext(P)}, 4);
  allocate_one(a.JPOUT, "JPOUT", {ext(P)}, 4);
  allocate_one(a.IANA, "IANA", {ext(P)}, 4);
  allocate_one(a.SHF, "SHF", {ext(P)}, 4);
  allocate_one(a.VLIM1, "VLIM1", {ext(P)}, 4);
  allocate_one(a.VLIM2, "VLIM2", {ext(P)}, 4);
  allocate_one(a.VL_Ch, "VL_Ch", {ext(P)}, 1);
  allocate_one(a.DERIV, "DERIV", {ext(P)}, 4);
  allocate_one(a.VX, "VX", {ext(P)}, 4);
  allocate_one(a.DVX, "DVX", {ext(P)}, 4);
  allocate_one(a.VALX, "VALX", {fio::Bounds{0, P > 0 ? P : 0}}, 4);
  allocate_one(a.SVALX, "SVALX", {fio::Bounds{0, P > 0 ? P : 0}}, 4);
  allocate_one(a.RJAC, "RJAC", {ext(P), ext(P)}, 4);
  allocate_one(a.TANN, "TANN", {ext(O)}, 4);
  allocate_one(a.TANN2, "TANN2", {ext(O)}, 4);
  allocate_one(a.HSS, "HSS", {ext(O)}, 4);
  allocate_one(a.DERSTO, "DERSTO", {ext(P), ext(O)}, 4);  // parameter fastest
  allocate_one(a.SOLUC, "SOLUC", {ext(P), ext(NSOL)}, 4);
}

void allocate_reflection_arrays(Refinement_Arrays& a, int32_t R, int32_t n) {
  allocate_one(a.SPEC_REF, "SPEC_REF", {ext(R), ext(n)}, 1);
  allocate_one(a.IREFS, "IREFS", {ext(R), ext(n)}, 4);
  allocate_one(a.extraSXinfo, "extraSXinfo", {ext(R), ext(n)}, 60);
  allocate_one(a.WGHT, "WGHT", {ext(n)}, 25);
  allocate_one(a.MLT, "MLT", {ext(R), ext(n)}, 4);
  allocate_one(a.ICOD, "ICOD", {ext(R), ext(n)}, 4);
  allocate_one(a.IHKL, "IHKL", {ext(R), ext(n)}, 4);
  allocate_one(a.Code_ph, "Code_ph", {ext(R), ext(NPATT)}, 1);
  struct Named {
    fio::Array<float, 2>* a;
    const char* name;
  };
  const Named per_reflection[] = {{&a.FF, "FF"},     {&a.FHASEN, "FHASEN"}, {&a.HALFL, "HALFL"}, {&a.HALFG, "HALFG"},
                                  {&a.GAM, "GAM"},   {&a.GGI, "GGI"},       {&a.CCI, "CCI"},     {&a.ALFI, "ALFI"},
                                  {&a.BETI, "BETI"}, {&a.SL_I, "SL_I"},     {&a.DL_I, "DL_I"},   {&a.ASFA, "ASFA"},
                                  {&a.BSFA, "BSFA"}, {&a.FOBS, "FOBS"},     {&a.SIGM, "SIGM"},   {&a.CORR, "CORR"}};
  for (const Named& x : per_reflection) allocate_one(*x.a, x.name, {ext(R), ext(n)}, 4);
  allocate_one(a.REFS, "REFS", {ext(R), ext(6), ext(n)}, 4);
  allocate_one(a.Mhv, "Mhv", {ext(3), ext(R)}, 4);  // counted 12 bytes per reflection
}

void allocate_point_arrays(Refinement_Arrays& a, int32_t N, int32_t n) {
  const int32_t n2 = n > 2 ? n : 2;
  const int64_t by_pattern = int64_t(N > 0 ? N : 0) * (n > 0 ? n : 0) * 4;
  // TXV has one row more per pattern, for the extrapolated abscissa of a full pattern; it is
  // counted as MaxPOINT rows.
  allocate_one(a.TXV, "TXV", {ext(N > 0 ? N + 1 : 0), ext(n)}, 4, by_pattern);
  // Y has at least two columns, like VAR, but is counted by pattern.
  allocate_one(a.Y, "Y", {ext(N), ext(n2)}, 4, by_pattern);
  allocate_one(a.VAR, "VAR", {ext(N), ext(n2)}, 4);
  allocate_one(a.YC, "YC", {ext(N), ext(n)}, 4);
  allocate_one(a.BK, "BK", {ext(N), ext(n)}, 4);
  allocate_one(a.KR, "KR", {ext(N), ext(n)}, 4);
  allocate_one(a.IWW, "IWW", {ext(N), ext(n)}, 4);
}

std::string cut(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

// The counter as I10: right-justified in ten columns, asterisks when it does not fit.
std::string i10(int64_t v) {
  const std::string s = std::to_string(v);
  return s.size() > 10 ? std::string(10, '*') : std::string(10 - s.size(), ' ') + s;
}


}  // namespace

void Read_Dimension_File() {
  const std::string path = find_dimension_file();
  front().Dim_File_Name = path;
  if (path.empty()) {
    set_standard_dimensions();
    return;
  }
  std::string content;
  if (std::error_code ec; std::filesystem::is_directory(path, ec) || !fio::read_file(path, content).ok()) {
    Write_Message_Line("=>       WARNING: error opening file korvalin.dim");
    Write_Message_Line("                  Standard dimensions are adopted");
    set_standard_dimensions();
    return;
  }
  const std::vector<std::string> lines = dimension_file_lines(content);
  Dimensions& d = dims();
  for (std::size_t k = 0; k < 4; ++k) {
    const DimensionLine& l = Dimension_Lines[k];
    if (k < lines.size() && read_dimension_value(lines[k], d.*l.value)) continue;
    Write_Message_Line(l.warning);
    Write_Message_Line(l.adopted);
    d.*l.value = l.standard;
  }
  check_dimension_rules(path);
}

ArraySizes measure_refinement_arrays() {
  Refinement_Arrays& a = arrays();
  const Dimensions& d = dims();
  measured = ArraySizes{};
  measuring_arrays = true;
  allocate_parameter_arrays(a, d.MaxPARAM, d.MaxOVERL);
  allocate_reflection_arrays(a, d.MaxREFLX, d.npatt);
  allocate_point_arrays(a, d.MaxPOINT, d.npatt);
  measuring_arrays = false;
  return measured;
}

int64_t memory_of_this_computer() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? int64_t(pages) * int64_t(size) : 0;
}

void Allocate_Refinement_Arrays() {
  Refinement_Arrays& a = arrays();
  const Dimensions& d = dims();
  refuse_arrays_beyond_memory(measure_refinement_arrays(), memory_of_this_computer());
  a.Allocated_Memory = Refinement_Arrays::Static_Memory;
  allocate_parameter_arrays(a, d.MaxPARAM, d.MaxOVERL);
  allocate_reflection_arrays(a, d.MaxREFLX, d.npatt);
  allocate_point_arrays(a, d.MaxPOINT, d.npatt);
  a.Refinement_Arrays_Allocated = true;
}

bool renew_refinement_arrays() {
  Refinement_Arrays& a = arrays();
  if (!a.Refinement_Arrays_Allocated) {
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    return true;
  }
  keep_fitting_arrays = true;
  try {
    Allocate_Refinement_Arrays();
  } catch (...) {
    keep_fitting_arrays = false;
    throw;
  }
  keep_fitting_arrays = false;
  // The one array the defaults do not clear.
  a.WGHT.fill(WeightingRecord{});
  return false;
}

void Allocate_Y_SimAnneal() {
  Refinement_Arrays& a = arrays();
  const Dimensions& d = dims();
  const int64_t N = d.MaxPOINT > 0 ? d.MaxPOINT : 0;
  if (a.Y.allocated()) {
    a.Y.deallocate();
    a.Allocated_Memory -= 4 * N * (d.npatt > 0 ? d.npatt : 0);
  }
  allocate_one(a.Y, "Y_SimAnneal", {ext(d.MaxPOINT), ext(2)}, 4);
}

void Deallocate_Refinement_Arrays() {
  release_refinement_arrays(arrays(), [](std::string_view label) {
    Write_Message_Line(cut(" => Error deallocating " + std::string(label), Report_Width));
  });
}

void refuse_arrays_beyond_memory(const ArraySizes& need, int64_t memory) {
  const bool too_large = !need.too_large.empty(), beyond = memory > 0 && need.total > memory;
  if (!too_large && !beyond) return;
  const Dimensions& d = dims();
  const std::string file = front().Dim_File_Name.blank()
                               ? std::string("the standard dimensions (no korvalin.dim)")
                               : "the dimensions of " + std::string(front().Dim_File_Name.trimmed());
  Write_Message_Line(" => The refinement arrays need " + std::to_string(need.total) + " bytes for " + file +
                     ": MaxPOINT = " + std::to_string(d.MaxPOINT) + ", MaxREFLX = " + std::to_string(d.MaxREFLX) +
                     ", MaxPARAM = " + std::to_string(d.MaxPARAM) + ", MaxOVERL = " + std::to_string(d.MaxOVERL));
  if (too_large) {
    Write_Message_Line(" => The array " + need.too_large + " alone needs " + std::to_string(need.too_large_bytes) +
                       " bytes, more than one array may hold (" + std::to_string(Largest_Array_Bytes) +
                       "): lower the dimensions");
    Allocation_Error(need.too_large, arrays().Allocated_Memory, need.too_large_bytes);
  }
  Write_Message_Line(" => This computer has " + std::to_string(memory) + " bytes of memory: lower the dimensions");
  Allocation_Error("the refinement arrays", arrays().Allocated_Memory, need.total);
}

void Allocation_Error(std::string_view name, int64_t allocated_bytes, int64_t requested_bytes) {
  Write_Message_Line(cut(" => Error allocating " + fio::trim(name), Report_Width));
  if (requested_bytes >= 0)
    Write_Message_Line(" => Not enough memory for " + fio::trim(name) + ": " + std::to_string(requested_bytes) + " bytes");
  Write_Message_Line(cut("    Already allocated memory: " + i10(allocated_bytes) + " bytes", Report_Width));
  Write_Message_Line("    Deallocation of memory and stop proceeds");
  Deallocate_Refinement_Arrays();
  throw fio::ProgramStop("", 1);
}

}  // namespace kv
