// Hash table with open addressing and linear probing over a power-of-two
// array kept at most half full: no allocation per entry and one short probe
// run per lookup. Each slot keeps its key's hash, so growing rehashes nothing
// and a probe compares keys only on equal hashes. Removal shifts the rest of
// the run back (no tombstones). Enumeration is in slot order, which depends
// only on the hash and the order of changes.
//
//   ProbeTable<std::string_view, int> t;  t.Put("a", 1);  if (int* v = t.Find("a")) ...
//
// Not thread-safe. Pointers into the table are valid until its next change.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Corvane::Platform {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class ProbeTable {
public:
    static constexpr std::size_t kMinSlots = 16;

    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    template <class Q>
    V* Find(const Q& key) {
        return const_cast<V*>(std::as_const(*this).Find(key));
    }
    template <class Q>
    const V* Find(const Q& key) const {
        if (m_count == 0) return nullptr;
        const std::size_t hash = Hash{}(key);
        for (std::size_t i = hash & Mask(); m_slots[i].used; i = (i + 1) & Mask()) {
            const Slot& s = m_slots[i];
            if (s.hash == hash && Eq{}(s.key, key)) return &s.value;
        }
        return nullptr;
    }

    // Adds the entry, or replaces the value of an equal key; true when added.
    bool Put(K key, V value) {
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        const std::size_t hash = Hash{}(key);
        std::size_t i = hash & Mask();
        for (; m_slots[i].used; i = (i + 1) & Mask()) {
            Slot& s = m_slots[i];
            if (s.hash == hash && Eq{}(s.key, key)) {
                s.value = std::move(value);
                return false;
            }
        }
        m_slots[i] = Slot{hash, std::move(key), std::move(value), true};
        ++m_count;
        return true;
    }

    // True when the key was there.
    template <class Q>
    bool Remove(const Q& key) {
        if (m_count == 0) return false;
        const std::size_t hash = Hash{}(key);
        std::size_t hole = hash & Mask();
        for (;; hole = (hole + 1) & Mask()) {
            const Slot& s = m_slots[hole];
            if (!s.used) return false;
            if (s.hash == hash && Eq{}(s.key, key)) break;
        }
        // Later entries of the run whose home is not between the hole and
        // themselves move into the hole.
        for (std::size_t j = (hole + 1) & Mask(); m_slots[j].used; j = (j + 1) & Mask()) {
            const std::size_t home = m_slots[j].hash & Mask();
            const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                m_slots[hole] = std::move(m_slots[j]);
                m_slots[j] = Slot{};
                hole = j;
            }
        }
        m_slots[hole] = Slot{};
        --m_count;
        return true;
    }

    // f(const K&, V&) for every entry, in slot order. f must not change the table.
    template <class F>
    void ForEach(F&& f) {
        for (Slot& s : m_slots)
            if (s.used) f(std::as_const(s.key), s.value);
    }
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& s : m_slots)
            if (s.used) f(s.key, s.value);
    }

    // Room for n entries without growing.
    void Reserve(std::size_t n) {
        std::size_t size = m_slots.empty() ? kMinSlots : m_slots.size();
        while (n * 2 > size) size *= 2;
        if (size != m_slots.size()) Rehash(size);
    }
    // Drops every entry, keeping the storage.
    void Clear() {
        for (Slot& s : m_slots) s = Slot{};
        m_count = 0;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        K key{};
        V value{};
        bool used = false;
    };

    std::size_t Mask() const { return m_slots.size() - 1; }
    void Grow() { Rehash(m_slots.empty() ? kMinSlots : m_slots.size() * 2); }
    void Rehash(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (Slot& s : old) {
            if (!s.used) continue;
            std::size_t i = s.hash & Mask();
            while (m_slots[i].used) i = (i + 1) & Mask();
            m_slots[i] = std::move(s);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

}  // namespace Corvane::Platform
