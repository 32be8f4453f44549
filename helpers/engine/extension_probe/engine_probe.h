// The engine-side helpers' calls for the subsystem's probe: registered on the
// helpers probe, so that one program answers both sets.
//
//   Corvane::Probe::Probe probe;
//   Corvane::Probe::AddEngineCalls(probe);
//   probe.Handle(R"({"call": "RectExtensions.Expand", "args": [{"x":0,"y":0,"width":10,"height":10}, 1, 2, 3, 4]})");
//   // {"result":{"height":17.0,"width":13.0,"x":-1.0,"y":-3.0}}
//
// Created objects (transforms, cameras, UI objects, components, timelines)
// are named by the integer handle their creating call answers. Calls and
// shapes: REFERENCE.md beside this file. Main thread only.
#pragma once

#include "helpers/probe/probe.h"

namespace Corvane::Probe {

void AddEngineCalls(Probe& probe);

}  // namespace Corvane::Probe
