#version 330 core
// GlyphVertex: a corner of a textured triangle in drawable pixels (origin lower-left, y up).
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 color;
uniform vec2 viewportSize;
out vec2 fragTexCoord;
out vec4 fragColor;
void main()
{
    // Drawable pixels run y up; the framebuffer holds the top row first, the order a read-back
    // hands to the window.
    vec2 clip = position / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    fragTexCoord = texCoord;
    fragColor = color;
}
