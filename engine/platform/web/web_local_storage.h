// The page's localStorage as a KeyValueBackend for BrowserStorage: synchronous
// (a save on page hide is done before the page goes), and one key's value is
// replaced whole. Where the browser refuses storage (private modes, a full
// quota) reads find nothing and writes report failure; the game still plays.
#pragma once

#include "engine/platform/web/browser_storage.h"

namespace wobble {

class LocalStorageBackend : public KeyValueBackend {
public:
    bool Get(const std::string& key, std::string& out) override;
    bool Set(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
    bool Has(const std::string& key) override;
    std::string Name() const override { return "the browser's localStorage"; }
};

}  // namespace wobble
