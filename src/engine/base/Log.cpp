/*
 * Sends each line through one shared spdlog logger and then to the registered observers. The
 * logger fans a line out to its sinks: the coloured stderr console, plus one extra sink for each
 * living LogCapture, which stores the raw text. Levels are translated on the way in and back again
 * for captures. The logger and the observer list are created on first use, so logging needs no
 * set-up call.
 */
#include "engine/base/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

spdlog::level::level_enum toSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Not an exact inverse of toSpd: trace folds into Debug, and critical falls to Error through the
// default case.
LogLevel fromSpd(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug: return LogLevel::Debug;
        case spdlog::level::info: return LogLevel::Info;
        case spdlog::level::warn: return LogLevel::Warning;
        default: return LogLevel::Error;
    }
}

// The console sink is kept beside the logger so that its level can change without touching what
// the other sinks receive.
struct Logger {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<spdlog::logger> logger;

    Logger() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // The logger passes debug lines but the console drops them, so a capture still sees a
        // debug line the terminal does not show.
        console->set_level(spdlog::level::info);
        logger = std::make_shared<spdlog::logger>("quillmoor", console);
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::err);
    }
};

Logger& instance() {
    static Logger logger;
    return logger;
}

// Copied out under the lock before they are called, so an observer added or removed meanwhile
// (or one that logs) never waits on it.
struct Observers {
    std::mutex mutex;
    // Shared pointers keep a callable alive while write() runs its copy, even if its entry is
    // erased meanwhile.
    std::vector<std::pair<int, std::shared_ptr<log::Observer>>> list;
    int nextId = 1;
};

// Never destroyed: owners destroyed at exit (a Lua state a static singleton closes) still remove
// their observers, whatever the order of static destruction.
Observers& observers() {
    static Observers* o = new Observers;
    return *o;
}

}  // namespace

// Declared outside the unnamed namespace because LogCapture's friend declaration names
// engine::LogCaptureSink; a local type would be a different one.
struct LogCaptureSink final : spdlog::sinks::base_sink<std::mutex> {
    explicit LogCaptureSink(LogCapture* owner) : owner(owner) {}
    LogCapture* owner;

protected:
    // Takes the payload, the text without the console's time and level pattern, and copies it
    // because the message only views it.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        owner->add(fromSpd(msg.level), std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

namespace log {
void write(LogLevel level, std::string_view text) {
    // The text goes in as an argument, not as the format, so braces in it are printed as they are.
    instance().logger->log(toSpd(level), "{}", text);
    Observers& o = observers();
    std::vector<std::shared_ptr<Observer>> current;
    {
        std::lock_guard lock(o.mutex);
        if (o.list.empty()) return;
        for (const auto& [id, observer] : o.list) current.push_back(observer);
    }
    for (const auto& observer : current) (*observer)(level, text);
}

int addObserver(Observer observer) {
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    o.list.emplace_back(o.nextId, std::make_shared<Observer>(std::move(observer)));
    return o.nextId++;
}

// An unknown id, or one already removed, erases nothing.
void removeObserver(int id) {
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    o.list.erase(std::remove_if(o.list.begin(), o.list.end(), [id](const auto& entry) { return entry.first == id; }),
                 o.list.end());
}
void setConsoleLevel(LogLevel level) { instance().console->set_level(toSpd(level)); }
}  // namespace log

LogCapture::LogCapture() {
    auto sink = std::make_shared<LogCaptureSink>(this);
    instance().logger->sinks().push_back(sink);
    sink_ = sink;
}

LogCapture::~LogCapture() {
    auto& sinks = instance().logger->sinks();
    // The shared_ptr<void> must go back to the exact type it was made from before it is converted
    // to the base sink that the list holds.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), std::static_pointer_cast<spdlog::sinks::sink>(
                                                             std::static_pointer_cast<LogCaptureSink>(sink_))),
                sinks.end());
}

void LogCapture::add(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::move(text)});
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const { return count(level, text) > 0; }

size_t LogCapture::count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text == text;
    }));
}

// Looks at lines of every level; an empty part matches as soon as one line exists.
bool LogCapture::containsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
