// Fuzz entry for the clipping engine: decodes bytes into paths (small coordinates so
// that repeated, collinear and self-touching points are common) and runs the
// Boolean operations, the offsetter and the static helpers on them. Returns
// 0; a crash, hang or an exception other than ClipException is a finding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Ostrel::ClipFuzz {
int FuzzClip(const std::uint8_t* data, std::size_t size);
}
