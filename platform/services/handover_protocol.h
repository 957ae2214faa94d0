// The frames that processes of one user exchange to find each other's
// top-level windows and hand them WM_COPYDATA. Every frame is a header
// (magic, version, kind, body length) and a body; lengths are checked
// against the kind's limit before a byte of the body is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::handover {

enum class Kind : std::uint16_t {
  Find = 1,        // request: class and title, each "any" or a text
  CopyData = 2,    // request: window, data tag, the bytes
  Foreground = 3,  // request: window
  Reply = 0x81,    // answer to any request
};

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kMaxNameChars = 1024;             // class or title
constexpr std::size_t kMaxCopyDataBytes = 256 * 1024;  // WM_COPYDATA payload

struct Header {
  Kind kind;
  std::uint32_t length;  // of the body
};

// A window of another process: the publishing process's instance number
// (fresh at each start, so a reused process id or socket name never reaches
// a window of another run) and the window's handle there.
struct WindowRef {
  std::uint64_t instance = 0;
  std::uint64_t window = 0;
};

struct FindRequest {
  std::optional<std::u16string> className;  // nothing: any
  std::optional<std::u16string> windowName;
};

struct CopyDataRequest {
  WindowRef target;
  std::uint64_t tag = 0;
  std::vector<std::uint8_t> data;
};

struct ForegroundRequest {
  WindowRef target;
};

// For Find: the window found (window 0 when none). For the others: the
// target's instance, the window procedure's result, and a Win32 error code
// (0 when the message was delivered).
struct Reply {
  WindowRef window;
  std::int64_t value = 0;
  std::uint32_t error = 0;
};

// Whole frames, header included.
std::vector<std::uint8_t> EncodeFind(const FindRequest& request);
std::vector<std::uint8_t> EncodeCopyData(const CopyDataRequest& request);
std::vector<std::uint8_t> EncodeForeground(const ForegroundRequest& request);
std::vector<std::uint8_t> EncodeReply(const Reply& reply);

// The header of a frame: nothing when the magic or version is wrong, the
// kind is unknown, or the length is above what the kind may carry.
std::optional<Header> ParseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// Bodies (without the header): nothing unless the body holds exactly one
// well-formed value within the limits.
std::optional<FindRequest> ParseFind(std::span<const std::uint8_t> body);
std::optional<CopyDataRequest> ParseCopyData(std::span<const std::uint8_t> body);
std::optional<ForegroundRequest> ParseForeground(std::span<const std::uint8_t> body);
std::optional<Reply> ParseReply(std::span<const std::uint8_t> body);

}  // namespace platform::handover
