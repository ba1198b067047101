// The MD5 and OBJ readers and the mesh mending, from small hand-written files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "ZEVEngine/native/graphics/3d/Anim.h"
#include "ZEVEngine/native/graphics/3d/md5_loader.h"
#include "ZEVEngine/native/graphics/3d/mesh_mender.h"
#include "ZEVEngine/native/graphics/3d/obj_loader.h"
#include "tests/support/gl/entity_scene.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The header fixes two joints and one mesh whatever the arguments hold, so a test can pass blocks
// that disagree with it and reach one particular check.
std::string md5Mesh(const std::string& version, const std::string& joints, const std::string& meshBody) {
    return "MD5Version " + version + "\ncommandline \"\"\n\nnumJoints 2\nnumMeshes 1\n\njoints {\n" + joints +
           "}\n\nmesh {\n\tshader \"skin\"\n" + meshBody + "}\n";
}

// Each line gives the name, the parent's index (-1 for a root), the position, and the x, y and z
// of the orientation. The fourth quaternion part is not in the file and is worked out by the
// reader.
const std::string kJoints = "\t\"root\"\t-1 ( 0 0 0 ) ( 0 0 0 )\n\t\"arm\"\t0 ( 1 0 0 ) ( 0 0 0 )\n";
// A vert line ends with its first weight and its number of weights: vertex 0 uses weight 0, vertex
// 1 uses weights 1 and 2, and vertex 2 uses weights 3 to 7. A weight line gives its number, joint,
// bias and position. Vertex 2 thus has five influences of 0.2, one more than a vertex can keep.
const std::string kMeshBody =
    "\tnumverts 3\n\tvert 0 ( 0 0 ) 0 1\n\tvert 1 ( 1 0 ) 1 2\n\tvert 2 ( 0 1 ) 3 5\n"
    "\tnumtris 1\n\ttri 0 0 1 2\n"
    "\tnumweights 8\n\tweight 0 0 1.0 ( 0 0 0 )\n\tweight 1 1 1.0 ( 4 0 0 )\n"
    "\tweight 2 0 0.0005 ( 100 100 100 )\n\tweight 3 0 0.2 ( 0 5 0 )\n\tweight 4 1 0.2 ( 0 5 0 )\n"
    "\tweight 5 0 0.2 ( 0 5 0 )\n\tweight 6 1 0.2 ( 0 5 0 )\n\tweight 7 0 0.2 ( 0 5 0 )\n";

// In the hierarchy each joint has a parent, a set of flag bits and the index of its first
// component. Root has flag 1, so its x comes from component 0; arm has flag 2, so its y comes from
// component 1. Frame 1 holds the numbers 2 and 3 for them, and what no flag names stays as in the
// base frame.
const std::string kAnim =
    "MD5Version 10\ncommandline \"\"\n\nnumFrames 2\nnumJoints 2\nframeRate 30\nnumAnimatedComponents 2\n\n"
    "hierarchy {\n\t\"root\"\t-1 1 0\n\t\"arm\"\t0 2 1\n}\n\n"
    "bounds {\n\t( -1 -1 -1 ) ( 1 1 1 )\n\t( -1 -1 -1 ) ( 1 1 1 )\n}\n\n"
    "baseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n\t( 1 0 0 ) ( 0 0 0 )\n}\n\n"
    "frame 0 {\n\t0 0\n}\n\nframe 1 {\n\t2 3\n}\n";

class ReadersTest : public support::EntityRig {
protected:
    void put(const std::string& path, const std::string& text) { storage->writeFile(file::stData, path, text); }
};

