// The node classes of html/wml roots, images, lists, image maps and the WML
// access and getvar elements.
#pragma once

#include <cstdint>

#include "markup/dom/node.h"

class ImageObjectLink;

class RootNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  void Load() override;
  bool UsesXmlFragments() const { return m_useXmlFragments; }
  const WideString& GetOnEnterForward() const { return m_onEnterForward; }
  const WideString& GetOnEnterBackward() const { return m_onEnterBackward; }
  const WideString& GetOnTimer() const { return m_onTimer; }

 private:
  bool m_useXmlFragments = false;
  WideString m_onEnterForward;
  WideString m_onEnterBackward;
  WideString m_onTimer;
};

class ImageNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  void Load() override;
  std::int32_t GetWidth() const { return m_width; }
  std::int32_t GetHeight() const { return m_height; }
  const WideString& GetAlt() const { return m_alt; }
  // The source with WML variables substituted.
  WideString GetSrc() const;
  const WideString& GetLongDesc() const { return m_longDesc; }
  const WideString& GetUseMap() const { return m_useMap; }
  // Set by the view when it makes the image's box.
  void SetImageObject(ImageObjectLink* object) { m_imageObject = object; }
  // Passes picture bytes to the image object; nothing while there is none.
  void AppendData(const unsigned char* bytes, std::size_t length);

 private:
  std::int32_t m_width = -1;
  std::int32_t m_height = -1;
  WideString m_alt;
  WideString m_src;
  WideString m_longDesc;
  WideString m_useMap;
  ImageObjectLink* m_imageObject = nullptr;
};

class ListNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  int GetListNumber() const override { return m_number; }
  // An ol or ul numbers its direct li children.
  void Refresh() override;
  void Load() override;

 private:
  std::int32_t m_number = -1;
};

class MapNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
  void Load() override { m_name = ReadText(AttrName); }
  const WideString& GetName() const { return m_name; }

 private:
  WideString m_name;
};

class AccessNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
};

class GetVarNode : public ElementNode {
 public:
  using ElementNode::ElementNode;
};
