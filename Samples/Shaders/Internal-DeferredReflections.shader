# The deferred shading path's reflections (the graphics settings' "m_DeferredReflections"). Pass 0
# draws the scene's default reflection (a quad) or one probe (its grown box, or a quad when the box
# holds both clip planes) into the reflections texture on deferred pixels: the cube map of
# "vexra_SpecCube0" seen along the view ray mirrored about the G-buffer's normal (box projected
# when the probe asks for it), times the G-buffer's specular colour, its alpha the probe's weight
# fading over the blend distance; the loop sets "_SrcBlend" / "_DstBlend" (one-zero for the default
# reflection, alpha blending for the probes), its stencil, culling and depth test. Pass 1 adds the
# reflections texture ("_CameraReflectionsTexture") into the lighting buffer: as exp2(-reflection)
# multiplied in for an LDR buffer, added for HDR.
shader Hidden/Internal-DeferredReflections
property _SrcBlend "" float 1
property _DstBlend "" float 0
subshader
  pass REFLECTIONS
    state zWrite 0
    state rtBlend0.srcBlend 1 _SrcBlend
    state rtBlend0.destBlend 1 _DstBlend
    variant DeferredReflections.glsl
  end
  pass ADD
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 1 _SrcBlend
    state rtBlend0.destBlend 1 _DstBlend
    variant DeferredReflections.glsl ADD
  end
end
