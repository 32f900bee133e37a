#include "runtime/job_folder.h"

#include "runtime/os.h"

namespace fio {

JobFolder::~JobFolder() {
  if (entered()) os::change_directory(start_);
}

std::string JobFolder::enter(const std::string& job) {
  const std::size_t cut = job.find_last_of('/');
  if (entered() || cut == std::string::npos) return job;
  std::string here = os::current_directory();
  if (here.empty() || !os::change_directory(job.substr(0, cut + 1))) return job;
  if (here.back() != '/') here += '/';
  start_ = here;
  folder_ = job.substr(0, cut + 1);
  return job.substr(cut + 1);
}

std::string JobFolder::from_job(const std::string& name) const {
  if (!entered() || name.empty() || name.front() == '/') return name;
  // The same letters after the job's folder as typed: no other spelling is undone ("a/../b"
  // may not be "b" where "a" is a link).
  if (name.size() > folder_.size() && name.starts_with(folder_)) return name.substr(folder_.size());
  return start_ + name;
}

}  // namespace fio
