// The floor the window display is measured against: SDL2 opens a 640x480 window, presents one
// frame and waits for a key, and nothing else. With --texture the frame also draws a 640x480
// streaming texture, the least any program showing a picture does.
#include <SDL.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  const bool drawTexture = argc > 1 && std::strcmp(argv[1], "--texture") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  {
    const std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0),
        SDL_DestroyWindow);
    if (!window) return 1;
    const std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer(
        SDL_CreateRenderer(window.get(), -1, 0), SDL_DestroyRenderer);
    if (!renderer) return 1;
    const std::unique_ptr<SDL_Texture, decltype(&SDL_DestroyTexture)> texture(
        drawTexture ? SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, 640, 480)
                    : nullptr,
        SDL_DestroyTexture);
    void* texels = nullptr;
    int pitch = 0;
    if (texture && SDL_LockTexture(texture.get(), nullptr, &texels, &pitch) == 0) {
      std::memset(texels, 0, static_cast<std::size_t>(pitch) * 480);
      SDL_UnlockTexture(texture.get());
    }
    SDL_RenderClear(renderer.get());
    if (texture) SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0 && event.type != SDL_KEYDOWN && event.type != SDL_QUIT) {
    }
  }
  SDL_Quit();
}
