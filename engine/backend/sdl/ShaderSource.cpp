/*
 * Holds the GLSL sources for toon-shaded meshes, their outlines, the sky, particles and the
 * interface, as vertex and fragment pairs whose outputs and inputs must match in name and type.
 * The strings carry no #version line and no float precision, so both must be put in front when a
 * shader is compiled for OpenGL ES 3.0. Macros defined there, such as FOG, TEXTURED or GLYPH, pick
 * the variant. The mesh and outline shaders share attribute locations for position, model matrix
 * and iParams, whose x scales brightness, y opacity and z outline width.
 */
#include "engine/backend/sdl/ShaderSource.h"

namespace engine::ShaderSource {

// Colours authored in materials, meshes and the interface are sRGB; lighting and fog are done in
// linear light and the result goes back to sRGB. The ambiance's sky, horizon and fog colours arrive
// linear already.

const char* const TOON_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec4 iTint;
layout(location = 10) in vec4 iMask;
layout(location = 11) in vec4 iPulse;
layout(location = 13) in vec4 iParams;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUV;
flat out vec4 vMask;
flat out vec4 vPulse;
flat out vec2 vParams;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix turns normals like the inverse transpose (up to a positive factor once the
    // determinant's sign is applied), without an inverse per vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vWorld = world.xyz;
    vec4 color = aColor * iTint;
    vColor = vec4(ToLinear(color.rgb), color.a);
    vUV = aUV;
    vMask = vec4(ToLinear(iMask.rgb), iMask.a);
    vPulse = vec4(ToLinear(iPulse.rgb), iPulse.a);
    vParams = iParams.xy;
    gl_Position = uViewProjection * world;
}
)";

// Band turns the light angle into flat steps: a dot product of 0.3 passes the edge at 0 but not
// the one at 0.45, so band is 0.5 and the light lies midway between uShadowColor and white. The
// edges assume uLightDirection has unit length and points towards the light. Order matters at the
// end: the mask covers the pulse, and fog covers both. The stronger of the two fogs counts, not
// their sum; the lower limits on range and exponent avoid a division by zero and pow(0, 0), which
// GLSL leaves undefined.
const char* const TOON_FRAGMENT = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUV;
flat in vec4 vMask;
flat in vec4 vPulse;
flat in vec2 vParams;

uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
uniform vec3 uShadowColor;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform float uSkyLight;
uniform vec4 uFogColor;
uniform vec3 uLinearFog;
uniform vec3 uVerticalFog;

out vec4 fragColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

// A hard step with an edge one pixel wide, so bands are flat but not jagged.
float Band(float edge, float x) {
    float w = max(fwidth(x), 1e-4) * 0.75;
    return smoothstep(edge - w, edge + w, x);
}

// Drawn without FOG only when no fragment of the draw lies inside either fog, where this is zero.
float Fog(vec3 world) {
    float distanceFog = clamp((length(uCameraPosition - world) - uLinearFog.x) / max(uLinearFog.y, 1e-3), 0.0, 1.0);
    float heightFog = clamp((uVerticalFog.x - world.y) / max(uVerticalFog.y, 1e-3), 0.0, 1.0);
    float amount = max(pow(distanceFog, max(uLinearFog.z, 0.01)), pow(heightFog, max(uVerticalFog.z, 0.01)));
    return amount * uFogColor.a;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPosition - vWorld);
#ifdef TEXTURED
    vec4 texel = texture(uTexture, vUV);
    vec4 albedo = vec4(ToLinear(texel.rgb), texel.a) * vColor;
#else
    // The plain white texture: its texel is exactly one, so sampling and converting it changes nothing.
    vec4 albedo = vColor;
#endif

    // Three bands of key light: shadow, half and full; the shadow band takes the ambiance's colour.
    float ndl = dot(n, uLightDirection);
    float band = 0.5 * Band(0.0, ndl) + 0.5 * Band(0.45, ndl);
    vec3 light = mix(uShadowColor, vec3(1.0), band);
    // Sky light from above, horizon light from below: a step too, so bands stay flat.
    light += mix(uHorizonColor, uSkyColor, Band(0.0, n.y)) * uSkyLight;
    vec3 rgb = albedo.rgb * light * vParams.x;

    // A rim of light on the lit side's silhouette.
    float rim = Band(0.62, 1.0 - max(dot(n, toEye), 0.0)) * Band(0.0, ndl);
    rgb += rim * 0.3 * (albedo.rgb + vec3(0.2));

    rgb = mix(rgb, vPulse.rgb, clamp(vPulse.a, 0.0, 1.0));
    rgb = mix(rgb, vMask.rgb, clamp(vMask.a, 0.0, 1.0));
