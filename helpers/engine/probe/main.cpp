// corvane_navigation_probe: JSON requests on standard input, one per line;
// one JSON answer per line on standard output. See REFERENCE.md.
#include "helpers/engine/probe/navigation_probe.h"

int main() {
    Corvane::Probe::NavigationProbe probe;
    return Corvane::Probe::ServeStandardStreams(probe);
}
