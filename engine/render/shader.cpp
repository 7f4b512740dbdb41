/*
 * Interns property names as dense integer ids and keeps shader descriptions by name, both in
 * tables that live until the process ends. Register resolves a description's property and switch
 * names through the same id table that PropertyToID serves, so one id means the same name in each
 * shader. Lookups by id then compare integers, not strings.
 */
#include "engine/render/shader.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace wobble {

namespace {

struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

// Never torn down: static initialisers of other files register shaders and
// resolve identifiers, and exit-time code may still look them up.
PropertyNames& Names() {
    static auto* names = new PropertyNames();
    return *names;
}

std::map<std::string, std::unique_ptr<Shader>>& Shaders() {
    static auto* shaders = new std::map<std::string, std::unique_ptr<Shader>>();
    return *shaders;
}

}  // namespace

int Shader::PropertyToID(const std::string& name) {
    PropertyNames& n = Names();
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    // The id is the name's index in `names`, so the size is read before push_back: the first name
    // gets 0, the second 1.
    int id = static_cast<int>(n.names.size());
    n.names.push_back(name);
    n.ids.emplace(name, id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    PropertyNames& n = Names();
    if (id < 0 || id >= static_cast<int>(n.names.size())) return none;
    return n.names[static_cast<std::size_t>(id)];
}

const Shader* Shader::Register(ShaderDesc desc) {
    auto& shaders = Shaders();
    auto it = shaders.find(desc.name);
    Shader* s = nullptr;
    if (it != shaders.end()) {
        // Reusing the object keeps pointers from earlier Register or Find calls valid, and they
        // see the new description.
        s = it->second.get();
    } else {
        auto owned = std::make_unique<Shader>();
        s = owned.get();
        shaders.emplace(desc.name, std::move(owned));
    }
    // Moving desc must come after its name has served as the map key.
    s->desc_ = std::move(desc);
    s->ids_.clear();
    for (const ShaderPropertyDecl& p : s->desc_.properties) s->ids_.push_back(PropertyToID(p.name));
    s->switchIds_.clear();
    for (const ShaderSwitch& w : s->desc_.switches) s->switchIds_.push_back(PropertyToID(w.property));
    return s;
}

const Shader* Shader::Find(const std::string& name) {
    auto& shaders = Shaders();
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second.get();
}

// ids_ runs parallel to desc_.properties, so a match at i names declaration i. The result points
// into desc_; registering this shader's name again invalidates it.
const ShaderPropertyDecl* Shader::FindProperty(int id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id) return &desc_.properties[i];
    }
    return nullptr;
}

}  // namespace wobble
