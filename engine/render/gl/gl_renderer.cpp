#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/platform/platform.h"
#include "engine/core/asset_paths.h"
#include "engine/render/debug_draw.h"
#include "engine/render/font.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_debug_pass.h"
#include "engine/render/gl/gl_driver_info.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_scene.h"
#include "engine/render/shader_globals.h"
#include "engine/render/texture.h"

namespace wobble {

namespace {

// A vertex array over one vertex and one index buffer that are refilled every
// frame; `sizes` gives the float count of attributes 0..3, packed in order.
void MakeStreamingVao(GLuint& vao, GLuint& vbo, GLuint& ibo, const int (&sizes)[4]) {
    // Both buffers are created without storage; the caller fills them. The vertex array remembers
    // the index buffer bound while it is bound, so that binding has to follow glBindVertexArray.
    // All three stay bound on return.
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    int total = 0;
    for (int n : sizes) total += n;
    const GLsizei stride = static_cast<GLsizei>(total * static_cast<int>(sizeof(float)));
    // Each attribute starts where the one before it ends. The overlay's sizes 2, 2, 4, 2 make 10
    // floats, so the stride is 40 bytes and the offsets are 0, 8, 16 and 32.
    std::size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(sizes[i]) * sizeof(float);
    }
}

// Uploads an RGBA8 picture with its whole mip chain, made here rather than
// by glGenerateMipmap: the software driver builds shader programs for that
// on the first use of every format, which a launch pays for. Each level is
// the average of 2 x 2 texels of the one above, in linear light for sRGB
// colours (as the driver would), alpha and non-colour data as they are.
void UploadWithMips(GLenum internalFormat, int width, int height, const std::uint8_t* rgba, bool srgb) {
    // Built on the first call and kept, so the pow calls are paid for once. The way back has 4096
    // steps because near black one step moves the byte by 12.92 * 255 / 4095, about 0.8; being
    // under one, it skips no dark value.
    static const auto tables = [] {
        struct Tables {
            float toLinear[256];
            std::uint8_t toSrgb[4096];
        } t{};
        for (int i = 0; i < 256; ++i) {
            float c = static_cast<float>(i) / 255.0f;
            t.toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        for (int i = 0; i < 4096; ++i) {
            float l = static_cast<float>(i) / 4095.0f;
            float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            t.toSrgb[i] = static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f));
        }
        return t;
    }();
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The chain is computed from a copy, so the caller's pixels stay untouched. rgba must hold
    // width * height * 4 bytes.
    std::vector<std::uint8_t> above(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::vector<std::uint8_t> level;
    int w = width, h = height;
    // Halves until both sides are 1, with each side held at 1 once it gets there: 8 x 2 gives 4 x
    // 1, 2 x 1 and 1 x 1. A mipmapped filter needs the chain complete down to 1 x 1, or the
    // texture does not sample properly.
    for (GLint mip = 1; w > 1 || h > 1; ++mip) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
        for (int y = 0; y < nh; ++y) {
            for (int x = 0; x < nw; ++x) {
                // The clamps matter when a side is already 1: the same row or column is then read
                // twice and the average still has four terms. An odd side loses its last texel, so
                // a width of 5 gives 2 texels, made from columns 0 to 3.
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                const std::uint8_t* src[4] = {&above[(static_cast<std::size_t>(y0) * w + x0) * 4], &above[(static_cast<std::size_t>(y0) * w + x1) * 4],
                                              &above[(static_cast<std::size_t>(y1) * w + x0) * 4], &above[(static_cast<std::size_t>(y1) * w + x1) * 4]};
                std::uint8_t* dst = &level[(static_cast<std::size_t>(y) * nw + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    if (srgb && c < 3) {
                        // Averages light rather than encoded bytes: two black and two white texels
                        // give linear 0.5, which encodes to about 188, where averaging the bytes
                        // would give 128 and darken distant surfaces.
                        float l = 0.25f * (tables.toLinear[src[0][c]] + tables.toLinear[src[1][c]] + tables.toLinear[src[2][c]] +
                                           tables.toLinear[src[3][c]]);
                        dst[c] = tables.toSrgb[static_cast<int>(std::lround(l * 4095.0f))];
                    } else {
                        // The + 2 rounds to nearest instead of down: 0, 0, 0 and 2 give 1.
                        dst[c] = static_cast<std::uint8_t>((src[0][c] + src[1][c] + src[2][c] + src[3][c] + 2) / 4);
                    }
                }
            }
        }
        glTexImage2D(GL_TEXTURE_2D, mip, static_cast<GLint>(internalFormat), nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        // This level becomes the source of the next one; swapping reuses both allocations instead
        // of copying.
        above.swap(level);
        w = nw;
        h = nh;
    }
}

}  // namespace

namespace {

// Where the light comes from: above, a little left and in front of the side-on view.
const Vec3 kLightDir = Vec3{-0.45f, 0.78f, -0.55f}.Normalized();

// A streak particle's width for its length.
constexpr float kStreakWidth = 0.2f;

// Frames a GPU copy may go unused before it is freed.
constexpr std::uint64_t kEvictAfterFrames = 240;

Rgba Linear(const Rgba& c) { return c.ToLinear(); }

// Whether a box in the world, grown by `margin` on every side, may reach the
// view of `viewProj`: false only when all its corners lie beyond one of the
// six planes of the view's clip volume.
bool BoxInView(const Mat4& viewProj, Vec3 lo, Vec3 hi, float margin) {
    lo = lo - Vec3{margin, margin, margin};
    hi = hi + Vec3{margin, margin, margin};
    int outside[6] = {0, 0, 0, 0, 0, 0};
    const float* m = viewProj.Data();
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        outside[0] += x < -w;
        outside[1] += x > w;
        outside[2] += y < -w;
        outside[3] += y > w;
        outside[4] += z < -w;
        outside[5] += z > w;
    }
    for (int n : outside) {
        if (n == 8) return false;
    }
    return true;
}

// The GL copy of one Mesh, kept under the mesh's uid. version is the Mesh version last uploaded,
// the capacities are the element counts the buffers were sized for, and lastUsed is the frame
// number that Evict compares.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint32_t version = 0;
    GLsizei indexCount = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    std::uint64_t lastUsed = 0;
};

// The GL copy of one Texture, kept under its uid. An id of 0 means it has not been created yet,
// and a version that differs from the Texture's calls for a new upload.
struct GpuTexture {
    GLuint id = 0;
    std::uint32_t version = 0;
    std::uint64_t lastUsed = 0;
};

// The values last given to one linked program's uniforms, by location, so a
// draw sends only what changed: every GL call is work for the driver, and on
// the web a call out into the browser. Also which material it was last set
// up for in this frame (materials do not change while a frame is drawn).
struct UniformCache {
    std::vector<std::array<float, 16>> values;
    std::vector<std::uint8_t> known;
    const void* material = nullptr;
    const void* block = nullptr;
    const void* program = nullptr;
    std::uint64_t frame = 0;

    // True when `v` (n floats) is what the location already holds; else
    // remembers it and answers false.
    bool Same(GLint location, const float* v, int n) {
        const auto at = static_cast<std::size_t>(location);
        if (at >= values.size()) {
            values.resize(at + 1);
            known.resize(at + 1, 0);
        }
        const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(float);
        if (known[at] != 0 && std::memcmp(values[at].data(), v, bytes) == 0) return true;
        std::memcpy(values[at].data(), v, bytes);
        known[at] = 1;
        return false;
    }
};

