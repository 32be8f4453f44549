// The navigation and skeletal-animation probe: one JSON request in, one JSON
// answer out, calling the 2D navigation and animation-handle functions.
//
//   NavigationProbe probe;
//   probe.Handle(R"({"call": "NavMeshBuilder2D.Build", "args": [[[{"x":-10,"y":-10}, ...]], [], {}]})");
//   probe.Handle(R"({"call": "NavMesh2D.CalculatePath", "args": [{"x":0,"y":0}, {"x":3,"y":4}]})");
//   // {"result":{"ok":true,"road":[30000,40000]}}
//
// A request is {"call": "<Type.Member>", "args": [...]} and may carry "id",
// copied into the answer; created objects are named by the integer handle
// their creating call returns. The answer is {"result": ...} or
// {"error": {"type": ..., "message": ...}}. Calls and shapes: REFERENCE.md
// beside this file. Main thread only.
#pragma once

#include "helpers/probe/line_protocol.h"

namespace Corvane::Probe {

class NavigationProbe : public CallTable {
public:
    NavigationProbe();
};

}  // namespace Corvane::Probe
