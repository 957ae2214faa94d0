// The process-wide WTP timer table shared by every WTP layer: two variants
// per timer kind in seconds, of which every transaction uses variant 0.
#pragma once

#include <cstdint>

enum WtpTimerKind : int { kWtpTimerA = 0, kWtpTimerR = 3, kWtpTimerW = 7 };

std::int32_t WtpTimerSeconds(WtpTimerKind kind, int variant = 0);
void SetWtpTimerSeconds(WtpTimerKind kind, int variant, std::int32_t seconds);
// The delay a timer is started with: value * 1000 + 200 ms.
std::uint32_t WtpTimerDelayMs(WtpTimerKind kind);

// The TID test: whether `received` follows `last` within the window.
bool WtpTidAccepted(std::uint16_t last, std::uint16_t received);
