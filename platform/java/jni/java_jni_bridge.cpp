/*
 * Carries bridge calls into a real JVM through JNI. A call gets the thread's JNIEnv, attaching the
 * thread if needed, opens a JNI local frame, resolves class and member, converts the arguments,
 * invokes, and turns the result or the Java exception back into native values. Objects handed out
 * are global references kept in m_objects under numeric ids, so they outlive the JNI frame that
 * produced them. Classes and methods are cached, and m_lock guards these tables but is not held
 * while Java code runs. StartVm creates the JVM itself and routes its printed output.
 */
#include "platform/java/jni/java_jni_bridge.h"

#include <cstdarg>
#include <cstdio>

#include "platform/java/engine_messages.h"
#include "platform/java/java_text.h"

namespace Corvane::Platform {

namespace {

// Requested alike when starting the JVM, fetching a JNIEnv and attaching a thread.
constexpr jint kJniVersion = JNI_VERSION_10;

// Detaches, when the thread ends, a thread that a bridge attached.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// Stays empty on threads that were attached by someone else or that started the JVM, so those are
// not detached from here.
thread_local Attachment t_attachment;

// Guards g_output, which StartVm sets and the JVM's printing threads read.
std::mutex g_outputLock;
std::function<void(const std::string&)> g_output;

jint JNICALL JvmOutput(FILE* stream, const char* format, va_list args) {
    char small[512];
    va_list copy;
    // Formatting uses up a va_list, so the first attempt works on a copy and args stays usable for
    // a second one.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return n;
    std::string text;
    // n excludes the terminator: 511 characters still fit the buffer, 512 do not.
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        // One extra character makes room for the terminator vsnprintf writes; the second resize
        // drops it again.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(n));
    }
    // The sink runs under the lock, so it receives one piece of output at a time.
    std::lock_guard g(g_outputLock);
    if (g_output) g_output(text);
    else std::fputs(text.c_str(), stream ? stream : stderr);
    return n;
}

// JNI looks classes up by slashed names: "java.lang.String" becomes "java/lang/String".
std::string Slashed(std::string_view dotted) {
    std::string name(dotted);
    for (auto& c : name)
        if (c == '.') c = '/';
    return name;
}

// Copies the UTF-16 units out and converts them here, because JNI's own UTF functions give
// modified UTF-8. Up to 256 units stay on the stack. The string must not be Java null.
std::string ToUtf8(JNIEnv* env, jstring s) {
    static_assert(sizeof(jchar) == sizeof(char16_t));
    const jsize len = env->GetStringLength(s);
    char16_t small[256];
    std::u16string large;
    char16_t* units = small;
    if (static_cast<std::size_t>(len) > std::size(small)) {
        large.resize(static_cast<std::size_t>(len));
        units = large.data();
    }
    env->GetStringRegion(s, 0, len, reinterpret_cast<jchar*>(units));
    return Utf16ToUtf8(std::u16string_view(units, static_cast<std::size_t>(len)));
}

// Text that modified UTF-8 writes exactly as UTF-8 does: no NUL and nothing past ASCII.
bool PlainAscii(const std::string& text) {
    // NUL counts as not plain because modified UTF-8 writes it as two bytes and NewStringUTF would
    // stop at a raw one. Empty text is plain.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u >= 0x80) return false;
    }
    return true;
}

// The text of a Java string the engine hands to the messenger; Java null is empty.
std::string MessengerText(JNIEnv* env, jstring s) { return s ? ToUtf8(env, s) : std::string(); }

// The native body of the messenger's static post method, entered from Java on whatever thread
// calls it.
void JNICALL MessengerPost(JNIEnv* env, jclass, jstring object, jstring method, jstring text) {
    try {
        EngineMessages::Post(MessengerText(env, object), MessengerText(env, method), MessengerText(env, text));
    } catch (...) {
        // A C++ exception must not unwind through JVM frames, so a failure becomes a pending Java
        // exception that is raised when this returns. If the exception class is not found, the
        // error from FindClass stays pending instead.
        if (jclass failure = env->FindClass("java/lang/IllegalStateException"))
            env->ThrowNew(failure, "The engine could not queue the message.");
    }
}

