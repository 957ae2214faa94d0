#include "wmlscript/vm/unit.h"

#include <cstdio>
#include <cstring>

#include "base/bytes/byte_reader.h"

namespace wsc {

namespace {

// The unit's forms over a byte reader that never leaves the unit: an
// mb_u_int takes at most `maxBytes` bytes and must not exceed `maxValue`.
struct Reader {
  ByteReader in;

  bool Byte(uint8_t& out) {
    const auto b = in.Byte();
    if (b) out = *b;
    return b.has_value();
  }
  bool MbUint(uint32_t& out, int maxBytes, uint32_t maxValue) {
    const auto value = in.Uintvar(static_cast<size_t>(maxBytes));
    if (!value || *value > maxValue) return false;
    out = static_cast<uint32_t>(*value);
    return true;
  }
  bool Bytes(size_t n, const uint8_t*& out) {
    const auto bytes = in.Bytes(n);
    if (bytes) out = bytes->data();
    return bytes.has_value();
  }
  bool BigEndian(int n, uint32_t& out) {
    const uint8_t* b;
    if (!Bytes(static_cast<size_t>(n), b)) return false;
    out = 0;
    for (int i = 0; i < n; ++i) out = (out << 8) | b[i];
    return true;
  }
  size_t Left() const { return in.Remaining(); }
};

int ReadConstant(Pool& pool, Reader& r, uint8_t type, ScriptValue& v) {
  uint32_t raw = 0;
  switch (type) {
    case kConstInt8:
      if (!r.BigEndian(1, raw)) return 0;
      return ValueSetInt(pool, v, static_cast<int8_t>(raw));
    case kConstInt16:
      if (!r.BigEndian(2, raw)) return 0;
      return ValueSetInt(pool, v, static_cast<int16_t>(raw));
    case kConstInt32:
      if (!r.BigEndian(4, raw)) return 0;
      return ValueSetInt(pool, v, static_cast<int32_t>(raw));
    case kConstFloat32: {
      if (!r.BigEndian(4, raw)) return 0;
      float f;
      std::memcpy(&f, &raw, 4);
      return ValueSetFloatConstant(pool, v, f);
    }
    case kConstUtf8:
    case kConstString: {
      uint32_t len;
      const uint8_t* bytes;
      if (!r.MbUint(len, 5, UINT32_MAX) || !r.Bytes(len, bytes)) return 0;
      return ValueSet(pool, v, len ? kTagString : kTagEmpty, reinterpret_cast<const char*>(bytes), len);
    }
    case kConstEmpty:
      return ValueSet(pool, v, kTagEmpty, nullptr, 0);
    case kConstInvalid:
      return ValueSetInvalid(pool, v);
    default:
      return 0;
  }
}

int LoadBody(Pool& pool, Reader& r, size_t size, int charsetFlag, Unit& unit) {
  uint8_t version;
  if (!r.Byte(version)) return 0;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d", (version >> 4) + 1, version & 0x0F);
  if (!StrCopy(pool, unit.version, text)) return 0;

  uint32_t codeSize;
  if (!r.MbUint(codeSize, 5, UINT32_MAX)) return 0;
  if (static_cast<uint64_t>(codeSize) + (size - r.Left()) != size) return 0;

  if (!r.MbUint(unit.constantCount, 3, 0xFFFF)) return 0;
  unit.charsetFlag = charsetFlag;
  if (charsetFlag && !r.MbUint(unit.charset, 3, 0xFFFF)) return 0;
  if (unit.constantCount) {
    // Each constant takes at least its type byte: a count beyond the bytes left is a lie.
    if (unit.constantCount > r.Left()) return 0;
    if (!PoolResizeArray(pool, unit.constants, unit.constantCount) ||
        !PoolResizeArray(pool, unit.constantTypes, unit.constantCount))
      return 0;
  }
  for (uint32_t i = 0; i < unit.constantCount; ++i) {
    uint32_t type;
    if (!r.MbUint(type, 2, 0xFF) || type > kConstInvalid) return 0;
    unit.constantTypes[i] = static_cast<uint8_t>(type);
    new (&unit.constants[i]) ScriptValue();
    if (!ReadConstant(pool, r, static_cast<uint8_t>(type), unit.constants[i])) return 0;
  }

  if (!r.MbUint(unit.pragmaCount, 3, 0xFFFF)) return 0;
  if (unit.pragmaCount) {
    if (unit.pragmaCount > r.Left() || !PoolResizeArray(pool, unit.pragmas, unit.pragmaCount)) return 0;
  }
  for (uint32_t i = 0; i < unit.pragmaCount; ++i) {
    Pragma& p = unit.pragmas[i];
    if (!r.Byte(p.type)) return 0;
    int operands = p.type == kPragmaAccessDomain || p.type == kPragmaAccessPath ? 1
                   : p.type == kPragmaUserAgent                                 ? 2
                   : p.type == kPragmaUserAgentScheme                           ? 3
                                                                                : 0;
    for (int k = 0; k < 3; ++k) {
      uint32_t index = 0xFFFF;
      if (k < operands && !r.MbUint(index, 3, 0xFFFF)) return 0;
      p.index[k] = static_cast<uint16_t>(index);
    }
  }

  uint8_t functionCount, nameCount;
  if (!r.Byte(functionCount) || !r.Byte(nameCount)) return 0;
  unit.functionCount = functionCount;
  unit.nameCount = nameCount;
  if (nameCount && !PoolResizeArray(pool, unit.names, nameCount)) return 0;
  for (uint32_t i = 0; i < nameCount; ++i) {
    uint8_t len;
    const uint8_t* bytes;
    if (!r.Byte(unit.names[i].index) || !r.Byte(len) || !r.Bytes(len, bytes)) return 0;
    if (!StrCopyN(pool, unit.names[i].name, reinterpret_cast<const char*>(bytes), len)) return 0;
  }
  if (functionCount && !PoolResizeArray(pool, unit.functions, functionCount)) return 0;
  for (uint32_t i = 0; i < functionCount; ++i) {
    Function& f = unit.functions[i];
    const uint8_t* code;
    if (!r.Byte(f.argCount) || !r.Byte(f.localCount) || !r.MbUint(f.codeSize, 5, UINT32_MAX) ||
        !r.Bytes(f.codeSize, code))
      return 0;
    if (f.codeSize) {
      if (!PoolResizeArray(pool, f.code, f.codeSize)) return 0;
      std::memcpy(f.code, code, f.codeSize);
    }
  }
  return 1;
}

}  // namespace

int LoadUnit(Pool& pool, const uint8_t* bytes, size_t size, const char* name, int charsetFlag, Unit& unit) {
  std::memset(&unit, 0, sizeof unit);
  Reader r{ByteReader(bytes, size)};
  if (!StrCopy(pool, unit.name, name) || !LoadBody(pool, r, size, charsetFlag, unit)) {
    ReleaseUnit(pool, unit);
    return 0;
  }
  return 1;
}

int MakeUnitVariables(Pool& pool, Unit& unit) {
  for (uint32_t i = 0; i < unit.functionCount; ++i) {
    Function& f = unit.functions[i];
    uint32_t count = static_cast<uint32_t>(f.argCount) + f.localCount;
    if (!count || f.vars) continue;
    if (!PoolResizeArray(pool, f.vars, count)) return 0;
    for (uint32_t k = 0; k < count; ++k) {
      new (&f.vars[k]) ScriptValue();
      f.vars[k].tag = kTagEmpty;
    }
  }
  return 1;
}

void ReleaseUnit(Pool& pool, Unit& unit) {
  PoolFreeBlock(pool, unit.name);
  PoolFreeBlock(pool, unit.version);
  if (unit.constants) {
    for (uint32_t i = 0; i < unit.constantCount; ++i) ValueClear(pool, unit.constants[i]);
  }
  PoolFreeBlock(pool, unit.constants);
  PoolFreeBlock(pool, unit.constantTypes);
  PoolFreeBlock(pool, unit.pragmas);
  for (uint32_t i = 0; unit.names && i < unit.nameCount; ++i) PoolFreeBlock(pool, unit.names[i].name);
  PoolFreeBlock(pool, unit.names);
  for (uint32_t i = 0; unit.functions && i < unit.functionCount; ++i) {
    Function& f = unit.functions[i];
    PoolFreeBlock(pool, f.code);
    if (f.vars) {
      for (uint32_t k = 0; k < static_cast<uint32_t>(f.argCount) + f.localCount; ++k) ValueClear(pool, f.vars[k]);
      PoolFreeBlock(pool, f.vars);
    }
  }
  PoolFreeBlock(pool, unit.functions);
  std::memset(&unit, 0, sizeof unit);
}

int FindFunctionByName(const Unit& unit, const char* name) {
  if (!name) return -1;
  size_t len = std::strcspn(name, "(");
  for (uint32_t i = 0; i < unit.nameCount; ++i) {
    const char* n = unit.names[i].name;
    if (StrLen(n) == len && (len == 0 || std::strncmp(n, name, len) == 0)) return unit.names[i].index;
  }
  return -1;
}

}  // namespace wsc
