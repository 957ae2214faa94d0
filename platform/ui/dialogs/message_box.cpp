// MessageBoxW: a modal dialog without controls that draws its icon, text
// and answers itself and takes the handset's keys and taps; its soft-key
// bar holds its first two answers.
#include <algorithm>

#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialog_state.h"
#include "platform/ui/shellbar/menu_bar.h"

namespace platform {
namespace {

// Shows a message box as a modal dialog built from a template without controls, and returns the id
// of the chosen answer. MessageBoxW picks a row of the button table and keeps the box's state on
// its own stack. WM_INITDIALOG stores a pointer to that state in DWLP_USER, and Layout must run
// then because painting, hit testing and scrolling all read the rectangles it computes. Keys, taps
// and soft-key commands each lead to EndDialog, whose value RunModalDialog hands back.
struct Answer {
  int id;
  const char16_t* label;
};

// One row per MB_ button set. Only the first `count` entries of `answers` are filled; the rest
// have id 0 and a null label, so every loop has to stop at `count`.
struct ButtonSet {
  UINT type;
  int count;
  Answer answers[3];
  int cancel;  // the answer of Back; 0: Back does nothing
};

// The order of answers matters: it is the order on screen, the index that MB_DEFBUTTONn selects,
// and the first two become the soft keys.
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, 1, {{IDOK, u"OK"}}, IDOK},
    {MB_OKCANCEL, 2, {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, 3, {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}}, 0},
    {MB_YESNOCANCEL, 3, {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
    {MB_YESNO, 2, {{IDYES, u"Yes"}, {IDNO, u"No"}}, IDNO},
    {MB_RETRYCANCEL, 2, {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}}, IDCANCEL},
};

constexpr int kMargin = 8;
constexpr int kIconSize = 24;
constexpr int kAnswerHeight = 24;
constexpr int kAnswerGap = 6;

// State of one open box. It lives in MessageBoxW's frame, which outlasts the dialog because the
// modal loop runs inside that call.
struct MessageBoxData {
  WideString text;
  UINT icon = 0;
  const ButtonSet* set = nullptr;
  int highlighted = 0;
  int pressed = -1;  // the answer a tap went down on
  int textHeight = 0;  // the whole text; more than textRect holds scrolls with Up and Down
  int scroll = 0;
  int lineHeight = 1;
  RECT textRect{};
  RECT iconRect{};
  RECT answerRects[3]{};
};

// Null until WM_INITDIALOG has filled the slot.
MessageBoxData* DataOf(HWND dialog) { return reinterpret_cast<MessageBoxData*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Shared by measuring and painting, so that lines break at the same places in both. DT_NOPREFIX
// keeps an '&' in the text as a plain character.
UINT TextFormat() { return DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS; }

// Sizes the box to its text within the work area and places its parts.
void Layout(HWND dialog, MessageBoxData& data) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The box leaves 8 pixels free on either side: a work area 240 wide gives a width of 224. The
  // lower limit of 32 keeps the width positive on a tiny work area.
  const int width = std::max<int>(work.right - work.left - 2 * kMargin, 4 * kMargin);
  const int textLeft = kMargin + (data.icon ? kIconSize + kMargin : 0);
  // The left and right edges fix the wrapping width; DT_CALCRECT then moves the bottom down to the
  // height of the wrapped text.
  RECT measured{textLeft, kMargin, width - kMargin, kMargin};
  HDC dc = GetDC(dialog);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  DrawTextW(dc, data.text.c_str(), int(data.text.size()), &measured, TextFormat() | DT_CALCRECT);
  RECT line{0, 0, width, 0};
  DrawTextW(dc, u"X", 1, &line, DT_SINGLELINE | DT_CALCRECT);
  // At least 1, since a step of 0 would leave Scroll unable to move.
  data.lineHeight = std::max<int>(1, line.bottom - line.top);
  SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);

