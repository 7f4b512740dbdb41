#include "engine/platform/web/web_tab_lock.h"

#include <emscripten.h>

namespace {

// The answer lives on the module, by lock name: "asking", "owner" or "guest".
// The owner's callback returns a promise that never settles, so the browser
// holds the lock for it until the tab goes away.
EM_JS(void, wobble_tab_lock_ask, (const char* lockName), {
    var name = UTF8ToString(lockName);
    var states = Module["wobbleTabLock"] = Module["wobbleTabLock"] || {};
    // Said on the console, and to the page if it shows notices.
    var tell = function (text, warn) {
        if (Module["wobbleNotice"]) Module["wobbleNotice"](text);
        if (warn) console.warn(text); else console.info(text);
    };
    var own = function () {
        if (states[name] === "guest") tell("wobble: this tab now holds the progress and saves it", false);
        states[name] = "owner";
        return new Promise(function () {});
    };
    var alone = function () { states[name] = "owner"; };
    states[name] = "asking";
    if (typeof navigator === "undefined" || !navigator.locks || !navigator.locks.request) {
        alone();
        return;
    }
    try {
        navigator.locks.request(name, { ifAvailable: true }, function (lock) {
            if (lock) return own();
            states[name] = "guest";
            tell("wobble: another tab of the game holds the progress; what is played in this tab is kept in memory " +
                 "and saved only once that tab is closed", true);
            // In line for it: granted when the owner's tab closes.
            navigator.locks.request(name, own).catch(function () {});
            return null;
        }).catch(alone);
    } catch (e) {
        alone();
    }
});

EM_JS(int, wobble_tab_lock_state, (const char* lockName), {
    var states = Module["wobbleTabLock"] || {};
    var s = states[UTF8ToString(lockName)];
    return s === "owner" ? 1 : s === "guest" ? 2 : 0;
});

}  // namespace

namespace wobble {

WebTabLock::WebTabLock(std::string name) : name_(std::move(name)) { wobble_tab_lock_ask(name_.c_str()); }

TabLock::State WebTabLock::state() {
    switch (wobble_tab_lock_state(name_.c_str())) {
        case 1: return State::Owner;
        case 2: return State::Guest;
        default: return State::Asking;
    }
}

const char* WebTabLock::Name(State s) {
    switch (s) {
        case State::Owner: return "owner";
        case State::Guest: return "guest";
        case State::Asking: break;
    }
    return "asking";
}

}  // namespace wobble
