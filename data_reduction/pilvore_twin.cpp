// The twin law of a data-reduction job: the TWIN_ block of the job file, its listing with the
// final domain matrices acting on (hkl), and, per reflection, the domains that contribute to
// it (integral indices, or the diffraction geometry of the nearest lattice point).
#include <cmath>
#include <span>
#include <string>

#include "data_reduction/pilvore.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_string_utilities_checks.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace pilvore {

namespace {

// Reads a twin law line by line into a Twin_Law, lists it, turns its matrices into their final
// form, and decides for a reflection which domains contribute to it. The steps share that one
// struct and depend on order: Read_Twin_Law fills it, Write_Twin_Law replaces the input matrices
// by the final direct ones and adds the inverses, and Twin_Domain_Contributions then works from
// those. A UB matrix, once transformed and inverted by the listing step, also lets
// Reflection_Geometry compute setting angles, so a domain with non-integral indices can still be
// matched to the observed angles.
constexpr std::size_t twin_line_width = 132;
// The value starts right after these eight characters, with no separator needed: "TWIN_typ4" gives
// the keyword "TWIN_typ" and the value "4".
constexpr std::size_t twin_keyword_width = 8;

// The explanation of each type in the listing: the width of its lines (9 blanks, the text,
// blank padding) and the texts.
struct TypeText {
  std::size_t width;
  std::vector<std::string_view> lines;
};
// The type is used as an index without a check, so a caller must first make sure that it lies in 1
// to 4, as write_type_text does.
const TypeText& type_text(int32_t type) {
  static const std::array<TypeText, 4> texts{{
      {70,
       {"The domains contributing to an observation have indices",
        "obtained from the input (h,k,l) by multiplying the vector",
        "(hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}",
        "The domains contributing to each observation are those that",
        "give integer indices (hkl)n after applying the matrix P.", "The new indices are (hkl)n."}},
      {71,
       {"The input indices are given w.r.t. the super-lattice. It is",
        "supposed that a sub-lattice exist and the orientation of the",
        "superlattice could have different orientational domains.",
        "Each domain is entered as a matrix relating the superlattice", "direct cell to the parent sub-lattice."}},
      {75,
       {"The input indices correspond to the first domain. The orientation",
        "of the first domain with respect to a cartesian frame is given",
        "by the user as well as for the other domains.",
        "Each domain is given by the orientation in the Cartesian frame",
        "of each cell parameter a, b, c. Only the direction is needed."}},
      {81,
       {"The input indices correspond to the first domain. The orientation",
        "of the n-domain (n/=1) is obtained by a rotation matrix for which",
        "only the direction in the Busing-Levy cartesian frame attached to the",
        "crystal and the value of the angle are given. The program calculates",
        "the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to",
        "all equivalent reflections plus those that have a close value of",
        "d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may",
        "contribute to the total intensity."}},
  }};
  return texts[std::size_t(type - 1)];
}


// Nine numbers of a job line, row by row, into m; the numbers read before a fault stay.
bool read_matrix(std::string_view value, fio::Mat3f& m) {
  std::array<float, 9> v{};
  // The present elements of m are loaded first, so an element that the read leaves unset keeps its
  // old value when v is copied back. The index i runs along rows: i = 5 is row 2, column 3.
  for (int i = 0; i < 9; ++i) v[std::size_t(i)] = m(i / 3 + 1, i % 3 + 1);
  const bool ok = fio::read_list(value, v).ok();
  m = fio::Mat3f::from_rows({{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}});
  return ok;
}

// Interprets the block one record at a time and keeps the current line number for its messages. It
// holds references to the law and the console and a view of the file name, so all three must
// outlive it. Each handler returns true to go on and false to stop; the law's read_ok and
// read_failed flags tell a normal end from a refusal.
class TwinReader {
 public:
  TwinReader(Twin_Law& law, std::ostream& con, std::string_view file) : law_(law), con_(con), file_(file) {}

