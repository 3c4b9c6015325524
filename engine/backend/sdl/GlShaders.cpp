// GlShaders: the shader sources.
#include "engine/backend/sdl/GlShaders.h"

namespace engine {

namespace {
// The lighting both lit stages share: per vertex for the static batches, per pixel for the
// rest, so that both look alike.
constexpr const char* kLighting = R"(
uniform vec3 uAmbient;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform int uPointCount;
uniform vec3 uPointPosition[8];
uniform vec3 uPointColor[8];
uniform float uPointRange[8];
uniform vec3 uCameraPosition;
uniform vec3 uFog;  // start, end, on (0 or 1)

vec3 Lighting(vec3 n, vec3 world) {
  // A little more ambient from above than from below, so shapes read without shadows.
  vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * max(dot(n, uLightDirection), 0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uPointCount) break;
    vec3 toLight = uPointPosition[i] - world;
    float d = length(toLight);
    float fade = clamp(1.0 - d / uPointRange[i], 0.0, 1.0);
    light += uPointColor[i] * (fade * fade) * max(dot(n, toLight / max(d, 1e-4)), 0.0);
  }
  return light;
}

float FogAmount(vec3 world) {
  return uFog.z * clamp((length(world - uCameraPosition) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
}
)";
}  // namespace

// The source is spliced around kLighting so that Lighting and FogAmount are declared before main
// calls them. Both stages must be built with the same VERTEX_LIGHTS setting: without it this stage
// hands on zeros for vLight and vFog and the fragment stage has to work them out. uNormalMatrix
// may change a normal's length, hence the normalize before lighting. A point light of range 8 at
// distance 2 has fade 0.75 and so gives 0.5625 of its colour to a face turned straight at it.
const std::string GlShaders::kLitVertex = std::string(R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLight;
out float vFog;
)") + kLighting + R"(
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvScale;
#ifdef VERTEX_LIGHTS
  // The static batches: flat faces cut into cells of a metre, so the light and the fog worked
  // out here and blended across a cell look the same as per pixel, at a fraction of the cost.
  vLight = Lighting(normalize(vNormal), vWorld);
  vFog = FogAmount(vWorld);
#else
  vLight = vec3(0.0);
  vFog = 0.0;
#endif
  gl_Position = uViewProjection * world;
}
)";

// Per pixel, the normal is normalised again because blending between vertices shortens it.
// Emissive is added after the light, so it shows in the dark, but before the fog, which covers it
// too. With fog from 10 to 30, a point 15 away is a quarter fog colour; from 30 on nothing else is
// left. The output is opaque: the alpha of uColor is not used.
const std::string GlShaders::kLitFragment = std::string(R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLight;
in float vFog;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uFogColor;
out vec4 fragColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
)") + kLighting + R"(
void main() {
#ifdef TEXTURED
  vec3 albedo = uColor.rgb * texture(uTexture, vUv).rgb;
#else
  // An untextured material samples nothing: white would leave the colour as it is.
  vec3 albedo = uColor.rgb;
#endif
#ifdef VERTEX_LIGHTS
  vec3 light = vLight;
  float fog = vFog;
#else
  vec3 light = Lighting(normalize(vNormal), vWorld);
  float fog = FogAmount(vWorld);
#endif
  fragColor = vec4(mix(albedo * light + uEmissive, uFogColor, fog), 1.0);
}
)";

// The corners come from gl_VertexID alone, so the draw needs three vertices and no attributes.
// Vertex 1 gives (1 << 2) - 1 = 3 for x, vertex 2 gives (2 << 1) - 1 = 3 for y, and the other
// coordinates are -1. The parts beyond 1 are clipped away.
const char* const GlShaders::kEffectsVertex = R"(
void main() {
  // One triangle that covers the window: (-1,-1), (3,-1), (-1,3).
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Two coordinate systems meet here: uv is a fraction of the whole frame, as uScene is sampled,
// while fromCentre runs from -0.5 to 0.5 across the camera's viewport. The shift is therefore
// scaled by viewport over frame before it is added to uv. At the right edge with uChromatic 1 it
// is 0.5 * 0.03 = 0.015 of the view's width. In a corner d is 1 and smoothstep gives 1, so a
// uVignette of 0.625 already brings the full shade there; larger values only widen it.
const char* const GlShaders::kEffectsFragment = R"(
uniform sampler2D uScene;
uniform vec2 uFrameSize;
uniform vec4 uViewport;  // the camera's pixels: x, y, width, height
uniform float uVignette;
uniform float uChromatic;
out vec4 fragColor;
void main() {
  vec2 uv = gl_FragCoord.xy / uFrameSize;
  vec2 fromCentre = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw - 0.5;
  vec3 c;
  if (uChromatic > 0.0) {
    // Red and blue split apart toward the edges, by up to 1.5 % of the view at the corners.
    vec2 shift = fromCentre * (0.03 * uChromatic) * uViewport.zw / uFrameSize;
    c = vec3(texture(uScene, uv + shift).r, texture(uScene, uv).g, texture(uScene, uv - shift).b);
  } else {
    c = texture(uScene, uv).rgb;
  }
  // Distance from the centre, 1 in the corners, with the view's aspect so the shade is round.
  float aspect = uViewport.z / uViewport.w;
  float d = length(fromCentre * vec2(aspect, 1.0)) / length(vec2(aspect, 1.0) * 0.5);
  // The shade closes in from the edges and toward a dull red, so that a warning reads as one.
  float shade = clamp(uVignette * 1.6 * smoothstep(0.1, 0.95, d), 0.0, 1.0);
  c = mix(c, c * vec3(0.30, 0.06, 0.05), shade);
  fragColor = vec4(c, 1.0);
}
)";

// The six vertices of a quad carry the same aColor and aShape, so blending across the quad leaves
// both constant and the fragment stage can read them as values of the quad.
const char* const GlShaders::kInterfaceVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
in vec4 aShape;  // quad width, height, corner radius (in the quad's units), shape
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// Both shapes take p, measured from the quad's centre in its own units, so the quad's uv must run
// from 0 to 1. For a 100 by 40 quad with radius 10, the middle of the right edge has q = (10, -10)
// and d = 0, the outline; the corner has q = (10, 10) and d = 4.14, outside. Dividing by fwidth
// keeps the soft edge about one pixel wide at any scale. Shape numbers are compared halfway
// between whole values, and coverage goes into alpha only.
const char* const GlShaders::kInterfaceFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uTexture;
uniform float uLodBias;
out vec4 fragColor;
void main() {
  vec4 tex = texture(uTexture, vUv, uLodBias);
  float coverage = 1.0;
  vec2 size = vShape.xy;
  vec2 p = (vUv - 0.5) * size;
  float d = 0.0;
  if (vShape.w > 0.5 && vShape.w < 1.5) {
    // Rounded rectangle: signed distance to the rounded outline.
    float r = min(vShape.z, 0.5 * min(size.x, size.y));
    vec2 q = abs(p) - (0.5 * size - vec2(r));
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  } else if (vShape.w > 1.5) {
    // Ellipse filling the quad, measured in units of its shorter half axis.
    vec2 e = p / (0.5 * size);
    d = (length(e) - 1.0) * 0.5 * min(size.x, size.y);
  }
  if (vShape.w > 0.5) {
    float w = max(fwidth(d), 1e-4);
    coverage = clamp(0.5 - d / w, 0.0, 1.0);
  }
  fragColor = vec4(vColor.rgb * tex.rgb, vColor.a * tex.a * coverage);
}
)";

}  // namespace engine
