# Writes the stencil reference where it draws and no colour (its colour mask is 0, so the solid
# program's colour is never written): masks for later passes.
shader Hidden/Internal-StencilWrite
subshader
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.colMask 0
    state stencilRef 1 _StencilRef
    state stencilWriteMask 255
    state stencilReadMask 255
    state stencilOp.comp 8
    state stencilOp.pass 2
    variant Solid.glsl
  end
end
