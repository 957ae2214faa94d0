// Expanders for the X-macro lists whose rows begin with (enumerator, value,
// name): the PDU types, abort types and abort reasons.
#pragma once

// `enumerator = value,`
#define X_LIST_ENUMERATOR(enumerator, value, name, ...) enumerator = value,
// `case enumerator: return name;`
#define X_LIST_NAME_CASE(enumerator, value, name, ...) \
  case enumerator:                                    \
    return name;
// For lists whose fourth column is a PDU layout: calls `visit` with a
// value-initialised layout and answers true.
#define X_LIST_VISIT_CASE(enumerator, value, name, layout) \
  case enumerator: {                                       \
    layout pdu{};                                          \
    visit(pdu);                                            \
    return true;                                           \
  }
