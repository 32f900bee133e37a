// Run utilities: the seed of the uniform generator, the blanking of a text and the path of a
// command line's file from the job's folder.
#include <filesystem>

#include "murvlib/murv_random_deviates.h"
#include "refinement/run/kv_run.h"
#include "runtime/clock.h"

namespace kv {

namespace {

// Two seed words from the clock: the time of day to the millisecond and the date, each
// mixed with the monotonic count, never zero.
std::array<int32_t, 2> clock_seed() {
  const fio::DateTime t = fio::local_date_time();
  const int64_t mono = fio::monotonic_nanoseconds();
  const uint32_t day_ms = uint32_t(t.millisecond + 1000 * (t.second + 60 * (t.minute + 60 * t.hour)));
  const uint32_t date = uint32_t(t.day + 100 * (t.month + 100 * t.year));
  uint32_t w1 = day_ms ^ uint32_t(uint64_t(mono) * 2654435761u);
  uint32_t w2 = date ^ uint32_t(uint64_t(mono) >> 32);
  if (w1 == 0) w1 = 1;
  if (w2 == 0) w2 = 1;
  return {int32_t(w1), int32_t(w2)};
}

}  // namespace

void Set_Random_Seed(std::span<const int32_t> seed) {
  if (seed.empty() || seed[0] == 0) {
    const std::array<int32_t, 2> s = clock_seed();
    murv::random_seed_put(s);
    return;
  }
  const std::array<int32_t, 2> s{seed[0], seed.size() > 1 ? seed[1] : 0};
  murv::random_seed_put(s);
}

void Blank_String(fio::CharSpan text, std::optional<int32_t>) { text.fill(' '); }

std::string command_line_file_from_job_folder(std::string_view name, std::string_view job_path,
                                              std::string_view typed_folder, bool windows) {
  const std::string_view separators = windows ? "/\\" : "/";
  const auto full = [&](std::string_view p) {
    return (!p.empty() && separators.find(p[0]) != std::string_view::npos) || (windows && p.size() >= 2 && p[1] == ':');
  };
  const std::size_t cut = job_path.find_last_of(separators);
  if (cut == std::string_view::npos || name.empty() || full(name)) return std::string(name);
  // Beside the job or below it: the same letters after the job's folder as typed. (No other
  // spelling is undone: "a/../b" may not be "b" where "a" is a link.)
  const std::string_view folder = job_path.substr(0, cut + 1);
  if (name.size() > folder.size() && name.starts_with(folder)) return std::string(name.substr(folder.size()));
  std::string typed(typed_folder);
  if (!typed.empty() && separators.find(typed.back()) == std::string_view::npos) typed += separators[0];
  const std::string path = typed + std::string(name);
  // A name that stands only beside the job ("kv2k sub/job d.dat" with sub/d.dat and no d.dat
  // where the command was typed) is the job's own file: it is read from the job's folder. The
  // data name may come without its extension, which the run then gives as ".dat".
  const auto stands = [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) || std::filesystem::is_regular_file(p + ".dat", ec);
  };
  const std::string job_folder = full(folder) ? std::string(folder) : typed + std::string(folder);
  if (!stands(path) && stands(job_folder + std::string(name))) return std::string(name);
  return path;
}

}  // namespace kv