// One JNI local frame for the scope of a call.
class CallFrame {
public:
    CallFrame(JNIEnv* env, jint capacity) : m_env(env) {
        if (env->PushLocalFrame(capacity) != 0) {
            // A failed push leaves an OutOfMemoryError pending, which would upset the next JNI
            // call. The destructor does not run in this case, so there is no unmatched pop.
            env->ExceptionClear();
            throw InvalidOperationException("The JVM has no room for a local frame.");
        }
    }
    // Frees the local references made during the call, also when a C++ exception unwinds it. What
    // must survive needs a global reference by then.
    ~CallFrame() { m_env->PopLocalFrame(nullptr); }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

private:
    JNIEnv* m_env;
};

jint Capacity(const JavaArgs& args) {
    // Room for lookups and the result, plus one reference per argument and per String[] element:
    // two arguments, one of them holding three texts, ask for 16 + 2 + 3 = 21.
    std::size_t n = 16 + args.size();
    for (const auto& a : args)
        if (auto* v = std::get_if<std::vector<std::string>>(&a.Get())) n += v->size();
    return static_cast<jint>(n);
}

}  // namespace

// The member name and the lengths spread the keys well enough, and hashing
// the long class names and descriptors on every call would cost more.
std::size_t JniJavaBridge::MethodKeyHash::operator()(const MethodKeyView& k) const noexcept {
    // The shifts keep the small numbers apart: bit 0 tells static from instance, the descriptor
    // length starts at bit 1 and the class name length at bit 9. Keys that differ only in equally
    // long names collide, and key equality has to separate them.
    return std::hash<std::string_view>()(k.name) ^ (k.descriptor.size() << 1) ^ (k.owner.size() << 9) ^
           static_cast<std::size_t>(k.isStatic);
}

std::shared_ptr<JniJavaBridge> JniJavaBridge::StartVm(const JvmOptions& options) {
    jsize running = 0;
    JavaVM* existing = nullptr;
    // JNI allows a single JVM per process, so a running one is reported rather than reused.
    if (JNI_GetCreatedJavaVMs(&existing, 1, &running) == JNI_OK && running > 0)
        throw InvalidOperationException("A JVM runs in this process already.");
    {
        // Set before the JVM is created, so that output printed during startup already reaches it.
        std::lock_guard g(g_outputLock);
        g_output = options.output;
    }
    std::string classPath = "-Djava.class.path=";
    // Entries "a.jar" and "b.jar" give "-Djava.class.path=a.jar:b.jar".
    for (std::size_t i = 0; i < options.classPath.size(); ++i)
        classPath += (i ? ":" : "") + options.classPath[i];
    std::vector<std::string> texts = {classPath};
    texts.insert(texts.end(), options.options.begin(), options.options.end());
    std::vector<JavaVMOption> jvmOptions;
    // The options point into the strings of `texts`, so that vector must be complete before this
    // loop and stay untouched until the JVM is created.
    for (auto& t : texts) jvmOptions.push_back({t.data(), nullptr});
    // This option name tells the JVM to print through the function given with it.
    char hook[] = "vfprintf";
    jvmOptions.push_back({hook, reinterpret_cast<void*>(&JvmOutput)});

    JavaVMInitArgs init{};
    init.version = kJniVersion;
    init.nOptions = static_cast<jint>(jvmOptions.size());
    init.options = jvmOptions.data();
    // An option the JVM does not know makes the start fail instead of being skipped.
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint r = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init);
    if (r != JNI_OK)
        throw InvalidOperationException("The JVM could not be started (JNI error " + std::to_string(r) + ").");
    // The creating thread is already attached, so the constructor finds its JNIEnv without
    // attaching.
    return std::make_shared<JniJavaBridge>(vm);
}

JniJavaBridge::JniJavaBridge(JavaVM* vm) : m_vm(vm) {
    if (!vm) throw ArgumentNullException("vm");
    JNIEnv* env = Env();
    CallFrame frame(env, 16);
    jclass object = env->FindClass("java/lang/Object");
    jclass cls = env->FindClass("java/lang/Class");
    jclass str = env->FindClass("java/lang/String");
    if (!object || !cls || !str) ThrowPending(env);
    // These two ids serve ThrowPending and ClassNameOf. They stay valid because the JVM does not
    // unload its core classes.
    m_toString = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
    m_getName = env->GetMethodID(cls, "getName", "()Ljava/lang/String;");
    if (!m_toString || !m_getName) ThrowPending(env);
    // Kept as a global reference, since the local one goes with the frame when the constructor
    // ends.
    m_stringClass = static_cast<jclass>(env->NewGlobalRef(str));
    BindMessenger(env);
}

