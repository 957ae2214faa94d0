// The WTP timers and the process-wide timer table shared by every WTP layer:
// two variants per timer in seconds, of which every transaction uses variant 0.
#pragma once

#include <cstdint>

// A (acknowledgement interval), R (retry interval), W (wait time-out), and S,
// this stack's wait before it asks for missing packets: half of R.
enum class WtpTimer : std::uint8_t { kNone, kA, kR, kS, kW };

// A, R and W only.
std::int32_t WtpTimerSeconds(WtpTimer timer, int variant = 0);
void SetWtpTimerSeconds(WtpTimer timer, int variant, std::int32_t seconds);
// The delay a timer is started with: value * 1000 + 200 ms (S half of R's).
std::uint32_t WtpTimerDelayMs(WtpTimer timer);

// The TID test: whether `received` follows `last` within the window.
bool WtpTidAccepted(std::uint16_t last, std::uint16_t received);
