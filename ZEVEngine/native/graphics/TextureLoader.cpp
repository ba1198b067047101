#include "ZEVEngine/native/graphics/TextureLoader.h"

#include "ZEVEngine/native/tools/simple_string.h"

namespace {

SimpleString<8> gPreferredExtension(".png");

}  // namespace

void TextureLoader::setPreferredExtension(const char* extension) { gPreferredExtension = extension; }

const char* TextureLoader::getPreferredExtension() { return gPreferredExtension.c_str(); }

void TextureLoader::init() {}

void TextureLoader::shutdown() {}