  // One line of the block; false when reading ends (TWIN_end or a refused line).
  bool line(std::string_view record, int32_t number) {
    // The record is brought to a fixed width before it is taken apart, so the first character and
    // the first eight can be taken even from a blank or very short line. Leading blanks do not
    // matter, and text beyond column 132 is dropped.
    const std::string text = fio::adjustl(fio::FStr<twin_line_width>(record).view());
    if (text[0] == '!' || text[0] == '#') return true;
    const std::string_view keyword = std::string_view(text).substr(0, twin_keyword_width);
    const std::string_view value = std::string_view(text).substr(twin_keyword_width);
    line_ = number;
    // Keywords are compared exactly, letter case included. A line that matches none of them falls
    // through to the final return and is passed over without a message.
    if (keyword == "TWIN_nam") law_.name = value;
    else if (keyword == "TWIN_typ") return type_line(value);
    else if (keyword == "TWIN_trf") return matrix_line(value, law_.trf_given, law_.transformation, keyword);
    else if (keyword == "TWIN_ubm") return matrix_line(value, law_.ub_given, law_.ub_matrix, keyword);
    else if (keyword == "TWIN_rot") return rotation_line(value);
    else if (keyword == "TWIN_mat") return domain_matrix_line(value);
    else if (keyword == "TWIN_mac") law_.machine = value;
    else if (keyword == "TWIN_spg") {
      law_.spg_given = true;
      law_.domain_spg_symbol = fio::adjustl(value);
    } else if (keyword == "TWIN_end") {
      // The flag is set here and at the end of the input, never on a refused line, although line()
      // returns false for both a refusal and TWIN_end.
      law_.read_ok = true;
      return false;
    }
    return true;
  }

 private:
  Twin_Law& law_;
  std::ostream& con_;
  std::string_view file_;
  int32_t line_ = 0;

  // Returns false in every case, so a handler can return its result directly and end the reading.
  // The file and line are added only when a file name was given.
  bool refuse(const std::string& message) {
    murv::Print_Error_Message(message, &con_);
    if (!file_.empty()) {
      fio::write(con_, "(2a)", " => in the file: ", file_);
      fio::write(con_, "(a)", murv::check_input_line(line_));
    }
    law_.read_failed = true;
    return false;
  }
  // The numbers of a matrix or rotation line: finite (any finite matrix element or rotation is
  // taken), else the line is refused naming the file and the line.
  bool sane(std::span<const float> values, std::string_view keyword) {
    // An empty answer from number_fault means that the number is accepted; the first fault found
    // ends the check. The message is written here and not through refuse because file_line_refusal
    // already puts the place and the reason into one line.
    for (const float x : values)
      if (const std::string why = murv::number_fault("a value of " + std::string(keyword), x);
          !why.empty()) {
        fio::write(con_, "(a)", murv::file_line_refusal(file_.empty() ? std::string_view("the twin law") : file_, line_, why));
        law_.read_failed = true;
        return false;
      }
    return true;
  }
  bool unreadable(std::string_view keyword) {
    return refuse(" => Error reading the TWIN law file, item: " + std::string(keyword));
  }