#ifdef FOG
    rgb = mix(rgb, uFogColor.rgb, Fog(vWorld));
#endif
#ifdef TRANSPARENT
    fragColor = vec4(ToSrgb(rgb), clamp(albedo.a * vParams.y, 0.0, 1.0));
#else
    fragColor = vec4(ToSrgb(rgb), 1.0);
#endif
}
)";

// The offset is added after the model transform, so scaling an object doesn't thicken its outline:
// a shell vector of length 1.5 with iParams.z at 0.02 moves the vertex 0.03 world units at any
// ordinary scale. The cofactor matrix only supplies the direction, and a shell of zero length
// leaves the vertex in place. FOG must be defined alike here and in OUTLINE_FRAGMENT, because it
// decides whether vColor is handed over linear or already in sRGB.
const char* const OUTLINE_VERTEX = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec3 aShell;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 12) in vec4 iOutline;
layout(location = 13) in vec4 iParams;

uniform mat4 uViewProjection;

out vec3 vWorld;
flat out vec4 vColor;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 ToSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
    vec3 shell = cofactor * aShell * handedness;
    float len = length(shell);
    // The shell keeps its model-space length (it reaches past corners) but points the world's way.
    vec3 offset = len > 1e-6 ? shell / len * length(aShell) : vec3(0.0);
    vec4 world = model * vec4(aPosition, 1.0);
    world.xyz += offset * iParams.z;
    vWorld = world.xyz;
    // The colour is flat: converted once here rather than for every fragment. Without fog it is final.
#ifdef FOG
    vec3 rgb = ToLinear(iOutline.rgb);
#else
    vec3 rgb = ToSrgb(ToLinear(iOutline.rgb));
#endif
#ifdef TRANSPARENT
    vColor = vec4(rgb, iOutline.a * iParams.y);
#else
    vColor = vec4(rgb, iOutline.a);
#endif
    gl_Position = uViewProjection * world;
}
)";

// With FOG the incoming colour is linear and is converted after mixing; without it the colour is
// final, and converting again would wash it out. The fog formula repeats the one in TOON_FRAGMENT,
// so change both together or outlines will fade differently from the objects they surround.
// Without FOG the camera and fog uniforms are unused, so looking up their locations can give -1.
const char* const OUTLINE_FRAGMENT = R"(
in vec3 vWorld;
flat in vec4 vColor;

uniform vec3 uCameraPosition;
uniform vec4 uFogColor;
uniform vec3 uLinearFog;
uniform vec3 uVerticalFog;

out vec4 fragColor;

vec3 ToSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

void main() {
#ifdef FOG
    float distanceFog = clamp((length(uCameraPosition - vWorld) - uLinearFog.x) / max(uLinearFog.y, 1e-3), 0.0, 1.0);
    float heightFog = clamp((uVerticalFog.x - vWorld.y) / max(uVerticalFog.y, 1e-3), 0.0, 1.0);
    float fog = max(pow(distanceFog, max(uLinearFog.z, 0.01)), pow(heightFog, max(uVerticalFog.z, 0.01))) * uFogColor.a;
    vec3 rgb = mix(vColor.rgb, uFogColor.rgb, fog);
    fragColor = vec4(ToSrgb(rgb), clamp(vColor.a, 0.0, 1.0));
#else
    fragColor = vec4(vColor.rgb, clamp(vColor.a, 0.0, 1.0));
#endif
}
)";

