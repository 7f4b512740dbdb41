// The last copy of a frame to a screen whose buffer is not sRGB (WebGL's
// canvas): the finished frame is sampled (decoded to linear light) and its
// sRGB bytes are written out. One triangle covering the screen.
uniform sampler2D u_tex;

#ifdef VERTEX
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;
vec3 EncodeSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(low, high, step(vec3(0.0031308), c));
}
void main() {
    o_color = vec4(EncodeSrgb(texture(u_tex, v_uv).rgb), 1.0);
}
#endif