JniJavaBridge::~JniJavaBridge() {
    JNIEnv* env = nullptr;
    // A thread the JVM no longer serves (process exit) leaves the references to the JVM.
    if (m_vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) return;
    std::lock_guard g(m_lock);
    // ClassRef enters cached classes in m_objects as well, so this loop covers them and m_classes
    // needs no pass of its own.
    for (auto& [id, ref] : m_objects) env->DeleteGlobalRef(ref);
    env->DeleteGlobalRef(m_stringClass);
}

void JniJavaBridge::BindMessenger(JNIEnv* env) {
    // Without the messenger class on the class path the bridge still works: the lookup error is
    // cleared and only the binding is left out.
    jclass messenger = env->FindClass(Slashed(kMessengerClass).c_str());
    if (!messenger) {
        env->ExceptionClear();
        return;
    }
    char name[] = "post";
    char signature[] = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
    JNINativeMethod post{name, signature, reinterpret_cast<void*>(&MessengerPost)};
    if (env->RegisterNatives(messenger, &post, 1) != 0) ThrowPending(env);
    m_messengerBound = true;
}

// Returns the calling thread's JNIEnv, attaching the thread first if the JVM does not know it. A
// JNIEnv belongs to one thread and must not be passed to another.
JNIEnv* JniJavaBridge::Env() {
    JNIEnv* env = nullptr;
    jint r = m_vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) throw InvalidOperationException("The JVM does not offer this JNI version.");
    char name[] = "corvane-native";
    JavaVMAttachArgs attach{kJniVersion, name, nullptr};
    if (m_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach) != JNI_OK)
        throw InvalidOperationException("The thread could not be attached to the JVM.");
    // Noted only for threads attached here; the thread's end or DetachCurrentThread then undoes
    // it.
    t_attachment.vm = m_vm;
    return env;
}

// Does not return: it turns the pending Java exception into a JavaException, or reports a generic
// error when none is pending.
void JniJavaBridge::ThrowPending(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) throw JavaException("java.lang.Error: the JVM failed without an exception");
    // JNI permits very few calls while an exception is pending, so it has to be cleared before
    // toString() can run.
    env->ExceptionClear();
    // Remains the text when toString() throws or returns null.
    std::string text = "java.lang.Throwable";
    auto s = static_cast<jstring>(env->CallObjectMethod(thrown, m_toString));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();  // toString() threw too: the class name is all there is
    } else if (s) {
        text = ToUtf8(env, s);
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(thrown);
    throw JavaException(std::move(text));
}

// An id that is no longer in the table has been released, and using it is refused before it
// reaches the JVM.
jobject JniJavaBridge::Raw(const JavaObject& object) const {
    std::lock_guard g(m_lock);
    auto it = m_objects.find(object.Id());
    if (it == m_objects.end()) throw InvalidOperationException(kReleasedJavaObject);
    return it->second;
}

// Makes a local reference outlive the call: the global reference gets a new id and joins the
// thread's innermost open frame. With no frame open it lasts until the bridge is destroyed.
JavaObject JniJavaBridge::Hold(JNIEnv* env, jobject local, std::string className) {
    jobject global = env->NewGlobalRef(local);
    if (!global) ThrowPending(env);
    std::lock_guard g(m_lock);
    // Ids only count up, so a released handle cannot come to mean a newer object.
    std::uint64_t id = m_nextId++;
    m_objects.emplace(id, global);
    auto f = m_frames.find(std::this_thread::get_id());
    if (f != m_frames.end() && !f->second.empty()) f->second.back().push_back(id);
    return JavaObject(id, std::move(className));
}

void JniJavaBridge::Release(JNIEnv* env, const std::vector<std::uint64_t>& ids) {
    // Called with m_lock held.
    for (auto id : ids) {
        auto it = m_objects.find(id);
        if (it == m_objects.end()) continue;
        env->DeleteGlobalRef(it->second);
        m_objects.erase(it);
    }
}

