// Particle cards, built facing the camera on the CPU. a_shape.x: 0 soft blob,
// 1 flat card (confetti, lit a little by its tumble in a_shape.y).
uniform mat4 u_viewProj;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_shape;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
in vec2 v_shape;
out vec4 o_color;
void main() {
    if (v_shape.x > 0.5) {
        o_color = vec4(v_color.rgb * (0.7 + 0.3 * v_shape.y), v_color.a);
        return;
    }
    float r = length(v_uv * 2.0 - 1.0);
    float a = smoothstep(1.0, 0.55, r);
    o_color = vec4(v_color.rgb, v_color.a * a);
}
#endif
