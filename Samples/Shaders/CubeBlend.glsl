// The cube passes' quad carries the face's corner directions as its texture coordinates.
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vDirection;
void main()
{
    vDirection = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
in highp vec3 vDirection;
layout(location = 0) out highp vec4 outColor;
void main()
{
    outColor = mix(textureLod(_TexA, vDirection, _Level), textureLod(_TexB, vDirection, _Level), _value);
}
#endif
