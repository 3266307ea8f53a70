// Canvas geometry in its vertex colour (the batches' positions are in the root canvas's space).
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
out mediump vec4 vColor;
void main()
{
    vColor = in_COLOR0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
in mediump vec4 vColor;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vColor;
}
#endif
