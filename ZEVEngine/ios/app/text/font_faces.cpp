/*
 * Finds FreeType faces for font names and characters through fontconfig and remembers each answer,
 * including failures. A lookup builds a fontconfig pattern, picks a font and opens its file
 * through openPath, where equal files share one face. findFace accepts only a font that really has
 * the name, shellFace goes on to near matches and the bundled font, and faceFor replaces a face
 * that lacks a character. The maps share one lock and the faces in them are not closed, so the
 * pointers handed out stay valid.
 */
#include "ZEVEngine/ios/app/text/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <mutex>

#include "ZEVEngine/native/core/zev_log.h"

namespace host::font_faces {

namespace {

// Recursive because calls nest: shellFace calls findFace, and a caller may already hold a Lock
// around either.
std::recursive_mutex gLock;
FT_Library gLibrary = nullptr;
std::map<std::string, FT_Face> gFacesByFile;      // "path#index"
std::map<std::string, FT_Face> gFacesByName;      // null: no such font
std::map<uint32_t, FT_Face> gFallbackByCharacter;  // null: no font has it
std::map<std::string, FT_Face> gShellFacesByName;  // null: not even the bundled font opens
std::string gBundledFont;

constexpr const char* kGenericNames[] = {"system", "sans-serif", "serif", "monospace"};

// "Noto Sans-Bold" and "noto_sans bold" both become "notosansbold".
std::string folded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(std::tolower(c));
    }
    return out;
}

// A font may list several names for one property, such as translations, so each is compared until
// fontconfig has no more. The wanted name must already be folded.
bool hasName(FcPattern* font, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i) {
        if (folded(reinterpret_cast<const char*>(value)) == wanted) return true;
    }
    return false;
}

// The face in the file, opened once; null (logged once) when FreeType cannot open it.
FT_Face openPath(const std::string& file, int index) {
    // One file can hold several faces, so the index is part of the key.
    const std::string key = file + "#" + std::to_string(index);
    auto found = gFacesByFile.find(key);
    if (found != gFacesByFile.end()) return found->second;
    if (!gLibrary && FT_Init_FreeType(&gLibrary) != 0) {
        // A library that fails to start stores nothing under the file, unlike a file that fails to
        // open, which is kept as null and not tried again.
        gLibrary = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(gLibrary, file.c_str(), index, &face) != 0) {
        ZEV_LOG_ERROR("Couldn't open font file '%s'\n", file.c_str());
        face = nullptr;
    }
    gFacesByFile[key] = face;
    return face;
}

// The file name belongs to the pattern, so the face must be opened before the caller destroys it.
// A pattern without an index uses face 0.
FT_Face openFile(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return openPath(reinterpret_cast<const char*>(file), index);
}

// fontconfig's best match of the pattern, configured and defaulted.
FcPattern* bestMatch(FcPattern* pattern) {
    // fontconfig expects both substitutions before a match. The caller destroys the returned
    // pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return FcFontMatch(nullptr, pattern, &result);
}

FT_Face lookUp(const std::string& name) {
    const std::string wanted = folded(name);
    if (wanted.empty()) return nullptr;
    const bool generic =
        std::any_of(std::begin(kGenericNames), std::end(kGenericNames), [&](const char* n) { return wanted == folded(n); });
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(wanted == "system" ? "sans-serif" : name.c_str()));
    FcPattern* font = bestMatch(pattern);
    FcPatternDestroy(pattern);
    if (!font) return nullptr;
    // fontconfig offers some nearest font even for an unknown name, so the match counts only if it
    // bears the wanted name. Generic names skip the test because they resolve to a font called
    // something else.
    const bool known = generic || hasName(font, FC_FAMILY, wanted) || hasName(font, FC_FULLNAME, wanted) ||
                       hasName(font, FC_POSTSCRIPT_NAME, wanted);
    FT_Face face = known ? openFile(font) : nullptr;
    FcPatternDestroy(font);
    return face;
}

// The first face of fontconfig's list for the name, nearest first, that FreeType opens.
FT_Face lookUpNearest(const std::string& name) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.empty() ? "sans-serif" : name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FT_Face face = nullptr;
    for (int i = 0; fonts && !face && i < fonts->nfont; ++i) {
        // The sorted list holds bare font patterns; this merges one with the request into a new
        // pattern, which is destroyed after the face is opened.
        FcPattern* font = FcFontRenderPrepare(nullptr, pattern, fonts->fonts[i]);
        if (!font) continue;
        face = openFile(font);
        FcPatternDestroy(font);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return face;
}

FT_Face lookUpCharacter(uint32_t codePoint) {
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, codePoint);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcPattern* font = bestMatch(pattern);
    FcPatternDestroy(pattern);
    FT_Face face = nullptr;
    if (font) {
        FcCharSet* fontChars = nullptr;
        // The best match may still lack the character, so its own character set is asked before
        // the file is opened.
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &fontChars) == FcResultMatch && FcCharSetHasChar(fontChars, codePoint))
            face = openFile(font);
        FcPatternDestroy(font);
    }
    FcCharSetDestroy(charset);
    return face;
}

}  // namespace

void lock() { gLock.lock(); }
void unlock() { gLock.unlock(); }

FT_Face findFace(const std::string& name) {
    Lock lock;
    auto found = gFacesByName.find(name);
    if (found != gFacesByName.end()) return found->second;
    FT_Face face = lookUp(name);
    // Null is stored too, so a missing font costs one search.
    gFacesByName[name] = face;
    return face;
}

FT_Face shellFace(const std::string& name) {
    Lock lock;
    auto found = gShellFacesByName.find(name);
    if (found != gShellFacesByName.end()) return found->second;
    FT_Face face = findFace(name);
    if (!face) face = lookUpNearest(name);
    if (!face && !gBundledFont.empty()) face = openPath(gBundledFont, 0);
    gShellFacesByName[name] = face;
    return face;
}

// Only names without a face are forgotten; a name that already has one keeps it.
void setBundledFont(const std::string& path) {
    Lock lock;
    if (path == gBundledFont) return;
    gBundledFont = path;
    // A face chosen without the bundled font may now have one.
    for (auto it = gShellFacesByName.begin(); it != gShellFacesByName.end();)
        it = it->second ? std::next(it) : gShellFacesByName.erase(it);
}

FT_Face faceFor(FT_Face face, uint32_t codePoint) {
    Lock lock;
    // Glyph index 0 means that the face has no glyph for the character. A null face is returned as
    // it is.
    if (!face || FT_Get_Char_Index(face, codePoint) != 0) return face;
    auto found = gFallbackByCharacter.find(codePoint);
    // The replacement is remembered by character alone, so it is the same whichever face lacked
    // it.
    if (found == gFallbackByCharacter.end()) found = gFallbackByCharacter.emplace(codePoint, lookUpCharacter(codePoint)).first;
    return found->second ? found->second : face;
}

}  // namespace host::font_faces
