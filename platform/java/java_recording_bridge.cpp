/*
 * Stands in for a JVM by logging calls and answering them from scripted tables, and holds the
 * process-wide slot that hands out the current bridge. A method call is checked against its
 * descriptor, logged under m_lock, checked for released handles, and then given its scripted
 * exception, its scripted value or Java null. Returned objects are tied to the calling thread's
 * innermost open frame, and ending that frame marks their ids as released. The private helpers
 * take no lock themselves and rely on the caller holding m_lock, which is not recursive.
 */
#include "platform/java/java_recording_bridge.h"

#include "platform/base/statics.h"
#include "platform/java/java_signature.h"

namespace Corvane::Platform {

namespace {
std::mutex g_currentLock;
// A function-local static is built on first use, so code running during static initialization can
// reach the slot in any order.
std::shared_ptr<JavaBridge>& CurrentSlot() {
    static std::shared_ptr<JavaBridge> current;
    return current;
}
// The hook empties the slot, and the next CurrentShared call then builds a fresh recording bridge.
const bool kReset = RegisterResetHook([] {
    std::lock_guard g(g_currentLock);
    CurrentSlot().reset();
});
}  // namespace

std::shared_ptr<JavaBridge> JavaBridge::CurrentShared() {
    std::lock_guard g(g_currentLock);
    auto& slot = CurrentSlot();
    // Filled under the lock, so two threads asking at once share one default bridge. Setting a
    // null bridge also leads back here.
    if (!slot) slot = std::make_shared<RecordingJavaBridge>();
    return slot;
}

JavaBridge& JavaBridge::Current() {
    // The slot keeps the bridge alive until it is replaced.
    return *CurrentShared();
}

void JavaBridge::SetCurrent(std::shared_ptr<JavaBridge> bridge) {
    std::lock_guard g(g_currentLock);
    CurrentSlot() = std::move(bridge);
}

// A scripted exception wins over a scripted answer for the same key. Without either, the result is
// Java null.
JavaValue RecordingJavaBridge::Answered(const std::string& className, const std::string& member) {
    auto key = std::make_pair(className, member);
    if (auto t = m_throws.find(key); t != m_throws.end()) throw JavaException(t->second);
    auto a = m_answers.find(key);
    return Returned(a == m_answers.end() ? JavaValue() : a->second);
}

// A returned object is a fresh reference, owned by the thread's innermost frame if one is open.
JavaValue RecordingJavaBridge::Returned(JavaValue value) {
    JavaObject o = value.Object();
    if (!o) return value;
    // An id released by an earlier frame becomes usable again here. If object 7 is answered inside
    // a frame, it is stale after the pop and live again once a later call returns it.
    m_released.erase(o.Id());
    auto f = m_frames.find(std::this_thread::get_id());
    if (f != m_frames.end() && !f->second.empty()) f->second.back().push_back(o.Id());
    return value;
}

// Null handles and arguments that are not objects pass, so calls without a target hand in an empty
// one.
void RecordingJavaBridge::CheckLive(const JavaObject& target, const JavaArgs& args) const {
    auto released = [this](const JavaObject& o) { return o && m_released.count(o.Id()) > 0; };
    bool stale = released(target);
    for (const auto& a : args) stale = stale || released(a.Object());
    if (stale) throw InvalidOperationException(kReleasedJavaObject);
}

JavaObject RecordingJavaBridge::FindClass(std::string_view classView) {
    const std::string className(classView);
    std::lock_guard g(m_lock);
    // Logged before the lookup, so a search for a missing class shows up in Calls() too.
    m_calls.push_back({CallKind::FindClass, className, 0, {}, {}, {}});
    if (m_missing.count(className)) return {};
    auto& c = m_classes[className];
    // The first lookup numbers the class and later ones return the same handle. It bypasses
    // Returned, so no frame releases it.
    if (!c) c = JavaObject(m_nextId++, "java.lang.Class");
    return c;
}

JavaObject RecordingJavaBridge::NewObject(std::string_view classView, std::string_view descriptor,
                                          const JavaArgs& args) {
    const std::string className(classView);
    // Runs before anything is logged: a call that does not fit its descriptor leaves no record,
    // while one that fails further down does.
    JavaSignature::OfMethod(descriptor).CheckArguments(args);
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::NewObject, className, 0, "<init>", std::string(descriptor), args});
    if (m_missing.count(className)) throw JavaException("java.lang.NoClassDefFoundError: " + className);
    CheckLive({}, args);
    if (auto t = m_throws.find({className, "<init>"}); t != m_throws.end()) throw JavaException(t->second);
    return Returned(JavaObject(m_nextId++, className)).Object();
}

