#include "wmlscript/compiler/codegen.h"

#include <cstdlib>
#include <cstring>

#include "wmlscript/vm/opcodes.h"

namespace wsc {

void AppendMbUint(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[4 - n] = static_cast<uint8_t>(value & 0x7F) | (n ? 0x80 : 0);
    value >>= 7;
    ++n;
  } while (value);
  out.insert(out.end(), bytes + 5 - n, bytes + 5);
}

namespace {

uint32_t SizeOf(const CInstr& in, const std::vector<CInstr>& list) {
  auto backward = [&](bool conditional) -> uint32_t {
    uint32_t d = in.offset - list[static_cast<size_t>(in.op[0])].offset;
    if (!conditional && d < 32) return 1;
    return d <= 255 ? 2 : 3;
  };
  switch (in.code) {
    case kCJumpFw:
    case kCTJumpFw: return 3;
    case kCJumpBw: return backward(false);
    case kCTJumpBw: return backward(true);
    case kCCall: return in.op[0] < 8 ? 1 : 2;
    case kCCallLib: return in.op[0] < 8 ? 2 : 3;
    case kCCallUrl: return in.op[0] < 256 && in.op[1] < 256 ? 4 : 6;
    case kCLoadVar:
    case kCStoreVar: return in.op[0] < 16 ? 1 : 2;
    case kCIncrVar: return in.op[0] < 8 ? 1 : 2;
    case kCLoadConst: return in.op[0] < 16 ? 1 : in.op[0] < 256 ? 2 : 3;
    case kCDecrVar: return 2;
    default: return 1;
  }
}

void Word(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

bool Emit(const CInstr& in, const std::vector<CInstr>& list, uint32_t codeSize, std::vector<uint8_t>& out) {
  auto targetOffset = [&]() {
    size_t t = static_cast<size_t>(in.op[0]);
    return t < list.size() ? list[t].offset : codeSize;
  };
  auto varIndex = [&]() { return in.op[0] >= 0 && in.op[0] <= 255; };
  switch (in.code) {
    case kCJumpFw:
    case kCTJumpFw: {
      int64_t d = static_cast<int64_t>(targetOffset()) - (in.offset + 3);
      if (d < 0 || d > 0xFFFF) return false;
      out.push_back(in.code == kCJumpFw ? JUMP_FW_W : TJUMP_FW_W);
      Word(out, static_cast<uint32_t>(d));
      return true;
    }
    case kCJumpBw:
    case kCTJumpBw: {
      uint32_t d = in.offset - targetOffset();
      if (d > 0xFFFF) return false;
      bool conditional = in.code == kCTJumpBw;
      if (in.size == 1) {
        out.push_back(static_cast<uint8_t>(JUMP_BW_S + d));
      } else if (in.size == 2) {
        out.push_back(conditional ? TJUMP_BW : JUMP_BW);
        out.push_back(static_cast<uint8_t>(d));
      } else {
        out.push_back(conditional ? TJUMP_BW_W : JUMP_BW_W);
        Word(out, d);
      }
      return true;
    }
    case kCCall:
      if (!varIndex()) return false;
      if (in.size == 1) out.push_back(static_cast<uint8_t>(CALL_S + in.op[0]));
      else out.insert(out.end(), {CALL, static_cast<uint8_t>(in.op[0])});
      return true;
    case kCCallLib:
      if (in.op[0] > 255 || in.op[1] > 255) return false;
      if (in.size == 2) out.insert(out.end(), {static_cast<uint8_t>(CALL_LIB_S + in.op[0]), static_cast<uint8_t>(in.op[1])});
      else out.insert(out.end(), {CALL_LIB, static_cast<uint8_t>(in.op[0]), static_cast<uint8_t>(in.op[1])});
      return true;
    case kCCallUrl:
      if (in.op[0] > 0xFFFF || in.op[1] > 0xFFFF || in.op[2] > 255) return false;
      if (in.size == 4) {
        out.insert(out.end(), {CALL_URL, static_cast<uint8_t>(in.op[0]), static_cast<uint8_t>(in.op[1]),
                               static_cast<uint8_t>(in.op[2])});
      } else {
        out.push_back(CALL_URL_W);
        Word(out, static_cast<uint32_t>(in.op[0]));
        Word(out, static_cast<uint32_t>(in.op[1]));
        out.push_back(static_cast<uint8_t>(in.op[2]));
      }
      return true;
    case kCLoadVar:
    case kCStoreVar:
    case kCIncrVar:
    case kCDecrVar: {
      if (!varIndex()) return false;
      uint8_t v = static_cast<uint8_t>(in.op[0]);
      static constexpr uint8_t kShort[] = {LOAD_VAR_S, STORE_VAR_S, INCR_VAR_S, 0};
      static constexpr uint8_t kLong[] = {LOAD_VAR, STORE_VAR, INCR_VAR, DECR_VAR};
      int k = in.code == kCLoadVar ? 0 : in.code == kCStoreVar ? 1 : in.code == kCIncrVar ? 2 : 3;
      if (in.size == 1) out.push_back(static_cast<uint8_t>(kShort[k] + v));
      else out.insert(out.end(), {kLong[k], v});
      return true;
    }
    case kCLoadConst:
      if (in.op[0] < 0 || in.op[0] > 0xFFFF) return false;
      if (in.size == 1) out.push_back(static_cast<uint8_t>(LOAD_CONST_S + in.op[0]));
      else if (in.size == 2) out.insert(out.end(), {LOAD_CONST, static_cast<uint8_t>(in.op[0])});
      else {
        out.push_back(LOAD_CONST_W);
        Word(out, static_cast<uint32_t>(in.op[0]));
      }
      return true;
    default:
      if (in.code < kCOneByteFirst || in.code > kCOneByteLast) return false;
      out.push_back(static_cast<uint8_t>(in.code + 8));
      return true;
  }
}

}  // namespace

bool EncodeFunction(std::vector<CInstr>& list, std::vector<uint8_t>& out) {
  uint64_t offset = 0;
  for (CInstr& in : list) {
    if (offset > 0xFFFFFFFFu) return false;
    in.offset = static_cast<uint32_t>(offset);
    in.size = SizeOf(in, list);
    offset += in.size;
  }
  out.clear();
  for (const CInstr& in : list)
    if (!Emit(in, list, static_cast<uint32_t>(offset), out)) return false;
  return true;
}

bool WriteUnit(const std::vector<CConstant>& constants, const std::vector<CPragma>& pragmas,
               const std::vector<CFunction>& functions, std::vector<uint8_t>& out) {
  if (constants.size() > 0xFFFF || pragmas.size() > 0xFFFF || functions.size() > 255) return false;
  std::vector<uint8_t> body;
  AppendMbUint(body, static_cast<uint32_t>(constants.size()));
  AppendMbUint(body, 106);
  for (const CConstant& c : constants) {
    AppendMbUint(body, c.type);
    switch (c.type) {
      case 0:
      case 1:
      case 2: {
        int32_t v = static_cast<int32_t>(std::strtol(c.text.c_str(), nullptr, 10));
        int bytes = c.type == 0 ? 1 : c.type == 1 ? 2 : 4;
        for (int i = bytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        break;
      }
      case 3: {
        float f = std::strtof(c.text.c_str(), nullptr);
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        for (int i = 3; i >= 0; --i) body.push_back(static_cast<uint8_t>(raw >> (8 * i)));
        break;
      }
      case 4:
        if (c.text.size() > 0xFFFFFFFFu) return false;
        AppendMbUint(body, static_cast<uint32_t>(c.text.size()));
        body.insert(body.end(), c.text.begin(), c.text.end());
        break;
      default: break;
    }
  }
  AppendMbUint(body, static_cast<uint32_t>(pragmas.size()));
  for (const CPragma& p : pragmas) {
    body.push_back(p.type);
    for (uint32_t index : p.constants) AppendMbUint(body, index);
  }
  body.push_back(static_cast<uint8_t>(functions.size()));
  size_t externs = 0;
  for (const CFunction& f : functions) externs += f.isExtern;
  if (externs > 255) return false;
  body.push_back(static_cast<uint8_t>(externs));
  for (size_t i = 0; i < functions.size(); ++i) {
    if (!functions[i].isExtern) continue;
    if (functions[i].name.size() > 255) return false;
    body.push_back(static_cast<uint8_t>(i));
    body.push_back(static_cast<uint8_t>(functions[i].name.size()));
    body.insert(body.end(), functions[i].name.begin(), functions[i].name.end());
  }
  for (const CFunction& f : functions) {
    if (f.argCount > 255 || f.localCount > 255 || f.code.size() > 0xFFFFFFFFu) return false;
    body.push_back(static_cast<uint8_t>(f.argCount));
    body.push_back(static_cast<uint8_t>(f.localCount));
    AppendMbUint(body, static_cast<uint32_t>(f.code.size()));
    body.insert(body.end(), f.code.begin(), f.code.end());
  }
  out.clear();
  out.push_back(0x01);
  AppendMbUint(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

}  // namespace wsc
