// A full-screen triangle in _Color times the centre texel of _MainTex.
uniform mediump vec4 _Color;
uniform lowp sampler2D _MainTex;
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
    outColor = _Color * texture(_MainTex, vec2(0.5, 0.5));
}
#endif
