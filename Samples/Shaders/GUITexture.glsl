// The quads are in screen pixels under the pixel projection.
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
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 vColor;
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = texture(_MainTex, vTexCoord) * vColor * 2.0;
}
#endif
