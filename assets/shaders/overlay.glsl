// The screen overlay. a_mode.x: 0 picture (texture times colour), 1 text from
// the distance-field atlas, 2 text with a dark outline; a_mode.y is the
// atlas-to-screen scale of the text.
uniform vec2 u_screenSize;
uniform sampler2D u_tex;
uniform float u_distanceRange;  // atlas 0..1 units per atlas pixel

#ifdef VERTEX
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_mode;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_mode;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_mode = a_mode;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
in vec2 v_mode;
out vec4 o_color;
void main() {
    if (v_mode.x < 0.5) {
        o_color = texture(u_tex, v_uv) * v_color;
        return;
    }
    float d = texture(u_tex, v_uv).r;
    // One screen pixel in distance units.
    float px = u_distanceRange / max(v_mode.y, 1e-3);
    float edge = 0.47;  // a touch past the glyph's edge: labels read bolder
    float fill = clamp((d - edge) / px + 0.5, 0.0, 1.0);
    if (v_mode.x < 1.5) {
        o_color = vec4(v_color.rgb, v_color.a * fill);
        return;
    }
    float outlineEdge = edge - 2.2 * px;
    float outline = clamp((d - outlineEdge) / px + 0.5, 0.0, 1.0);
    vec3 dark = v_color.rgb * 0.08;
    vec4 c = mix(vec4(dark, 0.75 * outline), vec4(v_color.rgb, 1.0), fill);
    o_color = vec4(c.rgb, c.a * v_color.a);
}
#endif
