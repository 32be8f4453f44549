// Network benchmarks over loopback, each against a bare Asio client talking
// to the same server with the same bytes and doing the same cut, decode and
// dispatch: small frames per second and request/reply round trips, once
// each and then in rounds of side-by-side runs (the median ratio and its
// spread), quiet and with a spinning thread on every CPU of the benchmark's
// CPU set; the main thread's share alone, zero-pack and unpack throughput,
// and the peak resident memory while a server floods a slowly updating client.
//
// Every thread of the program runs on a CPU set of at most four CPUs (the
// last ones the process may use), so a competing load is the same size
// whatever the machine.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "net/net_service.h"
#include "net/package_coder.h"
#include "net/protocol.h"
#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"
#include "net/tcp_connection.h"
#include "testing/resident_memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The server writes this many replies for one "F" request, and the clients raise their targets by
// the same number. If the two sides disagreed, a client would wait forever for frames that never
// come, or start its next step with frames left over.
constexpr int kFlood = 1000;

// Puts a two-byte length, high byte first, in front of the body: 300 bytes give 0x01 0x2C. The
// length has to fit in 16 bits, so a body may be at most 65535 bytes.
Bytes Frame(const Bytes& body) {
    Bytes f(body.size() + 2);
    f[0] = static_cast<std::uint8_t>(body.size() >> 8);
    f[1] = static_cast<std::uint8_t>(body.size() & 0xFF);
    std::copy(body.begin(), body.end(), f.begin() + 2);
    return f;
}

// Header and message are encoded back to back into one stream and packed as one run, so the
// receiver unpacks once and finds the message right after the header. A session of 0 or less is
// left out of the header, which the receiver sees as HasSession() being false.
Bytes Encode(int tag, std::int64_t session, Sproto::SprotoTypeBase& m) {
    Sproto::SprotoStream s;
    SprotoType::Package h;
    h.SetType(tag);
    if (session > 0) h.SetSession(session);
    int n = h.encode(s);
    n += m.encode(s);
    // Twice the plain size plus 16 leaves headroom for the packed form; the resize below then cuts
    // the buffer to the length that pack returned.
    Bytes packed(static_cast<std::size_t>(n) * 2 + 16);
    Sproto::SprotoPack p;
    int k = p.pack(std::span<const std::uint8_t>(s.Buffer(), static_cast<std::size_t>(n)), packed, n);
    packed.resize(static_cast<std::size_t>(k));
    return Frame(packed);
}

// recv may hand over fewer bytes than asked for, so the loop advances until n are in. End of
// stream and errors both give false, and bytes read until then are of no use to the caller. With n
// == 0 it returns true without touching the socket.
bool ReadAll(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}
bool WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        // Clients disconnect at the end of each benchmark. MSG_NOSIGNAL makes a write to a closed
        // peer fail with an error here instead of raising SIGPIPE, which would end the whole
        // process by default.
        ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Bare loopback server: a frame with body "F" is answered with kFlood small
