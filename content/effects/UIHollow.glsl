// Guide masks: the UI's image drawing, hidden where the hole mask "_HollowTex" is transparent.
// The mask spans the image's texture coordinates: the whole rectangle of an untextured image or
// of one showing a whole texture.
#shader "UI/Hollow"
#fragment
#version 330 core
uniform sampler2D _MainTex;
uniform sampler2D _HollowTex;
uniform vec4 _Color;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUv) * vColor * _Color;
    fragColor = vec4(c.rgb, c.a * texture(_HollowTex, vUv).a);
}
