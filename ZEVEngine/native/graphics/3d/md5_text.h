#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Checks shared by the 3D file readers: the file's text, table sizes, indices and names, each failure logged.
namespace md5_text {

constexpr size_t kNameBuffer = 512;  // a whole line fits
constexpr size_t kMaxNameLength = 63;
constexpr int32_t kMaxCount = 1 << 20;

// The whole file from the data folder; logs openError (with the path) when it can't be read or is empty.
class FileText {
public:
    FileText(const char* path, const char* openError);
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    bool ok() const { return mText != nullptr; }
    const char* text() const { return mText; }
    uint32_t size() const { return mSize; }

private:
    char* mText = nullptr;
    uint32_t mSize = 0;
};

bool checkCount(int32_t count, const char* what);

// The entries that the count lines of one file declare together. Every entry has a line of its own, so a file
// declares no more entries than it has bytes: a count beyond that is refused, which keeps the work a few count
// lines ask for in proportion to the file.
class EntryBudget {
public:
    explicit EntryBudget(uint32_t fileSize) : mLeft(fileSize) {}
    // Takes the count's entries; false, logged as a bad count, when they are more than the file can hold.
    bool take(int32_t count, const char* what);

private:
    int64_t mLeft;
};
bool checkName(const char* name);
bool inRange(int32_t index, size_t size, const char* what);

// Sizes a table from a count line (times per entries).
template <typename T>
bool resize(std::vector<T>& table, int32_t count, const char* what, int32_t per = 1) {
    if (!checkCount(count, what)) return false;
    table.assign(size_t(count) * size_t(per), T{});
    return true;
}

}  // namespace md5_text