  // A text shorter than the icon still gets the icon's height.
  const int bodyHeight = std::max<int>(measured.bottom - measured.top, data.icon ? kIconSize : 0);
  const int maxBody = (work.bottom - work.top) - 3 * kMargin - kAnswerHeight;
  // The body gives way when the text is too tall, so the answers stay inside the work area; the
  // part that is cut off is reached by scrolling.
  const int body = std::min(bodyHeight, std::max(maxBody, 0));
  data.textHeight = measured.bottom - measured.top;
  // For example, a 16-pixel text beside an icon has a body of 24, so the height is 8 + 24 + 8 + 24
  // + 8 = 72 and the answers span 40 to 64.
  const int height = kMargin + body + kMargin + kAnswerHeight + kMargin;
  data.textRect = RECT{textLeft, kMargin, width - kMargin, kMargin + body};
  data.iconRect = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};

  const int count = data.set->count;
  // With a width of 224 and three answers this is (224 - 16 - 12) / 3 = 65, placing them at 8, 79
  // and 150. The division rounds down, so a pixel or two may stay free on the right.
  const int answerWidth = (width - 2 * kMargin - (count - 1) * kAnswerGap) / count;
  for (int i = 0; i < count; ++i) {
    const int left = kMargin + i * (answerWidth + kAnswerGap);
    data.answerRects[i] = RECT{left, height - kMargin - kAnswerHeight, left + answerWidth, height - kMargin};
  }
  const int x = work.left + ((work.right - work.left) - width) / 2;
  const int y = work.top + ((work.bottom - work.top) - height) / 2;
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawGlyph(HDC dc, const RECT& rect, const char16_t* glyph, COLORREF colour) {
  RECT box = rect;
  SetTextColor(dc, colour);
  DrawTextW(dc, glyph, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The four icons: stop (red disc, white cross), question and information
// (blue disc, white sign), exclamation (yellow triangle, black mark).
void DrawIcon(HDC dc, const RECT& r, UINT icon) {
  const bool warning = icon == MB_ICONEXCLAMATION;
  const COLORREF fill = icon == MB_ICONHAND ? RGB(200, 0, 0) : warning ? RGB(240, 200, 0) : RGB(0, 70, 200);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, warning ? RGB(0, 0, 0) : fill);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  if (warning) {
    const POINT corners[] = {{(r.left + r.right) / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    Polygon(dc, corners, 3);
    // Starts 6 pixels lower, as the triangle is too narrow for the mark near its tip.
    DrawGlyph(dc, RECT{r.left, r.top + 6, r.right, r.bottom}, u"!", RGB(0, 0, 0));
  } else {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    if (icon == MB_ICONHAND) {
      HPEN cross = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
      HGDIOBJ previous = SelectObject(dc, cross);
      MoveToEx(dc, r.left + 7, r.top + 7, nullptr);
      LineTo(dc, r.right - 7, r.bottom - 7);
      MoveToEx(dc, r.right - 7, r.top + 7, nullptr);
      LineTo(dc, r.left + 7, r.bottom - 7);
      SelectObject(dc, previous);
      DeleteObject(cross);
    } else {
      DrawGlyph(dc, r, icon == MB_ICONQUESTION ? u"?" : u"i", RGB(255, 255, 255));
    }
  }
  // The old pen and brush go back first, because a GDI object must not be deleted while it is
  // selected into a device context.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Paint(HWND dialog, const MessageBoxData& data) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  if (data.icon) DrawIcon(dc, data.iconRect, data.icon);
  for (int i = 0; i < data.set->count; ++i) {
    RECT answer = data.answerRects[i];
    const bool highlighted = i == data.highlighted;
    FillRect(dc, &answer, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FrameRect(dc, &answer, GetSysColorBrush(COLOR_WINDOWFRAME));
    SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, data.set->answers[i].label, -1, &answer, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Last, as the text is clipped to its place.
  const RECT& place = data.textRect;
  IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // The rectangle has the full text height and starts `scroll` pixels above its place, so scrolled
  // lines fall outside the clip region. DT_NOCLIP leaves the clipping to that region.
  RECT text{place.left, place.top - data.scroll, place.right, place.top - data.scroll + data.textHeight};
  DrawTextW(dc, data.text.c_str(), int(data.text.size()), &text, TextFormat() | DT_NOCLIP);
  SelectObject(dc, oldFont);
  EndPaint(dialog, &paint);
}

// Index of the answer under the point, or -1 in the gaps and everywhere else.
int AnswerAt(const MessageBoxData& data, LPARAM where) {
  const POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  for (int i = 0; i < data.set->count; ++i)
    if (PtInRect(&data.answerRects[i], point)) return i;
  return -1;
}

// Clamps the index, so callers may pass one step beyond either end; the highlight stops there and
// does not wrap.
void Highlight(HWND dialog, MessageBoxData& data, int index) {
  data.highlighted = std::clamp(index, 0, data.set->count - 1);
  InvalidateRect(dialog, nullptr, TRUE);
}

// Scrolls a text that does not fit; false when it is already at that end.
bool Scroll(HWND dialog, MessageBoxData& data, int lines) {
  // The furthest useful offset. A 200-pixel text in a 150-pixel place hides 50, so with 16-pixel
  // lines Down goes to 16, 32, 48 and 50. A text that fits hides 0 and never scrolls.
  const int hidden = std::max(0, data.textHeight - (data.textRect.bottom - data.textRect.top));
  const int scroll = std::clamp(data.scroll + lines * data.lineHeight, 0, hidden);
  if (scroll == data.scroll) return false;
  data.scroll = scroll;
  InvalidateRect(dialog, &data.textRect, TRUE);
  return true;
}

// The box's own soft keys: its first answer on the left, its second on the
// right (a blank key when it has only one).
void AddSoftKeys(HWND dialog, const MessageBoxData& data) {
  const ButtonSet& set = *data.set;
  const SoftKey second = set.count > 1 ? SoftKey{set.answers[1].id, set.answers[1].label} : SoftKey{};
  CreateLabelledBar(dialog, {{set.answers[0].id, set.answers[0].label}, second});
}

// Handles every key of the box, as the dialog procedure claims them all. Keys not listed are
// swallowed.
void HandleKey(HWND dialog, MessageBoxData& data, UINT key) {
  const ButtonSet& set = *data.set;
  switch (key) {
    case VK_RETURN:
      EndDialog(dialog, set.answers[data.highlighted].id);
      break;
    case VK_ESCAPE:
      if (set.cancel) EndDialog(dialog, set.cancel);
      break;
    // The text above the answers: Down reads on to its end and then goes
    // through the answers, Up comes back through them and then up the text.
    case VK_UP:
      if (data.highlighted > 0) Highlight(dialog, data, data.highlighted - 1);
      else Scroll(dialog, data, -1);
      break;
    case VK_DOWN:
      // Scroll's false result passes the key on to the answers, at once when the text fits.
      if (!Scroll(dialog, data, 1)) Highlight(dialog, data, data.highlighted + 1);
      break;
    case VK_LEFT:
      Highlight(dialog, data, data.highlighted - 1);
      break;
    case VK_RIGHT:
      Highlight(dialog, data, data.highlighted + 1);
      break;
    default:
      break;
  }
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& data = *reinterpret_cast<MessageBoxData*>(lParam);
    Layout(dialog, data);
    AddSoftKeys(dialog, data);
    return TRUE;
  }
  MessageBoxData* data = DataOf(dialog);
  // Messages sent while the window is being created arrive before WM_INITDIALOG and get the
  // default handling.
  if (!data) return FALSE;
  switch (message) {
    case WM_GETDLGCODE:
      // Every key is the box's own: the dialog manager's meanings differ.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, DLGC_WANTALLKEYS);
      return TRUE;
    case WM_KEYDOWN:
      HandleKey(dialog, *data, UINT(wParam));
      return TRUE;
    case WM_LBUTTONDOWN:
      data->pressed = AnswerAt(*data, lParam);
      if (data->pressed >= 0) Highlight(dialog, *data, data->pressed);
      return TRUE;
    case WM_LBUTTONUP: {
      const int at = AnswerAt(*data, lParam);
      // A tap counts only when it goes down and comes up on the same answer; sliding off cancels
      // it but leaves the highlight moved.
      if (at >= 0 && at == data->pressed) EndDialog(dialog, data->set->answers[at].id);
      data->pressed = -1;
      return TRUE;
    }
    case WM_COMMAND: {
      // WM_CLOSE arrives as IDCANCEL; the soft keys send their answers.
      const int id = LOWORD(wParam);
      const Answer* end = data->set->answers + data->set->count;
      // Only ids in the set are accepted. IDCANCEL without a Cancel answer becomes the set's
      // cancelling one, such as IDNO for MB_YESNO, and is ignored for MB_ABORTRETRYIGNORE.
      if (std::find_if(data->set->answers, end, [&](const Answer& a) { return a.id == id; }) != end) {
        EndDialog(dialog, id);
      } else if (id == IDCANCEL && data->set->cancel) {
        EndDialog(dialog, data->set->cancel);
      }
      return TRUE;
    }
    case WM_PAINT:
      Paint(dialog, *data);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace platform

using namespace platform;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const ButtonSet* set = nullptr;
  for (const ButtonSet& row : kButtonSets)
    if (row.type == (type & MB_TYPEMASK)) set = &row;
  const UINT icon = type & MB_ICONMASK;
  // An unknown button set, an icon value beyond the four kinds or a dead owner fails before any
  // window is made; the owner's error takes precedence.
  if (!set || icon > MB_ICONASTERISK || (owner && !IsWindow(owner))) {
    SetLastError(owner && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  MessageBoxData data;
  data.text = text ? text : u"";
  data.icon = icon;
  data.set = set;
  // MB_DEFBUTTON3 is 0x200, giving index 2; in a set of two answers it is limited to 1, the last
  // one.
  data.highlighted = std::min<int>(int((type & MB_DEFMASK) >> 8), set->count - 1);

  DialogTemplate box;
  box.caption = caption ? caption : u"Error";
  box.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.exStyle = WS_EX_TOPMOST;
  // A provisional size, which Layout replaces during WM_INITDIALOG.
  box.size = SIZE{240, 100};
  std::string error;
  HWND dialog = CreateDialogFromTemplate(nullptr, box, owner, MessageBoxProc, reinterpret_cast<LPARAM>(&data), true,
                                         error);
  if (!dialog) return 0;
  if (icon) MessageBeep(icon);
  return int(RunModalDialog(dialog, owner));
}
