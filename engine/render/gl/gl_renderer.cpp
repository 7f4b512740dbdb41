#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/platform/platform.h"
#include "engine/render/asset_paths.h"
#include "engine/render/debug_draw.h"
#include "engine/render/font.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_debug_pass.h"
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
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    int total = 0;
    for (int n : sizes) total += n;
    const GLsizei stride = static_cast<GLsizei>(total * static_cast<int>(sizeof(float)));
    std::size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<std::size_t>(sizes[i]) * sizeof(float);
    }
}

}  // namespace

namespace {

// Where the light comes from: above, a little left and in front of the side-on view.
const Vec3 kLightDir = Vec3{-0.45f, 0.78f, -0.55f}.Normalized();

// Frames a GPU copy may go unused before it is freed.
constexpr std::uint64_t kEvictAfterFrames = 240;

Rgba Linear(const Rgba& c) { return c.ToLinear(); }

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint32_t version = 0;
    GLsizei indexCount = 0;
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint32_t version = 0;
    std::uint64_t lastUsed = 0;
};

// A compiled program and where its uniforms are.
struct Program {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, cameraPos = -1, lightDir = -1, outlinePass = -1, invViewProj = -1;
    GLint screenSize = -1, tex = -1, distanceRange = -1;
    struct Slot {
        int property = -1;  // shader property identifier
        GLint location = -1;
        GLenum type = 0;
        int unit = -1;      // samplers: texture unit
        bool global = false;  // not declared by the shader: read from the globals
        int declIndex = -1;
    };
    std::vector<Slot> slots;
};