// Returns a cached global reference to the class, looking it up on first use. The lock is not held
// around FindClass, which may load the class.
jclass JniJavaBridge::ClassRef(JNIEnv* env, std::string_view className) {
    {
        std::lock_guard g(m_lock);
        if (auto it = m_classes.find(className); it != m_classes.end()) return it->second.first;
    }
    // A class that is not found leaves an exception pending, and it surfaces as a JavaException.
    jclass local = env->FindClass(Slashed(className).c_str());
    if (!local) ThrowPending(env);
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) ThrowPending(env);
    std::lock_guard g(m_lock);
    // Two threads may both get here for the same class; the first entry stays and the other
    // reference is dropped.
    auto [it, inserted] = m_classes.try_emplace(std::string(className), global, 0);
    if (!inserted) {
        env->DeleteGlobalRef(global);  // another thread was first
    } else {
        it->second.second = m_nextId++;
        // The class also gets an object id, so FindClass can hand it out as a handle. It joins no
        // frame and therefore outlives them.
        m_objects.emplace(it->second.second, global);
    }
    return it->second.first;
}

// Finds or resolves a method and checks the arguments either way. The result refers into m_methods
// and is used after the lock is dropped, so entries must stay in place while calls run.
const JniJavaBridge::Method& JniJavaBridge::MethodOf(JNIEnv* env, jclass cls, jobject target, std::string_view owner,
                                                     std::string_view name, std::string_view descriptor,
                                                     bool isStatic, const JavaArgs& args) {
    MethodKeyView view{owner, name, descriptor, isStatic};
    {
        std::lock_guard g(m_lock);
        if (auto it = m_methods.find(view); it != m_methods.end()) {
            it->second.signature.CheckArguments(args);
            return it->second;
        }
    }
    JavaSignature signature = JavaSignature::OfMethod(descriptor);
    // Checked before the JVM is asked, so mismatched arguments give an ArgumentException even if
    // the method does not exist.
    signature.CheckArguments(args);
    if (!cls) {
        // For an instance call the class comes from the object itself, so methods of its actual
        // class are found.
        cls = env->GetObjectClass(target);
        if (!cls) ThrowPending(env);
    }
    MethodKey key{std::string(owner), std::string(name), std::string(descriptor), isStatic};
    jmethodID id = isStatic ? env->GetStaticMethodID(cls, key.name.c_str(), key.descriptor.c_str())
                            : env->GetMethodID(cls, key.name.c_str(), key.descriptor.c_str());
    if (!id) ThrowPending(env);
    std::lock_guard g(m_lock);
    // If another thread resolved the same method meanwhile, its entry is kept and returned.
    auto [it, inserted] = m_methods.try_emplace(std::move(key), Method{id, std::move(signature)});
    return it->second;
}

// Fills one slot per argument and relies on CheckArguments having passed, which guarantees that
// each std::get matches its kind. References created here belong to the caller's CallFrame.
void JniJavaBridge::ToJava(JNIEnv* env, const JavaSignature& sig, const JavaArgs& args, jvalue* out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& v = args[i].Get();
        jvalue& j = out[i];
        switch (sig.kinds[i]) {
        case 'Z': j.z = std::get<bool>(v) ? JNI_TRUE : JNI_FALSE; continue;
        // The narrower kinds keep only the low bits: 300 passed as a byte arrives as 44.
        case 'B': j.b = static_cast<jbyte>(std::get<std::int32_t>(v)); continue;
        case 'C': j.c = static_cast<jchar>(std::get<std::int32_t>(v)); continue;
        case 'S': j.s = static_cast<jshort>(std::get<std::int32_t>(v)); continue;
        case 'I': j.i = std::get<std::int32_t>(v); continue;
        case 'J': j.j = std::get<std::int64_t>(v); continue;
        case 'F': j.f = std::get<float>(v); continue;
        case 'D': j.d = std::get<double>(v); continue;
        default: break;
        }
        // Java null is the starting value, and it stays for a null argument or an empty handle.
        j.l = nullptr;
        if (auto* s = std::get_if<std::string>(&v)) {
            j.l = NewJavaString(env, *s);
        } else if (auto* o = std::get_if<JavaObject>(&v)) {
            if (*o) j.l = Raw(*o);
        } else if (auto* longs = std::get_if<std::vector<std::int64_t>>(&v)) {
            jlongArray a = env->NewLongArray(static_cast<jsize>(longs->size()));
            if (!a) ThrowPending(env);
            static_assert(sizeof(jlong) == sizeof(std::int64_t));
            env->SetLongArrayRegion(a, 0, static_cast<jsize>(longs->size()),
                                    reinterpret_cast<const jlong*>(longs->data()));
            if (env->ExceptionCheck()) ThrowPending(env);
            j.l = a;
        } else if (auto* texts = std::get_if<std::vector<std::string>>(&v)) {
            jobjectArray a = env->NewObjectArray(static_cast<jsize>(texts->size()), m_stringClass, nullptr);
            if (!a) ThrowPending(env);
            for (std::size_t k = 0; k < texts->size(); ++k) {
                jstring e = NewJavaString(env, (*texts)[k]);
                env->SetObjectArrayElement(a, static_cast<jsize>(k), e);
                // Checked per element, as JNI calls must not go on with an exception pending.
                if (env->ExceptionCheck()) ThrowPending(env);
                // The array now holds the element, so a long array does not pile up local
                // references.
                env->DeleteLocalRef(e);
            }
            j.l = a;
        }
    }
}

