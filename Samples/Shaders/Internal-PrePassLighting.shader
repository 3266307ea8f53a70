# The legacy deferred lighting path's lighting shader (the graphics settings' "m_LegacyDeferred"):
# pass 0 multiplies one light's exp2(-light) into the LDR light buffer (cleared white), from the
# normals texture and the depth copy (the deferred shading program with "_LegacyLighting" 1); the
# objects' final passes read the buffer back. Pass 1, the HDR camera's, adds the same value.
shader Hidden/Internal-PrePassLighting
property _LegacyLighting "" float 1
property _DstBlend "" float 0
subshader
  pass LIGHT
    state zWrite 0
    state rtBlend0.srcBlend 2
    state rtBlend0.destBlend 0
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
  pass LIGHTHDR
    state zWrite 0
    state rtBlend0.srcBlend 1
    state rtBlend0.destBlend 1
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
end