// heartbeat replies in one write; any other frame with one heartbeat reply
// under the request's session.
class BenchServer {
public:
    BenchServer() {
        Protocol::Instance();
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The zeroed address leaves the port at 0, so the kernel picks a free one; getsockname
        // below reads it back, in network byte order, for Port().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        SprotoType::C2S_heartBeat::response r;
        r.SetTime("12:00:00");
        // The flood is built once, up front, so answering an "F" costs the server a plain write
        // and no encoding. Session 0 keeps the session out of these frames, so they are not
        // replies to a particular request.
        for (int i = 0; i < kFlood; ++i) {
            Bytes f = Encode(1, 0, r);
            m_flood.insert(m_flood.end(), f.begin(), f.end());
        }
        // Started last: the thread reads m_listen and m_flood without a lock, so both must be set
        // before it runs.
        m_thread = std::thread([this] { Run(); });
    }
    // Shutting down the listening socket wakes the blocked accept with an error, which ends Run
    // and lets the join finish. If a client were still connected, the join would wait in Serve
    // until that client closed.
    ~BenchServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    // Serves one client at a time. A second connection can complete its handshake but sits in the
    // listen queue until the current client closes, so each benchmark has to drop its client
    // before the next one can make progress.
    void Run() {
        for (;;) {
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0) return;
            // Without TCP_NODELAY the kernel may hold back a small reply until earlier data is
            // acknowledged, and the round trips would measure that delay.
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Serve(c);
            ::close(c);
        }
    }
    // Answers frames until the client closes, a write fails or a frame does not decode. The
    // 65536-byte body buffer holds the longest frame that a 16-bit length can announce.
    void Serve(int c) {
        Sproto::SprotoPack unpack;
        Bytes body(65536), plain(65536);
        SprotoType::C2S_heartBeat::response r;
        r.SetTime("12:00:00");
        for (;;) {
            std::uint8_t h[2];
            if (!ReadAll(c, h, 2)) return;
            std::size_t n = static_cast<std::size_t>(h[0]) << 8 | h[1];
            if (!ReadAll(c, body.data(), n)) return;
            // The flood request is a raw marker, not a packed message, so it has to be recognised
            // before the body goes to unpack.
            if (n == 1 && body[0] == 'F') {
                if (!WriteAll(c, m_flood.data(), m_flood.size())) return;
                continue;
            }
            std::int64_t session = 0;
            // An exception that left the thread function would terminate the program; here a body
            // that cannot be decoded only ends this connection.
            try {
                int size = unpack.unpack(body, plain, static_cast<int>(n));
                SprotoType::Package p;
                p.init(plain.data(), 0, size);
                session = p.HasSession() ? p.session() : 0;
            } catch (...) {
                return;
            }
            // Echoing the session is what lets the client match the reply to its request. A
            // request without one gives session 0, which Encode leaves out again.
            Bytes reply = Encode(1, session, r);
            if (!WriteAll(c, reply.data(), reply.size())) return;
        }
    }

    int m_listen = -1;
    int m_port = 0;
    Bytes m_flood;
    std::thread m_thread;
};

// Built on first use and shared by the benchmarks that need a peer. That first use comes after
// main has pinned itself, so the server thread inherits the benchmark's CPU set.
BenchServer& Server() {
    static BenchServer s;
    return s;
}

std::map<std::string, double> g_rates;  // per second, by benchmark

// The library may call a benchmark function several times with growing iteration counts until the
// minimum time is reached. Each call overwrites the entry, so the rate of the last call is the one
// that gets printed.
void Record(const std::string& name, double count, std::chrono::steady_clock::duration d) {
    g_rates[name] = count / std::chrono::duration<double>(d).count();
}

// The CPUs the benchmark runs on: the last four the process may use.
std::vector<int> BenchCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed)) cpus.push_back(i);
    // With CPUs 0 to 7 allowed this keeps 4, 5, 6 and 7; with four or fewer allowed it keeps them
    // all. If the affinity query failed the list is empty, and PinTo then does nothing.
    if (cpus.size() > 4) cpus.erase(cpus.begin(), cpus.end() - 4);
    return cpus;
}

// Worked out once, so the list stays the same however threads are pinned later.
const std::vector<int>& Cpus() {
    static const std::vector<int> cpus = BenchCpus();
    return cpus;
}

// Confines the calling thread (and the threads it starts later) to cpus.
void PinTo(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    // An empty mask would be refused by the kernel, so an empty list leaves the thread's affinity
    // as it was.
    if (!cpus.empty()) ::sched_setaffinity(0, sizeof set, &set);
}

