// Hash table whose enumeration order is the slot order of insertion: a removed
// slot is reused by the next insertion (most recently freed first), so the
// order seen by callers matches the tables the interface was designed on.
//
//   OrderedDict<std::string, int> d;  d.Add("a", 1);  d.Remove("a");
//   for (auto& [k, v] : d) ...
//
// Not thread-safe.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/errors.h"

namespace Corvane::Platform {

// Entries live in m_slots, m_index maps each key to its slot number, and m_free is a stack of the
// empty slots. Every change must keep the three in step: a slot is either filled and indexed or
// empty and listed in m_free.
template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedDict {
public:
    using Entry = std::pair<const K, V>;

    // Holds a slot number instead of an element address, so it can still step on after its current
    // entry is removed or the slot vector reallocates.
    class iterator {
    public:
        using value_type = Entry;
        using reference = Entry&;
        using pointer = Entry*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        iterator() = default;
        iterator(std::vector<std::optional<Entry>>* slots, std::size_t i) : m_slots(slots), m_i(i) { Skip(); }
        reference operator*() const { return *(*m_slots)[m_i]; }
        pointer operator->() const { return &*(*m_slots)[m_i]; }
        iterator& operator++() {
            ++m_i;
            Skip();
            return *this;
        }
        iterator operator++(int) {
            auto t = *this;
            ++*this;
            return t;
        }
        // Only slot numbers are compared, so both iterators must come from the same table.
        bool operator==(const iterator& o) const { return m_i == o.m_i; }

    private:
        // Stops at the vector's size, which is what end() holds. With slots {a, empty}, stepping
        // past a goes to 1, skips the empty slot and lands on 2, equal to end().
        void Skip() {
            while (m_slots && m_i < m_slots->size() && !(*m_slots)[m_i]) ++m_i;
        }
        std::vector<std::optional<Entry>>* m_slots = nullptr;
        std::size_t m_i = 0;
    };

    // Counts the index because m_slots also includes empty slots.
    std::size_t Count() const noexcept { return m_index.size(); }
    bool Empty() const noexcept { return m_index.empty(); }

    bool ContainsKey(const K& key) const { return m_index.find(key) != m_index.end(); }

    // The pointer leads into m_slots: an insertion that appends a slot may move the storage, and
    // removing the key destroys the value.
    V* Find(const K& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second]->second;
    }
    const V* Find(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second]->second;
    }
    // On a miss, out keeps its previous value.
    bool TryGetValue(const K& key, V& out) const {
        if (const V* v = Find(key)) {
            out = *v;
            return true;
        }
        return false;
    }
    V& At(const K& key) {
        if (V* v = Find(key)) return *v;
        throw KeyNotFoundException();
    }

    // Throws ArgumentException when the key is present.
    void Add(const K& key, V value) {
        if (ContainsKey(key)) throw ArgumentException("An item with the same key has already been added.");
        Insert(key, std::move(value));
    }
    // Adds when absent; returns false (and changes nothing) when present.
    bool TryAdd(const K& key, V value) {
        if (ContainsKey(key)) return false;
        Insert(key, std::move(value));
        return true;
    }
    // Sets or adds.
    void Set(const K& key, V value) {
        // Assigning in place keeps the entry's slot, and so its position in the enumeration.
        if (V* v = Find(key)) {
            *v = std::move(value);
            return;
        }
        Insert(key, std::move(value));
    }
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        // A missing key is added with V{}, so even a read through this operator can change the
        // table.
        return Insert(key, V{});
    }

    bool Remove(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        // Copied out first, because erasing the index entry invalidates it.
        std::size_t slot = it->second;
        m_index.erase(it);
        m_slots[slot].reset();
        // Slots are emptied, not erased, so other slot numbers stay valid. After adding a, b, c
        // and removing a, then b, the next key d takes slot 1 and e takes slot 0, giving the order
        // e, d, c.
        m_free.push_back(slot);
        return true;
    }

    void Clear() {
        m_index.clear();
        m_slots.clear();
        // Leftover slot numbers would point past the end of the emptied m_slots.
        m_free.clear();
    }

    iterator begin() { return iterator(&m_slots, 0); }
    iterator end() { return iterator(&m_slots, m_slots.size()); }
    iterator begin() const { return iterator(const_cast<std::vector<std::optional<Entry>>*>(&m_slots), 0); }
    iterator end() const {
        return iterator(const_cast<std::vector<std::optional<Entry>>*>(&m_slots), m_slots.size());
    }

    // Keys() and Values() both walk the slots, so their results match index by index if the table
    // does not change in between.
    std::vector<K> Keys() const {
        std::vector<K> out;
        for (auto& s : m_slots)
            if (s) out.push_back(s->first);
        return out;
    }
    std::vector<V> Values() const {
        std::vector<V> out;
        for (auto& s : m_slots)
            if (s) out.push_back(s->second);
        return out;
    }

private:
    // The key must be absent, which callers check first; a duplicate would fill a second slot that
    // the index does not point to.
    V& Insert(const K& key, V value) {
        std::size_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
            m_slots[slot].emplace(key, std::move(value));
        } else {
            slot = m_slots.size();
            m_slots.emplace_back(std::in_place, key, std::move(value));
        }
        m_index.emplace(key, slot);
        return m_slots[slot]->second;
    }

    std::vector<std::optional<Entry>> m_slots;
    std::unordered_map<K, std::size_t, Hash, Eq> m_index;
    std::vector<std::size_t> m_free;
};

}  // namespace Corvane::Platform
