#pragma once

#include <string>
#include <vector>

namespace engine {

// Android log priorities, so lines read the same on every host.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Fatal = 7 };

struct LogRecord {
    LogPriority priority;
    std::string tag;
    std::string message;
};

// The log sink: `__android_log_print` on Android, one "D/tag: message" line on stderr elsewhere.
// Tests switch on capture to read what was logged. Safe from any thread.
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The engine's own lines: debug priority, tag "engine".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class LogSink {
public:
    // While capturing, records are kept for `takeRecords`; `echo` keeps stderr output on as well.
    static void setCapture(bool capture, bool echo = false);
    static std::vector<LogRecord> takeRecords();
    // Messages of captured records with this tag that contain `needle`.
    static size_t countContaining(const std::string& needle, const char* tag = nullptr);
};

}  // namespace engine
