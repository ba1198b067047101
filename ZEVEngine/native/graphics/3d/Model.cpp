#include "ZEVEngine/native/graphics/3d/Model.h"

void Model::init() {}

void Model::shutdown() {}
