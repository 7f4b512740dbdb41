/*
 * Turns the recorded lines and shapes into two CPU vertex arrays of one shared layout, uploads the
 * filled part of each and draws both twice, once per depth test. Draw runs Init on the first frame
 * that has something to show; if that fails, the reason is logged once and later Draw calls return
 * 0. The depth buffer is read but not written, so the scene's depth must already be in the bound
 * frame.
 */
#include "engine/render/gl/gl_debug_pass.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/asset_paths.h"
#include "engine/render/debug_draw.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builder.h"

namespace wobble {

namespace {

// position 3, other end 3, colour 4, extra 4 (line side, or the normal)
constexpr int kFloatsPerVertex = 14;
// How much of a hidden aid still shows through what hides it.
constexpr float kSeeThroughFade = 0.3f;

void PutVertex(float* v, const Vec3& p, const Vec3& other, const float* color, const Vec3& extra) {
    v[0] = p.x; v[1] = p.y; v[2] = p.z;
    v[3] = other.x; v[4] = other.y; v[5] = other.z;
    v[6] = color[0]; v[7] = color[1]; v[8] = color[2]; v[9] = color[3];
    v[10] = extra.x; v[11] = extra.y; v[12] = extra.z; v[13] = 0.0f;
}

void LinearColor(const Rgba& c, float* out) {
    // Authored colours are gamma-encoded; the frame is linear.
    Rgba l = c.ToLinear();
    out[0] = l.r; out[1] = l.g; out[2] = l.b; out[3] = l.a;
}

// The layout above, as the shader's attributes 0..3.
constexpr int kAttributeSizes[4] = {3, 3, 4, 4};

}  // namespace

GlDebugPass::~GlDebugPass() {
    // Init sets this last, so a pass that never started makes no GL calls here. One that did needs
    // its context current.
    if (!ready_) return;
    glDeleteProgram(program_);
    GLuint vaos[] = {vao_, solidVao_};
    glDeleteVertexArrays(2, vaos);
    GLuint bufs[] = {lineVbo_, lineIbo_, solidVbo_, solidIbo_};
    glDeleteBuffers(4, bufs);
}

bool GlDebugPass::Init(std::string& error) {
    if (ready_) return true;
    std::string source;
    if (!ReadAssetFile("shaders/debug.glsl", source)) {
        error = "shader program assets/shaders/debug.glsl cannot be read";
        return false;
    }
    program_ = gl::CompileAndLink("debug", source, error);
    if (program_ == 0) return false;
    uViewProj_ = glGetUniformLocation(program_, "u_viewProj");
    uScreen_ = glGetUniformLocation(program_, "u_screenSize");
    uWidth_ = glGetUniformLocation(program_, "u_lineWidth");
    uSolid_ = glGetUniformLocation(program_, "u_solid");
    uFade_ = glGetUniformLocation(program_, "u_fade");

    lineFloats_ = kMaxLines * 4 * kFloatsPerVertex;
    solidFloats_ = kMaxSolidVertices * kFloatsPerVertex;
    lineVerts_.assign(lineFloats_, 0.0f);
    solidVerts_.assign(solidFloats_, 0.0f);
    std::vector<std::uint32_t> quads(kMaxLines * 6);
    for (std::size_t q = 0; q < kMaxLines; ++q) {
        auto b = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* i = &quads[q * 6];
        // Line vertices come as a(-1), a(+1), b(-1), b(+1). Since the sides flip at b, b(-1) lies
        // on the same side as a(+1), so 0, 1, 2, 3 walks round the quad and the triangles 0-1-2
        // and 0-2-3 fill it without crossing.
        i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
    }
    // Leaves the vertex array and both its buffers bound, which the glBufferData calls after it
    // rely on.
    gl::MakeStreamingVao(vao_, lineVbo_, lineIbo_, kAttributeSizes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineFloats_ * sizeof(float)), nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(std::uint32_t)), quads.data(), GL_STATIC_DRAW);
    // Solids are plain triangle lists: their index buffer stays empty.
    gl::MakeStreamingVao(solidVao_, solidVbo_, solidIbo_, kAttributeSizes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(solidFloats_ * sizeof(float)), nullptr, GL_STREAM_DRAW);
    glBindVertexArray(0);
    unitCube_ = mesh_builder::Box({1, 1, 1});
    unitSphere_ = mesh_builder::Sphere(0.5f, 16, 10);
    ready_ = true;
    return true;
}

