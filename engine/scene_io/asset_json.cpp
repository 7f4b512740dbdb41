// The level forms of asset fields. A mesh is a built-in name or a shape
// description; a material is a file under materials/ or written inline; the
// other assets (textures, pictures) are names their AssetType checks; a
// picture must also be there and decode, since the overlay that names it
// cannot say so (a joystick drawn as nothing).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/data_path.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/texture.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/json_text.h"

namespace wobble {

namespace {

// --- meshes ---

// Each distinct shape description is built once and shared, keyed by its text.
std::map<std::string, MeshHandle>& ShapeCache() {
    // Allocated once and never freed, so no destructor runs for it at exit. Entries are only
    // added, and each holds a handle that keeps its mesh alive.
    static auto* cache = new std::map<std::string, MeshHandle>();
    return *cache;
}

// Reads an optional number or whole number from a shape description.
bool ShapeFloat(const Json& j, const char* key, float& v, float lo, float hi, LoadContext& ctx, const std::string& path) {
    // A missing field is not an error: v keeps the default the caller put there. Both ends of the
    // range are allowed.
    if (!j.contains(key)) return true;
    if (!ReadField(j[key], v, ctx, path + "/" + key)) return false;
    if (v < lo || v > hi) {
        return ctx.Fail(path + "/" + key, "expected a value from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return true;
}

bool ShapeInt(const Json& j, const char* key, int& v, int lo, int hi, LoadContext& ctx, const std::string& path) {
    if (!j.contains(key)) return true;
    if (!ReadField(j[key], v, ctx, path + "/" + key)) return false;
    if (v < lo || v > hi) {
        return ctx.Fail(path + "/" + key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return true;
}

// Vertices a shape builds (mesh_builder's counts, at most a few more), so a
// description that would fill the memory is refused before it is built.
constexpr long kMaxShapeVertices = 70000;
// Counted over all shapes of one load through ctx.shapeVerticesBuilt. Four shapes of 70000 fit at
// 280000, and a fifth would be refused although it passes the limit for a single shape.
constexpr long kMaxShapeVerticesPerLoad = 300000;

// Round shapes need one more column than segments, so 24 segments give 25 columns and a sphere
// with 16 stacks counts 25 * 17 = 425. The minimum of 3 must match the one BuildShape applies. A
// Quad without the segments field is a single cell of 4 vertices, whatever default the caller
// holds. The last return covers Box and Wedge, and also unknown names, which BuildShape refuses
// later.
long ShapeVertices(const std::string& shape, int segments, int sides, int stacks, bool segmentsGiven) {
    const long s = std::max(segments, 3) + 1;
    if (shape == "Quad") return segmentsGiven ? (segments + 1L) * (segments + 1L) : 4;
    if (shape == "RoundedBox") return 24L * (segments + 1) * (segments + 1);
    if (shape == "Sphere") return s * (stacks + 1);
    if (shape == "Capsule") return s * (stacks + 3);
    if (shape == "Torus") return s * (sides + 1);
    if (shape == "Cylinder" || shape == "Cone") return 6 * s + 4;
    return 24;
}

// Checks the description field by field, counts its vertices, then builds it. A null result means
// the error has already been reported to ctx, so callers just pass the failure on.
MeshHandle BuildShape(const Json& j, LoadContext& ctx, const std::string& path) {
    static const char* kKeys[] = {"shape", "size", "radius", "height", "tube", "segments", "sides", "stacks"};
    // A misspelled field is refused instead of quietly leaving a default in place. A known field
    // that the shape does not use, such as tube on a Sphere, is still range-checked but has no
    // effect.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\" in a mesh shape");
            return nullptr;
        }
    }
    if (!j.contains("shape") || !j["shape"].is_string()) {
        ctx.Fail(path + "/shape", "expected a shape name");
        return nullptr;
    }
    std::string shape = j["shape"].get<std::string>();
    Vec3 size{1, 1, 1};
    if (j.contains("size")) {
        if (!ReadField(j["size"], size, ctx, path + "/size")) return nullptr;
        if (size.x <= 0 || size.y <= 0 || size.z <= 0 || size.x > 1e4f || size.y > 1e4f || size.z > 1e4f) {
            ctx.Fail(path + "/size", "expected sizes above 0 and at most 10000");
            return nullptr;
        }
    }
    // The defaults depend on the shape and must be set before the fields are read, since a field
    // that is absent leaves its variable alone.
    float radius = 0.5f, height = shape == "Cone" ? 1.0f : 2.0f, tube = 0.15f;
    int segments = 24, sides = 12, stacks = 16;
    if (shape == "Torus") segments = 32;
    if (shape == "RoundedBox") {
        radius = 0.1f;
        segments = 3;
    }
    if (!ShapeFloat(j, "radius", radius, 0.0f, 1e4f, ctx, path) || !ShapeFloat(j, "height", height, 0.0f, 1e4f, ctx, path) ||
        !ShapeFloat(j, "tube", tube, 0.0f, 1e4f, ctx, path) || !ShapeInt(j, "segments", segments, 1, 256, ctx, path) ||
        !ShapeInt(j, "sides", sides, 3, 256, ctx, path) || !ShapeInt(j, "stacks", stacks, 2, 256, ctx, path)) {
        return nullptr;
    }
    const long vertices = ShapeVertices(shape, segments, sides, stacks, j.contains("segments"));
    // With counts held to 256, only RoundedBox can pass this limit: 53 segments give 24 * 54 * 54
    // = 69984 vertices, and 54 give 72600. A Quad or Sphere at the maximum stays at 257 * 257 =
    // 66049.
    if (vertices > kMaxShapeVertices) {
        const char* key = j.contains("segments") ? "segments" : j.contains("stacks") ? "stacks" : "sides";
        ctx.Fail(path + "/" + key, "this " + shape + " would build " + std::to_string(vertices) + " vertices; a shape may have at most " +
                                       std::to_string(kMaxShapeVertices));
        return nullptr;
    }
    // Added before anything is built, so the shape that crosses the total costs no memory. In a
    // load that is not only a check, ReadMesh answers a repeated description from its cache and it
    // is not counted again.
    ctx.shapeVerticesBuilt += vertices;
    if (ctx.shapeVerticesBuilt > kMaxShapeVerticesPerLoad) {
        ctx.Fail(path, "the scene's mesh shapes would build more than " + std::to_string(kMaxShapeVerticesPerLoad) +
                           " vertices in all");
        return nullptr;
    }
    if (ctx.checkOnly) {
        // A file that is only checked is never drawn: the shape is checked and
        // counted above, and stands for itself without its vertices.
        const std::vector<std::string>& names = BuiltinMeshNames();
        // A name not in the list falls through to the comparisons below, and one that matches none
        // of them gets the error at the end.
        if (std::find(names.begin(), names.end(), shape) != names.end()) {
            // One empty mesh stands for every checked shape. ReadMesh returns it without setting a
            // name, so it must stay unmodified.
            static const MeshHandle checked = std::make_shared<Mesh>();
            return checked;
        }
    } else if (shape == "Box") {
        return mesh_builder::Box(size);
    }
    if (shape == "RoundedBox") {
        // A corner cannot be wider than half the shortest side: for a size of 1 by 0.1 by 1 the
        // default radius of 0.1 is cut to 0.05.
        float maxR = std::fmin(size.x, std::fmin(size.y, size.z)) * 0.5f;
        return mesh_builder::RoundedBox(size, std::fmin(radius, maxR), segments);
    }
    if (shape == "Wedge") return mesh_builder::Wedge(size);
    // Only x and y are used, though z must still pass the size check above.
    if (shape == "Quad") return mesh_builder::Quad({size.x, size.y}, j.contains("segments") ? segments : 1);
    // The field accepts 1 segment because flat and boxed shapes can use it; a closed ring needs at
    // least 3, so smaller values are raised here without an error.
    if (shape == "Sphere") return mesh_builder::Sphere(radius, std::max(segments, 3), stacks);
    // The height includes both round ends, so it is raised to at least twice the radius: radius 1
    // with height 1 becomes height 2. An odd stack count goes up by one, as from 15 to 16.
    if (shape == "Capsule") return mesh_builder::Capsule(radius, std::fmax(height, radius * 2.0f), std::max(segments, 3), stacks + stacks % 2);
    if (shape == "Cylinder") return mesh_builder::Cylinder(radius, height, std::max(segments, 3));
    if (shape == "Cone") return mesh_builder::Cone(radius, height, std::max(segments, 3));
    if (shape == "Torus") return mesh_builder::Torus(radius, tube, std::max(segments, 3), sides);
    std::string all;
    for (const std::string& n : BuiltinMeshNames()) all += (all.empty() ? "" : ", ") + n;
    ctx.Fail(path + "/shape", "expected one of " + all + ", got " + Quoted(shape));
    return nullptr;
}

// An asset by name; names longer than any data path are refused here, so the
// asset's own message never has to quote one.
bool SetByName(const Json& j, const AssetType& type, void* value, LoadContext& ctx, const std::string& path) {
    // The caller must have made sure that j is a string, because get_ref throws for another kind.
    const std::string& name = j.get_ref<const std::string&>();
    if (name.empty() || name.size() > 200) {
        return ctx.Fail(path, std::string("expected ") + type.label + ", got " + (name.empty() ? "an empty name" : JsonKindName(j)));
    }
    std::string why;
    if (!type.setByName(value, name, why)) return ctx.Fail(path, why);
    // Preparation comes after the name is accepted, and is skipped for a file that is only being
    // checked.
    if (type.prepare != nullptr && !ctx.checkOnly) type.prepare(value);
    return true;
}

bool ReadMesh(const Json& j, const AssetType& type, MeshHandle& out, LoadContext& ctx, const std::string& path) {
    // Cleared first, so null in the file means no mesh and a refused shape does not leave the
    // earlier one in place.
    out.reset();
    if (j.is_null()) return true;
    if (j.is_string()) return SetByName(j, type, &out, ctx, path);
    if (!j.is_object()) return ctx.Fail(path, "expected a mesh name, a shape {\"shape\": ...} or null, got " + JsonKindName(j));
    // A file that is only checked keeps no shape: no key to make and look up.
    if (ctx.checkOnly) {
        out = BuildShape(j, ctx, path);
        return out != nullptr;
    }
    auto& cache = ShapeCache();
    // The key is the re-written JSON, so spacing in the level file makes no difference.
    // Descriptions are compared as text, not by meaning: a Sphere and a Sphere with its default
    // radius of 0.5 spelled out become two entries.
    std::string key = j.dump();
    auto it = cache.find(key);
    if (it != cache.end()) {
        out = it->second;
        return true;
    }
    MeshHandle m = BuildShape(j, ctx, path);
    // A failure is not cached, so the same bad description reports its error at each place it is
    // used.
    if (!m) return false;
    m->name = j["shape"].get<std::string>();
    cache.emplace(key, m);
    out = m;
    return true;
}

// The reverse of ReadMesh. A shape is found by the identity of its handle, not by its content, and
// written back as the description it was built from. A mesh outside the cache is written by name.
// The search walks the whole cache, so its cost grows with the number of distinct shapes.
Json WriteMesh(const MeshHandle& m) {
    if (!m) return nullptr;
    for (const auto& [key, shape] : ShapeCache()) {
        if (shape == m) return Json::parse(key);
    }
    return m->name;
}

// --- materials ---

constexpr const char* kInlinePrefix = "inline:";

// Fills a material from its description.
bool Describe(Material& m, const Json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected a material {\"shader\": ..., \"properties\": {...}}, got " + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "shader" && it.key() != "renderQueue" && it.key() != "properties" && it.key() != "name") {
            return ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"; expected shader, renderQueue, properties or name");
        }
    }
    if (!j.contains("shader") || !j["shader"].is_string()) return ctx.Fail(path + "/shader", "expected a shader name");
    const Shader* shader = Shader::Find(j["shader"].get<std::string>());
    if (shader == nullptr) return ctx.Fail(path + "/shader", "no shader is named " + Quoted(j["shader"].get<std::string>()));
    m.SetShader(shader);
    if (j.contains("name")) {
        if (!ReadField(j["name"], m.name, ctx, path + "/name")) return false;
    }
    if (j.contains("renderQueue")) {
        int q = 0;
        if (!ReadField(j["renderQueue"], q, ctx, path + "/renderQueue")) return false;
        if (q < 0 || q > 5000) return ctx.Fail(path + "/renderQueue", "expected a queue from 0 to 5000");
        m.SetRenderQueue(q);
    }
    if (j.contains("properties")) {
        const Json& props = j["properties"];
        if (!props.is_object()) return ctx.Fail(path + "/properties", "expected an object of property values");
        for (auto it = props.begin(); it != props.end(); ++it) {
            std::string p = JsonPath(path + "/properties", it.key());
            // Looked up by name first: an unknown name from a file must not
            // add to the program-wide table of property identifiers.
            const auto& declared = shader->desc().properties;
            bool known = std::any_of(declared.begin(), declared.end(), [&](const ShaderPropertyDecl& d) { return d.name == it.key(); });
            if (!known) return ctx.Fail(p, "the shader \"" + shader->name() + "\" has no property " + Quoted(it.key()));
            int id = Shader::PropertyToID(it.key());
            // The name was found among this shader's declarations just above, so the result is
            // used without a null test.
            const ShaderPropertyDecl* decl = shader->FindProperty(id);
            switch (decl->kind) {
                case PropertyKind::Float: {
                    float v = 0;
                    if (!ReadField(it.value(), v, ctx, p)) return false;
                    m.SetFloat(id, v);
                    break;
                }
                case PropertyKind::Color: {
                    Rgba c;
                    if (!ReadField(it.value(), c, ctx, p)) return false;
                    m.SetColor(id, c);
                    break;
                }
                case PropertyKind::Vector: {
                    // A vector is read in the same form as a colour, into the same type, and
                    // differs only in the setter that stores it.
                    Rgba c;
                    if (!ReadField(it.value(), c, ctx, p)) return false;
                    m.SetVector(id, c);
                    break;
                }
                case PropertyKind::Texture: {
                    const Texture* t = nullptr;
                    if (!ReadField(it.value(), t, ctx, p)) return false;
                    m.SetTexture(id, t);
                    break;
                }
            }
        }
    }
    return true;
}

// The shared material kept under key, described on first use.
Material* LoadDescribed(const std::string& key, const Json& description, LoadContext& ctx, const std::string& path) {
    if (Material* m = Material::FindShared(key)) return m;
    Material* m = Material::Create(nullptr);
    if (!Describe(*m, description, ctx, path)) {
        Material::Destroy(m);
        return nullptr;
    }
    Material::Share(m, key);
    return m;
}

bool ReadMaterial(const Json& j, Ref<Material>& out, LoadContext& ctx, const std::string& path) {
    out.reset();
    if (j.is_null()) return true;
    if (j.is_object()) {
        // The description itself is the key, so two objects with the same inline text get the same
        // Material, and a change made through one shows on the other.
        Material* m = LoadDescribed(kInlinePrefix + j.dump(), j, ctx, path);
        if (m == nullptr) return false;
        if (m->name.empty()) m->name = "inline material";
        out = Ref<Material>(m);
        return true;
    }
    if (!j.is_string()) return ctx.Fail(path, "expected a material name, an inline material or null, got " + JsonKindName(j));
    std::string name = j.get<std::string>();
    std::string file = "materials/" + name + ".json";
    // The name comes from the level file, so the path made from it is checked before it is used to
    // look up or open anything.
    if (!IsSafeDataPath(file)) return ctx.Fail(path, "expected a material name under materials/, got " + Quoted(name));
    std::string key = ctx.dataDir() + "/" + file;
    // A material already shared under this path is returned without touching the disk, so its file
    // is read again only once it is no longer shared under that key.
    if (Material* m = Material::FindShared(key)) {
        out = Ref<Material>(m);
        return true;
    }
    if (LeadsOutOf(ctx.dataDir(), file)) {
        return ctx.Fail(path, "material \"" + name + "\": " + file + " leads out of the data folder (a link to a file outside it)");
    }
    std::string text, why;
    if (!ReadDataFile(key, text, why)) {
        // Depends on the exact words ReadDataFile uses. If they change there, a missing material
        // still fails, but with the general message below.
        if (why == "cannot be opened") return ctx.Fail(path, "no material \"" + name + "\" (" + file + " cannot be opened)");
        return ctx.Fail(path, "material \"" + name + "\": " + file + " " + why);
    }
    Json doc;
    JsonTextError e;
    if (!ParseJsonText(text, doc, e)) return ctx.Fail(path, file + " is not valid JSON: " + e.ToString());
    // Errors inside the material file name that file, and find their line in it.
    ctx.KeepText(file, std::make_shared<const std::string>(std::move(text)));
    // The context names the material file only while its description is read. The level's name is
    // put back before the result is tested, so a failure also leaves the context right for the
    // caller. The empty path makes error positions start at the root of the material file.
    std::string saveFile = ctx.file();
    ctx.SetFile(file);
    Material* m = LoadDescribed(key, doc, ctx, "");
    ctx.SetFile(saveFile);
    if (m == nullptr) return false;
    if (m->name.empty()) m->name = name;
    out = Ref<Material>(m);
    return true;
}

// The reverse of ReadMaterial, working from the key the material is shared under: an inline key
// holds its own description, a file key holds the path, and anything else is written by its name.
Json WriteMaterial(const Material* m) {
    if (m == nullptr) return nullptr;
    std::string key = Material::SharedKey(m);
    if (key.rfind(kInlinePrefix, 0) == 0) return Json::parse(key.substr(std::char_traits<char>::length(kInlinePrefix)));
    // A file's material is written as the file's name.
    std::size_t at = key.rfind("/materials/");
    // The 11 characters of "/materials/" and the 5 of ".json" are cut away, and the length test
    // makes sure a name is left between them. For "data/materials/ui/red.json", at is 4 and the 6
    // characters from position 15 give "ui/red". The last match is taken, so a data folder that
    // lies under another materials folder still works.
    if (at != std::string::npos && key.size() > at + 16) return key.substr(at + 11, key.size() - at - 11 - 5);
    return m->name;
}

}  // namespace

// Meshes and materials have level forms of their own and are recognised by field type first;
// whatever remains is handled as a name.
bool ReadAssetJson(const Json& j, const AssetType& type, void* value, LoadContext& ctx, const std::string& path) {
    if (MeshHandle* mesh = FieldAs<MeshHandle>(type, value)) return ReadMesh(j, type, *mesh, ctx, path);
    if (Ref<Material>* material = FieldAs<Ref<Material>>(type, value)) return ReadMaterial(j, *material, ctx, path);
    std::string why;
    // Null is passed on as an empty name, which leaves it to the asset type to accept or refuse
    // having no asset.
    if (j.is_null()) return type.setByName(value, "", why) || ctx.Fail(path, why);
    if (!j.is_string()) return ctx.Fail(path, std::string("expected ") + type.label + ", got " + JsonKindName(j));
    if (!SetByName(j, type, value, ctx, path)) return false;
    if (std::strcmp(type.assetKind, "picture") == 0) {
        const std::string& name = j.get_ref<const std::string&>();
        // Runs for a file that is only checked as well, unlike the preparation in SetByName, so a
        // missing or broken picture is found by the check.
        if (!Texture::Probe(name, why)) return ctx.Fail(path, "picture \"" + name + "\": " + why);
    }
    return true;
}

// The counterpart of ReadAssetJson, with the types tested in the same order. An empty name becomes
// null, which the reader turns back into an empty name.
Json WriteAssetJson(const AssetType& type, const void* value) {
    if (const MeshHandle* mesh = FieldAs<MeshHandle>(type, value)) return WriteMesh(*mesh);
    if (const Ref<Material>* material = FieldAs<Ref<Material>>(type, value)) return WriteMaterial(material->get());
    std::string name = type.name(value);
    if (name.empty()) return nullptr;
    return name;
}

}  // namespace wobble