// A compiled program and where its uniforms are.
struct Program {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, cameraPos = -1, lightDir = -1, invViewProj = -1, bias = -1;
    GLint screenSize = -1, tex = -1, distanceRange = -1;
    struct Slot {
        int property = -1;  // shader property identifier
        GLint location = -1;
        GLenum type = 0;
        int unit = -1;      // samplers: texture unit
        bool global = false;  // not declared by the shader: read from the globals
        // Position in the shader's propertyIds(), which SetMaterial also uses to index
        // desc().properties, so those two lists must run in the same order. It is -1 for a global.
        int declIndex = -1;
    };
    std::vector<Slot> slots;
    UniformCache* cache = nullptr;  // shared by every Program over the same linked program
};

// What the GL state is known to be, so a run of draws changes only what
// differs from one to the next. Forgotten at the start of every frame and
// after passes that set state behind its back.
struct StateCache {
    enum class Blend : signed char { Unknown, Off, Alpha, Additive, Premultiplied };
    static constexpr int kUnits = 8;
    signed char depthTest = -1, cull = -1, depthMask = -1;
    GLenum depthFunc = 0, cullFace = 0;
    Blend blend = Blend::Unknown;
    GLuint vao = 0;
    bool vaoKnown = false;
    GLenum activeUnit = 0;  // 0: unknown
    GLuint textures[kUnits] = {};
    bool textureKnown[kUnits] = {};

    void Forget() { *this = StateCache{}; }
    static void Switch(GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); }
    void DepthTest(bool on) {
        if (depthTest != static_cast<signed char>(on)) Switch(GL_DEPTH_TEST, on), depthTest = static_cast<signed char>(on);
    }
    void DepthMask(bool on) {
        if (depthMask != static_cast<signed char>(on)) glDepthMask(on ? GL_TRUE : GL_FALSE), depthMask = static_cast<signed char>(on);
    }
    void DepthFunc(GLenum f) {
        if (depthFunc != f) glDepthFunc(f), depthFunc = f;
    }
    // Culling off, or on for the given faces.
    void Cull(bool on, GLenum faces = GL_BACK) {
        if (cull != static_cast<signed char>(on)) Switch(GL_CULL_FACE, on), cull = static_cast<signed char>(on);
        if (on && cullFace != faces) glCullFace(faces), cullFace = faces;
    }
    void SetBlend(Blend b) {
        if (blend == b) return;
        const bool wasOn = blend != Blend::Off && blend != Blend::Unknown;
        if (b == Blend::Off) {
            glDisable(GL_BLEND);
        } else {
            if (!wasOn) glEnable(GL_BLEND);
            switch (b) {
                case Blend::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
                case Blend::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
                case Blend::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
                default: break;
            }
        }
        blend = b;
    }
    void BindVao(GLuint v) {
        if (!vaoKnown || vao != v) glBindVertexArray(v), vao = v, vaoKnown = true;
    }
    void ActiveUnit(int unit) {
        const GLenum u = GL_TEXTURE0 + static_cast<GLenum>(unit);
        if (activeUnit != u) glActiveTexture(u), activeUnit = u;
    }
    void BindTexture(int unit, GLuint id) {
        if (unit < kUnits && textureKnown[unit] && textures[unit] == id) return;
        ActiveUnit(unit);
        glBindTexture(GL_TEXTURE_2D, id);
        if (unit < kUnits) textures[unit] = id, textureKnown[unit] = true;
    }
};

// `defines` are extra lines after the stage's own define (a variant of the program).
bool Compile(GLenum stage, const std::string& source, const char* define, GLuint& out, std::string& error,
             const char* prelude, const std::string& defines) {
    // The #version line has to come first in GLSL, so the prelude leads. The #line directive
    // restarts the count after the added lines, so line numbers in the driver's log match the
    // shader file.
    std::string text = std::string(prelude) + "#define " + define + " 1\n" + defines + "#line 1\n" + source;
    GLuint s = glCreateShader(stage);
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string(define) + " stage: " + log;
        glDeleteShader(s);
        return false;
    }
    out = s;
    return true;
}

// Compiles both stages of one program file and links them; 0 with `error`
// naming the file when either step fails.
GLuint CompileAndLink(const std::string& name, const std::string& source, std::string& error,
                      const char* prelude = gl::VersionPrelude(), const std::string& defines = std::string()) {
    GLuint vs = 0, fs = 0;
    // The fragment stage is compiled only if the vertex stage succeeds. If the second one fails,
    // the first shader still exists and has to be deleted here.
    if (!Compile(GL_VERTEX_SHADER, source, "VERTEX", vs, error, prelude, defines) ||
        !Compile(GL_FRAGMENT_SHADER, source, "FRAGMENT", fs, error, prelude, defines)) {
        if (vs != 0) glDeleteShader(vs);
        error = name + ".glsl: " + error;
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // An attached shader is only marked for deletion, so the program keeps what it needs, and
    // deleting the program later frees the shaders too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {0};
        glGetProgramInfoLog(prog, sizeof(log) - 1, nullptr, log);
        error = name + ".glsl does not link: " + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

}  // namespace

// The wobble:: prefix picks the file-local function with its default prelude; the bare name would
// find this function again and recurse.
unsigned gl::CompileAndLink(const std::string& name, const std::string& source, std::string& error) {
    return wobble::CompileAndLink(name, source, error);
}

void gl::MakeStreamingVao(unsigned& vao, unsigned& vbo, unsigned& ibo, const int (&sizes)[4]) {
    wobble::MakeStreamingVao(vao, vbo, ibo, sizes);
}

namespace {

// The outline hull of a shader that has one is the same file built with this define.
const char* const kOutlineDefine = "#define OUTLINE_PASS 1\n";
// The overlay's text is the overlay's file built with this define.
const char* const kTextDefine = "#define TEXT 1\n";

// Compiles and links assets/shaders/<name>.glsl with the given variant defines; 0 with `error`.
GLuint LinkProgramFile(const std::string& name, const std::string& defines, std::string& error) {
    std::string source;
    if (!ReadAssetFile("shaders/" + name + ".glsl", source)) {
        error = "shader program assets/shaders/" + name + ".glsl cannot be read";
        return 0;
    }
    return CompileAndLink(name, source, error, gl::VersionPrelude(), defines);
}

// Where a linked program's uniforms are, and which of them are the shader's
// declared properties (the rest come from the globals).
void Introspect(GLuint prog, const Shader* shader, Program& out) {
    out = Program{};
    out.id = prog;
    glUseProgram(prog);
    auto loc = [&](const char* n) { return glGetUniformLocation(prog, n); };
    out.model = loc("u_model");
    out.viewProj = loc("u_viewProj");
    out.cameraPos = loc("u_cameraPos");
    out.lightDir = loc("u_lightDir");
    out.invViewProj = loc("u_invViewProj");
    out.bias = loc("u_bias");
    out.screenSize = loc("u_screenSize");
    out.tex = loc("u_tex");
    out.distanceRange = loc("u_distanceRange");
    if (out.tex >= 0) glUniform1i(out.tex, 0);
    if (GLint font = loc("u_font"); font >= 0) glUniform1i(font, 1);  // the overlay's text
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i) {
        char uname[128] = {0};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof(uname) - 1, nullptr, &size, &type, uname);
        if (uname[0] != '_') continue;  // the renderer's own uniforms start with u_
        Program::Slot slot;
        slot.property = Shader::PropertyToID(uname);
        slot.location = glGetUniformLocation(prog, uname);
        slot.type = type;
        if (shader != nullptr) {
            const auto& ids = shader->propertyIds();
            for (std::size_t k = 0; k < ids.size(); ++k) {
                if (ids[k] == slot.property) slot.declIndex = static_cast<int>(k);
            }
        }
        slot.global = slot.declIndex < 0;
        if (type == GL_SAMPLER_2D) {
            slot.unit = nextUnit++;
            glUniform1i(slot.location, slot.unit);
        }
        out.slots.push_back(slot);
    }
}

}  // namespace

