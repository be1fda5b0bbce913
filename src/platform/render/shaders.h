#pragma once
// GLSL ES 3.00 bodies of the scene shaders (gl::buildProgram adds the version line).

namespace qv::shaders {

// Attribute locations shared by every mesh shader.
//   0 position, 1 normal, 2 uv, 3 colour; 4..7 instance model matrix, 8..10 its normal matrix,
//   11 its material colour (so one call draws instances whose materials differ only in colour).
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec3 iN0;
layout(location = 9) in vec3 iN1;
layout(location = 10) in vec3 iN2;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
out vec4 vShadow;
void main() {
  mat4 model = mat4(iM0, iM1, iM2, iM3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iN0, iN1, iN2) * aNormal;
  vUv = aUv * uTiling;
  vColor = aColor;
  vTint = iColor;
  vShadow = uShadowMatrix * world;
  gl_Position = uViewProj * world;
}
)";

// The lit fragment shader is built for the local lights a view has, with its lines of kLitBuilds
// before it: "lit" (no spot or point light, as most views), "lit_spots", "lit_points" and
// "lit_spots_points". A loop over lights is a large part of the shader's code, which a driver
// compiles again for every pipeline state the program is drawn with, and with no light of its
// kind it adds nothing to a pixel. Index: 1 with spot lights, 2 with point lights.
struct LitBuild {
  const char* name;
  const char* defines;
};
inline constexpr LitBuild kLitBuilds[4] = {
    {"lit", "#define SPOT_LIGHTS 0\n#define POINT_LIGHTS 0\n"},
    {"lit_spots", "#define SPOT_LIGHTS 1\n#define POINT_LIGHTS 0\n"},
    {"lit_points", "#define SPOT_LIGHTS 0\n#define POINT_LIGHTS 1\n"},
    {"lit_spots_points", "#define SPOT_LIGHTS 1\n#define POINT_LIGHTS 1\n"},
};

inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
in vec4 vShadow;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uLit;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform int uHasSun;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uShadows;
uniform int uReceive;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowDistance;
uniform sampler2DShadow uShadowMap;
#if SPOT_LIGHTS
uniform int uSpotCount;
uniform vec4 uSpotPos[4];
uniform vec4 uSpotDir[4];
uniform vec3 uSpotColor[4];
#endif
#if POINT_LIGHTS
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
#endif
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

float sunShadow(float camDist) {
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - 0.0005));
  float s = sum / 9.0;
  // Fade out toward the end of the shadowed range instead of a hard edge.
  float fade = smoothstep(uShadowDistance * 0.8, uShadowDistance, camDist);
  return mix(s, 1.0, fade);
}

vec3 applyFog(vec3 c, float dist) {
  if (uFogMode < 0) return c;
  float f;
  if (uFogMode == 0) f = clamp((dist - uFogParams.y) / max(uFogParams.z - uFogParams.y, 0.001), 0.0, 1.0);
  else if (uFogMode == 1) f = 1.0 - exp(-uFogParams.x * dist);
  else { float d = uFogParams.x * dist; f = 1.0 - exp(-d * d); }
  return mix(c, uFogColor, f);
}

void main() {
  vec4 base = vTint * texture(uTex, vUv) * vColor;
  float camDist = length(vWorld - uCamPos);
  vec3 rgb = base.rgb;
  if (uLit != 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // A hint of sky above and ground below keeps unlit sides from looking flat.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y);
    if (uHasSun != 0) {
      float ndl = max(dot(n, -uSunDir), 0.0);
      float s = (uShadows != 0 && uReceive != 0 && ndl > 0.0) ? sunShadow(camDist) : 1.0;
      light += uSunColor * ndl * (1.0 - uShadowStrength * (1.0 - s));
    }
    // The light loops run to the renderer's counts (at most 4) rather than to a constant: a
    // constant bound gets unrolled, and the unrolled body makes the first draw's shader compile
    // several times slower on software drivers, for the same result.
#if SPOT_LIGHTS
    for (int i = 0; i < uSpotCount; ++i) {
      vec3 l = uSpotPos[i].xyz - vWorld;
      float d = length(l);
      l /= max(d, 0.0001);
      float att = clamp(1.0 - d / uSpotPos[i].w, 0.0, 1.0);
      float cone = smoothstep(uSpotDir[i].w, mix(uSpotDir[i].w, 1.0, 0.15), dot(-l, uSpotDir[i].xyz));
      light += uSpotColor[i] * max(dot(n, l), 0.0) * att * att * cone;
    }
#endif
#if POINT_LIGHTS
    for (int i = 0; i < uPointCount; ++i) {
      vec3 l = uPointPos[i].xyz - vWorld;
      float d = length(l);
      l /= max(d, 0.0001);
      float att = clamp(1.0 - d / uPointPos[i].w, 0.0, 1.0);
      light += uPointColor[i] * max(dot(n, l), 0.0) * att * att;
    }
#endif
    rgb *= light;
  }
  rgb += uEmission;
  fragColor = vec4(applyFog(rgb, camDist), base.a);
}
)";

inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// One triangle over the viewport; the direction of each pixel picks the sky colour.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w);
  float h = dir.y;
  vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, sqrt(h)) : mix(uHorizon, uGround, clamp(-h * 6.0, 0.0, 1.0));
  if (uFog != 0) c = mix(uFogColor, c, smoothstep(0.0, 0.35, h));
  fragColor = vec4(c, 1.0);
}
)";

// Lines and particle billboards: world-space vertices with colour and uv.
inline constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (uFogMode >= 0) {
    float dist = length(vWorld - uCamPos);
    float f;
    if (uFogMode == 0) f = clamp((dist - uFogParams.y) / max(uFogParams.z - uFogParams.y, 0.001), 0.0, 1.0);
    else if (uFogMode == 1) f = 1.0 - exp(-uFogParams.x * dist);
    else { float d = uFogParams.x * dist; f = 1.0 - exp(-d * d); }
    c.rgb = mix(c.rgb, uFogColor, f);
  }
  fragColor = c;
}
)";

}  // namespace qv::shaders
