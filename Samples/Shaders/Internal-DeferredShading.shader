# The deferred shading path's lighting shader (the graphics settings' "m_Deferred"). Pass 0 lights
# the G-buffer's pixels with one light into the lighting buffer, blended by "_SrcBlend" and
# "_DstBlend" (the loop sets one-one for HDR, else destination-colour-zero over exp2(-light));
# the loop sets its stencil, culling and depth test. Pass 1 composes the LDR lighting buffer
# ("_LightBuffer", -log2 of it) into the camera target on deferred pixels (stencil bit 7).
shader Hidden/Internal-DeferredShading
property _SrcBlend "" float 1
property _DstBlend "" float 1
subshader
  pass LIGHT
    state zWrite 0
    state rtBlend0.srcBlend 1 _SrcBlend
    state rtBlend0.destBlend 1 _DstBlend
    variant DeferredShading.glsl DIRECTIONAL
    variant DeferredShading.glsl DIRECTIONAL SHADOWS_DEPTH
    variant DeferredShading.glsl DIRECTIONAL SHADOWS_SCREEN
    variant DeferredShading.glsl DIRECTIONAL_COOKIE
    variant DeferredShading.glsl DIRECTIONAL_COOKIE SHADOWS_DEPTH
    variant DeferredShading.glsl DIRECTIONAL_COOKIE SHADOWS_SCREEN
    variant DeferredShading.glsl POINT
    variant DeferredShading.glsl POINT SHADOWS_CUBE
    variant DeferredShading.glsl POINT_COOKIE
    variant DeferredShading.glsl POINT_COOKIE SHADOWS_CUBE
    variant DeferredShading.glsl SPOT
    variant DeferredShading.glsl SPOT SHADOWS_DEPTH
  end
  pass FINAL
    state zTest 8
    state zWrite 0
    state culling 0
    state stencilRef 128 _StencilNonBackground
    state stencilReadMask 128
    state stencilWriteMask 0
    state stencilOp.comp 3
    variant DeferredBlit.glsl
  end
end
