// Shortens the WTP retry timer (Timer R), which every stack of the process
// shares, for the life of the object, so that a gateway that never answers
// is given up within seconds; the value it had comes back afterwards. A main
// frame sets the timers at its start: make the object after the frame.
#pragma once

#include <cstdint>

#include "stack/wps.h"

class ShortRetryTimer {
 public:
  explicit ShortRetryTimer(std::uint32_t seconds = 1) {
    hwps probe = nullptr;
    if (wps_open(&probe, 0, kWpsModeCO) != kWpsOk) return;
    m_saved = wps_get_prm(probe, kWpsLayerWtp, kWpsWtpTimerR, &m_value) == kWpsOk;
    m_set = wps_set_prm(probe, kWpsLayerWtp, kWpsWtpTimerR, seconds) == kWpsOk;
    wps_close(probe);
  }
  ~ShortRetryTimer() {
    hwps probe = nullptr;
    if (!m_saved || wps_open(&probe, 0, kWpsModeCO) != kWpsOk) return;
    wps_set_prm(probe, kWpsLayerWtp, kWpsWtpTimerR, m_value);
    wps_close(probe);
  }
  ShortRetryTimer(const ShortRetryTimer&) = delete;
  ShortRetryTimer& operator=(const ShortRetryTimer&) = delete;

  bool Set() const { return m_saved && m_set; }

 private:
  std::uint32_t m_value = 0;
  bool m_saved = false;
  bool m_set = false;
};
