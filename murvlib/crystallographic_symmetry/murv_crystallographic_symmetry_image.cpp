// The binary image of the space-group record as the map files store it: 68,764 bytes,
// little-endian, fields in record order with their padding bytes (zero), texts blank-padded,
// logicals as 32-bit -1/0, rotations column by column.
#include "murvlib/murv_crystallographic_symmetry.h"

namespace murv {

namespace {

// Sizes of the nested records.
constexpr std::size_t sym_op_size = 36 + 12;
// Offsets within one Wyckoff position, counted from its first byte. The representative is 40
// characters wide, so the point texts start at 16 + 40 = 56.
constexpr std::size_t wpos_off_multiplicity = 0, wpos_off_site = 4, wpos_off_point_count = 12,
                      wpos_off_representative = 16, wpos_off_points = 56;
// 48 point texts of 40 characters follow the 56-byte head: 56 + 1920 = 1976. That is a multiple of
// 4, so consecutive positions need no padding between them.
constexpr std::size_t wpos_size = wpos_off_points + 48 * 40;
// A 32-bit count comes first, then 26 positions: 4 + 26 * 1976 = 51380.
constexpr std::size_t wset_size = 4 + 26 * wpos_size;

// Field offsets, each following from the one before it and its size (padding where the
// layout aligns a 32-bit field).
constexpr std::size_t off_number = 0;
constexpr std::size_t off_hm = off_number + 4;
constexpr std::size_t off_hall = off_hm + 20;
constexpr std::size_t off_system = off_hall + 16;
constexpr std::size_t off_laue = off_system + 12;
constexpr std::size_t off_pg = off_laue + 5;
constexpr std::size_t off_setting = off_pg + 5;
constexpr std::size_t off_note = off_setting + 5;
// The note ends at 67 + 80 = 147, and the 32-bit logical must start on a multiple of 4, here 148.
constexpr std::size_t off_hexa = off_note + 80 + 1;  // one padding byte
constexpr std::size_t off_lat_letter = off_hexa + 4;
constexpr std::size_t off_lat_symbol = off_lat_letter + 1;
// The two-character symbol ends at 155, so the extra byte brings the count to 156.
constexpr std::size_t off_lat_points = off_lat_symbol + 2 + 1;  // one padding byte
constexpr std::size_t off_lat_trans = off_lat_points + 4;
constexpr std::size_t off_lat_text = off_lat_trans + 12 * 12;
constexpr std::size_t off_centre_text = off_lat_text + 51;
// The centre text ends at 355 + 80 = 435, and the code goes to 436.
constexpr std::size_t off_centre_code = off_centre_text + 80 + 1;  // one padding byte
constexpr std::size_t off_centre_coords = off_centre_code + 4;
constexpr std::size_t off_reduced = off_centre_coords + 12;
constexpr std::size_t off_multiplicity = off_reduced + 4;
constexpr std::size_t off_gen_count = off_multiplicity + 4;
constexpr std::size_t off_ops = off_gen_count + 4;
// 192 operators of 48 bytes take 9216 bytes, so the texts begin at 464 + 9216 = 9680.
constexpr std::size_t off_op_symbols = off_ops + 192 * sym_op_size;
constexpr std::size_t off_wyckoff = off_op_symbols + 192 * 40;
constexpr std::size_t off_asym = off_wyckoff + wset_size;
constexpr std::size_t image_end = off_asym + 24;

static_assert(wpos_size == 1976 && wset_size == 51380);
// Each offset builds on the one before, so a changed width moves everything after it. These fixed
// numbers stop the build when that happens.
static_assert(off_hall == 24 && off_system == 40 && off_laue == 52 && off_pg == 57 && off_setting == 62 &&
              off_note == 67 && off_hexa == 148 && off_lat_letter == 152 && off_lat_symbol == 153 &&
              off_lat_points == 156 && off_lat_trans == 160 && off_lat_text == 304 && off_centre_text == 355 &&
              off_centre_code == 436 && off_centre_coords == 440 && off_reduced == 452 &&
              off_multiplicity == 456 && off_gen_count == 460 && off_ops == 464 && off_op_symbols == 9680 &&
              off_wyckoff == 17360 && off_asym == 68740);
// The buffer is allocated with space_group_image_size, so the last field must end exactly there:
// 68740 + 24 = 68764.
static_assert(image_end == space_group_image_size);

void put3(fio::ByteImage& img, std::size_t off, const Vec3f& v) {
  for (std::size_t i = 0; i < 3; ++i) img.f32(off + 4 * i, v[i]);
}
Vec3f get3(const fio::ByteImage& img, std::size_t off) {
  return {img.read_f32(off), img.read_f32(off + 4), img.read_f32(off + 8)};
}
// N comes from the type of the field, while the offsets above spell out their widths by hand. A
// field whose FStr width changes needs its offset step changed too, or its text runs into the next
// field or leaves a gap.
template <std::size_t N>
void put_text(fio::ByteImage& img, std::size_t off, const fio::FStr<N>& s) {
  img.chars(off, N, s.view());
}
template <std::size_t N>
void get_text(const fio::ByteImage& img, std::size_t off, fio::FStr<N>& s) {
  s = img.read_chars(off, N);
}

}  // namespace

// Every array is written in full, whatever the counts in the record say, so the image has one
// fixed size and each field one fixed place. Padding bytes are skipped, so they keep the value
// they have in the new image.
fio::ByteImage space_group_to_image(const Space_Group& g) {
  fio::ByteImage img(space_group_image_size);
  img.i32(off_number, g.number);
  put_text(img, off_hm, g.hm_symbol);
  put_text(img, off_hall, g.hall_symbol);
  put_text(img, off_system, g.crystal_system);
  put_text(img, off_laue, g.laue_class);
  put_text(img, off_pg, g.point_group);
  put_text(img, off_setting, g.setting_choice);
  put_text(img, off_note, g.setting_note);
  img.logical32(off_hexa, g.hexagonal_axes);
  put_text(img, off_lat_letter, g.lattice_letter);
  put_text(img, off_lat_symbol, g.lattice_symbol);
  img.i32(off_lat_points, g.lattice_points);
  for (std::size_t j = 0; j < 12; ++j) put3(img, off_lat_trans + 12 * j, g.lattice_translations[j]);
  put_text(img, off_lat_text, g.lattice_text);
  put_text(img, off_centre_text, g.centre_text);
  img.i32(off_centre_code, g.centre_code);
  put3(img, off_centre_coords, g.centre_coords);
  img.i32(off_reduced, g.reduced_op_count);
  img.i32(off_multiplicity, g.multiplicity);
  img.i32(off_gen_count, g.generator_count);
  // A rotation takes 36 bytes and its translation the next 12. For i = 1 the operator starts at
  // 464 + 48 = 512 and its translation at 548.
  for (std::size_t i = 0; i < 192; ++i) {
    const std::size_t o = off_ops + i * sym_op_size;
    img.mat3_colmajor(o, g.ops[i].rotation);
    put3(img, o + 36, g.ops[i].translation);
  }
  // The texts form their own block after all 192 operators and are not interleaved with them; text
  // i = 1 is at 9680 + 40 = 9720.
  for (std::size_t i = 0; i < 192; ++i) put_text(img, off_op_symbols + 40 * i, g.op_symbols[i]);
  img.i32(off_wyckoff, g.wyckoff.count);
  for (std::size_t k = 0; k < 26; ++k) {
    const Wyckoff_Position& p = g.wyckoff.positions[k];
    // The 4 steps over the count. Position k = 1 starts at 17360 + 4 + 1976 = 19340.
    const std::size_t o = off_wyckoff + 4 + k * wpos_size;
    img.i32(o + wpos_off_multiplicity, p.multiplicity);
    put_text(img, o + wpos_off_site, p.site);
    img.i32(o + wpos_off_point_count, p.point_count);
    put_text(img, o + wpos_off_representative, p.representative);
    for (std::size_t j = 0; j < 48; ++j) put_text(img, o + wpos_off_points + 40 * j, p.points[j]);
  }
  // Lower bounds of x, y, z at 68740, then the upper bounds at 68752.
  put3(img, off_asym, g.asym_unit[0]);
  put3(img, off_asym + 12, g.asym_unit[1]);
  return img;
}

// Mirrors space_group_to_image through the same offsets, so a field added to one must be added to
// the other. Slots beyond the counts are read as well.
Space_Group space_group_from_image(const fio::ByteImage& img) {
  Space_Group g;
  g.number = img.read_i32(off_number);
  get_text(img, off_hm, g.hm_symbol);
  get_text(img, off_hall, g.hall_symbol);
  get_text(img, off_system, g.crystal_system);
  get_text(img, off_laue, g.laue_class);
  get_text(img, off_pg, g.point_group);
  get_text(img, off_setting, g.setting_choice);
  get_text(img, off_note, g.setting_note);
  g.hexagonal_axes = img.read_logical32(off_hexa);
  get_text(img, off_lat_letter, g.lattice_letter);
  get_text(img, off_lat_symbol, g.lattice_symbol);
  g.lattice_points = img.read_i32(off_lat_points);
  // Slot 0 belongs to the origin, which is why write_spacegroup lists centring vectors from slot
  // 1.
  for (std::size_t j = 0; j < 12; ++j) g.lattice_translations[j] = get3(img, off_lat_trans + 12 * j);
  get_text(img, off_lat_text, g.lattice_text);
  get_text(img, off_centre_text, g.centre_text);
  g.centre_code = img.read_i32(off_centre_code);
  // Read whatever the centre code is, though write_spacegroup prints these coordinates only for
  // code 0.
  g.centre_coords = get3(img, off_centre_coords);
  g.reduced_op_count = img.read_i32(off_reduced);
  g.multiplicity = img.read_i32(off_multiplicity);
  g.generator_count = img.read_i32(off_gen_count);
  for (std::size_t i = 0; i < 192; ++i) {
    const std::size_t o = off_ops + i * sym_op_size;
    g.ops[i].rotation = img.read_mat3_i32(o);
    g.ops[i].translation = get3(img, o + 36);
  }
  for (std::size_t i = 0; i < 192; ++i) get_text(img, off_op_symbols + 40 * i, g.op_symbols[i]);
  // Kept as stored; write_wyckoff and moved_wyckoff clamp it to 0..26 before they loop over the
  // positions.
  g.wyckoff.count = img.read_i32(off_wyckoff);
  for (std::size_t k = 0; k < 26; ++k) {
    Wyckoff_Position& p = g.wyckoff.positions[k];
    const std::size_t o = off_wyckoff + 4 + k * wpos_size;
    p.multiplicity = img.read_i32(o + wpos_off_multiplicity);
    get_text(img, o + wpos_off_site, p.site);
    p.point_count = img.read_i32(o + wpos_off_point_count);
    get_text(img, o + wpos_off_representative, p.representative);
    // All 48 texts are restored, not just the first point_count, because write_wyckoff prints them
    // three to a line and may reach past the count: 4 points give 2 lines, hence 6 texts.
    for (std::size_t j = 0; j < 48; ++j) get_text(img, o + wpos_off_points + 40 * j, p.points[j]);
  }
  g.asym_unit[0] = get3(img, off_asym);
  g.asym_unit[1] = get3(img, off_asym + 12);
  return g;
}

}  // namespace murv
