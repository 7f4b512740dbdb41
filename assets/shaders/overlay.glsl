// The screen overlay. a_mode.x: 0 picture (texture times colour), 1 text from
// the distance-field atlas; a_mode.y is the atlas-to-screen scale of the text.
// Every label is drawn with an outline and a soft halo around it, dark for
// light text and light for dark text, so it reads over a pale sky and over the
// darkest ground alike. Both are measured in atlas pixels, so they grow with
// the text. Pictures and text read from two units, each keeping its texture
// while the other kind draws: the driver sees the same kinds of texture all
// frame long.
//
// Built twice: for pictures, and with TEXT defined for text. One program for
// both would have the software driver run both kinds' work on every pixel
// (it runs both sides of a branch); the quads keep their order, a run of
// quads is cut where text meets a picture.
uniform vec2 u_screenSize;
uniform sampler2D u_tex;   // pictures
uniform sampler2D u_font;  // the text's distance-field atlas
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
#ifndef TEXT
void main() { o_color = texture(u_tex, v_uv) * v_color; }
#else
void main() {
    float d = texture(u_font, v_uv).r;
    // One screen pixel in distance units.
    float px = u_distanceRange / max(v_mode.y, 1e-3);
    float edge = 0.47;  // a touch past the glyph's edge: labels read bolder
    float fill = clamp((d - edge) / px + 0.5, 0.0, 1.0);
    float ring = 3.0 * u_distanceRange;  // the outline: 3 atlas pixels wide
    float outline = clamp((d - (edge - ring)) / px + 0.5, 0.0, 1.0);
    float halo = 0.45 * smoothstep(edge - 5.5 * u_distanceRange, edge - ring, d);
    // Colours here are linear: the rim of light text is a deep navy (about
    // 20, 24, 40 on screen), that of dark text nearly white.
    float lum = dot(v_color.rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 rim = lum > 0.2 ? vec3(0.007, 0.009, 0.021) : mix(v_color.rgb, vec3(1.0), 0.9);
    vec4 c = mix(vec4(rim, max(0.94 * outline, halo)), vec4(v_color.rgb, 1.0), fill);
    o_color = vec4(c.rgb, c.a * v_color.a);
}
#endif
#endif
