#pragma once
// Process-wide log on spdlog. The shell writes its exact texts at error or info level; tests
// attach a LogCapture to read them back.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {
void write(LogLevel level, std::string_view text);

inline void debug(std::string_view text) { write(LogLevel::Debug, text); }
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warn(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

template <class... A>
void info(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }

// Lowest level written to the terminal (default Info).
void setConsoleLevel(LogLevel level);

// Observers see every line written through write(), on the writing thread, after the line is
// written and outside the log's own lock, so an observer may itself log (and sees that line
// too: it must guard against its own recursion). Returns an id for removeObserver; a write
// already under way on another thread may still call an observer once after its removal.
using Observer = std::function<void(LogLevel level, std::string_view text)>;
int addObserver(Observer observer);
void removeObserver(int id);
}  // namespace log

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects every line written while it lives (thread-safe). Used by tests to check exact texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(LogLevel level, std::string_view text) const;  // a whole line equal to text
    bool containsSubstring(std::string_view part) const;
    size_t count(LogLevel level, std::string_view text) const;
    void clear();

private:
    friend struct LogCaptureSink;
    void add(LogLevel level, std::string text);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    std::shared_ptr<void> sink_;
};

}  // namespace engine
