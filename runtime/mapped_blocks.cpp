#include "runtime/mapped_blocks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define KV_MAPPED_BLOCKS 1
#endif

namespace fio::detail {

namespace {

// What is kept for reuse: at most this many blocks of at most this many bytes in all (what
// they hold in memory is at most what the program had just been using).
constexpr std::size_t Max_Kept_Blocks = 64;
constexpr std::size_t Max_Kept_Bytes = std::size_t(1) << 30;

struct Kept_Block {
  void* p = nullptr;
  std::size_t bytes = 0;
  bool zero = false;  // cleared since it was freed
};

struct Keep {
  std::mutex lock;
  std::array<Kept_Block, Max_Kept_Blocks> blocks{};
  std::size_t count = 0;
  std::size_t bytes = 0;
};

// Never destroyed: a block freed while static objects are destroyed still finds it.
Keep& keep() {
  static Keep* const k = new Keep();
  return *k;
}

// A page of zeros to compare pages with.
const unsigned char* zero_page() {
  static const unsigned char* const z = static_cast<unsigned char*>(std::calloc(page_bytes(), 1));
  return z;
}

bool is_zero(const unsigned char* p, std::size_t n) { return std::memcmp(p, zero_page(), n) == 0; }

#ifdef KV_MAPPED_BLOCKS
// Calls f(first page, page count, in memory) for each run of pages of the block that are all
// in memory or all not; false when the system cannot tell (f may have been called for a part).
template <class F>
bool for_each_run(const void* p, std::size_t bytes, F&& f) {
  const std::size_t pg = page_bytes();
  const std::size_t pages = (bytes + pg - 1) / pg;
  std::array<unsigned char, 4096> vec;
  for (std::size_t done = 0; done < pages;) {
    const std::size_t k = std::min(vec.size(), pages - done);
    auto* start = const_cast<char*>(static_cast<const char*>(p)) + done * pg;
#if defined(__linux__)
    if (::mincore(start, k * pg, vec.data()) != 0) return false;
#else
    if (::mincore(start, k * pg, reinterpret_cast<char*>(vec.data())) != 0) return false;
#endif
    for (std::size_t i = 0; i < k;) {
      const bool in = (vec[i] & 1) != 0;
      std::size_t j = i + 1;
      while (j < k && ((vec[j] & 1) != 0) == in) ++j;
      f(done + i, j - i, in);
      i = j;
    }
    done += k;
  }
  return true;
}

// Gives pages [first, first + count) back: they read as zero when next touched (private
// anonymous pages, also when they were swapped out); cleared by hand where the system refuses.
void give_back(unsigned char* base, std::size_t first, std::size_t count, std::size_t bytes) {
  if (count == 0) return;
  const std::size_t pg = page_bytes();
  unsigned char* q = base + first * pg;
#if defined(__linux__)
  if (::madvise(q, count * pg, MADV_DONTNEED) == 0) return;
#endif
  std::memset(q, 0, std::min(count * pg, bytes - first * pg));
}

std::size_t whole_pages(std::size_t bytes) {
  const std::size_t pg = page_bytes();
  return (bytes + pg - 1) / pg * pg;
}

// Clears every kept block that is not cleared yet. Blocks that follow one another in memory
// (the system maps a run's arrays side by side) are cleared as one range, so that a run's
// release of many arrays costs a few calls to the system instead of two per array.
void zero_kept_blocks(Keep& k) {
  std::array<Kept_Block*, Max_Kept_Blocks> dirty;
  std::size_t n = 0;
  for (std::size_t i = 0; i < k.count; ++i)
    if (!k.blocks[i].zero) dirty[n++] = &k.blocks[i];
  std::sort(dirty.begin(), dirty.begin() + std::ptrdiff_t(n),
            [](const Kept_Block* a, const Kept_Block* b) { return std::less<void*>()(a->p, b->p); });
  for (std::size_t i = 0; i < n;) {
    auto* start = static_cast<unsigned char*>(dirty[i]->p);
    std::size_t bytes = dirty[i]->bytes;
    std::size_t j = i + 1;
    for (; j < n && static_cast<unsigned char*>(dirty[j]->p) == start + whole_pages(bytes); ++j)
      bytes = whole_pages(bytes) + dirty[j]->bytes;
    zero_mapped_block(start, bytes);
    for (; i < j; ++i) dirty[i]->zero = true;
  }
}
#endif

}  // namespace

std::size_t page_bytes() noexcept {
#ifdef KV_MAPPED_BLOCKS
  static const std::size_t pg = [] {
    const long n = ::sysconf(_SC_PAGESIZE);
    return n > 0 ? std::size_t(n) : std::size_t(4096);
  }();
  return pg;
#else
  return 4096;
#endif
}

void* map_zeroed_block(std::size_t bytes) {
#ifdef KV_MAPPED_BLOCKS
  void* kept = nullptr;
  {
    Keep& k = keep();
    std::lock_guard<std::mutex> g(k.lock);
    for (std::size_t i = k.count; i-- > 0;) {
      if (k.blocks[i].bytes != bytes) continue;
      if (!k.blocks[i].zero) zero_kept_blocks(k);
      kept = k.blocks[i].p;
      k.bytes -= bytes;
      k.blocks[i] = k.blocks[k.count - 1];
      --k.count;
      break;
    }
  }
  if (kept) return kept;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
#else
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!p) throw std::bad_alloc();
  return p;
#endif
}