TEST_F(ReadersTest, Md5MeshSumsWeightsAboveTheThresholdAndWarnsAboutFiveInfluences) {
    put("m.md5mesh", md5Mesh("10", kJoints, kMeshBody));
    Joint joints[32];
    int32_t numJoints = 0;
    md5::SkinnedMeshData data;
    logCapture.start();
    // Five influences on a vertex are only worth a warning: the read still succeeds.
    ASSERT_TRUE(md5::readMesh("m.md5mesh", joints, 32, &numJoints, data));
    EXPECT_THAT(logCapture.take(), HasSubstr("Mesh has more than 4 bones on vertex (5)!"));
    EXPECT_EQ(numJoints, 2);
    // The quotation marks of the file stay part of the joint's name, so a lookup by name has to
    // include them.
    EXPECT_STREQ(joints[1].name, "\"arm\"");
    EXPECT_EQ(joints[1].parent, 0);
    EXPECT_FLOAT_EQ(joints[1].position.x, 1.0f);
    // w comes out as -1 for both; the child's is composed with its parent's.
    EXPECT_FLOAT_EQ(joints[0].orientation.w, -1.0f);
    // Each file orientation is 0 0 0, which the reader turns into w = -1. Multiplied with its
    // parent's, the arm gets -1 × -1 = 1.
    EXPECT_FLOAT_EQ(joints[1].orientation.w, 1.0f);
    ASSERT_EQ(data.indices.size(), 3u);
    ASSERT_EQ(data.vertices.size(), 3u);
    // Vertex 1: the weight of bias 0.0005 adds neither position nor influence.
    struct Expect {
        float x, y, s, t;
        float joint0, weight0, weight1;
    };
    // Positions are the sums of bias times weight position, without the joint's own offset: vertex
    // 1 lands at x = 4 although its joint sits at x = 1. Vertex 2 gets y = 5 × 0.2 × 5 = 5, so the
    // fifth influence still counts towards the position, and the kept weights stay at 0.2 without
    // being scaled up to a sum of 1.
    const Expect expected[3] = {{0, 0, 0, 0, 0, 1, 0}, {4, 0, 1, 0, 1, 1, 0}, {0, 5, 0, 1, 0, 0.2f, 0.2f}};
    for (int corner = 0; corner < 3; ++corner) {
        SCOPED_TRACE(corner);
        // Vertices are reached through the indices, because mending may split or renumber them.
        // The corners themselves keep the file's order.
        const md5::SkinnedVertex& v = data.vertices[data.indices[size_t(corner)]];
        EXPECT_NEAR(v.position[0], expected[corner].x, 1e-5);
        EXPECT_NEAR(v.position[1], expected[corner].y, 1e-5);
        EXPECT_FLOAT_EQ(v.uv[0], expected[corner].s);
        EXPECT_FLOAT_EQ(v.uv[1], expected[corner].t);
        EXPECT_FLOAT_EQ(v.joints[0], expected[corner].joint0);
        EXPECT_FLOAT_EQ(v.weights[0], expected[corner].weight0);
        EXPECT_FLOAT_EQ(v.weights[1], expected[corner].weight1);
        EXPECT_NEAR(glm::length(glm::vec3(v.normal[0], v.normal[1], v.normal[2])), 1.0f, 1e-5);
    }
}

