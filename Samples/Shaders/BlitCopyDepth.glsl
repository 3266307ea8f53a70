uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 vTexCoord;
layout(location = 0) out highp vec4 outColor;
void main()
{
    highp float depth = texture(_MainTex, vTexCoord).r;
    gl_FragDepth = depth;
    outColor = vec4(depth);
}
#endif
