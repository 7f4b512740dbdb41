// The built-in resource store: meshes the engine makes in code and hands out by
// path, such as the authoring markers "GizmoMesh/Arrow" ... "GizmoMesh/Question"
// (see gizmo_meshes.h). A resource is built on its first load and kept as long
// as the store; a path the store does not hold loads as null. The engine owns
// one and provides it to the world:
//
//   MeshHandle arrow = world().Get<BuiltinResources>()->LoadMesh("GizmoMesh/Arrow");
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace wobble {

class BuiltinResources {
public:
    BuiltinResources();
    virtual ~BuiltinResources() = default;
    BuiltinResources(const BuiltinResources&) = delete;
    BuiltinResources& operator=(const BuiltinResources&) = delete;

    // The mesh at `path`, built on first ask; null when there is none.
    // Virtual for the tests' spy that counts the asks.
    virtual MeshHandle LoadMesh(const std::string& path);
    bool Has(const std::string& path) const { return factories_.count(path) != 0; }
    std::vector<std::string> Paths() const;

    // Adds or replaces a resource.
    void Register(const std::string& path, std::function<MeshHandle()> build);
    // Takes a resource out of the store (tests of a missing resource); returns
    // what was there so Register can put it back.
    std::function<MeshHandle()> Remove(const std::string& path);

private:
    std::map<std::string, std::function<MeshHandle()>> factories_;
    std::map<std::string, MeshHandle> built_;
};

}  // namespace wobble
