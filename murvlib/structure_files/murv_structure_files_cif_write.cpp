// The powder-profile block of a powder CIF: placeholders for a pattern, and the character-set
// test lines that end CIF submission files.
#include "murvlib/murv_structure_files.h"
#include "murvlib/structure_files/murv_structure_files_cif.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace murv {

namespace {

std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace

// The four lines that test the character set of a CIF file sent by mail.
std::string cif_character_set_lines() {
  return padded("# The following lines are used to test the character set of files sent by", 78) + "\n" +
         padded("# network email or other means. They are not part of the CIF data set.", 78) + "\n" +
         padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78) + "\n" +
         "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ \n";
}

fio::Status Cif_Put_Powder_Profile(std::string_view filename, int32_t block) {
  std::string out = "data_profile\n \n";
  out += block == 0 ? "_pd_block_id      ?\n" : "_pd_block_id       " + fio::line("(i3)", block) + "\n";
  out += " \nloop_\n_pd_proc_point_id\n"
         "_pd_proc_2theta_corrected             # one of \n"
         "_pd_proc_energy_incident              # these \n"
         "_pd_proc_d_spacing                    # three\n"
         "_pd_proc_intensity_net\n"
         "_pd_calc_intensity_net \n"
         "_pd_proc_ls_weight      \n"
         "?     ?     ?     ?     ?     ?     ?\n \n";
  out += cif_character_set_lines();
  const std::string name = fio::trim(filename);
  fio::Status s = fio::write_file_atomic(name, out);
  if (!s.ok()) err_strfile.set(" => Error writing " + name + ": " + s.message);
  return s;
}

}  // namespace murv