bool GlRenderer::CheckPrograms(bool gles, std::string& error) {
    const char* prelude = gl::PreludeFor(gles);
    struct Variant {
        const char* name;
        const char* defines;
    };
    for (const Variant& v : {Variant{"toon", ""}, Variant{"toon", "#define TEXTURED 1\n#define GLOSS 1\n"},
                             Variant{"toon", kOutlineDefine}, Variant{"unlit", ""}, Variant{"sky", ""},
                             Variant{"particle", ""}, Variant{"overlay", ""}, Variant{"overlay", kTextDefine}, Variant{"debug", ""},
                             Variant{"present", ""}, Variant{"silhouette", ""}}) {
        std::string source;
        if (!ReadAssetFile(std::string("shaders/") + v.name + ".glsl", source)) {
            error = std::string(v.name) + ".glsl cannot be read";
            return false;
        }
        GLuint prog = CompileAndLink(v.name, source, error, prelude, v.defines);
        if (prog == 0) {
            if (v.defines[0] != '\0') error = "outline variant of " + error;
            return false;
        }
        glDeleteProgram(prog);
    }
    return true;
}

struct GlRenderer::Impl {
    GlRendererOptions options;
    bool ready = false;
    // Linked GL programs by file and variant: the opaque and the blended
    // variant of a shader share one. Compiled on first use, so a level pays
    // only for the programs it draws with.
    std::unordered_map<std::string, GLuint> linked;
    std::unordered_map<std::string, Program> programs;  // by file, variant and shader
    std::unordered_map<std::uint64_t, Program*> byShader;  // by shader and variant
    std::unordered_map<const Shader*, Program*> hullByShader;  // outline hulls
    std::unordered_map<const Shader*, Program*> silhouetteByShader;
    bool seeThroughPass = true;
    bool measureSeeThrough = false;
    bool overlayPass = true;
    GLuint seeThroughQueries[2] = {0, 0};
    std::vector<std::size_t> hulls;  // opaque items whose hulls follow the opaque pass
    std::vector<std::uint8_t> inView;  // per item of the scene: may reach the screen
    Program* sky = nullptr;
    Program* particles = nullptr;
    Program* overlay = nullptr;      // the overlay's pictures
    Program* overlayText = nullptr;  // and its text (overlay.glsl with TEXT)
    Program* present = nullptr;  // only with encodeOnPresent
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::unordered_map<std::uint64_t, GpuTexture> paddedTextures;  // the overlay's pictures of other sizes
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    std::size_t particleCapacity = 0;  // in particles
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    std::size_t overlayCapacity = 0;   // in quads
    // The frame: multisampled (or not) target, and the single-sampled copy read back or presented.
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    GLuint resolveFbo = 0, resolveRb = 0;
    GLuint resolveTex = 0;  // the resolved frame as a texture, for an encoded present
    int width = 0, height = 0, samples = 0;
    bool targetStencil = false;  // the depth buffer has a stencil (only while the see-through items are measured)
    int presentWidth = 0, presentHeight = 0;
    std::uint64_t frame = 0;
    RenderScene scene;
    GlDebugPass debug;
    bool viewOverride = false;
    ViewPose overridePose;
    std::vector<float> particleVerts;
    std::vector<float> overlayVerts;
    std::vector<std::uint32_t> quadIndices;
    Mat4 viewProj;
    Vec3 cameraPos;
    RenderStats* stats = nullptr;
    // Render state shadows, so repeated draws change nothing.
    GLuint boundProgram = 0;
    StateCache state;
    std::unordered_map<GLuint, UniformCache> uniformCaches;  // by linked program
    std::string lastBuildError;

    // The program of a shader built with the switches `variant` (bit k: the
    // shader's switch k, VariantOf) defined; null when it does not build (the
    // reason is logged once).
    Program* ProgramFor(const Shader* shader, unsigned variant);
    // Which of its shader's switches a material (with its item's block) turns on.
    unsigned VariantOf(const Material& m, const PropertySheet* block) const;
    Program* HullProgramFor(const Shader* shader);
    Program* SilhouetteFor(const Shader* shader);
    Program* BuiltIn(Program*& slot, const char* name);
    Program* Build(const std::string& file, const std::string& defines, const Shader* shader);
    bool EnsureTarget(int w, int h);
    // The GPU copy of a texture (null: plain white). The overlay asks for its
    // pictures in power-of-two sizes: the driver builds its code for the kind
    // of texture bound, and pictures of both kinds would have it build the
    // overlay's twice. `uvScale` is then the part of the copy the picture fills.
    GLuint TextureFor(const Texture* t, bool padToPowerOfTwo = false, Vec2* uvScale = nullptr);
    GpuMesh* MeshFor(const Mesh* m);
    void UseProgram(const Program& p) {
        if (boundProgram != p.id) {
            glUseProgram(p.id);
            boundProgram = p.id;
        }
    }
    // Uniform setters that skip a value the program already holds.
    void Uniform(const Program& p, GLint location, const float* v, int n);
    void Uniform(const Program& p, GLint location, float x) { Uniform(p, location, &x, 1); }
    void Uniform(const Program& p, GLint location, const Mat4& m) { Uniform(p, location, m.Data(), 16); }
    void SetGlobals(const Program& p);
    void SetMaterial(const Program& p, const Material& m, const PropertySheet* block);
    void DrawSky(const Mat4& invViewProj);
    void DrawItems(std::size_t begin, std::size_t end, bool transparent);
    void BeginProgram(const Program& p);
    float OutlineThickness(const DrawItem& it) const;
    // Marks the items that lie wholly outside the view, so none of their
    // vertices is run only to be clipped away.
    void CullItems();
    void DrawHull(const DrawItem& it, Program& hull, bool blend);
    void DrawParticles(const Camera& cam);
    // The see-through items where something hides them, and (when asked) how much that is.
    void DrawSeeThrough();
    void DrawSeeThroughItems();
    void MeasureSeeThrough();
    void DrawOverlay();
    void PresentEncoded(int pw, int ph);
    void Evict();
    void EnsureQuadIndices(std::size_t quads);
};

GlRenderer::GlRenderer(GlRendererOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }

GlRenderer::~GlRenderer() {
    Impl& I = *impl_;
    if (!I.ready) return;
    for (auto& [k, id] : I.linked) {
        if (id != 0) glDeleteProgram(id);
    }
    for (auto& [k, m] : I.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : I.textures) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : I.paddedTextures) glDeleteTextures(1, &t.id);
    glDeleteVertexArrays(1, &I.emptyVao);
    glDeleteVertexArrays(1, &I.particleVao);
    glDeleteBuffers(1, &I.particleVbo);
    glDeleteBuffers(1, &I.particleIbo);
    glDeleteVertexArrays(1, &I.overlayVao);
    glDeleteBuffers(1, &I.overlayVbo);
    glDeleteBuffers(1, &I.overlayIbo);
    if (I.fbo != 0) glDeleteFramebuffers(1, &I.fbo);
    if (I.resolveFbo != 0) glDeleteFramebuffers(1, &I.resolveFbo);
    GLuint rbs[] = {I.colorRb, I.depthRb, I.resolveRb};
    glDeleteRenderbuffers(3, rbs);
    if (I.resolveTex != 0) glDeleteTextures(1, &I.resolveTex);
