uniform highp vec4 _MainTex_ST;
#ifdef VERTEX
// The blit's quad spans 0..1 under the device's orthographic projection.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 vTexCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = texture(_MainTex, vTexCoord);
}
#endif
