/*
 * Turns a scene's JSON into objects in a World, all or nothing. Load parses the text, then
 * SceneBuilder expands every root into a tree of ObjectSource layers, with prefabs and overrides
 * merged in, before it builds the first GameObject. References are resolved after that and
 * required managers checked last, since both need the finished scene. The stages share a
 * LoadContext, which holds the current file and id scope and keeps the first error. The layers
 * hold bare pointers into the parsed documents, so those must outlive the build. On a failure Load
 * removes the roots it added.
 */
#include "engine/scene_io/scene_loader.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "engine/core/data_path.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/fnv1a.h"
#include "engine/core/world.h"
#include "engine/scene_io/json_text.h"

namespace wobble {

namespace {

// Depth 32 passes and 33 is refused, counting a root as 0. A prefab instance costs two levels
// before its prefab's children: the instance at 0, the prefab's root at 1, its children at 2. A
// prefab that holds itself as a child is thus expanded at 0, 2, 4 and so on to 32, and refused at
// 34.
constexpr int kMaxDepth = 32;

// Leaves out '/', which joins scopes to ids in the id table, and '#', which starts the scope names
// made for instances without an id. A written id therefore cannot collide with either.
bool IsSafeId(const std::string& id) {
    if (id.empty() || id.size() > 100) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Gives null both for a missing key and for a value that is not an object, so callers can test the
// two at once. A key written as JSON null still gives a pointer. The pointer leads into the
// document itself and lasts only as long as that does.
const Json* Member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it != j.end() ? &*it : nullptr;
}

// Where a value comes from: the file it is written in, its JSON path there,
// and the id scope its references and ids live in. Prefab expansion keeps
// these beside the documents instead of copying or marking the JSON, so every
// error names the place the author wrote, and the documents stay as read.
struct Origin {
    std::string file;
    std::string path;
    // Empty for what the scene writes itself, "door" inside an instance with that id, "door/#2"
    // for an unnamed instance within it.
    std::string scope;
};

// One written object that gives an object its keys: the object itself (or a
// prefab's root), then the instance's own keys, then any override; later
// ones win key by key.
struct ObjectLayer {
    // Borrowed from the scene's document or the prefab cache, not owned.
    const Json* json;
    Origin at;
};

// A component and the field objects that change it: its own entry first, then overrides.
struct ComponentSource {
    std::string type;
    std::vector<ObjectLayer> layers;
};

// One object after prefabs are expanded but before anything exists in the world. ApplyOverride can
// still add layers to any node of this tree, which is why building waits until expansion is done.
struct ObjectSource {
    // Filled in by Expand only while builds are recorded; error messages use the origin of each
    // layer instead.
    Origin origin;  // where the object itself is written
    std::vector<ObjectLayer> layers;
    std::vector<ComponentSource> components;
    std::vector<ObjectSource> children;

