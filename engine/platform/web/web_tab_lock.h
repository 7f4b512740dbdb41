// The page's lock between tabs, on the browser's Web Locks API: the first tab
// of the game takes the lock named after the settings key and holds it until
// it closes; a later tab learns that another owns the progress, and waits in
// line, taking the lock (and the saving) over when the owner goes. A browser
// without Web Locks gives every tab the lock, as before there was one.
#pragma once

#include <string>

#include "engine/platform/web/browser_storage.h"

namespace wobble {

class WebTabLock : public TabLock {
public:
    // Asks the browser at once; the answer comes a moment later.
    explicit WebTabLock(std::string name);
    State state() override;
    // "asking", "owner" or "guest", for the page's state.
    static const char* Name(State s);

private:
    std::string name_;
};

}  // namespace wobble
