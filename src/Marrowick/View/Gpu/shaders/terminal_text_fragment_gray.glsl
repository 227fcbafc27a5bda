#version 330 core
// One coverage channel: the record's colour at that coverage, premultiplied, in the framebuffer's
// B, G, R, A order.
uniform sampler2D atlas;
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 outColor;
void main()
{
    float coverage = texture(atlas, fragTexCoord).r;
    outColor = vec4(fragColor.bgr * fragColor.a, fragColor.a) * coverage;
}
