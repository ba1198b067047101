#pragma once

#include <cstdint>

#include "ZEVEngine/native/ui/Page.h"

// The game's script pages: a page loads its script, whose page table (the global named after the script file)
// gets onCreate, onUpdate and onDestroy. "GUIPage" is the full screen.
class BasePage : public Page {
public:
    // The page start record kept in the parameter block.
    struct PageInitParams {
        char scriptPath[64] = {};
        int32_t layer = 0;
        int32_t initType = -1;
        char firstText[64] = {};
        char secondText[64] = {};
        int32_t number = 0;
        bool phantomArmy = false;
    };

    void onCreate(const PageParams& params) override;
    void onDestroy() override;
    void update(float seconds) override;

    const char* getTableName() const { return mTableName; }

    // Registers the page kinds with the page manager's registry; once per run.
    static void registerKinds();
    // Switches to a page kind with its script and layer, the other start fields at their defaults.
    static void gotoPage(const char* name, const char* scriptPath, int32_t layer);

private:
    char mTableName[64] = {};
};

class GUIPage final : public BasePage {};
