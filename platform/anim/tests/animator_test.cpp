/*
 * Exercises the animator and the playable director through their public calls. The animator tests
 * build a controller with layers, states and parameters, assign it, and then read back state,
 * warnings and a log filled by recording behaviours. The director test binds a timeline's track to
 * scene objects and checks what the binding reads after a rebind and a destroy. Global state is
 * reset around each test, so none depends on what another left behind.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include "platform/anim/playable_director.h"
#include "platform/base/statics.h"
#include "testing/console_capture.h"

namespace Corvane::Platform {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllStatics(); }
    void TearDown() override { ResetAllStatics(); }
};

struct Entry {
    std::string what;
    int hash;
    int layer;
    bool sameAnimator;
};

// Logs each callback to a list owned by the test body. It takes the address of the test's animator
// pointer, not the pointer itself, because the recorders are built before the animator exists; the
// comparison reads the pointer at callback time.
class Recorder : public StateMachineBehaviour {
public:
    explicit Recorder(std::vector<Entry>* log, Animator** expected) : m_log(log), m_expected(expected) {}
    void OnStateEnter(Animator& a, const AnimatorStateInfo& info, int layer) override {
        m_log->push_back({"enter", info.shortNameHash, layer, &a == *m_expected});
    }
    void OnStateExit(Animator& a, const AnimatorStateInfo& info, int layer) override {
        m_log->push_back({"exit", info.shortNameHash, layer, &a == *m_expected});
    }

private:
    std::vector<Entry>* m_log;
    Animator** m_expected;
};

class Other : public StateMachineBehaviour {};

TEST_F(AnimatorTest, StateNamesHashWithThirtyTwoBitFnv1a) {
    // Published FNV-1a test vectors.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(0x811c9dc5u));
    // One byte by hand: 0x811c9dc5 xor 0x61 is 0x811c9da4, and that times the prime 0x01000193,
    // modulo 2^32, is 0xe40c292c. The value is above the int range, so the cast turns it into the
    // negative int with the same bits.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("foobar"), static_cast<int>(0xbf9cf968u));
}

TEST_F(AnimatorTest, BehavioursHearEntryAndExitWithTheAnimatorTheStateAndTheLayer) {
    std::vector<Entry> log;
    Animator* self = nullptr;
    auto ctl = std::make_shared<AnimatorController>();
    auto clip = std::make_shared<AnimationClip>("idle_clip", 2.0f);
    auto& base = ctl->AddLayer("Base");
    base.AddState("Idle").SetMotion(clip, true).AddBehaviour(std::make_shared<Recorder>(&log, &self));
    base.AddState("Run").AddBehaviour(std::make_shared<Recorder>(&log, &self));
    ctl->AddLayer("Upper").AddState("Wave").AddBehaviour(std::make_shared<Recorder>(&log, &self));

    auto go = SceneObject::Create("hero");
    auto anim = go->AddComponent<Animator>();
    // Must be set before the controller is assigned, because that assignment already fires the
    // enter callbacks that compare against it.
    self = anim.Get();
    anim->SetRuntimeAnimatorController(ctl);  // enabled and active: both layers enter their defaults
    int idle = Animator::StringToHash("Idle"), run = Animator::StringToHash("Run"),
        wave = Animator::StringToHash("Wave");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "enter");
    EXPECT_EQ(log[0].hash, idle);
    EXPECT_EQ(log[0].layer, 0);
    EXPECT_TRUE(log[0].sameAnimator);
    EXPECT_EQ(log[1].hash, wave);
    EXPECT_EQ(log[1].layer, 1);

    AnimatorStateInfo info = anim->GetCurrentAnimatorStateInfo(0);
    // A state answers to its short name and to the name qualified by its layer.
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base.Idle"));
    EXPECT_TRUE(info.loop);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    // Normalized time is a fraction of the clip length: 0.5 seconds of a 2 second clip is 0.25.
    anim->Update(0.5f);
    EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    auto clips = anim->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].clip->Name(), "idle_clip");

    log.clear();
    anim->Play("Run");
    // A switch is two entries in a fixed order: the old state exits before the new one enters.
    // Layer 1 is untouched and logs nothing.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "exit");
    EXPECT_EQ(log[0].hash, idle);
    EXPECT_EQ(log[1].what, "enter");
    EXPECT_EQ(log[1].hash, run);
    EXPECT_EQ(anim->GetCurrentAnimatorClipInfo(0).size(), 0u);  // Run has no clip

    // Cleared so that the check below proves a failed Play fires no callbacks: the layer does not
    // leave its state when the target is not found.
    log.clear();
    Testing::ConsoleCapture console;
    anim->Play("Fly");
    anim->Play("Run", 1);  // Run is not on layer 1
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(console.Texts(LogType::Warning),
              (std::vector<std::string>{"Animator.Play: State could not be found",
                                        "Animator.Play: State could not be found"}));

    // Disabled and enabled again: every layer restarts in its default state.
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    // Four entries for two layers. The second and fourth carry the default states Idle and Wave,
    // although layer 0 was in Run before the animator was disabled.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].hash, idle);
    EXPECT_EQ(log[3].hash, wave);

    EXPECT_TRUE(anim->GetBehaviour<Recorder>());
    EXPECT_FALSE(anim->GetBehaviour<Other>());
    // The controller has two layers, so index 5 is out of range; the query returns an info with
    // hash 0 instead of throwing.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(5).shortNameHash, 0);
}

TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndKeepTheirKind) {
    auto ctl = std::make_shared<AnimatorController>();
    // The fields after the kind are the float, int and bool defaults, in that order; only the one
    // matching the kind is read back below.
    ctl->AddParameter({"speed", AnimatorControllerParameterType::Float, 1.5f, 0, false});
    ctl->AddParameter({"count", AnimatorControllerParameterType::Int, 0, 7, false});
    ctl->AddParameter({"grounded", AnimatorControllerParameterType::Bool, 0, 0, true});
    ctl->AddParameter({"jump", AnimatorControllerParameterType::Trigger});
    auto anim = SceneObject::Create()->AddComponent<Animator>();
    anim->SetRuntimeAnimatorController(ctl);
    EXPECT_EQ(anim->ParameterCount(), 4);
    EXPECT_EQ(anim->GetParameter(1).name, "count");
    // Four parameters make 0 to 3 the valid indices. A bad index throws, while an unknown name
    // below only warns and reads as 0.
    EXPECT_THROW(anim->GetParameter(4), IndexOutOfRangeException);
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 1.5f);
    // Parameters can be reached by name or by the hash of the name.
    EXPECT_EQ(anim->GetInteger(Animator::StringToHash("count")), 7);
    EXPECT_TRUE(anim->GetBool("grounded"));

    anim->SetFloat("speed", 3);
    anim->SetInteger("count", 2);
    anim->SetTrigger("jump");
    EXPECT_TRUE(anim->IsTriggerSet("jump"));
    anim->ResetTrigger(Animator::StringToHash("jump"));
    EXPECT_FALSE(anim->IsTriggerSet("jump"));

    Testing::ConsoleCapture console;
    // A kind mismatch is reported with the same text as a missing parameter, and the stored float
    // stays at 3.
    anim->SetInteger("speed", 9);  // a float parameter
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 3.0f);
    EXPECT_EQ(anim->GetInteger("missing"), 0);
    EXPECT_EQ(console.Texts(LogType::Warning),
              (std::vector<std::string>{"Parameter 'speed' does not exist.", "Parameter 'missing' does not exist."}));

    // A new controller starts from its own defaults.
    anim->SetRuntimeAnimatorController(ctl);
    // The very same controller is assigned again, which is enough to discard the 3 set above and
    // return to 1.5.
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 1.5f);
}

TEST_F(AnimatorTest, StatesAddedWithoutAControllerPlayOnTheFirstLayer) {
    auto anim = SceneObject::Create()->AddComponent<Animator>();
    anim->AddState("Close");
    anim->AddState("Open");
    EXPECT_TRUE(anim->HasState("Open"));
    EXPECT_FALSE(anim->HasState("Shut"));
    EXPECT_EQ(anim->CurrentState(), "");
    anim->Play("Open");
    EXPECT_EQ(anim->CurrentState(), "Open");
    Testing::ConsoleCapture console;
    anim->Play("Shut");
    EXPECT_EQ(anim->CurrentState(), "Open");
    // Both Play calls count, including the one for the unknown state that left Open current.
    EXPECT_EQ(anim->PlayCount(), 2);
}

TEST_F(AnimatorTest, DirectorBindingsFollowTheirSourcesAndObjects) {
    auto timeline = std::make_shared<TimelineAsset>();
    auto hero = timeline->AddTrack("Hero");
    timeline->AddOutputWithoutSource("Markers");
    auto outputs = timeline->Outputs();
    // One track and one marker output; the track comes first and carries itself as the source, the
    // marker output carries null.
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].sourceObject, hero);
    EXPECT_EQ(outputs[1].sourceObject, nullptr);

    auto director = SceneObject::Create("cut")->AddComponent<PlayableDirector>();
    director->SetPlayableAsset(timeline);
    auto a = SceneObject::Create("a"), b = SceneObject::Create("b");
    director->SetGenericBinding(hero, a);
    EXPECT_EQ(director->GetGenericBinding(hero.get()), Ref<EngineObject>(a));
    // Binding the same source again replaces the earlier object, so the lookup now yields a
    // Transform and not the scene object a.
    director->SetGenericBinding(hero, b->GetTransform());
    EXPECT_TRUE(director->GetGenericBinding(hero.get()).As<Transform>());
    // The bound value is b's transform, not b itself, so this shows that destroying an object also
    // empties handles to its components. The track is still alive here; only the value has gone.
    SceneObject::DestroyImmediate(b);
    EXPECT_FALSE(director->GetGenericBinding(hero.get()));
}

}  // namespace
}  // namespace Corvane::Platform