// Needs no vertex buffer: a draw of three vertices gives ids 0, 1 and 2, which yield the corners
// in that order. Depth comes out as 1, the far plane, so against a depth buffer cleared to 1 a
// strict "less" test would reject the sky.
const char* const SKY_VERTEX = R"(
out vec2 vNdc;
void main() {
    // One triangle covering the screen: (-1,-1), (3,-1), (-1,3).
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vNdc = corner;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// Rebuilds the view ray of each pixel by unprojecting a point on the near plane and one on the far
// plane; the divisions by w are needed for a perspective camera. The blend follows the ray's
// height: with uHorizonLength 0.5 and uHorizonShift 0.1, a ray.y of 0.15 gives t = 0.5, -0.1 or
// lower is pure horizon and 0.4 or higher pure sky. Mixing happens in linear light, before the
// conversion to sRGB.
const char* const SKY_FRAGMENT = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform float uHorizonLength;
uniform float uHorizonShift;
out vec4 fragColor;

vec3 ToSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float t = clamp((ray.y + uHorizonShift) / max(uHorizonLength, 1e-3), 0.0, 1.0);
    fragColor = vec4(ToSrgb(mix(uHorizonColor, uSkyColor, t)), 1.0);
}
)";

// Builds a quad that faces the camera by stepping from the centre along the camera's right and up
// vectors. Corners must run from -0.5 to 0.5, since adding 0.5 makes them texture coordinates;
// with unit camera vectors iCenterSize.w is then the full edge length. For size 2, corner (0.5,
// 0.5) lies one unit right and one up, at UV (1, 1).
const char* const PARTICLE_VERTEX = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenterSize;
layout(location = 2) in vec4 iColor;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vUV;
out vec4 vColor;

void main() {
    vec3 world = iCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iCenterSize.w;
    vUV = aCorner + 0.5;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Without a texture the quad becomes a soft disc: full opacity out to 0.55 of the radius, half at
// 0.775 and none from 1 on, so the quad's corners are discarded. Colours are multiplied as they
// come, with no conversion to linear light, unlike in the mesh shaders.
const char* const PARTICLE_FRAGMENT = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform int uTextured;
out vec4 fragColor;

void main() {
    vec4 color = vColor * uTint;
    if (uTextured != 0) {
        color *= texture(uTexture, vUV);
    } else {
        float d = length(vUV * 2.0 - 1.0);
        color.a *= 1.0 - smoothstep(0.55, 1.0, d);
    }
    if (color.a <= 0.003) {
        discard;
    }
    fragColor = color;
}
)";

// Positions are pixels from the lower-left corner: on a 1080x1920 screen (270, 1440) becomes
// (-0.5, 0.5). aShape and aFill are passed flat, so all corners of a quad must carry the same
// values. aLocal is measured from the rectangle's centre in the units of aShape, because
// UI_FRAGMENT computes the distance to the rounded edge from it: with half size (50, 20) and
// radius 8, the point (50, 0) has distance 0 and gets half coverage, which smooths the edge.
const char* const UI_VERTEX = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;

uniform vec2 uScreenSize;

out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vShape;
flat out vec4 vFill;

void main() {
    vUV = aUV;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape: half width, half height, corner radius, mode (0 plain rounded rectangle, 1 sprite, 2 glyph).
// vFill: a radial wedge's centre (0..1 of the rectangle), start angle, signed sweep (0: no wedge).
const char* const UI_FRAGMENT = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vShape;
flat in vec4 vFill;

uniform sampler2D uTexture;

out vec4 fragColor;

const float TAU = 6.28318530718;

// One variant per kind of quad (GLYPH, SPRITE, else the rounded rectangle) and WEDGE for radial fills:
// a software renderer runs every branch of a shader for every fragment, so each draw carries only its
// own (vShape.w names the kind too).
void main() {
    vec4 color = vColor;
#if defined(GLYPH)
    color.a *= texture(uTexture, vUV).r;
#elif defined(SPRITE)
    color *= texture(uTexture, vUV);
#else
    vec2 halfSize = vShape.xy;
    float radius = vShape.z;
    vec2 q = abs(vLocal) - (halfSize - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    color.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
#ifdef WEDGE
    if (vFill.w != 0.0) {
        vec2 p = vLocal / max(vShape.xy * 2.0, vec2(1e-3)) + 0.5 - vFill.xy;
        float angle = atan(p.y, p.x);
        float along = mod((angle - vFill.z) * sign(vFill.w), TAU);
        if (along > abs(vFill.w)) {
            discard;
        }
    }
#endif
    if (color.a <= 0.002) {
        discard;
    }
    fragColor = color;
}
)";

} // namespace engine::ShaderSource