    // The name the object ends up with, for override paths.
    std::string Name() const {
        // Searches from the last layer back, so an earlier override that renames a child changes
        // the name later override paths must use. A name that is not a string is passed over here
        // and refused in Build.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            const Json* n = Member(*it->json, "name");
            if (n != nullptr && n->is_string()) return n->get<std::string>();
        }
        return "Object";
    }
};

// Every component that reads a manager finds one: in this scene, or among
// the objects that survive scene loads.
bool CheckRequiredManagers(World& world, LoadContext& ctx) {
    const ComponentRegistry& reg = ComponentRegistry::Instance();
    std::vector<std::type_index> present;
    // Walks the whole world, not just the new objects, so a manager that was there before this
    // load counts as well.
    world.ForEachObject([&](GameObject& o) {
        for (const auto& c : o.components()) {
            const Component& comp = *c;
            // typeid on a reference gives the dynamic type of the component, which is the key the
            // registry is searched by.
            present.emplace_back(typeid(comp));
        }
    });
    // Compares exact types: a component derived from the needed manager does not satisfy the need.
    auto has = [&](std::type_index t) { return std::find(present.begin(), present.end(), t) != present.end(); };
    for (std::type_index t : present) {
        const ComponentTypeInfo* info = reg.Find(t);
        // A type the registry does not know has no listed needs, so there is nothing to check.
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

// Works in two steps that Load must keep in order: Expand for each root, then Build on the trees
// that came out. One builder serves a whole load, so its object count and its record of built
// objects run across all roots.
class SceneBuilder {
public:
    SceneBuilder(const std::string& dataDir, std::map<std::string, SceneLoader::CachedFile>& prefabs, LoadContext& ctx)
        : dataDir_(dataDir), prefabs_(prefabs), ctx_(ctx) {}

    bool Expand(const Json& j, const Origin& at, int depth, ObjectSource& out) {
        // Counts before expanding, so prefabs that multiply are stopped early, and before any
        // object is created. An instance and its prefab's root count as one: 100 instances of a
        // prefab with 10 children make 100 * 11 = 1100 objects.
        if (++objects_ > SceneLoader::kMaxObjects) {
            return Fail(at, at.path, "the scene holds more than " + std::to_string(SceneLoader::kMaxObjects) +
                                         " objects (a prefab that holds itself many times over?)");
        }
        if (!j.is_object()) return Fail(at, at.path, "expected an object, got " + JsonKindName(j));
        if (recording_) out.origin = at;
        // Instances go first because ExpandInstance checks the depth itself, with a message that
        // points at prefabs.
        if (j.contains("prefab")) return ExpandInstance(j, at, depth, out);
        if (depth > kMaxDepth) return Fail(at, at.path, "objects nest too deeply");
        return ExpandPlain(j, at, depth, out);
    }

    // Creates the object, then applies its layers, components and children in that order. A null
    // result leaves the half-built objects in the world; Load removes them along with their roots.
    GameObject* Build(const ObjectSource& src, Transform* parent) {
        std::string name = "Object";
        // The name is needed before the object is created, so it is taken ahead of the other keys,
        // from the last layer that writes one. Names in earlier layers are not looked at.
        for (auto it = src.layers.rbegin(); it != src.layers.rend(); ++it) {
            if (const Json* n = Member(*it->json, "name")) {
                if (!n->is_string()) {
                    Fail(it->at, it->at.path + "/name", "expected a string, got " + JsonKindName(*n));
                    return nullptr;
                }
                name = n->get<std::string>();
                break;
            }
        }
        GameObject* obj = ctx_.world().CreateObject(name, parent);
        // First to last, so a later layer overwrites an earlier one key by key. Ids add up
        // instead: a prefab root with id "body" in an instance with id "door" is found as both
        // "door/body" and "door".
        for (const ObjectLayer& layer : src.layers) {
            if (!ApplyObjectKeys(*layer.json, layer.at, *obj)) return nullptr;
        }
        // Taken after all layers have set the transform and before any component is attached, so
        // it holds the pose as written.
        if (recording_) {
            const Transform& t = obj->transform();
            built_.push_back({obj, src.origin.file, src.origin.path, t.localPosition(), t.localRotation(), t.localScale()});
        }
        for (const ComponentSource& c : src.components) {
            if (!BuildComponent(c, *obj)) return nullptr;
        }
        for (const ObjectSource& child : src.children) {
            if (Build(child, &obj->transform()) == nullptr) return nullptr;
        }
        return obj;
    }

    // Whether Build notes where each object is written (only the editor asks).
    void RecordBuilds() { recording_ = true; }
    std::vector<BuiltObject>& built() { return built_; }

private:
    // The context stamps an error with its current file, so the file must be set first. Without
    // this, a fault in a prefab could be reported against the scene.
    bool Fail(const Origin& at, const std::string& path, const std::string& message) {
        ctx_.SetFile(at.file);
        return ctx_.Fail(path, message);
    }

    // Takes an object's keys, components and children as written in one place. It serves plain
    // objects and, through ExpandInstance, the root of a prefab file.
    bool ExpandPlain(const Json& j, const Origin& at, int depth, ObjectSource& out) {
        static const char* kKeys[] = {"name", "id", "active", "layer", "transform", "components", "children"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) == std::end(kKeys)) {
                return Fail(at, JsonPath(at.path, it.key()), "unknown field " + Quoted(it.key()));
            }
        }
        out.layers.push_back({&j, at});
        return AddComponents(j, at, out) && AddChildren(j, at, depth, out);
    }

    // Appends to what is already there, so components written on an instance join those of its
    // prefab. The type name is only looked up later, in BuildComponent.
    bool AddComponents(const Json& j, const Origin& at, ObjectSource& out) {
        const Json* comps = Member(j, "components");
        if (comps == nullptr) return true;
        if (!comps->is_array()) return Fail(at, at.path + "/components", "expected an array of components");
        for (std::size_t i = 0; i < comps->size(); ++i) {
            const Json& cj = (*comps)[i];
            Origin c{at.file, at.path + "/components/" + std::to_string(i), at.scope};
            // Null also when the entry is not an object, so an entry such as a bare string gets
            // the same message.
            const Json* type = Member(cj, "type");
            if (type == nullptr || !type->is_string()) return Fail(c, c.path, "expected a component {\"type\": \"Name\", ...}");
            out.components.push_back({type->get<std::string>(), {{&cj, c}}});
        }
        return true;
    }

    bool AddChildren(const Json& j, const Origin& at, int depth, ObjectSource& out) {
        const Json* kids = Member(j, "children");
        if (kids == nullptr) return true;
        if (!kids->is_array()) return Fail(at, at.path + "/children", "expected an array of objects");
        for (std::size_t i = 0; i < kids->size(); ++i) {
            ObjectSource child;
            // Children keep the file and scope of the object that writes them and sit one level
            // deeper.
            if (!Expand((*kids)[i], {at.file, at.path + "/children/" + std::to_string(i), at.scope}, depth + 1, child)) {
                return false;
            }
            out.children.push_back(std::move(child));
        }
        return true;
    }

    // Gives the parsed prefab from the cache, reading it on first use; a file that fails is not
    // cached. Adding to a std::map does not move its other entries, so layers that point into one
    // prefab stay valid while another is loaded.
    const SceneLoader::CachedFile* Prefab(const std::string& name, const std::string& file, const Origin& at) {
        auto cached = prefabs_.find(file);
        if (cached == prefabs_.end()) {
            std::string text, why;
            // A prefab that cannot be read is blamed on the key that names it, in the file that
            // holds the instance.
            const std::string where = at.path + "/prefab";
            if (LeadsOutOf(dataDir_, file)) {
                Fail(at, where, "prefab \"" + name + "\": " + file + " leads out of the data folder (a link to a file outside it)");
                return nullptr;
            }
            if (!ReadDataFile(dataDir_ + "/" + file, text, why)) {
                Fail(at, where, "prefab \"" + name + "\": " + file + " " + why);
                return nullptr;
            }
            SceneLoader::CachedFile doc;
            JsonTextError e;
            if (!ParseJsonText(text, doc.json, e)) {
                // The error's own line will be that of the instance, so the line and column within
                // the prefab go into the message.
                Fail(at, where, "prefab \"" + name + "\": " + file + " is not valid JSON: " + e.ToString());
                return nullptr;
            }
            doc.text = std::make_shared<const std::string>(std::move(text));
            cached = prefabs_.emplace(file, std::move(doc)).first;
        }
        // Done on a cache hit too: the cache outlives the load but the context does not, and
        // without the text a fault inside the prefab would have no line.
        ctx_.KeepText(file, cached->second.text);
        return &cached->second;
    }

    // Stacks the layers in the order they win: the prefab's root, then the instance's own keys,
    // then its overrides. Because overrides come last, they can also reach components and children
    // that the instance adds.
    bool ExpandInstance(const Json& j, const Origin& at, int depth, ObjectSource& out) {
        static const char* kKeys[] = {"prefab", "overrides", "name", "active", "layer", "id", "transform", "children", "components"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) == std::end(kKeys)) {
                return Fail(at, JsonPath(at.path, it.key()), "unknown field " + Quoted(it.key()) + " on a prefab instance");
            }
        }
        // Indexing a const JSON object needs the key to exist; Expand calls this only when it
        // does.
        const Json& nameJ = j["prefab"];
        if (!nameJ.is_string()) return Fail(at, at.path + "/prefab", "expected a prefab name, got " + JsonKindName(nameJ));
        const std::string name = nameJ.get<std::string>();
        const std::string file = "prefabs/" + name + ".json";
        if (!IsSafeDataPath(file)) {
            return Fail(at, at.path + "/prefab", "expected a prefab name inside prefabs/, got " + Quoted(name));
        }
        // Checked before the prefab is fetched, so a prefab that contains itself ends here and not
        // in endless recursion.
        if (depth > kMaxDepth) return Fail(at, at.path, "prefabs nest too deeply (a prefab that contains itself?)");
        const SceneLoader::CachedFile* doc = Prefab(name, file, at);
        if (doc == nullptr) return false;
        if (!doc->json.is_object()) return Fail(at, at.path + "/prefab", file + " does not hold one object");
        if (doc->json.contains("prefab")) {
            return Fail(at, at.path + "/prefab", file + ": a prefab file may not itself be a prefab instance");
        }
        // The prefab's inner ids live in their own scope, named after the instance.
        const Json* id = Member(j, "id");
        // An instance without an id gets a numbered scope such as "#1", so two unnamed copies of
        // one prefab do not clash over its inner ids. An id that is not a string also takes this
        // branch and is refused when the object is built.
        std::string scope = id != nullptr && id->is_string() ? id->get<std::string>() : "#" + std::to_string(ctx_.NextAnonymousScope());
        Origin inner{file, "", at.scope.empty() ? scope : at.scope + "/" + scope};
        // Calls ExpandPlain and not Expand, so the prefab's root adds its layer to this same
        // object and is not counted as a second one.
        if (!ExpandPlain(doc->json, inner, depth + 1, out)) return false;
        // The instance's own keys change the prefab's root; what it adds is its own.
        out.layers.push_back({&j, at});
        // These use the instance's own origin, so ids on added children belong to the scope around
        // the instance, not to the prefab's inner scope.
        if (!AddComponents(j, at, out) || !AddChildren(j, at, depth, out)) return false;
        if (const Json* ovs = Member(j, "overrides")) {
            if (!ovs->is_array()) return Fail(at, at.path + "/overrides", "expected an array of overrides");
            for (std::size_t i = 0; i < ovs->size(); ++i) {
                Origin o{at.file, at.path + "/overrides/" + std::to_string(i), at.scope};
                if (!ApplyOverride((*ovs)[i], name, o, out)) return false;
            }
        }
        return true;
    }

    // Finds the object an override names and adds layers to it; nothing is changed in the JSON.
    // Without a path, or with an empty one, the target is the instance's root.
    bool ApplyOverride(const Json& ov, const std::string& prefabName, const Origin& at, ObjectSource& root) {
        if (!ov.is_object()) return Fail(at, at.path, "expected an object, got " + JsonKindName(ov));
        static const char* kKeys[] = {"path", "active", "layer", "name", "transform", "components"};
        bool changesObject = false;
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) == std::end(kKeys)) {
                return Fail(at, JsonPath(at.path, it.key()), "unknown field " + Quoted(it.key()) + " in an override");
            }
            // Keeps an override that only changes components from adding a layer with no object
            // keys in it.
            changesObject = changesObject || (it.key() != "path" && it.key() != "components");
        }
        ObjectSource* target = &root;
        if (const Json* pathJ = Member(ov, "path")) {
            if (!pathJ->is_string()) return Fail(at, at.path + "/path", "expected a child path");
            const std::string tpath = pathJ->get<std::string>();
            std::size_t start = 0;
            // Goes down one child name per step. For "arm/hand" the slash is at 3, so the first
            // part is "arm" and start becomes 4; the second part is "hand", with no slash left,
            // and the loop ends there. Among children with the same name the first is taken.
            while (!tpath.empty()) {
                std::size_t slash = tpath.find('/', start);
                std::string part = tpath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                auto next = std::find_if(target->children.begin(), target->children.end(),
                                         [&](const ObjectSource& c) { return c.Name() == part; });
                if (next == target->children.end()) {
                    return Fail(at, at.path + "/path", "prefab \"" + prefabName + "\" has no child " + Quoted(tpath));
                }
                target = &*next;
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
        // The whole override becomes the layer; its path and components keys do no harm there,
        // since the layer is read by key name.
        if (changesObject) target->layers.push_back({&ov, at});
        const Json* comps = Member(ov, "components");
        if (comps == nullptr) return true;
        if (!comps->is_object()) return Fail(at, at.path + "/components", "expected {\"Type\": {fields}}");
        for (auto c = comps->begin(); c != comps->end(); ++c) {
            Origin fields{at.file, JsonPath(at.path + "/components", c.key()), at.scope};
            // With two components of the same type on the object, the first one is changed.
            auto comp = std::find_if(target->components.begin(), target->components.end(),
                                     [&](const ComponentSource& s) { return s.type == c.key(); });
            if (comp == target->components.end()) {
                return Fail(fields, fields.path, "the prefab object has no component " + Quoted(c.key()) + " to change");
            }
            if (!c.value().is_object()) return Fail(fields, fields.path, "expected an object of fields");
            comp->layers.push_back({&c.value(), fields});
        }
        return true;
    }

    // Sets just the parts that are written, so an instance that gives only a position keeps the
    // rotation and scale of its prefab.
    bool ApplyTransform(const Json& j, const Origin& at, Transform& t) {
        const std::string path = at.path + "/transform";
        if (!j.is_object()) return Fail(at, path, "expected an object with position, rotation, scale");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            std::string p = JsonPath(path, k);
            if (k == "position") {
                Vec3 v;
                if (!ReadField(it.value(), v, ctx_, p)) return false;
                t.SetLocalPosition(v);
            } else if (k == "rotation") {
                Quat q;
                if (!ReadField(it.value(), q, ctx_, p)) return false;
                t.SetLocalRotation(q);
            } else if (k == "scale") {
                Vec3 v;
                if (!ReadField(it.value(), v, ctx_, p)) return false;
                t.SetLocalScale(v);
            } else {
                return ctx_.Fail(p, "unknown field " + Quoted(k) + "; expected position, rotation or scale");
            }
        }
        return true;
    }

    // The keys of one layer that set the object itself (its name was taken already).
    bool ApplyObjectKeys(const Json& j, const Origin& at, GameObject& obj) {
        // RegisterId and ReadField work on the context's current file and scope, so both must be
        // those of this layer before any key is read.
        ctx_.SetFile(at.file);
        ctx_.SetScope(at.scope);
        if (const Json* id = Member(j, "id")) {
            if (!id->is_string()) return ctx_.Fail(at.path + "/id", "expected an id string, got " + JsonKindName(*id));
            if (!ctx_.RegisterId(id->get<std::string>(), &obj, at.path + "/id")) return false;
        }
        if (const Json* active = Member(j, "active")) {
            bool a = true;
            if (!ReadField(*active, a, ctx_, at.path + "/active")) return false;
            obj.SetActive(a);
        }
        if (const Json* layerJ = Member(j, "layer")) {
            const std::string p = at.path + "/layer";
            int layer = -1;
            // A layer is written either as a name from the kLayers table or as a number from 0 to
            // 31: "Water" and 4 mean the same.
            if (layerJ->is_string()) {
                layer = LayerFromName(layerJ->get<std::string>());
                if (layer < 0) return ctx_.Fail(p, "unknown layer name " + Quoted(layerJ->get<std::string>()));
            } else {
                if (!ReadField(*layerJ, layer, ctx_, p)) return false;
                if (layer < 0 || layer > 31) return ctx_.Fail(p, "expected a layer from 0 to 31, got " + std::to_string(layer));
            }
            obj.layer = layer;
        }
        if (const Json* t = Member(j, "transform")) return ApplyTransform(*t, at, obj.transform());
        return true;
    }

    // Merges the layers of one component field by field, then reads each winning value into the
    // new component. Fields written nowhere keep what create() gave them.
    bool BuildComponent(const ComponentSource& c, GameObject& obj) {
        // The first layer is the component's own entry, the one that names the type, so an unknown
        // type is reported there.
        const Origin& base = c.layers.front().at;
        const ComponentTypeInfo* info = ComponentRegistry::Instance().Find(c.type);
        if (info == nullptr) return Fail(base, base.path + "/type", "unknown component type " + Quoted(c.type));
        Component* comp = obj.Attach(info->create());
        // Each field is read once, from the last layer that writes it, so a
        // value and the references it holds are never read over each other.
        std::map<std::string, std::pair<const Json*, const Origin*>> fields;
        // If the entry has speed 2 and an override has speed 5, the map ends with 5 and the
        // override's origin; the 2 is not read at all, and an error names the override.
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            const ObjectLayer& layer = c.layers[i];
            for (auto f = layer.json->begin(); f != layer.json->end(); ++f) {
                // Only the component's own entry carries its type; in an override "type" is looked
                // up as an ordinary field.
                if (i == 0 && f.key() == "type") continue;
                fields[f.key()] = {&f.value(), &layer.at};
            }
        }
        // Runs in the order of the key names, not in the order they are written, so no field may
        // count on another being read before it.
        for (const auto& [key, value] : fields) {
            const Origin& at = *value.second;
            // Set per field because fields of one component may come from different files. A
            // reference written in the prefab is looked up from the inner scope, one written in an
            // override from the scope around the instance.
            ctx_.SetFile(at.file);
            ctx_.SetScope(at.scope);
            const std::string p = JsonPath(at.path, key);
            const FieldInfo* field = info->FindField(key);
            if (field == nullptr) return ctx_.Fail(p, "unknown field " + Quoted(key) + " for " + c.type);
            if (!ReadJsonValue(*value.first, *field->type, info->FieldAddress(*field, *comp), ctx_, p)) return false;
        }
        return true;
    }

    const std::string& dataDir_;
    // Keyed by the path under the data folder and owned by the SceneLoader, so a prefab parsed in
    // one load serves the next.
    std::map<std::string, SceneLoader::CachedFile>& prefabs_;
    LoadContext& ctx_;
    std::size_t objects_ = 0;
    bool recording_ = false;
    std::vector<BuiltObject> built_;
};

}  // namespace

