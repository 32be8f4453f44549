// The static loading facade for scene-object templates and other assets,
// the pluggable resource helper behind it, the scene component that installs
// that helper, and the generic helper factory.
//
//   SceneObject::Create("Resources")->AddComponent<ResourceComponent>();  // installs DefaultResourceHelper
//   Ref<SceneObject> tpl = TResources::Load("Assets/Prefabs/Hero.prefab");   // a template: Instantiate it
//   TResources::LoadAsset("Assets/UI/Icon.png", 0, std::make_shared<LoadAssetCallbacks>(onLoaded, onFailed), {});
//
// The default helper loads synchronously through the bundle layer and takes
// one reference per load that it never gives back (templates stay loaded for
// the session); its asynchronous forms throw. A template is loaded as the
// bundle's template asset and handed out as its template object (outside
// every scene). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "core/singleton_mgr.h"
#include "platform/base/errors.h"
#include "platform/base/type_registry.h"
#include "platform/base/value.h"
#include "platform/clone/instantiate.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

enum class LoadResourceStatus : std::uint8_t { Success = 0, NotExist = 1, NotReady = 2, DependencyError = 3, TypeError = 4, AssetError = 5 };
enum class ResourceMode : std::uint8_t { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };
enum class ReadWritePathType : std::uint8_t { Unspecified = 0, TemporaryCache = 1, PersistentData = 2 };

using AssetRef = Platform::Ref<Platform::EngineObject>;
using LoadAssetSuccessCallback =
    std::function<void(const std::string& assetName, const AssetRef& asset, float duration, const Platform::Value& userData)>;
using LoadAssetFailureCallback = std::function<void(const std::string& assetName, LoadResourceStatus status,
                                                    const std::string& errorMessage, const Platform::Value& userData)>;
using LoadAssetUpdateCallback =
    std::function<void(const std::string& assetName, float progress, const Platform::Value& userData)>;
using LoadAssetDependencyAssetCallback =
    std::function<void(const std::string& assetName, const std::string& dependencyAssetName, std::int32_t loadedCount,
                       std::int32_t totalCount, const Platform::Value& userData)>;

// The five operations of a helper. The typed forms take the wanted type as
// a registered type (none: any engine object).
class IResourceHelper {
public:
    virtual ~IResourceHelper() = default;
    virtual Platform::Ref<Platform::SceneObject> Load(std::string_view path) = 0;
    virtual Platform::Ref<Platform::SceneObject> Load(std::string_view path, const Platform::Ref<Platform::Transform>& parent) = 0;
    virtual AssetRef Load(std::string_view path, const Platform::TypeInfo* type) = 0;
    virtual void LoadAsync(std::string_view path, std::function<void(const Platform::Ref<Platform::SceneObject>&)> callBack) = 0;
    virtual void LoadAsync(std::string_view path, const Platform::TypeInfo* type, std::function<void(const AssetRef&)> callBack,
                           bool withSubAsset) = 0;
};

class ResourceHelperBase : public Platform::Component, public IResourceHelper {
public:
    bool WantsFrameCalls() const override { return false; }

protected:
    ResourceHelperBase() = default;
};

class DefaultResourceHelper : public ResourceHelperBase {
public:
    Platform::Ref<Platform::SceneObject> Load(std::string_view path) override;
    // Under parent when both are present.
    Platform::Ref<Platform::SceneObject> Load(std::string_view path, const Platform::Ref<Platform::Transform>& parent) override;
    AssetRef Load(std::string_view path, const Platform::TypeInfo* type) override;
    // Throw NotSupportedException("不支持").
    void LoadAsync(std::string_view path, std::function<void(const Platform::Ref<Platform::SceneObject>&)> callBack) override;
    void LoadAsync(std::string_view path, const Platform::TypeInfo* type, std::function<void(const AssetRef&)> callBack,
                   bool withSubAsset) override;
};

class LoadAssetCallbacks {
public:
    // A missing success callback throws Exception("Load asset success callback is invalid.").
    explicit LoadAssetCallbacks(LoadAssetSuccessCallback success) : LoadAssetCallbacks(std::move(success), {}, {}, {}) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetFailureCallback failure)
        : LoadAssetCallbacks(std::move(success), std::move(failure), {}, {}) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetUpdateCallback update)
        : LoadAssetCallbacks(std::move(success), {}, std::move(update), {}) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetDependencyAssetCallback dependency)
        : LoadAssetCallbacks(std::move(success), {}, {}, std::move(dependency)) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetFailureCallback failure, LoadAssetUpdateCallback update)
        : LoadAssetCallbacks(std::move(success), std::move(failure), std::move(update), {}) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetFailureCallback failure,
                       LoadAssetDependencyAssetCallback dependency)
        : LoadAssetCallbacks(std::move(success), std::move(failure), {}, std::move(dependency)) {}
    LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetFailureCallback failure, LoadAssetUpdateCallback update,
                       LoadAssetDependencyAssetCallback dependency);

    // Getters named after their callback kind (the kinds' type names are taken).
    const LoadAssetSuccessCallback& GetLoadAssetSuccessCallback() const { return m_LoadAssetSuccessCallback; }
    const LoadAssetFailureCallback& GetLoadAssetFailureCallback() const { return m_LoadAssetFailureCallback; }
    const LoadAssetUpdateCallback& GetLoadAssetUpdateCallback() const { return m_LoadAssetUpdateCallback; }
    const LoadAssetDependencyAssetCallback& GetLoadAssetDependencyAssetCallback() const {
        return m_LoadAssetDependencyAssetCallback;
    }

private:
    LoadAssetSuccessCallback m_LoadAssetSuccessCallback;
    LoadAssetFailureCallback m_LoadAssetFailureCallback;
    LoadAssetUpdateCallback m_LoadAssetUpdateCallback;
    LoadAssetDependencyAssetCallback m_LoadAssetDependencyAssetCallback;
};

