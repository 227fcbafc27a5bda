#version 330 core
// One coverage channel: the record's colour at that coverage, premultiplied.
uniform sampler2D atlas;
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 outColor;
void main()
{
    float coverage = texture(atlas, fragTexCoord).r;
    outColor = vec4(fragColor.rgb * fragColor.a, fragColor.a) * coverage;
}