// Every index a file gives is checked against its table; a bad one answers null with an error line.
TEST_F(ReadersTest, BadMeshFilesAnswerNullWithAnErrorLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* log;
    };
    // Joint names may have at most 63 characters, so 70 is clearly over.
    const std::string longName(70, 'n');
    // Valid numbers run from 0 to the count minus one, so most rows use the first one outside. The
    // shrunk numverts passes while its triangle is read and can only be caught by a check after
    // the whole mesh. In the row of three counts, 80 + 80 = 160 still fits a file of just under
    // 200 bytes, but the third 80 makes 240, so numweights is the one refused.
    const Case cases[] = {
        {"version 11", md5Mesh("11", kJoints, kMeshBody), "Error: bad model version"},
        {"vertex number beyond numverts", md5Mesh("10", kJoints, "\tnumverts 1\n\tvert 3 ( 0 0 ) 0 1\n"), "vert index 3"},
        {"negative vertex number", md5Mesh("10", kJoints, "\tnumverts 1\n\tvert -1 ( 0 0 ) 0 1\n"), "vert index -1"},
        {"triangle number beyond numtris", md5Mesh("10", kJoints, "\tnumverts 1\n\tnumtris 1\n\ttri 1 0 0 0\n"),
         "tri index 1"},
        {"triangle corner beyond numverts", md5Mesh("10", kJoints, "\tnumverts 2\n\tnumtris 1\n\ttri 0 0 1 2\n"),
         "tri vertex index 2"},
        {"numverts shrunk after a triangle",
         md5Mesh("10", kJoints, "\tnumverts 3\n\tnumtris 1\n\ttri 0 0 1 2\n\tnumverts 0\n"),
         "triangle names vertex 0 of 0"},
        {"weight number beyond numweights", md5Mesh("10", kJoints, "\tnumweights 1\n\tweight 1 0 1 ( 0 0 0 )\n"),
         "weight index 1"},
        {"weight joint beyond numJoints", md5Mesh("10", kJoints, "\tnumweights 1\n\tweight 0 2 1 ( 0 0 0 )\n"),
         "weight joint index 2"},
        {"vertex weights beyond numweights",
         md5Mesh("10", kJoints,
                 "\tnumverts 1\n\tvert 0 ( 0 0 ) 0 4\n\tnumtris 1\n\ttri 0 0 0 0\n\tnumweights 1\n"
                 "\tweight 0 0 1 ( 0 0 0 )\n"),
         "names weights 0..4 of 1"},
        {"parent after its joint", md5Mesh("10", "\t\"a\" 1 ( 0 0 0 ) ( 0 0 0 )\n\t\"b\" -1 ( 0 0 0 ) ( 0 0 0 )\n", ""),
         "bad joint 0"},
        {"joint name over 63 characters", md5Mesh("10", "\t\"" + longName + "\" -1 ( 0 0 0 ) ( 0 0 0 )\n", ""),
         "longer than 63"},
        {"negative count", md5Mesh("10", kJoints, "\tnumverts -5\n"), "bad numverts -5"},
        // Each entry needs a line of its own: counts beyond the file's bytes would only make work.
        {"more triangles than the file has bytes", md5Mesh("10", kJoints, "\tnumverts 3\n\tnumtris 66666\n"),
         "bad numtris 66666"},
        {"counts beyond the file's bytes together",
         md5Mesh("10", kJoints, "\tnumverts 80\n\tnumtris 80\n\tnumweights 80\n"), "bad numweights 80"},
        {"empty file", "", "couldn't open 'm.md5mesh'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is overwritten for each case, so no case sees the text of the one before.
        put("m.md5mesh", c.text);
        Joint joints[32];
        int32_t numJoints = 0;
        md5::SkinnedMeshData data;
        logCapture.start();
        // The reader and the loader built on it must both refuse the file: false from the one,
        // null from the other.
        EXPECT_FALSE(md5::readMesh("m.md5mesh", joints, 32, &numJoints, data));
        EXPECT_EQ(md5::loadMesh("m.md5mesh", joints, 32, &numJoints), nullptr);
        EXPECT_THAT(logCapture.take(), HasSubstr(c.log));
    }
}

TEST_F(ReadersTest, AMeshAboveSixteenBitVertexNumbersIsRefused) {
    // 70,002 corners, none shared: as many vertices after mending.
    std::string body = "\tnumverts 70002\n";
    // Each vertex uses the same single weight, so they all lie at one point. They still count
    // separately, because their numbers differ.
    for (int i = 0; i < 70002; ++i) body += "\tvert " + std::to_string(i) + " ( 0 0 ) 0 1\n";
    body += "\tnumtris 23334\n";
    // 23,334 triangles of three corners use each of the 70,002 vertices exactly once.
    for (int i = 0; i < 23334; ++i) {
        body += "\ttri " + std::to_string(i) + " " + std::to_string(3 * i) + " " + std::to_string(3 * i + 1) + " " +
                std::to_string(3 * i + 2) + "\n";
    }
    body += "\tnumweights 1\n\tweight 0 0 1 ( 0 0 0 )\n";
    put("big.md5mesh", md5Mesh("10", kJoints, body));
    Joint joints[32];
    int32_t numJoints = 0;
    logCapture.start();
    // The largest 16-bit number is 65535. Index 65536 would wrap to 0 and draw the wrong vertex,
    // so the whole mesh is refused instead of being cut.
    EXPECT_EQ(md5::loadMesh("big.md5mesh", joints, 32, &numJoints), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("mesh has 70002 vertices, more than 65535"));
}

