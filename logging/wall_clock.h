// The local wall-clock time the logger stamps its lines and names its files
// with. The logger reads it through WallClock, so that tests give a fixed time.
//
//   auto clock = WallClock::System();
//   std::string stamp = clock->Now().Format("yyyy-MM-dd HH:mm:ss fff");
//
// Now() is safe from any thread for the system clock.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Corvane::Runtime {

struct LocalDateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    // The same time of day, `days` calendar days later (earlier when negative).
    LocalDateTime AddDays(int days) const;
    // Custom date pattern: yyyy, MM, dd, HH, mm, ss, fff; every other character is copied.
    std::string Format(std::string_view pattern) const;
    bool operator==(const LocalDateTime&) const = default;
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() const = 0;
    // The machine's local time.
    static std::shared_ptr<WallClock> System();
};

}  // namespace Corvane::Runtime
