/*
 * Hosts the program's singletons and drives them from the engine's component callbacks.
 * AddSingleton records an object in one shared Registry and queues it for each update interface it
 * implements; Update, FixedUpdate and LateUpdate then each run their own queue. Awake registers
 * the core services, Start launches the procedure flow as a coroutine, and OnDestroy releases the
 * singletons in reverse order. The registry is static, so it belongs to the process and not to one
 * Game instance.
 */
#include "host/game.h"

#include "core/fsm_manager.h"
#include "loading/hot_update_loader.h"
#include "loading/lua_cache.h"
#include "loading/procedure_component.h"
#include "loading/procedure_manager.h"
#include "core/game_event.h"
#include "core/singleton_mgr.h"
#include "logging/t_logger.h"
#include "net/network_manager.h"
#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/ring.h"
#include "platform/base/type_registry.h"
#include "platform/console/console.h"

namespace Corvane::Runtime {

using namespace Corvane::Platform;

namespace {

// Queue of registered objects with one hook; its ring keeps its storage, so a
// rotation allocates nothing.
template <class Hook>
class Rotation {
public:
    // The hook points into the object that obj owns, so the two must travel together; sharing
    // ownership keeps the hook valid while it is queued.
    struct Slot {
        std::shared_ptr<ISingleton> obj;
        Hook* hook = nullptr;
    };

    std::size_t Size() const { return m_ring.Size(); }

    void Push(Slot s) { m_ring.PushBack(std::move(s)); }
    std::vector<std::shared_ptr<ISingleton>> Snapshot() const {
        std::vector<std::shared_ptr<ISingleton>> out;
        for (std::size_t i = 0; i < m_ring.Size(); ++i) out.push_back(m_ring[i].obj);
        return out;
    }
    void Clear() { m_ring.Clear(); }

