// _MainTex's red, _Detail's green and _Tint's blue, each read at the textures' centre.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Tint;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _Detail;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vec4(texture(_MainTex, vec2(0.5, 0.5)).r, texture(_Detail, vec2(0.5, 0.5)).g, _Tint.b, 1.0);
}
#endif
