#version 330 core
// One triangle over the whole viewport in one colour: a partial frame's clear, bounded by the
// scissor to the band it draws. (A scissored clear costs a software driver a draw of its own with
// every piece of state saved and put back.)
uniform vec4 clearColor;
out vec4 fragColor;
void main()
{
    gl_Position = vec4(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0, 0.0, 1.0);
    fragColor = clearColor;
}
