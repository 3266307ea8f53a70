// Each invocation counts itself through the buffer's counter and writes _Base + its index.
layout(local_size_x = 4) in;
layout(std140) uniform FillParams { int _Base; };
layout(std430, binding = 0) buffer Values { int values[]; };
layout(binding = 0, offset = 0) uniform atomic_uint Values_counter;
void main()
{
    atomicCounterIncrement(Values_counter);
    values[gl_GlobalInvocationID.x] = _Base + int(gl_GlobalInvocationID.x);
}
