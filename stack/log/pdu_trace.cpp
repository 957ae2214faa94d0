#include "stack/log/pdu_trace.h"

#include "stack/log/stack_log.h"

namespace {

struct PduName {
  std::uint8_t type;
  const char* name;
};

constexpr PduName kWspPduNames[] = {
    {0x00, "Reserved"}, {0x01, "Connect"}, {0x02, "ConnectReply"}, {0x03, "Redirect"},
    {0x04, "Reply"},    {0x05, "Disconnect"}, {0x06, "Push"},     {0x07, "ConfirmedPush"},
    {0x08, "Suspend"},  {0x09, "Resume"},  {0x40, "Get"},          {0x60, "Post"},
};

constexpr const char* kWtpPduNames[16] = {
    "* NOT ALLOWED *", "Invoke", "Result", "Ack", "Abort", "Segmented Invoke", "Segmented Result", "Negative Ack",
    "Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "Unknown"};

constexpr const char* kAbortReasons[] = {
    "Protocol Error", "Invalid TID", "Not Implemented Class 2", "Not Implemented SAR",
    "Not Implemented User Acknowledgement", "WTP Version one", "Capacity Temporarily Exceeded", "No Response",
    "Message too large", "Not Implemented Extended SAR"};

// A bounds-checked reader: past the end every read answers false.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Byte(std::uint32_t* value) {
    if (m_at >= m_size) return false;
    *value = m_data[m_at++];
    return true;
  }
  bool Uintvar(std::uint32_t* value) {
    std::uint32_t result = 0;
    for (int i = 0; i < 5; ++i) {
      std::uint32_t b = 0;
      if (!Byte(&b)) return false;
      result = (result << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) {
        *value = result;
        return true;
      }
    }
    return false;
  }
  bool Skip(std::size_t n) {
    if (n > m_size - m_at) return false;
    m_at += n;
    return true;
  }
  std::size_t Left() const { return m_size - m_at; }
  const std::uint8_t* Here() const { return m_data + m_at; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

const char* WspName(std::uint8_t type) {
  for (const PduName& row : kWspPduNames) {
    if (row.type == type) return row.name;
  }
  return nullptr;
}

void WspDetails(LogRecord& r, std::uint8_t type, Reader in) {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
  switch (type) {
    case 0x01:
      if (in.Byte(&a) && in.Uintvar(&b) && in.Uintvar(&c)) {
        r << "Version: " << (a >> 4) << "." << (a & 15) << "; CapabilitiesLen: " << b << "; HeadersLen: " << c;
      }
      break;
    case 0x02:
      if (in.Uintvar(&a) && in.Uintvar(&b) && in.Uintvar(&c)) {
        r << "ServerSessionId: " << a << "; CapabilitiesLen: " << b << "; HeadersLen: " << c;
      }
      break;
    case 0x03: {
      std::uint32_t first = 0;
      if (!in.Skip(1) || !in.Byte(&first)) break;
      if ((first & 0x80) != 0 && in.Byte(&a)) r << "BearerType: " << a << "; ";
      if ((first & 0x40) != 0 && in.Byte(&a) && in.Byte(&b)) r << "PortNumber: " << ((a << 8) | b) << "; ";
      r << "Address: ";
      const std::size_t length = first & 0x3F;
      for (std::size_t i = 0; i < length && in.Byte(&a); ++i) r << (i > 0 ? "." : "") << a;
      break;
    }
    case 0x04:
      if (in.Byte(&a) && in.Uintvar(&b) && in.Skip(b)) {
        r << "Status: " << a << "; HeadersLen: " << b << "; DataLen: " << static_cast<unsigned>(in.Left());
      }
      break;
    case 0x05:
      if (in.Uintvar(&a)) r << "ServerSessionId: " << a;
      break;
    case 0x40:
      if (in.Uintvar(&a) && a <= in.Left()) {
        r << "URI: ";
        r.SetRaw(static_cast<int>(a)).Text(reinterpret_cast<const char*>(in.Here()));
        in.Skip(a);
        r << "; HeadersLen: " << static_cast<unsigned>(in.Left());
      }
      break;
    case 0x60:
      if (in.Uintvar(&a) && in.Uintvar(&b) && a <= in.Left()) {
        r << "URI: ";
        r.SetRaw(static_cast<int>(a)).Text(reinterpret_cast<const char*>(in.Here()));
        in.Skip(a);
        const std::size_t data = b <= in.Left() ? in.Left() - b : 0;
        r << "; HeadersLen: " << b << "; DataLen: " << static_cast<unsigned>(data);
      }
      break;
    default:
      break;
  }
}

void Write(const LogRecord& record) {
  if (StackLog* log = GetStackLog()) log->Write(record);
}

bool DumpsEnabled() {
  StackLog* log = GetStackLog();
  return log != nullptr && log->Level() > 2;
}

}  // namespace

void TraceWspPdu(const std::uint8_t* pdu, std::size_t size, const char* direction) {
  if (pdu == nullptr || size == 0 || !DumpsEnabled()) return;
  const char* name = WspName(pdu[0]);
  if (name == nullptr) return;
  LogRecord record(kLogInformation);
  record << direction << "WSP PDU\n";
  record.Dump(pdu, size);
  record << "PDU Type: " << name << "; ";
  WspDetails(record, pdu[0], Reader(pdu + 1, size - 1));
  record << "\n";
  Write(record);
}

void TraceWtpPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool received) {
  if (pdu == nullptr || size < 3 || !DumpsEnabled()) return;
  const unsigned type = (pdu[0] >> 3) & 0x0F;
  unsigned tid = (static_cast<unsigned>(pdu[1]) << 8) | pdu[2];
  if (received) tid &= 0x7FFF;
  LogRecord record(kLogInformation);
  record << direction << "WTP PDU:\n";
  record.Dump(pdu, (type == 2 || type == 3) ? 3 : (size < 4 ? size : 4));
  record << "PDU Type: " << kWtpPduNames[type] << "; " << "Transaction ID: " << tid;
  if (type == 4) {
    const unsigned abortType = pdu[0] & 0x07;
    record << "; Abort Type: " << (abortType == 0 ? "PROVIDER" : abortType == 1 ? "USER" : "UNKNOWN");
    const unsigned reason = size > 3 ? pdu[3] : 0;
    record << "; Abort Reason: " << (reason >= 1 && reason <= 10 ? kAbortReasons[reason - 1] : "Unknown");
  } else if (type == 1 || type == 2 || type == 5 || type == 6) {
    switch ((pdu[0] >> 1) & 3) {
      case 0:
        if ((type == 5 || type == 6) && size > 3) record << "; Packet Sequence Number: " << static_cast<int>(pdu[3]);
        break;
      case 1: record << "; Last packet of message"; break;
      case 2: record << "; Last packet of packet group"; break;
      default: record << "; Segmentation and Re-assembly NOT supported"; break;
    }
  }
  record << "\n";
  Write(record);
}
