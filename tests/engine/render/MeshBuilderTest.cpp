/*
 * Checks generated meshes by geometry rather than by comparing stored vertex lists. IsClosed,
 * Volume and NormalsAgreeWithFaces judge a mesh by its triangles alone: no gaps, faces looking
 * outwards and normals on the right side. The table applies them to each basic shape along with
 * exact counts and volume limits, and the merge tests reuse them on combined and mirrored pieces.
 * Further tests cover shapes with faces left out and the index and attribute checks of Mesh
 * itself.
 */
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

using Key = std::tuple<long, long, long>;

// Faces keep their own copies of a shared corner, so corners are matched by position on a grid of
// 0.0001: 0.5 and 0.50001 both give 5000. Whole numbers also make -0.0 and 0.0 the same key.
Key Weld(const Vector3& p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

/// Closed and consistently wound: with vertices welded by position, every directed edge occurs exactly
/// once and its reverse exactly once.
::testing::AssertionResult IsClosed(const Mesh& mesh) {
    std::map<std::pair<Key, Key>, int> edges;
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        for (int e = 0; e < 3; ++e) {
            const Key a = Weld(v[t[i + e]]);
            const Key b = Weld(v[t[i + (e + 1) % 3]]);
            // An edge from a point to itself is its own reverse and would pass the count below, so
            // it has to be refused here.
            if (a == b) {
                return ::testing::AssertionFailure() << "degenerate edge in triangle " << i / 3;
            }
            // The direction is kept: neighbours with the same winding run along their common edge
            // in opposite directions.
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // A hole leaves an edge without its reverse, and a flipped triangle uses a direction its
        // neighbour already has. A mesh without triangles has no edges and passes.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            return ::testing::AssertionFailure() << "open or doubly used edge (" << count << " uses)";
        }
    }
    return ::testing::AssertionSuccess();
}

/// Signed volume: positive when the faces look outwards.
float Volume(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    float volume = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        // Adds the signed volume of the tetrahedron between the origin and each triangle. On a
        // closed mesh the parts outside the shape cancel, so the origin may lie anywhere; turning
        // every triangle round changes the sign.
        volume += Vector3::Dot(v[t[i]], Vector3::Cross(v[t[i + 1]], v[t[i + 2]])) / 6.0f;
    }
    return volume;
}

/// Every vertex normal is unit length and on the front side of each of its triangles.
::testing::AssertionResult NormalsAgreeWithFaces(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& t = mesh.triangles();
    // Must come first, since the loop indexes normals with vertex indices.
    if (n.size() != v.size()) {
        return ::testing::AssertionFailure() << "no normal per vertex";
    }
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).Normalized();
        for (int k = 0; k < 3; ++k) {
            const Vector3& normal = n[t[i + k]];
            // The normal may lean away from the face, as on a smooth sphere, but by less than 90
            // degrees. The length may be off by 0.0001.
            if (std::fabs(normal.Magnitude() - 1.0f) > 1e-4f || Vector3::Dot(normal, face) <= 0.0f) {
                return ::testing::AssertionFailure() << "vertex normal against triangle " << i / 3;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct ShapeCase {
    const char* label;
    // A function, so that the mesh is built when its test runs and not when the table is set up.
    std::function<std::shared_ptr<Mesh>()> make;
    // Faces do not share vertices, which sets these counts. A box has 6 * 4 = 24. A cylinder of 16
    // segments has 2 * 17 on its side, with the seam doubled, and 17 in each cap, 68 in all. One
    // segment is raised to three: 2 * 4 + 2 * 4 = 16.
    int vertices;
    int triangles;
    // Round shapes lie inside the ideal one, so the ideal volume is the upper limit. The 16-sided
    // cylinder has a base of 8 * sin 22.5°, about 3.06, and a volume of about 6.12, between 5.97
    // and 6.28. The rounded box must hold at least the box left after taking the bevel off every
    // side.
    float minVolume;
    float maxVolume;
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.label;
}

struct MeshBuilderShapes : ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshBuilderShapes, AreClosedFaceOutwardsAndHaveTheExpectedCounts) {
    const ShapeCase& c = GetParam();
    const std::shared_ptr<Mesh> mesh = c.make();
    EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.label;
    EXPECT_EQ(mesh->triangleCount(), c.triangles) << c.label;
    EXPECT_TRUE(IsClosed(*mesh)) << c.label;
    EXPECT_TRUE(NormalsAgreeWithFaces(*mesh)) << c.label;
    const float volume = Volume(*mesh);
    EXPECT_GE(volume, c.minVolume) << c.label;
    EXPECT_LE(volume, c.maxVolume) << c.label;
    // Colours and texture coordinates must come one per vertex, as the normals do.
    EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());
    EXPECT_EQ(mesh->uv().size(), mesh->vertices().size());
}

