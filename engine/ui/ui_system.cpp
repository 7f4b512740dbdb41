#include "engine/ui/ui_system.h"

namespace wobble {

void UiSystem::Dispatch(World&, const Platform&) {}

}  // namespace wobble