bool Compile(GLenum stage, const std::string& source, const char* define, GLuint& out, std::string& error,
             const char* prelude = gl::VersionPrelude()) {
    std::string text = std::string(prelude) + "#define " + define + " 1\n#line 1\n" + source;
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
                      const char* prelude = gl::VersionPrelude()) {
    GLuint vs = 0, fs = 0;
    if (!Compile(GL_VERTEX_SHADER, source, "VERTEX", vs, error, prelude) ||
        !Compile(GL_FRAGMENT_SHADER, source, "FRAGMENT", fs, error, prelude)) {
        if (vs != 0) glDeleteShader(vs);
        error = name + ".glsl: " + error;
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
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

unsigned gl::CompileAndLink(const std::string& name, const std::string& source, std::string& error) {
    return wobble::CompileAndLink(name, source, error);
}

void gl::MakeStreamingVao(unsigned& vao, unsigned& vbo, unsigned& ibo, const int (&sizes)[4]) {
    wobble::MakeStreamingVao(vao, vbo, ibo, sizes);
}

namespace {

bool BuildProgram(const std::string& name, const Shader* shader, Program& out, std::string& error) {
    std::string source;
    if (!ReadAssetFile("shaders/" + name + ".glsl", source)) {
        error = "shader program assets/shaders/" + name + ".glsl cannot be read";
        return false;
    }
    GLuint prog = CompileAndLink(name, source, error);
    if (prog == 0) return false;
    out.id = prog;
    glUseProgram(prog);
    auto loc = [&](const char* n) { return glGetUniformLocation(prog, n); };
    out.model = loc("u_model");
    out.viewProj = loc("u_viewProj");
    out.cameraPos = loc("u_cameraPos");
    out.lightDir = loc("u_lightDir");
    out.outlinePass = loc("u_outlinePass");
    out.invViewProj = loc("u_invViewProj");
    out.screenSize = loc("u_screenSize");
    out.tex = loc("u_tex");
    out.distanceRange = loc("u_distanceRange");
    if (out.tex >= 0) glUniform1i(out.tex, 0);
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
    return true;
}

}  // namespace

bool GlRenderer::CheckPrograms(bool gles, std::string& error) {
    const char* prelude = gl::PreludeFor(gles);
    for (const char* name : {"toon", "unlit", "sky", "particle", "overlay", "debug", "present"}) {
        std::string source;
        if (!ReadAssetFile(std::string("shaders/") + name + ".glsl", source)) {
            error = std::string(name) + ".glsl cannot be read";
            return false;
        }
        GLuint prog = CompileAndLink(name, source, error, prelude);
        if (prog == 0) return false;
        glDeleteProgram(prog);
    }
    return true;
}

struct GlRenderer::Impl {
    GlRendererOptions options;
    bool ready = false;
    std::unordered_map<std::string, Program> programs;  // by program file name
    std::unordered_map<const Shader*, Program*> byShader;
    Program* sky = nullptr;
    Program* particles = nullptr;
    Program* overlay = nullptr;
    Program* present = nullptr;  // only with encodeOnPresent
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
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

    Program* ProgramFor(const Shader* shader);
    bool EnsureTarget(int w, int h);
    GLuint TextureFor(const Texture* t);
    GpuMesh* MeshFor(const Mesh* m);
    void UseProgram(const Program& p) {
        if (boundProgram != p.id) {
            glUseProgram(p.id);
            boundProgram = p.id;
        }
    }
    void SetGlobals(const Program& p);
    void SetMaterial(const Program& p, const Material& m, const PropertySheet* block);
    void DrawSky(const Mat4& invViewProj);
    void DrawItems(std::size_t begin, std::size_t end, bool transparent);
    void DrawParticles(const Camera& cam);
    void DrawOverlay();
    void PresentEncoded(int pw, int ph);
    void Evict();
    void EnsureQuadIndices(std::size_t quads);
};

GlRenderer::GlRenderer(GlRendererOptions options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }

GlRenderer::~GlRenderer() {
    Impl& I = *impl_;
    if (!I.ready) return;
    for (auto& [k, p] : I.programs) glDeleteProgram(p.id);
    for (auto& [k, m] : I.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : I.textures) glDeleteTextures(1, &t.id);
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
}

int GlRenderer::frameWidth() const { return impl_->width; }
int GlRenderer::frameHeight() const { return impl_->height; }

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
    for (const char* name : {"sky", "particle", "overlay"}) {
        Program p;
        if (!BuildProgram(name, nullptr, p, error)) return false;
        I.programs[name] = p;
    }
    I.sky = &I.programs["sky"];
    I.particles = &I.programs["particle"];
    I.overlay = &I.programs["overlay"];
    if (I.options.presentToWindow && I.options.encodeOnPresent) {
        Program p;
        if (!BuildProgram("present", nullptr, p, error)) return false;
        I.present = &(I.programs["present"] = p);
    }
    glGenVertexArrays(1, &I.emptyVao);

    // Particles: position 3, uv 2, colour 4, shape 2. Overlay: position 2, uv 2, colour 4, mode 2.
    MakeStreamingVao(I.particleVao, I.particleVbo, I.particleIbo, {3, 2, 4, 2});
    MakeStreamingVao(I.overlayVao, I.overlayVbo, I.overlayIbo, {2, 2, 4, 2});
    glBindVertexArray(0);
    if (I.options.msaaSamples > 1) {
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

Program* GlRenderer::Impl::ProgramFor(const Shader* shader) {
    auto found = byShader.find(shader);
    if (found != byShader.end()) return found->second;
    const std::string& name = shader->desc().program;
    Program* result = nullptr;
    auto it = programs.find(name + "#" + shader->name());
    if (it == programs.end()) {
        Program p;
        std::string error;
        if (BuildProgram(name, shader, p, error)) {
            result = &programs.emplace(name + "#" + shader->name(), p).first->second;
        } else {
            EngineLog(LogSeverity::Error, "shader \"" + shader->name() + "\": " + error);
        }
    } else {
        result = &it->second;
    }
    boundProgram = 0;
    byShader[shader] = result;
    return result;
}

bool GlRenderer::Impl::EnsureTarget(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    if (w == width && h == height && fbo != 0) return true;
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
    storage(depthRb, GL_DEPTH_COMPONENT24, samples);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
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

GLuint GlRenderer::Impl::TextureFor(const Texture* t) {
    if (t == nullptr) t = Texture::White();
    GpuTexture& g = textures[t->uid()];
    g.lastUsed = frame;
    if (g.id != 0 && g.version == t->version()) return g.id;
    if (g.id == 0) glGenTextures(1, &g.id);
    g.version = t->version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    const auto& px = t->pixels();
    GLenum internal = t->singleChannel ? GL_R8 : (t->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8);
    if (t->singleChannel) {
        // Only the red channel carries data: pack it tightly.
        std::vector<std::uint8_t> red(static_cast<std::size_t>(t->width()) * static_cast<std::size_t>(t->height()));
        for (std::size_t i = 0; i < red.size(); ++i) red[i] = px[i * 4];
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t->width(), t->height(), 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    bool mips = !t->singleChannel && t->filter == Texture::Filter::Linear;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    GLint minFilter = t->filter == Texture::Filter::Nearest ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filter == Texture::Filter::Nearest ? GL_NEAREST : GL_LINEAR);
    GLint wrap = t->wrap == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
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
        glBindVertexArray(g.vao);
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
        glBindVertexArray(g.vao);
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

void GlRenderer::Impl::SetGlobals(const Program& p) {
    for (const Program::Slot& s : p.slots) {
        if (!s.global) continue;
        const PropertyValue* v = ShaderGlobals::values().Find(s.property);
        Rgba c = v != nullptr ? v->value : Rgba{};
        switch (s.type) {
            case GL_FLOAT: glUniform1f(s.location, c.r); break;
            case GL_FLOAT_VEC4: glUniform4f(s.location, c.r, c.g, c.b, c.a); break;
            case GL_FLOAT_VEC3: glUniform3f(s.location, c.r, c.g, c.b); break;
            case GL_SAMPLER_2D:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.unit));
                glBindTexture(GL_TEXTURE_2D, TextureFor(v != nullptr ? v->texture : nullptr));
                break;
            default: break;
        }
    }
}

void GlRenderer::Impl::SetMaterial(const Program& p, const Material& m, const PropertySheet* block) {
    const Shader* shader = m.shader();
    for (const Program::Slot& s : p.slots) {
        if (s.global) continue;
        const PropertyValue* v = block != nullptr ? block->Find(s.property) : nullptr;
        if (v == nullptr) v = m.values().Find(s.property);
        const ShaderPropertyDecl& decl = shader->desc().properties[static_cast<std::size_t>(s.declIndex)];
        Rgba c = v != nullptr ? v->value : decl.defaultValue;
        switch (s.type) {
            case GL_FLOAT: glUniform1f(s.location, c.r); break;
            case GL_FLOAT_VEC4: {
                // Authored colours are gamma-encoded; the frame is linear.
                if (decl.kind == PropertyKind::Color) c = Linear(c);
                glUniform4f(s.location, c.r, c.g, c.b, c.a);
                break;
            }
            case GL_SAMPLER_2D:
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s.unit));
                glBindTexture(GL_TEXTURE_2D, TextureFor(v != nullptr ? v->texture : nullptr));
                break;
            default: break;
        }
    }
}

void GlRenderer::Impl::DrawSky(const Mat4& invViewProj) {
    UseProgram(*sky);
    glUniformMatrix4fv(sky->invViewProj, 1, GL_FALSE, invViewProj.Data());
    SetGlobals(*sky);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++stats->drawCalls;
    ++stats->triangles;
}

void GlRenderer::Impl::DrawItems(std::size_t begin, std::size_t end, bool transparent) {
    static const int kThickness = Shader::PropertyToID("_outlineThickness");
    const auto& items = scene.items();
    const Shader* lastShader = nullptr;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (std::size_t i = begin; i < end; ++i) {
        const DrawItem& it = items[i];
        const Shader* shader = it.material->shader();
        Program* prog = ProgramFor(shader);
        if (prog == nullptr) continue;
        UseProgram(*prog);
        if (shader != lastShader) {
            glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, viewProj.Data());
            if (prog->cameraPos >= 0) glUniform3f(prog->cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
            if (prog->lightDir >= 0) glUniform3f(prog->lightDir, kLightDir.x, kLightDir.y, kLightDir.z);
            SetGlobals(*prog);
            lastShader = shader;
        }
        const ShaderDesc& d = shader->desc();
        GpuMesh* gm = MeshFor(it.mesh);
        glBindVertexArray(gm->vao);
        glUniformMatrix4fv(prog->model, 1, GL_FALSE, it.model.Data());
        SetMaterial(*prog, *it.material, it.block);
        bool blend = transparent || d.blend != BlendMode::Opaque;
        if (blend) {
            glEnable(GL_BLEND);
            if (d.blend == BlendMode::Additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        } else {
            glDisable(GL_BLEND);
        }
        float thickness = 0.0f;
        if (it.outline) {
            const PropertyValue* v = it.block != nullptr ? it.block->Find(kThickness) : nullptr;
            thickness = v != nullptr ? v->value.r : it.material->GetFloat(kThickness);
        }
        bool outline = it.outline && thickness > 0.0f && prog->outlinePass >= 0;
        auto drawHull = [&] {
            glUniform1i(prog->outlinePass, 1);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glDepthMask(blend ? GL_FALSE : GL_TRUE);
            glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
            glUniform1i(prog->outlinePass, 0);
            ++stats->drawCalls;
            stats->triangles += gm->indexCount / 3;
        };
        // The outline hull is the pushed-out mesh's back faces. Behind an opaque
        // body it goes second, so the depth test throws away all of it but the
        // rim; a blended body is drawn over its hull instead.
        if (outline && blend) drawHull();
        if (prog->outlinePass >= 0) glUniform1i(prog->outlinePass, 0);
        if (d.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(d.cull == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
        glDrawElements(GL_TRIANGLES, gm->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
        stats->triangles += gm->indexCount / 3;
        if (outline && !blend) drawHull();
        ++stats->items;
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::EnsureQuadIndices(std::size_t quads) {
    if (quadIndices.size() >= quads * 6) return;
    std::size_t n = std::max<std::size_t>(quads, 256);
    quadIndices.resize(n * 6);
    for (std::size_t q = 0; q < n; ++q) {
        auto b = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* i = &quadIndices[q * 6];
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
}

void GlRenderer::Impl::DrawParticles(const Camera& cam) {
    const auto& effects = scene.particleEffects();
    if (effects.empty()) return;
    Vec3 right = cam.transform().right();
    Vec3 up = cam.transform().up();
    Vec3 fwd = cam.transform().forward();
    UseProgram(*particles);
    glUniformMatrix4fv(particles->viewProj, 1, GL_FALSE, viewProj.Data());
    glBindVertexArray(particleVao);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (const ParticleEffect* e : effects) {
        particleVerts.clear();
        const bool square = e->shape == ParticleShape::Square;
        for (const Particle& p : e->particles()) {
            float size = e->SizeOf(p) * 0.5f;
            if (size <= 0.0f) continue;
            Rgba c = Linear(e->ColorOf(p));
            float rad = p.rotation * mathf::kDeg2Rad;
            float cs = std::cos(rad), sn = std::sin(rad);
            Vec3 ax = right * cs + up * sn;
            Vec3 ay = up * cs - right * sn;
            float light = 1.0f;
            if (square) {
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
                const float v[11] = {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], c.r, c.g, c.b, c.a,
                                     square ? 1.0f : 0.0f, light};
                particleVerts.insert(particleVerts.end(), v, v + 11);
            }
        }
        (void)fwd;
        std::size_t quads = particleVerts.size() / 44;
        if (quads == 0) continue;
        stats->particles += static_cast<int>(quads);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts.size() * sizeof(float)), particleVerts.data(), GL_STREAM_DRAW);
        if (quads > particleCapacity) {
            EnsureQuadIndices(quads);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)), quadIndices.data(), GL_STATIC_DRAW);
            particleCapacity = quadIndices.size() / 6;
        }
        if (e->additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
        stats->triangles += static_cast<int>(quads * 2);
    }
    glDepthMask(GL_TRUE);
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
        const Vec2 uv[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}};
        for (int k = 0; k < 4; ++k) {
            const float v[10] = {q.corners[k].x, q.corners[k].y, uv[k].x, uv[k].y, c.r, c.g, c.b, c.a, mode, q.scale};
            overlayVerts.insert(overlayVerts.end(), v, v + 10);
        }
    }
    UseProgram(*overlay);
    glUniform2f(overlay->screenSize, static_cast<float>(width), static_cast<float>(height));
    Font* font = Font::Default();
    glUniform1f(overlay->distanceRange, font != nullptr ? font->distanceRange() : 0.1f);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVerts.size() * sizeof(float)), overlayVerts.data(), GL_STREAM_DRAW);
    if (quads.size() > overlayCapacity) {
        EnsureQuadIndices(quads.size());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)), quadIndices.data(), GL_STATIC_DRAW);
        overlayCapacity = quadIndices.size() / 6;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // One draw per run of quads on the same texture.
    std::size_t start = 0;
    while (start < quads.size()) {
        std::size_t end = start + 1;
        while (end < quads.size() && quads[end].texture == quads[start].texture) ++end;
        glBindTexture(GL_TEXTURE_2D, TextureFor(quads[start].texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(start * 6 * sizeof(std::uint32_t)));
        ++stats->drawCalls;
        stats->triangles += static_cast<int>((end - start) * 2);
        start = end;
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::PresentEncoded(int pw, int ph) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pw, ph);
#if !defined(WOBBLE_GLES)
    glDisable(GL_FRAMEBUFFER_SRGB);  // the shader writes the encoded bytes itself
#endif
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    UseProgram(*present);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolveTex);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    ++stats->triangles;
}