  bool type_line(std::string_view value) {
    // Starting from the stored type keeps it if the read succeeds without supplying a value. The
    // law itself changes only after the range check, so a refused type leaves the old one in
    // place.
    int32_t type = law_.law_type;
    if (!fio::read_list(value, type).ok()) return unreadable("TWIN_typ");
    if (type < 1 || type > 4)
      return refuse(" => Error: illegal type of twin-law, TWIN_typ=" + std::to_string(type) + " (1 to 4 allowed)");
    law_.law_type = type;
    // Domain 1 is the unrotated reference in type 4 and has no line of its own, so the first
    // TWIN_rot fills domain 2. The type line therefore has to come before the TWIN_rot lines: it
    // sets the count back to 1.
    if (type == 4) law_.n_domains = 1;
    return true;
  }
  bool matrix_line(std::string_view value, bool& given, fio::Mat3f& m, std::string_view keyword) {
    // The flag is raised before the numbers are read, so it stays true after a refused line;
    // read_failed is what tells that the matrix is not usable.
    given = true;
    if (!read_matrix(value, m)) return unreadable(keyword);
    return sane(std::span<const float>(m.a), keyword);
  }
  // The next domain's slot, or a refusal beyond the 24 slots.
  bool new_domain(std::string_view keyword) {
    // A count of 23 still passes and becomes 24; a count of 24 is refused before any array is
    // indexed. The count goes up before the values are read, so a line refused later has already
    // taken its slot.
    if (law_.n_domains >= max_domains)
      return refuse(" => Error: more than 24 twin domains, item: " + std::string(keyword));
    ++law_.n_domains;
    return true;
  }
  bool rotation_line(std::string_view value) {
    if (!new_domain("TWIN_rot")) return false;
    const std::size_t n = std::size_t(law_.n_domains - 1);
    // The line holds the three axis components and then the angle, read as one list of four. As in
    // read_matrix, the slot's present values are the starting values.
    std::array<float, 4> v{law_.axis[n][0], law_.axis[n][1], law_.axis[n][2], law_.angle[n]};
    const bool ok = fio::read_list(value, v).ok();
    law_.axis[n] = {v[0], v[1], v[2]};
    law_.angle[n] = v[3];
    if (!ok) return unreadable("TWIN_rot");
    if (!sane(v, "TWIN_rot")) return false;
    // Formed only after both checks, so a value that is not finite never reaches the rotation
    // matrix.
    law_.rotation[n] = murv::rot_matrix(law_.axis[n], law_.angle[n]);
    return true;
  }
  bool domain_matrix_line(std::string_view value) {
    if (!new_domain("TWIN_mat")) return false;
    // A reference to the new slot: the numbers go straight into the law, even when the line is
    // then refused.
    fio::Mat3f& m = law_.direct_matrix[std::size_t(law_.n_domains - 1)];
    if (!read_matrix(value, m)) return unreadable("TWIN_mat");
    return sane(std::span<const float>(m.a), "TWIN_mat");
  }
};

// ---- listing ----------------------------------------------------------------------------

void matrix_rows(std::ostream& out, const fio::Mat3f& m) {
  const std::string lead(19, ' ');
  for (int i = 1; i <= 3; ++i) fio::write(out, "(a,3f10.5)", lead, m.row(i));
}

void write_type_text(std::ostream& out, int32_t type) {
  // Guards the index used by type_text; a law with no valid type simply gets no explanation.
  if (type < 1 || type > 4) return;
  fio::write(out, "(a,i1,a)", " => Type of the twin-law:  TWIN_typ=", type, " ");
  const TypeText& t = type_text(type);
  for (std::string_view l : t.lines) fio::write(out, "(a)", fio::cut_pad(std::string(9, ' ') + std::string(l), t.width));
  if (type == 4) fio::write(out, "(a)", std::string(10, ' '));
}

void write_input_matrices(const Twin_Law& law, std::ostream& out) {
  if (law.law_type == 4) {
    // Starts at 2 because domain 1 of type 4 is the reference and has neither axis nor angle. The
    // other types list a matrix for each domain, the first included.
    for (int32_t n = 2; n <= law.n_domains; ++n) {
      const std::size_t k = std::size_t(n - 1);
      fio::write(out, "(/,a,i3)", " => Input axis and angle for domain Number: ", n);
      fio::write(out, "(a,3f10.5,a,f10.5)", "            [uvw]=[", law.axis[k], "]   ang=", law.angle[k]);
      fio::write(out, "(a)", "    Rotation matrix: ");
      matrix_rows(out, law.rotation[k]);
    }
    return;
  }
  for (int32_t n = 1; n <= law.n_domains; ++n) {
    fio::write(out, "(a,i3)", " => Input matrix for domain Number: ", n);
    matrix_rows(out, law.direct_matrix[std::size_t(n - 1)]);
  }
}

void write_ub_part(Twin_Law& law, std::ostream& out) {
  if (!law.ub_given) return;
  fio::write(out, "(/,/,a)", " => Input UB-Matrix:   ");
  matrix_rows(out, law.ub_matrix);
  if (law.trf_given) {
    fio::write(out, "(a)", " => Transformation Matrix:   ");
    matrix_rows(out, law.transformation);
    // The stored UB matrix is replaced by its transformed form, which the later angle calculation
    // uses. A second listing of the same law would apply the transformation again.
    law.ub_matrix = law.ub_matrix * law.transformation;
    fio::write(out, "(a)", " => Transformed UB-Matrix:   ");
    matrix_rows(out, law.ub_matrix);
  }
  // Must follow the transformation, so that the inverse belongs to the matrix kept in the law.
  law.ub_inverse = murv::invert_sp(law.ub_matrix);
  fio::write(out, "(a)", " => Inverse of UB-Matrix:   ");
  matrix_rows(out, law.ub_inverse);
}

// Type 3: the matrix whose column i is the Cartesian direction of axis i (row i of the input)
// scaled to the length of that axis.
fio::Mat3f axes_matrix(const fio::Mat3f& input, const murv::Crystal_Cell& cell) {
  fio::Mat3f a;
  for (int i = 1; i <= 3; ++i) {
    const Vec3f r = input.row(i);
    const float len = std::sqrt(dot(r, r));
    // Only the direction of the input row counts, since it is divided by its own length first. A
    // row (0, 2, 0) with a cell edge of 5 gives the column (0, 5, 0).
    a.set_column(i, cell.cell_len[std::size_t(i - 1)] * (r / len));
  }
  return a;
}

// The final direct matrix of each domain by type; the inverses are formed by the caller.
void form_direct_matrices(Twin_Law& law, const murv::Crystal_Cell* cell) {
  const std::size_t nd = std::size_t(law.n_domains);
  switch (law.law_type) {
    case 2: {
      // Taken before the loop, because its first pass overwrites direct_matrix[0] with the
      // identity. With a first matrix of 2 on the diagonal and a second of (2, 2, -2), domain 2
      // ends as diagonal (1, 1, -1).
      const fio::Mat3f first_inverse = murv::invert_sp(law.direct_matrix[0]);
      for (std::size_t n = 0; n < nd; ++n) law.direct_matrix[n] = law.direct_matrix[n] * first_inverse;
      break;
    }
    case 3: {
      // Kept apart for the same reason: the loop overwrites the first input matrix, yet each
      // domain is related to it. For n = 0 the two inner factors cancel and GD * GR is left.
      const fio::Mat3f a1 = axes_matrix(law.direct_matrix[0], *cell);
      for (std::size_t n = 0; n < nd; ++n) {
        const fio::Mat3f an = n == 0 ? a1 : axes_matrix(law.direct_matrix[n], *cell);
        law.direct_matrix[n] = cell->GD * murv::invert_sp(an) * a1 * cell->GR;
      }
      break;
    }
    case 4:
      // Domain n is domain 1 turned by R(n) in the Busing-Levy frame: U R(n) B h_n = U B h,
      // so h_n = B^-1 R(n)^T B h.
      law.direct_matrix[0] = fio::Mat3f::identity();
      // Starts at the second domain, the first being the identity set above. The transpose serves
      // as the inverse of the rotation.
      for (std::size_t n = 1; n < nd; ++n)
        law.direct_matrix[n] = cell->BL_Minv * fio::transposed(law.rotation[n]) * cell->BL_M;
      break;
    default:
      // Type 1 arrives here: its matrices already act on (hkl) and are used as entered.
      break;
  }
}

void write_final_matrices(Twin_Law& law, std::ostream& out, std::ostream& con, const murv::Crystal_Cell* cell) {
  if (law.law_type < 1 || law.law_type > 4) return;
  // Types 3 and 4 dereference the cell in form_direct_matrices, so they stop here without one. The
  // direct matrices then keep their input form and no inverses are computed.
  if ((law.law_type == 3 || law.law_type == 4) && cell == nullptr) {
    murv::Print_Error_Message(" => Error: fow TWIN_typ=" + std::to_string(law.law_type) + ", cell must be given!", &con);
    return;
  }
  fio::write(out, "(a)", " => Final direct and inverse matrices acting on (hkl): ");
  form_direct_matrices(law, cell);
  const std::string lead(9, ' '), gap(5, ' ');
  for (int32_t n = 1; n <= law.n_domains; ++n) {
    const std::size_t k = std::size_t(n - 1);
    // Stored as well as printed: seen_at_observed_angles uses it to go from a domain's indices
    // back to those of domain 1.
    law.inverse_matrix[k] = murv::invert_sp(law.direct_matrix[k]);
    fio::write(out, "(a,i3)", " => Matrices for domain Number: ", n);
    for (int i = 1; i <= 3; ++i)
      fio::write(out, "(a,3f10.5,a,3f10.5)", lead, law.direct_matrix[k].row(i), gap, law.inverse_matrix[k].row(i));
  }
}

}  // namespace