void GlDebugPass::Upload(unsigned buffer, const std::vector<float>& data, std::size_t floats) {
    // The array buffer binding is not part of a vertex array, so none needs to be bound here. The
    // storage keeps its Init size: floats must not exceed it, which Draw ensures by capping both
    // counts.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), data.data());
}

int GlDebugPass::Draw(const DebugDraw& dd, const Mat4& viewProj, int width, int height) {
    if (dd.lines().empty() && dd.shapes().empty()) return 0;
    if (!ready_) {
        if (failed_) return 0;
        std::string error;
        if (!Init(error)) {
            failed_ = true;
            EngineLog(LogSeverity::Error, "the debug drawing cannot start: " + error);
            return 0;
        }
    }
    // Lines: four vertices each, both edges of a quad that the shader widens.
    const std::size_t lines = std::min(dd.lines().size(), kMaxLines);
    float color[4];
    for (std::size_t i = 0; i < lines; ++i) {
        const DebugLine& l = dd.lines()[i];
        LinearColor(l.color, color);
        float* v = &lineVerts_[i * 4 * kFloatsPerVertex];
        // Each end's far point is the other end, so the sides flip at b.
        PutVertex(v, l.a, l.b, color, {-1, 0, 0});
        PutVertex(v + kFloatsPerVertex, l.a, l.b, color, {1, 0, 0});
        PutVertex(v + 2 * kFloatsPerVertex, l.b, l.a, color, {-1, 0, 0});
        PutVertex(v + 3 * kFloatsPerVertex, l.b, l.a, color, {1, 0, 0});
    }
    std::size_t solidVertices = 0;
    for (const DebugShape& s : dd.shapes()) {
        const Mesh* mesh = s.kind == DebugShape::Kind::Cube     ? unitCube_.get()
                           : s.kind == DebugShape::Kind::Sphere ? unitSphere_.get()
                                                                : s.mesh;
        if (mesh == nullptr) continue;
        // A trailing partial triangle is dropped: 38 indices give 36 vertices. The first shape
        // that would overflow the buffer ends the loop, so the shapes after it are left out too,
        // even small ones.
        const std::size_t n = mesh->indices.size() - mesh->indices.size() % 3;
        if (solidVertices + n > kMaxSolidVertices) break;
        LinearColor(s.color, color);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint32_t idx = mesh->indices[k];
            if (idx >= mesh->positions.size()) continue;
            Vec3 p = s.model.MultiplyPoint(mesh->positions[idx]);
            Vec3 nn = idx < mesh->normals.size() ? s.model.MultiplyVector(mesh->normals[idx]).Normalized() : Vec3{0, 0, -1};
            // Solids are drawn without indices, so each corner gets a vertex of its own. They have
            // no other end, so p fills both positions.
            PutVertex(&solidVerts_[solidVertices * kFloatsPerVertex], p, p, color, nn);
            ++solidVertices;
        }
    }
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.Data());
    // Clip space spans 2 units across the screen, so half the size is pixels per unit: 540 for a
    // width of 1080.
    glUniform2f(uScreen_, static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    glUniform1f(uWidth_, lineWidth_ * 0.5f);
    if (lines > 0) Upload(lineVbo_, lineVerts_, lines * 4 * kFloatsPerVertex);
    if (solidVertices > 0) Upload(solidVbo_, solidVerts_, solidVertices * kFloatsPerVertex);
    glEnable(GL_DEPTH_TEST);
    // With depth writes off, both passes test against the scene's depth alone and the aids do not
    // hide one another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    int calls = 0;
    // First what the scene hides, faintly; then what shows, in full.
    for (int pass = 0; pass < 2; ++pass) {
        // The two tests are exact opposites, so a sample is drawn either faintly or in full, not
        // both.
        glDepthFunc(pass == 0 ? GL_GREATER : GL_LEQUAL);
        glUniform1f(uFade_, pass == 0 ? kSeeThroughFade : 1.0f);
        if (solidVertices > 0) {
            glUniform1i(uSolid_, 1);
            glBindVertexArray(solidVao_);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(solidVertices));
            ++calls;
        }
        if (lines > 0) {
            glUniform1i(uSolid_, 0);
            glBindVertexArray(vao_);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(lines * 6), GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
    }
    // Only the depth function, depth mask and vertex array are put back. Blending stays on,
    // culling off and the program bound, so a caller that caches GL state must forget it after
    // this.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return calls;
}

}  // namespace wobble
