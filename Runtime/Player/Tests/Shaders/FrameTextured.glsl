// _MainTex over the first texture coordinates, unlit.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vTexCoord;
void main()
{
    vTexCoord = in_TEXCOORD0;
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
