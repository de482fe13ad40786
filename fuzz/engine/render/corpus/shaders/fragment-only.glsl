#shader "Frag/Only"
#fragment
out vec4 c;
