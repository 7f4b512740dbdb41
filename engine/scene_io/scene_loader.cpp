#include "engine/scene_io/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"

namespace wobble {

namespace {

constexpr int kMaxDepth = 32;
constexpr const char* kScopeKey = "$scope";
constexpr const char* kFileKey = "$file";

bool IsSafeId(const std::string& id) {
    if (id.empty() || id.size() > 100) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool LoadContext::RegisterId(const std::string& id, GameObject* object, const std::string& path) {
    if (!IsSafeId(id)) return Fail(path, "expected an id of letters, digits, '_' or '-', got \"" + id + "\"");
    std::string key = scope_.empty() ? id : scope_ + "/" + id;
    if (ids_.count(key) != 0) return Fail(path, "the id \"" + id + "\" is used twice");
    ids_[key] = object;
    return true;
}

GameObject* LoadContext::ResolveId(const std::string& scope, const std::string& id) const {
    // Innermost scope first, then outwards, then the whole scene.
    std::string s = scope;
    for (;;) {
        auto it = ids_.find(s.empty() ? id : s + "/" + id);
        if (it != ids_.end()) return it->second;
        if (s.empty()) break;
        std::size_t slash = s.rfind('/');
        s = slash == std::string::npos ? std::string() : s.substr(0, slash);
    }
    return nullptr;
}

bool LoadContext::ResolveReferences() {
    for (Pending& p : pending_) {
        GameObject* target = ResolveId(p.scope, p.id);
        file_ = p.file;
        if (target == nullptr) return Fail(p.path, "no object has the id \"" + p.id + "\"");
        if (!p.resolver(target, *this)) return false;
    }
    return true;
}

namespace {

// Every component that reads a manager finds one: in this scene, or among
// the objects that survive scene loads.
bool CheckRequiredManagers(World& world, LoadContext& ctx) {
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    std::vector<std::type_index> present;
    world.ForEachObject([&](GameObject& o) {
        for (const auto& c : o.components()) present.emplace_back(typeid(*c));
    });
    auto has = [&](std::type_index t) { return std::find(present.begin(), present.end(), t) != present.end(); };
    for (std::type_index t : present) {
        const ComponentTypeInfo* info = reg.Find(t);
        if (info == nullptr) continue;
        for (std::type_index need : info->requiredManagers) {
            if (!has(need)) {
                const ComponentTypeInfo* needInfo = reg.Find(need);
                return ctx.Fail("/objects", info->name + " needs a " + (needInfo ? needInfo->name : std::string("manager")) +
                                                " in the scene, and there is none");
            }
        }
    }
    return true;
}

}  // namespace

int LayerFromName(const std::string& name) {
    static const std::pair<const char*, int> kLayers[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"IgnoreRaycast", 2}, {"Water", 4},
        {"UI", 5},      {"Player", 8},        {"Level", 9},         {"Tube", 17},
    };
    for (const auto& [n, v] : kLayers) {
        if (name == n) return v;
    }
    return -1;
}

bool SceneLoader::ReadJsonFile(const std::string& relativeFile, Json& out, LoadError& error) {
    error = {relativeFile, "", ""};
    if (!IsSafeDataPath(relativeFile)) {
        error.message = "is not a path inside the data folder";
        return false;
    }
    std::ifstream in(dataDir_ + "/" + relativeFile, std::ios::binary);
    if (!in) {
        error.message = "cannot be opened";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    out = Json::parse(ss.str(), nullptr, false);
    if (out.is_discarded()) {
        error.message = "is not valid JSON";
        return false;
    }
    return true;
}

bool SceneLoader::LoadFile(const std::string& relativeFile, World& world, LoadError& error) {
    Json doc;
    if (!ReadJsonFile(relativeFile, doc, error)) return false;
    return LoadText(relativeFile, doc.dump(), world, error);
}

bool SceneLoader::LoadText(const std::string& fileLabel, const std::string& text, World& world, LoadError& error) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = {fileLabel, "", "is not valid JSON"};
        return false;
    }
    LoadContext ctx(world, dataDir_);
    ctx.SetFile(fileLabel);
    std::vector<GameObject*> rootsBefore = world.roots();
    bool ok = true;
    if (!doc.is_object()) {
        ok = ctx.Fail("", "expected an object with \"objects\", got " + JsonKindName(doc));
    } else {
        for (auto it = doc.begin(); ok && it != doc.end(); ++it) {
            if (it.key() != "name" && it.key() != "objects") ok = ctx.Fail("/" + it.key(), "unknown field \"" + it.key() + "\"");
        }
        if (ok && doc.contains("name") && !doc["name"].is_string()) ok = ctx.Fail("/name", "expected a string");
        if (ok && (!doc.contains("objects") || !doc["objects"].is_array())) {
            ok = ctx.Fail("/objects", "expected an array of objects");
        }
        if (ok) {
            Json& objects = doc["objects"];
            for (std::size_t i = 0; ok && i < objects.size(); ++i) {
                std::string path = "/objects/" + std::to_string(i);
                ctx.SetFile(fileLabel);
                ctx.SetScope("");
                if (!ExpandPrefab(objects[i], ctx, path, 0)) {
                    ok = false;
                    break;
                }
                ok = BuildObject(objects[i], nullptr, ctx, path, 0) != nullptr;
            }
        }
        if (ok) ok = ctx.ResolveReferences();
        if (ok) ok = CheckRequiredManagers(world, ctx);
    }
    if (!ok) {
        error = ctx.error();
        // Refuse the scene whole: drop everything this file made. None of it
        // has been created yet, so nothing observes its removal.
        for (GameObject* r : std::vector<GameObject*>(world.roots())) {
            if (std::find(rootsBefore.begin(), rootsBefore.end(), r) == rootsBefore.end()) world.Destroy(r);
        }
        world.ProcessDestroys();
    }
    return ok;
}

bool SceneLoader::Validate(const std::string& relativeFile, LoadError& error) {
    World scratch;
    scratch.BeginBuild();
    return LoadFile(relativeFile, scratch, error);
    // The scratch world is torn down without creating anything.
}

bool SceneLoader::ExpandPrefab(Json& object, LoadContext& ctx, const std::string& path, int depth) {
    if (!object.is_object()) return ctx.Fail(path, "expected an object, got " + JsonKindName(object));
    if (depth > kMaxDepth) return ctx.Fail(path, "prefabs nest too deeply (a prefab that contains itself?)");
    if (object.contains("children")) {
        Json& kids = object["children"];
        if (!kids.is_array()) return ctx.Fail(path + "/children", "expected an array of objects");
        for (std::size_t i = 0; i < kids.size(); ++i) {
            if (!ExpandPrefab(kids[i], ctx, path + "/children/" + std::to_string(i), depth + 1)) return false;
        }
    }
    if (!object.contains("prefab")) return true;
    const Json& nameJ = object["prefab"];
    if (!nameJ.is_string()) return ctx.Fail(path + "/prefab", "expected a prefab name, got " + JsonKindName(nameJ));
    std::string name = nameJ.get<std::string>();
    std::string file = "prefabs/" + name + ".json";
    if (!IsSafeDataPath(file)) return ctx.Fail(path + "/prefab", "expected a prefab name inside prefabs/, got \"" + name + "\"");
    auto cached = prefabCache_.find(file);
    if (cached == prefabCache_.end()) {
        Json doc;
        LoadError err;
        if (!ReadJsonFile(file, doc, err)) return ctx.Fail(path + "/prefab", "prefab \"" + name + "\": " + file + " " + err.message);
        cached = prefabCache_.emplace(file, doc).first;
    }
    Json merged = cached->second;
    if (!merged.is_object()) return ctx.Fail(path + "/prefab", file + " does not hold one object");
    if (merged.contains("prefab")) return ctx.Fail(path + "/prefab", file + ": a prefab file may not itself be a prefab instance");
    // The prefab's inner ids live in their own scope, named after the instance.
    std::string scope;
    if (object.contains("id") && object["id"].is_string()) {
        scope = object["id"].get<std::string>();
    } else {
        scope = "#" + std::to_string(ctx.NextAnonymousScope());
    }
    std::string outerScope = object.contains(kScopeKey) ? object[kScopeKey].get<std::string>() : ctx.scope();
    std::string fullScope = outerScope.empty() ? scope : outerScope + "/" + scope;
    // Mark the prefab's subtree with its scope and file; nested prefabs expand inside it.
    std::function<void(Json&)> mark = [&](Json& o) {
        if (!o.is_object()) return;
        if (!o.contains(kScopeKey)) o[kScopeKey] = fullScope;
        if (!o.contains(kFileKey)) o[kFileKey] = file;
        if (o.contains("children") && o["children"].is_array()) {
            for (Json& c : o["children"]) mark(c);
        }
    };
    Json prefabRootId = merged.contains("id") ? merged["id"] : Json();
    merged.erase("id");
    mark(merged);
    {
        std::string saveScope = ctx.scope();
        std::string saveFile = ctx.file();
        ctx.SetScope(fullScope);
        ctx.SetFile(file);
        bool ok = ExpandPrefab(merged, ctx, "", depth + 1);
        ctx.SetScope(saveScope);
        ctx.SetFile(saveFile);
        if (!ok) return false;
    }
    // The instance's own keys change the prefab's root.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& k = it.key();
        if (k == "prefab" || k == "overrides" || k == kScopeKey || k == kFileKey) continue;
        if (k == "name" || k == "active" || k == "layer" || k == "id") {
            merged[k] = it.value();
        } else if (k == "transform") {
            if (!it.value().is_object()) return ctx.Fail(path + "/transform", "expected an object");
            if (!merged.contains("transform")) merged["transform"] = Json::object();
            for (auto t = it.value().begin(); t != it.value().end(); ++t) merged["transform"][t.key()] = t.value();
        } else if (k == "children") {
            if (!merged.contains("children")) merged["children"] = Json::array();
            for (const Json& c : it.value()) merged["children"].push_back(c);
        } else if (k == "components") {
            if (!it.value().is_array()) return ctx.Fail(path + "/components", "expected an array of components");
            if (!merged.contains("components")) merged["components"] = Json::array();
            for (const Json& c : it.value()) merged["components"].push_back(c);
        } else {
            return ctx.Fail(path + "/" + k, "unknown field \"" + k + "\" on a prefab instance");
        }
    }
    merged["$outerScope"] = outerScope;
    if (!prefabRootId.is_null()) merged["$innerId"] = prefabRootId;
    if (object.contains("overrides")) {
        const Json& ovs = object["overrides"];
        if (!ovs.is_array()) return ctx.Fail(path + "/overrides", "expected an array of overrides");
        for (std::size_t i = 0; i < ovs.size(); ++i) {
            std::string op = path + "/overrides/" + std::to_string(i);
            const Json& ov = ovs[i];
            if (!ov.is_object()) return ctx.Fail(op, "expected an object");
            Json* target = &merged;
            std::string tpath = ov.contains("path") && ov["path"].is_string() ? ov["path"].get<std::string>() : "";
            if (ov.contains("path") && !ov["path"].is_string()) return ctx.Fail(op + "/path", "expected a child path");
            std::size_t start = 0;
            while (!tpath.empty() && start <= tpath.size()) {
                std::size_t slash = tpath.find('/', start);
                std::string part = tpath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                Json* next = nullptr;
                if (target->contains("children")) {
                    for (Json& c : (*target)["children"]) {
                        if (c.contains("name") && c["name"] == part) {
                            next = &c;
                            break;
                        }
                    }
                }
                if (next == nullptr) return ctx.Fail(op + "/path", "prefab \"" + name + "\" has no child \"" + tpath + "\"");
                target = next;
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            for (auto it = ov.begin(); it != ov.end(); ++it) {
                const std::string& k = it.key();
                if (k == "path") continue;
                if (k == "active" || k == "layer" || k == "name") {
                    (*target)[k] = it.value();
                } else if (k == "transform") {
                    if (!it.value().is_object()) return ctx.Fail(op + "/transform", "expected an object");
                    if (!target->contains("transform")) (*target)["transform"] = Json::object();
                    for (auto t = it.value().begin(); t != it.value().end(); ++t) (*target)["transform"][t.key()] = t.value();
                } else if (k == "components") {
                    if (!it.value().is_object()) return ctx.Fail(op + "/components", "expected {\"Type\": {fields}}");
                    for (auto c = it.value().begin(); c != it.value().end(); ++c) {
                        Json* comp = nullptr;
                        if (target->contains("components")) {
                            for (Json& cj : (*target)["components"]) {
                                if (cj.contains("type") && cj["type"] == c.key()) {
                                    comp = &cj;
                                    break;
                                }
                            }
                        }
                        if (comp == nullptr) {
                            return ctx.Fail(op + "/components/" + c.key(),
                                            "the prefab object has no component \"" + c.key() + "\" to change");
                        }
                        if (!c.value().is_object()) return ctx.Fail(op + "/components/" + c.key(), "expected an object of fields");
                        for (auto f = c.value().begin(); f != c.value().end(); ++f) (*comp)[f.key()] = f.value();
                    }
                } else {
                    return ctx.Fail(op + "/" + k, "unknown field \"" + k + "\" in an override");
                }
            }
        }
    }
    object = std::move(merged);
    return true;
}

bool SceneLoader::ApplyTransform(const Json& j, Transform& t, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected an object with position, rotation, scale");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        std::string p = path + "/" + k;
        if (k == "position") {
            Vec3 v;
            if (!ReadField(it.value(), v, ctx, p)) return false;
            t.SetLocalPosition(v);
        } else if (k == "rotation") {
            Quat q;
            if (!ReadField(it.value(), q, ctx, p)) return false;
            t.SetLocalRotation(q);
        } else if (k == "scale") {
            Vec3 v;
            if (!ReadField(it.value(), v, ctx, p)) return false;
            t.SetLocalScale(v);
        } else {
            return ctx.Fail(p, "unknown field \"" + k + "\"; expected position, rotation or scale");
        }
    }
    return true;
}