TEST_F(ReadersTest, Md5AnimComposesJointsWithTheirParentsFrameByFrame) {
    put("a.md5anim", kAnim);
    // The animation is registered under the second argument, not under its file name.
    Anim* anim = md5::loadAnim("a.md5anim", "walk");
    ASSERT_NE(anim, nullptr);
    EXPECT_STREQ(anim->getName(), "walk");
    EXPECT_EQ(anim->getNumFrames(), 2);
    EXPECT_EQ(anim->getNumJoints(), 2);
    EXPECT_EQ(anim->getFrameRate(), 24);  // the file's 30 is not used
    const JointPose* frame1 = anim->getFrame(1);
    EXPECT_FLOAT_EQ(frame1[0].position.x, 2.0f);  // flag 1: x from component 0
    // "arm": base (1, 0, 0) with y from component 1, then moved by its parent.
    EXPECT_FLOAT_EQ(frame1[1].position.x, 3.0f);
    // The component replaces the base value and is not added to it: y becomes 3. The parent's
    // position (2, 0, 0) is then added, which makes x = 1 + 2 = 3 and leaves y alone, since the
    // parent does not turn.
    EXPECT_FLOAT_EQ(frame1[1].position.y, 3.0f);
    anim->release();
}

TEST_F(ReadersTest, BadAnimationFilesAnswerNullWithAnErrorLine) {
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        const char* log;
    };
    // Each row replaces one piece of the good text. Flags 7 ask for x, y and z, three components
    // from index 1, so the range 1..4 runs past the 2 there are. The row cut inside bounds drops
    // everything from the last bounds line on, so the base frame never begins. The row cut inside
    // the last frame loses only the closing brace, and that is enough for frame 1 not to count as
    // whole.
    const Case cases[] = {
        {"version 11", "MD5Version 10", "MD5Version 11", "Error: bad animation version"},
        {"frame number at numFrames", "frame 1 {", "frame 2 {", "frame index 2"},
        {"parent after its joint", "\"root\"\t-1 1 0", "\"root\"\t1 1 0", "bad hierarchy joint 0"},
        {"components beyond the frame", "\"arm\"\t0 2 1", "\"arm\"\t0 7 1", "reads components 1..4 of 2"},
        {"rate 0", "frameRate 30", "frameRate 0", "Fail to create anim! Param is invalid!\n"},
        {"hierarchy name over 63 characters", "\"arm\"", "\"" + std::string(64, 'a') + "\"", "longer than 63"},
        {"cut inside bounds", kAnim.substr(kAnim.find("\t( -1 -1 -1 ) ( 1 1 1 )\n}")), "",
         "animation 'a.md5anim' is cut short: its base frame holds 0 of 2 joints"},
        {"cut inside the last frame", "\t2 3\n}\n", "\t2 3\n",
         "animation 'a.md5anim' is cut short: 1 of its 2 frames are whole"},
        {"more animated components than a frame holds", "numAnimatedComponents 2", "numAnimatedComponents 3",
         "animation 'a.md5anim': frame 0 holds 2 of its 3 animated components"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kAnim;
        // The text in from must occur in kAnim: otherwise find answers npos and replace throws.
        // Only the first occurrence is changed.
        text.replace(text.find(c.from), c.from.size(), c.to);
        put("a.md5anim", text);
        logCapture.start();
        EXPECT_EQ(md5::loadAnim("a.md5anim", "walk"), nullptr);
        EXPECT_THAT(logCapture.take(), HasSubstr(c.log));
    }
    logCapture.start();
    // A file that does not exist gives the same null answer as a bad one, so the log line is what
    // tells them apart.
    EXPECT_EQ(md5::loadAnim("missing.md5anim", "walk"), nullptr);
    EXPECT_THAT(logCapture.take(), HasSubstr("error: couldn't open 'missing.md5anim'!"));
}

