// Messages into the engine from any thread (the Java side's answers): each
// names a scene object, a method and a text. The frame loop pumps them on the
// main thread at the start of every frame, to each MessageReceiver component
// of the live scene object of that name; a message for an object that does
// not exist is dropped.
//
//   EngineMessages::Post("DravSDK", "OnApiOk", envelope);   // any thread
//   EngineMessages::Post([] { ... });                        // any thread
//   EngineMessages::Pump();                                  // main thread
//
// A receiver that throws has its failure logged (the method and the error's
// kind, never the text, which may carry tokens) and the pump goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Corvane::Platform {

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual void ReceiveMessage(const std::string& method, const std::string& text) = 0;
};

class EngineMessages {
public:
    static void Post(std::string objectName, std::string method, std::string text);
    // Runs the action on the main thread in the same order as the messages.
    static void Post(std::function<void()> action);
    // Delivers what was posted before the call; returns the count delivered.
    static std::size_t Pump();
    static std::size_t PendingCount();
};

}  // namespace Corvane::Platform