// A spinning thread on each CPU of the set, while it lives (when on).
class CompetingLoad {
public:
    explicit CompetingLoad(bool on) {
        if (!on) return;
        for (int cpu : Cpus())
            m_threads.emplace_back([this, cpu] {
                // Narrows the inherited set to a single CPU. Otherwise the scheduler could put two
                // spinners on one CPU and leave another one idle.
                PinTo({cpu});
                // The volatile variable makes each multiplication a real load and store, so the
                // compiler cannot remove the loop.
                volatile std::uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
            });
    }
    ~CompetingLoad() {
        // The flag must be set before the joins, or the spinning threads would never end. With the
        // load off there are no threads and the loop below does nothing.
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The listener is added before Connect so that no message can arrive unheard. It keeps a reference
// to delivered, which therefore has to outlive the connection's use of it. The wait for the
// connection spins and has no timeout.
std::shared_ptr<Wirefold::Tcp::TcpConnection> ConnectCorvane(std::shared_ptr<Wirefold::Tcp::NetService> service,
                                                             std::atomic<long>& delivered) {
    auto c = std::make_shared<Wirefold::Tcp::TcpConnection>(std::make_shared<Corvane::Runtime::PackageCoder>(), 0,
                                                            std::move(service));
    c->ReceiveMessage += [&delivered](Wirefold::Tcp::TcpConnection*, Sproto::SprotoTypeBase* m,
                                      Wirefold::Tcp::ByteArraySpan) {
        if (m) ++delivered;
    };
    c->Connect("127.0.0.1", Server().Port());
    while (!c->IsConnected()) std::this_thread::yield();
    c->Update();
    return c;
}

// The clients. Each Step does one unit of work (a flood of kFlood frames or
// one round trip) and returns the items it handled.

class ChannelFrames {
public:
    ChannelFrames() : m_service(Wirefold::Tcp::NetService::Create()), m_c(ConnectCorvane(m_service, m_delivered)) {}
    ~ChannelFrames() { m_c->Dispose(); }
    // The target grows from step to step and is compared with a running total, so neither counter
    // is ever reset. A step ends once Update has delivered the whole flood, which leaves nothing
    // over for the next step.
    long Step() {
        m_target += kFlood;
        m_c->Send(m_go);
        while (m_delivered.load() < m_target) m_c->Update();
        return kFlood;
    }

private:
    // The order of these members matters: the constructor passes m_service and a reference to
    // m_delivered to ConnectCorvane while it builds m_c, so both must already exist.
    std::shared_ptr<Wirefold::Tcp::NetService> m_service;
    std::atomic<long> m_delivered{0};
    std::shared_ptr<Wirefold::Tcp::TcpConnection> m_c;
    // Only the body: the connection adds the length prefix itself, whereas the bare clients send
    // 0x00 0x01 'F' by hand.
    const Bytes m_go{'F'};
    long m_target = 0;
};

// What a bare client does with one received body, to match the channel's
// work: unpack it, decode the header and the message (into reused objects,
// no pools, no queue, no second thread).
struct BareDecoder {
    Sproto::SprotoPack unpack;
    Bytes plain = Bytes(65536);
    SprotoType::Package header;
    SprotoType::C2S_heartBeat::response reply;

    // Returns the session of the decoded reply.
    std::int64_t Decode(const std::uint8_t* body, std::size_t n) {
        int size = unpack.unpack(std::span<const std::uint8_t>(body, n), plain, static_cast<int>(n));
        // init returns the offset where the header ended, which is where the message starts in the
        // same plain buffer.
        int offset = header.init(plain.data(), 0, size);
        reply.init(plain.data(), offset, size);
        // Makes the compiler treat the decoded result as used, so that it cannot drop the decoding
        // as dead work.
        benchmark::DoNotOptimize(reply.HasTime());
        return header.HasSession() ? header.session() : 0;
    }
};

// A read that spins on a non-blocking socket, as a frame loop polling it
// would, instead of sleeping in the kernel until data comes.
std::size_t ReadSomePolling(asio::ip::tcp::socket& s, asio::mutable_buffer b) {
    for (;;) {
        std::error_code ec;
        std::size_t n = s.read_some(b, ec);
        if (!ec) return n;
        // "No data yet" only sends the loop round again. Any other error, a connection closed by
        // the server included, is thrown and ends the benchmark run rather than spinning forever.
        if (ec != asio::error::would_block && ec != asio::error::try_again) throw std::system_error(ec);
    }
}

// asio::read would fail with would_block on a socket in non-blocking mode, so the polling clients
// need their own loop to gather exactly n bytes.
void ReadExactlyPolling(asio::ip::tcp::socket& s, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        std::size_t k = ReadSomePolling(s, asio::buffer(p, n));
        p += k;
        n -= k;
    }
}

class BareSocket {
protected:
    explicit BareSocket(bool polling) : m_polling(polling), m_s(m_io) {
        m_s.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(Server().Port())});
        m_s.set_option(asio::ip::tcp::no_delay(true));
        // From here on read_some and write_some return would_block instead of waiting, which the
        // polling loops rely on.
        if (polling) m_s.non_blocking(true);
    }
    std::size_t ReadSome(asio::mutable_buffer b) { return m_polling ? ReadSomePolling(m_s, b) : m_s.read_some(b); }

    bool m_polling;
    // Declared before the socket because the socket refers to it: it must be constructed first and
    // destroyed last.
    asio::io_context m_io;
    asio::ip::tcp::socket m_s;
};

