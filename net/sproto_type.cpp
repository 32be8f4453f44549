/*
 * Maps the fields of each message to wire tags, in both directions. An encode writes just the
 * fields marked present, in rising tag order, and ends with close(), which fills in the field
 * count and gives the size. A decode loops on read_tag() until it returns -1 and hands the values
 * to the setters, which also mark the fields present.
 */
#include "net/sproto_type.h"

namespace SprotoType {

using Sproto::SprotoStream;
using Sproto::SprotoTypeDeserialize;
using Sproto::SprotoTypeSerialize;

int Package::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    if (HasType()) w.write_integer(_type, 0);
    // With only a session set, the writer puts a skip word of 1 in front of this field, so that
    // the reader still arrives at tag 1.
    if (HasSession()) w.write_integer(_session, 1);
    return w.close();
}

void Package::decode(SprotoTypeDeserialize& r) {
    for (int tag; (tag = r.read_tag()) >= 0;) {
        switch (tag) {
            case 0: SetType(r.read_integer()); break;
            case 1: SetSession(r.read_integer()); break;
            // An unknown tag needs no work here: read_tag() has already stepped over its data
            // block.
            default: break;
        }
    }
}

int C2S_heartBeat::request::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    return w.close();
}

void C2S_heartBeat::request::decode(SprotoTypeDeserialize& r) {
    // Steps over whatever fields arrive; a malformed block still throws.
    while (r.read_tag() >= 0) {
    }
}

int C2S_heartBeat::response::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    if (HasTime()) w.write_string(_time, 0);
    return w.close();
}

void C2S_heartBeat::response::decode(SprotoTypeDeserialize& r) {
    for (int tag; (tag = r.read_tag()) >= 0;) {
        // A field sent as an inline integer makes read_string() throw, so the type on the wire
        // must match.
        if (tag == 0) SetTime(r.read_string());
    }
}

int C2S_versionInfo::request::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    if (HasOpenId()) w.write_string(_openId, 0);
    if (HasChannelName()) w.write_string(_channelName, 1);
    if (HasGameVersion()) w.write_string(_gameVersion, 2);
    return w.close();
}

void C2S_versionInfo::request::decode(SprotoTypeDeserialize& r) {
    for (int tag; (tag = r.read_tag()) >= 0;) {
        switch (tag) {
            case 0: SetOpenId(r.read_string()); break;
            case 1: SetChannelName(r.read_string()); break;
            case 2: SetGameVersion(r.read_string()); break;
            default: break;
        }
    }
}

int S2C_versionInfo::request::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    return w.close();
}

void S2C_versionInfo::request::decode(SprotoTypeDeserialize& r) {
    while (r.read_tag() >= 0) {
    }
}

int S2C_versionInfo::response::encode(SprotoStream& stream) {
    SprotoTypeSerialize w(max_field_count, stream);
    if (HasGameVersion()) w.write_string(_gameVersion, 0);
    if (HasResVersion()) w.write_string(_resVersion, 1);
    if (HasUpdateUrl()) w.write_string(_updateUrl, 2);
    if (HasVersionNotice()) w.write_integer(_versionNotice, 3);
    // If only tags 0 and 4 are set, the header words are 0, 5 and 0, where 5 skips tags 1 to 3.
    if (HasAppStoreUrl()) w.write_string(_appStoreUrl, 4);
    return w.close();
}

void S2C_versionInfo::response::decode(SprotoTypeDeserialize& r) {
    for (int tag; (tag = r.read_tag()) >= 0;) {
        switch (tag) {
            case 0: SetGameVersion(r.read_string()); break;
            case 1: SetResVersion(r.read_string()); break;
            case 2: SetUpdateUrl(r.read_string()); break;
            // Takes the inline, 4-byte and 8-byte forms alike, so the sender may use whichever
            // fits the value.
            case 3: SetVersionNotice(r.read_integer()); break;
            case 4: SetAppStoreUrl(r.read_string()); break;
            default: break;
        }
    }
}

}  // namespace SprotoType
