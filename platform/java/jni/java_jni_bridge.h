// The Java bridge on a real JVM through JNI: classes and members looked up by
// name and exact descriptor (and cached), text handed over as UTF-16, one JNI
// local frame per call, a pending Java exception turned into JavaException
// with the exception's toString(), and threads attached on their first call
// and detached when they end.
//
//   auto java = JniJavaBridge::StartVm({{"build/sdk/corvane_sdk_wrappers.jar"}, {"-Xcheck:jni"}});
//   JavaBridge::SetCurrent(java);
//
// The bridge also binds the messenger class (kMessengerClass) when the class
// path has it: Java calls its static native method
//     static native void post(String objectName, String method, String text)
// to put a message into the engine's queue (EngineMessages::Post), from any
// Java thread.
//
// Object handles are global references owned by the bridge: they live until
// the bridge goes, or until the end of the local frame (JavaLocalFrame) they
// were returned in. A JVM can be started once per process. Safe from any
// thread.
#pragma once

#include <jni.h>

#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/java/java_bridge.h"
#include "platform/java/java_signature.h"

namespace Corvane::Platform {

struct JvmOptions {
    // Jar files and class folders.
    std::vector<std::string> classPath;
    // Further JVM options, as on the java command line ("-Xcheck:jni").
    std::vector<std::string> options;
    // Where the JVM's own messages go, line by line (standard error when empty).
    std::function<void(const std::string& text)> output;
};

class JniJavaBridge final : public JavaBridge {
public:
    static constexpr const char* kMessengerClass = "com.corvane.bridge.EngineMessenger";

    // Starts the process's JVM; InvalidOperationException when one runs
    // already or it cannot start.
    static std::shared_ptr<JniJavaBridge> StartVm(const JvmOptions& options);
    // Over a JVM the process runs already.
    explicit JniJavaBridge(JavaVM* vm);
    ~JniJavaBridge() override;
    JniJavaBridge(const JniJavaBridge&) = delete;
    JniJavaBridge& operator=(const JniJavaBridge&) = delete;

    JavaObject FindClass(std::string_view className) override;
    JavaObject NewObject(std::string_view className, std::string_view descriptor, const JavaArgs& args) override;
    JavaValue GetStaticField(std::string_view className, std::string_view field,
                             std::string_view descriptor) override;
    JavaValue CallStatic(std::string_view className, std::string_view method, std::string_view descriptor,
                         const JavaArgs& args) override;
    JavaValue Call(const JavaObject& target, std::string_view method, std::string_view descriptor,
                   const JavaArgs& args) override;
    void AttachCurrentThread() override;
    // Detaches only a thread this bridge attached; one the JVM or the engine
    // attached stays attached (its frames' objects are released either way).
    void DetachCurrentThread() override;
    void PushLocalFrame() override;
    void PopLocalFrame() override;

    JavaVM* Vm() const noexcept { return m_vm; }
    // The calling thread's JNI environment, attaching the thread when needed.
    JNIEnv* Env();
    // The global reference behind a handle (InvalidOperationException once released).
    jobject Raw(const JavaObject& object) const;
    bool MessengerBound() const noexcept { return m_messengerBound; }

private:
    struct MethodKey {
        std::string owner, name, descriptor;
        bool isStatic;
        bool operator==(const MethodKey&) const = default;
    };
    struct MethodKeyView {
        std::string_view owner, name, descriptor;
        bool isStatic;
    };
    // Looked up by a view, so a cached call builds no key strings.
    struct MethodKeyHash {
        using is_transparent = void;
        std::size_t operator()(const MethodKeyView& k) const noexcept;
        std::size_t operator()(const MethodKey& k) const noexcept {
            return (*this)(MethodKeyView{k.owner, k.name, k.descriptor, k.isStatic});
        }
    };
    struct MethodKeyEqual {
        using is_transparent = void;
        static MethodKeyView View(const MethodKey& k) { return {k.owner, k.name, k.descriptor, k.isStatic}; }
        static MethodKeyView View(const MethodKeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            MethodKeyView x = View(a), y = View(b);
            return x.isStatic == y.isStatic && x.owner == y.owner && x.name == y.name && x.descriptor == y.descriptor;
        }
    };
    struct Method {
        jmethodID id;
        JavaSignature signature;
    };

    // The class's global reference, loaded on first use; JavaException when missing.
    jclass ClassRef(JNIEnv* env, std::string_view className);
    // The method, looked up (on `cls`, or on the target's class) and cached on
    // first use; the arguments are checked against its descriptor first.
    const Method& MethodOf(JNIEnv* env, jclass cls, jobject target, std::string_view owner, std::string_view name,
                           std::string_view descriptor, bool isStatic, const JavaArgs& args);
    jstring NewJavaString(JNIEnv* env, const std::string& text);
    std::string ClassNameOf(JNIEnv* env, jobject object);
    // Fills `out` (one slot per argument; local references in the caller's frame).
    void ToJava(JNIEnv* env, const JavaSignature& sig, const JavaArgs& args, jvalue* out);
    JavaValue FromJava(JNIEnv* env, const std::string& type, jvalue value);
    JavaValue Invoke(JNIEnv* env, jobject target, jclass cls, const Method& m, const JavaArgs& args);
    // A handle to a new global reference, owned by the thread's innermost frame if one is open.
    JavaObject Hold(JNIEnv* env, jobject local, std::string className);
    void Release(JNIEnv* env, const std::vector<std::uint64_t>& ids);
    // Throws the pending Java exception as JavaException.
    void ThrowPending(JNIEnv* env);
    void BindMessenger(JNIEnv* env);

    JavaVM* m_vm;
    jmethodID m_toString = nullptr;
    jmethodID m_getName = nullptr;
    jclass m_stringClass = nullptr;
    bool m_messengerBound = false;

    mutable std::mutex m_lock;
    std::unordered_map<std::uint64_t, jobject> m_objects;
    std::uint64_t m_nextId = 1;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::pair<jclass, std::uint64_t>, TextHash, std::equal_to<>> m_classes;
    std::unordered_map<MethodKey, Method, MethodKeyHash, MethodKeyEqual> m_methods;
    std::map<std::thread::id, std::vector<std::vector<std::uint64_t>>> m_frames;
};

}  // namespace Corvane::Platform
