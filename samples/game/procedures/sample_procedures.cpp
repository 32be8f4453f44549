// The sample game's delivered procedure module "Corvane.Procedure": the eight
// launch procedures. Each logs its step and moves on at its first update; the
// code initialisation starts the metadata loading and waits for it, and the
// start of the game indexes the scripts and fades the splash out.
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "loading/hot_update_loader.h"
#include "loading/lua_cache.h"
#include "loading/module_api.h"
#include "loading/procedure_manager.h"
#include "loading/splash_screen_script.h"
#include "loading/utility_assembly.h"
#include "loading/utility_asset.h"
#include "lua/script_host.h"
#include "resources/versions.h"
#include "net/network_manager.h"
#include "net/sproto_type.h"
#include "platform/app/application.h"
#include "platform/console/console.h"
#include "samples/game/sample_settings.h"

namespace SampleGame {
using namespace Corvane::Runtime;
using Corvane::Platform::Console;

void Step(const std::string& text) { Console::Log("[Procedure] " + text); }

// The sample's assets, loaded at resource initialisation and given back when
// the game starts, so that the bundle layer's unload queue runs.
const char* const kSampleAssets[] = {"Sample/Prefabs/Banner.prefab", "Sample/UI/Logo.png", "Sample/UI/Title.txt"};

// Last step of the launch, with no update of its own, so the state machine stays here. The classes
// stand in reverse running order because each one names its successor, which must already be
// declared.
class ProcedureStartGame : public ProcedureBase {
protected:
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        // The scripts must be indexed before they can be read by name in the lines below.
        LuaCache::Load();
        auto main = LuaCache::ReadAllBytes("main.lua", 0);
        Step("StartGame: main.lua is " + std::to_string(main.size()) + " bytes, config.lua is " +
             std::to_string(LuaCache::ReadAllBytes("config.lua", 0).size()) + " bytes");
        auto script = LuaScriptHost::RunMain("main");
        // A failing script is only logged. Giving back the assets and fading the splash out still
        // follow, so a broken main.lua does not leave the player on the splash screen.
        if (script.ok) Step("StartGame: main.lua says: " + script.result);
        else Step("StartGame: main.lua failed; the game goes on without it");
        // Pairs with the loads in ProcedureResourcesInit, which go over the same list.
        for (const char* path : kSampleAssets) Utility::Asset::UnLoad(path);
        // There may be no splash instance, in which case there is nothing to fade.
        if (auto splash = SplashScreenScript::Instance()) splash->FadeOut(-1);
        Step("StartGame: the game is running");
    }
};

// Entering only starts the metadata loading. Each update then polls for its end, so frames go on
// running meanwhile, and there is no time limit on the wait.
class ProcedureCodeInit : public ProcedureBase {
protected:
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        Step("CodeInit: loading metadata");
        HotUpdateLoader::OnStartGame();
    }
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        ProcedureBase::OnUpdate(fsm, elapse, real);
        if (!HotUpdateLoader::IsAOTLoaded()) return;
        Step("CodeInit: metadata loaded");
        ChangeState<ProcedureStartGame>(fsm);
    }
};

// A procedure that logs once on entering and moves to Next at its first update.
template <class Next>
class Passing : public ProcedureBase {
protected:
    // The text is fixed when the procedure is constructed, not when it is entered, and a second
    // visit logs the same line again.
    explicit Passing(std::string text) : m_text(std::move(text)) {}
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        Step(m_text);
    }
    // The move waits for the first update and is not made in OnEnter, so each step is fully
    // entered before the next one begins.
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        ProcedureBase::OnUpdate(fsm, elapse, real);
        ChangeState<Next>(fsm);
    }

private:
    std::string m_text;
};

