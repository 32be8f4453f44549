// What every Java bridge backend must do alike, as a typed test suite. A
// backend's test instantiates it with a traits type:
//   struct Backend {
//       static std::shared_ptr<JavaBridge> Make();     // a ready bridge
//       static std::string MissingClass();             // a class it does not have
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Recording, JavaBridgeContract, Backend);
// "java.lang.StringBuilder" with its "()V" constructor and "length" "()I"
// must be callable on every backend.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "platform/java/java_bridge.h"
#include "testing/throws.h"

namespace Corvane::Platform::Testing {

// Runs each test body against a bridge that Backend::Make() hands to that test's own fixture, so
// the cases see a backend only through the JavaBridge interface.
template <class Backend>
class JavaBridgeContract : public ::testing::Test {
protected:
    std::shared_ptr<JavaBridge> bridge = Backend::Make();
    JavaObject Make() { return bridge->NewObject("java.lang.StringBuilder", "()V", {}); }
    // Serves as the liveness probe: the length itself is dropped, and what counts is whether the
    // call throws for this handle.
    void Use(const JavaObject& o) { bridge->Call(o, "length", "()I", {}); }
};
TYPED_TEST_SUITE_P(JavaBridgeContract);

TYPED_TEST_P(JavaBridgeContract, ObjectsOfAnEndedFrameAreReleasedOthersLive) {
    // Made while no frame is open, so no frame owns it and it must outlive both frames below.
    JavaObject kept = this->Make();
    // Declared outside the frames so the handles themselves outlive them; the test needs a handle
    // whose object is already gone.
    JavaObject inner, outer;
    {
        JavaLocalFrame frame(this->bridge);
        outer = this->Make();
        {
            JavaLocalFrame nested(this->bridge);
            inner = this->Make();
        }
        // Ending the nested frame releases only what was made in it: inner is refused while outer,
        // owned by the frame still open, keeps working.
        EXPECT_THAT([&] { this->Use(inner); }, Corvane::Testing::ThrowsExactly<InvalidOperationException>(kReleasedJavaObject));
        EXPECT_NO_THROW(this->Use(outer));
    }
    EXPECT_THAT([&] { this->Use(outer); }, Corvane::Testing::ThrowsExactly<InvalidOperationException>(kReleasedJavaObject));
    // A released object is refused as an argument too.
    EXPECT_THAT([&] { this->bridge->Call(kept, "indexOf", "(Ljava/lang/String;)I", {JavaValue(outer)}); },
                Corvane::Testing::ThrowsExactly<InvalidOperationException>(kReleasedJavaObject));
    EXPECT_NO_THROW(this->Use(kept));
    // Both JavaLocalFrame objects have popped their own frames by now, so one more pop finds none.
    EXPECT_THAT([&] { this->bridge->PopLocalFrame(); }, Corvane::Testing::ThrowsExactly<InvalidOperationException>(kNoLocalFrame));
}

TYPED_TEST_P(JavaBridgeContract, MisusedCallsAreRefusedBeforeJava) {
    JavaObject o = this->Make();
    // An empty handle is told apart from a released one, which gives InvalidOperationException
    // instead.
    EXPECT_THROW(this->bridge->Call(JavaObject(), "length", "()I", {}), NullReferenceException);
    struct Case {
        const char* why;
        const char* descriptor;
        JavaArgs args;
        const char* param;
    };
    // The last column is the parameter the ArgumentException must blame: "args" when the
    // descriptor parses but the arguments don't fit it, "descriptor" when it doesn't parse. Types
    // must match exactly, so an int32 is not widened for "J".
    const Case cases[] = {
        {"too few arguments", "(I)I", {}, "args"},
        {"an int for a long", "(J)I", {JavaValue(std::int32_t{1})}, "args"},
        {"a text for an int", "(I)I", {JavaValue("1")}, "args"},
        {"a long[] for a String[]", "([Ljava/lang/String;)I", {JavaValue(std::vector<std::int64_t>{1})}, "args"},
        {"no parentheses", "I", {}, "descriptor"},
        {"an unknown type letter", "(Q)V", {}, "descriptor"},
        {"an unterminated class", "(Ljava/lang/String)V", {}, "descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // StringBuilder has no length method taking arguments, so a backend that looked the method
        // up before checking would report a different error. The message is left open; only the
        // exception type and parameter are fixed.
        EXPECT_THAT([&] { this->bridge->Call(o, "length", c.descriptor, c.args); },
                    Corvane::Testing::ThrowsExactly<ArgumentException>(::testing::_, c.param));
    }
}

TYPED_TEST_P(JavaBridgeContract, AMissingClassIsNullToFindAndAnErrorToMake) {
    // The same missing name gives an empty handle here but a JavaException from NewObject, so
    // callers can probe for a class without catching.
    EXPECT_FALSE(this->bridge->FindClass(TypeParam::MissingClass()));
    EXPECT_TRUE(this->bridge->FindClass("java.lang.StringBuilder"));
    EXPECT_THROW(this->bridge->NewObject(TypeParam::MissingClass(), "()V", {}), JavaException);
}

TYPED_TEST_P(JavaBridgeContract, AnotherThreadCallsAndDetachingReleasesItsFrames) {
    JavaObject fromThread;
    // An exception that leaves a std::thread's function ends the process, so it is carried out
    // here and rethrown on the test's thread.
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            this->bridge->AttachCurrentThread();
            this->bridge->PushLocalFrame();
            fromThread = this->Make();
            this->Use(fromThread);
            this->bridge->DetachCurrentThread();  // with the frame still open
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Joining first also makes it safe to read failure and fromThread, which the worker writes
    // without a lock.
    worker.join();
    if (failure) std::rethrow_exception(failure);
    // The handle is refused on this thread too: detaching released the object for the whole
    // bridge, though the worker never popped its frame.
    EXPECT_THAT([&] { this->Use(fromThread); }, Corvane::Testing::ThrowsExactly<InvalidOperationException>(kReleasedJavaObject));
    EXPECT_THAT([&] { this->bridge->PopLocalFrame(); }, Corvane::Testing::ThrowsExactly<InvalidOperationException>(kNoLocalFrame));  // frames belong to their thread
}

// A new TYPED_TEST_P must be added to this list as well; googletest stops with an error when a
// defined test is not named here.
REGISTER_TYPED_TEST_SUITE_P(JavaBridgeContract, ObjectsOfAnEndedFrameAreReleasedOthersLive,
                            MisusedCallsAreRefusedBeforeJava, AMissingClassIsNullToFindAndAnErrorToMake,
                            AnotherThreadCallsAndDetachingReleasesItsFrames);

}  // namespace Corvane::Platform::Testing
