// The declarations of one rule or attribute: one value per longhand property.
#pragma once

#include <map>
#include <memory>

#include "style/css_value.h"

class DeclarationBlock {
 public:
  struct Declaration {
    std::unique_ptr<CssValue> value;
    bool important = false;
  };
  using Map = std::map<CssPropertyId, Declaration>;

  // Checks and normalises the value list of the property at `index` (a
  // longhand id, or a shorthand after them) and stores what is accepted;
  // true when anything was stored.
  bool Add(int index, std::unique_ptr<CssValue> values, bool important);
  // Stores a checked value; the last value of a property wins.
  void Set(CssPropertyId id, std::unique_ptr<CssValue> value, bool important);

  const Declaration* Find(CssPropertyId id) const;
  const Map& Declarations() const { return m_declarations; }
  bool Empty() const { return m_declarations.empty(); }

 private:
  Map m_declarations;
};
