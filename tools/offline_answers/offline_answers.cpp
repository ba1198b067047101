#include "tools/offline_answers/offline_answers.h"

#include "sources/gameAPI/logic/Tutorial/Tutorial.h"
#include "sources/gameAPI/star_base_mode.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace offline_answers {

namespace {

namespace builder = support::profile_builder;

// The tutorial's themes in the order the player completes them.
constexpr const char* kThemes[] = {"TutorialBuild", "TutorialAttack", "TutorialHireTroops", "TutorialAttack2",
                                   "TutorialHireTroops2", "TutorialAttack3"};
constexpr int kBaseStages = 6;
constexpr int kPreviewStages = 3;
// The first answer's fixed time, so that every build gives the same bytes.
constexpr uint32_t kRecordedTime = 1700000000;

void addThemes(game_logic::tutorial::Tutorial& tutorial, int completed) {
    tutorial.set_value_1(0);
    tutorial.set_tutorial_complete(false);
    for (int i = 0; i < completed; ++i) {
        auto* theme = tutorial.add_themes();
        theme->set_tutorial_name(kThemes[i]);
        theme->set_create_time(kRecordedTime);
        theme->set_update_time(kRecordedTime);
        theme->set_complete_steps(1);
        theme->set_is_complete(true);
    }
}

}  // namespace

std::vector<AnswerFile> buildAll() {
    std::vector<AnswerFile> files;
    // Stage n of each kind carries the first n - 1 themes as completed: the base of stage n is the one the player
    // reaches after them, and the files differ from each other.
    for (int stage = 1; stage <= kBaseStages; ++stage) {
        builder::ProfileData answer = builder::sampleOwnBase();
        addThemes(*answer.mutable_tutorial(), stage - 1);
        files.push_back({"star_base.owner.enter." + std::to_string(stage) + ".bin", builder::serialise(answer)});
    }
    for (int stage = 1; stage <= kPreviewStages; ++stage) {
        builder::ProfileData answer = builder::answerForMode(gameAPI::modeAttack);
        addThemes(*answer.mutable_attack_mode_data()->mutable_tutorial(), stage - 1);
        files.push_back({"tutorial.attack.preview." + std::to_string(stage) + ".bin", builder::serialise(answer)});
    }
    return files;
}

}  // namespace offline_answers
