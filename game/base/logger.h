// The game's logging facade: three overloads (a message; with its level; with
// its level and the object it concerns), each handed to the engine's log
// (engine/core/log.h), so what the game says shows where the engine's own
// diagnostics do: standard error, or a test's sink. The one message the game
// composes is the duplicate single-instance warning (game/base/mono_singleton.h).
#pragma once

#include <cstdint>
#include <string>

namespace wobble {

class GameObject;

class Logger {
public:
    enum class LogLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };

    static void Log(const std::string& message);
    static void Log(const std::string& message, LogLevel level);
    // With the object the message is about: its name is added after the text.
    static void Log(const std::string& message, LogLevel level, const GameObject* context);
};

}  // namespace wobble
