/*
 * Picks an index by laying the weights end to end from 0 to their total and finding the span that
 * holds one random number; a second routine calls the class's helpers on small inputs.
 */
#include "helpers/engine/callback_extension.h"

#include <cstdint>

int CallbackExtension::GetRandomWithPower(const std::vector<int>& powers) {
    std::int64_t total = 0;
    for (int w : powers) total += w;
    // An empty or non-positive total draws from nothing.
    // Totals within 32 bits draw as the engine's int range does.
    using Corvane::Platform::Random;
    std::int64_t r = total <= 0                ? 0
                     : total <= INT32_MAX      ? Random::Range(0, static_cast<std::int32_t>(total))
                                               : Random::Range(std::int64_t{0}, total);
    std::int64_t start = 0;
    // Weights {3, 1} give the spans [0, 3) and [3, 4), so a draw of 3 picks index 1. A zero weight
    // has an empty span.
    for (std::size_t i = 0; i < powers.size(); ++i) {
        if (start <= r && r < start + powers[i]) return static_cast<int>(i);
        start += powers[i];
    }
    return -1;
}

void CallbackExtension::Example() {
    int calls = 0;
    InvokeGracefully(std::function<void()>([&calls] { ++calls; }));
    InvokeGracefully(std::function<void(int)>([&calls](int n) { calls += n; }), 2);
    GetRandomItem(std::vector<int>{1, 2, 3});
    GetRandomWithPower({1, 2, 3});
}