void GlRenderer::Impl::Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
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
    glDepthMask(GL_TRUE);
    static const int kHorizon = Shader::PropertyToID("_tarvoAmbiance_horizonColor");
    Rgba clear = ShaderGlobals::GetColor(kHorizon);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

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
        // Opaque first, then the sky where they left the far plane, so the
        // sky's per-pixel work is only spent where it shows.
        I.DrawItems(0, I.scene.firstTransparent(), false);
        I.DrawSky(I.viewProj.Inverse());
        I.DrawItems(I.scene.firstTransparent(), I.scene.items().size(), true);
        I.DrawParticles(*cam);
        // The authoring aids over the scene (only the editor fills them).
        if (const DebugDraw* dd = world.Get<DebugDraw>()) stats_.drawCalls += I.debug.Draw(*dd, I.viewProj, w, h);
    }
    I.DrawOverlay();

    // Resolve, then present.
    GLuint finished = I.fbo;
    if (I.resolveFbo != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.resolveFbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        finished = I.resolveFbo;
    }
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
    if (I.frame % 60 == 0) I.Evict();
}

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

void GlRenderer::Finish() {
    if (impl_->ready) glFinish();
}

bool GlRenderer::ReadPixels(ImageRgba8& out) {
    Impl& I = *impl_;
    if (!I.ready || I.fbo == 0) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.resolveFbo != 0 ? I.resolveFbo : I.fbo);
    out.width = I.width;
    out.height = I.height;
    out.pixels.resize(static_cast<std::size_t>(I.width) * static_cast<std::size_t>(I.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, I.width, I.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame's alpha is not a picture's: screenshots are opaque.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace wobble
