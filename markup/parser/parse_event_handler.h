// The receiver of markup parser events, with the callbacks in the order of a
// SAX2 content handler. The parser raises only StartElement, EndElement and
// Characters; all pointers are valid during the call only.
#pragma once

#include <cstddef>
#include <vector>

// One attribute of a start tag. The parser fills qualifiedName (case kept)
// and value (without its quotes, possibly empty); the other fields are null.
struct ParseAttribute {
  const char* namespaceUri = nullptr;
  const char* localName = nullptr;
  const char* qualifiedName = nullptr;
  const char* value = nullptr;
  const char* type = nullptr;
};

// In source order, duplicates kept.
using ParseAttributes = std::vector<ParseAttribute>;

class ParseEventHandler {
 public:
  virtual ~ParseEventHandler();

  virtual void SetDocumentLocator() {}
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  virtual void StartPrefixMapping() {}
  virtual void EndPrefixMapping() {}
  virtual void StartElement(const char* namespaceUri, const char* localName,
                            const char* qualifiedName, const ParseAttributes& attributes);
  virtual void EndElement(const char* namespaceUri, const char* localName,
                          const char* qualifiedName);
  virtual void Characters(const char* bytes, std::size_t length);
  virtual void IgnorableWhitespace() {}
  virtual void ProcessingInstruction() {}
  virtual void SkippedEntity() {}

  // The process-wide do-nothing handler that stands in for a missing one.
  static ParseEventHandler& GetNullHandler();
  // True for null and for the do-nothing handler.
  static bool IsMissing(const ParseEventHandler* handler);
};