jstring JniJavaBridge::NewJavaString(JNIEnv* env, const std::string& text) {
    jstring s;
    if (PlainAscii(text)) {
        // The cheap path for plain text, which needs no conversion to UTF-16. Empty text goes this
        // way too.
        s = env->NewStringUTF(text.c_str());
    } else {
        // Throws FormatException when the text is not valid UTF-8, before a Java string is
        // created.
        std::u16string units = Utf8ToUtf16(text);
        s = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    }
    if (!s) ThrowPending(env);
    return s;
}

// Gives the dotted name of the object's runtime class, such as "java.util.ArrayList", even if the
// method declares only an interface.
std::string JniJavaBridge::ClassNameOf(JNIEnv* env, jobject object) {
    jclass cls = env->GetObjectClass(object);
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, m_getName));
    if (env->ExceptionCheck() || !name) ThrowPending(env);
    std::string text = ToUtf8(env, name);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
    return text;
}

// `type` selects which member of the union is read, so it must be the same descriptor the value
// was fetched with.
JavaValue JniJavaBridge::FromJava(JNIEnv* env, const std::string& type, jvalue v) {
    switch (type[0]) {
    case 'V': return {};
    case 'Z': return JavaValue(v.z == JNI_TRUE);
    case 'B': return JavaValue(std::int32_t{v.b});
    // A Java char is unsigned, so 0xFFFF arrives as 65535, while a byte of 0xFF arrives as -1.
    case 'C': return JavaValue(std::int32_t{v.c});
    case 'S': return JavaValue(std::int32_t{v.s});
    case 'I': return JavaValue(std::int32_t{v.i});
    case 'J': return JavaValue(std::int64_t{v.j});
    case 'F': return JavaValue(v.f);
    case 'D': return JavaValue(v.d);
    default: break;
    }
    if (!v.l) return {};
    // Decided by the declared type: a String returned by a method declared to return Object comes
    // back as a handle, not as text.
    if (type == "Ljava/lang/String;") return JavaValue(ToUtf8(env, static_cast<jstring>(v.l)));
    if (type == "[J") {
        auto a = static_cast<jlongArray>(v.l);
        std::vector<std::int64_t> longs(static_cast<std::size_t>(env->GetArrayLength(a)));
        env->GetLongArrayRegion(a, 0, static_cast<jsize>(longs.size()), reinterpret_cast<jlong*>(longs.data()));
        return JavaValue(std::move(longs));
    }
    if (type == "[Ljava/lang/String;") {
        auto a = static_cast<jobjectArray>(v.l);
        std::vector<std::string> texts(static_cast<std::size_t>(env->GetArrayLength(a)));
        for (std::size_t k = 0; k < texts.size(); ++k) {
            auto e = static_cast<jstring>(env->GetObjectArrayElement(a, static_cast<jsize>(k)));
            if (env->ExceptionCheck()) ThrowPending(env);
            if (e) texts[k] = ToUtf8(env, e);  // a null element reads as ""
            // Dropped one by one, because the frame's capacity does not account for the length of
            // a returned array.
            env->DeleteLocalRef(e);
        }
        return JavaValue(std::move(texts));
    }
    // The reference in v.l ends with the CallFrame, so the object is held globally before the
    // caller returns.
    return JavaValue(Hold(env, v.l, ClassNameOf(env, v.l)));
}