// Stores the id under the current scope: "lamp" in scope "door" becomes "door/lamp". The same id
// may be used again in another scope, but not twice in one.
bool LoadContext::RegisterId(const std::string& id, GameObject* object, const std::string& path) {
    if (!IsSafeId(id)) return Fail(path, "expected an id of letters, digits, '_' or '-', got " + Quoted(id));
    std::string key = scope_.empty() ? id : scope_ + "/" + id;
    if (ids_.count(key) != 0) return Fail(path, "the id \"" + id + "\" is used twice");
    ids_[key] = object;
    return true;
}

GameObject* LoadContext::ResolveId(const std::string& scope, const std::string& id) const {
    // Innermost scope first, then outwards, then the whole scene.
    std::string s = scope;
    // For the id "lamp" in scope "door/#1" this tries "door/#1/lamp", "door/lamp" and "lamp", and
    // the nearest match wins. The id is not split, so "door/lamp" asked for from the scene's own
    // scope finds the object inside that instance.
    for (;;) {
        auto it = ids_.find(s.empty() ? id : s + "/" + id);
        if (it != ids_.end()) return it->second;
        if (s.empty()) break;
        std::size_t slash = s.rfind('/');
        s = slash == std::string::npos ? std::string() : s.substr(0, slash);
    }
    return nullptr;
}

