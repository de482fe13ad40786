// Guide masks: the UI's image drawing, hidden where the hole mask "_HollowTex" is transparent.
// The mask's scale and offset take the image's texture coordinates to the mask's.
#shader "UI/Hollow"
#fragment
#version 330 core
uniform sampler2D _MainTex;
uniform sampler2D _HollowTex;
uniform vec4 _HollowTex_ST;
uniform vec4 _Color;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv) * vColor * _Color;
    fragColor = vec4(c.rgb, c.a * texture(_HollowTex, vUv * _HollowTex_ST.xy + _HollowTex_ST.zw).a);
}
