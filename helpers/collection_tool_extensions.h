// Collection helpers of the global namespace. A source is passed by pointer so
// that a missing one exists: KFilter and KFirst give an empty result for it,
// KFirstOrDefault the default value, every other operation throws
// ArgumentNullException. Each call that returns a collection makes a new one.
//
//   auto odd = CollectionToolExtensions::KFilter(&list, [](int v) { return v % 2 != 0; });
//   CollectionToolExtensions::Shuffle(&list);
//
// Shuffle draws from one process-wide generator seeded once. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "helpers/convert.h"
#include "helpers/internal/arguments.h"
#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"

template <class T>
using KFilterAction = std::function<bool(const T&)>;
template <class K, class V>
using KFilterAction2 = std::function<bool(const K&, const V&)>;

class CollectionToolExtensions {
public:
    template <class T, class F>
    static std::vector<T> KFilter(const std::vector<T>* source, const F& testAction) {
        std::vector<T> out;
        if (!source) return out;
        for (const auto& item : *source) {
            NeedCallback(testAction, "testAction");
            if (testAction(item)) out.push_back(item);
        }
        return out;
    }
    template <class K, class V, class F>
    static Corvane::Platform::OrderedDict<K, V> KFilter(const Corvane::Platform::OrderedDict<K, V>* source,
                                                        const F& testAction) {
        Corvane::Platform::OrderedDict<K, V> out;
        if (!source) return out;
        for (const auto& [k, v] : *source) {
            NeedCallback(testAction, "testAction");
            if (testAction(k, v)) out.Add(k, v);
        }
        return out;
    }

    template <class T>
    static bool KContains(const std::vector<T>* source, const T& value) {
        return std::find(Need(source).begin(), Need(source).end(), value) != Need(source).end();
    }

    template <class T>
    static std::vector<T> KFirst(const std::vector<T>* source, int num) {
        if (!source || num <= 0) return {};
        auto n = std::min(source->size(), static_cast<std::size_t>(num));
        return std::vector<T>(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(n));
    }
    template <class T>
    static T KFirstOrDefault(const std::vector<T>* source) {
        return source && !source->empty() ? source->front() : T{};
    }
    template <class T>
    static T KLastOrDefault(const std::vector<T>* source) {
        return !Need(source).empty() ? source->back() : T{};
    }
    template <class T>
    static std::vector<T> KLast(const std::vector<T>* source, int num) {
        const auto& s = Need(source);
        std::size_t skip = num <= 0 ? s.size() : s.size() > static_cast<std::size_t>(num) ? s.size() - static_cast<std::size_t>(num) : 0;
        return std::vector<T>(s.begin() + static_cast<std::ptrdiff_t>(skip), s.end());
    }

    // A separator is written only once the text built so far is not empty.
    template <class T>
    static std::string KJoin(const std::vector<T>* source, const std::string& sp) {
        std::string out;
        for (const auto& item : Need(source)) {
            if (!out.empty()) out += sp;
            if constexpr (std::is_same_v<T, std::string>) out += item;
            else out += Corvane::Convert::ToString(Corvane::Platform::Value(item));
        }
        return out;
    }

    template <class T>
    static std::vector<T> KToArray(const std::vector<T>* source) {
        return Need(source);
    }
    template <class T>
    static std::vector<T> KToList(const std::vector<T>* source) {
        return Need(source);
    }

    // Items of first then second, each kept only when no item already taken
    // equals it by comparer(existing, item).
    template <class T, class Eq>
    static std::vector<T> KUnion(const std::vector<T>* first, const std::vector<T>* second, const Eq& comparer) {
        const auto& a = Need(first);
        const auto& b = Need(second);
        std::vector<T> out;
        auto add = [&](const T& item) {
            for (const auto& existing : out) {
                NeedCallback(comparer, "comparer");
                if (comparer(existing, item)) return;
            }
            out.push_back(item);
        };
        for (const auto& item : a) add(item);
        for (const auto& item : b) add(item);
        return out;
    }

    template <class T>
    static void AddRange(std::vector<T>* self, const std::vector<T>* items) {
        auto& s = Need(self);
        const auto& add = Need(items);
        s.insert(s.end(), add.begin(), add.end());
    }

    // For n from the count down to 2: swap item n - 1 with a random one of 0..n-1.
    template <class T>
    static void Shuffle(std::vector<T>* list) {
        auto& l = Need(list);
        for (std::size_t n = l.size(); n >= 2; --n) {
            std::size_t k = RandomBelow(n);
            std::swap(l[n - 1], l[k]);
        }
    }

    // Uniform in [0, n) from the shared generator.
    static std::size_t RandomBelow(std::size_t n);

private:
    template <class C>
    static C& Need(C* c) {
        return Corvane::HelpersInternal::Require(c, "source");
    }
    template <class F>
    static void NeedCallback(const F& f, const char* name) {
        Corvane::HelpersInternal::RequireCallback(f, name);
    }
};
