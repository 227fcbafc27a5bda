#version 330 core
// ColorVertex: a corner of a flat triangle.
layout(location = 0) in vec2 position;
layout(location = 2) in vec4 color;
uniform vec2 viewportSize;
out vec4 fragColor;
void main()
{
    gl_Position = vec4(position / viewportSize * 2.0 - 1.0, 0.0, 1.0);
    fragColor = color;
}
