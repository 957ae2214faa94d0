// A node's computed style: the current value of every longhand property,
// and the values of the dynamic states (link, visited, focus) kept in
// separate layers so that a change of state never runs the cascade again.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <memory>
#include <span>
#include <vector>

#include "style/css_value.h"

class DeclarationBlock;

// Dynamic pseudo-class bits of a selector and of a node.
namespace StyleState {
constexpr std::uint32_t kLink = 4;
constexpr std::uint32_t kVisited = 8;
constexpr std::uint32_t kFocus = 16;
constexpr std::uint32_t kHover = 32;
constexpr std::uint32_t kActive = 64;
// A selector with any other pseudo-class: its layer never applies.
constexpr std::uint32_t kUnknown = 0x80;
}  // namespace StyleState

class StyleCursor {
 public:
  virtual ~StyleCursor() = default;
  // A cursor keyword index plus one; 0 when not set.
  void SetCursor(int cursor) { m_cursor = cursor; }
  int GetCursor() const { return m_cursor; }

 private:
  int m_cursor = 0;
};

class PropertyValueSet {
 public:
  using Layer = std::array<const CssValue*, kCssLonghandCount>;

  PropertyValueSet();
  virtual ~PropertyValueSet();
  PropertyValueSet(const PropertyValueSet&) = delete;
  PropertyValueSet& operator=(const PropertyValueSet&) = delete;

  const CssValue* GetValue(CssPropertyId id) const { return m_current ? (*m_current)[id] : (*m_base)[id]; }
  void SetLayerValue(CssPropertyId id, const CssValue* value, std::uint32_t mask);
  const CssValue* GetLayerValue(CssPropertyId id, std::uint32_t mask) const;
  void AddState(std::uint32_t bit);
  void RemoveState(std::uint32_t bit);
  std::uint32_t GetActiveMask() const { return m_activeMask; }

  // Keeps a value the computation created for as long as the style lives;
  // answers it, or an equal value computed before (by any style).
  const CssValue* AdoptValue(std::unique_ptr<CssValue> value);
  void AdoptDeclarationBlocks(std::vector<std::unique_ptr<DeclarationBlock>> blocks);
  // Once the style is complete: the base layer becomes one that other
  // styles with the same values share, most styles of a page being alike.
  void ShareBaseLayer();

  // Once the style is complete: stamps its layers with a new content id.
  // Two styles with one id hold equal layers; setting a layer value
  // takes the id away (0: unstamped).
  void StampContent();
  std::uint64_t GetContentId() const { return m_contentId; }

 protected:
  // Makes this set's layers, values, states and kept blocks those of
  // `other`, content id included; the two share what neither changes.
  void CopyFrom(const PropertyValueSet& other);

 private:
  // A state layer holds few values of its own: most of what it records is
  // inherited and equal to the base layer's value, which one bit stands for.
  class StateLayer {
   public:
    const CssValue* Get(CssPropertyId id, const Layer& base) const;
    void Set(CssPropertyId id, const CssValue* value, const Layer& base);
    // Before the base value of `id` changes: an entry that stood for it
    // keeps the value it had.
    void KeepBaseValue(CssPropertyId id, const Layer& base);

   private:
    std::uint64_t m_sameAsBase = 0;
    std::vector<std::pair<std::uint8_t, const CssValue*>> m_values;
  };

  bool Applies(std::uint32_t mask) const;
  // The current value of one property: the base layer's, overridden by the
  // applying state layers in ascending order.
  const CssValue* Current(CssPropertyId id) const;
  // Makes the current values again after the active mask changed.
  void Rebuild();
  Layer& MutableBase();

  // What the computation made besides the base layer; styles copied from
  // one another share it until one of them changes it.
  struct Computed {
    // The state layers (mask not 0), in ascending order of mask.
    std::vector<std::pair<std::uint32_t, StateLayer>> layers;
    std::vector<std::shared_ptr<const CssValue>> ownedValues;
  };
  std::span<const std::pair<std::uint32_t, StateLayer>> Layers() const;
  // This style's own Computed, copied first when it is shared.
  Computed& MutableComputed();

  std::shared_ptr<const Layer> m_base;
  Layer* m_mutableBase = nullptr;  // the base layer while only this style has it
  std::shared_ptr<Computed> m_computed;  // none while it would be empty
  // Only while a state layer applies; the base layer is current otherwise,
  // which keeps the style of most nodes to one layer.
  std::unique_ptr<Layer> m_current;
  std::vector<std::shared_ptr<const DeclarationBlock>> m_ownedBlocks;
  std::uint32_t m_activeMask = 0;
  std::uint64_t m_contentId = 0;
};

// The part of the font a view makes for a style that the style owns; only
// the view knows what it holds.
class FontObjectLink {
 public:
  virtual ~FontObjectLink() = default;
};

// Nodes styled alike share one style, which then stays as computed: a node
// that changes its style's states or cursor changes a copy of its own.
class ComputedStyle : public StyleCursor, public PropertyValueSet {
 public:
  ComputedStyle() = default;
  ~ComputedStyle() override;

  // This style's values, states and cursor in a style of its own, without
  // a font.
  std::unique_ptr<ComputedStyle> Copy() const;

  // Stores the font the view made for this style, replacing the previous
  // one. The font follows from the values alone, so the styles shared by
  // many nodes take it too.
  void SetFontObject(std::unique_ptr<FontObjectLink> font) const { m_font = std::move(font); }
  FontObjectLink* GetFontObject() const { return m_font.get(); }

  // 0 when background-image is a URI, 1 when the background is
  // transparent, else 2 (painted opaque in the background colour).
  int GetBackgroundKind() const;
  // 0xRRGGBB; 0 when the current value is not a colour.
  std::uint32_t GetColor() const;
  std::uint32_t GetBackgroundColor() const;

 private:
  friend class StyleRef;
  mutable std::unique_ptr<FontObjectLink> m_font;
  // The StyleRefs held to this style.
  mutable std::atomic<std::uint32_t> m_references{0};
};
