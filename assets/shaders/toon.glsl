// The game's toon shader. Lit side / shadow side in two bands, the shadow
// side tinted by the level's shadow colour; a rim light, optional gloss; then
// mask colour, exposure and pulse; then linear and vertical fog.
//
// Built a second time with OUTLINE_PASS defined: the outline hull. It pushes
// the mesh out along its outline normals and draws the back faces in the
// outline colour, fogged like the body.
//
// TEXTURED and GLOSS are defined only for the materials that have a texture
// and a gloss above 0 (the shader's switches): the software driver runs both
// sides of a branch, so a pixel that skipped them behind a uniform would still
// pay for a texture read and the highlight.

uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;     // towards the light, world space

uniform vec4 _tint;
#ifdef TEXTURED
uniform sampler2D _tex;
#endif
uniform vec4 _alphaOverride;
uniform float _exposure;
uniform float _alpha;
uniform float _pulse;
uniform vec4 _pulseColor;
uniform vec4 _outlineColor;
uniform float _outlineThickness;
uniform float _outlineAlpha;
uniform float _rim;
uniform float _gloss;
uniform float _texScale;
uniform float _worldUV;
uniform float _softness;
uniform vec4 _sideColor;

uniform vec4 _tarvoAmbiance_shadowColor;
uniform vec4 _tarvoAmbiance_horizonColor;
uniform vec4 _tarvoAmbiance_skyColor;
uniform vec4 _tarvoAmbiance_fogColor;
uniform float _tarvoAmbiance_linearFogStart;
uniform float _tarvoAmbiance_linearFogDepth;
uniform float _tarvoAmbiance_linearFogBlend;
uniform float _tarvoAmbiance_verticalFogStartHeight;
uniform float _tarvoAmbiance_verticalFogDepth;
uniform float _tarvoAmbiance_verticalFogBlend;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_outlineNormal;

out vec3 v_worldPos;
#ifndef OUTLINE_PASS
out vec3 v_normal;
#endif
#if defined(TEXTURED) && !defined(OUTLINE_PASS)
out vec2 v_uv;
#endif

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    mat3 normalMatrix = mat3(u_model);
#ifdef OUTLINE_PASS
    // World-space thickness, whatever the object's scale.
    vec3 on = normalize(normalMatrix * a_outlineNormal);
    world.xyz += on * _outlineThickness;
    // Level surfaces (textured in world units) meet flush: a ramp sinks into
    // the ground, a wall stands on it. Their hulls sit back along the view
    // ray by a few thicknesses, which leaves them where they are on screen but
    // behind a face lying that close in front, so an edge buried in the next
    // piece draws no line across that piece's face.
    if (_worldUV > 0.5) world.xyz += normalize(world.xyz - u_cameraPos) * (4.0 * _outlineThickness);
#else
    v_normal = normalize(normalMatrix * a_normal);
#endif
#if defined(TEXTURED) && !defined(OUTLINE_PASS)
    v_uv = a_uv;
#endif
    v_worldPos = world.xyz;
    gl_Position = u_viewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_worldPos;
#ifndef OUTLINE_PASS
in vec3 v_normal;
#endif
#if defined(TEXTURED) && !defined(OUTLINE_PASS)
in vec2 v_uv;
#endif
out vec4 o_color;

float FogAmount() {
    float dist = length(v_worldPos - u_cameraPos);
    float lin = clamp((dist - _tarvoAmbiance_linearFogStart) / max(_tarvoAmbiance_linearFogDepth, 1e-4), 0.0, 1.0);
    float ver = clamp((_tarvoAmbiance_verticalFogStartHeight - v_worldPos.y) / max(_tarvoAmbiance_verticalFogDepth, 1e-4), 0.0, 1.0);
    // Most of a level is nearer and higher than its fog: no powers to take there.
    if (lin > 0.0) lin = pow(lin, max(_tarvoAmbiance_linearFogBlend, 1e-3));
    if (ver > 0.0) ver = pow(ver, max(_tarvoAmbiance_verticalFogBlend, 1e-3));
    return max(lin, ver) * _tarvoAmbiance_fogColor.a;
}

#ifdef OUTLINE_PASS
void main() {
    vec3 oc = mix(_outlineColor.rgb, _tarvoAmbiance_fogColor.rgb, FogAmount());
    o_color = vec4(oc, _outlineColor.a * _outlineAlpha * _alpha);
}
#else
void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(u_cameraPos - v_worldPos);
    vec3 base = _tint.rgb;
#ifdef TEXTURED
    vec2 uv = v_uv;
    if (_worldUV > 0.5) {
        // Level surfaces: the texture is laid on in world units along the face's main axis.
        vec3 an = abs(n);
        uv = an.y > an.x && an.y > an.z ? v_worldPos.xz : (an.x > an.z ? v_worldPos.zy : v_worldPos.xy);
    }
    base *= texture(_tex, uv * _texScale).rgb;
#endif
    // Two-tone surfaces: faces that do not look up take the side colour.
    base *= mix(_sideColor.rgb, vec3(1.0), smoothstep(0.35, 0.75, n.y));

    float ndl = dot(n, u_lightDir);
    float lit = smoothstep(-0.02 - _softness, 0.06 + _softness, ndl);
    // The level's shadow colour tints the dark band; without one, plain darkening.
    vec3 shade = mix(vec3(0.62, 0.62, 0.70), _tarvoAmbiance_shadowColor.rgb, _tarvoAmbiance_shadowColor.a);
    vec3 col = base * mix(shade, vec3(1.0), lit);
    // Faces turned up read brighter than sides, so shapes keep their depth.
    col *= 0.84 + 0.2 * clamp(n.y, 0.0, 1.0);

    // Powers by multiplying: the same values as pow() for less work per pixel.
    float edge = 1.0 - clamp(dot(n, v), 0.0, 1.0);
    float fres = edge * edge * edge;
    col += vec3(_rim * fres * (0.35 + 0.65 * lit)) * mix(vec3(1.0), base, 0.4);
#ifdef GLOSS
    {
        vec3 h = normalize(u_lightDir + v);
        float s = max(dot(n, h), 0.0);
        float s2 = s * s;
        float s4 = s2 * s2;
        float s8 = s4 * s4;
        float highlight = smoothstep(0.82, 0.86, s8 * s8 * s8);  // s^24
        col += vec3(_gloss * highlight * lit);
    }
#endif

    col = mix(col, _alphaOverride.rgb, _alphaOverride.a);
    col *= _exposure;
    col = mix(col, _pulseColor.rgb, clamp(_pulse, 0.0, 1.0) * _pulseColor.a);
    col = mix(col, _tarvoAmbiance_fogColor.rgb, FogAmount());
    o_color = vec4(col, _alpha * _tint.a);
}
#endif
#endif
