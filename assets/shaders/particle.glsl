// Particle cards, built facing the camera on the CPU. a_shape.x: 0 soft blob,
// 1 flat card (confetti, lit a little by its tumble in a_shape.y), each plus 2
// for a card that adds its light. The colour goes out premultiplied (blend
// one, one minus source alpha), additive cards with zero alpha, so every
// card draws in one batch whatever its blending.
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
    bool additive = v_shape.x > 1.5;
    float shape = additive ? v_shape.x - 2.0 : v_shape.x;
    vec3 rgb;
    float a;
    if (shape > 0.5) {
        rgb = v_color.rgb * (0.7 + 0.3 * v_shape.y);
        a = v_color.a;
    } else {
        float r = length(v_uv * 2.0 - 1.0);
        rgb = v_color.rgb;
        a = v_color.a * smoothstep(1.0, 0.55, r);
    }
    o_color = vec4(rgb * a, additive ? 0.0 : a);
}
#endif
