// The background behind everything: from the horizon colour below the
// (shifted) horizon to the sky colour above it, over horizonLength of the
// view direction's height. Drawn as one triangle covering the screen.
uniform mat4 u_invViewProj;
uniform vec4 _tarvoAmbiance_horizonColor;
uniform vec4 _tarvoAmbiance_skyColor;
uniform float _tarvoAmbiance_horizonLength;
uniform float _tarvoAmbiance_horizonShift;

#ifdef VERTEX
out vec3 v_ray;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // The view ray through this corner, from the near plane to the far one.
    // Under a perspective it is linear across the screen, so the corners'
    // rays interpolate to each pixel's own.
    vec4 nearP = u_invViewProj * vec4(p, -1.0, 1.0);
    vec4 farP = u_invViewProj * vec4(p, 1.0, 1.0);
    v_ray = farP.xyz / farP.w - nearP.xyz / nearP.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec3 v_ray;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_ray);
    float h = dir.y + _tarvoAmbiance_horizonShift;
    float t = _tarvoAmbiance_horizonLength > 1e-4 ? clamp(h / _tarvoAmbiance_horizonLength, 0.0, 1.0) : step(0.0, h);
    t = t * t * (3.0 - 2.0 * t);
    o_color = vec4(mix(_tarvoAmbiance_horizonColor.rgb, _tarvoAmbiance_skyColor.rgb, t), 1.0);
}
#endif
