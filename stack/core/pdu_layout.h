// PDU layouts written once. A PDU is a struct whose `kLayout` lists its
// fields in wire order; each field names the member that holds its value, how
// the value is carried and how the PDU trace shows it. The same list makes
// the builder (WritePdu), the reader (ReadPdu) and the trace (ForEachShown),
// so the three cannot disagree.
//
// A field type has: Read(ByteReader&, P&, PduLengths<P>&) -> bool;
// Write(ByteWriter&, const P&) -> bool; Size(const P&) -> size_t;
// Show(const P&, visitor); and kWidth: its fixed size on the wire, 0 when the
// size varies, kNotOnWire for a field that only shows part of another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"
#include "stack/wsp/uintvar.h"

// How the trace shows a field.
enum class PduShow : std::uint8_t {
  kHidden,
  kNumber,         // "Label: 42"
  kVersion,        // a version octet as major "." minor (its two nibbles)
  kText,           // the bytes as text
  kSize,           // the number of bytes
  kDotted,         // the bytes in decimal, separated by "."
  kTransactionId,  // a WTP TID; a received one is shown without bit 15
  kAbortType,      // WTP abort type: PROVIDER, USER or UNKNOWN
  kAbortReason,    // WTP abort reason by name
  kPacketMark,     // WTP GTR and TTR (the number is the two bits, TTR the lower)
};

// What one shown field hands the trace.
struct PduShown {
  const char* label;  // null for a mark without a label
  PduShow show;
  std::uint64_t number;
  ByteSpan bytes;
};

constexpr int kNotOnWire = -1;

// The lengths read for counted fields that come later in the PDU.
template <class P>
class PduLengths {
 public:
  bool Put(ByteSpan P::*member, std::uint64_t length) {
    if (m_count == m_slots.size()) return false;
    m_slots[m_count++] = {member, length};
    return true;
  }
  bool Get(ByteSpan P::*member, std::uint64_t* length) const {
    for (std::size_t i = 0; i < m_count; ++i) {
      if (m_slots[i].member == member) {
        *length = m_slots[i].length;
        return true;
      }
    }
    return false;
  }

 private:
  struct Slot {
    ByteSpan P::*member = nullptr;
    std::uint64_t length = 0;
  };
  std::array<Slot, 4> m_slots{};
  std::size_t m_count = 0;
};

namespace pdu {

// A number: one octet, two octets big-endian, or a uintvar, by the type of
// its member.
template <class P, class T>
struct NumberField {
  static constexpr int kWidth = std::is_same_v<T, std::uint64_t> ? 0 : static_cast<int>(sizeof(T));
  T P::*member;
  const char* label;
  PduShow show;
  bool Read(ByteReader& in, P& p, PduLengths<P>&) const {
    std::optional<T> v;
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      v = in.Byte();
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      v = in.Uint16();
    } else {
      v = in.Uintvar(kUintvarOctets);
    }
    if (v) p.*member = *v;
    return v.has_value();
  }
  bool Write(ByteWriter& out, const P& p) const {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      return out.Byte(p.*member);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      return out.Uint16(p.*member);
    } else {
      return out.Uintvar(p.*member, kUintvarOctets);
    }
  }
  std::size_t Size(const P& p) const {
    return kWidth != 0 ? static_cast<std::size_t>(kWidth) : ByteWriter::UintvarSize(p.*member);
  }
  template <class F>
  void Show(const P& p, F& f) const {
    if (show != PduShow::kHidden) f(PduShown{label, show, p.*member, {}});
  }
};

// The uintvar length of a Counted field further on.
template <class P>
struct LengthField {
  static constexpr int kWidth = 0;
  ByteSpan P::*member;
  bool Read(ByteReader& in, P&, PduLengths<P>& lengths) const {
    const auto v = in.Uintvar(kUintvarOctets);
    return v && lengths.Put(member, *v);
  }
  bool Write(ByteWriter& out, const P& p) const { return out.Uintvar((p.*member).size(), kUintvarOctets); }
  std::size_t Size(const P& p) const { return ByteWriter::UintvarSize((p.*member).size()); }
  template <class F>
  void Show(const P&, F&) const {}
};

// What the fields that hold bytes share: they are written as they are and
// shown by their size or their contents.
template <class P>
struct BytesField {
  static constexpr int kWidth = 0;
  ByteSpan P::*member;
  const char* label;
  PduShow show;
  bool Write(ByteWriter& out, const P& p) const { return out.Bytes(p.*member); }
  std::size_t Size(const P& p) const { return (p.*member).size(); }
  template <class F>
  void Show(const P& p, F& f) const {
    if (show != PduShow::kHidden) f(PduShown{label, show, (p.*member).size(), p.*member});
  }

 protected:
  bool Take(std::optional<ByteSpan> bytes, P& p) const {
    if (bytes) p.*(this->member) = *bytes;
    return bytes.has_value();
  }
};

// Bytes whose number a LengthOf field gave before them.
template <class P>
struct CountedField : BytesField<P> {
  bool Read(ByteReader& in, P& p, PduLengths<P>& lengths) const {
    std::uint64_t length = 0;
    return lengths.Get(this->member, &length) && this->Take(in.Bytes(length), p);
  }
};

// Exactly `count` bytes.
template <class P>
struct FixedField : BytesField<P> {
  std::size_t count;
  bool Read(ByteReader& in, P& p, PduLengths<P>&) const { return this->Take(in.Bytes(count), p); }
  bool Write(ByteWriter& out, const P& p) const {
    return (p.*(this->member)).size() == count && BytesField<P>::Write(out, p);
  }
  std::size_t Size(const P&) const { return count; }
};

