// The skipped-characters notice against the number of distinct characters without a glyph: the
// time per character must stay flat (linear in all), from 10,000 to 1,000,000 of them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "tools/picture/text_picture.h"

namespace {

// `count` distinct code points from U+0100 on, none with a glyph, surrogates left out, as UTF-8.
std::string DistinctCharacters(std::int64_t count) {
  std::string text;
  std::uint32_t point = 0x100;
  for (std::int64_t i = 0; i < count; ++i, ++point) {
    if (point == 0xD800) point = 0xE000;
    if (point < 0x800) {
      text += static_cast<char>(0xC0 | point >> 6);
    } else if (point < 0x10000) {
      text += static_cast<char>(0xE0 | point >> 12);
      text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | point >> 18);
      text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    }
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
  return text;
}

void BM_NoticeOfDistinctCharacters(benchmark::State& state) {
  const std::string text = DistinctCharacters(state.range(0));
  for (auto _ : state) {
    const auto missing = picture::CharactersWithoutGlyph(text);
    if (static_cast<std::int64_t>(missing.size()) != state.range(0)) {
      state.SkipWithError("not every character was named");
    }
    benchmark::DoNotOptimize(missing.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NoticeOfDistinctCharacters)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
