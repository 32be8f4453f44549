/*
 * Passes the static loads of TResources on to one installed helper. ResourceComponent creates that
 * helper when it awakes and installs it; until then the loads here return an empty reference or do
 * nothing. DefaultResourceHelper answers the direct loads through Asset::Load. LoadAsset instead
 * wraps the caller's callbacks and a running timer in one completion function and gives that to
 * the helper's LoadAsync, which the default helper answers with an exception.
 */
#include "helpers/engine/resource_helper.h"

#include "loading/utility_assembly.h"
#include "platform/bundle/bundle_assets.h"
#include "resources/asset.h"
#include "resources/resource_clock.h"

namespace Corvane::Runtime {

using namespace Platform;

// CreateHelper finds a helper by these registered names, so the default value of
// m_ResourceHelperTypeName has to match the DefaultResourceHelper entry letter for letter.
CORVANE_REGISTER_TYPE(ResourceHelperBase, "Corvane.Runtime.ResourceHelperBase", Corvane::Platform::Component)
CORVANE_REGISTER_TYPE(DefaultResourceHelper, "Corvane.Runtime.DefaultResourceHelper", Corvane::Runtime::ResourceHelperBase)
CORVANE_REGISTER_TYPE(ResourceComponent, "Corvane.Runtime.ResourceComponent", Corvane::Platform::Component)

const TypeInfo* ResolveHelperType(std::string_view name) {
    // The runtime's own types first (as a by-name look-up of the running
    // module does), then the delivered code; delivered code that cannot be
    // loaded yet counts as not found, which the caller reports.
    if (const TypeInfo* own = FindType(name)) return own;
    try {
        return Utility::Assembly::GetType(name);
    } catch (const Exception&) {
        return nullptr;
    }
}

std::string TypeFullName(const std::type_info& type) {
    if (const TypeInfo* t = FindType(type)) return t->FullName;
    return ShortTypeName(type);
}

// ---- DefaultResourceHelper ----

Ref<SceneObject> DefaultResourceHelper::Load(std::string_view path) {
    // Templates are the bundle's template assets; the scene object is their template object.
    auto record = Asset::Load(path, FindType(typeid(SceneTemplate)));
    // Three cases give an empty reference: no record, an asset of another kind, and a template
    // without a template object to hand out.
    if (!record) return {};
    if (auto go = record->asset.As<SceneObject>()) return go;
    if (auto tpl = record->asset.As<SceneTemplate>()) return tpl->TemplateObject();
    return {};
}

Ref<SceneObject> DefaultResourceHelper::Load(std::string_view path, const Ref<Transform>& parent) {
    Ref<SceneObject> go = Load(path);
    // Without a parent the loaded object is still returned, left where it is.
    if (go && parent) go->GetTransform()->SetParent(parent);
    return go;
}

AssetRef DefaultResourceHelper::Load(std::string_view path, const TypeInfo* type) {
    auto record = Asset::Load(path, type);
    if (!record || !record->asset) return {};
    // Compares the asset's real class with the wanted one, so a derived class passes. With no
    // wanted type, or an asset class that is not registered, the check is skipped.
    const TypeInfo* actual = FindType(typeid(*record->asset.Get()));
    if (type && actual && !IsAssignableFrom(type, actual)) return {};
    return record->asset;
}

// Throws at the call itself; the callback is never run.
void DefaultResourceHelper::LoadAsync(std::string_view, std::function<void(const Ref<SceneObject>&)>) {
    throw NotSupportedException("不支持");
}

void DefaultResourceHelper::LoadAsync(std::string_view, const TypeInfo*, std::function<void(const AssetRef&)>, bool) {
    throw NotSupportedException("不支持");
}

// ---- LoadAssetCallbacks ----

LoadAssetCallbacks::LoadAssetCallbacks(LoadAssetSuccessCallback success, LoadAssetFailureCallback failure,
                                       LoadAssetUpdateCallback update, LoadAssetDependencyAssetCallback dependency)
    : m_LoadAssetSuccessCallback(std::move(success)),
      m_LoadAssetFailureCallback(std::move(failure)),
      m_LoadAssetUpdateCallback(std::move(update)),
      m_LoadAssetDependencyAssetCallback(std::move(dependency)) {
    // Tests the member, because the parameter has been moved from by now. The shorter constructors
    // all delegate to this one, so LoadAssetTyped can call the success callback without a test.
    if (!m_LoadAssetSuccessCallback) throw Exception("Load asset success callback is invalid.");
}

// ---- GameTickWatcher ----

namespace {
// The clock's seconds in units of 100 ns: 1.5 becomes 15000000.
std::int64_t Ticks() { return static_cast<std::int64_t>(ResourceClock::Now() * 1e7); }
}  // namespace

void GameTickWatcher::Refresh() { m_startTick = Ticks(); }

float GameTickWatcher::ElapseTime(bool) const {
    // 10000 ticks are one millisecond and the rest is cut off: 25000 ticks give 2 ms, returned as
    // 0.002.
    std::int64_t ms = (Ticks() - m_startTick) / 10000;
    return static_cast<float>(ms) / 1000.0f;
}

// ---- TResources ----

void TResources::SetResourceHelper(std::shared_ptr<IResourceHelper> resourceHelper) {
    // Refused before the assignment, so a bad call leaves the installed helper in place.
    if (!resourceHelper) throw Exception("Resources helper is invalid.");
    m_ResourceHelper = std::move(resourceHelper);
}

Ref<SceneObject> TResources::Load(std::string_view path) {
    // No log here when the helper is missing, unlike the templated Load in the header.
    return m_ResourceHelper ? m_ResourceHelper->Load(path) : Ref<SceneObject>{};
}

Ref<SceneObject> TResources::Load(std::string_view path, const Ref<Transform>& parent) {
    return m_ResourceHelper ? m_ResourceHelper->Load(path, parent) : Ref<SceneObject>{};
}

void TResources::LoadAsync(std::string_view path, std::function<void(const Ref<SceneObject>&)> callBack) {
    // Without a helper the callback is not called at all.
    if (m_ResourceHelper) m_ResourceHelper->LoadAsync(path, std::move(callBack));
}

void TResources::LoadAsset(std::string_view path, std::int32_t priority,
                           const std::shared_ptr<LoadAssetCallbacks>& loadAssetCallbacks, const Value& userData) {
    if (!loadAssetCallbacks) return;
    LoadAssetTyped(path, priority, loadAssetCallbacks, userData, nullptr, false);
}

void TResources::LoadAssetTyped(std::string_view path, std::int32_t, const std::shared_ptr<LoadAssetCallbacks>& callbacks,
                                const Value& userData, const TypeInfo* type, bool typed) {
    std::string name(path);
    // Tested before the helper, so an empty name reaches the failure callback even when no helper
    // is installed. A missing helper, below, calls neither callback.
    if (name.empty()) {
        if (auto& failure = callbacks->GetLoadAssetFailureCallback())
            failure(name, LoadResourceStatus::NotExist, "Asset name is invalid.", userData);
        return;
    }
    if (!m_ResourceHelper) return;
    // The measured time starts here. Sharing the watcher lets each copy of the completion function
    // read the same start.
    auto watcher = std::make_shared<GameTickWatcher>();
    // Captures by value, since a helper may finish after this call has returned, when path may no
    // longer be readable.
    auto complete = [name, callbacks, userData, watcher](const AssetRef& asset) {
        // An empty asset is the only sign of failure, so whatever the cause, the status is
        // NotExist.
        if (asset) {
            callbacks->GetLoadAssetSuccessCallback()(name, asset, watcher->ElapseTime(), userData);
        } else if (auto& failure = callbacks->GetLoadAssetFailureCallback()) {
            failure(name, LoadResourceStatus::NotExist, "Asset name '" + name + "' is invalid.", userData);
        }
    };
    if (typed) m_ResourceHelper->LoadAsync(path, type, complete, false);
    else m_ResourceHelper->LoadAsync(path, [complete](const Ref<SceneObject>& go) { complete(AssetRef(go)); });
}

// ---- ResourceComponent ----

void ResourceComponent::Awake() {
    SceneSingleton<ResourceComponent>::Awake();
    Ref<ResourceHelperBase> helper = Helper::CreateHelper<ResourceHelperBase>(m_ResourceHelperTypeName, m_CustomResourceHelper);
    // A failed creation leaves TResources with the helper it had before, if any.
    if (!helper) return;
    // TResources takes a share in the component's ownership, next to the scene object that carries
    // it.
    TResources::SetResourceHelper(std::static_pointer_cast<ResourceHelperBase>(helper.Lock()));
    helper->GetTransform()->SetParent(GetTransform());
}

}  // namespace Corvane::Runtime
