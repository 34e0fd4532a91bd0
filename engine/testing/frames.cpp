/*
 * Builds received-frame bytes in two layers: ax25Frame lays out the AX.25 frame, and kissFrame can
 * then wrap that result for a serial stream. Neither keeps any state.
 */
#include "testing/frames.h"

#include <corvan/shared/ax25_address.h>

namespace corvan::engine::doubles {

Bytes ax25Frame(std::string_view destination, std::string_view source, std::uint8_t pid, const Bytes& payload,
                std::uint8_t control) {
  const auto field = shared::buildAddressField(*shared::encodeAddress(destination), *shared::encodeAddress(source),
                                               shared::CommandResponse::Command);
  Bytes out(field.begin(), field.end());
  out.push_back(control);
  out.push_back(pid);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes kissFrame(const Bytes& frame, std::uint8_t type) {
  Bytes out{0xC0, type};
  for (auto b : frame) {
    // With type 0, the bytes 01 C0 02 become C0 00 01 DB DC 02 C0, so C0 appears only as a
    // delimiter.
    if (b == 0xC0) out.insert(out.end(), {0xDB, 0xDC});
    else if (b == 0xDB) out.insert(out.end(), {0xDB, 0xDD});
    else out.push_back(b);
  }
  out.push_back(0xC0);
  return out;
}

}  // namespace corvan::engine::doubles
