// The magnetic domains of a phase: each domain's matrix and populations in the listing and
// the summary heading, and, when the pattern asks for the hkl output of kind 10, the head of
// the domain-contribution file (job code + "_mdom.hkl", unit 30), whose column header and
// domain-label line the structure-factor code writes under in the first cycle.
#include <string>

#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Unit_Mdom = 30;
constexpr int32_t Hkl_Domain_File = 10;

// The heading line of domain d and its three matrix rows (with the translation for MAGDOMT
// domains when asked).
void domain_lines(const Magnetic_Domain_Set& s, int32_t d, bool with_translation, std::ostream& out) {
  if (s.Chiral_Dom)
    fio::write(out, "(a,i2,2(a,2f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Populations: ", s.Dom_Pop(1, d),
               s.Dom_Pop(2, d), "  Codes:", s.Dom_Code(1, d), s.Dom_Code(2, d));
  else
    fio::write(out, "(a,i2,2(a,f12.4))", "      Matrix of Magnetic Domain #:", d, " -> Population: ", s.Dom_Pop(1, d),
               "  Code:", s.Dom_Code(1, d));
  const std::string blanks(20, ' ');
  for (int32_t i = 1; i <= 3; ++i) {
    if (with_translation)
      fio::write(out, "(a,3i4,f8.4)", blanks, s.Dom_Matrix(i, 1, d), s.Dom_Matrix(i, 2, d), s.Dom_Matrix(i, 3, d),
                 s.Dom_Trans(i, d));
    else
      fio::write(out, "(a,3i4)", blanks, s.Dom_Matrix(i, 1, d), s.Dom_Matrix(i, 2, d), s.Dom_Matrix(i, 3, d));
  }
}

// The label line: 31 blanks, "      D:" and the number of every domain, then with chirality
// "     Ch:" and the number of every domain.
std::string label_line(const Magnetic_Domain_Set& s, int32_t n) {
  fio::OutItems items;
  const std::string blanks(31, ' ');
  fio::add_item(items, blanks);
  for (int32_t d = 1; d <= n; ++d) {
    fio::add_item(items, "      D:");
    fio::add_item(items, d);
  }
  if (s.Chiral_Dom)
    for (int32_t d = 1; d <= n; ++d) {
      fio::add_item(items, "     Ch:");
      fio::add_item(items, d);
    }
  return fio::line_items(fio::format(s.Chiral_Dom ? "(a,48(a,i2))" : "(a,24(a,i2))"), items);
}

void domain_file(int32_t ph, const Magnetic_Domain_Set& s, int32_t n) {
  const std::string name = std::string(front().Job_Code()) + "_mdom.hkl";
  if (const fio::Status st = front().Units.open(Unit_Mdom, name, fio::OpenMode::Replace); !st.ok()) {
    run().Run_File_Name = name;
    run().Run_File_Unit = Unit_Mdom;
    note_open_failure(st);
    Open_File_Error(Unit_Mdom);
    stop(Run_Message());
  }
  std::ostream& out = unit_stream(Unit_Mdom);
  fio::write(out, "(a,i2)",
             " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", ph);
  fio::write(out, "(a)", " => Calculations displayed only for the first cycle");
  Setup_State& u = setup();
  if (s.Chiral_Dom) {
    fio::write(out, "(a)", "  => Chirality domains are included for this phase");
    u.Mdom_Line = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  } else {
    u.Mdom_Line = "  = h      k      l      F2mag                  F2-for each domain                    =";
  }
  for (int32_t d = 1; d <= n; ++d) domain_lines(s, d, s.Trans_Dom, out);
  const std::string rule = "  " + std::string(85, '=');
  fio::write(out, "(a)", "   ");
  fio::write(out, "(a)", rule);
  fio::write(out, "(a)", u.Mdom_Line.trimmed());
  fio::write(out, "(a)", rule);
  u.Mdom_Line = label_line(s, n);
  fio::write(out, "(a)", u.Mdom_Line.trimmed());
}

}  // namespace

void write_magnetic_domains(int32_t ph, int32_t p) {
  const int32_t set = kv::ph(ph).Mag_Dom_Set;
  if (set < 1 || set > N_DOMAIN_SETS) return;
  const Magnetic_Domain_Set& s = model().Domain_Sets(set);
  const int32_t n = std::min(s.Num_Dom, N_DOMAINS);
  if (n <= 0) return;
  both("(a,i2)", " => Magnetic Domains read for phase:", ph);
  if (s.Chiral_Dom) out7("(a)", "    Chirality domains are included for this phase");
  for (int32_t d = 1; d <= n; ++d) domain_lines(s, d, false, listing_out());
  if (pat(p).Hkl == Hkl_Domain_File) domain_file(ph, s, n);
}

}  // namespace kv
