// The game's logging facade. The shipped game keeps quiet: every overload
// discards its message, so callers may build messages freely.
#pragma once

#include <cstdint>

namespace wobble {

class GameObject;

class Logger {
public:
    enum class LogLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };

    template <class T>
    static void Log(const T&) {}
    template <class T>
    static void Log(const T&, LogLevel) {}
    template <class T>
    static void Log(const T&, LogLevel, const GameObject*) {}
};

}  // namespace wobble
