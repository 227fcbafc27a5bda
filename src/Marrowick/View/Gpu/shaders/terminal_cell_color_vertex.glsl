#version 330 core
// ColorCell: six vertices a cell cover [position, position + size]. Each reads its cell's record
// through a buffer texture, two texels a cell (position and size, colour); built with INSTANCED,
// the record comes as one instance's attributes instead, for a buffer larger than a buffer
// texture may be.
#ifdef INSTANCED
layout(location = 0) in vec2 cellPosition;
layout(location = 1) in vec2 cellSize;
layout(location = 2) in vec4 color;
#else
uniform samplerBuffer cells;
#endif
uniform vec2 viewportSize;
out vec4 fragColor;
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main()
{
#ifndef INSTANCED
    int cell = gl_VertexID / 6;
    vec4 placement = texelFetch(cells, cell * 2);
    vec2 cellPosition = placement.xy;
    vec2 cellSize = placement.zw;
    vec4 color = texelFetch(cells, cell * 2 + 1);
#endif
    vec2 corner = corners[gl_VertexID % 6];
    // Drawable pixels run y up; the framebuffer holds the top row first, the order a read-back
    // hands to the window.
    vec2 clip = (cellPosition + corner * cellSize) / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    fragColor = color;
}