namespace {
// Argument slots, on the stack for the usual few.
class Slots {
public:
    // Up to 12 arguments use the array in the object; 13 or more go to the vector, which is sized
    // before its address is taken.
    explicit Slots(std::size_t n) : m_data(n <= std::size(m_small) ? m_small : (m_large.resize(n), m_large.data())) {}
    jvalue* Data() noexcept { return m_data; }

private:
    jvalue m_small[12];
    std::vector<jvalue> m_large;
    // Declared last on purpose: members are initialized in this order, and m_large must exist
    // before the constructor resizes it.
    jvalue* m_data;
};
}  // namespace

// Makes an instance call when target is set and a static one on cls otherwise. The caller keeps a
// CallFrame open around it.
JavaValue JniJavaBridge::Invoke(JNIEnv* env, jobject target, jclass cls, const Method& m, const JavaArgs& args) {
    Slots slots(args.size());
    ToJava(env, m.signature, args, slots.Data());
    const jvalue* a = slots.Data();
    jvalue r{};
    // JNI has a separate function for each result type, and the first letter of the descriptor
    // chooses it. Arrays and classes share the object variant.
    switch (m.signature.result[0]) {
    case 'V': target ? env->CallVoidMethodA(target, m.id, a) : env->CallStaticVoidMethodA(cls, m.id, a); break;
    case 'Z': r.z = target ? env->CallBooleanMethodA(target, m.id, a) : env->CallStaticBooleanMethodA(cls, m.id, a); break;
    case 'B': r.b = target ? env->CallByteMethodA(target, m.id, a) : env->CallStaticByteMethodA(cls, m.id, a); break;
    case 'C': r.c = target ? env->CallCharMethodA(target, m.id, a) : env->CallStaticCharMethodA(cls, m.id, a); break;
    case 'S': r.s = target ? env->CallShortMethodA(target, m.id, a) : env->CallStaticShortMethodA(cls, m.id, a); break;
    case 'I': r.i = target ? env->CallIntMethodA(target, m.id, a) : env->CallStaticIntMethodA(cls, m.id, a); break;
    case 'J': r.j = target ? env->CallLongMethodA(target, m.id, a) : env->CallStaticLongMethodA(cls, m.id, a); break;
    case 'F': r.f = target ? env->CallFloatMethodA(target, m.id, a) : env->CallStaticFloatMethodA(cls, m.id, a); break;
    case 'D': r.d = target ? env->CallDoubleMethodA(target, m.id, a) : env->CallStaticDoubleMethodA(cls, m.id, a); break;
    default: r.l = target ? env->CallObjectMethodA(target, m.id, a) : env->CallStaticObjectMethodA(cls, m.id, a); break;
    }
    // Must come before the result is read, which means nothing once Java has thrown.
    if (env->ExceptionCheck()) ThrowPending(env);
    return FromJava(env, m.signature.result, r);
}

JavaObject JniJavaBridge::FindClass(std::string_view className) {
    JNIEnv* env = Env();
    CallFrame frame(env, 16);
    try {
        ClassRef(env, className);
    } catch (const JavaException&) {
        return {};  // the class does not exist
    }
    std::lock_guard g(m_lock);
    // ClassRef has left an entry for the class, and its stored id makes repeated lookups return
    // equal handles.
    return JavaObject(m_classes.find(className)->second.second, "java.lang.Class");
}

JavaObject JniJavaBridge::NewObject(std::string_view className, std::string_view descriptor,
                                    const JavaArgs& args) {
    JNIEnv* env = Env();
    CallFrame frame(env, Capacity(args));
    jclass cls = ClassRef(env, className);
    // JNI treats a constructor as an instance method named "<init>", hence the false.
    const Method& m = MethodOf(env, cls, nullptr, className, "<init>", descriptor, false, args);
    Slots slots(args.size());
    ToJava(env, m.signature, args, slots.Data());
    jobject made = env->NewObjectA(cls, m.id, slots.Data());
    if (env->ExceptionCheck() || !made) ThrowPending(env);
    // Held under the requested class name, which is exact for a new object, so getName need not be
    // called.
    return Hold(env, made, std::string(className));
}