#if !defined(WOBBLE_GLES)
    if (I.seeThroughQueries[0] != 0) glDeleteQueries(2, I.seeThroughQueries);
#endif
}

int GlRenderer::frameWidth() const { return impl_->width; }
int GlRenderer::frameHeight() const { return impl_->height; }
// samples is 0 when multisampling is off, which callers see as one sample per pixel.
int GlRenderer::frameSamples() const { return impl_->samples > 1 ? impl_->samples : 1; }

// A size of zero or less means the window is taken to be as large as the frame. The value is read
// when the frame is presented, so it takes effect with the next Render.
void GlRenderer::SetPresentSize(int width, int height) {
    impl_->presentWidth = width;
    impl_->presentHeight = height;
}

bool GlRenderer::Init(std::string& error) {
    Impl& I = *impl_;
    if (glGetString(GL_VERSION) == nullptr) {
        error = "no GL context is current";
        return false;
    }
    // Errors still pending from before (a context lost and given back) are not this renderer's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // The programs every frame draws with: a broken one fails here, not later.
    // The particle program waits for the first particle.
    if (I.overlayText == nullptr) I.overlayText = I.Build("overlay", kTextDefine, nullptr);
    if (I.BuiltIn(I.sky, "sky") == nullptr || I.BuiltIn(I.overlay, "overlay") == nullptr || I.overlayText == nullptr ||
        (I.options.presentToWindow && I.options.encodeOnPresent && I.BuiltIn(I.present, "present") == nullptr)) {
        error = I.lastBuildError;
        return false;
    }
    glGenVertexArrays(1, &I.emptyVao);

    // Particles: position 3, uv 2, colour 4, shape 2. Overlay: position 2, uv 2, colour 4, mode 2.
    MakeStreamingVao(I.particleVao, I.particleVbo, I.particleIbo, {3, 2, 4, 2});
    MakeStreamingVao(I.overlayVao, I.overlayVbo, I.overlayIbo, {2, 2, 4, 2});
    glBindVertexArray(0);
    const bool software = gl::IsSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (I.options.msaaSamples > 1 && (!software || I.options.multisampleInSoftware)) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        I.samples = std::min(I.options.msaaSamples, static_cast<int>(maxSamples));
    }
    I.particleVerts.reserve(4096);
    I.overlayVerts.reserve(4096);
    I.ready = true;
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "GL error " + std::to_string(err) + " while setting up";
        return false;
    }
    return true;
}

Program* GlRenderer::Impl::Build(const std::string& file, const std::string& defines, const Shader* shader) {
    const std::string linkKey = file + "#" + defines;
    const std::string key = linkKey + "#" + (shader != nullptr ? shader->name() : std::string());
    auto it = programs.find(key);
    if (it != programs.end()) return it->second.id != 0 ? &it->second : nullptr;
    auto l = linked.find(linkKey);
    if (l == linked.end()) {
        std::string error;
        GLuint id = LinkProgramFile(file, defines, error);
        if (id == 0) {
            lastBuildError = error;
            EngineLog(LogSeverity::Error, (shader != nullptr ? "shader \"" + shader->name() + "\": " : std::string()) + error);
        }
        l = linked.emplace(linkKey, id).first;
    }
    Program& p = programs[key];
    if (l->second == 0) return nullptr;  // remembered, so the failure is logged once
    // Introspection binds the new program; a build in the middle of a run of
    // draws must leave the one they are using bound.
    Introspect(l->second, shader, p);
    p.cache = &uniformCaches[l->second];
    glUseProgram(boundProgram);
    return &p;
}

Program* GlRenderer::Impl::BuiltIn(Program*& slot, const char* name) {
    if (slot == nullptr) slot = Build(name, std::string(), nullptr);
    return slot;
}

Program* GlRenderer::Impl::ProgramFor(const Shader* shader, unsigned variant) {
    const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(shader)) * (1u << ShaderDesc::kMaxSwitches) + variant;
    auto found = byShader.find(key);
    if (found != byShader.end()) return found->second;
    std::string defines;
    const auto& switches = shader->desc().switches;
    for (std::size_t k = 0; k < switches.size() && k < ShaderDesc::kMaxSwitches; ++k) {
        if (variant & (1u << k)) defines += "#define " + switches[k].define + " 1\n";
    }
    Program* result = Build(shader->desc().program, defines, shader);
    byShader[key] = result;
    return result;
}

unsigned GlRenderer::Impl::VariantOf(const Material& m, const PropertySheet* block) const {
    const Shader* shader = m.shader();
    const std::vector<int>& ids = shader->switchIds();
    unsigned variant = 0;
    for (std::size_t k = 0; k < ids.size() && k < ShaderDesc::kMaxSwitches; ++k) {
        const int id = ids[k];
        const PropertyValue* v = block != nullptr ? block->Find(id) : nullptr;
        if (v == nullptr) v = m.values().Find(id);
        const ShaderPropertyDecl* decl = shader->FindProperty(id);
        bool on = false;
        if (decl != nullptr && decl->kind == PropertyKind::Texture) {
            on = v != nullptr && v->texture != nullptr;
        } else {
            on = (v != nullptr ? v->value.r : (decl != nullptr ? decl->defaultValue.r : 0.0f)) > 0.0f;
        }
        if (on) variant |= 1u << k;
    }
    return variant;
}

Program* GlRenderer::Impl::SilhouetteFor(const Shader* shader) {
    auto found = silhouetteByShader.find(shader);
    if (found != silhouetteByShader.end()) return found->second;
    // Built per shader, so the silhouette reads that shader's tint and outline colour.
    Program* result = Build("silhouette", std::string(), shader);
    silhouetteByShader[shader] = result;
    return result;
}

// Null both for a shader without an outline pass and for a hull that does not build; DrawItems
// then draws the body alone.
Program* GlRenderer::Impl::HullProgramFor(const Shader* shader) {
    auto found = hullByShader.find(shader);
    if (found != hullByShader.end()) return found->second;
    Program* result = shader->desc().outlinePass ? Build(shader->desc().program, kOutlineDefine, shader) : nullptr;
    hullByShader[shader] = result;
    return result;
}

bool GlRenderer::Impl::EnsureTarget(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    // The stencil is there only while it is used: a depth buffer without one
    // is cheaper to test and write for a driver that rasterises on the
    // processor (level 1 at 1080x1920: about a tenth of the frame). A depth
    // buffer let go of after a frame (ReleaseFrameDepth) is made again.
    const bool stencil = measureSeeThrough;
    if (w == width && h == height && stencil == targetStencil && fbo != 0 && depthRb != 0) return true;
    if (fbo != 0) {
        glDeleteFramebuffers(1, &fbo);
        GLuint rbs[] = {colorRb, depthRb, resolveRb};
        glDeleteRenderbuffers(3, rbs);
        if (resolveFbo != 0) glDeleteFramebuffers(1, &resolveFbo);
        if (resolveTex != 0) glDeleteTextures(1, &resolveTex);
        fbo = resolveFbo = colorRb = depthRb = resolveRb = resolveTex = 0;
    }
    width = w;
    height = h;
    targetStencil = stencil;
    auto storage = [&](GLuint rb, GLenum format, int s) {
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (s > 1) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        }
    };
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colorRb);
    storage(colorRb, GL_SRGB8_ALPHA8, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glGenRenderbuffers(1, &depthRb);
    // With a stencil: measuring the see-through items counts each pixel once.
    storage(depthRb, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        EngineLog(LogSeverity::Error, "the frame buffer is incomplete");
        return false;
    }
    if (present != nullptr) {
        // An encoded present samples the frame: resolve it into a texture.
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenTextures(1, &resolveTex);
        glBindTexture(GL_TEXTURE_2D, resolveTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTex, 0);
    } else if (samples > 1) {
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glGenRenderbuffers(1, &resolveRb);
        storage(resolveRb, GL_SRGB8_ALPHA8, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb);
    }
    return true;
}

