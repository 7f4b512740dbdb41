#include "engine/ui/sprite.h"

namespace wobble {

bool SpriteHandle::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    std::size_t start = 0;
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

bool FieldTraits<SpriteHandle>::Read(const Json& j, SpriteHandle& out, LoadContext& ctx, const std::string& path) {
    if (j.is_null()) {
        out.name.clear();
        return true;
    }
    if (!j.is_string()) return ctx.Fail(path, "expected a picture name under assets/images/ or null, got " + JsonKindName(j));
    std::string name = j.get<std::string>();
    if (!SpriteHandle::IsValidName(name)) {
        return ctx.Fail(path, "expected a picture name like \"ui/coin\" (a relative path of letters, digits, '_', '-', "
                              "'.'), got " + j.dump());
    }
    out.name = name;
    return true;
}

}  // namespace wobble
