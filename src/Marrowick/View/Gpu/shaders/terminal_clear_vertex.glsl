#version 330 core
// The whole viewport as one rectangle of two triangles: a partial frame's clear, bounded by the
// scissor to the band it draws. (A scissored clear costs a software driver a draw of its own with
// every piece of state saved and put back; a rectangle it fills as one, where a triangle over the
// viewport it shades block by block.) The corners go in the order and winding of a cell's (the
// cell stages turn y over), which the driver takes for one rectangle.
const vec2 corners[6] = vec2[6](vec2(-1.0, 1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(1.0, -1.0), vec2(-1.0, -1.0));
void main()
{
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
