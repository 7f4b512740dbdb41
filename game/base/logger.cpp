/*
 * Maps the game's log levels onto the engine's severities and funnels the two shorter overloads
 * into the one with a context, which alone calls EngineLog.
 */
#include "game/base/logger.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace wobble {

namespace {

LogSeverity SeverityOf(Logger::LogLevel level) {
    switch (level) {
        case Logger::LogLevel::Warning: return LogSeverity::Warning;
        case Logger::LogLevel::Error: return LogSeverity::Error;
        case Logger::LogLevel::Info: break;
    }
    // Info and a value cast in from outside the enum both end up here.
    return LogSeverity::Info;
}

}  // namespace

void Logger::Log(const std::string& message) { Log(message, LogLevel::Info, nullptr); }

void Logger::Log(const std::string& message, LogLevel level) { Log(message, level, nullptr); }

void Logger::Log(const std::string& message, LogLevel level, const GameObject* context) {
    if (context == nullptr) {
        EngineLog(SeverityOf(level), message);
        return;
    }
    EngineLog(SeverityOf(level), message + " (object \"" + context->name + "\")");
}

}  // namespace wobble
