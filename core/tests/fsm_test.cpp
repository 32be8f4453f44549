/*
 * Drives state machines made by FsmManager through create, start, tick, change and destroy, and
 * judges them mainly by a text log kept in each machine's owner. State hooks append their own word
 * plus the state's number, so one vector comparison shows both which hooks ran and in what order.
 * The fixture resets the process-wide statics around each test, then builds an active manager, one
 * owner and three states that the tests combine. Lookups by template type and by runtime type
 * record are both used, because they must reach the same machine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fsm_manager.h"
#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "testing/throws.h"

namespace FsmTest {

using Corvane::Runtime::FsmState;
using Corvane::Runtime::IFsm;

// The owner that machines act for. The log sits here and not in the states, so hooks of different
// states on one machine form a single sequence; tests that need separate sequences make a second
// Door.
struct Door : Corvane::Platform::Object {
    std::vector<std::string> log;
};
// Has no registration below, so its name in TypeNamePair must come from the C++ type itself.
struct Unregistered {};

// Records every hook; `onUpdate` lets a test act from inside a tick.
template <int N>
struct Rec : FsmState<Door> {
    // Runs after "update" has been logged, so a state change made inside it puts its "leave" and
    // "enter" entries behind that "update". Left empty, it is skipped.
    std::function<void(IFsm<Door>*, float, float)> onUpdate;
    std::function<void(IFsm<Door>*)> onInit;
    void Log(IFsm<Door>* fsm, const std::string& what) {
        // A machine has no owner once it is destroyed, so the pointer is tested first. The
        // "destroy" entries expected below thus also show that the owner is still set while
        // OnDestroy runs.
        if (auto d = fsm->Owner()) d->log.push_back(what + std::to_string(N));
    }
    void OnInit(IFsm<Door>* fsm) override {
        Log(fsm, "init");
        if (onInit) onInit(fsm);
    }
    void OnEnter(IFsm<Door>* fsm) override { Log(fsm, "enter"); }
    void OnUpdate(IFsm<Door>* fsm, float e, float r) override {
        Log(fsm, "update");
        if (onUpdate) onUpdate(fsm, e, r);
    }
    // The flag tells the two ways out apart: a change to another state logs "leave1", while the
    // end of the machine logs "shutdown1".
    void OnLeave(IFsm<Door>* fsm, bool shutdown) override { Log(fsm, shutdown ? "shutdown" : "leave"); }
    void OnDestroy(IFsm<Door>* fsm) override { Log(fsm, "destroy"); }
};
using A = Rec<1>;
using B = Rec<2>;
using C = Rec<3>;
// Registered, but with Object as its base, so a type record exists for it and still has to be
// refused wherever a state is wanted.
struct NotState : Corvane::Platform::Object {};
// A registered state whose direct base is not registered.
struct Middle : FsmState<Door> {};
// Logs nothing, since it overrides no hooks; its test looks at CurrentState instead.
struct Leaf : Middle {};

}  // namespace FsmTest

// These strings are the names that the tests expect in FullName, CurrentStateName and exception
// texts, so renaming one means changing those expectations too.
CORVANE_REGISTER_TYPE(FsmTest::Door, "Corvane.Tests.Door")
CORVANE_REGISTER_TYPE(FsmTest::A, "Corvane.Tests.StateA", Corvane::Runtime::FsmState<FsmTest::Door>)
CORVANE_REGISTER_TYPE(FsmTest::B, "Corvane.Tests.StateB", Corvane::Runtime::FsmState<FsmTest::Door>)
CORVANE_REGISTER_TYPE(FsmTest::C, "Corvane.Tests.StateC", Corvane::Runtime::FsmState<FsmTest::Door>)
CORVANE_REGISTER_TYPE(FsmTest::NotState, "Corvane.Tests.NotState", Corvane::Platform::Object)
CORVANE_REGISTER_TYPE(FsmTest::Leaf, "Corvane.Tests.Leaf", FsmTest::Middle)

namespace Corvane::Runtime {
namespace {

using Corvane::Testing::ThrowsExactly;

using namespace FsmTest;
using Platform::TypeOf;
using Strings = std::vector<std::string>;

class FsmTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the manager is built, so that the manager and its machines start from fresh
        // statics and not from what an earlier test left.
        Platform::ResetAllStatics();
        mgr = std::make_shared<FsmManager>();
        mgr->Active();
        door = std::make_shared<Door>();
        a = std::make_shared<A>();
        b = std::make_shared<B>();
        c = std::make_shared<C>();
    }
    void TearDown() override {
        // The fixture lets go of the manager before the statics are reset under it.
        mgr.reset();
        Platform::ResetAllStatics();
    }
    // The order matters: OnInit and OnDestroy are expected to run in list order. The list shares
    // the fixture's state objects, so a callback set on one of them acts in whichever machine
    // holds it.
    FsmManager::StateList<Door> States() { return {a, b, c}; }
    std::shared_ptr<FsmManager> mgr;
    std::shared_ptr<Door> door;
    // Kept by concrete type so that tests can set the callbacks and call the ChangeState templates
    // directly.
    std::shared_ptr<A> a;
    std::shared_ptr<B> b;
    std::shared_ptr<C> c;
};

// The text is the type's full name, followed by a dot and the name when the name is not empty.
TEST(TypeNamePair, TextFormsAndEquality) {
    struct Row {
        const char* name;
        TypeNamePair pair;
        std::string text;
    };
    const Row rows[] = {
        {"registered, empty name", TypeNamePair::Of<Door>(""), "Corvane.Tests.Door"},
        {"registered, named", TypeNamePair::Of<Door>("front"), "Corvane.Tests.Door.front"},
        {"by type record", TypeNamePair(TypeOf<Door>(), "x"), "Corvane.Tests.Door.x"},
        // an unregistered type still has a dotted full name
        {"unregistered", TypeNamePair::Of<Unregistered>(), "FsmTest.Unregistered"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.pair.ToString(), r.text);
    }
    // A pair without a type can be constructed; the failure comes when its text is asked for.
    EXPECT_THAT([] { (void)TypeNamePair().ToString(); }, ThrowsExactly<Platform::Exception>("Type is invalid."));
    EXPECT_EQ(TypeNamePair::Of<Door>(), TypeNamePair(TypeOf<Door>(), ""));
    // Equal pairs must hash alike, or a hash lookup by type record could miss an entry stored
    // under the template form.
    EXPECT_EQ(TypeNamePair::Hash{}(TypeNamePair::Of<Door>("k")), TypeNamePair::Hash{}(TypeNamePair(TypeOf<Door>(), "k")));
    EXPECT_NE(TypeNamePair::Of<Door>("k"), TypeNamePair::Of<Door>("K"));
    EXPECT_NE(TypeNamePair::Of<Door>(), TypeNamePair::Of<Unregistered>());
}

TEST_F(FsmTestBase, LifecycleRunsHooksInOrder) {
    std::vector<bool> seen;  // what B's OnInit can see: A yes, C not yet
    b->onInit = [&](IFsm<Door>* fsm) {
        // Each state joins the machine just before its own OnInit, so B finds A and itself. An
        // OnInit hook must not count on states that come later in the list.
        seen = {fsm->HasState<A>(), fsm->HasState<B>(), fsm->HasState<C>()};
    };
    a->onUpdate = [&](IFsm<Door>* fsm, float, float) {
        // Two ticks of 0.25 add up to exactly 0.5 in binary floating point, so the change comes in
        // the second tick without rounding trouble. After the first tick the time is 0.25 and A
        // stays.
        if (fsm->CurrentStateTime() >= 0.5f) a->ChangeState<B>(fsm);
    };
    auto fsm = mgr->CreateFsm<Door>("front", door, States());
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_EQ(fsm->FullName(), "Corvane.Tests.Door.front");
    EXPECT_EQ(fsm->FsmStateCount(), 3);
    mgr->Tick(1, 1);  // not started: nothing
    fsm->Start<A>();
    mgr->Tick(0.25f, 1);
    mgr->Tick(0.25f, 1);
    EXPECT_EQ(fsm->CurrentState(), b);
    // The change restarts the state time, and B is not updated in the tick that brought it in: the
    // log shows "update2" after the third tick alone.
    EXPECT_EQ(fsm->CurrentStateTime(), 0.0f);
    // A second handle, through the untyped base, that is read again after the machine has been
    // destroyed.
    auto base = mgr->GetFsm(TypeOf<Door>(), "front");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->CurrentStateName(), "Corvane.Tests.StateB");
    mgr->Tick(0.125f, 1);
    EXPECT_EQ(fsm->CurrentStateTime(), 0.125f);

    EXPECT_TRUE(mgr->DestroyFsm<Door>("front"));
    // A key that is no longer there is an ordinary false result, not an exception.
    EXPECT_FALSE(mgr->DestroyFsm<Door>("front"));
    // B is current when the machine ends, so it alone gets a shutdown entry; the destroy hooks
    // then run for the three states in list order, whether they were current or not.
    EXPECT_EQ(door->log, (Strings{"init1", "init2", "init3", "enter1", "update1", "update1", "leave1", "enter2",
                                  "update2", "shutdown2", "destroy1", "destroy2", "destroy3"}));
    // The handles held here outlive the machine's removal from the manager. They stay readable but
    // find it emptied: no owner, no states and an empty current state name.
    EXPECT_TRUE(fsm->IsDestroyed());
    EXPECT_EQ(fsm->Owner(), nullptr);
    EXPECT_EQ(fsm->FsmStateCount(), 0);
    EXPECT_EQ(base->CurrentStateName(), "");
    EXPECT_EQ(mgr->Count(), 0);
}

TEST_F(FsmTestBase, NamedAndTypeRecordFormsAgree) {
    auto fsm = mgr->CreateFsm<Door>(door, States());  // no name: the empty name
    EXPECT_TRUE(mgr->HasFsm<Door>(""));
    EXPECT_TRUE(mgr->HasFsm(TypeOf<Door>()));
    EXPECT_FALSE(mgr->HasFsm(TypeOf<Door>(), "other"));
    EXPECT_EQ(mgr->GetFsm<Door>(), fsm);
    EXPECT_EQ(mgr->GetFsm<Door>("nope"), nullptr);
    EXPECT_EQ(fsm->FullName(), "Corvane.Tests.Door");
    fsm->Start(TypeOf<A>());
    // A state can request the change outside a hook. It takes effect at once, with no tick in
    // between.
    a->ChangeState(fsm.get(), TypeOf<C>());
    EXPECT_EQ(fsm->CurrentState(), c);
    EXPECT_EQ(fsm->GetState(TypeOf<B>()), b);
    EXPECT_EQ(fsm->GetAllStates(), (FsmManager::StateList<Door>{a, b, c}));
    // Starts with two null entries to show that GetAllFsms replaces the contents: appending would
    // give a size of 3, not 1.
    std::vector<std::shared_ptr<FsmBase>> all{nullptr, nullptr};
    mgr->GetAllFsms(&all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(mgr->DestroyFsm(all[0]));
    EXPECT_FALSE(mgr->HasFsm<Door>());
}

// The state check walked registered bases only, so a state whose direct
// base is unregistered was refused as "State type ... is invalid".
TEST_F(FsmTestBase, StateWithAnUnregisteredBaseBetweenIsAState) {
    auto leaf = std::make_shared<Leaf>();
    auto fsm = mgr->CreateFsm<Door>("leafy", door, {a, leaf});
    EXPECT_TRUE(fsm->HasState(TypeOf<Leaf>()));
    fsm->Start(TypeOf<Leaf>());
    EXPECT_EQ(fsm->CurrentState(), leaf);
    // The change is requested through a method that Leaf inherits by way of Middle, so the
    // unregistered step is crossed in both directions.
    leaf->ChangeState(fsm.get(), TypeOf<A>());
    EXPECT_EQ(fsm->CurrentState(), a);
    // The bare check answers false for a type that is not a state, where Start and ChangeState
    // throw for the same type.
    EXPECT_FALSE(FsmState<Door>::IsStateType(TypeOf<NotState>()));
    EXPECT_FALSE(FsmState<Door>::IsStateType(TypeOf<Door>()));
}

TEST_F(FsmTestBase, ContractViolationsThrowTheirTexts) {
    // Two machines are needed, as some failures can be reached only on a running one and others
    // only on one that has not started. They share the state objects a and b.
    auto fsm = mgr->CreateFsm<Door>("f", door, {a, b});
    auto idle = mgr->CreateFsm<Door>("idle", door, {a, b});
    fsm->Start<A>();
    const std::string key = "Corvane.Tests.Door.f";
    struct Row {
        const char* name;
        // Deferred in a function so that the call runs inside EXPECT_THAT, under the trace of its
        // row, and not while the table is built.
        std::function<void()> call;
        ::testing::Matcher<const std::function<void()>&> expected;
    };
    // The rows reuse the name "n" because a creation that fails must leave its key free. In "same
    // state twice" the second A is another object, so duplicates are told by state type and not by
    // pointer.
    const Row rows[] = {
        {"no owner", [&] { mgr->CreateFsm<Door>("n", nullptr, {a}); }, ThrowsExactly<Platform::Exception>("FSM owner is invalid.")},
        {"no states", [&] { mgr->CreateFsm<Door>("n", door, {}); }, ThrowsExactly<Platform::Exception>("FSM states is invalid.")},
        {"null state", [&] { mgr->CreateFsm<Door>("n", door, {a, nullptr}); }, ThrowsExactly<Platform::Exception>("FSM states is invalid.")},
        {"same state twice", [&] { mgr->CreateFsm<Door>("n", door, {a, std::make_shared<A>()}); },
         ThrowsExactly<Platform::Exception>("FSM 'Corvane.Tests.Door.n' state 'Corvane.Tests.StateA' is already exist.")},
        {"same key", [&] { mgr->CreateFsm<Door>("f", door, {c}); }, ThrowsExactly<Platform::Exception>("Already exist FSM '" + key + "'.")},
        {"start twice", [&] { fsm->Start<B>(); }, ThrowsExactly<Platform::Exception>("FSM is running, can not start again.")},
        {"start by record, running", [&] { fsm->Start(TypeOf<B>()); }, ThrowsExactly<Platform::Exception>("FSM is running, can not start again.")},
        {"start no type", [&] { idle->Start(nullptr); }, ThrowsExactly<Platform::Exception>("State type is invalid.")},
        {"start not a state", [&] { idle->Start(TypeOf<NotState>()); },
         ThrowsExactly<Platform::Exception>("State type 'Corvane.Tests.NotState' is invalid.")},
        {"start missing state", [&] { idle->Start<C>(); },
         ThrowsExactly<Platform::Exception>("FSM 'Corvane.Tests.Door.idle' can not start state 'Corvane.Tests.StateC' which is not exist.")},
        {"change before start", [&] { idle->ChangeState<B>(); }, ThrowsExactly<Platform::Exception>("Current state is invalid.")},
        {"change to missing", [&] { fsm->ChangeState<C>(); },
         ThrowsExactly<Platform::Exception>("FSM '" + key + "' can not change state to 'Corvane.Tests.StateC' which is not exist.")},
        {"state change, no fsm", [&] { a->ChangeState<B>(nullptr); }, ThrowsExactly<Platform::Exception>("FSM is invalid.")},
        {"state change by record, no fsm", [&] { a->ChangeState(nullptr, TypeOf<B>()); }, ThrowsExactly<Platform::Exception>("FSM is invalid.")},
        {"state change, no type", [&] { a->ChangeState(fsm.get(), nullptr); }, ThrowsExactly<Platform::Exception>("State type is invalid.")},
        {"state change, not a state", [&] { a->ChangeState(fsm.get(), TypeOf<NotState>()); },
         ThrowsExactly<Platform::Exception>("State type 'Corvane.Tests.NotState' is invalid.")},
        {"get state, not a state", [&] { fsm->GetState(TypeOf<NotState>()); },
         ThrowsExactly<Platform::Exception>("State type 'Corvane.Tests.NotState' is invalid.")},
        {"all states, no list", [&] { fsm->GetAllStates(nullptr); }, ThrowsExactly<Platform::Exception>("Results is invalid.")},
        {"all machines, no list", [&] { mgr->GetAllFsms(nullptr); }, ThrowsExactly<Platform::Exception>("Results is invalid.")},
        {"has, no owner type", [&] { mgr->HasFsm(nullptr); }, ThrowsExactly<Platform::Exception>("Owner type is invalid.")},
        {"get, no owner type", [&] { mgr->GetFsm(nullptr, "f"); }, ThrowsExactly<Platform::Exception>("Owner type is invalid.")},
        {"destroy, no owner type", [&] { mgr->DestroyFsm(nullptr, "f"); }, ThrowsExactly<Platform::Exception>("Owner type is invalid.")},
        {"destroy, no machine", [&] { mgr->DestroyFsm(std::shared_ptr<FsmBase>()); }, ThrowsExactly<Platform::Exception>("FSM is invalid.")},
        {"destroy typed, no machine", [&] { mgr->DestroyFsm<Door>(std::shared_ptr<IFsm<Door>>()); },
         ThrowsExactly<Platform::Exception>("FSM is invalid.")},
        {"data, empty name", [&] { fsm->HasData(""); }, ThrowsExactly<Platform::Exception>("Data name is invalid.")},
        {"set data, empty name", [&] { fsm->SetData<int>("", 1); }, ThrowsExactly<Platform::Exception>("Data name is invalid.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_THAT(r.call, r.expected);
    }
    // None of the failures changed the registry or the running machine.
    EXPECT_EQ(mgr->Count(), 2);
    EXPECT_EQ(fsm->CurrentState(), a);
}

TEST_F(FsmTestBase, DataSlots) {
    auto fsm = mgr->CreateFsm<Door>(door, {a});
    // Reading or removing an unknown name is not an error: the read gives a value that holds
    // nothing and the removal returns false.
    EXPECT_FALSE(fsm->GetData("hp").HasValue());
    EXPECT_FALSE(fsm->RemoveData("hp"));
    EXPECT_FALSE(fsm->HasData("hp"));
    fsm->SetData<int>("hp", 3);
    fsm->SetData("hp", 4);  // replaces
    // A string literal must come back as std::string, which the typed read below relies on.
    fsm->SetData("who", "ann");
    fsm->SetData("none", Platform::Value());  // null is a value
    EXPECT_EQ(fsm->GetData<int>("hp"), 4);
    EXPECT_EQ(fsm->GetData<std::string>("who"), "ann");
    EXPECT_TRUE(fsm->HasData("none"));
    EXPECT_FALSE(fsm->HasData("HP"));  // ordinal, case-sensitive
    // For an absent name the result depends on the type asked for. A shared pointer can express
    // null and is returned empty, while an int cannot and throws.
    EXPECT_EQ(fsm->GetData<std::shared_ptr<Door>>("absent"), nullptr);
    EXPECT_THAT([&] { (void)fsm->GetData<int>("absent"); },
                ThrowsExactly<Platform::NullReferenceException>("Object reference not set to an instance of an object."));
    // The slot holds the int 4, and a typed read does not convert it to text.
    EXPECT_THAT([&] { (void)fsm->GetData<std::string>("hp"); },
                ThrowsExactly<Platform::InvalidCastException>("Specified cast is not valid."));
    EXPECT_TRUE(fsm->RemoveData("hp"));
    EXPECT_FALSE(fsm->HasData("hp"));
    // Released and reused, the machine has no data left.
    mgr->DestroyFsm<Door>();
    auto again = mgr->CreateFsm<Door>(door, {b});
    // The old handle still points at the pooled object, so equal addresses prove that it was
    // reused. Without that, the missing "who" would say nothing about clearing.
    EXPECT_EQ(again.get(), fsm.get());
    EXPECT_FALSE(again->HasData("who"));
}

TEST_F(FsmTestBase, TickSkipsMachinesDestroyedAndCreatedDuringIt) {
    // A separate owner and state keep the second machine's hooks out of the first one's log.
    auto d2 = std::make_shared<Door>();
    auto b2 = std::make_shared<B>();
    auto first = mgr->CreateFsm<Door>("1", door, {a});
    auto second = mgr->CreateFsm<Door>("2", d2, {b2});
    first->Start<A>();
    second->Start<B>();
    // Machine "1" is ticked ahead of "2", so "2" is gone before its turn comes. That is why its
    // log has no "update2" although it was running when the tick began.
    a->onUpdate = [&](IFsm<Door>*, float, float) { mgr->DestroyFsm<Door>("2"); };
    mgr->Tick(0.1f, 0.1f);
    EXPECT_EQ(d2->log, (Strings{"init2", "enter2", "shutdown2", "destroy2"}));
    EXPECT_EQ(mgr->Count(), 1);
}

// Fault fixed: a machine destroyed and handed out again by the pool during one
// tick was ticked as if it were the old one.
TEST_F(FsmTestBase, MachineReacquiredWithinATickIsNotTickedAsTheOldOne) {
    auto d2 = std::make_shared<Door>();
    auto b2 = std::make_shared<B>();
    auto c2 = std::make_shared<C>();
    auto first = mgr->CreateFsm<Door>("1", door, {a});
    auto second = mgr->CreateFsm<Door>("2", d2, {b2});
    first->Start<A>();
    second->Start<B>();
    std::shared_ptr<IFsm<Door>> created;
    a->onUpdate = [&](IFsm<Door>*, float, float) {
        // The second tick calls this again. Without the guard it would create "3" a second time
        // and throw, because that key is taken.
        if (created) return;
        mgr->DestroyFsm<Door>("2");
        created = mgr->CreateFsm<Door>("3", d2, {c2});
        created->Start<C>();
    };
    mgr->Tick(0.1f, 0.1f);
    // Both handles are brought to the same pointer type before they are compared. The rest of the
    // test means something only if the pool handed back the same object, hence the ASSERT.
    ASSERT_EQ(created.get(), static_cast<IFsm<Door>*>(dynamic_cast<Fsm<Door>*>(second.get())));
    EXPECT_EQ(d2->log, (Strings{"init2", "enter2", "shutdown2", "destroy2", "init3", "enter3"}));
    // The new machine was started during the tick, yet the tick's 0.1 must not be counted towards
    // it.
    EXPECT_EQ(created->CurrentStateTime(), 0.0f);
    mgr->Tick(0.1f, 0.1f);  // next frame it runs
    EXPECT_EQ(d2->log.back(), "update3");
}

TEST_F(FsmTestBase, StateTimeFollowsScaledTimeWhileHooksGetUnscaled) {
    std::vector<std::pair<float, float>> got;
    // Collects the scaled time first and the unscaled time second.
    a->onUpdate = [&](IFsm<Door>*, float e, float r) { got.emplace_back(e, r); };
    auto fsm = mgr->CreateFsm<Door>(door, {a});
    fsm->Start<A>();
    // With scale 0 a frame of 0.25 gives the pair (0, 0.25) and the state time stands still. With
    // scale 2 the same frame gives (0.5, 0.25), which brings the state time to 0.5.
    Platform::Clock::SetTimeScale(0);
    Platform::FrameLoop::Step(0.25f);
    // Unlike Tick, this takes no times as arguments, so the frame has to be stepped first.
    mgr->OnUpdate();
    EXPECT_EQ(fsm->CurrentStateTime(), 0.0f);
    Platform::Clock::SetTimeScale(2);
    Platform::FrameLoop::Step(0.25f);
    mgr->OnUpdate();
    EXPECT_EQ(fsm->CurrentStateTime(), 0.5f);
    EXPECT_EQ(got, (std::vector<std::pair<float, float>>{{0.0f, 0.25f}, {0.5f, 0.25f}}));
}

TEST_F(FsmTestBase, DestroyShutsEveryMachineDownButReleaseDoesNot) {
    auto d2 = std::make_shared<Door>();
    mgr->CreateFsm<Door>("1", door, {a})->Start<A>();
    // Left unstarted: it has no current state, so its log later shows "destroy2" with no shutdown
    // entry before it.
    mgr->CreateFsm<Door>("2", d2, {std::make_shared<B>()});
    // Release runs no hooks and leaves both machines registered; the later Destroy is what ends
    // them.
    mgr->Release();
    EXPECT_EQ(mgr->Count(), 2);
    EXPECT_EQ(door->log, (Strings{"init1", "enter1"}));
    mgr->Destroy();
    EXPECT_EQ(mgr->Count(), 0);
    EXPECT_EQ(door->log, (Strings{"init1", "enter1", "shutdown1", "destroy1"}));
    EXPECT_EQ(d2->log, (Strings{"init2", "destroy2"}));
}

}  // namespace
}  // namespace Corvane::Runtime
