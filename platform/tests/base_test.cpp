/*
 * Checks the base layer: exceptions, the type registry, delegates, the ordered dictionary, values
 * and reset hooks. The registry tests depend on the probe classes and their file-scope
 * registrations, which give each class its dotted name and base. The delegate tests compare
 * identity and then change a list while it is being called. The dictionary is tested first for
 * exact slot order, then against std::map over a long run of mixed operations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "platform/base/delegate.h"
#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"
#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "platform/base/value.h"
#include "testing/throws.h"

using namespace Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

namespace probe {
// Abstract, so it can be registered and looked up, but CreateInstance must refuse it.
class Animal : public Object {
public:
    virtual int Legs() const = 0;
};
class Dog : public Animal {
public:
    int Legs() const override { return 4; }
};
// Adds no override, so a created Puppy reports Dog's four legs.
class Puppy : public Dog {};
class Rock : public Object {};
// Has no registration, so its short name has to come from the typeid alone.
template <class T>
class Box {};
}  // namespace probe

// The third argument links each type to its base. Assignability from Puppy to Animal depends on
// the chain through Dog.
CORVANE_REGISTER_TYPE(probe::Animal, "Probe.Zoo.Animal", Object)
CORVANE_REGISTER_TYPE(probe::Dog, "Probe.Zoo.Dog", probe::Animal)
CORVANE_REGISTER_TYPE(probe::Puppy, "Probe.Zoo.Puppy", probe::Dog)
CORVANE_REGISTER_TYPE(probe::Rock, "Probe.Geo.Rock", Object)

TEST(Errors, WhatIsTheFixedSentenceAndParamNameStaysApart) {
    ArgumentNullException e("Value cannot be null.", "type");
    EXPECT_STREQ(e.what(), "Value cannot be null.");
    EXPECT_EQ(e.ParamName(), "type");
    EXPECT_STREQ(e.KindName(), "ArgumentNullException");
    // Read through the base type, the message must be the same and carry no parameter name.
    const Exception& base = e;
    EXPECT_EQ(base.Message(), "Value cannot be null.");
    EXPECT_STREQ(InvalidOperationException("FSM is invalid.").what(), "FSM is invalid.");
}

TEST(TypeRegistry, FindsCreatesAndTestsAssignabilityByName) {
    const TypeInfo* dog = FindType("Probe.Zoo.Dog");
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->Name, "Dog");
    EXPECT_EQ(dog->Namespace, "Probe.Zoo");
    EXPECT_EQ(dog->AssemblyName, "Corvane.Runtime");
    // Lookup by name and by C++ type gives the same TypeInfo object, so types can be compared by
    // pointer.
    EXPECT_EQ(dog, TypeOf<probe::Dog>());
    EXPECT_EQ(FindType("Probe.Zoo.Cat"), nullptr);
    // The assembly name is part of the match: a known type name under another assembly finds
    // nothing.
    EXPECT_EQ(FindType("Probe.Zoo.Dog", "Other.Assembly"), nullptr);

    auto made = CreateInstanceAs<probe::Animal>(FindType("Probe.Zoo.Puppy"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Legs(), 4);
    // GetType reports the class that was created, not the Animal it was requested as.
    EXPECT_EQ(made->GetType(), TypeOf<probe::Puppy>());

    const TypeInfo* animal = TypeOf<probe::Animal>();
    EXPECT_TRUE(IsAssignableFrom(animal, TypeOf<probe::Puppy>()));  // two levels up
    // The target type comes first and the source second, so a Dog variable cannot take any Animal.
    // A null source gives false.
    EXPECT_FALSE(IsAssignableFrom(TypeOf<probe::Dog>(), animal));
    EXPECT_FALSE(IsAssignableFrom(animal, TypeOf<probe::Rock>()));
    EXPECT_FALSE(IsAssignableFrom(animal, nullptr));
}

TEST(TypeRegistry, CreateInstanceRefusesNullAndAbstract) {
    // The wildcard accepts any message; the exception type and the parameter name are what count.
    EXPECT_THAT([] { CreateInstance(nullptr); }, ThrowsExactly<ArgumentNullException>(::testing::_, "type"));
    EXPECT_THROW(CreateInstance(TypeOf<probe::Animal>()), InvalidOperationException);
}

TEST(TypeRegistry, ShortNameOfUnregisteredTypeDropsNamespaceAndArguments) {
    // The argument has a namespace of its own, so cutting at the last "::" before dropping the
    // arguments would yield "Dog>".
    EXPECT_EQ(ShortTypeName(typeid(probe::Box<probe::Dog>)), "Box");
    EXPECT_EQ(ShortTypeName(typeid(probe::Dog)), "Dog");
}

namespace {
int g_calls = 0;
// The opposite signs keep the two bodies different. A linker that folds identical functions could
// otherwise give both one address and make them compare equal. On and Other differ in the same
// way.
void FreeA(int v) { g_calls += v; }
void FreeB(int v) { g_calls -= v; }
struct Listener {
    int total = 0;
    void On(int v) { total += v; }
    void Other(int v) { total -= v; }
};
}  // namespace

TEST(Delegate, EqualityFollowsFunctionObjectAndCallableIdentity) {
    Listener a, b;
    using D = Delegate<void(int)>;
    D lambda([](int) {});
    // A copy keeps the identity of the callable it came from, unlike a second lambda with the same
    // text.
    D lambdaCopy = lambda;
    struct Row {
        const char* name;
        D x, y;
        bool equal;
    } rows[] = {
        {"same free function", D(&FreeA), D(&FreeA), true},
        {"other free function", D(&FreeA), D(&FreeB), false},
        {"same object and member", D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::On), true},
        {"other object", D::Bind(&a, &Listener::On), D::Bind(&b, &Listener::On), false},
        {"other member", D::Bind(&a, &Listener::On), D::Bind(&a, &Listener::Other), false},
        {"copies of one callable", lambda, lambdaCopy, true},
        {"two lambdas with the same body", D([](int) {}), D([](int) {}), false},
        {"free function against member", D(&FreeA), D::Bind(&a, &Listener::On), false},
        {"both empty", D(), D(), true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.x == r.y, r.equal);
    }
}

TEST(MulticastDelegate, RemovesLastMatchAndCallsListAsItStoodAtCallStart) {
    std::string trace;
    using D = Delegate<void()>;
    MulticastDelegate<void()> m;
    D a([&] { trace += "a"; });
    D b([&] { trace += "b"; });
    m += a;
    m += b;
    m += a;
    m -= a;  // drops the last a: a, b remain
    m();
    EXPECT_EQ(trace, "ab");

    trace.clear();
    D late([&] { trace += "late"; });
    // Holds m, b and late by reference, so running it edits the list that is being called.
    D adder([&] {
        trace += "adder";
        m -= b;
        m += late;
    });
    m += adder;
    m();  // the call began with a, b, adder: b still runs, late not yet
    EXPECT_EQ(trace, "abadder");
    trace.clear();
    m();  // a, adder, late
    EXPECT_EQ(trace, "aadderlate");
    // The list is a, adder, late, late: on its second run adder found no b to remove and appended
    // late again.
    EXPECT_EQ(m.Count(), 4u);
}

TEST(OrderedDict, FreedSlotIsReusedByNextInsertion) {
    OrderedDict<std::string, int> d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("c", 3);
    d.Remove("b");
    d.Add("d", 4);
    // Keys follow slot order: d fills the place b left and so comes before c, though it was added
    // later.
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a", "d", "c"}));
    d.Remove("a");
    d.Remove("c");
    d.Add("e", 5);  // most recently freed slot: c's
    d.Add("f", 6);  // then a's
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"f", "d", "e"}));
    EXPECT_THAT([&] { d.Add("d", 9); }, ThrowsExactly<ArgumentException>("An item with the same key has already been added."));
    EXPECT_THROW(d.At("zz"), KeyNotFoundException);
}

TEST(OrderedDict, MatchesMapModelOverRandomOperations) {
    OrderedDict<int, int> d;
    std::map<int, int> model;
    // A fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
    std::mt19937 rng(7);
    for (int step = 0; step < 5000; ++step) {
        // Just 64 keys over 5000 steps make duplicates, removals and reused slots frequent.
        int key = static_cast<int>(rng() % 64);
        switch (rng() % 4) {
            // Both sides keep the old value when the key exists. Storing the step number makes a
            // wrongly overwritten value visible.
            case 0: EXPECT_EQ(d.TryAdd(key, step), model.emplace(key, step).second); break;
            case 1: EXPECT_EQ(d.Remove(key), model.erase(key) == 1); break;
            case 2:
                d.Set(key, step);
                model[key] = step;
                break;
            case 3: {
                int v = -1;
                bool found = d.TryGetValue(key, v);
                auto it = model.find(key);
                ASSERT_EQ(found, it != model.end());
                if (found) {
                    EXPECT_EQ(v, it->second);
                }
            }
        }
        ASSERT_EQ(d.Count(), model.size());
        std::size_t seen = 0;
        // Compares contents, not order, since the map is sorted and the dictionary is not. at()
        // throws on a key the model lacks, and the count catches entries that iteration skips or
        // repeats.
        for (auto& [k, v] : d) {
            ASSERT_EQ(model.at(k), v);
            ++seen;
        }
        ASSERT_EQ(seen, model.size());
    }
}

TEST(Value, HoldsAnyKindAndRefusesWrongCasts) {
    Value none;
    EXPECT_FALSE(none.HasValue());
    // An empty value and a wrong type fail with different exceptions.
    EXPECT_THROW(none.Get<int>(), NullReferenceException);
    Value i = 3;
    EXPECT_EQ(i.Get<int>(), 3);
    // As answers a mismatch with null where Get throws, and an int is not converted to float.
    EXPECT_EQ(i.As<float>(), nullptr);
    EXPECT_THROW(i.Get<std::string>(), InvalidCastException);
    auto shared = std::make_shared<std::string>("x");
    Value s = shared;
    // The shared pointer is held as it is: the same string comes back, not a copy.
    EXPECT_EQ(s.Get<std::shared_ptr<std::string>>().get(), shared.get());
}

TEST(Statics, ResetHooksRestoreState) {
    static int counter = 0;
    // A function-local static registers the hook once, even if the test body runs repeatedly. The
    // counter is static too, so the hook needs no capture.
    static const bool reg = RegisterResetHook([] { counter = 0; });
    (void)reg;
    counter = 5;
    ResetAllStatics();
    EXPECT_EQ(counter, 0);
}
