// Service Indication and Service Loading documents as small element trees,
// built from the markup parser's events. A document lives for the call that
// processes it; handlers copy what they keep.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "markup/parser/parse_event_handler.h"
#include "platform/sys/win_types.h"

class SiStore;

struct PushElement {
  std::string name;  // the element's local name
  std::string text;  // the character data directly inside it
  std::map<std::string, std::string> attributes;  // a repeated name keeps its last value
  std::vector<std::unique_ptr<PushElement>> children;

  // The attribute's value; empty when it is missing.
  const std::string& Attribute(const std::string& attributeName) const;
};

class PushDocument : public ParseEventHandler {
 public:
  // Open elements deeper than this make the document fail to load.
  static constexpr std::size_t kMaxDepth = 64;

  PushDocument() = default;
  ~PushDocument() override;
  PushDocument(const PushDocument&) = delete;
  PushDocument& operator=(const PushDocument&) = delete;

  // Parses `text` (strict markup, narrow text in `codePage`, 0 for the
  // system's) into the tree; false on a parser failure or past the depth
  // bound. The text becomes the document's source.
  bool Load(const std::string& text, UINT codePage = 0);

  const std::string& Source() const { return m_source; }
  // The code page of the source and of every text of the tree.
  UINT CodePage() const { return m_codePage; }
  const PushElement* Root() const { return m_root.get(); }

  void StartElement(const char* namespaceUri, const char* localName, const char* qualifiedName,
                    const ParseAttributes& attributes) override;
  void EndElement(const char* namespaceUri, const char* localName, const char* qualifiedName) override;
  void Characters(const char* bytes, std::size_t length) override;

 private:
  std::string m_source;
  UINT m_codePage = 0;
  std::unique_ptr<PushElement> m_root;
  std::vector<PushElement*> m_open;
  bool m_tooDeep = false;
};

class SlDocument : public PushDocument {};

class SiDocument : public PushDocument {
 public:
  explicit SiDocument(SiStore* store) : m_store(store) {}

  // Checks the structure and applies the SI rules (expiry, replacement by
  // si-id and created, the delete action); true when the SI is to be
  // presented. Stores the source under its si-id when it is. A structure
  // that is not an SI's is false with what is wrong in `malformed`.
  bool Process(std::string* malformed = nullptr);

  const PushElement* Indication() const { return m_indication; }
  const std::vector<const PushElement*>& Items() const { return m_items; }

 private:
  enum class Verdict { kKeep, kDiscard };
  Verdict ProcessIndication(const PushElement& indication);

  SiStore* m_store;
  const PushElement* m_indication = nullptr;
  std::vector<const PushElement*> m_items;
};
