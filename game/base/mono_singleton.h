// MonoSingleton<T>: the base of the game's managers. Each manager type has one
// slot, `instance`, holding the live manager of that type; a second copy that
// reaches its create phase while another is live destroys its own object.
// The slot counts as empty once its object is destroyed (a scene load).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "game/base/logger.h"

namespace wobble {

template <class T>
class MonoSingleton : public Component {
public:
    static inline Ref<T> instance;

    // Subclasses that add create steps call this first.
    void OnCreate() override {
        T* self = static_cast<T*>(this);
        T* current = instance.get();
        if (current != nullptr && current != self) {
            std::string msg = "Duplicate singleton found for " + current->gameObject().name +
                              ". Destroying this: " + gameObject().name;
            Logger::Log(msg, Logger::LogLevel::Warning);
            world().Destroy(&gameObject());
            return;
        }
        instance = Ref<T>(self);
    }

    bool IsStray() const { return instance.get() != static_cast<const T*>(this); }
};

}  // namespace wobble
