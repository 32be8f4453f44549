// The process-wide typed key/value configuration store with change callbacks,
// hosted on the hidden persistent scene object "[AdaptivePerformanceConfig]".
//
//   AdaptivePerformanceConfig::AddOnConfigChangeCallBack(onChange);   // at most once per callback
//   AdaptivePerformanceConfig::SetConfig("Shadow", "0");              // true: stored, marked dirty, callbacks run
//   bool shadow = AdaptivePerformanceConfig::GetBoolConfig("Shadow", true);
//
// Texts are stored as given. A typed read parses the stored text only when the
// key changed since the last typed read (of any type) and caches the result
// per type; otherwise it returns that type's cached value or the default. A
// text that does not parse as the type logs one error and gives the default.
// Callbacks run inside SetConfig, after the text is stored; what they throw
// reaches SetConfig's caller. Main thread only.
#pragma once

#include <string>

#include "platform/base/delegate.h"
#include "platform/scene/scene_object.h"

namespace Glimmora::AdaptivePerformance {

class AdaptivePerformanceConfig {
public:
    using Callback = Corvane::Platform::Delegate<void(const std::string&)>;

    // The host component; created once per process, at the first use.
    class APHook : public Corvane::Platform::Component {
    public:
        void OnDisable() override;
        void OnDestroy() override;
        void OnApplicationQuit() override;
        bool WantsFrameCalls() const override { return false; }
    };

    static constexpr const char* kHostName = "[AdaptivePerformanceConfig]";

    static Corvane::Platform::Ref<APHook> Instance();

    static std::string GetRawConfig(const std::string& key);
    static bool HaveConfig(const std::string& key);
    // False (and nothing happens) when the stored text already equals `value`.
    static bool SetConfig(const std::string& key, const std::string& value);
    static bool GetBoolConfig(const std::string& key, bool defaultValue);
    static int GetIntConfig(const std::string& key, int defaultValue);
    static float GetFloatConfig(const std::string& key, float defaultValue);
    static std::string GetStringConfig(const std::string& key, const std::string& defaultValue);
    // Removes `action` if present, then appends it.
    static void AddOnConfigChangeCallBack(const Callback& action);
    static void ClearOnConfigChangeCallBack();
    static std::size_t CallbackCount();
};

}  // namespace Glimmora::AdaptivePerformance
