/*
 * Formats printf-style lines and writes them to stderr, or to the system log on Android, keeping
 * copies while capture is on. logPrint and log both end in emit. One mutex guards the switches and
 * the captured records, so LogSink can be used while other threads log.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
namespace {

struct SinkState {
    std::mutex mutex;
    bool capture = false;
    bool echo = true;
    std::vector<LogRecord> records;
};

SinkState& sink() {
    // Built on first use, so logging also works from the constructors of other static objects.
    static SinkState state;
    return state;
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return 'V';
        case LogPriority::Debug:
            return 'D';
        case LogPriority::Info:
            return 'I';
        case LogPriority::Warn:
            return 'W';
        case LogPriority::Error:
            return 'E';
        case LogPriority::Fatal:
            return 'F';
    }
    return 'D';
}

void emit(LogPriority priority, const char* tag, const char* format, va_list args) {
    char buffer[1024];
    // The result is the length the whole text needs, so 1024 or more means the buffer holds only
    // its first 1023 characters.
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    std::string message;
    if (n < 0) {
        // When formatting fails, the raw format string is logged instead.
        message = format;
    } else if (static_cast<size_t>(n) < sizeof buffer) {
        message.assign(buffer, static_cast<size_t>(n));
    } else {
        message.assign(buffer, sizeof buffer - 1);
    }
#ifdef __ANDROID__
    __android_log_write(static_cast<int>(priority), tag, message.c_str());
#endif
    SinkState& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
#ifndef __ANDROID__
    // With capture off, lines are printed whatever echo says; echo matters only while capturing.
    if (s.echo || !s.capture) fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), tag, message.c_str());
#endif
    if (s.capture) s.records.push_back({priority, tag ? tag : "", std::move(message)});
}

}  // namespace

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(priority, tag ? tag : "", format, args);
    va_end(args);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogPriority::Debug, "engine", format, args);
    va_end(args);
}

void LogSink::setCapture(bool capture, bool echo) {
    SinkState& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capture = capture;
    s.echo = echo;
    // Ending the capture drops records not yet taken, so takeRecords has to come first.
    if (!capture) s.records.clear();
}

std::vector<LogRecord> LogSink::takeRecords() {
    SinkState& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<LogRecord> out;
    out.swap(s.records);
    return out;
}

size_t LogSink::countContaining(const std::string& needle, const char* tag) {
    SinkState& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    size_t n = 0;
    for (const LogRecord& r : s.records) {
        // A null tag matches every record.
        if (tag && r.tag != tag) continue;
        if (r.message.find(needle) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace engine
