// The engine's own shaders: plain unlit colour, opaque and blended. The game
// registers its own (the toon shader) the same way.
#include "engine/render/shader.h"

namespace wobble {

namespace {

const bool kRegistered = [] {
    ShaderDesc unlit;
    unlit.name = "Unlit/Color";
    unlit.program = "unlit";
    unlit.properties = {{"_Color", PropertyKind::Color, {1, 1, 1, 1}}, {"_MainTex", PropertyKind::Texture, {}}};
    Shader::Register(unlit);

    ShaderDesc blended = unlit;
    blended.name = "Unlit/Transparent";
    blended.blend = BlendMode::Alpha;
    blended.zWrite = false;
    blended.renderQueue = render_queue::kTransparent;
    Shader::Register(blended);
    return true;
}();

}  // namespace

}  // namespace wobble
