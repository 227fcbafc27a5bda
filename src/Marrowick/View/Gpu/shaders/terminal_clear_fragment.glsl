#version 330 core
// The clear's colour from its uniform: handed on by the vertex stage it would be interpolated
// flat, and a software driver draws a flat-shaded rectangle as two triangles.
uniform vec4 clearColor;
out vec4 outColor;
void main()
{
    outColor = clearColor;
}
