// The SDL2 screen: a window showing the frame scaled by an integer factor;
// the handset keys and the mouse as input.
#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/screen/opening_deadline.h"
#include "platform/screen/screen.h"
#include "platform/screen/sdl_library.h"
#include "platform/screen/virtual_keys.h"

namespace platform {
namespace {

// How long opening the window may take. A display a person looks at opens
// it in well under a second, one forwarded over a slow link in a few.
constexpr std::chrono::seconds kOpeningLimit{10};
// A start past that ends as one whose main window could not be made.
constexpr int kNoWindow = 1;

// The display the environment names, as the user named it (for the line
// that says it cannot be opened), and the SDL video drivers that show a
// window on it. Left to choose by itself, SDL goes on from a display it
// cannot open to drivers that show nothing (offscreen, dummy), and the
// program would run on in a window nobody can see or close. A driver the
// user names in SDL_VIDEODRIVER is theirs to choose.
struct NamedDisplay {
  std::string names;
  std::string drivers;
};

NamedDisplay DisplayOfEnvironment() {
  NamedDisplay display;
  const std::pair<const char*, const char*> kinds[] = {
      {"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}, {"SDL_VIDEODRIVER", nullptr}};
  for (const auto& [variable, driver] : kinds) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == 0) continue;
    display.names += (display.names.empty() ? "" : ", ") + std::string(variable) + "=" + value;
    if (driver != nullptr) display.drivers += (display.drivers.empty() ? "" : ",") + std::string(driver);
  }
  return display;
}

bool MapKey(SDL_Keycode key, UINT& vk) {
  switch (key) {
    case SDLK_UP: vk = VK_UP; return true;
    case SDLK_DOWN: vk = VK_DOWN; return true;
    case SDLK_LEFT: vk = VK_LEFT; return true;
    case SDLK_RIGHT: vk = VK_RIGHT; return true;
    case SDLK_RETURN: case SDLK_KP_ENTER: vk = VK_RETURN; return true;
    case SDLK_F1: vk = VK_TSOFT1; return true;
    case SDLK_F2: vk = VK_TSOFT2; return true;
    case SDLK_ESCAPE: case SDLK_BACKSPACE: vk = VK_TBACK; return true;
    case SDLK_ASTERISK: case SDLK_KP_MULTIPLY: vk = VK_TSTAR; return true;
    case SDLK_HASH: vk = VK_TPOUND; return true;
    case SDLK_PAGEUP: vk = VK_PRIOR; return true;
    case SDLK_PAGEDOWN: vk = VK_NEXT; return true;
    case SDLK_HOME: vk = VK_HOME; return true;
    case SDLK_END: vk = VK_END; return true;
    default: break;
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    vk = UINT('0' + (key - SDLK_0));
    return true;
  }
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    vk = UINT('1' + (key - SDLK_KP_1));
    return true;
  }
  if (key == SDLK_KP_0) {
    vk = UINT('0');
    return true;
  }
  return false;
}

// The character a handset key types (digits, star, pound), 0 for others.
char16_t TypedBy(UINT vk) {
  if (vk >= '0' && vk <= '9') return char16_t(vk);
  if (vk == VK_TSTAR) return u'*';
  if (vk == VK_TPOUND) return u'#';
  return 0;
}

// A key of the keyboard's main block pressed with Shift or AltGr types
// another character ('#' on Shift+3): that character comes as text, the
// key is not the handset's digit, star or pound key.
bool TypesAnotherCharacter(const SDL_Keysym& key) {
  const bool mainBlock = (key.sym >= SDLK_0 && key.sym <= SDLK_9) || key.sym == SDLK_ASTERISK || key.sym == SDLK_HASH;
  return mainBlock && (key.mod & (KMOD_SHIFT | KMOD_MODE)) != 0;
}

class SdlScreen : public Screen {
 public:
  ~SdlScreen() override {
    if (!sdl_) return;
    if (texture_) sdl_->DestroyTexture(texture_);
    if (renderer_) sdl_->DestroyRenderer(renderer_);
    if (window_) sdl_->DestroyWindow(window_);
    sdl_->QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const ScreenOptions& options, std::string* error) {
    size_ = options.landscape ? SIZE{320, 240} : SIZE{240, 320};
    scale_ = options.scale < 1 ? 1 : options.scale;
    display_ = DisplayOfEnvironment();
    if (display_.names.empty()) {
      if (error) *error = "the display cannot be opened: neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    sdl_ = LoadSdl(error);
    if (!sdl_) return false;
    // The user's SDL_VIDEODRIVER, where set, stands above this.
    if (!display_.drivers.empty()) sdl_->SetHint(SDL_HINT_VIDEODRIVER, display_.drivers.c_str());
    const OpeningDeadline deadline(kOpeningLimit,
                                   std::string(program_invocation_short_name) + ": " + CannotOpen() +
                                       "it did not answer within " + std::to_string(kOpeningLimit.count()) + " s",
                                   kNoWindow);
    if (sdl_->InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error);
    // The software renderer scales the bitmap into the window's own pixels,
    // which an X display takes through shared memory. Left to itself, SDL
    // backs those pixels with an OpenGL texture and loads the system's GL
    // driver for it: a fifth of a second more before the window shows (a
    // software driver under Xvfb), for nothing drawn faster. Other drivers
    // may have no pixels of their own and keep SDL's choice; the user's
    // SDL_FRAMEBUFFER_ACCELERATION still decides where it is set.
    const char* driver = sdl_->GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
      sdl_->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    window_ = sdl_->CreateWindow("Marlix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size_.cx * scale_,
                               size_.cy * scale_, 0);
    if (!window_) return Fail(error);
    renderer_ = sdl_->CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Fail(error);
    texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, size_.cx, size_.cy);
    if (!texture_) return Fail(error);
    sdl_->StartTextInput();
    return true;
  }

