// The special reflections of a phase in a pattern and the soft restraints of a phase.
#include <algorithm>

#include "refinement/state/kv_arrays.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/control_file/kv_phase_reader_detail.h"

namespace kv {

namespace {

constexpr int32_t Min_Spec_Ref_Rows = 80;
constexpr float Min_Distance_Sigma = 1.0e-8f, Distance_Sigma = 1.0e-5f;
constexpr float Min_Angle_Sigma = 1.0e-7f, Angle_Sigma = 1.0e-4f;

// Room for rows reflections per phase and pattern: made on first use, grown (contents kept)
// when a later phase or pattern needs more; the bytes are counted as the listing reports them.
void make_room(int32_t rows) {
  fio::Array<int32_t, 4>& t = model().Spec_Ref_Hkl;
  const int32_t have = t.allocated() ? t.extent(2) : 0;
  if (have >= rows) return;
  const int32_t r = std::max(rows, Min_Spec_Ref_Rows);
  fio::Array<int32_t, 4> grown;
  grown.allocate_extents({4, r, NPHT, NPATT});
  for (int32_t k = 1; k <= NPATT; ++k)
    for (int32_t q = 1; q <= NPHT; ++q)
      for (int32_t i = 1; i <= have; ++i)
        for (int32_t j = 1; j <= 4; ++j) grown(j, i, q, k) = t(j, i, q, k);
  t = std::move(grown);
  arrays().Allocated_Memory += int64_t(16) * runc().Nph * dims().npatt * (r - have);
}

}  // namespace

void Read_Special_Reflections(int32_t p, int32_t n) {
  const int32_t count = php(p, n).Nsp_Ref;
  if (count <= 0) return;
  // In 64 bits: a count near the integer limit must be refused, not wrapped round.
  int64_t m0 = 0;
  for (int32_t q = 1; q < p; ++q) m0 += std::max(php(q, n).Nsp_Ref, 0);
  const int32_t S = params().Last_Slot(p);
  if (int64_t(S) + 3 * (m0 + count) > MPAR) {
    pcr_limit_error("special-reflection slots of phase" + pcr_int(p, 3), MPAR);
    return;
  }
  make_room(count);
  auto& t = model().Spec_Ref_Hkl;
  auto& v = params().Phase_Values;
  auto& c = params().Phase_Codes;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t s = S + 3 * (int32_t(m0) + i);
    if (!pcr_typed_line("iiiiffffff", t(1, i, p, n), t(2, i, p, n), t(3, i, p, n), t(4, i, p, n), v(p, s - 2, n),
                        c(p, s - 2, n), v(p, s - 1, n), c(p, s - 1, n), v(p, s, n), c(p, s, n)))
      return;
  }
}

namespace {

// The run-wide number of the first atom of phase p with the label, 0 when none has it.
int32_t atom_number(int32_t p, std::string_view label) {
  const int32_t off = phase_detail::atom_offset(p);
  for (int32_t i = 1; i <= ph(p).Nat; ++i)
    if (atom(off + i).Atom_Label == label) return off + i;
  return 0;
}

bool read_distances(int32_t p) {
  Phase_Controls& f = ph(p);
  for (int32_t j = 1; j <= f.Dis; ++j) {
    DistanceRestraint& d = f.Dist_Restraints(j);
    if (!pcr_typed_line("44ifffff", d.Dist_Atoms(1), d.Dist_Atoms(2), d.Dist_Int, d.Dist_Trans(1), d.Dist_Trans(2),
                        d.Dist_Trans(3), d.Dist_Value, d.Dist_Sigma))
      return false;
    if (d.Dist_Sigma < Min_Distance_Sigma) d.Dist_Sigma = Distance_Sigma;
    for (int32_t e = 1; e <= 2; ++e) d.Dist_Atom_Num(e) = atom_number(p, d.Dist_Atoms(e).view());
  }
  return true;
}

bool read_angles(int32_t p) {
  Phase_Controls& f = ph(p);
  for (int32_t j = 1; j <= f.Ang; ++j) {
    AngleRestraint& a = f.Angle_Restraints(j);
    auto& t = a.Angle_Trans;
    if (!pcr_typed_line("444iiffffffff", a.Angle_Atoms(1), a.Angle_Atoms(2), a.Angle_Atoms(3), a.Angle_Int(1),
                        a.Angle_Int(2), t(1, 1), t(2, 1), t(3, 1), t(1, 2), t(2, 2), t(3, 2), a.Angle_Value,
                        a.Angle_Sigma))
      return false;
    if (a.Angle_Sigma < Min_Angle_Sigma) a.Angle_Sigma = Angle_Sigma;
    for (int32_t e = 1; e <= 3; ++e) a.Angle_Atom_Num(e) = atom_number(p, a.Angle_Atoms(e).view());
  }
  return true;
}

bool read_moments(int32_t p) {
  Phase_Controls& f = ph(p);
  for (int32_t j = 1; j <= f.Mom; ++j) {
    MomentRestraint& m = f.Moment_Restraints(j);
    if (!pcr_typed_line("2ff", m.Mom_Restr_Atom, m.Mom_Restr_Value, m.Mom_Restr_Sigma)) return false;
  }
  return true;
}

}  // namespace

void Read_Phase_Restraints(int32_t p) {
  if (read_distances(p) && read_angles(p)) read_moments(p);
}

}  // namespace kv
