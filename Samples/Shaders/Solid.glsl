// Positions through the object and view-projection matrices, drawn in the error colour (magenta).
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
layout(location = 0) out mediump vec4 outColor;
void main()
{
    outColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
