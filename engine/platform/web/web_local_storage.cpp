/*
 * Carries strings between C++ and window.localStorage. The browser can throw on a mere access to
 * the storage, so each script function catches that itself and the C++ side sees only a null, a 0
 * or no effect.
 */
#include "engine/platform/web/web_local_storage.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Each returns a malloc'd UTF-8 copy of the value, or null when there is none
// or the storage cannot be reached.
EM_JS(char*, wobble_ls_get, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        // Counts UTF-8 bytes plus the terminator, not JavaScript characters: a lone "é" is one
        // character but two bytes, so n is 3.
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, wobble_ls_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        // Reached only when setItem did not throw, as it does when the quota is used up.
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, wobble_ls_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

EM_JS(int, wobble_ls_has, (const char* key), {
    try {
        return window.localStorage.getItem(UTF8ToString(key)) !== null ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

}  // namespace

namespace wobble {

bool LocalStorageBackend::Get(const std::string& key, std::string& out) {
    char* v = wobble_ls_get(key.c_str());
    if (v == nullptr) return false;
    out.assign(v);
    // The script allocated this block with _malloc and handed it over, so it is freed here once
    // copied.
    std::free(v);
    return true;
}

bool LocalStorageBackend::Set(const std::string& key, const std::string& value) {
    return wobble_ls_set(key.c_str(), value.c_str()) != 0;
}

void LocalStorageBackend::Remove(const std::string& key) { wobble_ls_remove(key.c_str()); }

bool LocalStorageBackend::Has(const std::string& key) { return wobble_ls_has(key.c_str()) != 0; }

}  // namespace wobble
