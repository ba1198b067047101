#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class Mesh;

// Reader of Wavefront OBJ triangle meshes from the data folder: "v", "vt" and "vn" with three numbers each and
// "f" with three position/texture/normal corners (indices from 1). A corner naming an entry the file doesn't
// have answers null with an error line.
namespace obj {

// A vertex of the model layout.
struct ModelVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec3 normal;
};

// Three vertices per face, corners in reverse order, texture v flipped; false (logged) for a bad file.
bool readVertices(const char* path, std::vector<ModelVertex>& out);

// A mesh without indices in the model layout; mended, the vertices carry tangent and binormal too.
Mesh* loadMesh(const char* path, bool mend);

}  // namespace obj