// The bytes up to the end of the PDU.
template <class P>
struct RestField : BytesField<P> {
  bool Read(ByteReader& in, P& p, PduLengths<P>&) const { return this->Take(in.TakeRest(), p); }
};

// A field that is there only when `mask` is set in an octet read before it.
template <class P, class Field>
struct WhenField {
  static constexpr int kWidth = 0;
  std::uint8_t P::*flags;
  std::uint8_t mask;
  Field field;
  bool Present(const P& p) const { return (p.*flags & mask) != 0; }
  bool Read(ByteReader& in, P& p, PduLengths<P>& lengths) const { return !Present(p) || field.Read(in, p, lengths); }
  bool Write(ByteWriter& out, const P& p) const { return !Present(p) || field.Write(out, p); }
  std::size_t Size(const P& p) const { return Present(p) ? field.Size(p) : 0; }
  template <class F>
  void Show(const P& p, F& f) const {
    if (Present(p)) field.Show(p, f);
  }
};

// Some bits of an octet read elsewhere, for the trace only.
template <class P>
struct BitsField {
  static constexpr int kWidth = kNotOnWire;
  std::uint8_t P::*member;
  std::uint8_t mask;
  const char* label;
  PduShow show;
  bool Read(ByteReader&, P&, PduLengths<P>&) const { return true; }
  bool Write(ByteWriter&, const P&) const { return true; }
  std::size_t Size(const P&) const { return 0; }
  template <class F>
  void Show(const P& p, F& f) const {
    f(PduShown{label, show, static_cast<std::uint64_t>(p.*member & mask), {}});
  }
};

// Makers, so that a layout row reads as the field and its label.
template <class P>
constexpr NumberField<P, std::uint8_t> Octet(std::uint8_t P::*m, const char* label = nullptr,
                                             PduShow show = PduShow::kHidden) {
  return {m, label, show};
}
template <class P>
constexpr NumberField<P, std::uint16_t> Uint16(std::uint16_t P::*m, const char* label = nullptr,
                                               PduShow show = PduShow::kHidden) {
  return {m, label, show};
}
template <class P>
constexpr NumberField<P, std::uint64_t> Uintvar(std::uint64_t P::*m, const char* label = nullptr,
                                                PduShow show = PduShow::kHidden) {
  return {m, label, show};
}
template <class P>
constexpr LengthField<P> LengthOf(ByteSpan P::*m) {
  return {m};
}
template <class P>
constexpr CountedField<P> Counted(ByteSpan P::*m, const char* label = nullptr, PduShow show = PduShow::kHidden) {
  return {{m, label, show}};
}
template <class P>
constexpr FixedField<P> Fixed(ByteSpan P::*m, std::size_t count, const char* label = nullptr,
                              PduShow show = PduShow::kHidden) {
  return {{m, label, show}, count};
}
template <class P>
constexpr RestField<P> Rest(ByteSpan P::*m, const char* label = nullptr, PduShow show = PduShow::kHidden) {
  return {{m, label, show}};
}
template <class P, class Field>
constexpr WhenField<P, Field> When(std::uint8_t P::*flags, std::uint8_t mask, Field field) {
  return {flags, mask, field};
}
template <class P>
constexpr BitsField<P> Bits(std::uint8_t P::*m, std::uint8_t mask, const char* label, PduShow show) {
  return {m, mask, label, show};
}

}  // namespace pdu

// Reads the fields of `p` in order as far as they are there; answers how many
// were read (all of them: the PDU is whole).
template <class P>
std::size_t ReadPduFields(ByteReader& in, P& p) {
  PduLengths<P> lengths;
  std::size_t read = 0;
  std::apply([&](const auto&... field) { (void)((field.Read(in, p, lengths) && (++read, true)) && ...); },
             P::kLayout);
  return read;
}

template <class P>
constexpr std::size_t PduFieldCount() {
  return std::tuple_size_v<std::remove_const_t<decltype(P::kLayout)>>;
}

// The whole PDU, or false.
template <class P>
bool ReadPdu(ByteReader& in, P& p) {
  return ReadPduFields(in, p) == PduFieldCount<P>();
}

// The bytes the fields of `p` take.
template <class P>
std::size_t PduSize(const P& p) {
  return std::apply([&](const auto&... field) { return (field.Size(p) + ... + std::size_t{0}); }, P::kLayout);
}

// False when a value cannot be written (it does not fit, or a uintvar would
// be wider than its readers take); the writer then holds a part of the PDU.
template <class P>
bool WritePdu(ByteWriter& out, const P& p) {
  return std::apply([&](const auto&... field) { return (field.Write(out, p) && ...); }, P::kLayout);
}

// The octets of the fixed-size fields the PDU starts with.
template <class P>
constexpr std::size_t PduHeaderSize() {
  constexpr auto widths = std::apply(
      [](const auto&... field) { return std::array<int, sizeof...(field)>{field.kWidth...}; }, P::kLayout);
  std::size_t size = 0;
  for (const int width : widths) {
    if (width == 0) break;
    if (width > 0) size += static_cast<std::size_t>(width);
  }
  return size;
}

// Calls `visit` with each shown field among the first `read` ones.
template <class P, class F>
void ForEachShown(const P& p, std::size_t read, F&& visit) {
  std::size_t index = 0;
  std::apply([&](const auto&... field) { ((index++ < read ? field.Show(p, visit) : void()), ...); }, P::kLayout);
}
