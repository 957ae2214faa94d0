// Xvfb on a display number it picks itself, so that no two tests, nor a
// display the machine has, ever meet; stopped when the object goes.
#pragma once

#include <string>

#include "testing/peer_process.h"

class VirtualDisplay {
 public:
  VirtualDisplay() {
    // Xvfb names the display it took on the descriptor -displayfd gives it:
    // here its standard output, which the test reads.
    if (!m_server.Start({"Xvfb", "-displayfd", "1", "-screen", "0", "800x800x24", "-nolisten", "tcp"})) {
      m_error = "Xvfb (Debian xvfb) is needed: " + m_server.Error();
      return;
    }
    const std::string line = m_server.WaitForLine("", 10000);
    const std::size_t digits = line.find_first_of("0123456789");
    if (digits == std::string::npos) {
      m_error = "Xvfb named no display: " + m_server.Error();
      return;
    }
    m_display = ":" + line.substr(digits, line.find_first_not_of("0123456789", digits) - digits);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty with the reason in Error() when Xvfb did not come up.
  const std::string& Display() const { return m_display; }
  const std::string& Error() const { return m_error; }

 private:
  PeerProcess m_server;
  std::string m_display;
  std::string m_error;
};