void unmap_block(void* p, std::size_t bytes) noexcept {
#ifdef KV_MAPPED_BLOCKS
  if (!p) return;
  {
    Keep& k = keep();
    std::lock_guard<std::mutex> g(k.lock);
    if (k.count < Max_Kept_Blocks && k.bytes + bytes <= Max_Kept_Bytes) {
      k.blocks[k.count++] = Kept_Block{p, bytes, false};
      k.bytes += bytes;
      return;
    }
  }
  ::munmap(p, bytes);
#else
  (void)bytes;
  std::free(p);
#endif
}

void zero_mapped_block(void* p, std::size_t bytes) noexcept {
#ifdef KV_MAPPED_BLOCKS
  auto* base = static_cast<unsigned char*>(p);
  const std::size_t pg = page_bytes();
  const bool known = for_each_run(p, bytes, [&](std::size_t first, std::size_t count, bool in) {
    if (!in) return give_back(base, first, count, bytes);
    for (std::size_t g = first; g < first + count; ++g) {
      unsigned char* q = base + g * pg;
      const std::size_t n = std::min(pg, bytes - g * pg);
      if (!is_zero(q, n)) std::memset(q, 0, n);
    }
  });
  if (!known) std::memset(p, 0, bytes);
#else
  std::memset(p, 0, bytes);
#endif
}

void copy_mapped_block(void* dst, const void* src, std::size_t bytes) noexcept {
#ifdef KV_MAPPED_BLOCKS
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const std::size_t pg = page_bytes();
  const bool known = for_each_run(dst, bytes, [&](std::size_t first, std::size_t count, bool in) {
    std::size_t back = first, backs = 0;  // a run of pages to give back
    for (std::size_t g = first; g < first + count; ++g) {
      const std::size_t off = g * pg, n = std::min(pg, bytes - off);
      const bool zero = is_zero(s + off, n);
      if (zero && !in) {
        if (backs == 0) back = g;
        ++backs;
        continue;
      }
      give_back(d, back, backs, bytes);
      backs = 0;
      if (!zero) std::memcpy(d + off, s + off, n);
      else if (!is_zero(d + off, n)) std::memset(d + off, 0, n);
    }
    give_back(d, back, backs, bytes);
  });
  if (!known) std::memcpy(dst, src, bytes);
#else
  std::memcpy(dst, src, bytes);
#endif
}

Kept_Blocks kept_blocks() noexcept {
  Keep& k = keep();
  std::lock_guard<std::mutex> g(k.lock);
  return Kept_Blocks{k.count, k.bytes};
}

void release_kept_blocks() noexcept {
#ifdef KV_MAPPED_BLOCKS
  Keep& k = keep();
  std::lock_guard<std::mutex> g(k.lock);
  for (std::size_t i = 0; i < k.count; ++i) ::munmap(k.blocks[i].p, k.blocks[i].bytes);
  k.count = 0;
  k.bytes = 0;
#endif
}

}  // namespace fio::detail
