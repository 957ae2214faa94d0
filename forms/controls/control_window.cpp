#include "forms/controls/control_window.h"

#include <unordered_map>

#include "forms/controls/native_control_base.h"
#include "render/font_object.h"
#include "style/computed_style.h"

namespace {

// Windows of the UI thread that belong to control objects.
std::unordered_map<HWND, ControlWindow*>& Objects() {
  static std::unordered_map<HWND, ControlWindow*> objects;
  return objects;
}

// 0xRRGGBB to the device's order.
std::uint32_t DeviceColour(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

constexpr int kBackgroundIsColour = 2;
int g_lastControlId = 500;

}  // namespace

WideString ReadWindowText(HWND window) {
  // Read straight into the string: a field may hold millions of characters,
  // read after every key.
  WideString text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

int NextControlId() { return ++g_lastControlId; }

ControlColours::~ControlColours() {
  if (m_brush != nullptr) DeleteObject(m_brush);
}

void ControlColours::Apply(HWND window, const ComputedStyle& style) {
  const std::uint32_t textColour = DeviceColour(style.GetColor());
  bool changed = textColour != m_textColour;
  m_textColour = textColour;
  if (style.GetBackgroundKind() == kBackgroundIsColour) {
    const std::uint32_t colour = DeviceColour(style.GetBackgroundColor());
    if (m_brush == nullptr || colour != m_backgroundColour) {
      if (m_brush != nullptr) DeleteObject(m_brush);
      m_brush = CreateSolidBrush(colour);
      m_backgroundColour = colour;
      changed = true;
    }
  } else if (m_brush != nullptr) {
    DeleteObject(m_brush);
    m_brush = nullptr;
    changed = true;
  }
  if (window == nullptr) return;
  auto* font = dynamic_cast<FontObject*>(style.GetFontObject());
  if (font == nullptr) return;
  // Every layout applies the style again: a window whose font and colours
  // stay as they were needs neither the font nor a repaint.
  if (!changed && window == m_window && font->GetHandle() == m_font) return;
  m_window = window;
  m_font = font->GetHandle();
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 1);
}

HBRUSH ControlColours::GetColours(HDC dc) const {
  SetTextColor(dc, m_textColour);
  if (m_brush != nullptr) SetBkColor(dc, m_backgroundColour);
  return m_brush;
}

ControlWindow::~ControlWindow() {
  if (m_window == nullptr) return;
  Objects().erase(m_window);
  if (IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_systemProcedure));
    ShowWindow(m_window, SW_HIDE);
    DestroyWindow(m_window);
  }
}

bool ControlWindow::Create(LPCWSTR systemClass, LPCWSTR text, DWORD style, DWORD exStyle, HWND parent) {
  m_window = CreateWindowExW(exStyle, systemClass, text, style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  if (m_window == nullptr) return false;
  Objects()[m_window] = this;
  m_systemProcedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
  SetWindowLongPtrW(m_window, GWLP_ID, NextControlId());
  return true;
}

LRESULT ControlWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Objects().find(window);
  if (it == Objects().end()) return DefWindowProcW(window, message, wParam, lParam);
  return it->second->OnMessage(message, wParam, lParam);
}

LRESULT ControlWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

LRESULT ControlWindow::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_systemProcedure != nullptr ? CallWindowProcW(m_systemProcedure, m_window, message, wParam, lParam)
                                      : DefWindowProcW(m_window, message, wParam, lParam);
}

void ControlWindow::PostToHost(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (HWND host = GetParent(m_window)) PostMessageW(host, message, wParam, lParam);
}

LRESULT ControlWindow::AnswerColour(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HBRUSH brush = GetColours(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
  return Default(message, wParam, lParam);
}
