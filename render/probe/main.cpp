// corvane_render_probe: JSON requests on standard input, one per line; one
// JSON answer per line on standard output. See REFERENCE.md.
#include "helpers/probe/line_protocol.h"
#include "render/probe/probe.h"

int main() {
    Corvane::RenderProbe::Probe probe;
    return Corvane::Probe::ServeStandardStreams(probe);
}
