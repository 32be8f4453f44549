// The helpers probe: one JSON request in, one JSON answer out.
//
//   Probe probe;
//   std::string answer = probe.Handle(R"({"call": "IOExtension.GetFileExtendName", "args": ["a/b.tar.gz"]})");
//   // {"result":".gz"}
//
// A request is {"call": "<Type.Member>", "args": [...]} and may carry "id";
// the answer is {"result": ...} or {"error": {"type": ..., "message": ...}},
// with the request's "id" copied when it had one. The calls and their shapes
// are listed in REFERENCE.md beside this file. Main thread only.
#pragma once

#include "helpers/probe/line_protocol.h"

namespace Corvane::Probe {

// Add (or replace) calls for programs that answer more than these.
class Probe : public CallTable {
public:
    Probe();
};

}  // namespace Corvane::Probe
