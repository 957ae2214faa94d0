// Stock objects and system colours.
#include "platform/gdi/stock_objects.h"

#include <array>
#include <mutex>

#include "platform/gdi/device_context.h"

namespace platform {
namespace {

HGDIOBJ RegisterStock(std::shared_ptr<GdiObject> object) {
  object->stock = true;
  return reinterpret_cast<HGDIOBJ>(RegisterHandle(std::move(object)));
}

HGDIOBJ StockBrush(Pixel color, UINT style) {
  auto brush = std::make_shared<Brush>();
  brush->color = color;
  brush->style = style;
  return RegisterStock(brush);
}

HGDIOBJ StockPen(Pixel color, int style) {
  auto pen = std::make_shared<Pen>();
  pen->color = color;
  pen->style = style;
  return RegisterStock(pen);
}

HGDIOBJ StockFont(const char16_t* face, LONG height) {
  auto font = std::make_shared<Font>();
  font->logFont.lfHeight = height;
  font->logFont.lfWeight = FW_NORMAL;
  font->logFont.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font->logFont.lfFaceName[i] = face[i];
  return RegisterStock(font);
}

struct StockTable {
  std::array<HGDIOBJ, 20> objects{};
  HGDIOBJ bitmap = nullptr;
  StockTable() {
    objects[WHITE_BRUSH] = StockBrush(0xFFFFFF, BS_SOLID);
    objects[LTGRAY_BRUSH] = StockBrush(0xC0C0C0, BS_SOLID);
    objects[GRAY_BRUSH] = StockBrush(0x808080, BS_SOLID);
    objects[DKGRAY_BRUSH] = StockBrush(0x404040, BS_SOLID);
    objects[BLACK_BRUSH] = StockBrush(0x000000, BS_SOLID);
    objects[NULL_BRUSH] = StockBrush(0, BS_NULL);
    objects[WHITE_PEN] = StockPen(0xFFFFFF, PS_SOLID);
    objects[BLACK_PEN] = StockPen(0x000000, PS_SOLID);
    objects[NULL_PEN] = StockPen(0, PS_NULL);
    objects[SYSTEM_FONT] = StockFont(u"Tahoma", -13);
    auto mono = Bitmap::Create(1, 1, 1, true);
    bitmap = RegisterStock(mono);
  }
};

StockTable& Stock() {
  static StockTable* table = new StockTable;  // lives until exit, as the device's stock objects do
  return *table;
}

}  // namespace

HGDIOBJ StockBitmapHandle() { return Stock().bitmap; }
HGDIOBJ DefaultFontHandle() { return Stock().objects[SYSTEM_FONT]; }

}  // namespace platform

using namespace platform;

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || std::size_t(index) >= Stock().objects.size()) return nullptr;
  return Stock().objects[std::size_t(index)];
}

namespace {

// The handset's colour scheme.
constexpr std::array<COLORREF, 27> kSysColors = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 0),        // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // app workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(192, 192, 192),  // static
    RGB(0, 0, 0),        // static text
};

}  // namespace

DWORD GetSysColor(int index) {
  index &= 0xFF;  // the device also accepts the index with its high flag bits set
  if (std::size_t(index) >= kSysColors.size()) return 0;
  return kSysColors[std::size_t(index)];
}

HBRUSH GetSysColorBrush(int index) {
  index &= 0xFF;
  if (std::size_t(index) >= kSysColors.size()) return nullptr;
  static std::array<HGDIOBJ, kSysColors.size()>* brushes = [] {
    auto* table = new std::array<HGDIOBJ, kSysColors.size()>;
    for (std::size_t i = 0; i < table->size(); ++i) (*table)[i] = StockBrush(ToPixel(kSysColors[i]), BS_SOLID);
    return table;
  }();
  return static_cast<HBRUSH>((*brushes)[std::size_t(index)]);
}
