/*
 * Keeps one map of build functions and one of finished meshes, both keyed by path, so a mesh is
 * made on its first load and the same handle is returned afterwards.
 */
#include "engine/render/builtin_resources.h"

#include "engine/render/gizmo_meshes.h"

namespace wobble {

BuiltinResources::BuiltinResources() {
    for (const std::string& name : GizmoMeshNames()) {
        factories_["GizmoMesh/" + name] = [name] { return BuildGizmoMesh(name); };
    }
}

MeshHandle BuiltinResources::LoadMesh(const std::string& path) {
    auto built = built_.find(path);
    if (built != built_.end()) return built->second;
    auto f = factories_.find(path);
    if (f == factories_.end()) return nullptr;
    MeshHandle mesh = f->second();
    // A null result is stored too, so a factory that yields nothing is not run again on the next
    // load.
    built_[path] = mesh;
    return mesh;
}

std::vector<std::string> BuiltinResources::Paths() const {
    std::vector<std::string> out;
    for (const auto& [path, f] : factories_) out.push_back(path);
    return out;
}

void BuiltinResources::Register(const std::string& path, std::function<MeshHandle()> build) {
    // Drops the mesh the previous factory built; otherwise LoadMesh would find it first and never
    // call the new one.
    built_.erase(path);
    factories_[path] = std::move(build);
}

std::function<MeshHandle()> BuiltinResources::Remove(const std::string& path) {
    std::function<MeshHandle()> old;
    auto f = factories_.find(path);
    if (f != factories_.end()) {
        old = std::move(f->second);
        factories_.erase(f);
    }
    built_.erase(path);
    return old;
}

}  // namespace wobble
