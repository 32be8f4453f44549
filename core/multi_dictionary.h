// A map from a key to an ordered run of values. All runs share one linked
// list; each key's run is closed by a terminal node.
//
//   MultiDictionary<std::string, int> d;  d.Add("a", 1);  d.Add("a", 3);
//   for (int v : d["a"]) ...;            // 1, 3
//
// Not thread-safe. A range names the first and terminal nodes of its run: it
// stays valid, and shows the run as it is now, until its key's run is removed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"

namespace Corvane::Runtime {

// Declared ahead so that the node can name the list as its friend.
template <class T>
class LinkedList;

// The constructor and the links are private, so only the list creates or relinks nodes; other code
// may walk them and change a value in place.
template <class T>
class LinkedListNode {
public:
    const T& Value() const { return m_value; }
    T& Value() { return m_value; }
    LinkedListNode* Next() const { return m_next; }
    LinkedListNode* Previous() const { return m_prev; }

private:
    friend class LinkedList<T>;
    explicit LinkedListNode(T v) : m_value(std::move(v)) {}
    T m_value;
    LinkedListNode* m_next = nullptr;
    LinkedListNode* m_prev = nullptr;
};

// Doubly linked list with stable node addresses.
template <class T>
class LinkedList {
public:
    using Node = LinkedListNode<T>;
    LinkedList() = default;
    // The list owns its nodes through raw pointers; a member-wise copy would delete each of them
    // twice.
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    ~LinkedList() { Clear(); }

    Node* First() const { return m_first; }
    Node* Last() const { return m_last; }
    std::int32_t Count() const { return m_count; }

    Node* AddLast(T value) { return InsertBefore(nullptr, std::move(value)); }
    // before == null appends.
    Node* AddBefore(Node* before, T value) { return InsertBefore(before, std::move(value)); }
    // The node must be non-null and belong to this list; neither is checked. It is deleted here,
    // so read its neighbours beforehand.
    void Remove(Node* node) {
        if (node->m_prev) node->m_prev->m_next = node->m_next;
        else m_first = node->m_next;
        if (node->m_next) node->m_next->m_prev = node->m_prev;
        else m_last = node->m_prev;
        --m_count;
        delete node;
    }
    void Clear() {
        for (Node* n = m_first; n;) {
            // Read before the delete, since the link lives inside the node being freed.
            Node* next = n->m_next;
            delete n;
            n = next;
        }
        m_first = m_last = nullptr;
        m_count = 0;
    }

private:
    // Links a new node in front of before, or at the tail when before is null. With 1, T in the
    // list, inserting 3 before T takes 1 as its predecessor, then points 1 forward to 3 and T back
    // to 3, giving 1, 3, T.
    Node* InsertBefore(Node* before, T value) {
        Node* n = new Node(std::move(value));
        n->m_next = before;
        // Must be read before before->m_prev is overwritten below.
        n->m_prev = before ? before->m_prev : m_last;
        if (n->m_prev) n->m_prev->m_next = n;
        else m_first = n;
        if (before) before->m_prev = n;
        else m_last = n;
        ++m_count;
        return n;
    }
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    std::int32_t m_count = 0;
};

// One run: its first node and the terminal node that closes it.
template <class T>
class LinkedListRange {
public:
    using Node = LinkedListNode<T>;

    LinkedListRange() = default;
    LinkedListRange(Node* first, Node* terminal) {
        // A run built here holds at least one value, so an invalid range comes only from the
        // default constructor.
        if (!first || !terminal || first == terminal) throw Platform::Exception("Range is invalid.");
        m_First = first;
        m_Terminal = terminal;
    }

