// A library loaded before a program under test (LD_PRELOAD) where its address space cannot be
// limited (AddressSanitizer reserves its shadow memory first, and its own operator new ends the
// program instead of throwing): operator new takes its memory from malloc and, once the bytes
// it has handed out in all would pass KV_TEST_NEW_BUDGET, calls the program's new handler or
// throws std::bad_alloc, as the standard one does under a memory limit. The budget is spent, never given back, so that
// every allocation after the first refused one is refused too: the program's handlers must manage
// without any. With KV_TEST_NEW_REPORT naming a file, the bytes handed out are written there
// when the program ends, so that a test can set budgets at points of a whole run.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> handed_out{0};

std::size_t budget() {
  static const std::size_t bytes = [] {
    const char* text = std::getenv("KV_TEST_NEW_BUDGET");
    return text != nullptr ? std::size_t(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
  }();
  return bytes;
}

void* take(std::size_t n, std::size_t align) noexcept {
  const std::size_t limit = budget();
  std::size_t before = handed_out.load();
  do {
    if (before > limit || n > limit - before) {
      handed_out.store(SIZE_MAX);
      return nullptr;
    }
  } while (!handed_out.compare_exchange_weak(before, before + n));
  if (n == 0) n = 1;
  if (align <= alignof(std::max_align_t)) return std::malloc(n);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

// As the standard operator new: the program's new handler is called at each refusal, and
// without one the refusal is thrown.
void* take_or_throw(std::size_t n, std::size_t align) {
  for (;;) {
    if (void* p = take(n, align)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

__attribute__((destructor)) void report_handed_out() {
  const char* report = std::getenv("KV_TEST_NEW_REPORT");
  if (report == nullptr) return;
  const int fd = ::open(report, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%zu\n", handed_out.load());
  const ssize_t written = n > 0 ? ::write(fd, text, std::size_t(n)) : 0;
  (void)written;
  ::close(fd);
}

}  // namespace

void* operator new(std::size_t n) { return take_or_throw(n, 0); }
void* operator new[](std::size_t n) { return take_or_throw(n, 0); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return take(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return take(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) { return take_or_throw(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return take_or_throw(n, std::size_t(a)); }
void* operator new(std::size_t n, std::align_val_t a,
                   const std::nothrow_t&) noexcept { return take(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take(n, std::size_t(a));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
