#include "ZEVEngine/native/graphics/2d/SSI/SSISpriteMesh.h"

void SSISpriteMesh::init() {}

void SSISpriteMesh::shutdown() {}