    bool IsValid() const { return m_First && m_Terminal && m_First != m_Terminal; }
    Node* First() const { return m_First; }
    Node* Terminal() const { return m_Terminal; }
    // Walks the run on each call, so the cost grows with its length; the terminal is not counted.
    std::int32_t Count() const {
        if (!IsValid()) return 0;
        std::int32_t n = 0;
        for (Node* c = m_First; c && c != m_Terminal; c = c->Next()) ++n;
        return n;
    }
    // The terminal's default value is never compared: for an int run 1, 3 closed by a 0 terminal,
    // Contains(0) is false.
    bool Contains(const T& value) const {
        if (!IsValid()) return false;
        for (Node* c = m_First; c && c != m_Terminal; c = c->Next())
            if (c->Value() == value) return true;
        return false;
    }

    // Explicit MoveNext/Current walk over its own copy of the range. m_Current is the node to be
    // read next, while m_CurrentValue is a copy of the one last read.
    class Enumerator {
    public:
        explicit Enumerator(const LinkedListRange& range) : _mLinkedListRange(range) {
            if (!range.IsValid()) throw Platform::Exception("Range is invalid.");
            m_Current = range.m_First;
        }
        bool MoveNext() {
            if (!m_Current || m_Current == _mLinkedListRange.m_Terminal) return false;
            m_CurrentValue = m_Current->Value();
            // Already one node ahead: after the first call on 1, 3 Current() gives 1 and m_Current
            // is the node of 3. That node must not be removed before the next call.
            m_Current = m_Current->Next();
            return true;
        }
        // A default T before the first MoveNext; after the end it keeps the last value read.
        const T& Current() const { return m_CurrentValue; }
        void Reset() {
            m_Current = _mLinkedListRange.m_First;
            m_CurrentValue = T{};
        }

    private:
        LinkedListRange _mLinkedListRange;
        Node* m_Current = nullptr;
        T m_CurrentValue{};
    };
    Enumerator GetEnumerator() const { return Enumerator(*this); }

    class iterator {
    public:
        iterator(Node* n, Node* terminal) : m_n(n), m_t(terminal) {}
        const T& operator*() const { return m_n->Value(); }
        iterator& operator++() {
            m_n = m_n->Next();
            return *this;
        }
        // Iterators that are null or at their terminal count as equal, which ends a range-for; two
        // live ones are compared by node.
        bool operator!=(const iterator& o) const { return Live() != o.Live() || (Live() && m_n != o.m_n); }

    private:
        bool Live() const { return m_n && m_n != m_t; }
        Node* m_n;
        Node* m_t;
    };
    // Range-for over the run; throws "Range is invalid." for an invalid range.
    iterator begin() const {
        if (!IsValid()) throw Platform::Exception("Range is invalid.");
        return iterator(m_First, m_Terminal);
    }
    iterator end() const { return iterator(m_Terminal, m_Terminal); }

private:
    Node* m_First = nullptr;
    Node* m_Terminal = nullptr;
};

// The map holds only each key's range, while the values sit in the shared list, one contiguous run
// per key. Adding 1 and 3 under "a", then 2 under "b", gives the list 1, 3, 0, 2, 0, where the
// zeros are int terminals. A stored range is never empty: a key disappears with its last value.
// Copying is ruled out by the list member, and ranges could not be copied anyway, as they point at
// its nodes.
template <class TKey, class TValue>
class MultiDictionary {
public:
    using Range = LinkedListRange<TValue>;
    using Map = Platform::OrderedDict<TKey, Range>;

    MultiDictionary() = default;

    // Counts keys, not values: "a" with 1 and 3 counts as one.
    std::int32_t Count() const { return static_cast<std::int32_t>(m_Dictionary.Count()); }
    // The default (invalid) range for an absent key.
    Range operator[](const TKey& key) const {
        const Range* r = m_Dictionary.Find(key);
        return r ? *r : Range();
    }
    bool Contains(const TKey& key) const { return m_Dictionary.ContainsKey(key); }
    bool Contains(const TKey& key, const TValue& value) const {
        const Range* r = m_Dictionary.Find(key);
        return r && r->Contains(value);
    }
    // Overwrites range in both cases; for an absent key it becomes the invalid default.
    bool TryGetValue(const TKey& key, Range& range) const {
        const Range* r = m_Dictionary.Find(key);
        range = r ? *r : Range();
        return r != nullptr;
    }