GameObject* SceneLoader::BuildObject(const Json& j, Transform* parent, LoadContext& ctx, const std::string& pathIn, int depth) {
    if (depth > kMaxDepth) {
        ctx.Fail(pathIn, "objects nest too deeply");
        return nullptr;
    }
    if (!j.is_object()) {
        ctx.Fail(pathIn, "expected an object, got " + JsonKindName(j));
        return nullptr;
    }
    // Inside a prefab, errors name the prefab file and the path within it.
    std::string saveFile = ctx.file();
    std::string saveScope = ctx.scope();
    std::string path = pathIn;
    bool fromPrefab = j.contains(kFileKey);
    if (fromPrefab) {
        ctx.SetFile(j[kFileKey].get<std::string>());
        ctx.SetScope(j[kScopeKey].get<std::string>());
        path = "";
    }
    std::string name = "Object";
    if (j.contains("name")) {
        if (!j["name"].is_string()) {
            ctx.Fail(path + "/name", "expected a string");
            return nullptr;
        }
        name = j["name"].get<std::string>();
    }
    World& world = ctx.world();
    GameObject* obj = world.CreateObject(name, parent);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        std::string p = path + "/" + k;
        if (k == "name" || k == "components" || k == "children" || k == kScopeKey || k == kFileKey) continue;
        if (k == "id" || k == "$innerId") {
            if (!it.value().is_string()) {
                ctx.Fail(p, "expected an id string");
                return nullptr;
            }
            // An instance id belongs to the scope around the prefab.
            std::string s = ctx.scope();
            if (k == "id" && j.contains("$outerScope")) ctx.SetScope(j["$outerScope"].get<std::string>());
            bool ok = ctx.RegisterId(it.value().get<std::string>(), obj, p);
            ctx.SetScope(s);
            if (!ok) return nullptr;
        } else if (k == "$outerScope") {
            continue;
        } else if (k == "active") {
            bool a = true;
            if (!ReadField(it.value(), a, ctx, p)) return nullptr;
            obj->SetActive(a);
        } else if (k == "layer") {
            int layer = -1;
            if (it.value().is_string()) {
                layer = LayerFromName(it.value().get<std::string>());
                if (layer < 0) {
                    ctx.Fail(p, "unknown layer name " + it.value().dump());
                    return nullptr;
                }
            } else {
                if (!ReadField(it.value(), layer, ctx, p)) return nullptr;
                if (layer < 0 || layer > 31) {
                    ctx.Fail(p, "expected a layer from 0 to 31, got " + std::to_string(layer));
                    return nullptr;
                }
            }
            obj->layer = layer;
        } else if (k == "transform") {
            if (!ApplyTransform(it.value(), obj->transform(), ctx, p)) return nullptr;
        } else {
            ctx.Fail(p, "unknown field \"" + k + "\"");
            return nullptr;
        }
    }
    if (j.contains("components")) {
        const Json& comps = j["components"];
        if (!comps.is_array()) {
            ctx.Fail(path + "/components", "expected an array of components");
            return nullptr;
        }
        for (std::size_t i = 0; i < comps.size(); ++i) {
            std::string p = path + "/components/" + std::to_string(i);
            const Json& cj = comps[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                ctx.Fail(p, "expected a component {\"type\": \"Name\", ...}");
                return nullptr;
            }
            std::string type = cj["type"].get<std::string>();
            const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(type);
            if (info == nullptr) {
                ctx.Fail(p + "/type", "unknown component type \"" + type + "\"");
                return nullptr;
            }
            std::unique_ptr<Component> comp = info->create();
            Component* raw = comp.get();
            obj->Attach(std::move(comp));
            for (auto f = cj.begin(); f != cj.end(); ++f) {
                const std::string& key = f.key();
                std::string fp = p + "/" + key;
                if (key == "type") continue;
                const FieldInfo* field = info->FindField(key);
                if (field == nullptr) {
                    ctx.Fail(fp, "unknown field \"" + key + "\" for " + type);
                    return nullptr;
                }
                if (!ReadJsonValue(f.value(), *field->type, info->FieldAddress(*field, *raw), ctx, fp)) return nullptr;
            }
        }
    }
    if (j.contains("children")) {
        const Json& kids = j["children"];
        if (!kids.is_array()) {
            ctx.Fail(path + "/children", "expected an array of objects");
            return nullptr;
        }
        for (std::size_t i = 0; i < kids.size(); ++i) {
            if (BuildObject(kids[i], &obj->transform(), ctx, path + "/children/" + std::to_string(i), depth + 1) == nullptr) {
                return nullptr;
            }
        }
    }
    ctx.SetFile(saveFile);
    ctx.SetScope(saveScope);
    return obj;
}

}  // namespace wobble