    // Calls each queued hook once by moving its slot from front to back, so A, B, C ends as A, B,
    // C again. If A queues D during its call, the ring goes from B, C, A, D to A, D, B, C, and D
    // first runs next time, right after A.
    template <class Call>
    void Run(Call call) {
        const std::size_t n = m_ring.Size();  // objects queued during the rotation wait for the next one
        // The empty test covers a hook that shrinks the queue while it runs, for instance through
        // a reset.
        for (std::size_t i = 0; i < n && !m_ring.Empty(); ++i) {
            Slot s = m_ring.PopFront();
            // Disposed objects leave the queue here, simply by not being pushed back; nothing else
            // has to unregister them.
            if (s.obj->IsDisposed() || !s.hook) continue;
            Hook* hook = s.hook;
            // Requeued before the call, so a hook that throws keeps its turn, and the ring still
            // owns the object meanwhile.
            m_ring.PushBack(std::move(s));
            try {
                call(hook);
            } catch (const std::exception& e) {
                Console::LogException(e);
            } catch (...) {
                Console::Write(LogType::Exception, "Exception: unknown exception");
            }
        }
    }

private:
    Ring<Slot> m_ring;
};

// singletonTypes answers whether a type is registered, while singletons keeps the registration
// order that OnDestroy unwinds.
struct Registry {
    OrderedDict<std::type_index, std::shared_ptr<ISingleton>> singletonTypes;
    std::vector<std::shared_ptr<ISingleton>> singletons;
    Rotation<ISingletonUpdate> updaters;
    Rotation<ISingletonFixedUpdate> fixedUpdaters;
    Rotation<ISingletonLateUpdate> lateUpdaters;
};

Registry& R() {
    static Registry r;
    return r;
}

// Swaps in an empty registry without calling Release on the singletons.
const bool kReset = RegisterResetHook([] { R() = Registry{}; });

}  // namespace

CORVANE_REGISTER_TYPE(Game, "Corvane.Runtime.Game", Component)

void Game::AddSingleton(const std::shared_ptr<ISingleton>& singleton) {
    if (!singleton) throw ArgumentNullException("Value cannot be null.", "singleton");
    auto& r = R();
    const ISingleton& object = *singleton;
    // Through a reference to a polymorphic object, typeid gives the dynamic type, so a derived
    // class and its base count as different singletons.
    const std::type_info& exact = typeid(object);
    std::type_index type(exact);
    if (r.singletonTypes.ContainsKey(type)) throw Exception("already exist singleton: " + ShortTypeName(exact));
    // Recorded before Active runs, so Active already finds its own type registered and a nested
    // attempt to add the same type throws.
    r.singletonTypes.Add(type, singleton);
    r.singletons.push_back(singleton);
    singleton->Active();
    // Hooks are queued only after Active returns; if it throws, the singleton stays registered but
    // gets no updates. One object may enter all three queues.
    if (auto* u = dynamic_cast<ISingletonUpdate*>(singleton.get())) r.updaters.Push({singleton, u});
    if (auto* f = dynamic_cast<ISingletonFixedUpdate*>(singleton.get())) r.fixedUpdaters.Push({singleton, f});
    if (auto* l = dynamic_cast<ISingletonLateUpdate*>(singleton.get())) r.lateUpdaters.Push({singleton, l});
}

void Game::SetMainCamera() {
    auto cam = Camera::Main();
    // Without a main camera nothing changes and nothing is logged.
    if (!cam) return;
    cam->SetBackgroundColor(Color{1, 1, 1, 1});
    cam->SetEnabled(false);
    cam->SetCullingMask(0);
    cam->SetRenderPostProcessing(false);
    Console::Log("Game.SetMainCamera");
}

void Game::ReStart() { SingletonMgr::ReStart(); }

void Game::SetNeedUpdateHomeIndicator() { (void)Application::IsMobilePlatform(); }

void Game::DisableGlobalVolume() {
    auto volumes = SceneObject::FindObjectsOfType<Volume>(true);
    // Only the first volume found is switched off.
    if (!volumes.empty()) volumes.front()->SetEnabled(false);
}

void Game::InitAdSdk() {}

std::size_t Game::SingletonCount() { return R().singletons.size(); }
std::size_t Game::RegisteredTypeCount() { return R().singletonTypes.Count(); }
bool Game::HasSingletonType(const std::type_info& t) { return R().singletonTypes.ContainsKey(std::type_index(t)); }
std::vector<std::shared_ptr<ISingleton>> Game::Singletons() { return R().singletons; }
std::vector<std::shared_ptr<ISingleton>> Game::Updaters() { return R().updaters.Snapshot(); }
std::vector<std::shared_ptr<ISingleton>> Game::FixedUpdaters() { return R().fixedUpdaters.Snapshot(); }
std::vector<std::shared_ptr<ISingleton>> Game::LateUpdaters() { return R().lateUpdaters.Snapshot(); }

void Game::Awake() {
    Screen::SetSleepTimeout(Screen::NeverSleep);
    AddSingleton<TLogger>();
    AddSingleton<GameEventMgr>();
    AddSingleton<Wirefold::Tcp::NetworkManager>();
    AddSingleton<FsmManager>();
    AddSingleton<ProcedureManager>();
}

Routine Game::Start() {
    SetMainCamera();
    LuaCache::LoadSync();
    TextInputPlugin::Init();
    // Lives in the coroutine frame, so it survives the suspensions until StartProcedure has
    // finished.
    ProcedureComponent procedureComponent;
    co_await procedureComponent.StartProcedure(ProcedureManager::Instance());
}

void Game::OnStartGame() { HotUpdateLoader::OnStartGame(); }
void Game::LoadAOT() { HotUpdateLoader::LoadAOT(); }
bool Game::IsAOTLoaded() { return HotUpdateLoader::IsAOTLoaded(); }
void Game::LoadMetadataForAOTAssembly(const std::vector<std::string>& names) {
    HotUpdateLoader::LoadMetadataForAOTAssembly(names);
}

void Game::Update() {
    R().updaters.Run([](ISingletonUpdate* h) { h->OnUpdate(); });
}

void Game::FixedUpdate() {
    R().fixedUpdaters.Run([](ISingletonFixedUpdate* h) { h->OnFixedUpdate(); });
}

void Game::LateUpdate() {
    R().lateUpdaters.Run([](ISingletonLateUpdate* h) { h->OnLateUpdate(); });
}

// Forgets only the types: HasSingletonType turns false, while the objects wait in singletons for
// OnDestroy to release them.
void Game::OnApplicationQuit() { R().singletonTypes.Clear(); }

void Game::OnDestroy() {
    // Both joins come before the releases, so the loaders' workers are not left running while
    // singletons are torn down.
    HotUpdateLoader::JoinWorkers();
    LuaCache::JoinWorker();
    auto& r = R();
    while (!r.singletons.empty()) {
        auto top = std::move(r.singletons.back());
        // Taken off the list before Release, so the list is consistent if Release reads or changes
        // it; a singleton added meanwhile is released too. The update queues keep their shared
        // ownership until Run drops the slot or the registry is reset.
        r.singletons.pop_back();
        top->Release();
    }
    r.singletonTypes.Clear();
}

}  // namespace Corvane::Runtime
