// The binary image of the cell record: 300 bytes, little-endian IEEE singles in field order,
// matrices column by column, the frame letter at byte 296 and three bytes of padding.
#include "murvlib/murv_crystal_metrics.h"

namespace murv {

namespace {
// Each offset is the previous one plus the size of the field before it, 12 bytes for a vector and
// 36 for a matrix: off_gd 72 + 36 gives off_gr 108. Writer and reader share these values, so a
// change here alters the stored layout for both.
constexpr std::size_t off_len = 0, off_ang = 12, off_len_std = 24, off_ang_std = 36, off_rec_len = 48,
                      off_rec_ang = 60, off_gd = 72, off_gr = 108, off_cr_orth = 144, off_orth_cr = 180,
                      off_bl = 216, off_bl_inv = 252, off_vol = 288, off_rvol = 292, off_frame = 296;

void put3(fio::ByteImage& img, std::size_t off, const Vec3f& v) {
  // Singles lie 4 bytes apart, so off_ang fills 12, 16 and 20 and ends where off_len_std starts.
  for (std::size_t i = 0; i < 3; ++i) img.f32(off + 4 * i, v[i]);
}
Vec3f get3(const fio::ByteImage& img, std::size_t off) {
  return {img.read_f32(off), img.read_f32(off + 4), img.read_f32(off + 8)};
}
}  // namespace

// Offsets are absolute, so the order of the writes does not matter. Bytes 297 to 299 keep what the
// ByteImage constructor left there.
fio::ByteImage crystal_cell_to_image(const Crystal_Cell& c) {
  fio::ByteImage img(crystal_cell_image_size);
  put3(img, off_len, c.cell_len);
  put3(img, off_ang, c.cell_ang);
  put3(img, off_len_std, c.cell_len_std);
  put3(img, off_ang_std, c.cell_ang_std);
  put3(img, off_rec_len, c.rec_len);
  put3(img, off_rec_ang, c.rec_ang);
  img.mat3_colmajor(off_gd, c.GD);
  img.mat3_colmajor(off_gr, c.GR);
  img.mat3_colmajor(off_cr_orth, c.Cr_Orth_cel);
  img.mat3_colmajor(off_orth_cr, c.Orth_Cr_cel);
  img.mat3_colmajor(off_bl, c.BL_M);
  img.mat3_colmajor(off_bl_inv, c.BL_Minv);
  img.f32(off_vol, c.Vol_cel);
  img.f32(off_rvol, c.RVol_cel);
  // The explicit length 1 is needed because Cart_Frame is a lone character with no terminator.
  img.chars(off_frame, 1, std::string_view(&c.Cart_Frame, 1));
  return img;
}

// Derived values such as the volume and the reciprocal lengths are read back as stored, not
// recomputed from the cell parameters.
Crystal_Cell crystal_cell_from_image(const fio::ByteImage& img) {
  Crystal_Cell c;
  c.cell_len = get3(img, off_len);
  c.cell_ang = get3(img, off_ang);
  c.cell_len_std = get3(img, off_len_std);
  c.cell_ang_std = get3(img, off_ang_std);
  c.rec_len = get3(img, off_rec_len);
  c.rec_ang = get3(img, off_rec_ang);
  c.GD = img.read_mat3_f32(off_gd);
  c.GR = img.read_mat3_f32(off_gr);
  c.Cr_Orth_cel = img.read_mat3_f32(off_cr_orth);
  c.Orth_Cr_cel = img.read_mat3_f32(off_orth_cr);
  c.BL_M = img.read_mat3_f32(off_bl);
  c.BL_Minv = img.read_mat3_f32(off_bl_inv);
  c.Vol_cel = img.read_f32(off_vol);
  c.RVol_cel = img.read_f32(off_rvol);
  c.Cart_Frame = img.read_chars(off_frame, 1)[0];
  return c;
}

}  // namespace murv
