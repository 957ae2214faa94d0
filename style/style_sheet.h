// A parsed style sheet: its rules with their selector groups, declaration
// blocks and media masks, and the @import statements the parser found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys/wide_string.h"
#include "style/cascade_order.h"
#include "style/declaration_block.h"
#include "style/selector.h"

class CascadeTable;
class StyleNode;

enum StyleOrigin : int { kOriginAuthor = 0, kOriginUser = 1, kOriginUserAgent = 2 };

// Media masks: one bit per medium; styles are computed for handheld.
namespace CssMedia {
constexpr std::uint32_t kAll = 0x1FF;
constexpr std::uint32_t kHandheld = 8;
}  // namespace CssMedia

struct StyleImport {
  WideString m_url;  // as written; the caller resolves it
  std::uint32_t m_mediaMask = 0;
  CascadeOrder m_order;
};

// The selector's specificity for each state mask of the matching selectors
// of one rule, ascending by mask.
using StateSpecificities = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct StyleRule {
  std::unique_ptr<Selector> m_selectors;
  std::unique_ptr<DeclarationBlock> m_declarations;
  std::uint32_t m_mediaMask = CssMedia::kAll;

  // The rule's block when it is for the medium and a selector matches; the
  // map then holds the specificity for each state mask of a matching subject.
  // Adds the steps of its matching to `work`.
  const DeclarationBlock* Match(std::uint32_t medium, const StyleNode& node, bool caseInsensitive,
                                StateSpecificities& map, MatchWork* work = nullptr) const;
};

class StyleSheet {
 public:
  StyleSheet(StyleOrigin origin, std::uint32_t order) : m_origin(origin), m_order(order) {}
  ~StyleSheet();

  void AddRule(std::unique_ptr<StyleRule> rule);
  // Adds the declarations of every rule that applies to the node. Sets
  // `contextual` when a rule tried looks at more than the node's own type,
  // id and class (its ancestors or siblings). Counts its matching in `work`
  // and answers false, the table left without the rules not yet tried, once
  // that is spent.
  bool Apply(std::uint32_t medium, const StyleNode& node, bool caseInsensitive, CascadeTable& table, bool& contextual,
             MatchWork& work) const;
  // Appends the URL of every declaration whose first value is a URI.
  void CollectUrls(std::vector<WideString>& urls) const;

  StyleOrigin Origin() const { return m_origin; }
  std::uint32_t Order() const { return m_order; }
  const std::vector<std::unique_ptr<StyleRule>>& Rules() const { return m_rules; }

 private:
  // Rules by the id, class or element of each selector's subject, so a node
  // is matched only against rules that can apply to it.
  struct RuleIndex {
    struct Hash {
      using is_transparent = void;
      std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
    };
    using Buckets = std::unordered_map<std::u16string, std::vector<std::uint32_t>, Hash, std::equal_to<>>;
    Buckets byId;  // ids lower-cased, so one index serves both case rules
    Buckets byClass;
    std::vector<std::vector<std::uint32_t>> byElement = std::vector<std::vector<std::uint32_t>>(kElementCount);
    std::vector<std::uint32_t> any;
    // Per rule: a selector of its group has a combinator.
    std::vector<bool> contextual;
  };
  const RuleIndex& Index() const;
  void Candidates(const StyleNode& node, std::vector<std::uint32_t>& rules) const;

  StyleOrigin m_origin;
  std::uint32_t m_order;
  std::vector<std::unique_ptr<StyleRule>> m_rules;
  mutable std::unique_ptr<RuleIndex> m_index;  // built on first use
};
