// Engine diagnostics (the game's Logger hands its messages here too): one
// line to standard error, or to a sink that tests install to capture lines.
#pragma once

#include <functional>
#include <string>

namespace wobble {

enum class LogSeverity { Info, Warning, Error };

using LogSink = std::function<void(LogSeverity, const std::string&)>;

void EngineLog(LogSeverity severity, const std::string& message);
// Returns the previous sink; an empty sink restores standard error.
LogSink SetLogSink(LogSink sink);

}  // namespace wobble
