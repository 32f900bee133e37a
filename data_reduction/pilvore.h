// pilvore, the single-crystal data-reduction program: the job, the twin law, the reflection
// store and the steps of a run (reading by data kind, ordering, symmetry set-up, averaging of
// equivalents, the intensity file and the summary). The program is Data_Reduction_Main; the
// steps are declared here so that tests and the benchmark can call them one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_kvectors.h"
#include "murvlib/murv_math_3d.h"
#include "runtime/runtime.h"

namespace pilvore {

using murv::Vec3f;
using murv::Vec3i;

// ==== Codes and limits ===================================================================

// The layouts of the reflection files (keyword HKL_T, or the dialogue's last question).
namespace data_kind {
inline constexpr int32_t shelx = 0;         // 3I4,2F8.2, integer indices
inline constexpr int32_t free_format = 1;   // h k l I sigma
inline constexpr int32_t coll5_fsq = 2;     // two lines a reflection
inline constexpr int32_t own_int = 3;       // the intensity file this program writes
inline constexpr int32_t coll5_int = 4;     // one line, integer indices
inline constexpr int32_t coll5_real = 5;    // one line, real indices
inline constexpr int32_t coll5_6t2 = 6;
inline constexpr int32_t laue_tof = 7;      // time-of-flight Laue, one wavelength a reflection
inline constexpr int32_t flipping = 8;      // flipping ratios
inline constexpr int32_t coll5_wide = 9;
}  // namespace data_kind

inline constexpr int32_t max_reflections = 400000;
inline constexpr int32_t max_domains = 24;
inline constexpr float default_epsilon = 0.01f;
inline constexpr float default_dubious = 0.25f;
inline constexpr float key_window = 0.2f;         // two-theta degrees (sin(theta)/lambda for kind 7)
inline constexpr float domain_key_window = 0.4f;  // families of domain averaging
inline constexpr float wavelength_window = 0.1f;  // kind 7: members' wavelengths
inline constexpr float domain_angle_tolerance = 0.5f;  // degrees, each of 2theta, omega, chi, phi

// ==== The job ============================================================================

struct Data_Reduction_Job {
  fio::FStr<132> title;
  std::string input_file;   // leading blanks removed, kept whole
  std::string output_code;
  Vec3f kvec{};
  bool kvec_given = false;
  fio::Mat3f trans = fio::Mat3f::identity();  // H_new = trans . H_old
  bool trans_given = false;
  float scale = 1.0f;
  bool scale_given = false;
  bool statistics = false;
  fio::FStr<20> spg_symbol;
  int32_t spg_line = 0;     // job-file line of the symbol (0: none, or the dialogue)
  float epsilon = default_epsilon;
  bool epsilon_given = false;
  bool friedel = true;
  murv::Crystal_Cell cell;
  bool cell_given = false;
  float wavelength = 0.0f;
  bool wavelength_given = false;
  int32_t data_kind = data_kind::free_format;
  float dubious_threshold = default_dubious;
  bool powder = false;
  bool twin = false;
  bool domain = false;
};

// ==== The twin law =======================================================================

struct Twin_Law {
  fio::FStr<80> name;
  int32_t law_type = 0;
  int32_t n_domains = 0;
  bool trf_given = false;
  fio::Mat3f transformation{};
  bool ub_given = false;
  fio::Mat3f ub_matrix{};
  fio::Mat3f ub_inverse{};
  fio::FStr<6> machine;
  bool spg_given = false;
  fio::FStr<20> domain_spg_symbol;
  float wavelength = 0.0f;
  bool read_ok = false;
  bool read_failed = false;  // a line of the block was refused (its message is written)
  std::array<Vec3f, max_domains> axis{};
  std::array<float, max_domains> angle{};
  std::array<fio::Mat3f, max_domains> rotation{};
  std::array<fio::Mat3f, max_domains> direct_matrix{};
  std::array<fio::Mat3f, max_domains> inverse_matrix{};
};

// Reads the block after a "TWIN " line, up to its TWIN_end line or the end of the input.
// Refused lines are reported on con (" => Message Error: ..."), followed, when file is not
// empty, by the file's name and the line; read_failed is then set.
void Read_Twin_Law(Twin_Law& law, fio::LineReader& in, std::ostream& con, std::string_view file = {});
// The same from a list of lines (the first 132 characters of each are used).
void Read_Twin_Law(Twin_Law& law, std::span<const std::string> lines, std::ostream& con);
// Lists the twin law on out and forms the final domain matrices (nothing when !read_ok).
void Write_Twin_Law(Twin_Law& law, std::ostream& out, std::ostream& con, const murv::Crystal_Cell* cell = nullptr);

// Domain marks of Twin_Domain_Contributions.
namespace domain_mark {
inline constexpr int32_t none = 0;
inline constexpr int32_t contributes = 1;
inline constexpr int32_t absent = -1;
}  // namespace domain_mark

struct Reflection_Angles {
  float two_theta = 0.0f, theta = 0.0f, chi = 0.0f, phi = 0.0f;  // degrees
};
// The angles of the reciprocal vector ub . h at the wavelength (angstrom); zero for a vector
// shorter than 1e-5 or outside the resolution sphere (then reported on con).
Reflection_Angles Reflection_Geometry(const fio::Mat3f& ub, const Vec3f& h, float wavelength, std::ostream& con);
// Indices of h in every domain and which domains contribute; observed: 2theta, omega, chi, phi.
void Twin_Domain_Contributions(const Twin_Law& law, const Vec3f& h, std::array<Vec3f, max_domains>& domain_hkl,
                               std::array<int32_t, max_domains>& marks, std::ostream& con,
                               const std::array<float, 4>* observed = nullptr,
                               const murv::Space_Group* domain_group = nullptr);

// ==== Reflections ========================================================================

struct Reflection {
  int32_t numor = 0;
  Vec3f h{};
  float intensity = 0.0f;  // flipping ratio for kind 8
  float sigma = 0.0f;
  float key = 0.0f;        // two-theta (degrees); sin(theta)/lambda for kind 7
  float a2 = 0.0f, a3 = 0.0f, a4 = 0.0f;
  int32_t ivk = 0, cod = 0;                                              // kind 7
  float lambda = 0.0f, two_theta = 0.0f, absorption = 0.0f, tbar = 0.0f;  // kind 7
};

// What reading leaves for the later steps.
struct Reading {
  std::vector<Reflection> refl;
  bool real_indices = false;          // satellites kept with non-integer indices
  std::vector<std::string> description;  // the kind's lines for the listing
  std::vector<std::string> notices;      // lines for console and listing about the reading
  fio::FStr<50> kind7_format;
  std::vector<Vec3f> kind7_vectors;      // the file's propagation vectors, 1..m
  std::string last_line;                 // the last record read from the file
};

// One averaged (independent) reflection; indices into the store are 1-based.
struct Independent {
  int32_t ini = 0, fin = 0, neqv = 0;
  float mean = 0.0f, sigma = 0.0f;
  bool dubious = false;
  int32_t ivk = 0;  // arm of the star (0: fundamental); with a propagation vector only
  Vec3i hint{};
};

struct Merge_Totals {
  int32_t absences = 0;
  int32_t n_obs = 0;      // members of groups with two or more
  float sigma_sum = 0.0f;
  float r_internal = 0.0f, r_weighted = 0.0f, average_sigma = 0.0f;
  int32_t domain_rejected = 0;
  float domain_rejected_sum = 0.0f;
};

// ==== A run ==============================================================================

// The files, the console and the state of one run. out, intf and rej are null until the
// outputs are created.
struct Run {
  std::ostream& con;
  fio::LineReader& in;  // the console's input
  bool interactive = false;
  std::string job_file;
  Data_Reduction_Job job;
  Twin_Law twin;
  Reading reading;
  murv::Space_Group group;
  murv::Space_Group domain_group;
  murv::K_Vector_Group kgroup;
  std::vector<int32_t> mark;  // group mark of each reflection (0: none), 1-based values
  std::vector<Independent> indep;
  Merge_Totals totals;
  std::ostream* out = nullptr;
  std::ostream* intf = nullptr;
  std::ostream* rej = nullptr;
  Run(std::ostream& c, fio::LineReader& i) : con(c), in(i) {}
};

// Writes the lines on the console (and in the listing once it exists) and stops the run.
[[noreturn]] void stop_run(Run& run, const std::vector<std::string>& lines);
// Stops the run at line `line` of `file` unless every value is finite and within +-bound.
void stop_unless_sane(Run& run, std::string_view file, int32_t line, std::span<const float> values,
                      std::string_view what, float bound = std::numeric_limits<float>::infinity());

// The job from its file (job-file mode) or from the dialogue (interactive mode).
void read_job_file(Run& run, fio::LineReader& file);  // from line 2 on
void read_job_dialogue(Run& run);
// The reflection file by data kind into run.reading; stops on the faults of the reading.
void read_reflections(Run& run, fio::LineReader& file);
// Ordering by key, then the listing header, the job's conditions and the symmetry.
void order_reflections(Run& run);
void write_listing_header(Run& run);
void set_up_symmetry(Run& run);
// Grouping and averaging of equivalents, then the agreement statistics.
void merge_equivalents(Run& run);
void agreement_statistics(Run& run);
// The 22 characters after an averaged reflection: blanks, or " <- Dubious reflection".
std::string_view dubious_field(const Independent& g);
// The five banner lines of the console and the listing.
extern const std::array<std::string_view, 5> banner_lines;

// The intensity file in the form the job asks for, and the summary.
void write_intensity_file(Run& run);
void write_summary(Run& run);

// The whole program: args are the command-line arguments after the program's name. Returns
// the exit status: 0 after a normal run, 1 after a stop.
int32_t Data_Reduction_Main(std::span<const std::string> args, std::ostream& con, std::istream& in);

}  // namespace pilvore
