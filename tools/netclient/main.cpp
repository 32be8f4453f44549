// A command-line network client: connects one sproto or raw channel, sends
// the messages given on the command line once connected, and prints every
// delivered message and connection event as one line.
//
//   corvane_netclient --port 7000 --send version:player-1,sample,1.0.0 --send heartbeat --expect 2
//   corvane_netclient --raw --host 127.0.0.1 --port 7001 --send raw:0102ff --seconds 2
//
// Exit status: 0 when it connected and no error event came, 1 otherwise, 2 for bad usage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/network_manager.h"
#include "net/package_coder.h"
#include "net/sproto_type.h"
#include "platform/loop/clock.h"

using Wirefold::Tcp::ByteArraySpan;
using Wirefold::Tcp::NetworkManager;
using Wirefold::Tcp::TcpConnection;

namespace {

// The defaults describe a typed client on the local host that runs for at most five seconds; Parse
// overwrites them from the command line.
struct Options {
    std::string host = "127.0.0.1";
    // -1 lies outside the range Parse accepts, so leaving out --port is reported as bad usage.
    int port = -1;
    int channel = 0;
    bool raw = false;
    bool rpc = true;
    std::vector<std::string> sends;
    // A negative value means no limit. Reply lines do not count towards it, just NetworkMessage
    // deliveries.
    int expect = -1;        // stop after this many messages
    double seconds = 5;     // stop after this long at most
    float heartBeat = 0;    // heartbeat interval to watch, 0: none
};

void Usage() {
    std::printf(
        "usage: corvane_netclient --port P [--host H] [--channel N] [--raw] [--no-session]\n"
        "                         [--send SPEC]... [--expect N] [--seconds S] [--heartbeat S]\n"
        "  --raw          raw channel: bodies are delivered and sent undecoded\n"
        "  --no-session   typed sends carry no reply handler (no session)\n"
        "  --send SPEC    heartbeat | version:OPENID,CHANNEL,GAMEVERSION | raw:HEX (sent once connected, in order)\n"
        "  --expect N     stop after N delivered messages\n"
        "  --seconds S    stop after S seconds (default 5)\n"
        "  --heartbeat S  count heartbeat misses at an interval of S seconds\n"
        "Output lines: connected, closed, error <text>, reply session=<n> <message>, message <message>, miss <count>\n");
}

// Writes the high half of a byte first, so 0xAB becomes "ab"; a length of zero gives an empty
// string.
std::string Hex(const std::uint8_t* p, int n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Appends the decoded bytes to out: "0102ff" gives 1, 2 and 255. Odd length, a non-hex character
// or empty text returns false, and bytes decoded before a bad pair stay in out.
bool ParseHex(std::string_view text, std::vector<std::uint8_t>& out) {
    if (text.size() % 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return !out.empty();
}

// Typed messages are tried first. A dynamic_cast of null gives null, so a null message falls
// through to the raw bytes, and with no bytes either the answer is "none".
std::string Describe(Sproto::SprotoTypeBase* m, ByteArraySpan raw) {
    if (auto* hb = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m)) return "C2S_heartBeat.response time=" + hb->time();
    if (auto* v = dynamic_cast<SprotoType::S2C_versionInfo::response*>(m))
        return "S2C_versionInfo.response gameVersion=" + v->gameVersion() + " resVersion=" + v->resVersion() +
               " updateUrl=" + v->updateUrl() + " versionNotice=" + std::to_string(v->versionNotice()) +
               " appStoreUrl=" + v->appStoreUrl();
    if (m) return "unknown";
    if (raw.Data) return "raw length=" + std::to_string(raw.Length) + " bytes=" + Hex(raw.Data, raw.Length);
    return "none";
}

// Flushes at once, because stdout into a pipe is otherwise buffered and a reading process would
// see the lines late.
void Line(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
}

// Returns false for bad options, and main then prints the usage and exits with 2. A missing value
// and --help leave the process directly from here, with 2 and 0.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read the value as an option. The error text uses argv[i] before that move and so names
        // the option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "corvane_netclient: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host") o.host = value();
        else if (a == "--port") o.port = std::atoi(value().c_str());
        else if (a == "--channel") o.channel = std::atoi(value().c_str());
        else if (a == "--raw") o.raw = true;
        else if (a == "--no-session") o.rpc = false;
        else if (a == "--send") o.sends.push_back(value());
        else if (a == "--expect") o.expect = std::atoi(value().c_str());
        else if (a == "--seconds") o.seconds = std::atof(value().c_str());
        else if (a == "--heartbeat") o.heartBeat = static_cast<float>(std::atof(value().c_str()));
        else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "corvane_netclient: unknown option %s\n", argv[i]);
            return false;
        }
    }
    if (o.port < 0 || o.port > 65535) {
        std::fprintf(stderr, "corvane_netclient: --port 0..65535 is required\n");
        return false;
    }
    // Send specs are checked before any connection is made, so a typing error is bad usage and not
    // a failure half-way through sending. The decoded bytes are thrown away; main decodes them
    // again.
    for (auto& s : o.sends) {
        std::vector<std::uint8_t> bytes;
        bool ok = s == "heartbeat" || s.rfind("version:", 0) == 0 || (s.rfind("raw:", 0) == 0 && ParseHex(s.substr(4), bytes));
        if (!ok) {
            std::fprintf(stderr, "corvane_netclient: bad --send %s\n", s.c_str());
            return false;
        }
    }
    return true;
}

