// The tile overlay's quads: the vertex colour times the tint, its alpha scaled by the fade level.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
out lowp vec4 vColor;
void main()
{
    vColor = in_COLOR0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump float _FadeLevel;
in lowp vec4 vColor;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    lowp vec4 color = vColor * _Color;
    color.a *= clamp(_FadeLevel, 0.0, 1.0);
    outColor = color;
}
#endif