// A whole file without frames or joints reaches the animation's creation, which refuses it with its line (as it
// does a rate of 0 above).
TEST_F(ReadersTest, AnAnimationWithoutFramesOrJointsIsRefusedByItsCreation) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Both texts are complete for the counts they state, so none of the reader's own checks for
    // cut files applies: zero frames or joints were promised and zero are there.
    const Case cases[] = {
        {"no frames", "MD5Version 10\nnumFrames 0\nnumJoints 1\nframeRate 24\nnumAnimatedComponents 1\n"
                      "hierarchy {\n\t\"root\"\t-1 1 0\n}\nbaseframe {\n\t( 0 0 0 ) ( 0 0 0 )\n}\n"},
        {"no joints", "MD5Version 10\nnumFrames 1\nnumJoints 0\nframeRate 24\nnumAnimatedComponents 0\n"
                      "hierarchy {\n}\nbaseframe {\n}\nframe 0 {\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("a.md5anim", c.text);
        logCapture.start();
        EXPECT_EQ(md5::loadAnim("a.md5anim", "walk"), nullptr);
        // One entry, the creation's own.
        EXPECT_THAT(logCapture.take(), MatchesRegex("\\[!!!ERROR!!!\\]## Anim\\.cpp > create\\(\\) \\[[0-9]+\\]:  "
                                                    "Fail to create anim! Param is invalid!\n"));
    }
}