JavaValue JniJavaBridge::GetStaticField(std::string_view className, std::string_view field,
                                        std::string_view descriptor) {
    // Refuses a malformed descriptor before the thread is attached or the class is loaded.
    const std::string type = JavaSignature::OfField(descriptor);
    JNIEnv* env = Env();
    CallFrame frame(env, 16);
    jclass cls = ClassRef(env, className);
    // Field ids are not cached, so each read looks the field up again.
    jfieldID id = env->GetStaticFieldID(cls, std::string(field).c_str(), type.c_str());
    if (!id) ThrowPending(env);
    jvalue r{};
    switch (type[0]) {
    case 'Z': r.z = env->GetStaticBooleanField(cls, id); break;
    case 'B': r.b = env->GetStaticByteField(cls, id); break;
    case 'C': r.c = env->GetStaticCharField(cls, id); break;
    case 'S': r.s = env->GetStaticShortField(cls, id); break;
    case 'I': r.i = env->GetStaticIntField(cls, id); break;
    case 'J': r.j = env->GetStaticLongField(cls, id); break;
    case 'F': r.f = env->GetStaticFloatField(cls, id); break;
    case 'D': r.d = env->GetStaticDoubleField(cls, id); break;
    default: r.l = env->GetStaticObjectField(cls, id); break;
    }
    if (env->ExceptionCheck()) ThrowPending(env);
    return FromJava(env, type, r);
}

JavaValue JniJavaBridge::CallStatic(std::string_view className, std::string_view method,
                                    std::string_view descriptor, const JavaArgs& args) {
    JNIEnv* env = Env();
    CallFrame frame(env, Capacity(args));
    jclass cls = ClassRef(env, className);
    const Method& m = MethodOf(env, cls, nullptr, className, method, descriptor, true, args);
    return Invoke(env, nullptr, cls, m, args);
}

JavaValue JniJavaBridge::Call(const JavaObject& target, std::string_view method, std::string_view descriptor,
                              const JavaArgs& args) {
    // Tested first, so a call on Java null fails without attaching the thread.
    if (!target) throw NullReferenceException();
    JNIEnv* env = Env();
    CallFrame frame(env, Capacity(args));
    // The handle and a cached method under one lock.
    jobject object;
    const Method* m = nullptr;
    {
        std::lock_guard g(m_lock);
        auto it = m_objects.find(target.Id());
        if (it == m_objects.end()) throw InvalidOperationException(kReleasedJavaObject);
        // The raw reference is used after the lock is released, so the frame owning the target has
        // to stay open until the call returns.
        object = it->second;
        // Searching with a view of the key avoids building strings for a method that is already
        // cached.
        if (auto mi = m_methods.find(MethodKeyView{target.ClassName(), method, descriptor, false}); mi != m_methods.end())
            m = &mi->second;
    }
    // The cached path skips MethodOf, and with it the argument check that ToJava depends on.
    if (m) m->signature.CheckArguments(args);
    else m = &MethodOf(env, nullptr, object, target.ClassName(), method, descriptor, false, args);
    return Invoke(env, object, nullptr, *m, args);
}

// Fetching the JNIEnv attaches the thread as a side effect; on an attached thread nothing changes.
void JniJavaBridge::AttachCurrentThread() { Env(); }

void JniJavaBridge::DetachCurrentThread() {
    JNIEnv* env = nullptr;
    // Asks with GetEnv rather than Env(), which would attach the thread just to detach it.
    if (m_vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) return;
    {
        std::lock_guard g(m_lock);
        if (auto f = m_frames.find(std::this_thread::get_id()); f != m_frames.end()) {
            // Has to happen before detaching, since deleting global references needs this thread's
            // JNIEnv.
            for (const auto& frame : f->second) Release(env, frame);
            m_frames.erase(f);
        }
    }
    if (t_attachment.vm == m_vm) {
        m_vm->DetachCurrentThread();
        // Cleared so that the thread-local destructor does not detach a second time.
        t_attachment.vm = nullptr;
    }
}

void JniJavaBridge::PushLocalFrame() {
    std::lock_guard g(m_lock);
    // Pure bookkeeping: no JNI frame is opened, and the thread need not be attached yet.
    m_frames[std::this_thread::get_id()].emplace_back();
}

void JniJavaBridge::PopLocalFrame() {
    // Obtained before the lock is taken, because Release deletes global references through it.
    JNIEnv* env = Env();
    std::lock_guard g(m_lock);
    auto f = m_frames.find(std::this_thread::get_id());
    if (f == m_frames.end() || f->second.empty()) throw InvalidOperationException(kNoLocalFrame);
    Release(env, f->second.back());
    f->second.pop_back();
    // Keeps entries only for threads with open frames, so a later thread given the same id starts
    // without any.
    if (f->second.empty()) m_frames.erase(f);
}

}  // namespace Corvane::Platform