// Keeps empty parts and gives at least one: "a,,b" becomes "a", "" and "b", and empty text becomes
// a single empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

// One loop drives everything: it advances the clock, updates the manager and sends once connected.
// The event handlers only set flags, count and print; the loop reads those flags to decide when to
// stop.
int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) {
        Usage();
        return 2;
    }
    auto net = std::make_shared<NetworkManager>();
    net->Active();
    bool connected = false, failed = false, closed = false;
    int messages = 0;
    // The handlers are attached before Connect so that no early event is lost. They capture main's
    // locals by reference, so those must stay alive while the manager can still raise events.
    net->NetworkConnected += [&](TcpConnection*) {
        connected = true;
        Line("connected");
    };
    net->NetworkClosed += [&](TcpConnection*) {
        closed = true;
        Line("closed");
    };
    net->NetworkError += [&](TcpConnection*, std::exception_ptr e) {
        failed = true;
        Line("error " + Wirefold::Tcp::ExceptionMessage(e));
    };
    net->NetworkMessage += [&](Sproto::SprotoTypeBase* m, ByteArraySpan raw) {
        ++messages;
        Line("message " + Describe(m, raw));
    };
    net->MissHeartBeat += [&](TcpConnection*, int n) { Line("miss " + std::to_string(n)); };

    if (opt.raw)
        net->Connect(opt.host, opt.port, std::make_shared<Corvane::Runtime::LuaPackageCoder>(), opt.channel);
    else
        net->Connect(opt.host, opt.port, opt.channel);
    if (opt.heartBeat > 0) net->AddHeartBeatState(opt.channel)->SetHeartBeatInterval(opt.heartBeat);

    bool sent = false;
    // A steady clock keeps the time limit and frame lengths correct when the system time is
    // changed.
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!failed && !closed) {
        auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - start).count() >= opt.seconds) break;
        // Without the test of sent, --expect 0 would stop on the first pass, since 0 >= 0 holds
        // before anything has been sent.
        if (opt.expect >= 0 && messages >= opt.expect && sent) break;
        // Hands the clock the real seconds since the last pass, before OnUpdate runs, so that
        // time-based work in the update sees them.
        Corvane::Platform::Clock::Internal::BeginFrame(std::chrono::duration<float>(now - last).count());
        last = now;
        try {
            net->OnUpdate();
            if (connected && !sent) {
                // Set before the loop, so the whole list goes out in one pass and is not repeated
                // on later ones.
                sent = true;
                for (auto& s : opt.sends) {
                    if (s.rfind("raw:", 0) == 0) {
                        std::vector<std::uint8_t> bytes;
                        // The result can be ignored because Parse has already refused a spec that
                        // does not decode.
                        ParseHex(s.substr(4), bytes);
                        net->Send(bytes, opt.channel);
                        continue;
                    }
                    // Stays empty with --no-session, and the typed sends below then carry no reply
                    // handler.
                    Wirefold::Tcp::RpcRspHandler handler;
                    if (opt.rpc) {
                        auto channel = net->GetNetworkChannel(opt.channel);
                        // Predicts the number the coming Send will take, so it must be read right
                        // before that Send. The lambda holds its own copy, and replies to two
                        // sends print as session 1 and session 2.
                        int session = channel ? channel->LastSession() + 1 : 0;
                        handler = [session](Sproto::SprotoTypeBase* m) {
                            Line("reply session=" + std::to_string(session) + " " + Describe(m, {}));
                        };
                    }
                    if (s == "heartbeat") {
                        SprotoType::C2S_heartBeat::request beat;
                        net->Send(beat, handler, opt.channel);
                    } else {
                        // Skips the eight characters of "version:". "version:p1,sample" gives two
                        // parts, so the game version stays unset; parts after the third are
                        // ignored.
                        auto parts = Split(s.substr(8), ',');
                        SprotoType::C2S_versionInfo::request req;
                        if (parts.size() > 0) req.SetOpenId(parts[0]);
                        if (parts.size() > 1) req.SetChannelName(parts[1]);
                        if (parts.size() > 2) req.SetGameVersion(parts[2]);
                        net->Send(req, handler, opt.channel);
                    }
                }
            }
        } catch (const std::exception& e) {
            // An exception from the update or a send ends the loop and gives status 1, like an
            // error event.
            failed = true;
            Line(std::string("error ") + e.what());
        }
        // A short pause keeps the loop from using a full processor core while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Done while the captured locals are still alive, and before the status is worked out.
    net->Release();
    // A close by the peer after connecting still gives 0; running out of time without connecting
    // gives 1.
    return connected && !failed ? 0 : 1;
}
