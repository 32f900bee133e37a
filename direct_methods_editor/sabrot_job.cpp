// The job record, its parameter table and the data-type presets.
#include <cmath>

#include "direct_methods_editor/sabrot_job.h"
#include "runtime/numeric.h"
#include "runtime/state_registry.h"

namespace sabrot {

using K = Param_Kind;

// key, kind, reset default, field width, decimals, page, dialog field
const std::array<Control_Row, control_count> control_rows{{
    {"IPOW", K::Integer, 0.0f, 2, 0, 103, 1075},   {"IHKL", K::Integer, 0.0f, 2, 0, 103, 1010},
    {"FACDF", K::Real, 2.0f, 8, 1, 103, 1074},     {"ISK", K::Integer, 1.0f, 2, 0, 103, 1054},
    {"IBO", K::Integer, 1.0f, 2, 0, 103, 1055},    {"BO", K::Real, 3.0f, 8, 1, 103, 1056},
    {"IFFORM", K::Integer, 0.0f, 2, 0, 103, 1014}, {"NSHELL", K::Integer, 5.0f, 3, 0, 103, 1058},
    {"ELIM", K::Real, 1.35f, 8, 2, 109, 1059},     {"DSDM", K::Real, 0.0f, 8, 1, 109, 1060},
    {"ERATIO", K::Real, -1.0f, 8, 2, 109, 1020},   {"CCTLV", K::Real, 0.0f, 8, 2, 109, 1061},
    {"NSET", K::Integer, 25.0f, 4, 0, 109, 1063},  {"BINIT", K::Seed, 0.0f, 12, 0, 109, 1064},
    {"DSFOU", K::Real, 0.0f, 8, 1, 105, 1017},     {"ETRUNC", K::Real, 0.7f, 8, 1, 105, 1019},
    {"GRID", K::Real, 0.33f, 8, 2, 105, 1025},     {"NITER", K::Integer, 10.0f, 6, 0, 105, 1066},
    {"NMAP", K::Integer, 1.0f, 6, 0, 105, 1024},   {"RVMIN", K::Real, 30.0f, 8, 1, 105, 1068},
    {"IRVOUT", K::Integer, 0.0f, 3, 0, 105, 1069}, {"NEGPKS", K::Integer, 0.0f, 3, 0, 109, 1070},
    {"ROTLV", K::Real, 2.5f, 8, 1, 109, 1087},     {"IRODM", K::Integer, 1.0f, 2, 0, 109, 1086},
    {"ROCUTL", K::Real, 0.5f, 8, 1, 109, 1089},    {"ROCUTH", K::Real, 15.0f, 8, 1, 109, 1090},
    {"EXFAC", K::Real, 1.2f, 8, 1, 105, 1022},     {"PEQ", K::Real, 0.33f, 8, 2, 105, 1021},
    {"IPICUP", K::Integer, 2.0f, 6, 0, 109, 1084}, {"IDIST", K::Integer, 0.0f, 2, 0, 105, 1034},
    {"IANG", K::Integer, 0.0f, 2, 0, 105, 1016},   {"ICONN", K::Integer, 0.0f, 2, 0, 105, 1043},
    {"IFIRST", K::Integer, 0.0f, 4, 0, 105, 1036}, {"ILAST", K::Integer, 0.0f, 4, 0, 105, 1038},
    {"SEPMIN", K::Real, 1.2f, 8, 2, 105, 1040},    {"SEPMAX", K::Real, 1.75f, 8, 2, 105, 1042},
    {"KARLE", K::Integer, 0.0f, 2, 0, 104, 1012},  {"DSMSK", K::Real, 0.25f, 8, 2, 104, 1072},
}};

namespace {

// The single instance behind sabrot_state() and dm_job(). The registration below hands its reset
// to the runtime.
Sabrot_State state;
const fio::Registered_State registration{"sabrot::state", fio::State_Scope::Program,
                                         [] { state.reset(); }};

// Fills the pair of fields that the row's kind selects and leaves the other pair alone, so a
// parameter has to be read with the accessor of its kind: ival for Integer, rval for Real and
// Seed. The cast drops a fraction, so an integer parameter needs a whole number in `v`.
void set_both(Direct_Methods_Job& job, Control c, float v) {
  Control_Value& p = job.control[c];
  if (control_rows[c].kind == Param_Kind::Integer) {
    p.ivalue = p.idefault = static_cast<int32_t>(v);
  } else {
    p.value = p.deflt = v;
  }
}

// Setting the default along with the value makes a preset count as unchanged, so these parameters
// stay out of the control line until the user edits them. NITER and NSET arrive as floats and are
// stored as integers by set_both.
void preset(float elim, float eratio, float niter, float nset) {
  Direct_Methods_Job& job = dm_job();
  set_both(job, ELIM, elim);
  set_both(job, ERATIO, eratio);
  set_both(job, NITER, niter);
  set_both(job, EXFAC, 1.0f);
  set_both(job, NSET, nset);
}

}  // namespace

Sabrot_State& sabrot_state() { return state; }

void Sabrot_State::reset() {
  // Replacing the whole record first also clears what Reset_Direct_Methods_Job keeps, such as the
  // job code and the model atoms. A fresh record has zeros for its parameters, so the last call is
  // needed to load the defaults of the table.
  job = Direct_Methods_Job{};
  settings.reset();
  Reset_Direct_Methods_Job();
}

void Reset_Direct_Methods_Job() {
  Direct_Methods_Job& job = dm_job();
  job.title = "";
  job.space_group_symbol = "";
  job.space_group.hm_symbol = "";
  job.space_group.reduced_op_count = 0;
  job.symmetry_text = "";
  job.cell.fill(0.0f);
  job.lattice_number = 1;
  job.content_count = 0;
  job.content.fill(Content_Entry{});
  for (int32_t c = 0; c < control_count; ++c) set_both(job, static_cast<Control>(c), control_rows[c].reset_default);
  job.scale_factor = 1.0f;
}

// Agrees with the reset defaults of the table except for EXFAC, which preset() puts at 1.0 instead
// of 1.2.
void Set_Single_Crystal_Defaults() { preset(1.35f, -1.0f, 10.0f, 25.0f); }
void Set_Powder_Defaults() { preset(1.15f, 1.05f, 1.0f, 50.0f); }

int32_t Effective_Ilast_Default(const Direct_Methods_Job& job) {
  // With EXFAC 1.2 and 14 atoms the product is about 16.8, which rounds to 17.
  const float product = job.rval(EXFAC) * static_cast<float>(job.non_hydrogen_atoms);
  return fio::nint(product);
}

}  // namespace sabrot