// decode: false only cuts frames, true cuts, decodes and dispatches each one
// to a listener. polling: the socket is polled without blocking.
class BareFrames : BareSocket {
public:
    BareFrames(bool decode, bool polling) : BareSocket(polling), m_decode(decode) {
        // Going through a std::function costs the bare side an indirect call per frame, so
        // dispatch is not free on this side either.
        m_listener = [this](SprotoType::C2S_heartBeat::response* m) {
            if (m) ++m_delivered;
        };
    }
    // Each read appends behind the m_have bytes left from the last one, then whole frames are cut
    // off the front. With 20-byte frames and 50 bytes in the buffer, two frames are cut, at ends
    // at 40, and the last 10 bytes move to the front, where the next read continues at offset 10.
    long Step() {
        m_target += kFlood;
        asio::write(m_s, asio::buffer(m_go));
        while (m_frames < m_target) {
            m_have += ReadSome(asio::buffer(m_buf.data() + m_have, m_buf.size() - m_have));
            std::size_t at = 0;
            while (m_have - at >= 2) {
                std::size_t n = static_cast<std::size_t>(m_buf[at]) << 8 | m_buf[at + 1];
                // The length is known but the body is not all here yet; the partial frame stays in
                // the buffer, prefix included, and is looked at again after the next read.
                if (m_have - at < n + 2) break;
                if (m_decode) {
                    benchmark::DoNotOptimize(m_decoder.Decode(m_buf.data() + at + 2, n));
                    m_listener(&m_decoder.reply);
                } else
                    benchmark::DoNotOptimize(m_buf[at + 2]);
                at += n + 2;
                ++m_frames;
            }
            // memmove and not memcpy, since the leftover can be longer than the part cut off and
            // the two ranges then overlap.
            std::memmove(m_buf.data(), m_buf.data() + at, m_have - at);
            m_have -= at;
        }
        benchmark::DoNotOptimize(m_delivered);
        return kFlood;
    }

private:
    bool m_decode;
    long m_delivered = 0;
    std::function<void(SprotoType::C2S_heartBeat::response*)> m_listener;
    const Bytes m_go{0x00, 0x01, 'F'};
    Bytes m_buf = Bytes(65536);
    BareDecoder m_decoder;
    long m_target = 0, m_frames = 0;
    std::size_t m_have = 0;
};

class ChannelRoundTrip {
public:
    ChannelRoundTrip() : m_service(Wirefold::Tcp::NetService::Create()), m_c(ConnectCorvane(m_service, m_delivered)) {}
    ~ChannelRoundTrip() { m_c->Dispose(); }
    // One request is in flight at a time. m_replies is a plain long, so this counts on the reply
    // callback running inside Update on this same thread.
    long Step() {
        m_c->Send(m_beat, [this](Sproto::SprotoTypeBase*) { ++m_replies; });
        ++m_n;
        while (m_replies < m_n) m_c->Update();
        return 1;
    }

private:
    std::shared_ptr<Wirefold::Tcp::NetService> m_service;
    std::atomic<long> m_delivered{0};
    std::shared_ptr<Wirefold::Tcp::TcpConnection> m_c;
    SprotoType::C2S_heartBeat::request m_beat;
    long m_replies = 0, m_n = 0;
};