// Call this once every object is built, since a reference may point to an object written later.
// Each one is looked up from the scope it was written in, not the current one. A resolver must not
// defer another reference, because growing the list would invalidate this loop.
bool LoadContext::ResolveReferences() {
    for (Pending& p : pending_) {
        GameObject* target = ResolveId(p.scope, p.id);
        // Set before either failure, so an error from the resolver also names the file that holds
        // the reference.
        file_ = p.file;
        if (target == nullptr) return Fail(p.path, "no object has the id " + Quoted(p.id));
        if (!p.resolver(target, *this)) return false;
    }
    return true;
}

namespace {
// The one table for both directions, name to number and back. Numbers missing here can still be
// used in a scene, but only as numbers.
const std::pair<const char*, int> kLayers[] = {
    {"Default", 0}, {"TransparentFX", 1}, {"IgnoreRaycast", 2}, {"Water", 4},
    {"UI", 5},      {"Player", 8},        {"Level", 9},         {"Tube", 17},
};
}  // namespace

// Matches upper and lower case exactly; -1 means there is no such name.
int LayerFromName(const std::string& name) {
    for (const auto& [n, v] : kLayers) {
        if (name == n) return v;
    }
    return -1;
}

// Empty for a layer without a name, such as 3.
std::string LayerName(int layer) {
    for (const auto& [n, v] : kLayers) {
        if (layer == v) return n;
    }
    return {};
}

