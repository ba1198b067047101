#include "ZEVEngine/native/graphics/Material.h"

void Material::init() {}

void Material::shutdown() {}
