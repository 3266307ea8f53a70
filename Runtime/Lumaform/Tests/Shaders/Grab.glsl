// Samples the grabbed screen at the fragment's own position.
uniform mediump sampler2D _GrabTexture;
uniform highp vec4 _GrabTexture_TexelSize;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
layout(location = 0) out mediump vec4 outColor;
void main()
{
    outColor = texture(_GrabTexture, gl_FragCoord.xy * _GrabTexture_TexelSize.xy);
}
#endif
