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
        // The local-time conversion takes a process-wide lock; lines come in
        // bursts within one second, so each thread converts once per second.
        thread_local time_t cachedSecond = -1;
        thread_local std::tm cached{};
        if (ts.tv_sec != cachedSecond) {
            ::localtime_r(&ts.tv_sec, &cached);
            cachedSecond = ts.tv_sec;
        }
        return LocalDateTime{cached.tm_year + 1900, cached.tm_mon + 1, cached.tm_mday, cached.tm_hour,
                             cached.tm_min,         cached.tm_sec,     static_cast<int>(ts.tv_nsec / 1000000)};
    }
};

// Writes value as exactly `width` decimal digits (the low ones when wider).
char* Put(char* out, int value, int width) {
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return out + width;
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
    // Every field is as wide as its pattern, so the text is as long as the pattern.
    std::string out(p.size(), '\0');
    char* o = out.data();
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        std::size_t n = 1;
        while (n < 4 && i + n < p.size() && p[i + n] == c) ++n;
        if (c == 'y' && n >= 4) o = Put(o, year, 4), i += 4;
        else if (c == 'f' && n >= 3) o = Put(o, millisecond, 3), i += 3;
        else if (c == 'M' && n >= 2) o = Put(o, month, 2), i += 2;
        else if (c == 'd' && n >= 2) o = Put(o, day, 2), i += 2;
        else if (c == 'H' && n >= 2) o = Put(o, hour, 2), i += 2;
        else if (c == 'm' && n >= 2) o = Put(o, minute, 2), i += 2;
        else if (c == 's' && n >= 2) o = Put(o, second, 2), i += 2;
        else *o++ = c, ++i;
    }
    return out;
}

std::shared_ptr<WallClock> WallClock::System() {
    static const std::shared_ptr<WallClock> clock = std::make_shared<SystemWallClock>();
    return clock;
}

}  // namespace Corvane::Runtime