namespace {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

GLuint GlRenderer::Impl::TextureFor(const Texture* t, bool padToPowerOfTwo, Vec2* uvScale) {
    if (t == nullptr) t = Texture::White();
    const bool pad = padToPowerOfTwo && !t->singleChannel && t->wrap == Texture::Wrap::Clamp &&
                     !(PowerOfTwo(t->width()) && PowerOfTwo(t->height()));
    GpuTexture& g = (pad ? paddedTextures : textures)[t->uid()];
    g.lastUsed = frame;
    if (uvScale != nullptr) *uvScale = pad ? Vec2{static_cast<float>(t->width()) / static_cast<float>(NextPowerOfTwo(t->width())),
                                                  static_cast<float>(t->height()) / static_cast<float>(NextPowerOfTwo(t->height()))}
                                           : Vec2{1.0f, 1.0f};
    if (g.id != 0 && g.version == t->version()) return g.id;
    if (g.id == 0) glGenTextures(1, &g.id);
    g.version = t->version();
    state.BindTexture(0, g.id);
    const auto* px = t->pixels().data();
    int w = t->width(), h = t->height();
    std::vector<std::uint8_t> padded;
    // Pixels come four bytes each, or one for a single-channel picture.
    const std::size_t bpp = t->singleChannel ? 1 : 4;
    if (pad) {
        // The picture in the lower left corner, its last column and row
        // repeated out to the edges: sampled within the picture's own part,
        // clamped at its edge, it reads as the picture alone.
        const int pw = NextPowerOfTwo(w), ph = NextPowerOfTwo(h);
        padded.resize(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * bpp);
        for (int y = 0; y < ph; ++y) {
            const std::uint8_t* row = px + static_cast<std::size_t>(std::min(y, h - 1)) * static_cast<std::size_t>(w) * bpp;
            std::uint8_t* out = &padded[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) * bpp];
            std::memcpy(out, row, static_cast<std::size_t>(w) * bpp);
            for (int x = w; x < pw; ++x) std::memcpy(out + static_cast<std::size_t>(x) * bpp, row + static_cast<std::size_t>(w - 1) * bpp, bpp);
        }
        px = padded.data();
        w = pw;
        h = ph;
    }
    GLenum internal = t->singleChannel ? GL_R8 : (t->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8);
    if (t->singleChannel) {
        // One byte a pixel, rows packed tightly.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_RED, GL_UNSIGNED_BYTE, px);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    bool mips = !t->singleChannel && t->filter == Texture::Filter::Linear;
    if (!t->singleChannel) {
        if (mips) {
            UploadWithMips(internal, w, h, px, t->srgb);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        }
    }
    GLint minFilter = t->filter == Texture::Filter::Nearest ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filter == Texture::Filter::Nearest ? GL_NEAREST : GL_LINEAR);
    GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t->ReleasePixels();  // the driver has its copy; a picture from a file is read again if ever needed
    return g.id;
}

GpuMesh* GlRenderer::Impl::MeshFor(const Mesh* m) {
    GpuMesh& g = meshes[m->uid()];
    g.lastUsed = frame;
    if (g.vao != 0 && g.version == m->version()) return &g;
    if (g.vao == 0) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        state.BindVao(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = 11 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    } else {
        state.BindVao(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    }
    g.version = m->version();
    const std::size_t n = m->positions.size();
    static std::vector<float> verts;
    verts.resize(n * 11);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &verts[i * 11];
        const Vec3& p = m->positions[i];
        Vec3 nn = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2{};
        Vec3 on = i < m->outlineNormals.size() ? m->outlineNormals[i] : nn;
        v[0] = p.x; v[1] = p.y; v[2] = p.z;
        v[3] = nn.x; v[4] = nn.y; v[5] = nn.z;
        v[6] = uv.x; v[7] = uv.y;
        v[8] = on.x; v[9] = on.y; v[10] = on.z;
    }
    GLenum usage = m->dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const std::size_t vbytes = verts.size() * sizeof(float);
    if (m->dynamic && g.vertexCapacity == n) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), verts.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), verts.data(), usage);
        g.vertexCapacity = n;
    }
    if (!m->dynamic || g.indexCapacity != m->indices.size()) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)), m->indices.data(), usage);
        g.indexCapacity = m->indices.size();
    }
    g.indexCount = static_cast<GLsizei>(m->indices.size());
    return &g;
}

void GlRenderer::Impl::Uniform(const Program& p, GLint location, const float* v, int n) {
    if (location < 0 || p.cache->Same(location, v, n)) return;
    switch (n) {
        case 1: glUniform1f(location, v[0]); break;
        case 2: glUniform2f(location, v[0], v[1]); break;
        case 3: glUniform3f(location, v[0], v[1], v[2]); break;
        case 4: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
        case 16: glUniformMatrix4fv(location, 1, GL_FALSE, v); break;
        default: break;
    }
}

void GlRenderer::Impl::SetGlobals(const Program& p) {
    for (const Program::Slot& s : p.slots) {
        if (!s.global) continue;
        const PropertyValue* v = ShaderGlobals::values().Find(s.property);
        Rgba c = v != nullptr ? v->value : Rgba{};
        const float f[4] = {c.r, c.g, c.b, c.a};
        switch (s.type) {
            case GL_FLOAT: Uniform(p, s.location, f, 1); break;
            case GL_FLOAT_VEC4: Uniform(p, s.location, f, 4); break;
            case GL_FLOAT_VEC3: Uniform(p, s.location, f, 3); break;
            case GL_SAMPLER_2D: {
                const GLuint id = TextureFor(v != nullptr ? v->texture : nullptr);
                state.BindTexture(s.unit, id);
                break;
            }
            default: break;
        }
    }
}

void GlRenderer::Impl::SetMaterial(const Program& p, const Material& m, const PropertySheet* block) {
    const Shader* shader = m.shader();
    // The same material again on this program in this frame: its values are
    // in place, only its textures may have been unbound by other draws.
    UniformCache& cache = *p.cache;
    const bool again = cache.material == &m && cache.block == block && cache.program == &p && cache.frame == frame;
    cache.material = &m;
    cache.block = block;
    cache.program = &p;
    cache.frame = frame;
    for (const Program::Slot& s : p.slots) {
        if (s.global || (again && s.type != GL_SAMPLER_2D)) continue;
        const PropertyValue* v = block != nullptr ? block->Find(s.property) : nullptr;
        if (v == nullptr) v = m.values().Find(s.property);
        const ShaderPropertyDecl& decl = shader->desc().properties[static_cast<std::size_t>(s.declIndex)];
        Rgba c = v != nullptr ? v->value : decl.defaultValue;
        switch (s.type) {
            case GL_FLOAT: Uniform(p, s.location, c.r); break;
            case GL_FLOAT_VEC4: {
                // Authored colours are gamma-encoded; the frame is linear.
                if (decl.kind == PropertyKind::Color) c = Linear(c);
                const float f[4] = {c.r, c.g, c.b, c.a};
                Uniform(p, s.location, f, 4);
                break;
            }
            case GL_SAMPLER_2D: {
                const bool has = v != nullptr && v->texture != nullptr;
                state.BindTexture(s.unit, TextureFor(has ? v->texture : nullptr));
                break;
            }
            default: break;
        }
    }
}

