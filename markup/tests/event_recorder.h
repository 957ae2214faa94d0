// Records parser events as one line of text: <name a={v}> for a start tag,
// </name> for an end tag and [bytes] for character data.
#pragma once

#include <string>

#include "markup/parser/parse_event_handler.h"

class EventRecorder : public ParseEventHandler {
 public:
  void StartElement(const char* uri, const char* localName, const char* qualifiedName,
                    const ParseAttributes& attributes) override {
    namesAgree = namesAgree && std::string(uri).empty() &&
                 std::string(localName) == qualifiedName;
    log += "<";
    log += qualifiedName;
    for (const ParseAttribute& a : attributes) {
      namesAgree = namesAgree && !a.namespaceUri && !a.localName && !a.type;
      log += std::string(" ") + a.qualifiedName + "={" + a.value + "}";
    }
    log += ">";
  }
  void EndElement(const char* uri, const char* localName, const char* qualifiedName) override {
    namesAgree = namesAgree && std::string(uri).empty() &&
                 std::string(localName) == qualifiedName;
    log += std::string("</") + qualifiedName + ">";
  }
  void Characters(const char* bytes, std::size_t length) override {
    log += "[" + std::string(bytes, length) + "]";
  }

  std::string log;
  bool namesAgree = true;  // "" as namespace, local name equal to the qualified name
};
