// The in-process Java bridge: it records every call (kind, class or target,
// member, descriptor, arguments) and answers from a script of results, so that
// code calling Java runs and is checked without a JVM.
//
//   auto java = std::make_shared<RecordingJavaBridge>();
//   JavaObject vibrator = java->MakeObject("android.os.Vibrator");
//   java->Answer("android.app.Activity", "getSystemService", vibrator);
//   JavaBridge::SetCurrent(java);
//   ... java->Calls() ...
//
// Unanswered calls give Java null (or void); objects and classes are handles
// the bridge numbers itself. A scripted JavaException is thrown by the call it
// answers. Thread attachment and local frames are recorded too; an object
// returned inside a frame is released with it, as on a JVM, until a later
// call returns it again. Safe from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/java/java_bridge.h"

namespace Corvane::Platform {

class RecordingJavaBridge : public JavaBridge {
public:
    enum class CallKind {
        FindClass, NewObject, GetStaticField, CallStatic, Call,
        AttachCurrentThread, DetachCurrentThread, PushLocalFrame, PopLocalFrame
    };
    struct Record {
        CallKind Kind;
        std::string ClassName;  // the class, or the target object's class
        std::uint64_t Target = 0;  // the target object of Call
        std::string Member;
        std::string Descriptor;
        JavaArgs Args;
    };

    JavaObject FindClass(std::string_view className) override;
    JavaObject NewObject(std::string_view className, std::string_view descriptor, const JavaArgs& args) override;
    JavaValue GetStaticField(std::string_view className, std::string_view field,
                             std::string_view descriptor) override;
    JavaValue CallStatic(std::string_view className, std::string_view method, std::string_view descriptor,
                         const JavaArgs& args) override;
    JavaValue Call(const JavaObject& target, std::string_view method, std::string_view descriptor,
                   const JavaArgs& args) override;
    void AttachCurrentThread() override;
    void DetachCurrentThread() override;
    void PushLocalFrame() override;
    void PopLocalFrame() override;

    // A new object handle of a class.
    JavaObject MakeObject(const std::string& className);
    // The result of every later access of `member` on `className` (its static
    // field or method, or the method on any object of that class).
    void Answer(const std::string& className, const std::string& member, JavaValue result);
    // The same member throws a JavaException with this text.
    void Throw(const std::string& className, const std::string& member, std::string message);
    // Classes FindClass does not find and NewObject throws for (all others exist).
    void SetMissingClass(const std::string& className);

    std::vector<Record> Calls() const;
    void ClearCalls();

private:
    JavaValue Answered(const std::string& className, const std::string& member);
    JavaValue Returned(JavaValue value);
    void CheckLive(const JavaObject& target, const JavaArgs& args) const;
    std::map<std::thread::id, std::vector<std::vector<std::uint64_t>>> m_frames;
    std::set<std::uint64_t> m_released;
    mutable std::mutex m_lock;
    std::vector<Record> m_calls;
    std::map<std::pair<std::string, std::string>, JavaValue> m_answers;
    std::map<std::pair<std::string, std::string>, std::string> m_throws;
    std::map<std::string, JavaObject> m_classes;
    std::set<std::string> m_missing;
    std::uint64_t m_nextId = 1;
};

}  // namespace Corvane::Platform
