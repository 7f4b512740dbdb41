// ResourceType: the game's currencies. Each counter owns one, and its name
// forms the counter's settings key ("t_Gold_count").
#pragma once

#include <cstdint>
#include <string>

namespace wobble {

enum class ResourceType : std::int32_t { Gold = 0, Diamond = 1, Money = 2 };

inline std::string ResourceTypeName(ResourceType type) {
    switch (type) {
        case ResourceType::Gold: return "Gold";
        case ResourceType::Diamond: return "Diamond";
        case ResourceType::Money: return "Money";
    }
    return std::to_string(static_cast<int>(type));
}

}  // namespace wobble
