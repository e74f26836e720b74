/*
 * Turns an exercise name into its default body share by simplifying the name and matching it
 * against a fixed list of whole-body lifts: a match gives 100, anything else 0.
 */
#include "engine/body_share.h"

#include <cctype>
#include <string>

namespace tavrix {

namespace {

constexpr std::string_view kWholeBody[] = {"squat",      "back squat", "front squat",
                                           "full squat", "jump squat", "lunge"};

// Lower case, one blank between words, none around them.
std::string Simplified(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            // A blank is only marked once a word has been written, and is only emitted before the
            // next word, so leading and trailing blanks vanish: "  Back   SQUAT " becomes "back
            // squat".
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += static_cast<char>(std::tolower(u));
    }
    return out;
}

}  // namespace

float DefaultBodySharePct(std::string_view exerciseId) {
    const std::string name = Simplified(exerciseId);
    for (std::string_view known : kWholeBody)
        if (name == known)
            return 100;
    return 0;
}

}  // namespace tavrix
