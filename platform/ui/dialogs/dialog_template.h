// A dialog template read from its text (the format is described in
// dialogs.h): the dialog's caption, styles and size, and its controls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/ui/windows.h"

namespace platform {

// A position and size in template pixels.
struct TemplateBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DialogItemTemplate {
  WideString className;  // as CreateWindowExW takes it
  WideString text;
  int id = -1;
  DWORD style = 0;
  DWORD exStyle = 0;
  TemplateBox box;                      // for the 240x320 screen
  std::optional<TemplateBox> landscape;  // as written for a landscape screen
};

struct DialogTemplate {
  WideString caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  SIZE size{0, 0};
  std::optional<SIZE> landscape;
  int fontHeight = 0;  // 0: the system font
  std::vector<DialogItemTemplate> items;
};

// Reads a template. On failure answers false with
// "<source>:<line>: <reason>" in `error` and leaves `result` unchanged.
bool ParseDialogTemplate(std::string_view text, std::string_view source, DialogTemplate& result,
                         std::string& error);

}  // namespace platform
