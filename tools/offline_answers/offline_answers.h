#pragma once

#include <string>
#include <vector>

// The offline tutorial's recorded answers, built from the profile builder's bases: the own base at each stage of
// the opening tutorial and the tutorial attack previews. The same build always gives the same bytes.
namespace offline_answers {

struct AnswerFile {
    std::string name;   // e.g. "star_base.owner.enter.3.bin"
    std::string bytes;  // the serialised profile answer
};

std::vector<AnswerFile> buildAll();

}  // namespace offline_answers
