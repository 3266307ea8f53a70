// Compiles stage by stage but does not link: the fragment stage reads a varying the vertex stage
// never writes.
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
in mediump vec4 v_Missing;
layout(location = 0) out mediump vec4 outColor;
void main()
{
    outColor = v_Missing;
}
#endif