void GlRenderer::Impl::DrawSky(const Mat4& invViewProj) {
    UseProgram(*sky);
    Uniform(*sky, sky->invViewProj, invViewProj);
    SetGlobals(*sky);
    state.DepthTest(true);
    state.DepthFunc(GL_LEQUAL);
    state.DepthMask(false);
    state.SetBlend(StateCache::Blend::Off);
    state.Cull(false);
    state.BindVao(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    ++stats->triangles;
}

// Per-program state that stays for a run of items: camera, light, globals.
void GlRenderer::Impl::BeginProgram(const Program& p) {
    UseProgram(p);
    Uniform(p, p.viewProj, viewProj);
    const float cam[3] = {cameraPos.x, cameraPos.y, cameraPos.z};
    const float light[3] = {kLightDir.x, kLightDir.y, kLightDir.z};
    Uniform(p, p.cameraPos, cam, 3);
    Uniform(p, p.lightDir, light, 3);
    SetGlobals(p);
}

float GlRenderer::Impl::OutlineThickness(const DrawItem& it) const {
    static const int kThickness = Shader::PropertyToID("_outlineThickness");
    if (!it.outline) return 0.0f;
    // The item's own block wins over its material, as in SetMaterial. A result of zero or less
    // means no hull is drawn.
    const PropertyValue* v = it.block != nullptr ? it.block->Find(kThickness) : nullptr;
    return v != nullptr ? v->value.r : it.material->GetFloat(kThickness);
}

void GlRenderer::Impl::CullItems() {
    const auto& items = scene.items();
    inView.assign(items.size(), 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        const Vec3 lo = it.mesh->boundsMin(), hi = it.mesh->boundsMax();
        // Bounds never measured (a mesh filled in code without them): always drawn.
        if (lo.x == 0.0f && lo.y == 0.0f && lo.z == 0.0f && hi.x == 0.0f && hi.y == 0.0f && hi.z == 0.0f) continue;
        // The box in the world: the mesh's corners as the item places them.
        Vec3 wlo{}, whi{};
        for (int k = 0; k < 8; ++k) {
            const Vec3 c = it.model.MultiplyPoint({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z});
            wlo = k == 0 ? c : Vec3::Min(wlo, c);
            whi = k == 0 ? c : Vec3::Max(whi, c);
        }
        // The outline hull stands out by its thickness and, on level
        // surfaces, sits back along the view ray by four more; the
        // silhouette comes nearer the camera by its bias.
        const float margin = std::max(5.0f * OutlineThickness(it), it.seeThrough ? GlRenderer::kSeeThroughBias : 0.0f) + 0.01f;
        inView[i] = BoxInView(viewProj, wlo, whi, margin) ? 1 : 0;
        stats->culled += 1 - inView[i];
    }
}

// The outline hull: the pushed-out mesh's back faces in the outline colour.
void GlRenderer::Impl::DrawHull(const DrawItem& it, Program& hull, bool blend) {
    GpuMesh* gm = MeshFor(it.mesh);
    state.BindVao(gm->vao);
    Uniform(hull, hull.model, it.model);
    SetMaterial(hull, *it.material, it.block);
    state.Cull(true, GL_FRONT);
    state.DepthMask(!blend);
    glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    stats->triangles += gm->indexCount / 3;
}

void GlRenderer::Impl::DrawItems(std::size_t begin, std::size_t end, bool transparent) {
    const auto& items = scene.items();
    const Program* lastProgram = nullptr;
    state.DepthTest(true);
    state.DepthFunc(GL_LEQUAL);
    hulls.clear();
    for (std::size_t i = begin; i < end; ++i) {
        if (inView[i] == 0) continue;
        const DrawItem& it = items[i];
        const Shader* shader = it.material->shader();
        const ShaderDesc& d = shader->desc();
        Program* prog = ProgramFor(shader, VariantOf(*it.material, it.block));
        if (prog == nullptr) continue;
        bool blend = transparent || d.blend != BlendMode::Opaque;
        Program* hull = OutlineThickness(it) > 0.0f ? HullProgramFor(shader) : nullptr;
        if (hull != nullptr && !blend) {
            // Behind opaque bodies a hull shows only at the rim: all of them go
            // after the opaque pass, where the depth test throws the rest away
            // (the same picture as drawing each right after its body, with
            // one program switch instead of two per item).
            hulls.push_back(i);
            hull = nullptr;
        }
        state.SetBlend(!blend ? StateCache::Blend::Off
                              : (d.blend == BlendMode::Additive ? StateCache::Blend::Additive : StateCache::Blend::Alpha));
        // A blended body is drawn over its own hull.
        if (hull != nullptr) {
            BeginProgram(*hull);
            DrawHull(it, *hull, true);
            lastProgram = hull;
        }
        if (prog != lastProgram) {
            BeginProgram(*prog);
            lastProgram = prog;
        }
        GpuMesh* gm = MeshFor(it.mesh);
        state.BindVao(gm->vao);
        Uniform(*prog, prog->model, it.model);
        SetMaterial(*prog, *it.material, it.block);
        state.Cull(d.cull != CullMode::Off, d.cull == CullMode::Front ? GL_FRONT : GL_BACK);
        state.DepthMask(d.zWrite);
        glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
        stats->triangles += gm->indexCount / 3;
        ++stats->items;
    }
    if (!hulls.empty()) {
        state.SetBlend(StateCache::Blend::Off);
        lastProgram = nullptr;
        for (std::size_t i : hulls) {
            const DrawItem& it = items[i];
            Program* hull = HullProgramFor(it.material->shader());
            if (hull != lastProgram) {
                BeginProgram(*hull);
                lastProgram = hull;
            }
            DrawHull(it, *hull, false);
        }
    }
}

void GlRenderer::Impl::DrawSeeThroughItems() {
    const auto& items = scene.items();
    const Program* lastProgram = nullptr;
    for (std::size_t i : scene.seeThroughItems()) {
        if (inView[i] == 0) continue;
        const DrawItem& it = items[i];
        Program* prog = SilhouetteFor(it.material->shader());
        if (prog == nullptr) continue;
        if (prog != lastProgram) {
            BeginProgram(*prog);
            Uniform(*prog, prog->bias, GlRenderer::kSeeThroughBias);
            lastProgram = prog;
        }
        GpuMesh* gm = MeshFor(it.mesh);
        state.BindVao(gm->vao);
        Uniform(*prog, prog->model, it.model);
        SetMaterial(*prog, *it.material, it.block);
        glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
        stats->triangles += gm->indexCount / 3;
    }
}

// After everything else in 3D, so nothing drawn later covers it: the near side
// of each see-through item, only where the depth already drawn lies in front.
void GlRenderer::Impl::DrawSeeThrough() {
    if (scene.seeThroughItems().empty()) return;
    state.DepthTest(true);
    state.DepthMask(false);
    state.Cull(true, GL_BACK);
    if (seeThroughPass) {
        state.DepthFunc(GL_GREATER);
        state.SetBlend(StateCache::Blend::Alpha);
        DrawSeeThroughItems();
    }
    if (measureSeeThrough) MeasureSeeThrough();
}

// Two more draws into the stencil alone, each pixel counted once: all of the
// items' near side, then the part of it that lies behind the depth drawn.
void GlRenderer::Impl::MeasureSeeThrough() {
#if !defined(WOBBLE_GLES)
    if (seeThroughQueries[0] == 0) glGenQueries(2, seeThroughQueries);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    state.SetBlend(StateCache::Blend::Off);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    const GLenum tests[2] = {GL_ALWAYS, GL_GREATER};
    for (int k = 0; k < 2; ++k) {
        state.DepthFunc(tests[k]);
        glStencilFunc(GL_NOTEQUAL, k + 1, 0xFF);
        glBeginQuery(GL_SAMPLES_PASSED, seeThroughQueries[k]);
        DrawSeeThroughItems();
        glEndQuery(GL_SAMPLES_PASSED);
    }
    GLuint counts[2] = {0, 0};
    glGetQueryObjectuiv(seeThroughQueries[0], GL_QUERY_RESULT, &counts[0]);
    glGetQueryObjectuiv(seeThroughQueries[1], GL_QUERY_RESULT, &counts[1]);
    stats->seeThroughSamples = counts[0];
    stats->seeThroughHidden = counts[1];
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
#endif
}

// Grows the CPU index list shared by particles and overlay. Quad q uses vertices 4q to 4q + 3 as
// the triangles 0-1-2 and 0-2-3, so both kinds of quad must list their corners going round the
// edge.
void GlRenderer::Impl::EnsureQuadIndices(std::size_t quads) {
    if (quadIndices.size() >= quads * 6) return;
    // Starts at 256 quads so small counts do not upload again and again: 10 quads give 1536
    // indices, 300 give 1800.
    std::size_t n = std::max<std::size_t>(quads, 256);
    quadIndices.resize(n * 6);
    for (std::size_t q = 0; q < n; ++q) {
        auto b = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* i = &quadIndices[q * 6];
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
}

// Every effect's cards in one buffer and one draw, in effect order. Colours
// are premultiplied by the program, so one blend state serves both kinds: an
// additive card leaves the alpha at zero and simply adds its light.
void GlRenderer::Impl::DrawParticles(const Camera& cam) {
    const auto& effects = scene.particleEffects();
    if (effects.empty() || BuiltIn(particles, "particle") == nullptr) return;
    Vec3 right = cam.transform().right();
    Vec3 up = cam.transform().up();
    particleVerts.clear();
    for (const ParticleEffect* e : effects) {
        const bool square = e->shape == ParticleShape::Square;
        const float kind = (square ? 1.0f : 0.0f) + (e->additive ? 2.0f : 0.0f);
        for (const Particle& p : e->particles()) {
            float size = e->SizeOf(p) * 0.5f;
            if (size <= 0.0f) continue;
            Rgba c = Linear(e->ColorOf(p));
            float rad = p.rotation * mathf::kDeg2Rad;
            float cs = std::cos(rad), sn = std::sin(rad);
            Vec3 ax = right * cs + up * sn;
            Vec3 ay = up * cs - right * sn;
            float light = 1.0f;
            if (e->shape == ParticleShape::Streak) {
                // Long along its motion as the camera sees it, thin across.
                const Vec3 v = right * Vec3::Dot(p.velocity, right) + up * Vec3::Dot(p.velocity, up);
                const float speed = v.Magnitude();
                ay = speed > 1e-4f ? v / speed : up;
                ax = Vec3::Cross(ay, cam.transform().forward()).Normalized() * kStreakWidth;
            } else if (square) {
                // A card tumbling about its own axis shows its edge now and then.
                float tumble = std::cos(rad * 1.7f + p.lifetime * 11.0f);
                ay = ay * (0.25f + 0.75f * std::fabs(tumble)) * 0.6f;
                light = 0.5f + 0.5f * tumble;
            }
            ax = ax * size;
            ay = ay * size;
            const Vec3 corners[4] = {p.position - ax - ay, p.position - ax + ay, p.position + ax + ay, p.position + ax - ay};
            const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) {
                const float v[11] = {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], c.r, c.g, c.b, c.a, kind, light};
                particleVerts.insert(particleVerts.end(), v, v + 11);
            }
        }
    }
    std::size_t quads = particleVerts.size() / 44;
    if (quads == 0) return;
    stats->particles += static_cast<int>(quads);
    UseProgram(*particles);
    Uniform(*particles, particles->viewProj, viewProj);
    state.BindVao(particleVao);
    state.DepthTest(true);
    state.DepthFunc(GL_LEQUAL);
    state.DepthMask(false);
    state.Cull(false);
    state.SetBlend(StateCache::Blend::Premultiplied);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts.size() * sizeof(float)), particleVerts.data(), GL_STREAM_DRAW);
    if (quads > particleCapacity) {
        EnsureQuadIndices(quads);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)), quadIndices.data(), GL_STATIC_DRAW);
        particleCapacity = quadIndices.size() / 6;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats->drawCalls;
    stats->triangles += static_cast<int>(quads * 2);
}

