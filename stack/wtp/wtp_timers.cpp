#include "stack/wtp/wtp_timers.h"

#include <atomic>

namespace {

// Index 2k is variant 0 of kind k, 2k + 1 variant 1; A is kind 0, R kind 3
// and W kind 7, the other kinds are not used.
std::atomic<std::int32_t> g_timers[16] = {2, 2, 0, 1, 4, 4, 5, 5, 3, 4, 7, 7, 3, 3, 40, 40};
constexpr std::uint16_t kTidWindow = 0x3FFF;

int Kind(WtpTimer timer) {
  switch (timer) {
    case WtpTimer::kA:
      return 0;
    case WtpTimer::kR:
      return 3;
    case WtpTimer::kW:
      return 7;
    default:
      return -1;
  }
}

}  // namespace

std::int32_t WtpTimerSeconds(WtpTimer timer, int variant) {
  const int kind = Kind(timer);
  return kind < 0 ? 0 : g_timers[2 * kind + (variant != 0 ? 1 : 0)].load();
}

void SetWtpTimerSeconds(WtpTimer timer, int variant, std::int32_t seconds) {
  const int kind = Kind(timer);
  if (kind >= 0) g_timers[2 * kind + (variant != 0 ? 1 : 0)] = seconds;
}

std::uint32_t WtpTimerDelayMs(WtpTimer timer) {
  if (timer == WtpTimer::kS) return WtpTimerDelayMs(WtpTimer::kR) / 2;
  return static_cast<std::uint32_t>(WtpTimerSeconds(timer)) * 1000u + 200u;
}

bool WtpTidAccepted(std::uint16_t last, std::uint16_t received) {
  if (received >= last) return received - last <= kTidWindow;
  return last - received >= kTidWindow;
}