class ProcedureResourcesVerify : public Passing<ProcedureCodeInit> {
public:
    ProcedureResourcesVerify() : Passing("ResourcesVerify: resources verified") {}
};
// Loads the manifest and then the sample assets. It is written out and not derived from Passing
// because its log line depends on the result of the loading.
class ProcedureResourcesInit : public ProcedureBase {
protected:
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        // Has to come before the loads, which find their bundles through the manifest. If it
        // throws, OnEnter ends here and no sample asset is loaded.
        Versions::Initialize();
        int loaded = 0;
        // An asset that cannot be loaded only lowers the count in the log line; the launch goes
        // on.
        for (const char* path : kSampleAssets)
            if (Utility::Asset::Load(path)) ++loaded;
        Step("ResourcesInit: " + std::to_string(loaded) + " sample assets loaded");
    }
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        ProcedureBase::OnUpdate(fsm, elapse, real);
        ChangeState<ProcedureResourcesVerify>(fsm);
    }
};
class ProcedureResourcesUpdate : public Passing<ProcedureResourcesInit> {
public:
    ProcedureResourcesUpdate() : Passing("ResourcesUpdate: nothing to download") {}
};
// Asks the game server the player named ("host:port") for its versions over
// channel 0 and goes on once it answered, failed, closed the connection or
// timed out. One answer is handled; later ones are ignored.
class ProcedureCheckVersion : public ProcedureBase {
protected:
    using Connection = Wirefold::Tcp::TcpConnection;

    // Sets up a fresh check for each visit, then either settles it at once or subscribes to the
    // network events and starts connecting. It never waits itself; OnUpdate sees the outcome in
    // the shared check.
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        m_sent = false;
        m_waited = 0;
        // Shared with the callbacks, which can outlive this visit (a late reply).
        m_check = std::make_shared<Check>();
        const std::string& address = Corvane::Sample::SampleSettings::GameServer();
        // The last colon separates the port, so a host may contain colons itself: "::1:9000"
        // splits at position 3 into "::1" and 9000.
        auto colon = address.rfind(':');
        // A port that is not a number becomes 0 and is rejected below, just like a missing one.
        int port = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
        if (colon == std::string::npos || port <= 0 || port > 65535) {
            Step("CheckVersion: no game server, version taken as current");
            // Nothing has been subscribed or connected, so the next update finds the check settled
            // and moves straight on.
            m_check->waiting = false;
            return;
        }
        auto* net = Wirefold::Tcp::NetworkManager::Instance();
        // The callbacks capture this copy and not the procedure, so a late call still finds a
        // valid object and sees that the check is over.
        auto check = m_check;
        m_connected = Corvane::Platform::Delegate<void(Connection*)>([check](Connection*) { check->connected = true; });
        // The connected flag only selects the wording: an error after the connection was made is
        // blamed on the answer, one before it on reaching the server.
        m_error = Corvane::Platform::Delegate<void(Connection*, std::exception_ptr)>(
            [check](Connection*, std::exception_ptr e) {
                if (!check->waiting) return;
                check->waiting = false;
                Console::LogWarning(std::string("[Procedure] CheckVersion: ") +
                                    (check->connected ? "bad answer from the game server: "
                                                      : "the game server cannot be reached: ") +
                                    Wirefold::Tcp::ExceptionMessage(e));
            });
        m_closed = Corvane::Platform::Delegate<void(Connection*)>([check](Connection*) {
            if (!check->waiting) return;
            check->waiting = false;
            Console::LogWarning("[Procedure] CheckVersion: the game server closed the connection");
        });
        // Subscribed before Connect, so that no event of this attempt is missed. The delegates are
        // kept as members because the same ones are needed again to unsubscribe.
        net->NetworkConnected += m_connected;
        net->NetworkError += m_error;
        net->NetworkClosed += m_closed;
        net->Connect(address.substr(0, colon), port);
    }
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        ProcedureBase::OnUpdate(fsm, elapse, real);
        auto* net = Wirefold::Tcp::NetworkManager::Instance();
        // Sends the request in the first update that finds the connection up, and m_sent keeps
        // later updates from sending it again.
        if (m_check->waiting && !m_sent && net && net->IsConnected()) {
            SprotoType::C2S_versionInfo::request request;
            request.SetGameVersion(Corvane::Platform::Application::Version());
            request.SetChannelName("sample");
            auto check = m_check;
            net->Send(request, Wirefold::Tcp::RpcRspHandler([check](Sproto::SprotoTypeBase* answer) {
                if (!check->waiting) return;  // a repeated or late answer
                check->waiting = false;
                // The cast gives null for a null answer or one of another type. Either way the
                // check is already settled, so an unexpected answer does not hold up the launch.
                if (auto* info = dynamic_cast<SprotoType::S2C_versionInfo::response*>(answer))
                    Step("CheckVersion: server game version " + info->gameVersion() + ", resource version " +
                         info->resVersion());
                else
                    Console::LogWarning("[Procedure] CheckVersion: unexpected answer to the version request");
            }));
            m_sent = true;
        }
        // Counting begins on entering, so the time spent connecting is part of the five seconds.
        // With steps of 0.5 the tenth update reaches exactly 5.0 and still waits; the eleventh
        // gives up.
        m_waited += real;
        if (m_check->waiting && m_waited > 5.0f) {
            Console::LogWarning("[Procedure] CheckVersion: no answer from the game server");
            m_check->waiting = false;
        }
        // Each outcome, whether answer, error, closed connection, timeout or no server, clears the
        // same flag, so this is the one way out of the wait.
        if (m_check->waiting) return;
        // The handlers are removed before the state changes, so later network events no longer
        // reach this check. The reply handler is not among them; it ignores a late answer through
        // the flag.
        if (net) {
            if (m_connected) net->NetworkConnected -= m_connected;
            if (m_error) net->NetworkError -= m_error;
            if (m_closed) net->NetworkClosed -= m_closed;
        }
        ChangeState<ProcedureResourcesUpdate>(fsm);
    }

