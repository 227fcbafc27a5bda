#version 330 core
// ColorCell, one instance a cell: six vertices covering [position, position + size]. Drawn so only
// where a buffer holds more records than a buffer texture may.
layout(location = 0) in vec2 cellPosition;
layout(location = 1) in vec2 cellSize;
layout(location = 2) in vec4 color;
uniform vec2 viewportSize;
out vec4 fragColor;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main()
{
    vec2 corner = corners[gl_VertexID % 6];
    // Drawable pixels run y up; the framebuffer holds the top row first, the order a read-back
    // hands to the window.
    vec2 clip = (cellPosition + corner * cellSize) / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    fragColor = color;
}