// Elapsed time of a load, read from the monotonic resource clock (a clock
// change on the device cannot make it negative or jump).
class GameTickWatcher {
public:
    GameTickWatcher() { Refresh(); }
    void Refresh();
    // Whole milliseconds since Refresh, in seconds. logTime writes nothing.
    float ElapseTime(bool logTime = false) const;
    void LogUsedTime() const {}

private:
    std::int64_t m_startTick = 0;  // 100 ns ticks
};

class TResources {
public:
    TResources() = default;
    // A missing helper throws Exception("Resources helper is invalid.").
    static void SetResourceHelper(std::shared_ptr<IResourceHelper> resourceHelper);
    static const std::shared_ptr<IResourceHelper>& ResourceHelper() { return m_ResourceHelper; }

    static Platform::Ref<Platform::SceneObject> Load(std::string_view path);
    static Platform::Ref<Platform::SceneObject> Load(std::string_view path, const Platform::Ref<Platform::Transform>& parent);
    template <class T>
    static Platform::Ref<T> Load(std::string_view path) {
        if (!m_ResourceHelper) {
            Log::Error("Resources helper is invalid.");
            return {};
        }
        return m_ResourceHelper->Load(path, Platform::FindType(typeid(T))).template As<T>();
    }
    static void LoadAsync(std::string_view path, std::function<void(const Platform::Ref<Platform::SceneObject>&)> callBack);
    template <class T>
    static void LoadAsync(std::string_view path, std::function<void(const Platform::Ref<T>&)> callBack, bool withSubAsset) {
        if (!m_ResourceHelper) {
            Log::Error("Resources helper is invalid.");
            return;
        }
        m_ResourceHelper->LoadAsync(
            path, Platform::FindType(typeid(T)),
            [cb = std::move(callBack)](const AssetRef& a) {
                if (cb) cb(a.template As<T>());
            },
            withSubAsset);
    }
    // priority is not used.
    static void LoadAsset(std::string_view path, std::int32_t priority, const std::shared_ptr<LoadAssetCallbacks>& loadAssetCallbacks,
                          const Platform::Value& userData);
    template <class T>
    static void LoadAsset(std::string_view path, std::int32_t priority,
                          const std::shared_ptr<LoadAssetCallbacks>& loadAssetCallbacks, const Platform::Value& userData) {
        if (!loadAssetCallbacks) {
            Log::Error("Load asset callbacks is invalid.");
            return;
        }
        LoadAssetTyped(path, priority, loadAssetCallbacks, userData, Platform::FindType(typeid(T)), true);
    }

private:
    static void LoadAssetTyped(std::string_view path, std::int32_t priority,
                               const std::shared_ptr<LoadAssetCallbacks>& callbacks, const Platform::Value& userData,
                               const Platform::TypeInfo* type, bool typed);
    inline static std::shared_ptr<IResourceHelper> m_ResourceHelper;
    inline static const bool s_reset = Platform::RegisterResetHook([] { m_ResourceHelper.reset(); });
};

// The helper factory's two look-ups: a type by name (the runtime's registry,
// then the delivered code through Utility::Assembly; none when that code
// cannot be loaded), and a C++ type's registered full name (its short name
// when unregistered).
const Platform::TypeInfo* ResolveHelperType(std::string_view name);
std::string TypeFullName(const std::type_info& type);

class Helper {
public:
    // A helper component: customHelper (or a copy of it) when no type name is
    // given, else a new object named helperTypeName with a component of that
    // type when it is a T. Failures are notices to Log (silent) and none.
    template <class T>
    static Platform::Ref<T> CreateHelper(std::string_view helperTypeName, const Platform::Ref<T>& customHelper, int index = 0);
};

class ResourceComponent : public SceneSingleton<ResourceComponent> {
public:
    ResourceMode resourceMode = ResourceMode::Package;
    std::string m_ResourceHelperTypeName = "Corvane.Runtime.DefaultResourceHelper";
    Platform::Ref<ResourceHelperBase> m_CustomResourceHelper;

    void Awake() override;
    bool WantsFrameCalls() const override { return false; }
};

template <class T>
Platform::Ref<T> Helper::CreateHelper(std::string_view helperTypeName, const Platform::Ref<T>& customHelper, int index) {
    using namespace Platform;
    if (helperTypeName.empty()) {
        if (!customHelper) {
            Log::Warning("You must set custom helper with '{0}' type first.", TypeFullName(typeid(T)));
            return {};
        }
        Ref<T> helper;
        if (!customHelper->GetSceneObject()->IsTemplate() && index <= 0) {
            helper = customHelper;
        } else {
            // A copy; of a template, even for index 0.
            Ref<SceneObject> copy = Instantiate(customHelper->GetSceneObject());
            helper = copy ? copy->GetComponent<T>() : Ref<T>{};
            if (!helper) return {};
        }
        helper->SetName(customHelper->Name());
        return helper;
    }
    const TypeInfo* type = ResolveHelperType(helperTypeName);
    if (!type) {
        Log::Warning("Can not find helper type '{0}'.", std::string(helperTypeName));
        return {};
    }
    if (!DerivesFrom<T>(type) || !type->Factory) {
        Log::Warning("Type '{0}' is not assignable from '{1}'.", TypeFullName(typeid(T)), type->FullName);
        return {};
    }
    auto component = std::dynamic_pointer_cast<T>(type->Factory());
    if (!component) return {};
    Ref<SceneObject> go = SceneObject::Create(std::string(helperTypeName));
    go->AddComponent(std::static_pointer_cast<Component>(component));
    return Ref<T>(component);
}

}  // namespace Corvane::Runtime