// Checks the path's text and then where it leads before opening anything, and passes the content
// on to Load.
bool SceneLoader::LoadFile(const std::string& relativeFile, World& world, LoadError& error) {
    error = {relativeFile, "", ""};
    if (!IsSafeDataPath(relativeFile)) {
        error.message = "is not a path inside the data folder";
        return false;
    }
    if (LeadsOutOf(dataDir_, relativeFile)) {
        error.message = "leads out of the data folder (a link to a file outside it)";
        return false;
    }
    std::string text;
    if (!ReadDataFile(dataDir_ + "/" + relativeFile, text, error.message)) return false;
    // Hashes the bytes as read, so a change in spacing alone gives a new hash. It must come before
    // the text is moved away on the next line, and it is set even if Load then refuses the scene.
    lastFileHash_ = Fnv1a64(text);
    return Load(relativeFile, std::make_shared<const std::string>(std::move(text)), world, error);
}

// Loads from text already in memory; the label is not opened as a file, it only names the text in
// errors. The size limit is the one for files, so text that is accepted here is not too large to
// be read back from disk.
bool SceneLoader::LoadText(const std::string& fileLabel, const std::string& text, World& world, LoadError& error) {
    if (text.size() > kMaxDataFileBytes) {
        error = {fileLabel, "", "is larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MB, the most a data file may hold"};
        return false;
    }
    lastFileHash_ = Fnv1a64(text);
    return Load(fileLabel, std::make_shared<const std::string>(text), world, error);
}

