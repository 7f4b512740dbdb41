// The editor's authoring aids over the scene. Lines are quads a few pixels
// wide, widened on screen (a_other is the line's far end, a_side which edge);
// solids are lit softly from the front so spheres and cubes read as shapes.
// u_fade dims what the depth test hides, for the see-through pass.
uniform mat4 u_viewProj;
uniform vec2 u_screenSize;
uniform float u_lineWidth;
uniform int u_solid;
uniform float u_fade;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_other;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_extra;  // lines: side in x; solids: normal in xyz
out vec4 v_color;
out vec3 v_normal;
void main() {
    v_color = a_color;
    v_normal = a_extra.xyz;
    vec4 clip = u_viewProj * vec4(a_position, 1.0);
    if (u_solid == 0) {
        vec4 otherClip = u_viewProj * vec4(a_other, 1.0);
        float w = max(clip.w, 1e-4);
        float ow = max(otherClip.w, 1e-4);
        vec2 a = clip.xy / w * u_screenSize;
        vec2 b = otherClip.xy / ow * u_screenSize;
        vec2 d = b - a;
        float len = length(d);
        vec2 dir = len > 1e-6 ? d / len : vec2(1.0, 0.0);
        vec2 normal = vec2(-dir.y, dir.x);
        clip.xy += normal * a_extra.x * u_lineWidth / u_screenSize * w;
    }
    gl_Position = clip;
}
#endif

#ifdef FRAGMENT
in vec4 v_color;
in vec3 v_normal;
out vec4 o_color;
void main() {
    vec3 c = v_color.rgb;
    if (u_solid != 0) {
        vec3 n = normalize(v_normal);
        // Two-sided: flat markers look the same from either side.
        float light = 0.6 + 0.4 * abs(dot(n, normalize(vec3(-0.4, 0.7, -0.6))));
        c *= light;
    }
    o_color = vec4(c, v_color.a * u_fade);
}
#endif
