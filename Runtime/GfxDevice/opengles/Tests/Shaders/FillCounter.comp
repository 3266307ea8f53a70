#version 310 es
// Every invocation appends its index times the scale to a structured buffer through the buffer's
// counter, and counts itself in a second buffer.
layout(local_size_x = 8) in;
uniform uint _Scale;
layout(std430, binding = 0) buffer Filled
{
    uint values[];
};
layout(binding = 0, offset = 0) uniform atomic_uint Filled_counter;
layout(std430, binding = 1) buffer Tally
{
    uint total;
};
void main()
{
    uint slot = atomicCounterIncrement(Filled_counter);
    values[slot] = gl_GlobalInvocationID.x * _Scale;
    atomicAdd(total, 1u);
}
