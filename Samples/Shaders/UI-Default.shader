# The canvases' default shader (the default UI material's): the main texture, plus the canvas's
# texture sample add (which turns alpha-only textures white), times the vertex colour and the
# material's tint; outside the element's clip rect (while the canvas says it clips) transparent;
# blended over what is already drawn; the stencil reference, comparison, pass operation and read
# and write masks and the colour write mask come from the stencil properties (masks' materials set
# them; the defaults neither test nor write the stencil). The depth test is the canvas's global z-test mode (always
# while overlays draw, less-or-equal in front of cameras); no depth writes, no culling. The
# VEXRA_UI_ALPHACLIP variant (stencil writers' materials enable it and set "_AlphaClip" to 1)
# discards the pixels it would draw (nearly) transparent, so that they write no stencil.
shader "UI/Default"
property _MainTex "Sprite Texture" texture white 2
property _Color "Tint" color 1 1 1 1
property _StencilCompare "Stencil Comparison" float 8
property _StencilRef "Stencil Reference" float 0
property _StencilPass "Stencil Operation" float 0
property _StencilWriteMask "Stencil Write Mask" float 255
property _StencilReadMask "Stencil Read Mask" float 255
property _ColorWriteMask "Colour Write Mask" float 15
property _AlphaClip "Alpha Clip" float 0
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  tag PreviewType Plane
  tag CanUseSpriteAtlas True
  pass
    state zTest 4 vexra_GUIZTestMode
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    state rtBlend0.colMask 15 _ColorWriteMask
    state stencilRef 0 _StencilRef
    state stencilReadMask 255 _StencilReadMask
    state stencilWriteMask 255 _StencilWriteMask
    state stencilOp.comp 8 _StencilCompare
    state stencilOp.pass 0 _StencilPass
    variant UI-Default.glsl
    variant UI-Default.glsl VEXRA_UI_ALPHACLIP
  end
end
