#version 330 core
// Straight colour in the framebuffer's B, G, R, A order; the pipeline blends by source alpha.
in vec4 fragColor;
out vec4 outColor;
void main()
{
    outColor = fragColor.bgra;
}
