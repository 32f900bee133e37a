// The integrated-intensity layout of a phase's run: the scale block (one scale with domain
// fractions, or up to 24 scale factors), the extinction pair, the cell and x-Lambda/2 lines.
#include <string>

#include "refinement/control_file/kv_phase_writer.h"
#include "refinement/control_file/kv_phase_writer_detail.h"

namespace kv {

using namespace phase_write;

namespace {

// Slots of the scale factors Sc1 .. Sc24 (slot 35 is x-Lambda/2); Dom i shares Sc(i + 1)'s.
constexpr int32_t Scale_Slots[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
int32_t sc_slot(int32_t i) { return Scale_Slots[i - 1]; }
int32_t dom_slot(int32_t i) { return Scale_Slots[i]; }

// ---- scale factors ---------------------------------------------------------------------------------

void write_scale_group(PcrOutput& out, int32_t p, int32_t k, int32_t first, std::string_view heading,
                       std::string_view fmt_values) {
  out.put("(a)", heading);
  fio::Items v, c;
  for (int32_t i = first; i < first + 6; ++i) v << value(p, sc_slot(i), k), c << code(p, sc_slot(i), k);
  if (first == 1 && php(p, k).Num_ScaleFact != 0) v << php(p, k).Num_ScaleFact;
  out.put(fmt_values, v);
  out.put("(6f12.2)", c);
}

void write_scale_factors(PcrOutput& out, int32_t p, int32_t k) {
  const int32_t n = php(p, k).Num_ScaleFact;
  out.put("(a)", "!  Scale Factors ");
  if (n == 0) {
    write_scale_group(out, p, k, 1, "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6", "(6g12.4)");
    return;
  }
  write_scale_group(out, p, k, 1, "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact",
                    "(6g12.4,i6)");
  if (n > 6)
    write_scale_group(out, p, k, 7, "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ", "(6g12.4)");
  if (n > 12)
    write_scale_group(out, p, k, 13, "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ", "(6g12.4)");
  if (n > 18)
    write_scale_group(out, p, k, 19, "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ", "(6g12.4)");
}

// ---- domain fractions ------------------------------------------------------------------------------

// The heading of the domains first..last: the first group after "!    Scale   " with one
// column per number, the others after "!" with two.
std::string domain_heading(int32_t first, int32_t last) {
  std::string h = first == 1 ? "!    Scale   " : "!";
  for (int32_t i = first; i <= last; ++i)
    h += first == 1 ? "        Dom" + fio::line("(i1)", i) : "       Dom" + fio::line("(i2)", i);
  return h.substr(0, 256);
}

struct Domains {
  int32_t p, k, n;
  float last;  // Dom-N: 1 minus the stored fractions
  float dom(int32_t i) const { return i == n ? last : value(p, dom_slot(i), k); }
  float dom_code(int32_t i) const { return code(p, dom_slot(i), k); }
};

// Group first..last; the values line holds the scale first in group 1. With `paired` values and
// codes go in one statement; otherwise the codes of first..min(last, code_last) follow.
void write_domain_group(PcrOutput& out, const Domains& d, int32_t first, int32_t last, int32_t code_last, bool paired) {
  out.put("(a)", domain_heading(first, last));
  fio::Items v, c;
  if (first == 1) v << value(d.p, 1, d.k), c << code(d.p, 1, d.k);
  for (int32_t i = first; i <= last; ++i) v << d.dom(i);
  for (int32_t i = first; i <= code_last; ++i) c << d.dom_code(i);
  if (paired) {
    v.insert(v.end(), c.begin(), c.end());
    out.put(first == 1 ? "(1x,g12.4,5f12.6,/,1x,6f12.2)" : "(1x,6f12.6,/,1x,6f12.2)", v);
    return;
  }
  out.put(first == 1 ? "(1x,g12.4,6f12.6)" : "(1x,7f12.6)", v);
  out.put("(1x,6f12.2)", c);
}

void write_domain_fractions(PcrOutput& out, int32_t p, int32_t k) {
  const int32_t n = ph(p).N_Domains;
  Domains d{p, k, n, 1.0f};
  for (int32_t i = 1; i < n; ++i) d.last -= value(p, dom_slot(i), k);
  out.put("(a)", "!  Scale Factor + Domain Fractions ");
  if (n <= 6) return write_domain_group(out, d, 1, n, n - 1, false);
  write_domain_group(out, d, 1, 5, 5, true);
  if (n <= 12) return write_domain_group(out, d, 6, n, n - 1, false);
  write_domain_group(out, d, 6, 11, 11, true);
  if (n <= 18) return write_domain_group(out, d, 12, n, n - 1, false);
  write_domain_group(out, d, 12, 17, 17, true);
  write_domain_group(out, d, 18, n, 23, false);
}

}  // namespace

void Write_Integrated_Scale_Lines(PcrOutput& out, int32_t p, int32_t k) {
  out.put("(a,i3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", k);
  if (ph(p).N_Domains != 0) write_domain_fractions(out, p, k);
  else write_scale_factors(out, p, k);
  out.put("(a)", "!  Extinction Parameters ");
  out.put("(2a)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
  fio::Items v;
  for (int32_t s = 13; s <= 19; ++s) v << value(p, s, k);
  v << ph(p).Ext_Model;
  for (int32_t s = 13; s <= 19; ++s) v << code(p, s, k);
  out.put("(7g11.4,i4,/,7f11.2)", v);
}

void Write_Integrated_Cell_Lines(PcrOutput& out, int32_t p, int32_t k) {
  write_cell_pair(out, p, k);
  out.put("(a)", "! x-Lambda/2  +          Not yet used parameters");
  slot_run(out, p, k, 35, 5, "(5f12.5)", "(5f12.2)");
}

}  // namespace kv
