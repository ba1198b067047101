#pragma once

#include <cstdint>
#include <vector>

// Localised strings by id: the copied entries of up to four table files and a sorted index over them.
class StringTable {
public:
    static constexpr uint32_t kMaxFiles = 4;

    StringTable() = default;
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Frees every copied file and empties the index.
    void clear();
    // Copies the entries of one file ("id;text" lines) into a block of its own. firstFile: the file holds the
    // first place of the list (whether or not it is the first one read); a repeated id keeps its first text
    // inside it (with a warning) and takes the newer text from any other file.
    // False for a file of fewer than 4 bytes, a fifth file or a failed allocation. Damage (a NUL byte, trailing
    // text without ';', no entry at all) is logged with the file's name and what it holds is kept.
    bool addFile(const char* data, uint32_t size, bool firstFile, const char* name = "strings");
    // The text of the id, or null; a null or empty id is never found.
    const char* find(const char* id) const;
    uint32_t size() const { return static_cast<uint32_t>(mIndex.size()); }

private:
    struct Entry {
        const char* id;
        const char* text;
    };
    static bool idLess(const Entry& entry, const char* id);
    void insert(const char* id, const char* text, bool firstFile);

    std::vector<Entry> mIndex;
    char* mBlocks[kMaxFiles] = {};
    uint32_t mNumBlocks = 0;
};
