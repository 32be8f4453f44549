#include "logging/wall_clock.h"

#include <chrono>
#include <ctime>

namespace Corvane::Runtime {
namespace {

class SystemWallClock final : public WallClock {
public:
    LocalDateTime Now() const override {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        std::tm tm{};
        ::localtime_r(&ts.tv_sec, &tm);
        return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                             tm.tm_min,         tm.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
    }
};

void Put(std::string& out, int value, int width) {
    char buf[12];
    int n = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

}  // namespace

LocalDateTime LocalDateTime::AddDays(int days) const {
    using namespace std::chrono;
    sys_days d = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                          std::chrono::day(static_cast<unsigned>(day))) +
                 std::chrono::days(days);
    year_month_day ymd(d);
    LocalDateTime r = *this;
    r.year = static_cast<int>(ymd.year());
    r.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    r.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    return r;
}

std::string LocalDateTime::Format(std::string_view p) const {
    std::string out;
    out.reserve(p.size());
    for (std::size_t i = 0; i < p.size();) {
        auto at = [&](std::string_view tok) { return p.substr(i, tok.size()) == tok; };
        if (at("yyyy")) Put(out, year, 4), i += 4;
        else if (at("fff")) Put(out, millisecond, 3), i += 3;
        else if (at("MM")) Put(out, month, 2), i += 2;
        else if (at("dd")) Put(out, day, 2), i += 2;
        else if (at("HH")) Put(out, hour, 2), i += 2;
        else if (at("mm")) Put(out, minute, 2), i += 2;
        else if (at("ss")) Put(out, second, 2), i += 2;
        else out += p[i++];
    }
    return out;
}

std::shared_ptr<WallClock> WallClock::System() {
    static const std::shared_ptr<WallClock> clock = std::make_shared<SystemWallClock>();
    return clock;
}

}  // namespace Corvane::Runtime
