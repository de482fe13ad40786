// The battle units' look: lit by the scene's lights, a rim light along the silhouette
// ("_Rimpower"), a tint laid over the body ("_DebuffColor" by "_Debuffpower") and the whole
// unit faded by "_AlphaValue".
#shader "Demo/Unit"
#fragment
#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform float _Rimpower;
uniform float _Debuffpower;
uniform vec4 _DebuffColor;
uniform float _AlphaValue;
uniform vec4 uCameraPosition;
uniform vec4 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[4];
uniform vec4 uLightColor[4];
in vec2 vUv;
in vec3 vWorldPosition;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPosition.xyz - vWorldPosition);
    vec4 albedo = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    vec3 light = uAmbient.rgb;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPosition[i].w != 0.0 ? normalize(uLightPosition[i].xyz - vWorldPosition)
                                                  : uLightPosition[i].xyz;
        light += uLightColor[i].rgb * max(dot(n, toLight), 0.0);
    }
    vec3 body = mix(albedo.rgb * light, _DebuffColor.rgb, clamp(_Debuffpower, 0.0, 1.0) * 0.7);
    float rim = pow(1.0 - max(dot(n, toEye), 0.0), 2.5) * _Rimpower;
    fragColor = vec4(body + vec3(1.0, 0.85, 0.45) * rim, albedo.a * clamp(_AlphaValue, 0.0, 1.0));
}