JavaValue RecordingJavaBridge::GetStaticField(std::string_view classView, std::string_view fieldView,
                                              std::string_view descriptor) {
    const std::string className(classView), field(fieldView);
    // Called only for its check; a malformed descriptor throws before the access is logged.
    JavaSignature::OfField(descriptor);
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::GetStaticField, className, 0, field, std::string(descriptor), {}});
    return Answered(className, field);
}

JavaValue RecordingJavaBridge::CallStatic(std::string_view classView, std::string_view methodView,
                                          std::string_view descriptor, const JavaArgs& args) {
    const std::string className(classView), method(methodView);
    JavaSignature::OfMethod(descriptor).CheckArguments(args);
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::CallStatic, className, 0, method, std::string(descriptor), args});
    CheckLive({}, args);
    return Answered(className, method);
}

JavaValue RecordingJavaBridge::Call(const JavaObject& target, std::string_view methodView,
                                    std::string_view descriptor, const JavaArgs& args) {
    const std::string method(methodView);
    if (!target) throw NullReferenceException();
    JavaSignature::OfMethod(descriptor).CheckArguments(args);
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::Call, target.ClassName(), target.Id(), method, std::string(descriptor), args});
    CheckLive(target, args);
    // The script is looked up by the class name the handle carries, so an answer set for a
    // superclass is not found.
    return Answered(target.ClassName(), method);
}

void RecordingJavaBridge::AttachCurrentThread() {
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::AttachCurrentThread, {}, 0, {}, {}, {}});
}

void RecordingJavaBridge::DetachCurrentThread() {
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::DetachCurrentThread, {}, 0, {}, {}, {}});
    auto f = m_frames.find(std::this_thread::get_id());
    if (f == m_frames.end()) return;
    // Releases the objects of nested frames as well, not just the innermost one.
    for (const auto& frame : f->second) m_released.insert(frame.begin(), frame.end());
    m_frames.erase(f);
}

void RecordingJavaBridge::PushLocalFrame() {
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::PushLocalFrame, {}, 0, {}, {}, {}});
    m_frames[std::this_thread::get_id()].emplace_back();
}

void RecordingJavaBridge::PopLocalFrame() {
    std::lock_guard g(m_lock);
    m_calls.push_back({CallKind::PopLocalFrame, {}, 0, {}, {}, {}});
    auto f = m_frames.find(std::this_thread::get_id());
    if (f == m_frames.end() || f->second.empty())
        throw InvalidOperationException(kNoLocalFrame);
    // With frames {3} and {4, 5} open, a pop releases 4 and 5, and 3 stays usable until the outer
    // frame ends.
    m_released.insert(f->second.back().begin(), f->second.back().end());
    f->second.pop_back();
    if (f->second.empty()) m_frames.erase(f);
}

// The new handle belongs to no frame, but once a call returns it inside one, that frame releases
// it like any other result.
JavaObject RecordingJavaBridge::MakeObject(const std::string& className) {
    std::lock_guard g(m_lock);
    return JavaObject(m_nextId++, className);
}

void RecordingJavaBridge::Answer(const std::string& className, const std::string& member, JavaValue result) {
    std::lock_guard g(m_lock);
    // Replaces an earlier answer but does not lift a Throw on the same member, which Answered
    // consults first.
    m_answers[{className, member}] = std::move(result);
}

void RecordingJavaBridge::Throw(const std::string& className, const std::string& member, std::string message) {
    std::lock_guard g(m_lock);
    // A constructor is scripted under the member name "<init>".
    m_throws[{className, member}] = std::move(message);
}

void RecordingJavaBridge::SetMissingClass(const std::string& className) {
    std::lock_guard g(m_lock);
    m_missing.insert(className);
}

std::vector<RecordingJavaBridge::Record> RecordingJavaBridge::Calls() const {
    std::lock_guard g(m_lock);
    // Returns a copy, so the caller can read it while other threads go on recording.
    return m_calls;
}

void RecordingJavaBridge::ClearCalls() {
    std::lock_guard g(m_lock);
    // Empties only the log; scripts, open frames, released ids and the id counter carry on.
    m_calls.clear();
}

}  // namespace Corvane::Platform
