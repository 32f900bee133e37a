// An OSMesa context with a 24-bit depth buffer drawing into its own RGBA buffer, current
// from construction on: the GL tests' and benchmarks' drawing surface (no server, no Qt).
#pragma once

#include <GL/osmesa.h>

#include <cstdint>
#include <vector>

namespace kit::test {

class OsMesa {
 public:
  OsMesa(int32_t w, int32_t h) : buffer_(static_cast<std::size_t>(w) * h * 4) {
    const int attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 0,
                           OSMESA_PROFILE, OSMESA_COMPAT_PROFILE, 0};
    ctx_ = OSMesaCreateContextAttribs(attribs, nullptr);
    ok_ = ctx_ && OSMesaMakeCurrent(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, w, h);
  }
  ~OsMesa() {
    if (ctx_) OSMesaDestroyContext(ctx_);
  }
  OsMesa(const OsMesa&) = delete;
  OsMesa& operator=(const OsMesa&) = delete;
  bool ok() const { return ok_; }

 private:
  std::vector<uint8_t> buffer_;
  OSMesaContext ctx_ = nullptr;
  bool ok_ = false;
};

}  // namespace kit::test