// Like the channel: every request is encoded, packed and framed, every
// reply decoded, and sessions count up.
class BareRoundTrip : BareSocket {
public:
    explicit BareRoundTrip(bool polling) : BareSocket(polling) {
        m_handler = [this](SprotoType::C2S_heartBeat::response* m) {
            if (m) ++m_replies;
        };
    }
    long Step() {
        // The header object is reused, so it is cleared before the new type and session are set.
        m_header.Clear();
        m_header.SetType(1);
        // Incremented before use, so sessions start at 1; 0 stands for "no session" in this file.
        m_header.SetSession(++m_n);
        // Rewinds the reused stream so that this request is encoded from the start of the buffer,
        // which is where pack reads it from.
        m_stream.Seek(0, Sproto::SeekOrigin::Begin);
        int plain = m_header.encode(m_stream);
        plain += m_beat.encode(m_stream);
        int k = m_pack.pack(std::span<const std::uint8_t>(m_stream.Buffer(), static_cast<std::size_t>(plain)), m_packed,
                            plain);
        m_request[0] = static_cast<std::uint8_t>(k >> 8);
        m_request[1] = static_cast<std::uint8_t>(k & 0xFF);
        std::memcpy(m_request.data() + 2, m_packed.data(), static_cast<std::size_t>(k));
        std::size_t total = static_cast<std::size_t>(k) + 2;
        if (m_polling) {
            // When the socket's send buffer is full, write_some reports 0 bytes, so sent stays put
            // and the same range is offered again.
            for (std::size_t sent = 0; sent < total;) {
                std::error_code ec;
                sent += m_s.write_some(asio::buffer(m_request.data() + sent, total - sent), ec);
            }
            ReadExactlyPolling(m_s, m_buf.data(), 2);
        } else {
            asio::write(m_s, asio::buffer(m_request.data(), total));
            asio::read(m_s, asio::buffer(m_buf.data(), 2));
        }
        // The reply comes in two reads: the two length bytes first, then exactly as many bytes as
        // they announce. With one request outstanding, nothing of a later frame can be in the
        // stream yet.
        std::size_t len = static_cast<std::size_t>(m_buf[0]) << 8 | m_buf[1];
        if (m_polling)
            ReadExactlyPolling(m_s, m_buf.data(), len);
        else
            asio::read(m_s, asio::buffer(m_buf.data(), len));
        benchmark::DoNotOptimize(m_decoder.Decode(m_buf.data(), len));
        m_handler(&m_decoder.reply);
        return 1;
    }

private:
    std::function<void(SprotoType::C2S_heartBeat::response*)> m_handler;
    SprotoType::C2S_heartBeat::request m_beat;
    Sproto::SprotoStream m_stream;
    Sproto::SprotoPack m_pack;
    SprotoType::Package m_header;
    Bytes m_packed = Bytes(65536), m_request = Bytes(65536 + 2), m_buf = Bytes(65536);
    BareDecoder m_decoder;
    long m_replies = 0;
    std::int64_t m_n = 0;
};

template <class Client, class... Args>
void Measure(benchmark::State& state, const char* name, Args... args) {
    // Connecting happens before the clock starts. The client is destroyed on return, which closes
    // its connection and frees the one-at-a-time server for the next benchmark.
    Client client(args...);
    long items = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) items += client.Step();
    Record(name, static_cast<double>(items), std::chrono::steady_clock::now() - start);
    state.SetItemsProcessed(items);
}

void BM_FramesDecodeDispatch_Corvane(benchmark::State& state) { Measure<ChannelFrames>(state, "frames_corvane"); }
void BM_FramesDecodeDispatch_BareAsio(benchmark::State& state) {
    // The arguments are decode and polling, in that order: this one decodes and uses blocking
    // reads.
    Measure<BareFrames>(state, "frames_bare", true, false);
}
void BM_FramesCutOnly_BareAsio(benchmark::State& state) { Measure<BareFrames>(state, "frames_bare_cut", false, false); }
void BM_FramesDecodeDispatch_BarePolling(benchmark::State& state) {
    Measure<BareFrames>(state, "frames_bare_polling", true, true);
}
void BM_RoundTrip_Corvane(benchmark::State& state) { Measure<ChannelRoundTrip>(state, "rtt_corvane"); }
void BM_RoundTrip_BareAsio(benchmark::State& state) { Measure<BareRoundTrip>(state, "rtt_bare", false); }
void BM_RoundTrip_BarePolling(benchmark::State& state) { Measure<BareRoundTrip>(state, "rtt_bare_polling", true); }

// Items per second of a fresh client over about budget, after one warm-up step.
template <class Client, class... Args>
double RateFor(std::chrono::duration<double> budget, Args... args) {
    Client client(args...);
    // The warm-up step lies outside the timing, so the first use of buffers and the server's
    // accept are not counted.
    client.Step();
    long items = 0;
    auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> spent{};
    // The budget is checked after each step, so at least one step is timed and the run may
    // overshoot by part of a step. Dividing by the time really spent keeps the rate right.
    do {
        items += client.Step();
        spent = std::chrono::steady_clock::now() - start;
    } while (spent < budget);
    return static_cast<double>(items) / spent.count();
}

// Per round, bare rate / channel rate, by comparison.
std::map<std::string, std::vector<double>> g_roundRatios;

