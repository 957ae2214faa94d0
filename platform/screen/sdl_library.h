// SDL2, opened the first time a window is wanted. A headless run (scripted
// runs, tests, benches) thus never loads it nor the forty-odd libraries it
// brings (X11, Wayland, the sound servers), which were most of the dynamic
// loader's work at every start.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace platform {

#define MARLIX_SDL_FUNCTIONS(X)                                                                        \
  X(CreateRenderer) X(CreateTexture) X(CreateWindow) X(DestroyRenderer) X(DestroyTexture)              \
  X(DestroyWindow) X(GetCurrentVideoDriver) X(GetError) X(InitSubSystem) X(LockTexture) X(PollEvent)  \
  X(QuitSubSystem) X(RenderClear) X(RenderCopy) X(RenderPresent) X(RenderReadPixels) X(SetHint)        \
  X(StartTextInput) X(UnlockTexture)

// The SDL functions the screen calls, by their names without the SDL_ prefix.
struct SdlLibrary {
#define MARLIX_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;
  MARLIX_SDL_FUNCTIONS(MARLIX_SDL_MEMBER)
#undef MARLIX_SDL_MEMBER
};

// The library, loaded once for the process; null (with `error`) when it or
// one of its functions is missing.
const SdlLibrary* LoadSdl(std::string* error);

}  // namespace platform
