/*
 * Passes engine messages to the installed sink, or to stderr while there is none.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace wobble {

namespace {
LogSink& Sink() {
    // Built on first use, so logging also works during static initialisation.
    static LogSink sink;
    return sink;
}
}  // namespace

void EngineLog(LogSeverity severity, const std::string& message) {
    if (Sink()) {
        Sink()(severity, message);
        return;
    }
    const char* tag = severity == LogSeverity::Error ? "error" : (severity == LogSeverity::Warning ? "warning" : "info");
    std::fprintf(stderr, "wobble: %s: %s\n", tag, message.c_str());
}

LogSink SetLogSink(LogSink sink) {
    // The previous sink is returned so a caller can put it back; restoring an empty one brings
    // stderr output back.
    LogSink old = Sink();
    Sink() = std::move(sink);
    return old;
}

}  // namespace wobble
