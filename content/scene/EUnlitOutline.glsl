// After-images: an unlit copy of a unit's pose, brightest along its outline, fading with
// "_AlphaValue" (the seconds it has left: 1 and more is fully there).
#shader "Pellam/EUnlitOutline"
#fragment
#version 330 core
uniform vec4 _Color;
uniform float _AlphaValue;
uniform vec4 uCameraPosition;
in vec3 vWorldPosition;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float edge = 1.0 - abs(dot(n, normalize(uCameraPosition.xyz - vWorldPosition)));
    vec3 glow = _Color.rgb * (0.35 + 0.65 * edge);
    fragColor = vec4(glow, clamp(_AlphaValue, 0.0, 1.0) * (0.3 + 0.7 * edge));
}
