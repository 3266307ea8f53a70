// The LDR lighting buffer (exp2(-light) per channel) decoded into the camera target.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform mediump sampler2D _LightBuffer;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    mediump vec4 encoded = texelFetch(_LightBuffer, ivec2(gl_FragCoord.xy), 0);
    outColor = vec4(-log2(max(encoded.rgb, vec3(1.0 / 1024.0))), 1.0);
}
#endif
