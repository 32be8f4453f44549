// Sequence and dictionary helpers. Dictionaries are OrderedDict, whose order
// is the one callers see.
//
//   IEnumerableExtension::ForEach(list, [](int i, const Item& item) { ... });
//   auto all = IEnumerableExtension::Merge(a, {b, c});   // a new dictionary; a is left as it is
//
// A missing action throws ArgumentNullException before anything runs; Merge
// throws ArgumentException("An item with the same key has already been added. Key: <key>")
// for a key with two different values. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helpers/convert.h"
#include "helpers/internal/arguments.h"
#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"

namespace Corvane {

class IEnumerableExtension {
public:
    template <class K, class V>
    static void AddRange(Platform::OrderedDict<K, V>& dict, const Platform::OrderedDict<K, V>& addInDict,
                         bool isOverride = false) {
        for (const auto& [k, v] : addInDict) {
            if (!dict.ContainsKey(k)) dict.Add(k, v);
            else if (isOverride) dict.Set(k, v);
        }
    }

    // Items in order; the sequence itself is returned.
    template <class Seq, class F>
    static Seq& ForEach(Seq& selfArray, const F& action) {
        NeedAction(action);
        if constexpr (std::is_invocable_v<const F&, int, decltype(*std::begin(selfArray))>) {
            // (index, item): the count is read again after every call.
            for (int i = 0; i < static_cast<int>(std::size(selfArray)); ++i) action(i, selfArray[static_cast<std::size_t>(i)]);
        } else {
            for (auto& item : selfArray) action(item);
        }
        return selfArray;
    }
    template <class K, class V, class F>
    static void ForEach(Platform::OrderedDict<K, V>& dict, const F& action) {
        NeedAction(action);
        for (auto& [k, v] : dict) action(k, v);
    }

    // From the last item to the first; the action takes (item) or (item, index).
    template <class T, class F>
    static std::vector<T>& ForEachReverse(std::vector<T>& selfList, const F& action) {
        NeedAction(action);
        for (int i = static_cast<int>(selfList.size()) - 1; i >= 0; --i) {
            if constexpr (std::is_invocable_v<const F&, T&, int>) action(selfList[static_cast<std::size_t>(i)], i);
            else action(selfList[static_cast<std::size_t>(i)]);
        }
        return selfList;
    }

    template <class K, class V>
    static Platform::OrderedDict<K, V> Merge(const Platform::OrderedDict<K, V>& dictionary,
                                             const std::vector<Platform::OrderedDict<K, V>>& dictionaries) {
        Platform::OrderedDict<K, V> result = dictionary;
        for (const auto& next : dictionaries) {
            Platform::OrderedDict<K, V> step = result;
            for (const auto& [k, v] : next) {
                if (const V* have = step.Find(k)) {
                    if (*have == v) continue;
                    throw Platform::ArgumentException(
                        "An item with the same key has already been added. Key: " + Convert::ToString(Platform::Value(k)),
                        "key");
                }
                step.Add(k, v);
            }
            result = std::move(step);
        }
        return result;
    }

private:
    template <class F>
    static void NeedAction(const F& action) {
        HelpersInternal::RequireCallback(action, "action");
    }
};

}  // namespace Corvane
