// The see-through pass: a renderer marked seeThrough (the jelly) is drawn a
// second time, after the rest of the 3D picture, only where something stands
// in front of it (depth test "greater"), as a translucent silhouette: bands of
// its own tint and a darker shade of it, with a rim in its outline colour, so
// it reads through light walls, dark walls and walls of its own colour. Each
// vertex is
// drawn nearer the camera along its own view ray by u_bias world units:
// that leaves it where it is on screen but keeps pieces lying flush on the
// body (the face) and the body's own near side from counting as cover.

uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
uniform float u_bias;

uniform vec4 _tint;
uniform vec4 _outlineColor;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

out vec3 v_normal;
out vec3 v_toCamera;
out vec3 v_worldPos;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    vec3 toCamera = u_cameraPos - world.xyz;
    float d = length(toCamera);
    if (d > 1e-4) world.xyz += toCamera / d * min(u_bias, 0.5 * d);
    v_normal = normalize(mat3(u_model) * a_normal);
    v_toCamera = toCamera;
    v_worldPos = world.xyz;
    gl_Position = u_viewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_normal;
in vec3 v_toCamera;
in vec3 v_worldPos;
out vec4 o_color;

void main() {
    float facing = abs(dot(normalize(v_normal), normalize(v_toCamera)));
    // Diagonal bands a quarter of a unit apart, on the body itself: the same
    // look at every screen size, and plainly not the body's own surface.
    float band = step(0.5, fract((v_worldPos.x + v_worldPos.y) * 4.0));
    vec3 shade = mix(_tint.rgb, _outlineColor.rgb, 0.55);
    vec3 col = mix(_tint.rgb, shade, band);
    // The edge in the outline colour, so the shape holds on a wall of the body's own colour.
    float edge = smoothstep(0.55, 0.85, 1.0 - facing);
    col = mix(col, _outlineColor.rgb, edge);
    o_color = vec4(col, mix(0.75, 0.95, edge));
}
#endif
