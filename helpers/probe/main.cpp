// corvane_helpers_probe: JSON requests on standard input, one per line; one
// JSON answer per line on standard output. See REFERENCE.md.
#include "helpers/probe/probe.h"

int main() {
    Corvane::Probe::Probe probe;
    return Corvane::Probe::ServeStandardStreams(probe);
}
