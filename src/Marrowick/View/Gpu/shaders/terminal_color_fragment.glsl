#version 330 core
// Straight colour; the pipeline blends by source alpha.
in vec4 fragColor;
out vec4 outColor;
void main()
{
    outColor = fragColor;
}
