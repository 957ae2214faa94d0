#include "shell/push/push_document.h"

#include "base/text/ascii_no_case.h"
#include "markup/parser/char_source.h"
#include "markup/parser/markup_parser.h"
#include "platform/sys/clock.h"
#include "shell/push/push_date.h"
#include "shell/push/si_store.h"

const std::string& PushElement::Attribute(const std::string& attributeName) const {
  static const std::string kEmpty;
  const auto found = attributes.find(attributeName);
  return found != attributes.end() ? found->second : kEmpty;
}

PushDocument::~PushDocument() = default;

bool PushDocument::Load(const std::string& text, UINT codePage) {
  m_source = text;
  m_codePage = codePage;
  m_root.reset();
  m_open.clear();
  m_tooDeep = false;
  CharSource source(m_source.data(), m_source.size());
  MarkupParser parser;
  int result = parser.Parse(source, this, false);
  if (result == kParseEncodingDeclared) result = parser.Resume();
  return result == kParseOk && !m_tooDeep;
}

void PushDocument::StartElement(const char*, const char* localName, const char*, const ParseAttributes& attributes) {
  if (m_tooDeep) return;
  auto element = std::make_unique<PushElement>();
  element->name = localName != nullptr ? localName : "";
  for (const ParseAttribute& attribute : attributes) {
    if (attribute.qualifiedName == nullptr) continue;
    element->attributes[attribute.qualifiedName] = attribute.value != nullptr ? attribute.value : "";
  }
  PushElement* made = element.get();
  if (m_root == nullptr) {
    m_root = std::move(element);
  } else if (!m_open.empty()) {
    if (m_open.size() >= kMaxDepth) {
      m_tooDeep = true;
      return;
    }
    m_open.back()->children.push_back(std::move(element));
  } else {
    return;  // a second top-level element
  }
  m_open.push_back(made);
}

void PushDocument::EndElement(const char*, const char* localName, const char*) {
  if (m_open.empty() || localName == nullptr) return;
  if (CompareNoCaseAscii(std::string_view(m_open.back()->name), std::string_view(localName)) == 0) m_open.pop_back();
}

void PushDocument::Characters(const char* bytes, std::size_t length) {
  if (!m_open.empty() && bytes != nullptr) m_open.back()->text.append(bytes, length);
}

bool SiDocument::Process(std::string* malformed) {
  const auto refuse = [&](const char* why) {
    if (malformed != nullptr) *malformed = why;
    return false;
  };
  const PushElement* root = Root();
  if (m_store == nullptr) return false;
  if (root == nullptr) return refuse("an SI without an element");
  if (root->children.empty()) return refuse("an SI without an indication");
  const PushElement& indication = *root->children[0];
  if (indication.name != "indication") return refuse("an SI whose first element is not indication");
  m_indication = &indication;
  if (ProcessIndication(indication) != Verdict::kKeep) return false;
  if (root->children.size() > 1) {
    const PushElement& info = *root->children[1];
    if (info.name != "info") return refuse("an SI whose second element is not info");
    for (const auto& item : info.children) {
      if (item->name != "item") return refuse("an SI whose info holds an element other than item");
      m_items.push_back(item.get());
    }
  }
  const std::string& siId = indication.Attribute("si-id");
  if (!siId.empty()) m_store->SetAt(siId, Source());
  return true;
}

SiDocument::Verdict SiDocument::ProcessIndication(const PushElement& indication) {
  // An expiry that is not a valid date does not expire the SI.
  const std::string& expires = indication.Attribute("si-expires");
  FILETIME expiry{};
  if (!expires.empty() && ReadPushDate(expires, &expiry)) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    if (CompareFileTime(&expiry, &now) < 0) return Verdict::kDiscard;
  }

  const std::string& siId = indication.Attribute("si-id");
  std::string stored;
  if (!siId.empty() && m_store->GetAt(siId, &stored)) {
    PushDocument previous;
    const PushElement* storedIndication = nullptr;
    if (previous.Load(stored, CodePage()) && previous.Root() != nullptr && !previous.Root()->children.empty()) {
      storedIndication = previous.Root()->children[0].get();
    }
    // A created date that cannot be read counts as missing.
    FILETIME created{};
    FILETIME storedCreated{};
    const bool ordered = storedIndication != nullptr &&
                         !indication.Attribute("created").empty() &&
                         !storedIndication->Attribute("created").empty() &&
                         ReadPushDate(indication.Attribute("created"), &created) &&
                         ReadPushDate(storedIndication->Attribute("created"), &storedCreated);
    if (ordered && CompareFileTime(&created, &storedCreated) < 0) return Verdict::kDiscard;
    m_store->DeleteAt(siId);
  }

  if (indication.Attribute("action") == "delete") return Verdict::kDiscard;
  return Verdict::kKeep;
}
