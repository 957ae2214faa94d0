#include "stack/wtp/wtp_timers.h"

#include <atomic>

namespace {

// Index 2k is variant 0 of kind k, 2k + 1 variant 1. Only A, R and W are used.
std::atomic<std::int32_t> g_timers[16] = {2, 2, 0, 1, 4, 4, 5, 5, 3, 4, 7, 7, 3, 3, 40, 40};
constexpr std::uint16_t kTidWindow = 0x3FFF;

}  // namespace

std::int32_t WtpTimerSeconds(WtpTimerKind kind, int variant) { return g_timers[2 * kind + (variant != 0 ? 1 : 0)]; }

void SetWtpTimerSeconds(WtpTimerKind kind, int variant, std::int32_t seconds) {
  g_timers[2 * kind + (variant != 0 ? 1 : 0)] = seconds;
}

std::uint32_t WtpTimerDelayMs(WtpTimerKind kind) {
  return static_cast<std::uint32_t>(WtpTimerSeconds(kind)) * 1000u + 200u;
}

bool WtpTidAccepted(std::uint16_t last, std::uint16_t received) {
  if (received >= last) return received - last <= kTidWindow;
  return last - received >= kTidWindow;
}
