// Shader: a named drawing program with its declared properties (name, kind,
// default), draw-order queue and render state. The game registers its
// shaders by name (static initialisers), code finds them with Shader::Find,
// and the GL backend compiles the program from assets/shaders/<program>.glsl.
// Property names map to small integer identifiers once (PropertyToID).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/math/rgba.h"
#include "engine/render/property_sheet.h"

namespace wobble {

// Draw-order queue numbers: below kTransparentQueueStart draws opaque, in
// queue order; from it on, back to front with blending.
namespace render_queue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparentQueueStart = 2501;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
}  // namespace render_queue

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Front, Off };

struct ShaderPropertyDecl {
    std::string name;
    PropertyKind kind = PropertyKind::Float;
    Rgba defaultValue{};                 // a float default lives in r
    std::string defaultTexture = "white";  // only "white" is known today
};

// A part of a shader's program built in only for the materials that use it:
// `define` is set when the material (or its property block) has the texture
// `property`, or, for a number, a value above 0. A software GL runs both sides
// of a branch, so code a material skips behind a uniform still costs every
// pixel it draws; left out of the build, it costs nothing.
struct ShaderSwitch {
    std::string define;    // e.g. "TEXTURED"
    std::string property;  // a declared property of the shader
};

struct ShaderDesc {
    std::string name;     // e.g. "Unlit/Color"
    std::string program;  // file under assets/shaders/, without ".glsl"
    std::vector<ShaderPropertyDecl> properties;
    int renderQueue = render_queue::kGeometry;
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    CullMode cull = CullMode::Back;
    // Draws a second, inverted-hull pass fed by _outlineColor, _outlineThickness, _outlineAlpha.
    bool outlinePass = false;
    // At most kMaxSwitches; each program variant is built when first drawn with.
    std::vector<ShaderSwitch> switches;
    static constexpr std::size_t kMaxSwitches = 4;
};

class Shader {
public:
    // Registers a shader under its name; a second registration of a name
    // replaces the description but keeps the same Shader object.
    static const Shader* Register(ShaderDesc desc);
    // Null when no shader of that name exists.
    static const Shader* Find(const std::string& name);
    static int PropertyToID(const std::string& name);
    static const std::string& PropertyName(int id);

    const std::string& name() const { return desc_.name; }
    const ShaderDesc& desc() const { return desc_; }
    int renderQueue() const { return desc_.renderQueue; }
    bool transparent() const { return desc_.blend != BlendMode::Opaque; }

    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }
    const ShaderPropertyDecl* FindProperty(int id) const;
    // The declared properties' identifiers, in declaration order.
    const std::vector<int>& propertyIds() const { return ids_; }
    // The identifiers of the switches' properties, in the switches' order.
    const std::vector<int>& switchIds() const { return switchIds_; }

private:
    ShaderDesc desc_;
    std::vector<int> ids_;
    std::vector<int> switchIds_;
};

}  // namespace wobble