    // Equal values are kept as separate entries, in the order they were added.
    void Add(const TKey& key, const TValue& value) {
        if (Range* r = m_Dictionary.Find(key)) {
            // Inserting in front of the terminal leaves both end nodes as they were, so the stored
            // range and its copies need no update.
            m_LinkedList.AddBefore(r->Terminal(), value);
            return;
        }
        auto* first = m_LinkedList.AddLast(value);
        // The closing node needs a value too, so TValue must be default constructible.
        auto* terminal = m_LinkedList.AddLast(TValue{});
        m_Dictionary.Add(key, Range(first, terminal));
    }

    // Removes the first equal value only and returns false if the key or the value is absent.
    // Later duplicates stay.
    bool Remove(const TKey& key, const TValue& value) {
        Range* r = m_Dictionary.Find(key);
        if (!r) return false;
        for (auto* current = r->First(); current && current != r->Terminal(); current = current->Next()) {
            if (!(current->Value() == value)) continue;
            if (current == r->First()) {
                auto* next = current->Next();
                // This was the only value. A range may not be empty, so the terminal and the key
                // go along with it.
                if (next == r->Terminal()) {
                    m_LinkedList.Remove(next);
                    m_Dictionary.Remove(key);
                    m_LinkedList.Remove(current);
                    return true;
                }
                // Ranges handed out start at the first node: it stays, taking
                // the next value, and the next node goes.
                current->Value() = std::move(next->Value());
                // Redirects the removal below to the second node. Removing 1 from 1, 3, T leaves
                // the first node holding 3 and deletes the node that held it, so the run is 3, T.
                current = next;
            }
            m_LinkedList.Remove(current);
            return true;
        }
        return false;
    }

    bool RemoveAll(const TKey& key) {
        Range* found = m_Dictionary.Find(key);
        if (!found) return false;
        // Copied because found points into the map entry that the next line erases.
        Range r = *found;
        m_Dictionary.Remove(key);
        auto* current = r.First();
        while (current) {
            auto* next = current->Next();
            // Worked out before the node is deleted. The terminal is deleted as well, and stopping
            // there leaves the following key's run untouched.
            bool last = current == r.Terminal();
            m_LinkedList.Remove(current);
            if (last) break;
            current = next;
        }
        return true;
    }

    // Frees every node, so ranges and enumerators obtained earlier must not be used afterwards.
    void Clear() {
        m_Dictionary.Clear();
        m_LinkedList.Clear();
    }

    // Pairs of key and range in the map's order.
    class Enumerator {
    public:
        explicit Enumerator(const Map* map) : m_map(map) {
            if (!map) throw Platform::Exception("Dictionary is invalid.");
            Reset();
        }
        // The first call moves to the first pair and later calls step on. At the end it stays
        // there and keeps returning false.
        bool MoveNext() {
            if (!m_begun) {
                m_begun = true;
                m_it = m_map->begin();
            } else if (m_it != m_map->end()) {
                ++m_it;
            }
            return m_it != m_map->end();
        }
        // Dereferences the map iterator, so call it only after MoveNext has returned true.
        std::pair<TKey, Range> Current() const { return {m_it->first, m_it->second}; }
        void Reset() {
            m_begun = false;
            m_it = m_map->end();
        }

    private:
        // Not owned: the dictionary must outlive the enumerator.
        const Map* m_map;
        typename Map::iterator m_it;
        bool m_begun = false;
    };
    Enumerator GetEnumerator() const { return Enumerator(&m_Dictionary); }
    auto begin() const { return m_Dictionary.begin(); }
    auto end() const { return m_Dictionary.end(); }

    // The shared list, for inspection.
    const LinkedList<TValue>& List() const { return m_LinkedList; }

private:
    LinkedList<TValue> m_LinkedList;
    Map m_Dictionary;
};

}  // namespace Corvane::Runtime