  SIZE Size() const override { return size_; }

  void Present(const Frame& frame) override {
    void* pixels = nullptr;
    int pitch = 0;
    if (sdl_->LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < size_.cy && y < frame.height; ++y)
      std::memcpy(static_cast<char*>(pixels) + std::ptrdiff_t(y) * pitch, frame.pixels + std::ptrdiff_t(y) * frame.stride,
                  std::size_t(std::min<int>(size_.cx, frame.width)) * 4);
    sdl_->UnlockTexture(texture_);
    sdl_->RenderClear(renderer_);
    sdl_->RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl_->RenderPresent(renderer_);
  }

  bool Capture(std::vector<std::uint32_t>& pixels, SIZE& size) override {
    // Reads what the window shows and takes one pixel of each scaled block.
    const int width = size_.cx * scale_, height = size_.cy * scale_;
    std::vector<std::uint32_t> shown(std::size_t(width) * std::size_t(height));
    if (sdl_->RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), width * 4) != 0) return false;
    pixels.assign(std::size_t(size_.cx) * std::size_t(size_.cy), 0);
    for (int y = 0; y < size_.cy; ++y)
      for (int x = 0; x < size_.cx; ++x)
        pixels[std::size_t(y * size_.cx + x)] = shown[std::size_t(y * scale_ * width + x * scale_)] & 0xFFFFFF;
    size = size_;
    return true;
  }

  bool PollInput(InputEvent& event) override {
    SDL_Event e;
    while (sdl_->PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          event.kind = InputEvent::Kind::Quit;
          return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          UINT vk = 0;
          if (!MapKey(e.key.keysym.sym, vk)) break;
          const bool down = e.type == SDL_KEYDOWN;
          if (TypedBy(vk) != 0) {
            // A release goes with the press that was handed on, whatever
            // the modifiers are by then.
            if (down ? TypesAnotherCharacter(e.key.keysym) : handedOn_.erase(e.key.keysym.sym) == 0) break;
            if (down) {
              handedOn_.insert(e.key.keysym.sym);
              keyText_ = TypedBy(vk);
            }
          }
          event.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
          event.virtualKey = vk;
          return true;
        }
        case SDL_TEXTINPUT: {
          // A handset key's own character came with its key press; every
          // other typed character comes as text.
          unsigned char c = static_cast<unsigned char>(e.text.text[0]);
          const char16_t keyText = std::exchange(keyText_, 0);
          if (c < 0x20 || c >= 0x80 || c == keyText) break;
          event.kind = InputEvent::Kind::Char;
          event.character = char16_t(c);
          return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
          event.x = e.button.x / scale_;
          event.y = e.button.y / scale_;
          return true;
        case SDL_MOUSEMOTION:
          event.kind = InputEvent::Kind::PointerMove;
          event.x = e.motion.x / scale_;
          event.y = e.motion.y / scale_;
          return true;
        default:
          break;
      }
    }
    return false;
  }

  // SDL has no wake-up we can wait on together with our queues: poll often.
  DWORD NextInputDelay() override { return 10; }

  void Idle(bool) override {}

 private:
  // The start of the line that says the display cannot be opened, and why.
  std::string CannotOpen() const { return "the display cannot be opened (" + display_.names + "): "; }
  bool Fail(std::string* error) const {
    if (error) *error = CannotOpen() + sdl_->GetError();
    return false;
  }

  const SdlLibrary* sdl_ = nullptr;
  NamedDisplay display_;
  SIZE size_{240, 320};
  int scale_ = 2;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Digit, star and pound keys whose press went on as a handset key.
  std::set<SDL_Keycode> handedOn_;
  // The character the last of them types, which SDL also sends as text.
  char16_t keyText_ = 0;
};

}  // namespace

std::unique_ptr<Screen> CreateSdlScreen(const ScreenOptions& options, std::string* error) {
  auto screen = std::make_unique<SdlScreen>();
  if (!screen->Open(options, error)) return nullptr;
  return screen;
}

}  // namespace platform
