/*
 * Interns texts: a lookup tries the map under a shared lock, and a miss takes the exclusive lock,
 * appends the text to the deque and indexes it. The reverse lookup reads the deque at id minus
 * one. Both containers change under the same exclusive lock, so an id stays the text's position
 * until the reset hook empties them.
 */
#include "helpers/string_id.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane {

namespace {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

struct Registry {
    std::shared_mutex lock;
    // Texts live in the deque (stable addresses); the map's keys view them.
    std::deque<std::string> texts;
    std::unordered_map<std::string_view, int, Hash, std::equal_to<>> ids;
};

Registry& R() {
    static Registry r;
    return r;
}

const bool kReset = Platform::RegisterResetHook([] {
    Registry& r = R();
    std::unique_lock g(r.lock);
    // The keys view strings in the deque, so the map is emptied first.
    r.ids.clear();
    r.texts.clear();
});

}  // namespace

int StringId::StringToHash(std::string_view val) {
    Registry& r = R();
    {
        // Known texts are the common case: readers share the lock.
        std::shared_lock g(r.lock);
        auto it = r.ids.find(val);
        if (it != r.ids.end()) return it->second;
    }
    std::unique_lock g(r.lock);
    // Another thread may have added the text between the two locks; a second entry would give it
    // two ids.
    auto it = r.ids.find(val);
    if (it != r.ids.end()) return it->second;
    r.texts.emplace_back(val);
    int id = static_cast<int>(r.texts.size());
    r.ids.emplace(r.texts.back(), id);
    return id;
}

int StringId::StringToHash(const char* val) {
    if (!val) throw Platform::ArgumentNullException("Value cannot be null.", "val");
    return StringToHash(std::string_view(val));
}

std::string StringId::HashToString(int hash) {
    Registry& r = R();
    std::shared_lock g(r.lock);
    if (hash < 1 || static_cast<std::size_t>(hash) > r.texts.size()) return "";
    return r.texts[static_cast<std::size_t>(hash) - 1];
}

}  // namespace Corvane
