// The clear quad spans 0..1 under the unit orthographic projection.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
out lowp vec4 vColor;
void main()
{
    vColor = in_COLOR0;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
in lowp vec4 vColor;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vColor;
}
#endif
