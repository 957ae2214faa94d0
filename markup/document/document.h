// The loaded deck or page of one browser window: it owns the parse tree,
// the node tree of the card being shown, the WML variables, the page's
// style sheets, the focus order and access keys, and the map of the
// sub-resources the page needs. The controller creates one and reuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/url/url.h"
#include "markup/document/document_resource.h"
#include "markup/document/variables.h"
#include "markup/dom/focus_manager.h"
#include "markup/dom/node_identities.h"
#include "style/cascade_order.h"
#include "style/style_sheet_set.h"

class AnimatedImageLink;
class ComputedStyle;
class DocumentOwner;
class DocumentViewLink;
class Element;
class FormNodeFactory;
class ImageNode;
class MapNode;
class NodeTree;
class ParseTreeBuilder;
class StyleSheet;

class Document : public CascadeOrder {
 public:
  explicit Document(DocumentOwner* owner);
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // From an absolute URL.
  void SetUrl(std::string_view url);
  // Takes the parse tree and prepares the page: code page, style sheets
  // and sub-resources. No node may be used until the next BuildNodeTree.
  void Load(std::unique_ptr<ParseTreeBuilder> tree);
  // Builds the node tree of the named card ("" or null: the first card or
  // the body). `entering` is false when the card being shown is only
  // refreshed: a new context then keeps the variables.
  void BuildNodeTree(const char* cardName, bool entering = true);
  // Empties the node tree and what points into it.
  void Clear();
  // For the process's end: as Clear, but the parse and node trees (and the
  // boxes their nodes hold) are kept whole until the process is gone,
  // instead of being taken apart one object at a time; the system takes
  // all of its memory back at once. A big page's million objects took a
  // tenth of the browser's run to take apart at quit.
  void KeepTreesUntilExit();
  bool HasCard(const char* name) const;
  int CountCards() const;
  void SetView(DocumentViewLink* view);
  // Forces a charset by MIBenum (0 or an unknown one: back to the page's).
  void SetEncoding(std::int32_t mibEnum);

  NodeTree* GetNodeTree() const { return m_nodeTree.get(); }
  NodeIdentities& GetIdentities() { return m_identities; }
  FocusManager* GetFocusManager() { return &m_focus; }
  StyleSheetSet* GetStyleSheetSet() { return &m_styleSheets; }
  ViewLink* GetViewLink() { return &m_viewLink; }
  ResourceMap& GetResources() { return m_resources; }
  VariableContext& GetVariables() { return m_variables; }
  const VariableContext& GetVariables() const { return m_variables; }
  // The text shown on the card (a text, a soft-key label, an option's
  // value) with its variables substituted. What they insert into one card
  // in all is bounded by what the variables may hold together, so that a
  // deck repeating a long one does not take the memory.
  WideString SubstituteShown(WideStringView text);
  const Url& GetUrl() const { return m_url; }
  DocumentOwner* GetOwner() const { return m_owner; }
  DocumentViewLink* GetView() const { return m_view; }
  ParseTreeBuilder* GetParseTree() const { return m_parseTree.get(); }
  Element* GetMetaRefresh() const { return m_metaRefresh; }
  const std::multimap<std::string, ImageNode*>& GetImageWaiters() const { return m_imageWaiters; }
  const std::vector<MapNode*>& GetImageMaps() const { return m_imageMaps; }

  std::uint32_t GetCodePage() const { return m_codePage; }
  std::uint8_t GetGdiCharset() const { return m_gdiCharset; }
  // The forced character set when one is forced, else the page's.
  std::uint8_t GetEffectiveGdiCharset() const { return m_forcedCodePage ? m_forcedGdiCharset : m_gdiCharset; }
  std::int32_t GetForcedMibEnum() const { return m_forcedMibEnum; }
  // The forced code page when set, else the page's.
  std::uint32_t GetEffectiveCodePage() const { return m_forcedCodePage ? m_forcedCodePage : m_codePage; }
  // True while a card is being entered by navigation.
  bool IsEnteringCard() const { return m_entering; }

  // The form nodes come from the forms subsystem through this factory.
  void SetFormNodeFactory(FormNodeFactory* factory) { m_formNodeFactory = factory; }
  FormNodeFactory* GetFormNodeFactory() const { return m_formNodeFactory; }

  // Gives the style a font from the view; nothing without a view.
  void CreateFont(const ComputedStyle& style);
  // The reference resolved against the document URL, without fragment;
  // with `fileOnly` "" unless both are file: URLs.
  WideString ResolveUrl(WideStringView reference, bool fileOnly) const;
  // The same as the UTF-8 bytes it was resolved in.
  std::string ResolveUrlBytes(WideStringView reference, bool fileOnly) const;
  AnimatedImageLink* FindImage(WideStringView url);
  MapNode* FindImageMap(WideStringView useMap) const;
  // Registers the pictures the sheet names and adds it to the set; true
  // when at least one picture URL was taken.
  bool AddStyleSheet(std::unique_ptr<StyleSheet> sheet);

 private:
  void ReadMetaElements(Element* root);
  void CountStyleSheets(Element* root);
  void CollectResources(Element* element);
  void CollectImage(Element* element);
  void CollectStyleElement(Element* element);
  bool RequestStyleSheet(WideStringView url, std::uint32_t mediaMask, const CascadeOrder& order);
  // Resolves against the document URL; false for what fails to resolve and
  // for a file: resource of a page that did not come from a file.
  bool ResolveResource(WideStringView reference, Url& resolved) const;
  bool MayLoadFrom(const Url& resource) const;
  std::uint32_t MediaMaskOf(Element* element);
  void RefreshForEncoding();
  // Forgets what points into the node tree.
  void ForgetNodes();
  // Before the card's texts are read (again): its variables may insert as
  // much as they hold.
  void RenewShownRoom() { m_shownRoom = SubstitutionRoom{VariableContext::kMaxTotalLength}; }

  FocusManager m_focus;
  StyleSheetSet m_styleSheets;
  ViewLink m_viewLink;
  VariableContext m_variables;
  // What variables may still insert into the card shown; renewed with its node tree.
  SubstitutionRoom m_shownRoom;
  Url m_url;
  std::unique_ptr<ParseTreeBuilder> m_parseTree;
  // The elements of the parse tree, counted as it is loaded.
  std::size_t m_elementCount = 0;
  std::uint32_t m_codePage = 0;
  std::uint8_t m_gdiCharset = 0;
  std::int32_t m_forcedMibEnum = 0;
  std::uint32_t m_forcedCodePage = 0;
  std::uint8_t m_forcedGdiCharset = 0;
  Element* m_metaRefresh = nullptr;
  // Before the node tree: its nodes drop their entries as they go.
  NodeIdentities m_identities;
  std::unique_ptr<NodeTree> m_nodeTree;
  DocumentViewLink* m_view = nullptr;
  std::multimap<std::string, ImageNode*> m_imageWaiters;
  ResourceMap m_resources;
  DocumentOwner* m_owner;
  std::vector<MapNode*> m_imageMaps;
  FormNodeFactory* m_formNodeFactory = nullptr;
  bool m_entering = false;
};