// The common path behind LoadFile and LoadText. It owns the document and the context for the
// length of the load, and returns either a complete scene or a world without the new roots.
bool SceneLoader::Load(const std::string& fileLabel, std::shared_ptr<const std::string> text, World& world, LoadError& error) {
    Json doc;
    JsonTextError parseError;
    if (!ParseJsonText(*text, doc, parseError)) {
        error = {fileLabel, "", "is not valid JSON: " + parseError.message, parseError.line, parseError.column};
        return false;
    }
    LoadContext ctx(world, dataDir_);
    ctx.checkOnly = checkOnly_;
    ctx.SetFile(fileLabel);
    ctx.KeepText(fileLabel, text);
    // Remembered so that a failed load can tell its own roots from those already in the world.
    std::vector<GameObject*> rootsBefore = world.roots();
    bool ok = true;
    // Nothing in the loader throws by design; should a JSON call ever throw,
    // the scene is refused like any other bad data.
    try {
        if (!doc.is_object()) {
            ok = ctx.Fail("", "expected an object with \"objects\", got " + JsonKindName(doc));
        } else {
            for (auto it = doc.begin(); ok && it != doc.end(); ++it) {
                if (it.key() != "name" && it.key() != "objects") ok = ctx.Fail(JsonPath("", it.key()), "unknown field " + Quoted(it.key()));
            }
            const Json* name = Member(doc, "name");
            if (ok && name != nullptr && !name->is_string()) ok = ctx.Fail("/name", "expected a string");
            const Json* objects = Member(doc, "objects");
            if (ok && (objects == nullptr || !objects->is_array())) ok = ctx.Fail("/objects", "expected an array of objects");
            if (ok) {
                SceneBuilder builder(dataDir_, prefabCache_, ctx);
                if (record_ != nullptr) builder.RecordBuilds();
                std::vector<ObjectSource> sources(objects->size());
                // All roots are expanded before any is built, so a fault in the structure is found
                // while the world is still untouched.
                for (std::size_t i = 0; ok && i < objects->size(); ++i) {
                    ok = builder.Expand((*objects)[i], {fileLabel, "/objects/" + std::to_string(i), ""}, 0, sources[i]);
                }
                for (std::size_t i = 0; ok && i < sources.size(); ++i) ok = builder.Build(sources[i], nullptr) != nullptr;
                if (ok) ok = ctx.ResolveReferences();
                // Building and resolving may leave a prefab's file as the current one; a missing
                // manager is a fault of the scene itself.
                ctx.SetFile(fileLabel);
                if (ok) ok = CheckRequiredManagers(world, ctx);
                // Copied only on success, because after a failure the recorded pointers would name
                // destroyed objects.
                if (ok && record_ != nullptr) record_->insert(record_->end(), builder.built().begin(), builder.built().end());
            }
        }
    } catch (const std::exception& e) {
        ok = ctx.Fail("", std::string("could not be read: ") + e.what());
    }
    if (!ok) {
        error = ctx.error();
        // An error without a path concerns the whole text and gets no line. Otherwise the path is
        // looked up in the file the error names, which may be a prefab and not the scene.
        if (!error.path.empty()) {
            if (const std::string* t = ctx.Text(error.file)) {
                TextPlace place = LocateJsonPointer(*t, error.path);
                error.line = place.line;
                error.column = place.column;
            }
        }
        // Refuse the scene whole: drop everything this file made. None of it
        // has been created yet, so nothing observes its removal.
        for (GameObject* r : std::vector<GameObject*>(world.roots())) {
            if (std::find(rootsBefore.begin(), rootsBefore.end(), r) == rootsBefore.end()) world.Destroy(r);
        }
        world.ProcessDestroys();
    }
    return ok;
}

// Runs the full load, references and managers included, into a world of its own that is thrown
// away. Managers that live only in the running game's world are therefore not seen here.
bool SceneLoader::Validate(const std::string& relativeFile, LoadError& error) {
    World scratch;
    scratch.BeginBuild();
    // Set aside for the check, since the record would otherwise gain pointers to objects that
    // vanish with the scratch world.
    std::vector<BuiltObject>* record = std::exchange(record_, nullptr);
    checkOnly_ = true;
    const bool ok = LoadFile(relativeFile, scratch, error);
    checkOnly_ = false;
    record_ = record;
    return ok;
    // The scratch world is torn down without creating anything.
}

// The same check for text in memory, such as a scene being edited. The record and the check-only
// flag are put back afterwards, so the loader can go on to a real load.
bool SceneLoader::ValidateText(const std::string& fileLabel, const std::string& text, LoadError& error) {
    World scratch;
    scratch.BeginBuild();
    std::vector<BuiltObject>* record = std::exchange(record_, nullptr);
    checkOnly_ = true;
    const bool ok = LoadText(fileLabel, text, scratch, error);
    checkOnly_ = false;
    record_ = record;
    return ok;
}

}  // namespace wobble
