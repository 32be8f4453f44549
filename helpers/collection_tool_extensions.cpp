#include "helpers/collection_tool_extensions.h"

#include <random>

std::size_t CollectionToolExtensions::RandomBelow(std::size_t n) {
    // One generator for the process: a fresh time-seeded one per call repeated
    // the same permutation within one clock tick.
    static std::mt19937_64 generator{std::random_device{}()};
    return static_cast<std::size_t>(std::uniform_int_distribution<std::uint64_t>(0, n - 1)(generator));
}
