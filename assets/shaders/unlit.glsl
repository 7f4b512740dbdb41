// Plain colour times texture.
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec4 _Color;
uniform sampler2D _MainTex;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = u_viewProj * u_model * vec4(a_position, 1.0);
}
#endif

#ifdef FRAGMENT
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = _Color * texture(_MainTex, v_uv); }
#endif
