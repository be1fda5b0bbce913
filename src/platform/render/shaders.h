#pragma once
// GLSL ES 3.00 bodies of the scene shaders (gl::buildProgram adds the version line).
#include <cstddef>
#include <string>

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

// The lit fragment shader is built for the local lights a scene has: SPOT_SLOTS and
// POINT_SLOTS, each 0, 1, 2 or 4, are defined before it (litBuildName and litBuildDefines). One
// or two slots are a constant count, each compiled on its own; a slot whose light is missing has
// no colour and adds nothing. Four slots are a loop to the renderer's count (uSpotCount,
// uPointCount). A driver compiles a light indexed by a loop variable into per-pixel loads, which
// made the first draw's compile of a scene with one point light nearly twice as slow on software
// drivers; four lights each compiled on its own cost more than the loop.
inline constexpr int kLightSlotSizes[4] = {0, 1, 2, 4};
inline constexpr size_t kLitBuildCount = 16;  // spot slot size index * 4 + point slot size index

// The build index of a scene with `spots` spot and `points` point lights (more than 4 count as
// 4).
inline size_t litBuildFor(int spots, int points) {
  auto sizeIndex = [](int n) { return n <= 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : 3; };
  return size_t(sizeIndex(spots) * 4 + sizeIndex(points));
}
inline int litSpotSlots(size_t build) {
  return kLightSlotSizes[build / 4];
}
inline int litPointSlots(size_t build) {
  return kLightSlotSizes[build % 4];
}
// "lit" without local lights, else e.g. "lit_s1_p0".
inline std::string litBuildName(size_t build) {
  if (build == 0) return "lit";
  return "lit_s" + std::to_string(litSpotSlots(build)) + "_p" + std::to_string(litPointSlots(build));
}
inline std::string litBuildDefines(size_t build) {
  return "#define SPOT_SLOTS " + std::to_string(litSpotSlots(build)) + "\n#define POINT_SLOTS " +
         std::to_string(litPointSlots(build)) + "\n";
}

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
#if SPOT_SLOTS > 2
uniform int uSpotCount;
#define SPOT_COUNT uSpotCount
#else
#define SPOT_COUNT SPOT_SLOTS
#endif
#if POINT_SLOTS > 2
uniform int uPointCount;
#define POINT_COUNT uPointCount
#else
#define POINT_COUNT POINT_SLOTS
#endif
#if SPOT_SLOTS > 0
uniform vec4 uSpotPos[SPOT_SLOTS];
uniform vec4 uSpotDir[SPOT_SLOTS];
uniform vec3 uSpotColor[SPOT_SLOTS];
#endif
#if POINT_SLOTS > 0
uniform vec4 uPointPos[POINT_SLOTS];
uniform vec3 uPointColor[POINT_SLOTS];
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
#if SPOT_SLOTS > 0
    for (int i = 0; i < SPOT_COUNT; ++i) {
      vec3 l = uSpotPos[i].xyz - vWorld;
      float d = length(l);
      l /= max(d, 0.0001);
      float att = clamp(1.0 - d / uSpotPos[i].w, 0.0, 1.0);
      float cone = smoothstep(uSpotDir[i].w, mix(uSpotDir[i].w, 1.0, 0.15), dot(-l, uSpotDir[i].xyz));
      light += uSpotColor[i] * max(dot(n, l), 0.0) * att * att * cone;
    }
#endif
#if POINT_SLOTS > 0
    for (int i = 0; i < POINT_COUNT; ++i) {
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

// One triangle over the viewport; the direction of each pixel picks the sky colour. The
// direction is linear across the screen before it is normalised, so the corners work it out and
// the pixels only normalise it (the far point's w is positive for every camera and is left
// out): a matrix in each pixel made the first draw's compile much slower on software drivers.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vDir = (uInvViewProj * vec4(p, 1.0, 1.0)).xyz;
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  float h = normalize(vDir).y;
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