constexpr float PI = 3.14159265f;

INSTANTIATE_TEST_SUITE_P(
    Table, MeshBuilderShapes,
    ::testing::Values(
        ShapeCase{"box",
                  [] {
                      return MeshBuilder::Box({2, 3, 4});
                  },
                  24, 12, 24 - 1e-3f, 24 + 1e-3f},
        ShapeCase{"rounded box",
                  [] {
                      return MeshBuilder::RoundedBox({2, 3, 4}, 0.25f);
                  },
                  96, 44, 1.5f * 2.5f * 3.5f, 24},
        ShapeCase{"rounded box, no bevel",
                  [] {
                      return MeshBuilder::RoundedBox({1, 1, 1}, 0);
                  },
                  24, 12, 1 - 1e-4f, 1 + 1e-4f},
        ShapeCase{"rounded box, bevel too big",
                  [] {
                      return MeshBuilder::RoundedBox({1, 2, 2}, 5);
                  },
                  96, 44, 0.001f, 4},
        ShapeCase{"cylinder", [] { return MeshBuilder::Cylinder(1, 2, 16); }, 68, 64, 0.95f * PI * 2, PI * 2},
        ShapeCase{"cylinder, too few segments", [] { return MeshBuilder::Cylinder(1, 1, 1); }, 16, 12, 0.1f,
                  PI},
        ShapeCase{"cone", [] { return MeshBuilder::Cone(1, 3, 12); }, 49, 24, 0.9f * PI, PI},
        ShapeCase{"icosahedron", [] { return MeshBuilder::Icosphere(1, 0); }, 12, 20, 2.5f, 4.0f * PI / 3},
        ShapeCase{"icosphere 2", [] { return MeshBuilder::Icosphere(2, 2); }, 162, 320, 0.95f * 32 * PI / 3,
                  32 * PI / 3}));

TEST(MeshBuilder, IcosphereVerticesLieOnTheSphere) {
    const auto mesh = MeshBuilder::Icosphere(3, 3);
    for (const Vector3& v : mesh->vertices()) {
        // A point halfway along an edge lies inside the sphere, so this holds only if each
        // subdivision pushes its new vertices out to the radius.
        EXPECT_NEAR(v.Magnitude(), 3.0f, 1e-4f);
    }
}

TEST(MeshBuilder, ShapesCarryTheirColour) {
    const auto mesh = MeshBuilder::Cone(1, 1, 5, Color::Magenta());
    for (const Color& c : mesh->colors()) {
        EXPECT_EQ(c, Color::Magenta());
    }
}

