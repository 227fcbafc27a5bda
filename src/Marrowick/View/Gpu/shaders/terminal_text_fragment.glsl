#version 330 core
// Colour pixels (premultiplied, stored B, G, R, A as the framebuffer is) times the record's colour:
// premultiplied out.
uniform sampler2D atlas;
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 outColor;
void main()
{
    outColor = texture(atlas, fragTexCoord) * fragColor.bgra;
}
