/*
 * Queues messages and actions from any thread and runs them in posting order when Pump is called.
 * Posting, counting and the reset hook share one mutex-guarded queue; delivery works on a batch
 * taken out of it.
 */
#include "platform/java/engine_messages.h"

#include <deque>
#include <mutex>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {
namespace {
struct Message {
    std::string object, method, text;
    std::function<void()> action;
};
struct Queue {
    std::mutex lock;
    std::deque<Message> messages;
};
Queue& Q() {
    static Queue q;
    return q;
}
const bool kReset = RegisterResetHook([] {
    std::lock_guard g(Q().lock);
    Q().messages.clear();
});

// Rethrows to recover the exception's type, which an exception_ptr does not expose. Types outside
// Exception are reported by a generic name.
const char* KindOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Exception& ex) {
        return ex.KindName();
    } catch (...) {
        return "Exception";
    }
}
}  // namespace

void EngineMessages::Post(std::string objectName, std::string method, std::string text) {
    std::lock_guard g(Q().lock);
    Q().messages.push_back({std::move(objectName), std::move(method), std::move(text), {}});
}

void EngineMessages::Post(std::function<void()> action) {
    std::lock_guard g(Q().lock);
    Q().messages.push_back({{}, {}, {}, std::move(action)});
}

std::size_t EngineMessages::PendingCount() {
    std::lock_guard g(Q().lock);
    return Q().messages.size();
}

std::size_t EngineMessages::Pump() {
    std::deque<Message> batch;
    {
        std::lock_guard g(Q().lock);
        // Swapping empties the queue in one step and frees the lock before any handler runs. A
        // handler may therefore call Post without deadlocking on the non-recursive mutex; its
        // message waits for the next Pump.
        batch.swap(Q().messages);
    }
    std::size_t delivered = 0;
    for (auto& m : batch) {
        if (m.action) {
            try {
                m.action();
            } catch (...) {
                Console::LogError(std::string("A queued action failed (") + KindOf(std::current_exception()) + ")");
            }
            // Counted even if the action threw.
            ++delivered;
            continue;
        }
        Ref<SceneObject> target = SceneObject::Find(m.object);
        if (!target) continue;
        for (auto& c : target->GetComponents<Component>()) {
            auto* receiver = dynamic_cast<MessageReceiver*>(c.Get());
            if (!receiver) continue;
            try {
                receiver->ReceiveMessage(m.method, m.text);
            } catch (...) {
                Console::LogError(m.object + "." + m.method + ": the message could not be handled (" +
                                  KindOf(std::current_exception()) + ")");
            }
            // Counts receivers, not messages: one message reaching two receivers adds 2, and one
            // whose target is absent adds 0.
            ++delivered;
        }
    }
    return delivered;
}

}  // namespace Corvane::Platform
