#pragma once

class Mesh;

// Reader of Wavefront OBJ triangle meshes from the data folder: "v", "vt" and "vn" with three numbers each and
// "f" with three position/texture/normal corners (indices from 1). A corner naming an entry the file doesn't
// have answers null with an error line.
namespace obj {

// A mesh without indices in the model layout; mended, the vertices carry tangent and binormal too.
Mesh* loadMesh(const char* path, bool mend);

}  // namespace obj
