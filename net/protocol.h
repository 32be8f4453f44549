// The game's protocol table: heartbeat (tag 1), client version info (103) and
// server version info (104). Created on first use of Instance(), which fills
// the process-wide table of ProtocolBase.
//
//   Protocol::Instance();   // the network manager and every coder force it
//
// Safe from any thread.
#pragma once

#include "net/protocol_base.h"

class Protocol : public Sproto::ProtocolBase {
public:
    static const Protocol& Instance();

private:
    Protocol();
    static constexpr int C2S_heartBeat_Tag = 1;
    static constexpr int C2S_versionInfo_Tag = 103;
    static constexpr int S2C_versionInfo_Tag = 104;
};
