// The cell records that more than one crystal-metrics test reads: matrices given column by
// column, and the 'triclinic' record of the fixture generator (tools/gen_cell_fixtures.py).
#pragma once

#include <array>

#include "murvlib/murv_crystal_metrics.h"

namespace murv_test {

// A matrix from its nine elements in storage (column-major) order.
inline fio::Mat3f cols(std::array<float, 9> a) {
  fio::Mat3f m;
  m.a = a;
  return m;
}

// The 'triclinic' record, field by field.
inline murv::Crystal_Cell triclinic_record() {
  murv::Crystal_Cell c;
  c.cell_len = {5.1234f, 7.2f, 11.98765f};
  c.cell_ang = {81.25f, 102.5f, 95.125f};
  c.cell_len_std = {0.001f, 0.002f, 0.003f};
  c.cell_ang_std = {0.01f, 0.02f, 0.03f};
  c.rec_len = {0.198765f, 0.14f, 0.0851234f};
  c.rec_ang = {97.1f, 77.25f, 84.125f};
  c.GD = cols({26.25f, 3.125f, -13.5f, 3.125f, 51.84f, 13.0625f, -13.5f, 13.0625f, 143.7f});
  c.GR = cols({0.0395f, -0.0012f, 0.0035f, -0.0012f, 0.0196f, -0.00175f, 0.0035f, -0.00175f, 0.00725f});
  c.Cr_Orth_cel = cols({5.1234f, 0, 0, 0.6432f, 7.1712f, 0, -2.5951f, 1.9876f, 11.5342f});
  c.Orth_Cr_cel = cols({0.195183f, 0, 0, -0.0175f, 0.139446f, 0, 0.046924f, -0.024031f, 0.0866989f});
  c.BL_M = cols({0.198765f, 0, 0, 0.014402f, 0.139257f, 0, -0.0191f, 0.0128f, 0.0834202f});
  c.BL_Minv = cols({5.0311f, 0, 0, -0.5203f, 7.1809f, 0, 1.2316f, -1.1026f, 11.9875f});
  c.Vol_cel = 431.9876f;
  c.RVol_cel = 0.00231488f;
  c.Cart_Frame = 'A';
  return c;
}

}  // namespace murv_test
