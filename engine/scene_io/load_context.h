// State shared while one scene (or prefab) is read: the file and JSON path for
// error messages, object ids in nested scopes, and references waiting to be
// resolved once every object exists.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wobble {

class World;
class GameObject;

struct LoadError {
    std::string file;
    std::string path;  // JSON pointer into the file, e.g. /objects/2/components/0/health
    std::string message;
    int line = 0;  // where in the file, when known (1-based)
    int column = 0;
    std::string ToString() const {
        std::string s = file + ": " + (path.empty() ? std::string() : path + ": ") + message;
        if (line > 0) s += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
        return s;
    }
};

class LoadContext {
public:
    LoadContext(World& world, std::string dataDir) : world_(world), dataDir_(std::move(dataDir)) {}

    World& world() { return world_; }
    const std::string& dataDir() const { return dataDir_; }

    // Records the first error; later ones are dropped (the scene is refused anyway).
    bool Fail(const std::string& path, const std::string& message) {
        if (!failed_) {
            failed_ = true;
            error_ = {file_, path, message};
        }
        return false;
    }
    bool failed() const { return failed_; }
    const LoadError& error() const { return error_; }

    const std::string& file() const { return file_; }
    void SetFile(std::string f) { file_ = std::move(f); }

    // The texts read during this load, by file, so an error can be placed on its line.
    void KeepText(const std::string& file, std::shared_ptr<const std::string> text) { texts_[file] = std::move(text); }
    const std::string* Text(const std::string& file) const {
        auto it = texts_.find(file);
        return it != texts_.end() ? it->second.get() : nullptr;
    }

    // Id scopes: ids inside a prefab instance live under the instance's scope.
    const std::string& scope() const { return scope_; }
    void SetScope(std::string s) { scope_ = std::move(s); }
    bool RegisterId(const std::string& id, GameObject* object, const std::string& path);
    GameObject* ResolveId(const std::string& scope, const std::string& id) const;

    // A reference field: resolved after the whole tree is built.
    using Resolver = std::function<bool(GameObject* target, LoadContext& ctx)>;
    void DeferReference(const std::string& id, const std::string& path, Resolver resolver) {
        pending_.push_back({id, scope_, path, file_, std::move(resolver)});
    }
    bool ResolveReferences();

    int NextAnonymousScope() { return ++anonymous_; }

    // Vertices of the meshes built from shape descriptions during this load.
    long shapeVerticesBuilt = 0;
    // The file is only checked (SceneLoader::Validate), never played: named
    // assets are looked up but not readied, mesh shapes are checked and
    // counted but not built.
    bool checkOnly = false;

private:
    struct Pending {
        std::string id;
        std::string scope;
        std::string path;
        std::string file;
        Resolver resolver;
    };
    World& world_;
    std::string dataDir_;
    std::string file_;
    std::string scope_;
    bool failed_ = false;
    LoadError error_;
    std::map<std::string, GameObject*> ids_;
    std::map<std::string, std::shared_ptr<const std::string>> texts_;
    std::vector<Pending> pending_;
    int anonymous_ = 0;
};

}  // namespace wobble
