/*
 * Checks picture names and describes SpriteHandle to the field system as an asset known by its
 * name. Names set through the field type are checked first, while code that writes the member
 * directly skips the check.
 */
#include "engine/ui/sprite.h"

namespace wobble {

bool SpriteHandle::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t start = 0;
    // The bound includes the size itself so that a trailing slash yields an empty last part: for
    // "ui/" start becomes 3, the part is empty and the name is refused.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::size_t end = slash == std::string::npos ? name.size() : slash;
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                      c == '.';
            if (!ok) return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

const FieldType& FieldTraits<SpriteHandle>::Type() {
    // Built once, on first use, so later calls return a reference to the same object.
    static const AssetType type = [] {
        AssetType t(FieldKind::Asset, typeid(SpriteHandle), "a picture name under assets/images/ or null");
        t.assetKind = "picture";
        t.name = [](const void* v) { return static_cast<const SpriteHandle*>(v)->name; };
        t.setByName = [](void* v, const std::string& name, std::string& why) {
            // An empty name is let through here, although IsValidName refuses it, because it
            // stands for no picture. A refused name leaves the old one in place.
            if (!name.empty() && !SpriteHandle::IsValidName(name)) {
                why = "expected a picture name like \"ui/coin\" (a relative path of letters, digits, '_', '-', '.'), got \"" +
                      name + "\"";
                return false;
            }
            static_cast<SpriteHandle*>(v)->name = name;
            return true;
        };
        return t;
    }();
    return type;
}

}  // namespace wobble
