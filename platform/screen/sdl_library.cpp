#include "platform/screen/sdl_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

struct Loaded {
  SdlLibrary functions;
  std::string problem;  // empty when every function was found
};

Loaded Load() {
  Loaded loaded;
  // Kept open for the rest of the process: SDL's threads and exit handlers
  // may still run its code after the screen is gone.
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    loaded.problem = std::string("SDL2 cannot be loaded: ") + (why ? why : "libSDL2-2.0.so.0 not found");
    return loaded;
  }
#define MARLIX_SDL_LOAD(name)                                                                      \
  loaded.functions.name = reinterpret_cast<decltype(&SDL_##name)>(dlsym(handle, "SDL_" #name));  \
  if (!loaded.functions.name && loaded.problem.empty()) loaded.problem = "SDL2 lacks SDL_" #name;
  MARLIX_SDL_FUNCTIONS(MARLIX_SDL_LOAD)
#undef MARLIX_SDL_LOAD
  return loaded;
}

}  // namespace

const SdlLibrary* LoadSdl(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.problem.empty()) {
    if (error) *error = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}

}  // namespace platform
