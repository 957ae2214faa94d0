#include "style/computed_style.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "style/declaration_block.h"

namespace {

std::size_t Mix(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Equal things made apart, shared: the pool remembers each without keeping
// it alive, and forgets those that died when it has grown.
template <typename T, typename Hash, typename Equal>
class SharingPool {
 public:
  std::shared_ptr<const T> Share(std::shared_ptr<const T> candidate) {
    const std::size_t hash = Hash()(*candidate);
    auto [first, last] = m_entries.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (std::shared_ptr<const T> existing = it->second.lock(); existing && Equal()(*existing, *candidate)) {
        return existing;
      }
    }
    if (m_entries.size() >= m_purgeAt) {
      std::erase_if(m_entries, [](const auto& entry) { return entry.second.expired(); });
      m_purgeAt = std::max<std::size_t>(kFirstPurge, 2 * m_entries.size());
    }
    m_entries.emplace(hash, candidate);
    return candidate;
  }

 private:
  static constexpr std::size_t kFirstPurge = 1024;
  std::unordered_multimap<std::size_t, std::weak_ptr<const T>> m_entries;
  std::size_t m_purgeAt = kFirstPurge;
};

struct ValueHash {
  std::size_t operator()(const CssValue& v) const {
    std::uint64_t bits;
    std::memcpy(&bits, &v.m_number, sizeof bits);
    std::size_t seed = Mix(Mix(std::hash<std::int32_t>()(v.m_kind), std::hash<std::int32_t>()(v.m_int)), bits);
    return Mix(seed, std::hash<std::u16string_view>()(std::u16string_view(v.m_text.data(), v.m_text.size())));
  }
};

struct ValueEqual {
  bool operator()(const CssValue& a, const CssValue& b) const {
    return a.m_kind == b.m_kind && a.m_int == b.m_int && std::memcmp(&a.m_number, &b.m_number, sizeof a.m_number) == 0 &&
           a.m_text == b.m_text;
  }
};

struct LayerHash {
  std::size_t operator()(const PropertyValueSet::Layer& layer) const {
    std::size_t seed = 0;
    for (const CssValue* value : layer) seed = Mix(seed, std::hash<const CssValue*>()(value));
    return seed;
  }
};

// Styles are computed on one thread; each thread shares among its own.
thread_local SharingPool<CssValue, ValueHash, ValueEqual> t_values;
thread_local SharingPool<PropertyValueSet::Layer, LayerHash, std::equal_to<>> t_layers;
// A layer built for a style whose equal was already shared: the next style
// builds in it instead of allocating one, most styles of a page being alike.
thread_local std::shared_ptr<PropertyValueSet::Layer> t_spareLayer;

const std::shared_ptr<const PropertyValueSet::Layer>& EmptyLayer() {
  static const auto empty = std::make_shared<const PropertyValueSet::Layer>();
  return empty;
}

}  // namespace

PropertyValueSet::PropertyValueSet() : m_base(EmptyLayer()) {}
PropertyValueSet::~PropertyValueSet() = default;

bool PropertyValueSet::Applies(std::uint32_t mask) const {
  return (mask & StyleState::kUnknown) == 0 && (mask & ~m_activeMask) == 0;
}

static_assert(kCssLonghandCount <= 64, "a state layer marks its properties in 64 bits");

const CssValue* PropertyValueSet::StateLayer::Get(CssPropertyId id, const Layer& base) const {
  if (m_sameAsBase & (std::uint64_t{1} << id)) return base[id];
  for (const auto& [entry, value] : m_values) {
    if (entry == id) return value;
  }
  return nullptr;
}

void PropertyValueSet::StateLayer::Set(CssPropertyId id, const CssValue* value, const Layer& base) {
  const std::uint64_t bit = std::uint64_t{1} << id;
  std::erase_if(m_values, [id](const auto& entry) { return entry.first == id; });
  m_sameAsBase &= ~bit;
  if (value != nullptr && value == base[id]) m_sameAsBase |= bit;
  else if (value != nullptr) m_values.emplace_back(static_cast<std::uint8_t>(id), value);
}

void PropertyValueSet::StateLayer::KeepBaseValue(CssPropertyId id, const Layer& base) {
  const std::uint64_t bit = std::uint64_t{1} << id;
  if (!(m_sameAsBase & bit)) return;
  m_sameAsBase &= ~bit;
  m_values.emplace_back(static_cast<std::uint8_t>(id), base[id]);
}

const CssValue* PropertyValueSet::Current(CssPropertyId id) const {
  const CssValue* value = (*m_base)[id];
  for (const auto& [mask, layer] : Layers()) {
    if (!Applies(mask)) continue;
    if (const CssValue* own = layer.Get(id, *m_base)) value = own;
  }
  return value;
}

PropertyValueSet::Layer& PropertyValueSet::MutableBase() {
  // A layer that a copy of this style shares is copied first.
  if (!m_mutableBase || m_base.use_count() > 1) {
    std::shared_ptr<Layer> own = std::move(t_spareLayer);
    if (own) *own = *m_base;
    else own = std::make_shared<Layer>(*m_base);
    m_mutableBase = own.get();
    m_base = std::move(own);
  }
  return *m_mutableBase;
}

void PropertyValueSet::ShareBaseLayer() {
  std::shared_ptr<const Layer> shared = t_layers.Share(m_base);
  // Only this style held its own layer, and the pool did not take it.
  if (m_mutableBase && shared != m_base && m_base.use_count() == 1) {
    t_spareLayer = std::const_pointer_cast<Layer>(std::move(m_base));
  }
  m_base = std::move(shared);
  m_mutableBase = nullptr;
}

