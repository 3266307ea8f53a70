// Each invocation adds _Step to its element.
layout(local_size_x = 4) in;
layout(std140) uniform AddParams { int _Step; };
layout(std430, binding = 0) buffer Values { int values[]; };
void main()
{
    values[gl_GlobalInvocationID.x] += _Step;
}
