// The bridge to Java code on the device: static fields, static and instance
// method calls by class name, member name and exact JNI descriptor. One
// interface with more than one backend; the in-process recording backend
// (java_recording_bridge.h) is the default.
//
//   JavaBridge& java = JavaBridge::Current();
//   JavaObject activity = java.GetStaticField("com.corvane.player.PlayerActivity", "currentActivity",
//                                             "Landroid/app/Activity;").Object();
//   java.Call(activity, "getApplicationContext", "()Landroid/content/Context;", {});
//
// Class names are dotted. A Java exception surfaces as JavaException with the
// exception's toString(). Every backend may be called from any thread: a
// thread is attached on its first call and detached when it ends;
// AttachCurrentThread / DetachCurrentThread make that explicit.
//
// Objects a call returns live until the bridge goes, unless a local frame
// (JavaLocalFrame) is open on the calling thread: then they belong to the
// innermost frame and are released when it ends, and a later use of one
// throws InvalidOperationException.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/errors.h"

namespace Corvane::Platform {

class JavaException : public Exception {
public:
    explicit JavaException(std::string message) : Exception(std::move(message)) {}
    const char* KindName() const noexcept override { return "JavaException"; }
};

// A reference to a Java object (or to a class); a default one is Java's null.
class JavaObject {
public:
    JavaObject() = default;
    JavaObject(std::uint64_t id, std::string className) : m_id(id), m_className(std::move(className)) {}
    explicit operator bool() const noexcept { return m_id != 0; }
    std::uint64_t Id() const noexcept { return m_id; }
    // Dotted name of the object's class as the backend knows it.
    const std::string& ClassName() const noexcept { return m_className; }
    friend bool operator==(const JavaObject& a, const JavaObject& b) noexcept { return a.m_id == b.m_id; }

private:
    std::uint64_t m_id = 0;
    std::string m_className;
};

// An argument or result. Void results and Java null are std::monostate.
class JavaValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                                 JavaObject, std::vector<std::int64_t>, std::vector<std::string>>;
    JavaValue() = default;
    JavaValue(bool v) : m_v(v) {}
    JavaValue(std::int32_t v) : m_v(v) {}
    JavaValue(std::int64_t v) : m_v(v) {}
    JavaValue(float v) : m_v(v) {}
    JavaValue(double v) : m_v(v) {}
    JavaValue(std::string v) : m_v(std::move(v)) {}
    JavaValue(const char* v) : m_v(std::string(v)) {}
    JavaValue(JavaObject v) : m_v(std::move(v)) {}
    JavaValue(std::vector<std::int64_t> v) : m_v(std::move(v)) {}
    // A String[].
    JavaValue(std::vector<std::string> v) : m_v(std::move(v)) {}

    const Storage& Get() const noexcept { return m_v; }
    bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(m_v); }
    // The held object; Java null for anything else.
    JavaObject Object() const {
        auto* o = std::get_if<JavaObject>(&m_v);
        return o ? *o : JavaObject();
    }
    // The held boolean; false for anything else.
    bool Bool() const {
        auto* b = std::get_if<bool>(&m_v);
        return b && *b;
    }
    // The held text; empty for anything else.
    std::string Text() const {
        auto* s = std::get_if<std::string>(&m_v);
        return s ? *s : std::string();
    }
    friend bool operator==(const JavaValue& a, const JavaValue& b) { return a.m_v == b.m_v; }

private:
    Storage m_v;
};

using JavaArgs = std::vector<JavaValue>;

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // The class object; Java null when the class does not exist.
    virtual JavaObject FindClass(std::string_view className) = 0;
    virtual JavaObject NewObject(std::string_view className, std::string_view descriptor,
                                 const JavaArgs& args) = 0;
    virtual JavaValue GetStaticField(std::string_view className, std::string_view field,
                                     std::string_view descriptor) = 0;
    virtual JavaValue CallStatic(std::string_view className, std::string_view method,
                                 std::string_view descriptor, const JavaArgs& args) = 0;
    // Calling on Java null throws NullReferenceException.
    virtual JavaValue Call(const JavaObject& target, std::string_view method, std::string_view descriptor,
                           const JavaArgs& args) = 0;

    virtual void AttachCurrentThread() = 0;
    // Releases the objects of the thread's open frames, then detaches it.
    virtual void DetachCurrentThread() = 0;
    virtual void PushLocalFrame() = 0;
    // Without an open frame on the thread: InvalidOperationException.
    virtual void PopLocalFrame() = 0;

    // The process's bridge (a recording backend until another is set).
    static JavaBridge& Current();
    static std::shared_ptr<JavaBridge> CurrentShared();
    static void SetCurrent(std::shared_ptr<JavaBridge> bridge);
};

// One local frame for the scope of the object, on the current bridge or a given one.
class JavaLocalFrame {
public:
    explicit JavaLocalFrame(std::shared_ptr<JavaBridge> bridge = JavaBridge::CurrentShared())
        : m_bridge(std::move(bridge)) {
        m_bridge->PushLocalFrame();
    }
    ~JavaLocalFrame() { m_bridge->PopLocalFrame(); }
    JavaLocalFrame(const JavaLocalFrame&) = delete;
    JavaLocalFrame& operator=(const JavaLocalFrame&) = delete;

private:
    std::shared_ptr<JavaBridge> m_bridge;
};

// The text of the InvalidOperationException for an object used after its frame ended.
inline constexpr const char* kReleasedJavaObject = "The Java object was released with its local frame.";
// The text of the InvalidOperationException for PopLocalFrame without an open frame.
inline constexpr const char* kNoLocalFrame = "No local frame is open on this thread.";

}  // namespace Corvane::Platform
