// Nested profiling samples with a level cut-off: samples deeper than the
// profile level do not count. The sample names are accepted and not used.
//
//   TProfiler::SetProfileLevel(1);
//   TProfiler::BeginSample("frame"); ... TProfiler::EndSample();
//
// Main thread only.
#pragma once

#include <string_view>

namespace Corvane {

class TProfiler {
public:
    static void SetProfileLevel(int level);
    static void BeginSample(std::string_view name);
    static void BeginFirstSample(std::string_view name) { BeginSample(name); }
    static void EndSample();
    static void EndFirstSample() { EndSample(); }

    static int ProfileLevel();
    static int CurrentLevel();
    static int SampleLevel();
};

}  // namespace Corvane
