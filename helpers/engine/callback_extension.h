// Callback helpers and weighted random choice.
//
//   bool called = CallbackExtension::InvokeGracefully(onDone);           // false when empty
//   int i = CallbackExtension::GetRandomWithPower({3, 1});                 // 0 three times in four
//   std::string s = CallbackExtension::GetRandomWithPower(OrderedDict<std::string, int>{...});
//
// Draws come from the engine's integer random range (Random::Range, which a
// test may script). Main thread only (the random range is).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"
#include "platform/random/random.h"

class CallbackExtension {
public:
    // Calls the callback when it is set; answers whether it was.
    template <class... A>
    static bool InvokeGracefully(const std::function<void(A...)>& selfAction, A... args) {
        if (!selfAction) return false;
        selfAction(args...);
        return true;
    }

    // A uniformly drawn item. Throws ArgumentException("The list is empty.", "list").
    template <class T>
    static T GetRandomItem(const std::vector<T>& list) {
        if (list.empty()) throw Corvane::Platform::ArgumentException("The list is empty.", "list");
        auto i = Corvane::Platform::Random::Range(0, static_cast<std::int32_t>(list.size()));
        return list[static_cast<std::size_t>(i)];
    }

    // Runs the operations on a few callbacks and lists.
    static void Example();

    // The index of an item drawn with probability weight / total; -1 when
    // nothing can be drawn (no weights, or none positive). Weights are summed
    // in 64 bits.
    static int GetRandomWithPower(const std::vector<int>& powers);

    // A key drawn by its weight, in the dictionary's order. Throws
    // ArgumentException("No item can be chosen: the dictionary is empty or no weight is positive.", "powersDict").
    template <class T, class H, class E>
    static T GetRandomWithPower(const Corvane::Platform::OrderedDict<T, int, H, E>& powersDict) {
        std::vector<T> keys;
        std::vector<int> weights;
        for (auto& [k, v] : powersDict) {
            keys.push_back(k);
            weights.push_back(v);
        }
        int i = GetRandomWithPower(weights);
        if (i < 0)
            throw Corvane::Platform::ArgumentException(
                "No item can be chosen: the dictionary is empty or no weight is positive.", "powersDict");
        return keys[static_cast<std::size_t>(i)];
    }
};
