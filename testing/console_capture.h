// Every line the console receives while the object lives, from any thread.
//
//   Testing::ConsoleCapture console;
//   Run();
//   EXPECT_EQ(console.Count("[Procedure] StartGame: the game is running"), 1);
//
// A reset of the statics drops the console's listeners: make the capture after it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace Corvane::Testing {

class ConsoleCapture {
public:
    struct Line {
        Platform::LogType type;
        std::string text;
    };

    ConsoleCapture() {
        m_id = Platform::Console::AddThreadedListener(
            [this](const std::string& text, const std::string&, Platform::LogType type) {
                std::lock_guard<std::mutex> g(m_lock);
                m_lines.push_back({type, text});
            });
    }
    ~ConsoleCapture() { Platform::Console::RemoveListener(m_id); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }
    // The texts of the lines of one type, in order.
    std::vector<std::string> Texts(Platform::LogType type) const {
        std::vector<std::string> out;
        for (auto& l : Lines())
            if (l.type == type) out.push_back(l.text);
        return out;
    }
    int Count(std::string_view text) const {
        int n = 0;
        for (auto& l : Lines()) n += l.text == text;
        return n;
    }
    int CountPrefix(std::string_view prefix) const {
        int n = 0;
        for (auto& l : Lines()) n += l.text.starts_with(prefix);
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<Line> m_lines;
    Platform::Console::ListenerId m_id = 0;
};

}  // namespace Corvane::Testing
