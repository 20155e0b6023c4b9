// Preloaded into a program under measurement: when its first SDL_RenderPresent has returned, the
// CLOCK_MONOTONIC time in nanoseconds goes as one line to descriptor $VARNOK52_PROBE_FD.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" void SDL_RenderPresent(void* renderer) {
  using Present = void (*)(void*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static bool reported = false;
  real(renderer);
  if (reported) return;
  reported = true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (const char* fd = std::getenv("VARNOK52_PROBE_FD")) {
    dprintf(std::atoi(fd), "%lld\n",
            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  }
}
