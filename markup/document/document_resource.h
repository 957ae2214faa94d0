// One sub-resource of a page (a picture or a style sheet) and the map of
// them by absolute URL. Each entry has a serial number that is never reused,
// so an answer that arrives after the page was replaced finds no entry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "markup/view/view_links.h"
#include "platform/sys/wide_string.h"
#include "style/cascade_order.h"

class DocumentViewLink;

enum ResourceKind : std::int32_t {
  kResourceImage = 0,       // the picture of an img element
  kResourceStyleSheet = 1,  // from link or @import
  kResourceStylePicture = 2,  // named by a URI value of a style sheet
};

class DocumentResource {
 public:
  DocumentResource() = default;
  DocumentResource(ResourceKind kind, std::uint32_t mediaMask, const CascadeOrder& order, WideString alt)
      : m_kind(kind), m_mediaMask(mediaMask), m_order(order), m_alt(std::move(alt)) {}

  // Decodes the body into the entry's picture when the entry is a style
  // picture or a style sheet names it.
  void DecodeImage(DocumentViewLink* view);
  std::uint64_t GetSerial() const { return m_serial; }

  std::vector<std::uint8_t> m_body;
  std::int32_t m_kind = kResourceImage;
  std::uint32_t m_mediaMask = 0;
  CascadeOrder m_order;
  WideString m_alt;
  std::string m_contentType;
  std::unique_ptr<AnimatedImageLink> m_picture;
  std::uint8_t m_requested = 0;
  std::uint8_t m_usedByStyleSheet = 0;

 private:
  friend class ResourceMap;
  std::uint64_t m_serial = 0;
};

// Changed on the UI thread only; the loading threads ask it for the URL of
// a serial number, under its lock.
class ResourceMap {
 public:
  using Entries = std::map<std::string, DocumentResource>;

  // Inserts the entry under `key` unless the key is present; the entry under
  // the key and whether it was inserted.
  std::pair<DocumentResource*, bool> Insert(const std::string& key, DocumentResource&& entry);
  DocumentResource* Find(const std::string& key);
  // The live entry of that serial, else the entry under the empty key (or
  // null): an answer for a replaced page lands nowhere else.
  DocumentResource* FindBySerial(std::uint64_t serial);
  // Any thread: the URL of a live serial number.
  std::optional<std::string> LookupUrl(std::uint64_t serial) const;
  bool IsLive(std::uint64_t serial) const;
  void Clear();
  // UI thread only.
  const Entries& GetEntries() const { return m_entries; }
  Entries& GetEntries() { return m_entries; }

 private:
  mutable std::mutex m_lock;
  Entries m_entries;
  std::map<std::uint64_t, std::string> m_live;
  std::uint64_t m_nextSerial = 1;
};