// Rounds of the channel and the bare clients side by side, in alternating
// order (the machine's own load drifts), each round giving one ratio per
// comparison; argument 1 runs them under a spinning thread on every CPU of the set.
void BM_Rounds(benchmark::State& state) {
    const std::string prefix = state.range(0) ? "loaded_" : "";
    // An odd number of rounds makes the median an actual measurement: index 7 / 2 = 3 of the
    // sorted ratios.
    constexpr int kRounds = 7;
    constexpr std::chrono::milliseconds kBudget{300};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Lives for the whole round, so the channel and the bare clients compete with the same
            // spinning threads, which are joined before the next round starts.
            CompetingLoad load(state.range(0) != 0);
            double frames = 0, framesBare = 0, framesPolling = 0, rtt = 0, rttBare = 0, rttPolling = 0;
            auto channel = [&] {
                frames = RateFor<ChannelFrames>(kBudget);
                rtt = RateFor<ChannelRoundTrip>(kBudget);
            };
            auto bare = [&] {
                framesBare = RateFor<BareFrames>(kBudget, true, false);
                framesPolling = RateFor<BareFrames>(kBudget, true, true);
                rttBare = RateFor<BareRoundTrip>(kBudget, false);
                rttPolling = RateFor<BareRoundTrip>(kBudget, true);
            };
            if (round % 2 == 0) {
                channel();
                bare();
            } else {
                bare();
                channel();
            }
            // Bare rate over channel rate: 3,000,000 against 2,000,000 frames per second gives
            // 1.5, so a larger number means a slower channel.
            g_roundRatios[prefix + "frames"].push_back(framesBare / frames);
            g_roundRatios[prefix + "frames_polling"].push_back(framesPolling / frames);
            g_roundRatios[prefix + "rtt"].push_back(rttBare / rtt);
            g_roundRatios[prefix + "rtt_polling"].push_back(rttPolling / rtt);
        }
    }
}

Bytes SampleBody(std::size_t size) {
    // Mostly small integers and short strings: about half the bytes are zero.
    std::mt19937 rng(3);
    Bytes b(size);
    // The seed is fixed, so each run packs the same bytes. The nonzero ones lie between 1 and 200.
    for (auto& x : b) x = rng() % 2 ? 0 : static_cast<std::uint8_t>(1 + rng() % 200);
    return b;
}

