// The game's toon shader in its two variants. Both share one program
// (assets/shaders/toon.glsl) and one property list; the transparent one blends
// and writes no depth. Besides its own properties the program reads the
// level's ambiance globals (sky, horizon, shadow colour, fog).
#include "engine/render/shader.h"

namespace wobble {

namespace {

std::vector<ShaderPropertyDecl> ToonProperties() {
    return {
        {"_tint", PropertyKind::Color, {1, 1, 1, 1}},
        {"_tex", PropertyKind::Texture, {}},
        {"_alphaOverride", PropertyKind::Color, {1, 1, 1, 0}},
        {"_exposure", PropertyKind::Float, {1, 0, 0, 0}},
        {"_alpha", PropertyKind::Float, {1, 0, 0, 0}},
        {"_pulse", PropertyKind::Float, {0, 0, 0, 0}},
        {"_pulseColor", PropertyKind::Color, {1, 1, 1, 1}},
        {"_outlineColor", PropertyKind::Color, {0, 0, 0, 1}},
        {"_outlineThickness", PropertyKind::Float, {0, 0, 0, 0}},
        {"_outlineAlpha", PropertyKind::Float, {1, 0, 0, 0}},
        // Look settings of this game's materials (not written by code).
        {"_rim", PropertyKind::Float, {0.25f, 0, 0, 0}},
        {"_gloss", PropertyKind::Float, {0.0f, 0, 0, 0}},
        {"_texScale", PropertyKind::Float, {1, 0, 0, 0}},
        {"_worldUV", PropertyKind::Float, {0, 0, 0, 0}},
        {"_softness", PropertyKind::Float, {0, 0, 0, 0}},
        {"_sideColor", PropertyKind::Color, {1, 1, 1, 1}},
    };
}

const bool kRegistered = [] {
    ShaderDesc opaque;
    opaque.name = "Shader Graphs/Toon-v5";
    opaque.program = "toon";
    opaque.properties = ToonProperties();
    opaque.renderQueue = render_queue::kGeometry;
    opaque.outlinePass = true;
    // Most materials have no texture and no gloss: their pixels skip both.
    opaque.switches = {{"TEXTURED", "_tex"}, {"GLOSS", "_gloss"}};
    Shader::Register(opaque);

    ShaderDesc transparent = opaque;
    transparent.name = "Shader Graphs/Toon-v5-Transparent";
    transparent.blend = BlendMode::Alpha;
    transparent.zWrite = false;
    transparent.renderQueue = render_queue::kTransparent;
    Shader::Register(transparent);
    return true;
}();

}  // namespace

}  // namespace wobble
