/*
 * Loads a whole text file and checks the numbers and names read from it before they size or index
 * a table. A failed check logs and answers false, so the caller only has to stop. FileText owns
 * the buffer: pointers from text() end with it.
 */
#include "ZEVEngine/native/graphics/3d/md5_text.h"

#include <cstring>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace md5_text {

FileText::FileText(const char* path, const char* openError) {
    mText = path ? file::readData(file::stData, path, &mSize) : nullptr;
    // An empty file becomes a null text, so ok() alone tells whether there is something to parse.
    if (mText && mSize == 0) {
        zev_free(mText);
        mText = nullptr;
    }
    if (!mText) ZEV_LOG_ERROR(openError, path ? path : "");
}

FileText::~FileText() { zev_free(mText); }

bool checkCount(int32_t count, const char* what) {
    if (count >= 0 && count <= kMaxCount) return true;
    ZEV_LOG_ERROR("Error: bad %s %d\n", what, count);
    return false;
}

bool EntryBudget::take(int32_t count, const char* what) {
    // A negative count would raise the budget. With 100 left, 60 leaves 40; a following 50 is
    // refused and the 40 stay.
    if (count >= 0 && count <= mLeft) {
        mLeft -= count;
        return true;
    }
    ZEV_LOG_ERROR("Error: bad %s %d\n", what, count);
    return false;
}

bool checkName(const char* name) {
    if (std::strlen(name) <= kMaxNameLength) return true;
    ZEV_LOG_ERROR("Error: name '%.63s...' is longer than %d characters\n", name, int32_t(kMaxNameLength));
    return false;
}

bool inRange(int32_t index, size_t size, const char* what) {
    if (index >= 0 && size_t(index) < size) return true;
    ZEV_LOG_ERROR("Error: %s index %d outside 0..%d\n", what, index, int32_t(size) - 1);
    return false;
}

}  // namespace md5_text
