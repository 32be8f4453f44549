/*
 * Tracks the depth of open samples and how many lie within the cut-off; a negative profile level
 * counts every depth.
 */
#include "helpers/t_profiler.h"

#include "platform/base/statics.h"

namespace Corvane {

namespace {
int m_profileLevel = -1;
int m_currLevel = 0;
int m_sampleLevel = 0;
const bool kReset = Platform::RegisterResetHook([] {
    m_profileLevel = -1;
    m_currLevel = 0;
    m_sampleLevel = 0;
});
}  // namespace

void TProfiler::SetProfileLevel(int level) { m_profileLevel = level; }

void TProfiler::BeginSample(std::string_view) {
    ++m_currLevel;
    if (m_profileLevel < 0 || m_profileLevel >= m_currLevel) ++m_sampleLevel;
}

void TProfiler::EndSample() {
    // Compares before the depth drops. At level 1, two nested begins give depth 2 and count 1; the
    // inner end leaves the count, the outer takes it to 0.
    if (m_sampleLevel >= m_currLevel) --m_sampleLevel;
    --m_currLevel;
}

int TProfiler::ProfileLevel() { return m_profileLevel; }
int TProfiler::CurrentLevel() { return m_currLevel; }
int TProfiler::SampleLevel() { return m_sampleLevel; }

}  // namespace Corvane
