/*
 * Fills the process-wide table on first use, then freezes it. SetProtocol lets a type be looked up
 * for its tag when sending; SetRequest and SetResponse choose what a tag decodes to. New
 * registrations must go before Freeze.
 */
#include "net/protocol.h"

#include "net/sproto_type.h"

using namespace SprotoType;

const Protocol& Protocol::Instance() {
    static const Protocol instance;
    return instance;
}

Protocol::Protocol() {
    auto& table = ProtocolBase::Protocol();
    table.SetProtocol<C2S_heartBeat::request>(C2S_heartBeat_Tag);
    table.SetRequest<C2S_heartBeat::request>(C2S_heartBeat_Tag);
    table.SetProtocol<C2S_heartBeat::response>(C2S_heartBeat_Tag);
    table.SetResponse<C2S_heartBeat::response>(C2S_heartBeat_Tag);

    // No response is registered here, so GenResponse returns null for this tag.
    table.SetProtocol<C2S_versionInfo::request>(C2S_versionInfo_Tag);
    table.SetRequest<C2S_versionInfo::request>(C2S_versionInfo_Tag);

    table.SetProtocol<S2C_versionInfo::request>(S2C_versionInfo_Tag);
    table.SetRequest<S2C_versionInfo::request>(S2C_versionInfo_Tag);
    table.SetProtocol<S2C_versionInfo::response>(S2C_versionInfo_Tag);
    table.SetResponse<S2C_versionInfo::response>(S2C_versionInfo_Tag);
    // Read on every frame from now on, without a lock.
    table.Freeze();
}
