/*
 * Holds one text per key and serves typed reads from a cache per type, with a single changed flag
 * per key deciding between parsing and cache. SetConfig raises that flag before it notifies, and
 * TypedRead lowers it. The bool, int and float getters differ in cache and parser, while the raw
 * and string getters read the text directly. All of it sits in one State object, so a reset is a
 * plain assignment.
 */
#include "helpers/adaptive_performance_config.h"

#include <optional>

#include "helpers/invariant_text.h"
#include "platform/base/ordered_dict.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/prefs/hidden_host.h"

namespace Glimmora::AdaptivePerformance {

using namespace Corvane;
using Platform::OrderedDict;

namespace {

struct State {
    bool initized = false;
    Platform::Ref<AdaptivePerformanceConfig::APHook> instance;
    OrderedDict<std::string, std::string> config;
    OrderedDict<std::string, bool> dirtyCache;
    OrderedDict<std::string, bool> boolCache;
    OrderedDict<std::string, int> intCache;
    OrderedDict<std::string, float> floatCache;
    Platform::MulticastDelegate<void(const std::string&)> OnConfigChange;
};

State& S() {
    static State s;
    return s;
}
const bool kReset = Platform::RegisterResetHook([] { S() = State{}; });

// The types share one flag per key. After SetConfig("Shadow", "1"), GetBoolConfig parses the text
// and caches true; a GetIntConfig that follows finds the flag down and returns its own cached int,
// or its default if there is none.
template <class T>
T TypedRead(const std::string& key, T defaultValue, OrderedDict<std::string, T>& cache, const char* typeName,
            std::optional<T> (*parse)(std::string_view)) {
    AdaptivePerformanceConfig::Instance();
    State& s = S();
    const bool* dirty = s.dirtyCache.Find(key);
    if (!dirty || !*dirty) {
        const T* cached = cache.Find(key);
        return cached ? *cached : defaultValue;
    }
    const std::string* text = s.config.Find(key);
    std::string raw = text ? *text : std::string();
    // Lowered before parsing, so a text that fails is reported once and not again on later reads.
    s.dirtyCache.Set(key, false);
    // An empty text skips the parser and yields false, 0 or 0.0f, not the caller's default.
    std::optional<T> value = raw.empty() ? std::optional<T>(T{}) : parse(raw);
    // The value cached from an earlier text is dropped too, so later reads fall back to their
    // default instead of a stale result.
    if (!value) {
        // One error per change, and the default: a bad value must not throw inside every render hook.
        cache.Remove(key);
        Platform::Console::LogError("AdaptivePerformanceConfig: the value '" + raw + "' of '" + key +
                                    "' is not a valid " + typeName + ".");
        return defaultValue;
    }
    cache.Set(key, *value);
    return *value;
}

std::optional<bool> ParseBool(std::string_view s) {
    if (s == "1") return true;
    if (s == "0") return false;
    return InvariantText::ParseBool(s);
}
std::optional<int> ParseInt(std::string_view s) {
    // The int bounds are passed in so that the narrowing cast below loses nothing.
    auto v = InvariantText::ParseInt64(s, NumberStyles::Integer, INT32_MIN, INT32_MAX);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
std::optional<float> ParseFloat(std::string_view s) { return InvariantText::ParseSingle(s); }

}  // namespace

void AdaptivePerformanceConfig::APHook::OnDisable() { ClearOnConfigChangeCallBack(); }
void AdaptivePerformanceConfig::APHook::OnDestroy() { ClearOnConfigChangeCallBack(); }
void AdaptivePerformanceConfig::APHook::OnApplicationQuit() { ClearOnConfigChangeCallBack(); }

Platform::Ref<AdaptivePerformanceConfig::APHook> AdaptivePerformanceConfig::Instance() {
    State& s = S();
    if (!s.instance && !s.initized) {
        // Set before the host is created, so a nested call during creation cannot make a second
        // one. It stays set, so a lost host is not rebuilt until a reset.
        s.initized = true;
        auto go = Platform::CreateHiddenPersistentObject(kHostName);
        s.instance = go->AddComponent<APHook>();
    }
    return s.instance;
}

std::string AdaptivePerformanceConfig::GetRawConfig(const std::string& key) {
    Instance();
    const std::string* v = S().config.Find(key);
    return v ? *v : std::string();
}

bool AdaptivePerformanceConfig::HaveConfig(const std::string& key) {
    Instance();
    return S().config.ContainsKey(key);
}

bool AdaptivePerformanceConfig::SetConfig(const std::string& key, const std::string& value) {
    Instance();
    State& s = S();
    // An absent key counts as changed even when the new value is empty.
    if (const std::string* old = s.config.Find(key); old && *old == value) return false;
    s.config.Set(key, value);
    // Text and flag are in place before the callbacks run, so a callback reading this key gets the
    // new value, and the change stands if one throws.
    s.dirtyCache.Set(key, true);
    if (!s.OnConfigChange.Empty()) s.OnConfigChange(key);
    return true;
}

bool AdaptivePerformanceConfig::GetBoolConfig(const std::string& key, bool defaultValue) {
    return TypedRead<bool>(key, defaultValue, S().boolCache, "Boolean", ParseBool);
}
int AdaptivePerformanceConfig::GetIntConfig(const std::string& key, int defaultValue) {
    return TypedRead<int>(key, defaultValue, S().intCache, "Int32", ParseInt);
}
float AdaptivePerformanceConfig::GetFloatConfig(const std::string& key, float defaultValue) {
    return TypedRead<float>(key, defaultValue, S().floatCache, "Single", ParseFloat);
}

std::string AdaptivePerformanceConfig::GetStringConfig(const std::string& key, const std::string& defaultValue) {
    Instance();
    const std::string* v = S().config.Find(key);
    // A stored empty text is returned as it is; the default is for absent keys.
    return v ? *v : defaultValue;
}

void AdaptivePerformanceConfig::AddOnConfigChangeCallBack(const Callback& action) {
    Instance();
    State& s = S();
    s.OnConfigChange.Remove(action);
    s.OnConfigChange.Add(action);
}

// Skips Instance, so the host's teardown hooks can call it without creating a host. Stored texts
// and caches are kept.
void AdaptivePerformanceConfig::ClearOnConfigChangeCallBack() { S().OnConfigChange.Clear(); }

std::size_t AdaptivePerformanceConfig::CallbackCount() { return S().OnConfigChange.Count(); }

}  // namespace Glimmora::AdaptivePerformance