void GlRenderer::Impl::DrawOverlay() {
    const auto& quads = scene.overlay();
    if (quads.empty()) return;
    stats->overlayQuads = static_cast<int>(quads.size());
    overlayVerts.clear();
    for (const OverlayQuad& q : quads) {
        Rgba c = Linear(q.color);
        // Text: the shader outlines every label so it reads over the level.
        const float mode = q.mode == OverlayMode::Text ? 1.0f : 0.0f;
        // A picture in a padded copy fills only part of it.
        Vec2 s{1.0f, 1.0f};
        if (q.mode != OverlayMode::Text) TextureFor(q.texture, true, &s);
        const Vec2 lo{q.uvMin.x * s.x, q.uvMin.y * s.y}, hi{q.uvMax.x * s.x, q.uvMax.y * s.y};
        const Vec2 uv[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        for (int k = 0; k < 4; ++k) {
            const float v[10] = {q.corners[k].x, q.corners[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a, mode, q.scale};
            overlayVerts.insert(overlayVerts.end(), v, v + 10);
        }
    }
    const float screen[2] = {static_cast<float>(width), static_cast<float>(height)};
    Font* font = Font::Default();
    for (Program* p : {overlayText, overlay}) {
        UseProgram(*p);
        Uniform(*p, p->screenSize, screen, 2);
        Uniform(*p, p->distanceRange, font != nullptr ? font->distanceRange() : 0.1f);
    }
    state.BindVao(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVerts.size() * sizeof(float)), overlayVerts.data(), GL_STREAM_DRAW);
    if (quads.size() > overlayCapacity) {
        EnsureQuadIndices(quads.size());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)), quadIndices.data(), GL_STATIC_DRAW);
        overlayCapacity = quadIndices.size() / 6;
    }
    state.DepthTest(false);
    state.DepthMask(false);
    state.Cull(false);
    state.SetBlend(StateCache::Blend::Alpha);
    // Pictures on unit 0, text on unit 1, each kind by its own program: one
    // draw per run of quads of one kind that needs its unit unchanged. Both
    // units are filled before the first draw, so every draw of the frame
    // sees the same kinds of texture.
    const Texture* picture = nullptr;
    const Texture* text = nullptr;
    for (const OverlayQuad& q : quads) {
        const Texture*& first = q.mode == OverlayMode::Text ? text : picture;
        if (first == nullptr) first = q.texture != nullptr ? q.texture : Texture::White();
    }
    auto bind = [&](int unit, const Texture* t) {
        const GLuint id = TextureFor(t, unit == 0);
        state.BindTexture(unit, id);
    };
    bind(1, text != nullptr ? text : Texture::White());
    bind(0, picture != nullptr ? picture : Texture::White());
    std::size_t start = 0;
    while (start < quads.size()) {
        const bool runIsText = quads[start].mode == OverlayMode::Text;
        UseProgram(runIsText ? *overlayText : *overlay);
        std::size_t end = start;
        for (; end < quads.size(); ++end) {
            const OverlayQuad& q = quads[end];
            const Texture* t = q.texture != nullptr ? q.texture : Texture::White();
            const bool isText = q.mode == OverlayMode::Text;
            if (isText != runIsText) break;
            const Texture*& held = isText ? text : picture;
            if (t == held) continue;
            if (end > start) break;  // draw what is gathered, then change the unit
            bind(isText ? 1 : 0, t);
            held = t;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(start * 6 * sizeof(std::uint32_t)));
        ++stats->drawCalls;
        stats->triangles += static_cast<int>((end - start) * 2);
        start = end;
    }
}

