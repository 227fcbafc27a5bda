#version 330 core
// ColorCell records, two texels a cell (position and size, colour): six vertices a cell cover
// [position, position + size].
uniform samplerBuffer cells;
uniform vec2 viewportSize;
out vec4 fragColor;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main()
{
    int cell = gl_VertexID / 6;
    vec4 placement = texelFetch(cells, cell * 2);
    vec2 corner = corners[gl_VertexID % 6];
    // Drawable pixels run y up; the framebuffer holds the top row first, the order a read-back
    // hands to the window.
    vec2 clip = (placement.xy + corner * placement.zw) / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    fragColor = texelFetch(cells, cell * 2 + 1);
}