void BM_ZeroPack(benchmark::State& state) {
    Bytes body = SampleBody(4096), out(8192);
    Sproto::SprotoPack p;
    for (auto _ : state) benchmark::DoNotOptimize(p.pack(body, out, static_cast<int>(body.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}

void BM_ZeroUnpack(benchmark::State& state) {
    Bytes body = SampleBody(4096), packed(8192), out(8192);
    Sproto::SprotoPack p;
    // Packing is done once, outside the timed loop. n is the packed length, so unpack reads only
    // that part of the 8192-byte buffer, while the throughput counts the 4096 plain bytes, as in
    // BM_ZeroPack.
    int n = p.pack(body, packed, static_cast<int>(body.size()));
    for (auto _ : state) benchmark::DoNotOptimize(p.unpack(packed, out, n));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}

// The coder alone on one thread: what cutting and decoding a small frame costs.
void BM_CutAndDecode(benchmark::State& state) {
    // The server's constructor makes this call for the socket benchmarks; this one never starts
    // the server, so it makes the call itself.
    Protocol::Instance();
    SprotoType::C2S_heartBeat::response r;
    r.SetTime("12:00:00");
    Bytes f = Encode(1, 0, r);
    Corvane::Runtime::PackageCoder coder;
    Wirefold::Tcp::BlockBuffer<std::uint8_t> ring(65536);
    for (auto _ : state) {
        // Each pass writes one frame, cuts and decodes it, hands the message back to the coder and
        // resets the ring, so frames do not pile up in the ring over the iterations.
        ring.WriteAtEnd(f);
        SprotoType::PackMsg m = coder.Unpack(ring);
        benchmark::DoNotOptimize(m.Data.get());
        coder.ReleaseMsg(std::move(m));
        ring.ResetIndex();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The main thread's share alone, on one thread and without a socket: 1000
// small frames placed in a connection's receive ring, then cut, decoded and
// dispatched by Update; the bare side cuts and decodes the same bytes from a
// plain array and calls a listener.
Bytes FloodBytes() {
    SprotoType::C2S_heartBeat::response r;
    r.SetTime("12:00:00");
    Bytes all;
    for (int i = 0; i < kFlood; ++i) {
        Bytes f = Encode(1, 0, r);
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

void BM_UpdateFromRing_Corvane(benchmark::State& state) {
    Protocol::Instance();
    Bytes flood = FloodBytes();
    auto c = std::make_shared<Wirefold::Tcp::TcpConnection>(std::make_shared<Corvane::Runtime::PackageCoder>(), 0,
                                                            Wirefold::Tcp::NetService::Create());
    long delivered = 0;
    c->ReceiveMessage += [&delivered](Wirefold::Tcp::TcpConnection*, Sproto::SprotoTypeBase* m,
                                      Wirefold::Tcp::ByteArraySpan) {
        if (m) ++delivered;
    };
    c->Update();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Takes the place of the socket: the connection is never connected, and the flood goes
        // straight into its ring. The inner loop drains it completely before the next pass writes
        // another.
        c->ReceiveBuffer().WriteAtEnd(flood);
        long target = delivered + kFlood;
        while (delivered < target) c->Update();
    }
    Record("ring_corvane", static_cast<double>(delivered), std::chrono::steady_clock::now() - start);
    state.SetItemsProcessed(delivered);
    c->Dispose();
}

void BM_UpdateFromRing_Bare(benchmark::State& state) {
    Protocol::Instance();
    Bytes flood = FloodBytes();
    BareDecoder decoder;
    long delivered = 0;
    std::function<void(SprotoType::C2S_heartBeat::response*)> listener = [&delivered](auto* m) {
        if (m) ++delivered;
    };
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::size_t at = 0;
        // The array holds whole frames only, so at ends exactly at its size and nothing has to be
        // moved to the front as in the socket clients.
        while (flood.size() - at >= 2) {
            std::size_t n = static_cast<std::size_t>(flood[at]) << 8 | flood[at + 1];
            if (flood.size() - at < n + 2) break;
            decoder.Decode(flood.data() + at + 2, n);
            listener(&decoder.reply);
            at += n + 2;
        }
    }
    Record("ring_bare", static_cast<double>(delivered), std::chrono::steady_clock::now() - start);
    state.SetItemsProcessed(delivered);
}

std::map<std::string, long> g_peaks;  // peak resident growth, by side

// The server sends range(0) floods of 1000 frames at once while the game
// updates every millisecond: the peak growth of resident memory until all
// are delivered. The bare side reads at most 64 KiB per update.
void BM_FloodPeakResident_Corvane(benchmark::State& state) {
    auto service = Wirefold::Tcp::NetService::Create();
    std::atomic<long> delivered{0};
    auto c = ConnectCorvane(service, delivered);
    const Bytes go{'F'};
    const long total = state.range(0) * kFlood;
    long peak = 0;
    for (auto _ : state) {
        // Taken before the requests go out, so memory already held by the connection and the
        // server's prepared flood does not count as growth.
        long base = Corvane::Testing::ResidentBytes();
        long target = delivered + total;
        // The requests are all sent before the first Update, so the server can keep writing while
        // this side drains slowly. With range(0) = 200 the target is 200,000 frames.
        for (long i = 0; i < state.range(0); ++i) c->Send(go);
        while (delivered < target) {
            c->Update();
            // Sampled right after each Update; a peak that comes and goes during the sleep is not
            // seen.
            peak = std::max(peak, Corvane::Testing::ResidentBytes() - base);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    g_peaks["channel"] = peak;
    state.counters["peak_resident_growth_KiB"] = static_cast<double>(peak) / 1024;
    c->Dispose();
}

void BM_FloodPeakResident_BareAsio(benchmark::State& state) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(Server().Port())});
    s.set_option(asio::ip::tcp::no_delay(true));
    const Bytes go{0x00, 0x01, 'F'};
    const long total = state.range(0) * kFlood;
    Bytes buf(65536);
    BareDecoder decoder;
    long peak = 0;
    for (auto _ : state) {
        long base = Corvane::Testing::ResidentBytes();
        for (long i = 0; i < state.range(0); ++i) asio::write(s, asio::buffer(go));
        long frames = 0;
        std::size_t have = 0;
        while (frames < total) {
            // At most one buffer of unread data is held here. The rest waits in the kernel's
            // socket buffers, and once those are full the server blocks in its send.
            have += s.read_some(asio::buffer(buf.data() + have, buf.size() - have));
            std::size_t at = 0;
            while (have - at >= 2) {
                std::size_t n = static_cast<std::size_t>(buf[at]) << 8 | buf[at + 1];
                if (have - at < n + 2) break;
                benchmark::DoNotOptimize(decoder.Decode(buf.data() + at + 2, n));
                at += n + 2;
                ++frames;
            }
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
            peak = std::max(peak, Corvane::Testing::ResidentBytes() - base);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    g_peaks["bare"] = peak;
    state.counters["peak_resident_growth_KiB"] = static_cast<double>(peak) / 1024;
}

// UseRealTime bases the run length and the rates on wall-clock time, because much of the work
// happens on other threads and the blocking clients sleep while they wait.
BENCHMARK(BM_FramesDecodeDispatch_Corvane)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FramesDecodeDispatch_BareAsio)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FramesDecodeDispatch_BarePolling)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_FramesCutOnly_BareAsio)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoundTrip_Corvane)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoundTrip_BareAsio)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RoundTrip_BarePolling)->UseRealTime()->MinTime(1.0);
// Argument 0 is the quiet run, 1 the loaded one. A single iteration is enough since BM_Rounds
// repeats internally: six clients of 300 ms over seven rounds take about 12.6 seconds per
// argument, warm-ups aside.
BENCHMARK(BM_Rounds)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CutAndDecode);
BENCHMARK(BM_UpdateFromRing_Corvane);
BENCHMARK(BM_UpdateFromRing_Bare);
BENCHMARK(BM_ZeroPack);
BENCHMARK(BM_ZeroUnpack);
// 200 floods of 1000 frames make the 200,000 that main prints as fixed text, so the two have to
// change together.
BENCHMARK(BM_FloodPeakResident_Corvane)->Arg(200)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FloodPeakResident_BareAsio)->Arg(200)->Iterations(1)->UseRealTime();

