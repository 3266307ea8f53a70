uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vColor;
out highp vec2 vTexCoord;
void main()
{
    vColor = in_COLOR0;
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
in lowp vec4 vColor;
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    // The glyph texture holds coverage in its alpha channel (an Alpha8 texture samples as alpha).
    outColor = vec4(vColor.rgb * _Color.rgb, vColor.a * _Color.a * texture(_MainTex, vTexCoord).a);
}
#endif
