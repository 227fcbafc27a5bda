#version 330 core
// Colour pixels (premultiplied, their bytes B, G, R, A in the texture's red, green, blue and alpha)
// times the record's colour: premultiplied out.
uniform sampler2D atlas;
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 outColor;
void main()
{
    outColor = texture(atlas, fragTexCoord).bgra * fragColor;
}