void PrintRatio(const char* what, const std::string& ours, const std::string& bare) {
    // A benchmark left out by a command-line filter has no entry, and its line is skipped. Testing
    // with count also keeps operator[] from inserting a zero rate to divide by.
    if (!g_rates.count(ours) || !g_rates.count(bare)) return;
    double ratio = g_rates[bare] / g_rates[ours];
    std::printf("%-48s channel %.0f/s, bare %.0f/s, bare/channel = %.2fx (goal <= 1.5x)\n", what, g_rates[ours],
                g_rates[bare], ratio);
}

void PrintRounds(const char* what, const std::string& key) {
    auto it = g_roundRatios.find(key);
    if (it == g_roundRatios.end() || it->second.empty()) return;
    // Sorts a copy, so the stored ratios stay in round order. After sorting, the front and back
    // are the spread and the middle element is the median.
    std::vector<double> r = it->second;
    std::sort(r.begin(), r.end());
    std::printf("%-48s bare/channel median %.2fx (rounds %.2fx-%.2fx, n=%zu) (goal <= 1.5x)\n", what, r[r.size() / 2],
                r.front(), r.back(), r.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Every thread started from here on inherits the set.
    PinTo(Cpus());
    std::printf("CPU set:");
    for (int c : Cpus()) std::printf(" %d", c);
    std::printf("\n");
    // Initialize takes the library's own flags out of argv; anything it does not recognise is
    // reported next and ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio("small frames through cut+decode+dispatch", "frames_corvane", "frames_bare");
    PrintRatio("small frames, bare side only cuts", "frames_corvane", "frames_bare_cut");
    PrintRatio("main thread share alone (one thread, no socket)", "ring_corvane", "ring_bare");
    PrintRatio("request/reply round trips", "rtt_corvane", "rtt_bare");

    PrintRatio("small frames, bare side polling", "frames_corvane", "frames_bare_polling");

    PrintRatio("round trips, bare side polling", "rtt_corvane", "rtt_bare_polling");
    std::printf("In rounds (loaded: one spinning thread on each of the %zu CPUs):\n", Cpus().size());
    PrintRounds("small frames", "frames");
    PrintRounds("small frames, bare side polling", "frames_polling");
    PrintRounds("round trips", "rtt");
    PrintRounds("round trips, bare side polling", "rtt_polling");
    PrintRounds("small frames, loaded", "loaded_frames");
    PrintRounds("small frames, bare side polling, loaded", "loaded_frames_polling");
    PrintRounds("round trips, loaded", "loaded_rtt");
    PrintRounds("round trips, bare side polling, loaded", "loaded_rtt_polling");
    // Needs both sides, since the line compares them. The shift by 10 turns bytes into KiB.
    if (g_peaks.count("channel") && g_peaks.count("bare"))
        std::printf("flood of 200,000 frames, slow updates: peak resident growth channel %ld KiB, bare %ld KiB\n",
                    g_peaks["channel"] >> 10, g_peaks["bare"] >> 10);
    return 0;
}
