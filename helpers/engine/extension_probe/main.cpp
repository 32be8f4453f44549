// corvane_helpers_engine_probe: JSON requests on standard input, one per
// line; one JSON answer per line on standard output. See REFERENCE.md.
#include "helpers/engine/extension_probe/engine_probe.h"

int main() {
    Corvane::Probe::Probe probe;
    Corvane::Probe::AddEngineCalls(probe);
    return Corvane::Probe::ServeStandardStreams(probe);
}