void GlRenderer::Impl::PresentEncoded(int pw, int ph) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pw, ph);
#if !defined(WOBBLE_GLES)
    glDisable(GL_FRAMEBUFFER_SRGB);  // the shader writes the encoded bytes itself
#endif
    state.DepthTest(false);
    state.SetBlend(StateCache::Blend::Off);
    state.Cull(false);
    UseProgram(*present);
    state.BindTexture(0, resolveTex);
    state.BindVao(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    ++stats->triangles;
}

void GlRenderer::Impl::Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        // A mesh last used in frame 100 is kept at the check in frame 300, as 200 is not over 240,
        // and freed at the one in frame 360. If it is drawn again, MeshFor uploads it anew.
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::Render(World& world) {
    Impl& I = *impl_;
    stats_ = RenderStats();
    if (!I.ready) return;
    I.stats = &stats_;
    ++I.frame;
    const Platform* platform = world.Get<Platform>();
    int w = platform != nullptr ? platform->screenWidth() : 540;
    int h = platform != nullptr ? platform->screenHeight() : 960;
    if (!I.EnsureTarget(w, h)) return;
    I.boundProgram = 0;
    // Whatever drew since the last frame (the editor's panels) set state of its own.
    I.state.Forget();

    Camera* cam = Camera::Main(world);
    I.scene.Gather(world, cam, w, h);

    glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
    glViewport(0, 0, w, h);
#if !defined(WOBBLE_GLES)
    glEnable(GL_FRAMEBUFFER_SRGB);
    if (I.samples > 1) glEnable(GL_MULTISAMPLE);
#endif
    // Our world is left-handed and reaches clip space without a mirror, so
    // outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    I.state.DepthMask(true);
    static const int kHorizon = Shader::PropertyToID("_tarvoAmbiance_horizonColor");
    Rgba clear = ShaderGlobals::GetColor(kHorizon);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (I.measureSeeThrough ? GL_STENCIL_BUFFER_BIT : 0));

    if (cam != nullptr) {
        float aspect = static_cast<float>(w) / static_cast<float>(h);
        I.viewProj = cam->ProjectionMatrix(aspect) * cam->ViewMatrix();
        I.cameraPos = cam->transform().position();
        if (I.viewOverride) {
            const ViewPose& v = I.overridePose;
            I.viewProj = Camera::Perspective(v.fieldOfView, aspect, cam->nearClip, cam->farClip) *
                         Mat4::TRS(v.position, v.rotation, {1, 1, 1}).Inverse();
            I.cameraPos = v.position;
        }
        I.CullItems();
        // Opaque first, then the sky where they left the far plane, so the
        // sky's per-pixel work is only spent where it shows.
        I.DrawItems(0, I.scene.firstTransparent(), false);
        I.DrawSky(I.viewProj.Inverse());
        I.DrawItems(I.scene.firstTransparent(), I.scene.items().size(), true);
        I.DrawParticles(*cam);
        I.DrawSeeThrough();
        // The authoring aids over the scene (only the editor fills them).
        if (const DebugDraw* dd = world.Get<DebugDraw>()) {
            stats_.drawCalls += I.debug.Draw(*dd, I.viewProj, w, h);
            I.state.Forget();
            I.boundProgram = 0;
        }
    }

    // Resolve the 3D picture, then the overlay on top of it. The overlay is
    // flat and smoothed by its own pictures and distance-field text, so
    // drawing it on every sample would only multiply its blending work.
    GLuint finished = I.fbo;
    if (I.resolveFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        finished = I.resolveFbo;
        glBindFramebuffer(GL_FRAMEBUFFER, finished);
    }
    if (I.overlayPass) I.DrawOverlay();
    if (I.present != nullptr) {
        I.PresentEncoded(I.presentWidth > 0 ? I.presentWidth : w, I.presentHeight > 0 ? I.presentHeight : h);
    } else if (I.options.presentToWindow) {
#if !defined(WOBBLE_GLES)
        // Copy the encoded bytes as they are.
        glDisable(GL_FRAMEBUFFER_SRGB);
#endif
        int pw = I.presentWidth > 0 ? I.presentWidth : w;
        int ph = I.presentHeight > 0 ? I.presentHeight : h;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, finished);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, (pw == w && ph == h) ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // What code drawing after the frame may count on, as before the caches.
    I.state.DepthMask(true);
    I.state.ActiveUnit(0);
    if (I.frame % 60 == 0) I.Evict();
}

// Copies the pose, so the caller's object need not live on. Null returns to the scene's camera and
// leaves the stored pose unused.
void GlRenderer::SetViewOverride(const ViewPose* pose) {
    impl_->viewOverride = pose != nullptr;
    if (pose != nullptr) impl_->overridePose = *pose;
}

void GlRenderer::BindFinishedFrame() {
    Impl& I = *impl_;
    if (!I.ready || I.fbo == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, I.samples > 1 ? I.resolveFbo : I.fbo);
    glViewport(0, 0, I.width, I.height);
}

void GlRenderer::SetDebugLineWidth(float pixels) { impl_->debug.SetLineWidth(pixels); }

void GlRenderer::SetSeeThroughPass(bool on) { impl_->seeThroughPass = on; }

void GlRenderer::MeasureSeeThrough(bool on) { impl_->measureSeeThrough = on; }

void GlRenderer::SetOverlayPass(bool on) { impl_->overlayPass = on; }

// Blocks until the GPU has completed the commands given so far, so work can be timed or read
// reliably afterwards.
void GlRenderer::Finish() {
    if (impl_->ready) glFinish();
}

void GlRenderer::ReleaseFrameDepth() {
    Impl& I = *impl_;
    if (!I.ready || I.depthRb == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &I.depthRb);
    I.depthRb = 0;
    // The driver holds the frame it last drew into, depth and all, until it
    // next takes up a frame: a clear of no pixels hands it the frame without
    // depth, and the wait lets it free the depth before the readback.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

// Copies the last rendered frame, overlay included, as encoded RGBA bytes at the frame's size.
// Rows come bottom first, as GL stores them. It is false before the first target exists.
bool GlRenderer::ReadPixels(ImageRgba8& out) {
    Impl& I = *impl_;
    if (!I.ready || I.fbo == 0) return false;
    // A multisampled framebuffer cannot be read with glReadPixels, so the resolved copy is used
    // where there is one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.resolveFbo != 0 ? I.resolveFbo : I.fbo);
    out.width = I.width;
    out.height = I.height;
    out.pixels.resize(static_cast<std::size_t>(I.width) * static_cast<std::size_t>(I.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, I.width, I.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame's alpha is not a picture's: screenshots are opaque.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    // An error left pending by earlier GL calls also gives false here, not just a failed read.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace wobble
