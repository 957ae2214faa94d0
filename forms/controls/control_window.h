// The window object behind a native control: one platform window of a
// system class ("EDIT", "BUTTON", "ListBox") whose procedure is replaced so
// that the object sees every message first and hands the rest to the
// system class. The object also answers the colour requests that the host
// window reflects back to its children.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"
#include "platform/ui/windows.h"

class ComputedStyle;
class NativeControlBase;

// The background brush and the colours of a control window, from the node's
// computed style. Colours are in the device's order (red in the low byte).
class ControlColours {
 public:
  virtual ~ControlColours();
  // Takes text and background colour and the font of the style, and hands
  // the font to the window.
  void Apply(HWND window, const ComputedStyle& style);
  // Sets the colours into the device context; the brush, null when the
  // style gives no background colour (the request then takes the default).
  HBRUSH GetColours(HDC dc) const;
  std::uint32_t GetTextColour() const { return m_textColour; }

 private:
  HBRUSH m_brush = nullptr;
  std::uint32_t m_backgroundColour = 0;
  std::uint32_t m_textColour = 0;
  HWND m_window = nullptr;  // the window last given the font, and that font
  HFONT m_font = nullptr;
};

// The text a window shows.
WideString ReadWindowText(HWND window);

// Ids of control windows: one counter for the program; the first window
// gets 501.
int NextControlId();

class ControlWindow : public ControlColours {
 public:
  explicit ControlWindow(NativeControlBase& control) : m_control(control) {}
  // Hides and destroys the window.
  ~ControlWindow() override;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  // Creates the window as a child of `parent` at (0, 0), takes over its
  // messages and gives it the next control id. False when it could not be made.
  bool Create(LPCWSTR systemClass, LPCWSTR text, DWORD style, DWORD exStyle, HWND parent);
  HWND Handle() const { return m_window; }

 protected:
  // Every message of the window; the default hands it to the system class.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // Posts the message to the host window (the parent).
  void PostToHost(UINT message, WPARAM wParam, LPARAM lParam) const;
  // Answers a reflected colour request with the brush, or the default.
  LRESULT AnswerColour(UINT message, WPARAM wParam, LPARAM lParam);

  NativeControlBase& m_control;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  WNDPROC m_systemProcedure = nullptr;
};
