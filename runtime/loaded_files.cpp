// The program's loaded files and the gate of its writes (see loaded_files.h).
#include "runtime/loaded_files.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include <sys/stat.h>

#include "runtime/files.h"
#include "runtime/run_outputs.h"

namespace fio {

namespace {

// A file the run put in place, as the system knows it then, and the kind of write that put it
// there (none: a write outside any OwnOutputKind).
struct WrittenFile {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec changed {};
  const char* kind = nullptr;
};

// The kind of the writes of this thread now (OwnOutputKind).
thread_local const char* current_kind = nullptr;
// The document this thread saves now (DocumentSave).
thread_local const DocumentSave* current_save = nullptr;

struct Registry {
  std::mutex m;
  std::function<std::vector<std::string>()> source;
  std::function<void(const Status&)> show;
  std::map<std::pair<dev_t, ino_t>, WrittenFile> written;  // by the file's identity
  bool showing = false;
};

// Made without allocating and never destroyed: the writers of static objects (a unit table's
// files, closed at the program's end, also after a lack of memory) still pass the gate after
// the other statics went.
Registry& registry() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* const r = new (storage) Registry;
  return *r;
}

bool stat_regular(const std::string& path, WrittenFile& f) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  f.dev = st.st_dev, f.ino = st.st_ino, f.size = st.st_size, f.changed = st.st_mtim;
  return true;
}

bool same_write(const WrittenFile& a, const WrittenFile& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.changed.tv_sec == b.changed.tv_sec &&
         a.changed.tv_nsec == b.changed.tv_nsec;
}

}  // namespace

namespace loaded_files {

void set_source(std::function<std::vector<std::string>()> source) {
  Registry& r = registry();
  std::lock_guard lock(r.m);
  r.source = std::move(source);
}

std::vector<std::string> names() {
  Registry& r = registry();
  std::function<std::vector<std::string>()> source;
  {
    std::lock_guard lock(r.m);
    source = r.source;
  }
  // The source is asked outside the lock: it reads the program's store, which may write.
  return source ? source() : std::vector<std::string>{};
}

void set_refusal_shown(std::function<void(const Status&)> show) {
  Registry& r = registry();
  std::lock_guard lock(r.m);
  r.show = std::move(show);
}

}  // namespace loaded_files

OwnOutputKind::OwnOutputKind(const char* kind) noexcept : outer_(current_kind) { current_kind = kind; }

OwnOutputKind::~OwnOutputKind() { current_kind = outer_; }

DocumentSave::DocumentSave(const std::string& path) : path_(path), outer_(current_save) { current_save = this; }

DocumentSave::~DocumentSave() { current_save = outer_; }

void note_run_wrote(const std::string& path) noexcept {
  WrittenFile f;
  if (!stat_regular(path, f)) return;
  f.kind = current_kind;
  Registry& r = registry();
  std::lock_guard lock(r.m);
  // One entry a file: a file written again (in place) keeps its inode, not its size or time.
  // The file is in place already: without memory for its note it is only not exempted later,
  // and the write that made it still succeeds.
  try {
    r.written[{f.dev, f.ino}] = f;
  } catch (const std::bad_alloc&) {
  }
}

bool run_wrote(const std::string& path) {
  WrittenFile f;
  if (current_kind == nullptr || !stat_regular(path, f)) return false;
  Registry& r = registry();
  std::lock_guard lock(r.m);
  const auto it = r.written.find({f.dev, f.ino});
  return it != r.written.end() && same_write(it->second, f) && it->second.kind != nullptr &&
         std::strcmp(it->second.kind, current_kind) == 0;
}

Status check_write_over(const std::string& output, const std::vector<std::string>& loaded,
                        const std::vector<std::string>& inputs, bool in_place) {
  if (output.empty()) return {};
  std::vector<std::string> against;
  if (!loaded.empty() && !run_wrote(output)) against = loaded;
  against.insert(against.end(), inputs.begin(), inputs.end());
  if (against.empty()) return {};
  return in_place ? check_run_files(against, {output}) : check_renamed_outputs(against, {output});
}

Status check_write(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  std::vector<std::string> loaded = loaded_files::names();
  if (current_save != nullptr)
    std::erase_if(loaded, [](const std::string& name) { return same_entry(name, current_save->path_); });
  return check_write_over(output, loaded, inputs, in_place);
}

Status pass_write_gate(const std::string& output, const std::vector<std::string>& inputs, bool in_place) {
  Status st = check_write(output, inputs, in_place);
  if (st.ok()) return st;
  note_write_failure(st.message, output);
  Registry& r = registry();
  std::function<void(const Status&)> show;
  {
    std::lock_guard lock(r.m);
    if (r.showing || !r.show) return st;
    show = r.show;
    r.showing = true;
  }
  // Shown once: the box may stop the program (an unattended run), which ends the showing too.
  struct Showing {
    Registry& r;
    ~Showing() {
      std::lock_guard lock(r.m);
      r.showing = false;
    }
  } showing{r};
  show(st);
  return st;
}

}  // namespace fio