std::span<const std::pair<std::uint32_t, PropertyValueSet::StateLayer>> PropertyValueSet::Layers() const {
  if (!m_computed) return {};
  return m_computed->layers;
}

PropertyValueSet::Computed& PropertyValueSet::MutableComputed() {
  if (!m_computed) m_computed = std::make_shared<Computed>();
  else if (m_computed.use_count() > 1) m_computed = std::make_shared<Computed>(*m_computed);
  return *m_computed;
}

void PropertyValueSet::StampContent() {
  // Shared by every thread's styles: ids stay unique across them.
  static std::atomic<std::uint64_t> lastId{0};
  m_contentId = ++lastId;
}

void PropertyValueSet::CopyFrom(const PropertyValueSet& other) {
  m_base = other.m_base;
  m_mutableBase = nullptr;
  m_computed = other.m_computed;
  m_current = other.m_current ? std::make_unique<Layer>(*other.m_current) : nullptr;
  m_ownedBlocks = other.m_ownedBlocks;
  m_activeMask = other.m_activeMask;
  m_contentId = other.m_contentId;
}

void PropertyValueSet::SetLayerValue(CssPropertyId id, const CssValue* value, std::uint32_t mask) {
  m_contentId = 0;
  if (mask == 0) {
    if (m_computed) {
      for (auto& [stateMask, layer] : MutableComputed().layers) layer.KeepBaseValue(id, *m_base);
    }
    MutableBase()[id] = value;
  } else {
    auto& layers = MutableComputed().layers;
    auto layer = std::lower_bound(layers.begin(), layers.end(), mask,
                                  [](const auto& entry, std::uint32_t m) { return entry.first < m; });
    if (layer == layers.end() || layer->first != mask) layer = layers.insert(layer, {mask, StateLayer()});
    layer->second.Set(id, value, *m_base);
    // Whether a layer applies changes only with the active mask, so a layer
    // that applies now and had values before has made the current values.
    if (Applies(mask) && !m_current) m_current = std::make_unique<Layer>(*m_base);
  }
  if (m_current) (*m_current)[id] = Current(id);
}

const CssValue* PropertyValueSet::GetLayerValue(CssPropertyId id, std::uint32_t mask) const {
  if (mask == 0) return (*m_base)[id];
  for (const auto& [stateMask, layer] : Layers()) {
    if (stateMask == mask) return layer.Get(id, *m_base);
  }
  return nullptr;
}

void PropertyValueSet::Rebuild() {
  const auto layers = Layers();
  const bool anyApplies =
      std::any_of(layers.begin(), layers.end(), [this](const auto& entry) { return Applies(entry.first); });
  if (!anyApplies) {
    m_current.reset();
    return;
  }
  if (!m_current) m_current = std::make_unique<Layer>();
  for (int id = 0; id < kCssLonghandCount; ++id) (*m_current)[id] = Current(static_cast<CssPropertyId>(id));
}

void PropertyValueSet::AddState(std::uint32_t bit) {
  if (m_activeMask & bit) return;
  // A link is either unvisited or visited, never both.
  if (bit == StyleState::kLink) RemoveState(StyleState::kVisited);
  if (bit == StyleState::kVisited) RemoveState(StyleState::kLink);
  m_activeMask |= bit;
  Rebuild();
}

void PropertyValueSet::RemoveState(std::uint32_t bit) {
  if (!(m_activeMask & bit)) return;
  m_activeMask &= ~bit;
  Rebuild();
}

const CssValue* PropertyValueSet::AdoptValue(std::unique_ptr<CssValue> value) {
  // A list is kept as it is; single values (the colours and lengths that
  // computing makes) are shared with every equal one. The four border
  // colours of a style usually compute to one value this style already has.
  auto& ownedValues = MutableComputed().ownedValues;
  if (value->IsSingle()) {
    for (const auto& owned : ownedValues) {
      if (owned->IsSingle() && ValueEqual()(*owned, *value)) return owned.get();
    }
  }
  // An equal value from the pool is not among this style's own: the search
  // above would have found it.
  std::shared_ptr<const CssValue> kept = std::move(value);
  if (kept->IsSingle()) kept = t_values.Share(std::move(kept));
  ownedValues.push_back(std::move(kept));
  return ownedValues.back().get();
}

void PropertyValueSet::AdoptDeclarationBlocks(std::vector<std::unique_ptr<DeclarationBlock>> blocks) {
  for (auto& block : blocks) m_ownedBlocks.push_back(std::move(block));
}

ComputedStyle::~ComputedStyle() = default;

std::unique_ptr<ComputedStyle> ComputedStyle::Copy() const {
  auto copy = std::make_unique<ComputedStyle>();
  copy->CopyFrom(*this);
  copy->SetCursor(GetCursor());
  return copy;
}

int ComputedStyle::GetBackgroundKind() const {
  const CssValue* image = GetValue(kBackgroundImage);
  if (image && CssKind::IsUri(image->m_kind)) return 0;
  const CssValue* color = GetValue(kBackgroundColor);
  if (color && color->m_kind == CssKind::kTransparent) return 1;
  return 2;
}

namespace {
std::uint32_t ColorOf(const CssValue* value) {
  return value && value->m_kind == CssKind::kColor ? static_cast<std::uint32_t>(value->m_int) & 0xFFFFFF : 0;
}
}  // namespace

std::uint32_t ComputedStyle::GetColor() const { return ColorOf(GetValue(kColor)); }
std::uint32_t ComputedStyle::GetBackgroundColor() const { return ColorOf(GetValue(kBackgroundColor)); }