TEST_F(ReadersTest, ObjCornersComeInReverseOrderWithTextureVFlipped) {
    // Texture coordinates carry three numbers because the reader refuses lines with two. The first
    // corner's v is 0.25, a value that changes when flipped, so a missing flip would show.
    put("t.obj",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0.25 0\nvt 1 0 0\nvt 0 1 0\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
        "f 1/1/1 2/2/2 3/3/3\n");
    std::vector<obj::ModelVertex> vertices;
    ASSERT_TRUE(obj::readVertices("t.obj", vertices));
    ASSERT_EQ(vertices.size(), 3u);
    // The face lists positions 1, 2, 3 and the vertices come out as 3, 2, 1, which turns the
    // winding round. Code that pairs vertices with file corners has to count backwards within each
    // triangle.
    EXPECT_EQ(vertices[0].position, glm::vec3(0, 1, 0));
    EXPECT_EQ(vertices[1].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(vertices[2].position, glm::vec3(0, 0, 0));
    // v becomes 1 - v: the file's first corner, now last, goes from 0.25 to 0.75, and its last
    // corner, now first, from 1 to 0.
    EXPECT_FLOAT_EQ(vertices[2].uv.y, 0.75f);
    EXPECT_FLOAT_EQ(vertices[0].uv.y, 0.0f);
}

TEST_F(ReadersTest, BadObjFilesAnswerNullWithAnErrorLine) {
    // With three positions but only one texture coordinate and one normal, index 4 is the first
    // bad position, and 2 is already bad for the others.
    const std::string tables = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvn 0 0 1\n";
    struct Case {
        const char* name;
        std::string text;
        const char* log;
    };
    // File indices start at 1, so 0 names no entry. Negative ones, which the OBJ format lets count
    // back from the end, are refused too. A face must have exactly three corners, so the quad is
    // not split into triangles. Tables without a face also fail, since they yield no vertices.
    const Case cases[] = {
        {"texture coordinates with two numbers", "vt 0 0\n", "Couldn't read texture coords data!"},
        {"position with two numbers", "v 0 0\n", "Couldn't read position data!"},
        {"normal with two numbers", "vn 0 0\n", "Couldn't read normal data!"},
        {"quad face", tables + "f 1/1/1 2/1/1 3/1/1 1/1/1\n", "Couldn't read faces data!"},
        {"position index beyond the table", tables + "f 1/1/1 2/1/1 4/1/1\n", "face corner 4/1/1 names no entry"},
        {"negative index", tables + "f 1/1/1 2/1/1 -1/1/1\n", "face corner -1/1/1 names no entry"},
        {"zero index", tables + "f 0/1/1 2/1/1 3/1/1\n", "face corner 0/1/1 names no entry"},
        {"texture index beyond the table", tables + "f 1/2/1 2/1/1 3/1/1\n", "face corner 1/2/1 names no entry"},
        {"normal index beyond the table", tables + "f 1/1/2 2/1/1 3/1/1\n", "face corner 1/1/2 names no entry"},
        {"no faces", tables, "Couldn't read data!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put("bad.obj", c.text);
        logCapture.start();
        EXPECT_EQ(obj::loadMesh("bad.obj", false), nullptr);
        EXPECT_THAT(logCapture.take(), HasSubstr(c.log));
    }
}

TEST_F(ReadersTest, MendingACubeSplitsItsCornersIntoUnitNormalsWithTangentsAtRightAngles) {
    put("cube.obj", support::cubeObj());
    std::vector<obj::ModelVertex> vertices;
    ASSERT_TRUE(obj::readVertices("cube.obj", vertices));
    std::vector<MendCorner> corners;
    // Corners at one position are one vertex: welding must split them by face.
    for (const obj::ModelVertex& v : vertices) {
        // The signs of x, y and z become the bits 4, 2 and 1, so each cube corner gets its own id
        // from 0 to 7: positive x, negative y and positive z give 4 + 0 + 1 = 5. This needs a cube
        // that lies around the origin.
        const int32_t id = int32_t((v.position.x > 0) * 4 + (v.position.y > 0) * 2 + (v.position.z > 0));
        corners.push_back(MendCorner{v.position, glm::vec2(0.0f), id});
    }
    // Projecting x and y as texture coordinates leaves the four side faces without texture area,
    // because one of the two is constant there. No tangent direction follows from such
    // coordinates, yet the checks below still demand a unit tangent at a right angle to the
    // normal.
    for (size_t i = 0; i < corners.size(); ++i) corners[i].uv = glm::vec2(corners[i].position.x, corners[i].position.y);
    MendedMesh mended;
    ASSERT_TRUE(mendMesh(corners, mended));
    // Twelve triangles keep their three corners each: splitting adds vertices but no indices.
    EXPECT_EQ(mended.indices.size(), 36u);
    EXPECT_EQ(mended.vertices.size(), 24u);  // eight corners, three faces each
    for (size_t i = 0; i < mended.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        const MendedVertex& v = mended.vertices[i];
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5);
        EXPECT_NEAR(glm::length(v.tangent), 1.0f, 1e-5);
        EXPECT_NEAR(glm::dot(v.normal, v.tangent), 0.0f, 1e-5);
        EXPECT_NEAR(glm::dot(v.normal, v.binormal), 0.0f, 1e-5);
        // Axis-aligned and pointing out of the cube.
        EXPECT_NEAR(std::fabs(v.normal.x) + std::fabs(v.normal.y) + std::fabs(v.normal.z), 1.0f, 1e-5);
        // The absolute parts of a unit normal sum to 1 only when it lies along an axis; a diagonal
        // one would give about 1.73. The dot product then tells outward from inward, as the cube
        // surrounds the origin.
        EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
        // newToOld leads from a mended vertex back to an input corner, so whatever the mender does
        // not carry can be looked up there.
        EXPECT_EQ(corners[mended.newToOld[i]].position, v.position);
    }
    // Each triangle's corners share their face's normal.
    for (size_t t = 0; t < 12; ++t) {
        // The normals are compared exactly, without a tolerance: the corners of a flat face must
        // get one and the same value, not just similar ones.
        const glm::vec3 n = mended.vertices[mended.indices[3 * t]].normal;
        EXPECT_EQ(mended.vertices[mended.indices[3 * t + 1]].normal, n);
        EXPECT_EQ(mended.vertices[mended.indices[3 * t + 2]].normal, n);
    }
}

// Faces without a direction (all corners at one point, or not finite) at one welded vertex share one group: a crafted
// model of many such faces mends in linear time into one vertex.
TEST_F(ReadersTest, FacesWithoutADirectionShareOneVertex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first point gives faces of no area, whose normal has length zero. The second gives NaN,
    // which is unequal even to itself, so a plain comparison of directions would never put two
    // such faces into one group.
    for (const glm::vec3 at : {glm::vec3(0.0f), glm::vec3(nan, 0.0f, 0.0f)}) {
        // 60,000 faces all share welded vertex 0. If each opened its own group and were compared
        // with those before it, that would be about 1.8 billion comparisons.
        const std::vector<MendCorner> corners(3 * 60000, MendCorner{at, glm::vec2(0.0f), 0});
        MendedMesh mended;
        ASSERT_TRUE(mendMesh(corners, mended));
        EXPECT_EQ(mended.vertices.size(), 1u);
        // The indices are all kept, even though they now name the same vertex: faces without a
        // direction are not dropped.
        EXPECT_EQ(mended.indices.size(), corners.size());
    }
}

}  // namespace
