/*
 * Checks the engine probe by sending it JSON requests and comparing its JSON answers by position.
 * The end-to-end tests pass request strings to RunProbe, which hands them to a shared test helper
 * together with CORVANE_ENGINE_PROBE, and answers[i] is read as the answer to request i. Requests
 * within one run build on each other: a create call answers with a handle, counted from 1 in
 * creation order, and later requests name objects by that number. Adding, removing or moving a
 * request can therefore shift both the answer indexes and the handles. The last test builds Probe
 * objects in its own process instead and compares their call names with the reference page.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "helpers/engine/extension_probe/engine_probe.h"
#include "testing/probe_answers.h"

using nlohmann::json;

namespace {

// The tests count on a fresh set of handles for each call: the first object made is handle 1 again
// in the next test, so nothing made in one run can be used in another.
std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    return Corvane::Testing::RunProbeAnswers(CORVANE_ENGINE_PROBE, requests);
}

// The camera takes handle 1 and the transforms a, b and c take 2, 3 and 4, with b under a and c
// under b. The screen size and the camera are set up first because the UI conversion in the third
// request depends on both.
TEST(EngineProbe, AnswersASequenceThroughTheProgram) {
    auto answers = RunProbe({
        R"({"call": "Screen.SetSize", "args": [1920, 1080]})",
        R"({"call": "Camera.Create", "args": [{"orthographic": true, "size": 5.4, "position": {"z": -10}}]})",
        R"({"call": "MathUtil.GlobalUIPosToWorld", "args": [{"x": 0, "y": 0}, 1, {"z": 3}], "id": "w"})",
        R"({"call": "Transform.Create", "args": ["a"]})",
        R"({"call": "Transform.Create", "args": ["b", 2]})",
        R"({"call": "Transform.Create", "args": ["c", 3]})",
        R"({"call": "TransformExtension.GetPath", "args": [4, 2]})",
        R"({"call": "ColorExtension.HtmlStringToColor", "args": ["#FF000080"]})",
        R"({"call": "Vector2Extension.ToIntPoint", "args": [{"x": 1.23456, "y": -0.00005}, 10000]})",
        R"({"call": "CallbackExtension.GetRandomWithPower", "args": [[3, 1], [3]]})",
        R"({"call": "TResources.LoadAsset", "args": [""]})",
        R"({"call": "RectExtensions.RayCast", "args": [{"x": 0, "y": 0, "width": 10, "height": 10}, {"x": -5, "y": 5}, {"x": 5, "y": 5}]})",
        R"({"call": "MathUtil.GetNearestPoint", "args": [{"x": 0, "y": 0}, []]})",
        R"({"call": "IOExtension.GetFileExtendName", "args": ["a/b.tar.gz"]})",
        R"({"call": "MathUtil.WorldPosToScreen", "args": [{"x": 0, "y": 0}, 99]})",
    });
    // An ASSERT rather than an EXPECT, because the indexed reads below would run past the end of a
    // shorter vector.
    ASSERT_EQ(answers.size(), 15u);
    EXPECT_EQ(answers[1]["result"], 1);
    EXPECT_EQ(answers[2]["id"], "w");
    // The orthographic size 5.4 is half the view height, so half the width is 5.4 * 1920 / 1080 =
    // 9.6. UI (0, 0) is the top-left corner, which puts the world point at (-9.6, 5.4) for a
    // camera centred on the origin.
    EXPECT_NEAR(answers[2]["result"]["x"].get<double>(), -9.6, 1e-4);
    EXPECT_NEAR(answers[2]["result"]["y"].get<double>(), 5.4, 1e-4);
    EXPECT_EQ(answers[2]["result"]["z"], 3.0) << "the caller's z stays";
    // The path runs from below transform 2 down to transform 4, so the ancestor's own name "a" is
    // not part of it.
    EXPECT_EQ(answers[6]["result"], "b/c");
    EXPECT_EQ(answers[7]["result"]["r"], 1.0);
    // The last two hex digits are the alpha: 0x80 is 128, divided by 255.
    EXPECT_NEAR(answers[7]["result"]["a"].get<double>(), 128 / 255.0, 1e-6);
    // Scaling by 10000 gives 12345.6 and -0.5. Both are cut toward zero: rounding would give 12346
    // for X, and flooring would give -1 for Y.
    EXPECT_EQ(answers[8]["result"], json::parse(R"({"X": 12345, "Y": 0})"));
    // The weights are 3 and 1. A draw of 3 lies just past the first entry's share of 0 to 2, so
    // the answer is index 1.
    EXPECT_EQ(answers[9]["result"], 1);
    // A failed load is still a successful call: the failure shows up as a recorded callback inside
    // the result, not as an error answer.
    EXPECT_EQ(answers[10]["result"],
              json::parse(R"([{"callback": "failure", "assetName": "", "status": 1, "errorMessage": "Asset name is invalid."}])"));
    // The segment runs from x = -5 to x = 5 at y = 5 and meets the left edge x = 0 halfway, at t =
    // 0.5.
    EXPECT_EQ(answers[11]["result"]["point"], json::parse(R"({"x": 0.0, "y": 5.0})"));
    // Comparing the whole answer also shows that a failed call carries no result, and no id when
    // its request gave none.
    EXPECT_EQ(answers[12], json::parse(R"({"error": {"type": "ArgumentException", "message": "The array must hold at least one point."}})"));
    EXPECT_EQ(answers[13]["result"], ".gz") << "the helpers probe's calls answer too";
    // This run hands out handles 1 to 4, so 99 names nothing. The probe reports that under its own
    // error type, unlike the ArgumentException above, which comes from the called function.
    EXPECT_EQ(answers[14]["error"]["type"], "ProbeError");
}

// Requests 0 to 13 exercise the animator, handle 2, and the rest exercise the timeline director.
// The four SetParameter calls move each parameter away from its default, so ResetParams has
// something to undo in all of them: 7 back to 1.5, 5 back to 2, false back to true, and the
// trigger back to false.
TEST(EngineProbe, DrivesAnimatorsAndTheTimelineDirector) {
    auto answers = RunProbe({
        R"({"call": "Transform.Create", "args": ["hero"]})",
        R"({"call": "Animator.Create", "args": [1, {"layers": [{"states": [{"name": "Idle", "clip": "idle", "behaviour": true}, {"name": "Run"}]}], "parameters": [{"name": "speed", "type": "Float", "default": 1.5}, {"name": "jumps", "type": "Int", "default": 2}, {"name": "grounded", "type": "Bool", "default": true}, {"name": "hit", "type": "Trigger"}]}]})",
        R"({"call": "Animator.SetParameter", "args": [2, "speed", 7]})",
        R"({"call": "Animator.SetParameter", "args": [2, "jumps", 5]})",
        R"({"call": "Animator.SetParameter", "args": [2, "grounded", false]})",
        R"({"call": "Animator.SetParameter", "args": [2, "hit", true]})",
        R"({"call": "AnimatorExtension.ResetParams", "args": [2]})",
        R"({"call": "AnimatorExtension.GetCurrentAnimatorName", "args": [2]})",
        R"({"call": "AnimatorExtension.GetCurrentAnimatorNameHash", "args": [2]})",
        R"({"call": "Animator.StringToHash", "args": ["Idle"]})",
        R"({"call": "Animator.Play", "args": [2, "Run"]})",
        R"({"call": "AnimatorExtension.GetCurrentAnimatorName", "args": [2]})",
        R"({"call": "AnimatorExtension.GetBehaviour", "args": [2]})",
        R"({"call": "AnimatorParameterExtension.GetName", "args": [2, 3]})",
        // The timeline: handles 3 (director), 4 (timeline), 5 "Hero", 6 "hero".
        R"({"call": "Component.Add", "args": [1, "PlayableDirector"]})",
        R"({"call": "Timeline.Create", "args": [{"name": "Cut", "tracks": ["Hero Track", "Hero Root"], "sourceless": ["Markers"], "path": "Assets/Cut.playable"}]})",
        R"({"call": "Transform.Create", "args": ["Hero"]})",
        R"({"call": "Transform.Create", "args": ["hero"]})",
        R"({"call": "Director.SetPlayableAsset", "args": [3, 4]})",
        R"({"call": "Director.SetGenericBinding", "args": [3, 0, {"object": 5}]})",
        R"({"call": "Director.SetGenericBinding", "args": [3, 1, {"transform": 5}]})",
        R"({"call": "TimelineDirectorExtension.SetBindings", "args": [3, {"Hero": 6}]})",
        R"({"call": "TimelineDirectorExtension.SetBindings", "args": [3, {"hero": 6}]})",
        R"({"call": "TimelineDirectorExtension.SetPlayable", "args": [3, "Assets/Cut.playable"]})",
        R"({"call": "TimelineDirectorExtension.SetPlayable", "args": [3, "Assets/Cut.playable"]})",
        R"({"call": "TimelineDirectorExtension.SetPlayable", "args": [3, "Assets/Missing.playable"]})",
        R"({"call": "ResourceComponent.Create"})",
        R"({"call": "TResources.Load", "args": ["Assets/Cut.playable", "PlayableAsset"]})",
        R"({"call": "TResources.Load", "args": ["Assets/Cut.playable", "DataAsset"]})",
    });
    ASSERT_EQ(answers.size(), 29u);
    // Without this check the false expected after the reset would prove nothing, because a trigger
    // that was never set would read the same.
    EXPECT_EQ(answers[5]["result"][3]["value"], true) << "the trigger is set";
    EXPECT_EQ(answers[6]["result"], json::parse(R"([{"name": "speed", "type": 1, "value": 1.5}, {"name": "jumps", "type": 3, "value": 2},
                                                     {"name": "grounded", "type": 4, "value": true}, {"name": "hit", "type": 9, "value": false}])"));
    // The name is that of the clip, "idle", not of the state, "Idle".
    EXPECT_EQ(answers[7]["result"], "idle");
    // The hash, by contrast, is taken from the state name. Comparing two answers avoids writing
    // the hash value into the test.
    EXPECT_EQ(answers[8]["result"], answers[9]["result"]);
    EXPECT_EQ(answers[11]["result"], "") << "a state without a clip";
    // Only the Idle state was created with a behaviour. It is entered at the start and left when
    // Play switches to Run, which gives one enter and one exit, and the last state it saw is still
    // Idle. The hash is spliced in from answer 9.
    EXPECT_EQ(answers[12]["result"], json::parse(R"({"enters": 1, "exits": 1, "lastState": )" + answers[9]["result"].dump() + "}"));
    // Parameter indexes start at 0, so 3 is the fourth parameter.
    EXPECT_EQ(answers[13]["result"], "hit");

    // The expected state once both SetGenericBinding calls are done: one stream bound to the
    // object and one to the transform of handle 5, while the sourceless stream stays listed with a
    // null binding.
    const json boundToHero = json::parse(R"([{"streamName": "Hero Track", "binding": {"kind": "object", "name": "Hero", "transform": 5}},
                                             {"streamName": "Hero Root", "binding": {"kind": "transform", "name": "Hero", "transform": 5}},
                                             {"streamName": "Markers", "binding": null}])");
    EXPECT_EQ(answers[20]["result"], boundToHero);
    EXPECT_EQ(answers[21]["result"], boundToHero) << "the key Hero does not match: keys are lower case";
    // The key "hero" matches both streams, whose names start with "Hero". Each stream keeps its
    // kind of binding, object or transform, and only the target moves from handle 5 to 6.
    EXPECT_EQ(answers[22]["result"][0]["binding"], json::parse(R"({"kind": "object", "name": "hero", "transform": 6})"));
    EXPECT_EQ(answers[22]["result"][1]["binding"], json::parse(R"({"kind": "transform", "name": "hero", "transform": 6})"));
    EXPECT_EQ(answers[23]["result"], json::parse(R"({"playable": "Cut", "references": 1})"));
    EXPECT_EQ(answers[24]["result"], json::parse(R"({"playable": "Cut", "references": 2})")) << "each call keeps one reference";
    // Asking for a path that no timeline was created under clears the playable instead of keeping
    // "Cut" from the call before.
    EXPECT_EQ(answers[25]["result"]["playable"], nullptr);
    EXPECT_EQ(answers[26]["result"]["helperType"], "Corvane.Runtime.DefaultResourceHelper");
    // The same path is loaded twice with different type names, so the type alone decides between
    // the asset and null.
    EXPECT_EQ(answers[27]["result"], "Cut") << "the default helper's typed load";
    EXPECT_EQ(answers[28]["result"], nullptr) << "not a data asset";
}

// Handles in order: root 1 and its renderer 2, shown 3 and its renderer 4, hidden 5 and its
// renderer 6, the follower 7, and the auto-release component 8.
TEST(EngineProbe, FindsRenderersAndReleasesAutoReleasedAssets) {
    auto answers = RunProbe({
        R"({"call": "Transform.Create", "args": ["root"]})",
        R"({"call": "Component.Add", "args": [1, "MeshRenderer"]})",
        R"({"call": "Transform.Create", "args": ["shown", 1]})",
        R"({"call": "Component.Add", "args": [3, "MeshRenderer"]})",
        R"({"call": "Transform.Create", "args": ["hidden", 1]})",
        R"({"call": "Component.Add", "args": [5, "MeshRenderer"]})",
        R"({"call": "SceneObjectExtension.Hide", "args": [5]})",
        R"({"call": "SceneObjectExtension.GetRenderersInChildren", "args": [1]})",
        R"({"call": "SceneObjectExtension.HasRegionFollow", "args": [1]})",
        R"({"call": "EngineExtension.GetOrAddComponent", "args": [5, "RegionFollower"]})",
        R"({"call": "SceneObjectExtension.HasRegionFollow", "args": [1]})",
        R"({"call": "Asset.Load", "args": ["Assets/UI/Logo.png"]})",
        R"({"call": "EngineExtension.AutoReleaseAsset", "args": [3, "UI/Logo.png"]})",
        R"({"call": "EngineExtension.AutoReleaseAsset", "args": [3, "Assets/UI/Logo.png"]})",
        R"({"call": "SceneObjectExtension.DestroySceneObj", "args": [3]})",
        R"({"call": "Asset.ReferenceCount", "args": ["Assets/UI/Logo.png"]})",
        R"({"call": "Frame.Step"})",
        R"({"call": "Asset.ReferenceCount", "args": ["Assets/UI/Logo.png"]})",
    });
    ASSERT_EQ(answers.size(), 18u);
    // The search includes the root's own renderer, 2. Renderer 6 is missing because its object, 5,
    // was hidden just before.
    EXPECT_EQ(answers[7]["result"], json::parse("[2, 4]")) << "inactive objects' renderers are left out";
    EXPECT_EQ(answers[8]["result"], false);
    EXPECT_EQ(answers[10]["result"], true) << "the skeletal handles' follower, on an inactive descendant";
    EXPECT_EQ(answers[11]["result"], 1);
    // The path was given without the leading "Assets/" and is answered with it. That is why the
    // next request, which spells out the full path, finds the same component.
    EXPECT_EQ(answers[12]["result"], json::parse(R"({"component": 8, "path": "Assets/UI/Logo.png"})"));
    EXPECT_EQ(answers[13]["result"], answers[12]["result"]) << "the same component again";
    // The count is still 1 after two AutoReleaseAsset calls, so they take over the reference made
    // by Asset.Load and add none. Destroying the object does not release it at once; Frame.Step
    // does.
    EXPECT_EQ(answers[15]["result"], 1) << "released when the object goes, at the end of the frame";
    EXPECT_EQ(answers[17]["result"], 0);
}

TEST(EngineProbe, AnswersTheOtherExtensionsAndTheFacade) {
    // Each request with its whole answer; the handles count from 1 in order.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"call": "Transform.Create", "args": ["root", null, {"position": {"x": 1, "y": 2, "z": 3}}]})", R"({"result": 1})"},
        {R"({"call": "Transform.Create", "args": ["Deep", 1]})", R"({"result": 2})"},
        {R"({"call": "TransformExtension.LocalScaleX", "args": [1, 4]})", ""},
        {R"({"call": "EngineExtension.AddPositionY", "args": [1, 0.5]})", ""},
        {R"({"call": "TransformExtension.GetXYZ", "args": [1]})", R"({"result": {"x": 1.0, "y": 2.5, "z": 3.0}})"},
        {R"({"call": "TransformExtension.PositionX", "args": [1, {"scale": 2, "offset": 0.5}]})", ""},
        {R"({"call": "TransformExtension.GetPositionX", "args": [1]})", R"({"result": 2.5})"},
        {R"({"call": "TransformExtension.LocalPosition", "args": [2, {"rawX": 6442450944, "rawY": -2147483648}]})", ""},
        {R"({"call": "TransformExtension.GetLocalPosition", "args": [2]})", R"({"result": {"x": 1.5, "y": -0.5, "z": 0.0}})"},
        {R"({"call": "TransformExtension.GetLossyScale", "args": [2]})", R"({"result": {"x": 4.0, "y": 1.0, "z": 1.0}})"},
        {R"({"call": "TransformExtension.ActionRecursion", "args": [1]})", R"({"result": [1, 2]})"},
        {R"({"call": "TransformExtension.FindChildRecursion", "args": [1, "deep", "OrdinalIgnoreCase"]})", R"({"result": 2})"},
        {R"({"call": "TransformExtension.FindChildRecursion", "args": [1, "deep", "Ordinal"]})", R"({"result": null})"},
        {R"({"call": "Component.Add", "args": [1, "RectTransform"]})", R"({"result": 1})"},
        {R"({"call": "RectTransformExtension.SetSizeWidth", "args": [1, 50]})", ""},
        {R"({"call": "RectTransformExtension.GetWorldSize", "args": [1]})", R"({"result": {"x": 50.0, "y": 100.0, "z": 0.0}})"},
        {R"({"call": "Component.Add", "args": [2, "Toggle"]})", R"({"result": 3})"},
        {R"({"call": "ToggleExtension.RegOnValueChangedEvent", "args": [3]})", R"({"result": 1})"},
        {R"({"call": "Toggle.SetIsOn", "args": [3, true]})", R"({"result": [{"toggle": 3, "value": true}]})"},
        {R"({"call": "SelectableExtension.CancalAllTransitions", "args": [3]})", ""},
        {R"({"call": "SelectableExtension.DisableInteract", "args": [3]})",
         R"({"result": {"enabled": true, "interactable": false, "isOn": true, "listeners": 1, "name": "Deep", "transition": 0}})"},
        {R"({"call": "BehaviourExtension.Disable", "args": [3]})", R"({"result": false})"},
        {R"({"call": "ColorExtension.HtmlStringToColorRef", "args": ["xyz", {"r": 0.5, "a": 1}]})",
         R"({"result": {"r": 0.5, "g": 0.0, "b": 0.0, "a": 1.0}})"},
        {R"({"call": "CallbackExtension.InvokeGracefully", "args": [true, [1, "a"]]})", R"({"result": {"invoked": true, "calls": [[1, "a"]]}})"},
        {R"({"call": "CallbackExtension.InvokeGracefully", "args": [false, []]})", R"({"result": {"invoked": false, "calls": []}})"},
        {R"({"call": "CallbackExtension.GetRandomWithPower", "args": [[["a", 3], ["b", 1]], [3]]})", R"({"result": "b"})"},
        {R"({"call": "UIObject.Create", "args": [{"component": true}]})", R"({"result": 4})"},
        {R"({"call": "UIComponentExtensions.SetDisplayName", "args": [4, "Shop"]})",
         R"({"result": {"component": "Shop", "container": "Shop", "object": "Shop"}})"},
        {R"({"call": "UIObject.Create", "args": [{"textField": true}]})", R"({"result": 5})"},
        {R"({"call": "UITextFieldExtensions.SetTextInt", "args": [5, -42]})", R"({"result": "-42"})"},
        {R"({"call": "TResources.SetResourceHelper", "args": [null]})",
         R"({"error": {"type": "Exception", "message": "Resources helper is invalid."}})"},
        {R"({"call": "LoadAssetCallbacks.Create", "args": [{"success": false}]})",
         R"({"error": {"type": "Exception", "message": "Load asset success callback is invalid."}})"},
        {R"({"call": "GameTickWatcher.ElapseTime", "args": [50, 50.0019996]})", json(0.001f).dump().insert(0, R"({"result": )") + "}"},
        {R"({"call": "Helper.CreateHelper", "args": ["", null]})", R"({"result": null})"},
        {R"({"call": "Helper.CreateHelper", "args": ["Corvane.Runtime.AutoReleaseAsset"]})", R"({"result": null})"},
        {R"({"call": "Helper.CreateHelper", "args": ["Corvane.Runtime.DefaultResourceHelper"]})",
         R"({"result": {"component": 6, "name": "Corvane.Runtime.DefaultResourceHelper", "isCustom": false, "inScene": true}})"},
        {R"({"call": "Transform.Create", "args": ["Template", null, {"template": true}]})", R"({"result": 7})"},
        {R"({"call": "EngineExtension.GetOrAddComponent", "args": [7, "Corvane.Runtime.DefaultResourceHelper"]})", R"({"result": 8})"},
        {R"({"call": "Helper.CreateHelper", "args": ["", 8]})",
         R"({"result": {"component": 9, "name": "Template", "isCustom": false, "inScene": true}})"},
    };
    std::vector<std::string> requests;
    // All requests go into a single run, in table order, because later cases use handles and
    // values left by earlier ones.
    for (const auto& c : cases) requests.push_back(c.first);
    auto answers = RunProbe(requests);
    ASSERT_EQ(answers.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // An empty expectation means that the case is there for its effect: the call must succeed,
        // but its result is not pinned. Other cases are compared as parsed JSON, so key order and
        // spacing do not matter.
        if (cases[i].second.empty()) EXPECT_TRUE(answers[i].contains("result")) << cases[i].first;
        else EXPECT_EQ(answers[i], json::parse(cases[i].second)) << cases[i].first;
    }
}

// All the examples share one run, so a handle left behind by one of them would push the final
// Transform.Create above 1.
TEST(EngineProbe, EveryExampleRunsOnObjectsOfItsOwn) {
    const std::vector<std::string> classes = {"TransformExtension",      "SceneObjectExtension", "EngineExtension",
                                              "BehaviourExtension",      "CameraExtension",      "GraphicExtension",
                                              "SpriteRendererExtension", "ImageExtension",       "CallbackExtension"};
    std::vector<std::string> requests;
    for (const auto& c : classes) requests.push_back(R"({"call": ")" + c + R"(.Example"})");
    // A handle made afterwards is the first: the examples' objects take none.
    requests.push_back(R"({"call": "Transform.Create", "args": ["after"]})");
    auto answers = RunProbe(requests);
    ASSERT_EQ(answers.size(), requests.size());
    // An example that throws would answer with an error, so a null result means that it ran to its
    // end.
    for (std::size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(answers[i], json::parse(R"({"result": null})")) << classes[i];
    EXPECT_EQ(answers.back(), json::parse(R"({"result": 1})"));
}

// A new engine call needs an entry on the reference page, with its name in backquotes, or this
// test fails.
TEST(EngineProbe, EveryEngineCallIsOnTheReferencePage) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/helpers/engine/extension_probe/REFERENCE.md");
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A page that cannot be opened reads as an empty string. Stopping here gives one clear failure
    // instead of one for each call name.
    ASSERT_FALSE(page.empty());
    Corvane::Probe::Probe helpersOnly;
    // The names a Probe has before AddEngineCalls are the baseline. They are skipped below, so
    // just the engine's additions are checked.
    auto base = helpersOnly.CallNames();
    std::set<std::string> known(base.begin(), base.end());
    Corvane::Probe::Probe probe;
    Corvane::Probe::AddEngineCalls(probe);
    int engineCalls = 0;
    for (const auto& name : probe.CallNames()) {
        if (known.count(name)) continue;
        ++engineCalls;
        // The backquotes are part of the search so that a longer name cannot stand in for a
        // shorter one: TResources.LoadAsset on the page does not count as TResources.Load.
        EXPECT_NE(page.find("`" + name + "`"), std::string::npos) << name;
    }
    // Guards against a pass on nothing: if AddEngineCalls registered no names, the loop would have
    // made no checks.
    EXPECT_GT(engineCalls, 150);
}

}  // namespace
