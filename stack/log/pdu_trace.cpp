#include "stack/log/pdu_trace.h"

#include "stack/log/hidden_texts.h"
#include "stack/log/secret_headers.h"
#include "stack/log/stack_log.h"
#include "stack/log/typed_password.h"
#include "stack/wsp/wsp_pdus.h"
#include "stack/wtp/wtp_pdus.h"

namespace {

constexpr std::uint16_t kWtpTidResponderBit = 0x8000;

void Write(const LogRecord& record) {
  if (StackLog* log = GetStackLog()) log->Write(record);
}

bool DumpsEnabled() {
  StackLog* log = GetStackLog();
  return log != nullptr && log->Level() > 2;
}

void WriteField(LogRecord& r, const PduShown& field, bool received) {
  if (field.label != nullptr) r << field.label << ": ";
  switch (field.show) {
    case PduShow::kHidden:
      break;
    case PduShow::kNumber:
    case PduShow::kSize:
      r << static_cast<unsigned long>(field.number);
      break;
    case PduShow::kVersion:
      r << static_cast<unsigned>(field.number >> 4) << "." << static_cast<unsigned>(field.number & 0x0F);
      break;
    case PduShow::kText:
      if (!field.bytes.empty()) {
        const std::string text = WithHiddenTextsMasked(
            std::string_view(reinterpret_cast<const char*>(field.bytes.data()), field.bytes.size()));
        r.SetRaw(static_cast<int>(text.size())).Text(text.c_str());
      }
      break;
    case PduShow::kDotted:
      for (std::size_t i = 0; i < field.bytes.size(); ++i) r << (i > 0 ? "." : "") << unsigned{field.bytes[i]};
      break;
    case PduShow::kTransactionId:
      r << static_cast<unsigned>(received ? field.number & ~kWtpTidResponderBit : field.number);
      break;
    case PduShow::kAbortType:
      r << WtpAbortTypeName(static_cast<std::uint8_t>(field.number));
      break;
    case PduShow::kAbortReason:
      r << WtpAbortReasonName(static_cast<std::uint8_t>(field.number));
      break;
    case PduShow::kPacketMark:
      r << WtpPacketMarkText(static_cast<std::uint8_t>(field.number));
      break;
  }
}

// The fields the layout shows, as far as they could be read, after "; ".
template <class P>
void WriteFields(LogRecord& r, ByteReader in, P& pdu, bool received) {
  bool first = true;
  ForEachShown(pdu, ReadPduFields(in, pdu), [&](const PduShown& field) {
    if (!first) r << "; ";
    first = false;
    WriteField(r, field, received);
  });
}

}  // namespace

void TraceWspPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool answersPassword) {
  if (pdu == nullptr || size == 0 || !DumpsEnabled()) return;
  const char* name = WspPduName(pdu[0]);
  if (name == nullptr) return;
  LogRecord record(kLogInformation);
  record << direction << "WSP PDU\n";
  std::vector<std::uint8_t> masked = MaskWspSecrets(pdu, size);
  if (answersPassword && pdu[0] == kWspReply) MaskReplyPdu(masked.data(), masked.size());
  const std::vector<std::uint8_t> shown = DumpedWithHiddenTextsMasked(masked.data(), masked.size());
  record.Dump(shown.data(), shown.size());
  record << "PDU Type: " << name << "; ";
  VisitWspPduLayout(pdu[0], [&](auto& fields) { WriteFields(record, ByteReader(pdu + 1, size - 1), fields, false); });
  record << "\n";
  Write(record);
}

void TraceWtpPdu(const std::uint8_t* pdu, std::size_t size, const char* direction, bool received) {
  if (pdu == nullptr || size < 3 || !DumpsEnabled()) return;
  const WtpPduType type = WtpTypeOf(pdu[0]);
  LogRecord record(kLogInformation);
  record << direction << "WTP PDU:\n";
  VisitWtpPduLayout(type, [&](auto& fields) {
    const std::size_t header = PduHeaderSize<std::remove_cvref_t<decltype(fields)>>();
    record.Dump(pdu, size < header ? size : header);
    record << "PDU Type: " << WtpPduName(type) << "; ";
    WriteFields(record, ByteReader(pdu, size), fields, received);
  });
  record << "\n";
  Write(record);
}