// ==== Reading ============================================================================

void Read_Twin_Law(Twin_Law& law, fio::LineReader& in, std::ostream& con, std::string_view file) {
  // Domains are counted afresh for each block; the other fields keep what the caller set.
  law.n_domains = 0;
  TwinReader reader(law, con, file);
  std::string record;
  while (true) {
    if (!in.next(record)) {
      // Input that runs out without TWIN_end is accepted as a complete law.
      law.read_ok = true;
      return;
    }
    // Stops right after the ending line, so the caller can go on reading its own keyword lines
    // from the same reader.
    if (!reader.line(record, int32_t(in.line_number()))) return;
  }
}

void Read_Twin_Law(Twin_Law& law, std::span<const std::string> lines, std::ostream& con) {
  std::vector<std::string> records;
  for (const std::string& l : lines) records.push_back(l.substr(0, std::min<std::size_t>(l.size(), twin_line_width)));
  fio::LineReader in(std::move(records));
  Read_Twin_Law(law, in, con);
}

// ==== Listing and final matrices =========================================================

void Write_Twin_Law(Twin_Law& law, std::ostream& out, std::ostream& con, const murv::Crystal_Cell* cell) {
  // A law that was not read to its end produces no listing and no final matrices.
  if (!law.read_ok) return;
  fio::write(out, "(a)", "");
  fio::write(out, "(a)", "    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
  fio::write(out, "(a)", "    ------------------------------------------");
  fio::write(out, "(a)", "");
  fio::write(out, "(2a)", " => Name of the twin-law: ", law.name.trimmed());
  write_type_text(out, law.law_type);
  // The tolerance is set in the library, not passed along, so it remains in force after this call.
  murv::set_eps(0.001f);
  fio::write(out, "(a,f6.3)", " => Epsilon for real/integer comparisons set to: ", 0.001f);
  fio::write(out, "(a,i3)", " => Number of matrices describing the twin-law: ", law.n_domains);
  // Has to come before write_final_matrices, which overwrites the same direct matrices; in the
  // other order the final ones would be listed as input.
  write_input_matrices(law, out);
  write_ub_part(law, out);
  write_final_matrices(law, out, con, cell);
}

// ==== Geometry and domain contributions ==================================================

Reflection_Angles Reflection_Geometry(const fio::Mat3f& ub, const Vec3f& h, float wavelength, std::ostream& con) {
  Reflection_Angles a;
  const Vec3f z = ub * h;
  const float d = std::sqrt(murv::dot(z, z));
  // A vector this short has no usable direction, and the division below would blow up; the angles
  // are returned as constructed.
  if (d < 1.0e-5f) return a;
  const Vec3f e = z * (1.0f / d);
  // Bragg's law with d as the length of the reciprocal vector: sin(theta) = wavelength * d / 2. A
  // wavelength of 1.5 and a length of 0.4 give 0.3, so theta is about 17.46 and two_theta about
  // 34.92 degrees. Above 1 there is no such angle, hence the test before the arcsine.
  const float s = wavelength * 0.5f * d;
  if (s > 1.0f) {
    murv::Print_Error_Message(" => Reciprocal vector outside resolution sphere!", &con);
    return a;
  }
  a.theta = murv::asind_sp(s);
  a.two_theta = 2.0f * a.theta;
  // Phi is the direction of the vector in the xy plane and chi its elevation above that plane,
  // both in degrees. The second argument for chi is never negative, so chi stays between -90 and
  // 90.
  murv::rtan_sp(e[1], e[0], a.phi, "d");
  murv::rtan_sp(e[2], std::sqrt(e[0] * e[0] + e[1] * e[1]), a.chi, "d");
  return a;
}

namespace {

// Whether the lattice point of domain n nearest to its indices hn lies, seen in domain 1, at
// the observed setting angles (each within 0.5 degrees).
bool seen_at_observed_angles(const Twin_Law& law, int32_t n, const Vec3f& hn, const std::array<float, 4>& obs,
                             std::ostream& con) {
  // The domain's indices are rounded to its nearest lattice point, and that point is carried back
  // into the indices of domain 1, whose UB matrix gives the angles. The inverse matrices must
  // therefore have been formed by Write_Twin_Law.
  const Vec3f hr{float(fio::nint(hn[0])), float(fio::nint(hn[1])), float(fio::nint(hn[2]))};
  const Vec3f v = law.inverse_matrix[std::size_t(n - 1)] * hr;
  const Reflection_Angles a = Reflection_Geometry(law.ub_matrix, v, law.wavelength, con);
  // The observed angles are ordered two-theta, theta, chi, phi. All four must agree, and a
  // difference equal to the tolerance already fails.
  return std::abs(obs[0] - a.two_theta) < domain_angle_tolerance && std::abs(obs[1] - a.theta) < domain_angle_tolerance &&
         std::abs(obs[2] - a.chi) < domain_angle_tolerance && std::abs(obs[3] - a.phi) < domain_angle_tolerance;
}

}  // namespace

void Twin_Domain_Contributions(const Twin_Law& law, const Vec3f& h, std::array<Vec3f, max_domains>& domain_hkl,
                               std::array<int32_t, max_domains>& marks, std::ostream& con,
                               const std::array<float, 4>* observed, const murv::Space_Group* domain_group) {
  // Clears all slots, including those beyond the domain count, so no mark from an earlier
  // reflection remains.
  marks.fill(domain_mark::none);
  const int32_t nd = law.n_domains;
  if (law.law_type == 1) {
    for (int32_t n = 1; n <= nd; ++n) {
      const std::size_t k = std::size_t(n - 1);
      // In type 1 the first domain has a matrix and is tested like the others. If P halves the
      // first index, (2,0,0) becomes (1,0,0) and contributes, while (1,0,0) becomes (0.5,0,0) and
      // does not.
      domain_hkl[k] = law.direct_matrix[k] * h;
      if (murv::zbelongv(domain_hkl[k])) marks[k] = domain_mark::contributes;
    }
  } else if (law.law_type >= 2 && law.law_type <= 4 && nd >= 1) {
    // In types 2 to 4 the input indices are those of domain 1, which contributes without a test.
    domain_hkl[0] = h;
    marks[0] = domain_mark::contributes;
    for (int32_t n = 2; n <= nd; ++n) {
      const std::size_t k = std::size_t(n - 1);
      domain_hkl[k] = law.direct_matrix[k] * h;
      // Integral indices settle the matter; the comparison of angles is tried only when they fail,
      // and only with both a UB matrix and observed angles at hand.
      if (murv::zbelongv(domain_hkl[k])) {
        marks[k] = domain_mark::contributes;
      } else if (law.ub_given && observed != nullptr &&
                 seen_at_observed_angles(law, n, domain_hkl[k], *observed, con)) {
        marks[k] = domain_mark::contributes;
      }
    }
  }
  if (domain_group == nullptr) return;
  for (int32_t n = 1; n <= nd; ++n) {
    const std::size_t k = std::size_t(n - 1);
    // Runs last and for each domain whatever its mark, so an extinction in the domain's space
    // group overrides a contribution found above.
    if (murv::hkl_absentr(domain_hkl[k], *domain_group)) marks[k] = domain_mark::absent;
  }
}

}  // namespace pilvore
