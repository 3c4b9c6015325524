// AlsaQuiet: an error handler for libasound, installed through the dynamic loader so that the
// build needs no ALSA headers and a machine without ALSA is not affected.
#include "engine/backend/sdl/AlsaQuiet.h"

#include "engine/core/Log.h"

#if defined(__linux__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#endif

namespace engine {

#if defined(__linux__)
namespace {

extern "C" void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Info("audio: ALSA {}:{} ({}): {}", file ? file : "?", line, function ? function : "?", text);
}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

}  // namespace

void RouteAlsaMessagesToTheLog() {
  static bool done = false;
  if (done) return;
  done = true;
  // Kept loaded for the rest of the run: SDL's own load of the library then finds this copy,
  // with the handler in place.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaToLog);
}
#else
void RouteAlsaMessagesToTheLog() {}
#endif

}  // namespace engine
