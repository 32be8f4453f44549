// Answers routed per second: straight into the callback registry (the
// reference) and through the engine message queue and the "DravSDK" receiver.
#include <benchmark/benchmark.h>

#include "platform/base/statics.h"
#include "platform/java/engine_messages.h"
#include "sdk/drav_sdk.h"

namespace {

using namespace Drav::DravSDK;
namespace P = Corvane::Platform;

// Envelopes made and routed per iteration. Items processed and the delivery check both scale by
// it, so 10 iterations must deliver 2560 answers.
constexpr int kBatch = 256;

// Registers one batch of text callbacks and builds the matching envelopes. Each callback holds
// delivered by reference, so the counter must outlive the batch's answers.
std::vector<std::string> Answers(int& delivered) {
    std::vector<std::string> envelopes;
    for (int i = 0; i < kBatch; ++i) {
        std::string id = DravAPI::AddAction(
            FlattenAction::JsonFlatten<std::string>([&delivered](const Result<std::string>&) { ++delivered; }));
        // The value is itself JSON, a quoted string, so the timed part includes decoding
        // "\"done\"" to the text done.
        envelopes.push_back(CallbackPayload::WrapValue(id, "\"done\""));
    }
    return envelopes;
}

void BM_AnswerIntoRegistry(benchmark::State& state) {
    P::ResetAllStatics();
    int delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto envelopes = Answers(delivered);
        state.ResumeTiming();
        for (auto& e : envelopes) DravAPI::OnApiOk(e);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (delivered != static_cast<int>(state.iterations()) * kBatch) state.SkipWithError("answers were lost");
}
BENCHMARK(BM_AnswerIntoRegistry);

void BM_AnswerThroughQueueAndReceiver(benchmark::State& state) {
    P::ResetAllStatics();
    // The receiver has to exist before the first Pump, because messages to a missing "DravSDK"
    // object are not delivered.
    DravSDK::Instance();
    int delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto envelopes = Answers(delivered);
        state.ResumeTiming();
        for (auto& e : envelopes) P::EngineMessages::Post("DravSDK", "OnApiOk", e);
        // Post only queues; the callbacks run in here, so Pump belongs to the timed part.
        P::EngineMessages::Pump();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (delivered != static_cast<int>(state.iterations()) * kBatch) state.SkipWithError("answers were lost");
}
BENCHMARK(BM_AnswerThroughQueueAndReceiver);

}  // namespace

BENCHMARK_MAIN();