private:
    // The outcome shared by the procedure and its callbacks. Whoever clears waiting first decides
    // the result, and the others then return without logging.
    struct Check {
        bool waiting = true;
        bool connected = false;
    };
    // Made here as well, so the pointer is never null, even before the first OnEnter.
    std::shared_ptr<Check> m_check = std::make_shared<Check>();
    bool m_sent = false;
    float m_waited = 0;
    Corvane::Platform::Delegate<void(Connection*)> m_connected;
    Corvane::Platform::Delegate<void(Connection*, std::exception_ptr)> m_error;
    Corvane::Platform::Delegate<void(Connection*)> m_closed;
};
class ProcedureSplash : public Passing<ProcedureCheckVersion> {
public:
    ProcedureSplash() : Passing("Splash: splash on screen") {}
};
class ProcedureLaunch : public Passing<ProcedureSplash> {
public:
    // Reads the module's MD5 when the object is constructed, so the value must be known by then.
    ProcedureLaunch()
        : Passing("Launch: procedure module " + Utility::Assembly::assemblyProcedureMD5()) {}
};

}  // namespace SampleGame

CORVANE_MODULE(Code, "Corvane.Procedure", "1.0.0") {
    using namespace SampleGame;
    using Corvane::Runtime::ProcedureBase;
    // The registered names use the "Corvane.Runtime." prefix although the classes live in
    // SampleGame. They are plain text, so renaming a class does not change them, and a lookup by
    // name depends on the string alone.
    registrar.Add<ProcedureLaunch, ProcedureBase>("Corvane.Runtime.ProcedureLaunch");
    registrar.Add<ProcedureSplash, ProcedureBase>("Corvane.Runtime.ProcedureSplash");
    registrar.Add<ProcedureCheckVersion, ProcedureBase>("Corvane.Runtime.ProcedureCheckVersion");
    registrar.Add<ProcedureResourcesUpdate, ProcedureBase>("Corvane.Runtime.ProcedureResourcesUpdate");
    registrar.Add<ProcedureResourcesInit, ProcedureBase>("Corvane.Runtime.ProcedureResourcesInit");
    registrar.Add<ProcedureResourcesVerify, ProcedureBase>("Corvane.Runtime.ProcedureResourcesVerify");
    registrar.Add<ProcedureCodeInit, ProcedureBase>("Corvane.Runtime.ProcedureCodeInit");
    registrar.Add<ProcedureStartGame, ProcedureBase>("Corvane.Runtime.ProcedureStartGame");
}
