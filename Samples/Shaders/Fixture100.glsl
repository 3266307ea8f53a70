uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
varying highp vec2 vTexCoord;
void main()
{
    vTexCoord = _glesMultiTexCoord0.xy;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying highp vec2 vTexCoord;
void main()
{
    gl_FragColor = texture2D(_MainTex, vTexCoord);
}
#endif
