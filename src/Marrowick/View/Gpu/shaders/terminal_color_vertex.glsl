#version 330 core
// ColorVertex: a corner of a flat triangle.
layout(location = 0) in vec2 position;
layout(location = 2) in vec4 color;
uniform vec2 viewportSize;
out vec4 fragColor;
void main()
{
    // Drawable pixels run y up; the framebuffer holds the top row first, the order a read-back
    // hands to the window.
    vec2 clip = position / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    fragColor = color;
}
