// A start whose display cannot be opened ends within seconds with 1 and a
// line naming the display, however it fails: no server at that display, a
// host that refuses the connection, an X server or a Wayland compositor that
// takes the connection and never answers, and --sdl with no display named at
// all. Before, SDL went on to a driver that shows nothing and the browser
// ran on unseen, or the start waited for the silent server for ever; every
// run here is bounded, so such a start ends as a failure.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kRunLimit = "30";
// The exit code of a start whose window could not be made.
constexpr int kNoWindow = 1;
// An X display's number is its TCP port less this.
constexpr int kX11BasePort = 6000;

// A socket of the test's own on 127.0.0.1 (TCP) or at a path (a Unix
// socket): listening, so that the kernel takes connections and the data sent
// on them while nobody ever answers, or closed again at once, so that its
// port refuses them.
class TestSocket {
 public:
  static TestSocket Tcp(bool listening) {
    TestSocket made(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(made.m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(made.m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return made;
    }
    made.m_port = ntohs(address.sin_port);
    made.Finish(listening);
    return made;
  }
  static TestSocket Unix(const std::string& path) {
    TestSocket made(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(made.m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) made.Finish(true);
    return made;
  }
  TestSocket(TestSocket&& other) noexcept : m_socket(other.m_socket), m_port(other.m_port), m_ready(other.m_ready) {
    other.m_socket = -1;
  }
  ~TestSocket() {
    if (m_socket >= 0) close(m_socket);
  }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  TestSocket& operator=(TestSocket&&) = delete;

  bool Ready() const { return m_ready; }
  int Port() const { return m_port; }

 private:
  explicit TestSocket(int socket) : m_socket(socket) {}
  void Finish(bool listening) {
    if (listening) {
      m_ready = listen(m_socket, 4) == 0;
      return;
    }
    close(m_socket);
    m_socket = -1;
    m_ready = true;
  }

  int m_socket;
  int m_port = 0;
  bool m_ready = false;
};

enum class Server { kNone, kRefusing, kSilentX11, kSilentWayland };

struct DisplayCase {
  const char* name;
  Server server;
  bool sdlOption;  // --sdl, else the screen the environment chooses
};

void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class UnopenableDisplayTest : public testing::TestWithParam<DisplayCase> {
 protected:
  ProgramFolder m_folder;
};

INSTANTIATE_TEST_SUITE_P(Displays, UnopenableDisplayTest,
                         testing::Values(DisplayCase{"no_server", Server::kNone, false},
                                         DisplayCase{"refusing_host", Server::kRefusing, false},
                                         DisplayCase{"silent_x11_server", Server::kSilentX11, false},
                                         DisplayCase{"silent_wayland_compositor", Server::kSilentWayland, false},
                                         DisplayCase{"sdl_without_a_display", Server::kNone, true}),
                         NameField());

TEST_P(UnopenableDisplayTest, EndsTheStartWithOneAndALineNamingTheDisplay) {
  const DisplayCase& c = GetParam();
  std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
  std::string named;
  std::vector<TestSocket> sockets;
  if (c.server == Server::kSilentWayland) {
    sockets.push_back(TestSocket::Unix(m_folder.File("wayland-0")));
    named = "WAYLAND_DISPLAY=" + m_folder.File("wayland-0");
  } else if (!c.sdlOption) {
    // The display's number is that of the port; with no server, that of a
    // local display far above the numbers servers take.
    sockets.push_back(TestSocket::Tcp(c.server == Server::kSilentX11));
    const std::string number = std::to_string(sockets.back().Port() - kX11BasePort);
    named = "DISPLAY=" + std::string(c.server == Server::kNone ? ":" : "127.0.0.1:") + number;
  }
  for (const TestSocket& socket : sockets) ASSERT_TRUE(socket.Ready()) << std::strerror(errno);
  if (!named.empty()) command.push_back(named);
  command.push_back(MARLIX_PROGRAM);
  if (c.sdlOption) command.push_back("--sdl");
  std::string errors;
  EXPECT_EQ(RunCommand(BrowserProgram::Bounded(kRunLimit, command), "", nullptr, &errors), kNoWindow);
  const std::string line = named.empty() ? "marlix: the display cannot be opened: neither DISPLAY nor WAYLAND_DISPLAY "
                                           "is set\n"
                                         : "marlix: the display cannot be opened (" + named + "): ";
  EXPECT_EQ(errors.substr(0, line.size()), line) << errors;
}

}  // namespace