// A shape with faces left out keeps exactly the named ones: the kept faces' vertices and triangles as the
// whole shape makes them, in the same order, and nothing looking the way of a left-out face.
TEST(MeshBuilder, LeftOutFacesAndCapsAreTheOnlyOnesMissing) {
    struct Case {
        const char* label;
        std::shared_ptr<Mesh> whole;
        std::shared_ptr<Mesh> open;
        std::vector<Vector3> missing; // outward normals of the faces left out
        int vertices;
        int triangles;
    };
    namespace Face = MeshBuilder::BoxFace;
    // Three different sides, so that swapped axes would change the vertices.
    const Vector3 size{2, 3, 4};
    const Case cases[] = {
        {"box without its bottom",
         MeshBuilder::Box(size),
         MeshBuilder::Box(size, Color::White(), Face::ALL & ~Face::NEGATIVE_Y),
         {{0, -1, 0}},
         20,
         10},
        {"box with its +x and -z faces only",
         MeshBuilder::Box(size),
         MeshBuilder::Box(size, Color::White(), Face::POSITIVE_X | Face::NEGATIVE_Z),
         {{-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}},
         8,
         4},
        {"box with no face",
         MeshBuilder::Box(size),
         MeshBuilder::Box(size, Color::White(), 0),
         {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
         0,
         0},
        {"cylinder without its bottom",
         MeshBuilder::Cylinder(1, 2, 8),
         MeshBuilder::Cylinder(1, 2, 8, Color::White(), MeshBuilder::Cap::TOP),
         {{0, -1, 0}},
         27,
         24},
        {"cylinder without caps",
         MeshBuilder::Cylinder(1, 2, 8),
         MeshBuilder::Cylinder(1, 2, 8, Color::White(), 0),
         {{0, -1, 0}, {0, 1, 0}},
         18,
         16},
        {"cone without its base",
         MeshBuilder::Cone(1, 3, 7),
         MeshBuilder::Cone(1, 3, 7, Color::White(), false),
         {{0, -1, 0}},
         21,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.open->vertexCount(), c.vertices);
        EXPECT_EQ(c.open->triangleCount(), c.triangles);
        // Every kept vertex is the whole shape's vertex of the same kept face, in order.
        const auto& whole = c.whole->vertices();
        const auto& wholeNormals = c.whole->normals();
        // Moves only forward through the whole shape's vertices, so a match proves the order as
        // well. For the box without its bottom it passes over that face's 4 vertices and matches
        // the other 20.
        size_t next = 0;
        for (size_t i = 0; i < c.open->vertices().size(); ++i) {
            // The normal is compared too, because a box corner appears once for each of its three
            // faces at the same position.
            while (next < whole.size() &&
                   (whole[next] != c.open->vertices()[i] || wholeNormals[next] != c.open->normals()[i])) {
                ++next;
            }
            ASSERT_LT(next, whole.size()) << "vertex " << i << " is not the whole shape's";
            // Steps past the match, so one vertex of the whole shape cannot stand for two kept
            // ones.
            ++next;
        }
        for (const Vector3& normal : c.open->normals()) {
            for (const Vector3& gone : c.missing) {
                // Normals are unit length, so 0.999 catches only those within about 2.6 degrees of
                // a missing face's direction; faces at right angles give 0.
                EXPECT_LT(Vector3::Dot(normal, gone), 0.999f);
            }
        }
        // The corners of a left-out face are corners of kept ones, so the bounds stay the whole shape's.
        if (c.open->vertexCount() > 0) {
            EXPECT_EQ(c.open->bounds().min(), c.whole->bounds().min());
            EXPECT_EQ(c.open->bounds().max(), c.whole->bounds().max());
        }
    }
    // Naming all faces must give the same vertices as leaving the argument out.
    EXPECT_EQ(MeshBuilder::Box(size, Color::White(), Face::ALL)->vertices(),
              MeshBuilder::Box(size)->vertices());
}

TEST(MeshBuilder, MergePlacesPiecesAndKeepsThemClosed) {
    const auto box = MeshBuilder::Box({1, 1, 1}, Color::Red());
    const auto roof = MeshBuilder::Cone(0.8f, 1, 4, Color::White());
    const auto mesh = MeshBuilder::Merge({{box, Matrix4x4::Identity(), Color::White()},
                                          {roof, Matrix4x4::Translate({0, 1, 0}), Color::Gray()}},
                                         "House");
    EXPECT_EQ(mesh->name, "House");
    EXPECT_EQ(mesh->vertexCount(), box->vertexCount() + roof->vertexCount());
    EXPECT_EQ(mesh->triangleCount(), box->triangleCount() + roof->triangleCount());
    // The roof's base rests on the box's top at y = 0.5, but its corners are 0.8 from the axis and
    // the box's about 0.71. No corners weld together, so each piece is closed on its own.
    EXPECT_TRUE(IsClosed(*mesh));
    EXPECT_TRUE(NormalsAgreeWithFaces(*mesh));
    // The cone is centred on its height of 1, so moving it up by 1 puts it between 0.5 and 1.5;
    // the box supplies the lower limit of -0.5.
    EXPECT_NEAR(mesh->bounds().max().y, 1.5f, 1e-5f);
    EXPECT_NEAR(mesh->bounds().min().y, -0.5f, 1e-5f);
    // Pieces are appended in list order, so the first vertex is the box's and the last the roof's.
    EXPECT_EQ(mesh->colors().front(), Color::Red());
    EXPECT_EQ(mesh->colors().back(), Color::Gray()); // white times the grey tint
}

TEST(MeshBuilder, MergeUnderMirroringAndScaleStillFacesOutwards) {
    const auto cone = MeshBuilder::Cone(1, 2, 8);
    // The scale has determinant -1 * 2 * 0.5 = -1. The mirroring reverses the winding, so the
    // merge has to turn the triangles back, or the volume below would come out negative. The
    // uneven scale also tilts the normals differently from the surface unless they are transformed
    // to suit.
    const Matrix4x4 mirrored = Matrix4x4::TRS({3, 0, 0}, Quaternion::Euler(0, 30, 0), {-1, 2, 0.5f});
    const auto mesh = MeshBuilder::Merge({{cone, mirrored, Color::White()}});
    EXPECT_TRUE(IsClosed(*mesh));
    EXPECT_TRUE(NormalsAgreeWithFaces(*mesh));
    EXPECT_NEAR(Volume(*mesh), Volume(*cone), 1e-3f); // |det| = 1
}

TEST(MeshBuilder, MergeComputesMissingNormals) {
    // Has neither normals nor colours: the merge works the normals out from the winding and takes
    // the missing colours as white.
    Mesh bare("Bare");
    bare.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    bare.SetTriangles({0, 1, 2});
    const auto mesh =
        MeshBuilder::Merge({{std::make_shared<Mesh>(bare), Matrix4x4::Identity(), Color::White()}});
    ASSERT_EQ(mesh->normals().size(), 3u);
    EXPECT_EQ(mesh->normals()[0], Vector3::Back()); // clockwise seen from -Z faces -Z
    EXPECT_EQ(mesh->colors()[0], Color::White());
}

TEST(Mesh, RejectsBadIndexListsAndMismatchedAttributes) {
    Mesh mesh("Bad");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetTriangles({0, 1, 2});
    // Two indices do not make a triangle, and in the next call 7 is past the three vertices. Both
    // lists are refused whole and the valid one stays, hence the count of 1. A single normal for
    // three vertices is refused too.
    mesh.SetTriangles({0, 1});
    mesh.SetTriangles({0, 1, 7});
    mesh.SetNormals({Vector3::Up()});
    EXPECT_EQ(mesh.triangleCount(), 1);
    EXPECT_TRUE(mesh.normals().empty());
    // Taken after the refused calls, so the rise checked below comes from replacing the vertices.
    const uint64_t version = mesh.version();
    mesh.SetVertices({{0, 0, 0}});
    EXPECT_EQ(mesh.triangleCount(), 0); // indices past the new vertices go
    EXPECT_GT(mesh.version(), version);
}

} // namespace
