/*
 * Generates primitive shapes and merges placed meshes into one. Each shape fills a Builder with
 * vertices and triangles, naming corners in cyclic order plus a rough outward direction from which
 * the winding is derived, and Build then hands the lists to a new Mesh. Merge skips the Builder:
 * it appends each piece's transformed vertices to common lists and shifts the indices to match.
 * Both paths set the positions before the attributes and indices, since Mesh checks those against
 * the vertex count.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace engine::MeshBuilder {

namespace {

/// Accumulates vertices and triangles; the orientation helpers make every face look along the normal
/// they are given, so the shapes below only have to name their corners in cyclic order.
struct Builder {
    // These four lists grow together in Add, so one index addresses the same vertex in each of
    // them.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    // Copied into each vertex as it is added, so it has to be set before the first Add.
    Color color = Color::White();

    uint32_t Add(const Vector3& position, const Vector3& normal, const Vector2& uv) {
        positions.push_back(position);
        normals.push_back(normal);
        colors.push_back(color);
        uvs.push_back(uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }

    /// A triangle of existing vertices, wound so that it faces along `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
        // The cross product points to the side the triangle faces in its present order. If that is
        // against outward, swapping two corners reverses it; only the sign of the dot product
        // counts, so outward need not be unit length or exact.
        const Vector3 face = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (Vector3::Dot(face, outward) < 0) {
            std::swap(b, c);
        }
        indices.insert(indices.end(), {a, b, c});
    }

    /// A flat triangle with its own three vertices.
    void FlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward) {
        // The corners may come in either direction, so the computed normal can point inwards and
        // is flipped towards outward. The flipped normal then decides the winding in Triangle,
        // which keeps shading and facing in agreement.
        Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
        if (Vector3::Dot(normal, outward) < 0) {
            normal = -normal;
        }
        const uint32_t ia = Add(a, normal, {0, 0});
        const uint32_t ib = Add(b, normal, {1, 0});
        const uint32_t ic = Add(c, normal, {0.5f, 1});
        Triangle(ia, ib, ic, normal);
    }

    /// A flat quad with its own four vertices; corners in cyclic order (either direction).
    void FlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                  const Vector3& outward) {
        // The normal comes from a, b and c alone, so d has to lie in their plane for the quad to
        // be flat.
        Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
        if (Vector3::Dot(normal, outward) < 0) {
            normal = -normal;
        }
        const uint32_t ia = Add(a, normal, {0, 0});
        const uint32_t ib = Add(b, normal, {1, 0});
        const uint32_t ic = Add(c, normal, {1, 1});
        const uint32_t id = Add(d, normal, {0, 1});
        // The quad is split along the diagonal from a to c, which is why the corners must run
        // around the outline; in a crossed order the two halves would not tile it.
        Triangle(ia, ib, ic, normal);
        Triangle(ia, ic, id, normal);
    }

    // Moves the lists out, so a Builder serves for one mesh only. SetVertices has to run first:
    // against a still empty mesh the other setters would reject their lists.
    std::shared_ptr<Mesh> Build(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetColors(std::move(colors));
        mesh->SetUV(std::move(uvs));
        mesh->SetTriangles(std::move(indices));
        return mesh;
    }
};

Vector3 Axis(int index, float sign = 1.0f) {
    Vector3 axis{};
    axis[index] = sign;
    return axis;
}

/// A point on the surface of a chamfered box: full half size on axis `face` (with its sign), the inner
/// half size on the others.
Vector3 ChamferPoint(int face, const Vector3& signs, const Vector3& half, const Vector3& inner) {
    Vector3 p{};
    for (int axis = 0; axis < 3; ++axis) {
        // With face 0, signs (1, -1, 1), half (1, 1, 1) and inner (0.8, 0.8, 0.8) the point is (1,
        // -0.8, 0.8): on the +x face, pulled in from its borders.
        p[axis] = signs[axis] * (axis == face ? half[axis] : inner[axis]);
    }
    return p;
}

} // namespace

std::shared_ptr<Mesh> Box(const Vector3& size, const Color& color, unsigned faces) {
    Builder builder;
    builder.color = color;
    const Vector3 half = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            // The bits run +x, -x, +y, -y, +z, -z: the order the faces are made in.
            const unsigned face = 1u << (2 * axis + (sign > 0 ? 0 : 1));
            // For axis 1 and sign -1 the shift is 2 * 1 + 1 = 3, giving bit 8, which is
            // NEGATIVE_Y.
            if ((faces & face) == 0) {
                continue;
            }
            const Vector3 n = Axis(axis, sign);
            // s and t reach from the face centre c to its borders along the two other axes. For
            // size (2, 4, 6) and axis 0, s is (0, 2, 0), t is (0, 0, 3) and c is (1, 0, 0), so the
            // first corner is (1, -2, -3).
            const Vector3 s = Axis((axis + 1) % 3) * half[(axis + 1) % 3];
            const Vector3 t = Axis((axis + 2) % 3) * half[(axis + 2) % 3];
            const Vector3 c = n * half[axis];
            builder.FlatQuad(c - s - t, c + s - t, c + s + t, c - s + t, n);
        }
    }
    return builder.Build("Box");
}

std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float bevel, const Color& color) {
    const Vector3 half = size * 0.5f;
    const float smallest = std::min({half.x, half.y, half.z});
    // A bevel of half the smallest side would fold faces onto each other; stay just below it.
    bevel = Mathf::Clamp(bevel, 0.0f, smallest * 0.999f);
    // Without a bevel the edge and corner pieces would have no area, and so no usable normal. A
    // box with a side of zero also ends up here, as its bevel is clamped to 0.
    if (bevel <= 0.0f) {
        auto box = Box(size, color);
        box->name = "RoundedBox";
        return box;
    }
    // Where the flat part of each face ends, measured from the centre: a half size of 1 with a
    // bevel of 0.2 leaves 0.8.
    const Vector3 inner = half - Vector3::One() * bevel;
    Builder builder;
    builder.color = color;
    // Faces.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (float sign : {1.0f, -1.0f}) {
            auto corner = [&](float su, float sv) {
                Vector3 signs{};
                signs[axis] = sign;
                signs[u] = su;
                signs[v] = sv;
                return ChamferPoint(axis, signs, half, inner);
            };
            // The signs go round the face as (-,-), (+,-), (+,+), (-,+), the cyclic order FlatQuad
            // needs.
            builder.FlatQuad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), Axis(axis, sign));
        }
    }
    // Edges: between the faces of axes i and j, running along axis k.
    for (int k = 0; k < 3; ++k) {
        // Three directions for k times four sign pairs of i and j give the 12 edges.
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        for (float si : {1.0f, -1.0f}) {
            for (float sj : {1.0f, -1.0f}) {
                auto point = [&](int face, float sk) {
                    Vector3 signs{};
                    signs[i] = si;
                    signs[j] = sj;
                    signs[k] = sk;
                    return ChamferPoint(face, signs, half, inner);
                };
                // The diagonal between the two neighbouring faces; it only has to lie on the outer
                // side of the bevel strip.
                const Vector3 outward = Axis(i, si) + Axis(j, sj);
                // Runs along k on face i, then back on face j, so the four corners stay cyclic.
                // The points coincide with the borders of the two face quads, which closes the gap
                // between them.
                builder.FlatQuad(point(i, -1), point(i, 1), point(j, 1), point(j, -1), outward);
            }
        }
    }
    // Corners.
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks the sign of one axis: corner 5 is binary 101 and gives (1, -1,
        // 1).
        const Vector3 signs{(corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                            (corner & 4) != 0 ? 1.0f : -1.0f};
        // One point from each of the three faces meeting here closes the hole left by the bevels.
        // The signs vector doubles as the outward direction, since it points from the centre to
        // this corner.
        builder.FlatTriangle(ChamferPoint(0, signs, half, inner), ChamferPoint(1, signs, half, inner),
                             ChamferPoint(2, signs, half, inner), signs);
    }
    return builder.Build("RoundedBox");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, const Color& color, unsigned caps) {
    // Fewer than three segments enclose no volume, so lower and negative counts are raised.
    segments = std::max(3, segments);
    Builder builder;
    builder.color = color;
    const float top = height * 0.5f;
    const float bottom = -top;
    // The modulo makes ring(segments) return exactly the values of ring(0), so the last column
    // meets the first without a rounding gap.
    auto ring = [&](int i) {
        const float angle =
            2.0f * Mathf::PI * static_cast<float>(i % segments) / static_cast<float>(segments);
        return Vector3{std::cos(angle), 0.0f, std::sin(angle)};
    };
    // Side: one column more than segments, so the uv seam has its own vertices.
    for (int i = 0; i <= segments; ++i) {
        const Vector3 out = ring(i);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        // Bottom before top: column i owns vertices 2 * i and 2 * i + 1, and the index arithmetic
        // below relies on it.
        builder.Add(out * radius + Vector3{0, bottom, 0}, out, {u, 0});
        builder.Add(out * radius + Vector3{0, top, 0}, out, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        // For i = 1 this gives b0 = 2, t0 = 3, b1 = 4 and t1 = 5. The extra column keeps b1 and t1
        // in range for the last segment.
        const auto b0 = static_cast<uint32_t>(2 * i);
        const uint32_t t0 = b0 + 1;
        const uint32_t b1 = b0 + 2;
        const uint32_t t1 = b0 + 3;
        // The sum of two neighbouring directions points through the middle of the facet; its
        // length does not matter.
        const Vector3 outward = ring(i) + ring(i + 1);
        builder.Triangle(b0, t0, t1, outward);
        builder.Triangle(b0, t1, b1, outward);
    }
    // Caps.
    for (float sign : {1.0f, -1.0f}) {
        if ((caps & (sign > 0 ? Cap::TOP : Cap::BOTTOM)) == 0) {
            continue;
        }
        const Vector3 normal{0, sign, 0};
        const float y = sign > 0 ? top : bottom;
        // A cap gets its own vertices because its normal differs from the side's at the rim. The
        // rim follows directly after the centre, so rim point i is centre + 1 + i.
        const uint32_t centre = builder.Add({0, y, 0}, normal, {0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            const Vector3 out = ring(i);
            builder.Add(out * radius + Vector3{0, y, 0}, normal, {0.5f + out.x * 0.5f, 0.5f + out.z * 0.5f});
        }
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = centre + 1 + static_cast<uint32_t>(i);
            // Wraps the last triangle to the first rim point: with 8 segments, i = 7 joins centre
            // + 8 to centre + 1.
            const uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
            builder.Triangle(centre, a, b, normal);
        }
    }
    return builder.Build("Cylinder");
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments, const Color& color, bool withBase) {
    segments = std::max(3, segments);
    Builder builder;
    builder.color = color;
    const Vector3 apex{0, height * 0.5f, 0};
    const float base = -height * 0.5f;
    auto ring = [&](int i) {
        const float angle =
            2.0f * Mathf::PI * static_cast<float>(i % segments) / static_cast<float>(segments);
        return Vector3{std::cos(angle) * radius, base, std::sin(angle) * radius};
    };
    for (int i = 0; i < segments; ++i) {
        const Vector3 a = ring(i);
        const Vector3 b = ring(i + 1);
        // Taking the base height off the edge's midpoint leaves a horizontal vector away from the
        // axis, and the small lift tilts it up. With a positive radius and height a facet's normal
        // leans out and up as well, so the sign test picks the outer side.
        const Vector3 outward = (a + b) * 0.5f - Vector3{0, base, 0} + Vector3{0, 0.001f, 0};
        builder.FlatTriangle(a, b, apex, outward);
    }
    if (!withBase) {
        return builder.Build("Cone");
    }
    const Vector3 down{0, -1, 0};
    const uint32_t centre = builder.Add({0, base, 0}, down, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const Vector3 p = ring(i);
        // Scales rim positions to uv offsets of at most 0.5: for radius 2 the factor is 0.25, so
        // p.x = 2 lands on u = 1. A radius of zero puts every uv in the middle instead of dividing
        // by zero.
        const float inv = radius != 0.0f ? 0.5f / radius : 0.0f;
        builder.Add(p, down, {0.5f + p.x * inv, 0.5f + p.z * inv});
    }
    for (int i = 0; i < segments; ++i) {
        builder.Triangle(centre, centre + 1 + static_cast<uint32_t>(i),
                         centre + 1 + static_cast<uint32_t>((i + 1) % segments), down);
    }
    return builder.Build("Cone");
}

std::shared_ptr<Mesh> Icosphere(float radius, int subdivisions, const Color& color) {
    // Each level multiplies the triangles by four, so level 6 already means 20 * 4096 = 81920 of
    // them.
    subdivisions = std::clamp(subdivisions, 0, 6);
    // The golden ratio: corners built from 1 and phi on three perpendicular rectangles form a
    // regular icosahedron.
    const float phi = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> points = {{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0},
                                   {0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi},
                                   {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
    // On the unit sphere a point is also its own normal, which the midpoints and the final
    // vertices rely on.
    for (Vector3& p : points) {
        p = p.Normalized();
    }
    std::vector<std::array<uint32_t, 3>> faces = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        // Each edge is split once; the cache hands the shared midpoint to both faces of the edge.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // Ordering the pair gives an edge one key whichever way a face walks it: (7, 3) and
            // (3, 7) both become (3, 7).
            const auto key = std::minmax(a, b);
            auto [it, added] = midpoints.try_emplace({key.first, key.second}, 0u);
            if (added) {
                // The middle of a chord lies inside the sphere, so it is pushed out to unit
                // length. The zero stored by try_emplace is only a placeholder until the new index
                // is known.
                points.push_back(((points[a] + points[b]) * 0.5f).Normalized());
                it->second = static_cast<uint32_t>(points.size() - 1);
            }
            return it->second;
        };
        std::vector<std::array<uint32_t, 3>> finer;
        finer.reserve(faces.size() * 4);
        for (const auto& [a, b, c] : faces) {
            // Three triangles keep one old corner each and the fourth joins the midpoints, all in
            // the parent's winding. The first level turns 12 points and 20 faces into 42 points,
            // one more per edge, and 80 faces.
            const uint32_t ab = midpoint(a, b);
            const uint32_t bc = midpoint(b, c);
            const uint32_t ca = midpoint(c, a);
            finer.push_back({a, ab, ca});
            finer.push_back({b, bc, ab});
            finer.push_back({c, ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    Builder builder;
    builder.color = color;
    for (const Vector3& p : points) {
        // Longitude becomes u and latitude becomes v, so y = -1 maps to v = 0 and y = 1 to v = 1.
        // The clamp matters because rounding can push a unit vector's y just past 1, where asin
        // returns NaN.
        const float u = 0.5f + std::atan2(p.z, p.x) / (2.0f * Mathf::PI);
        const float v = 0.5f + std::asin(Mathf::Clamp(p.y, -1.0f, 1.0f)) / Mathf::PI;
        builder.Add(p * radius, p, {u, v});
    }
    for (const auto& [a, b, c] : faces) {
        // The points were added in order to an empty builder, so the face indices hold unchanged.
        // The sum of the corners points from the centre out through the face.
        builder.Triangle(a, b, c, points[a] + points[b] + points[c]);
    }
    return builder.Build("Icosphere");
}

std::shared_ptr<Mesh> Merge(const std::vector<MeshPiece>& pieces, std::string name) {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    for (const MeshPiece& piece : pieces) {
        if (piece.mesh == nullptr) {
            continue;
        }
        const Mesh* source = piece.mesh.get();
        // Normals are computed on a local copy, since the piece's mesh is const and may be shared.
        // The copy is declared outside the if because source points at it for the rest of this
        // pass.
        Mesh withNormals;
        if (source->normals().size() != source->vertices().size()) {
            withNormals = *source;
            withNormals.RecalculateNormals();
            source = &withNormals;
        }
        // Taken before this piece's vertices are appended. After a first piece of 24 vertices,
        // index 5 of the second becomes 29.
        const auto base = static_cast<uint32_t>(positions.size());
        // The inverse transpose keeps normals perpendicular under uneven scaling: doubling x turns
        // the direction (1, 1, 0) into (0.5, 1, 0) before it is normalised, not into (2, 1, 0).
        const Matrix4x4 normalMatrix = piece.transform.Inverse().Transpose();
        // A negative determinant means the matrix mirrors, as a scale of (-1, 1, 1) does;
        // mirroring two axes cancels out.
        const bool mirrored = piece.transform.Determinant() < 0.0f;
        const bool hasColors = source->colors().size() == source->vertices().size();
        const bool hasUV = source->uv().size() == source->vertices().size();
        for (size_t i = 0; i < source->vertices().size(); ++i) {
            positions.push_back(piece.transform.MultiplyPoint3x4(source->vertices()[i]));
            normals.push_back(normalMatrix.MultiplyVector(source->normals()[i]).Normalized());
            // Colours and uvs are filled in even where the source has none, because the merged
            // mesh needs one per vertex for all pieces or none at all.
            colors.push_back((hasColors ? source->colors()[i] : Color::White()) * piece.tint);
            uvs.push_back(hasUV ? source->uv()[i] : Vector2{});
        }
        const auto& tris = source->triangles();
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            // A mirroring matrix turns clockwise into counter-clockwise: swap two corners to face out again.
            indices.push_back(base + tris[i]);
            // With base 24, triangle (0, 1, 2) becomes 24, 25, 26, or 24, 26, 25 when mirrored.
            indices.push_back(base + tris[mirrored ? i + 2 : i + 1]);
            indices.push_back(base + tris[mirrored ? i + 1 : i + 2]);
        }
    }
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetUV(std::move(uvs));
    mesh->SetTriangles(std::move(indices));
    return mesh;
}

} // namespace engine::MeshBuilder
