/*
 * Drives the static TResources entry points and checks which helper answers, which callback fires
 * and with what values. A load runs from TResources to the installed helper: either a
 * ResourceComponent installs one on activation, or a test sets a RecordingHelper that holds an
 * asynchronous request until the test completes it. Time comes from the fixture's now field, so
 * durations are exact and nothing waits. The last test goes through the default helper to bundle
 * files, which are written before Versions::Initialize runs.
 */
#include "helpers/engine/resource_helper.h"

#include <gtest/gtest.h>

#include <functional>

#include "helpers/engine/tests/test_support.h"
#include "platform/bundle/bundle_assets.h"
#include "platform/loop/frame_loop.h"
#include "resources/resource_clock.h"
#include "resources/tests/fixtures.h"
#include "resources/updater.h"
#include "resources/versions.h"

using namespace Corvane::Platform;
using namespace Corvane::Runtime;

namespace {

// A helper of the tests' own, registered so that the factory can find it.
class RecordingHelper : public ResourceHelperBase {
public:
    Ref<SceneObject> Load(std::string_view) override { return {}; }
    Ref<SceneObject> Load(std::string_view, const Ref<Transform>&) override { return {}; }
    AssetRef Load(std::string_view, const TypeInfo*) override { return {}; }
    void LoadAsync(std::string_view path, std::function<void(const Ref<SceneObject>&)> cb) override {
        asked.emplace_back(path);
        // Both overloads park their callback in the same slot, so this one wraps the typed
        // callback and casts the asset on completion. A second request replaces the first one's
        // callback.
        pending = [cb](const AssetRef& a) { cb(a.As<SceneObject>()); };
    }
    void LoadAsync(std::string_view path, const TypeInfo*, std::function<void(const AssetRef&)> cb, bool) override {
        asked.emplace_back(path);
        pending = std::move(cb);
    }
    std::vector<std::string> asked;
    std::function<void(const AssetRef&)> pending;
};
CORVANE_REGISTER_TYPE(RecordingHelper, "EngineHelpersTest.RecordingHelper", Corvane::Runtime::ResourceHelperBase)

class NotAHelper : public Component {};
// The name resolves to a registered component, so a lookup has to reject it on its base class and
// not on a missing name.
CORVANE_REGISTER_TYPE(NotAHelper, "EngineHelpersTest.NotAHelper", Corvane::Platform::Component)

class ResourceHelperTest : public EngineHelpersTest::Clean {
protected:
    // The base resets the statics first and the clock source goes in afterwards. The lambda reads
    // now on each call, so adding to the field moves time forward at once.
    void SetUp() override {
        Clean::SetUp();
        ResourceClock::SetSource([this] { return now; });
    }
    // A resource component made inactive, set up, then activated (as a scene's is).
    Ref<ResourceComponent> MakeComponent(const std::function<void(ResourceComponent&)>& setup) {
        auto go = SceneObject::Create("Resources");
        go->SetActive(false);
        auto c = go->AddComponent<ResourceComponent>();
        setup(*c);
        go->SetActive(true);
        return c;
    }
    // The object tree under a root, one "  "-indented line per object.
    static std::string Dump(const Transform& t, int depth = 0) {
        std::string out(static_cast<std::size_t>(2 * depth), ' ');
        out += t.Name() + "\n";
        for (auto& c : t.Children())
            if (c) out += Dump(*c, depth + 1);
        return out;
    }
    // In seconds. A start other than zero makes an absolute reading passed off as a duration show
    // up.
    double now = 50.0;
};

TEST_F(ResourceHelperTest, DefaultSettingsInstallTheDefaultHelperUnderTheComponent) {
    auto c = MakeComponent([](ResourceComponent&) {});
    auto helper = std::dynamic_pointer_cast<DefaultResourceHelper>(TResources::ResourceHelper());
    ASSERT_TRUE(helper);
    // MakeComponent named its object Resources, so this text also proves that the object was
    // renamed and moved under EngineMgr, with the helper on a child object named after its type.
    EXPECT_EQ(Dump(*c->GetTransform()->Root()), "EngineMgr\n  ResourceComponent\n    Corvane.Runtime.DefaultResourceHelper\n");
    EXPECT_THROW(TResources::LoadAsync("x", {}), NotSupportedException);
    try {
        TResources::LoadAsset("Assets/a", 0, std::make_shared<LoadAssetCallbacks>([](auto&&...) {}), {});
        FAIL();
    } catch (const NotSupportedException& e) {
        EXPECT_STREQ(e.what(), "不支持");
    }
}

TEST_F(ResourceHelperTest, HelperCreationBranches) {
    auto live = SceneObject::Create("custom live")->AddComponent<RecordingHelper>();
    auto tplObject = SceneObject::CreateTemplate("custom template");
    auto tpl = tplObject->AddComponent<RecordingHelper>();
    // The clone step copies no fields, so a copied helper does not inherit the source's recorded
    // paths or pending callback.
    ComponentCloning::Register<RecordingHelper>([](const RecordingHelper&, RecordingHelper&) {});
    struct Row {
        const char* why;
        std::string typeName;
        Ref<ResourceHelperBase> custom;
        int index;
        // "": none; "same": the custom helper; otherwise the name of a new helper's object
        std::string expect;
    } rows[] = {
        {"empty name, no custom helper", "", {}, 0, ""},
        {"empty name, custom helper in the scene", "", live, 0, "same"},
        {"empty name, custom helper, index 1: a copy", "", live, 1, "custom live"},
        {"empty name, template helper: a copy even for index 0", "", tpl, 0, "custom template"},
        {"unknown type", "No.Such.Type", {}, 0, ""},
        {"not a resource helper", "EngineHelpersTest.NotAHelper", {}, 0, ""},
        {"good", "EngineHelpersTest.RecordingHelper", {}, 0, "EngineHelpersTest.RecordingHelper"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.why);
        // With an empty type name the custom helper decides: index 0 hands back a live one itself,
        // while index 1 or a template leads to a copy. Otherwise the name is looked up and must
        // belong to a resource helper.
        auto h = Helper::CreateHelper<ResourceHelperBase>(row.typeName, row.custom, row.index);
        if (row.expect.empty()) {
            EXPECT_FALSE(h);
            continue;
        }
        ASSERT_TRUE(h);
        if (row.expect == "same") {
            EXPECT_EQ(h, row.custom);
            continue;
        }
        EXPECT_NE(h, row.custom);
        EXPECT_TRUE(h.As<RecordingHelper>());
        EXPECT_EQ(h->GetSceneObject()->Name(), row.expect);
        EXPECT_FALSE(h->GetSceneObject()->IsTemplate());
    }

    // A type that is not a resource helper installs nothing; every load gives none.
    MakeComponent([](ResourceComponent& c) { c.m_ResourceHelperTypeName = "EngineHelpersTest.NotAHelper"; });
    EXPECT_FALSE(TResources::ResourceHelper());
    EXPECT_FALSE(TResources::Load("Assets/x"));
    EXPECT_FALSE(TResources::Load<SceneObject>("Assets/x"));
    TResources::LoadAsync("Assets/x", {});  // ignored
}

TEST_F(ResourceHelperTest, LoadAssetCallsExactlyTheRightCallback) {
    auto helper = std::make_shared<RecordingHelper>();
    SceneObject::Create("h")->AddComponent(helper);
    TResources::SetResourceHelper(helper);
    // A value of -1 marks what the callback in question does not supply, so a swapped field stands
    // out.
    struct Call {
        std::string kind, name, message;
        int status = -1;
        float duration = -1;
        std::string user;
    };
    std::vector<Call> calls;
    // Calls are appended and not overwritten, which lets the size checks catch a second callback
    // for one load.
    auto callbacks = std::make_shared<LoadAssetCallbacks>(
        [&](const std::string& n, const AssetRef&, float d, const Value& u) {
            calls.push_back({"success", n, "", -1, d, u.Get<std::string>()});
        },
        [&](const std::string& n, LoadResourceStatus s, const std::string& m, const Value& u) {
            calls.push_back({"failure", n, m, static_cast<int>(s), -1, u.Get<std::string>()});
        });

    // The failure arrives before LoadAsset returns, since the name is refused before the helper is
    // asked.
    TResources::LoadAsset("", 0, callbacks, Value(std::string("ud")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "failure");
    EXPECT_EQ(calls[0].name, "");
    EXPECT_EQ(calls[0].status, 1);
    EXPECT_EQ(calls[0].message, "Asset name is invalid.");
    EXPECT_EQ(calls[0].user, "ud");
    EXPECT_TRUE(helper->asked.empty()) << "nothing is loaded";

    calls.clear();
    TResources::LoadAsset("Assets/a", 3, callbacks, Value(std::string("u1")));
    // 12.3456 ms pass between the request and its completion; the fraction is dropped, which
    // leaves 12 ms, or 0.012 s.
    now += 0.0123456;
    helper->pending(AssetRef(SceneObject::Create("loaded")));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "success");
    EXPECT_FLOAT_EQ(calls[0].duration, 0.012f) << "whole milliseconds";

    calls.clear();
    TResources::LoadAsset<DataAsset>("Assets/b", 0, callbacks, Value(std::string("u2")));
    // Completing with an empty reference is how the helper reports a missing asset; it becomes a
    // failure that quotes the name.
    helper->pending({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, "Asset name 'Assets/b' is invalid.");
    EXPECT_EQ(calls[0].user, "u2");

    TResources::LoadAsset("Assets/c", 0, nullptr, {});  // no callbacks: nothing
    EXPECT_EQ(helper->asked.size(), 2u);
}

TEST_F(ResourceHelperTest, ContractViolationsThrowTheirTexts) {
    try {
        TResources::SetResourceHelper(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Resources helper is invalid.");
    }
    try {
        // Both callbacks are empty, and the message shows that the success one is what gets
        // rejected.
        LoadAssetCallbacks callbacks(LoadAssetSuccessCallback{}, LoadAssetFailureCallback{});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Load asset success callback is invalid.");
    }
}

TEST_F(ResourceHelperTest, TickWatcherCountsWholeMillisecondsOnTheMonotonicClock) {
    GameTickWatcher w;
    // 1.9996 ms is cut to 1 ms, not rounded to 2.
    now += 0.0019996;
    EXPECT_FLOAT_EQ(w.ElapseTime(), 0.001f);
    now += 1.5;
    // The first reading did not restart the count: 1.9996 ms plus 1500 ms is 1501.9996 ms, cut to
    // 1501. Had it restarted, this would be 1.5.
    EXPECT_FLOAT_EQ(w.ElapseTime(true), 1.501f);
    w.Refresh();
    EXPECT_FLOAT_EQ(w.ElapseTime(), 0.0f);
}

TEST_F(ResourceHelperTest, TemplatesLoadThroughTheBundleLayer) {
    using namespace Corvane::Runtime::Testing;
    ResourceTree tree;
    tree.WriteRes("manifest.bytes", ManifestBytes({"1", {{"Assets/P/Hero.prefab", 0}}, {{"heroes", 10}}, {{}}}));
    tree.WriteRes("heroes", BundleFileBytes({{"Assets/P/Hero.prefab", "template",
                                              R"({"name": "Hero", "children": [{"name": "Sword"}]})"}}));
    Versions::Initialize();
    MakeComponent([](ResourceComponent&) {});
    Ref<SceneObject> hero = TResources::Load("Assets/P/Hero.prefab");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->Name(), "Hero");
    // Load hands out the template itself and not an instance, so a caller that changes it changes
    // what later loads return.
    EXPECT_TRUE(hero->IsTemplate());
    EXPECT_TRUE(hero->GetTransform()->Find("Sword"));
    EXPECT_EQ(TResources::Load("Assets/P/Hero.prefab"), hero) << "the same template each time";
    EXPECT_FALSE(TResources::Load("Assets/P/None.prefab"));
}

}  // namespace
