/*
 * Serves game clients over TCP from one background thread, answering version requests and
 * heartbeats with sproto messages. Start binds the acceptor and launches the thread that runs the
 * io_context; an accepted socket gets a Session that keeps itself alive through its pending read.
 * A session loops header, body, answer, then header again, so one client's requests are handled
 * strictly in turn. Sessions borrow the configuration and the counters from Impl, which therefore
 * has to outlive their handlers. Stop ends the context and joins the thread before the acceptor
 * goes.
 */
#include "samples/server/sample_game_server.h"

#include <array>
#include <chrono>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "net/protocol.h"
#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"

namespace Corvane::Samples {

namespace {

using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;

std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// One client: reads frames, answers each in order.
class Session : public std::enable_shared_from_this<Session> {
public:
    // Has to be created through make_shared, because ReadHeader and ReadBody call
    // shared_from_this. A 16-bit length reaches at most 65535, so m_body at 65536 bytes has room
    // for any frame.
    Session(tcp::socket socket, const SampleServerConfig& config, std::atomic<std::int64_t>& versions,
            std::atomic<std::int64_t>& beats)
        : m_socket(std::move(socket)), m_config(config), m_versions(versions), m_beats(beats), m_body(65536),
          m_plain(65536) {}

    void Start() {
        std::error_code ignored;
        m_socket.set_option(tcp::no_delay(true), ignored);
        ReadHeader();
    }

private:
    void ReadHeader() {
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_header), [self](const std::error_code& ec, std::size_t) {
            // Returning without a new read drops the last reference to the session, which destroys
            // it and closes the socket.
            if (ec) return;
            // Bytes 0x01 and 0x2C give 1 << 8 | 44 = 300.
            std::size_t n = static_cast<std::size_t>(self->m_header[0]) << 8 | self->m_header[1];
            self->ReadBody(n);
        });
    }

    void ReadBody(std::size_t n) {
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_body.data(), n), [self, n](const std::error_code& ec, std::size_t) {
            if (ec) return;
            try {
                self->Answer(static_cast<int>(n));
            } catch (...) {
                // An exception escaping the handler would leave context.run() and end the thread
                // that serves all clients. Closing the socket and not reading again drops just
                // this one.
                std::error_code ignored;
                self->m_socket.close(ignored);
                return;
            }
            self->ReadHeader();
        });
    }

    void Answer(int n) {
        if (n == 0) return;
        int size = m_unpack.unpack(m_body, m_plain, n);
        SprotoType::Package header;
        int offset = header.init(m_plain.data(), 0, size);
        std::int64_t session = header.HasSession() ? header.session() : 0;
        switch (header.type()) {
            case 103: {
                SprotoType::C2S_versionInfo::request request;
                request.init(m_plain.data(), offset, size);
                SprotoType::S2C_versionInfo::response reply;
                reply.SetGameVersion(m_config.gameVersion);
                reply.SetResVersion(m_config.resVersion);
                reply.SetUpdateUrl(m_config.updateUrl);
                reply.SetVersionNotice(m_config.versionNotice);
                reply.SetAppStoreUrl(m_config.appStoreUrl);
                // Counted before the reply is sent, so a client that has its answer also finds it
                // in VersionRequests.
                ++m_versions;
                Reply(104, session, reply);
                break;
            }
            case 1: {
                SprotoType::C2S_heartBeat::response reply;
                reply.SetTime(NowText());
                ++m_beats;
                Reply(1, session, reply);
                break;
            }
            default: throw std::runtime_error("unknown tag");
        }
    }

    void Reply(int tag, std::int64_t session, Sproto::SprotoTypeBase& message) {
        Sproto::SprotoStream stream;
        SprotoType::Package header;
        header.SetType(tag);
        // A request without a session arrives here as 0, and the reply then carries none either.
        if (session > 0) header.SetSession(session);
        int total = header.encode(stream);
        total += message.encode(stream);
        // Leaves two bytes for the length and offers pack 65535, the largest size the prefix can
        // express. A packed size of 300 is written as 1 and 44, and the frame is then cut to 302
        // bytes.
        auto frame = std::make_shared<Bytes>(65538);
        int packed = m_pack.pack(std::span<const std::uint8_t>(stream.Buffer(), static_cast<std::size_t>(total)),
                                 std::span<std::uint8_t>(frame->data() + 2, 65535), total);
        (*frame)[0] = static_cast<std::uint8_t>(packed >> 8);
        (*frame)[1] = static_cast<std::uint8_t>(packed & 0xFF);
        frame->resize(static_cast<std::size_t>(packed) + 2);
        // Replies are small and written in order: one synchronous write each.
        std::error_code ec;
        asio::write(m_socket, asio::buffer(*frame), ec);
    }

    tcp::socket m_socket;
    const SampleServerConfig& m_config;
    std::atomic<std::int64_t>& m_versions;
    std::atomic<std::int64_t>& m_beats;
    std::array<std::uint8_t, 2> m_header{};
    Bytes m_body;
    Bytes m_plain;
    Sproto::SprotoPack m_pack;
    Sproto::SprotoPack m_unpack;
};

}  // namespace

struct SampleGameServer::Impl {
    SampleServerConfig config;
    // Declared after config and before acceptor, so destruction runs acceptor, context, config.
    // The hint 1 says that a single thread runs the context, which is why sessions need no locks.
    asio::io_context context{1};
    std::unique_ptr<tcp::acceptor> acceptor;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<int> port{0};
    std::atomic<std::int64_t> versions{0};
    std::atomic<std::int64_t> beats{0};
    std::mutex lock;

    void Accept() {
        acceptor->async_accept([this](const std::error_code& ec, tcp::socket socket) {
            if (ec) return;
            std::make_shared<Session>(std::move(socket), config, versions, beats)->Start();
            Accept();
        });
    }
};

SampleGameServer::SampleGameServer(SampleServerConfig config) : m_impl(std::make_unique<Impl>()) {
    m_impl->config = std::move(config);
    Protocol::Instance();
}

SampleGameServer::~SampleGameServer() { Stop(); }

int SampleGameServer::Start(const std::string& host, int port) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    if (m_impl->running) throw std::logic_error("sample server already started");
    if (port < 0 || port > 65535) throw std::invalid_argument("port out of range");
    tcp::endpoint endpoint(asio::ip::make_address(host), static_cast<std::uint16_t>(port));
    // After a Stop the context stays stopped and run() would return at once; restart clears that.
    m_impl->context.restart();
    m_impl->acceptor = std::make_unique<tcp::acceptor>(m_impl->context, endpoint);
    m_impl->port = m_impl->acceptor->local_endpoint().port();
    // An accept has to be pending before the thread starts, because run() returns as soon as it
    // has no work.
    m_impl->Accept();
    m_impl->running = true;
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->context.run(); });
    return m_impl->port;
}

void SampleGameServer::Stop() {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    if (!m_impl->running) return;
    m_impl->context.stop();
    // The I/O thread uses the acceptor inside Accept, so it has to be finished before the reset.
    // Stop must not be called from that thread, which would then join itself.
    m_impl->thread.join();
    m_impl->acceptor.reset();
    m_impl->running = false;
}

bool SampleGameServer::IsRunning() const { return m_impl->running; }
int SampleGameServer::Port() const { return m_impl->port; }
std::int64_t SampleGameServer::VersionRequests() const { return m_impl->versions; }
std::int64_t SampleGameServer::HeartBeats() const { return m_impl->beats; }

}  // namespace Corvane::Samples
