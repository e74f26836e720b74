// The set file's set line: any text read without fault; a set line that reads takes a type and
// rating and gives back the same rating and every other column as it was.

#include <string>
#include <string_view>

#include "engine/set_annotation.h"
#include "fuzz_input.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const auto line = ParseSetFileLine(text, &reason);
    if (!line) {
        fuzz::Require(!reason.empty(), "a refused set file says why");
        return 0;
    }
    const SetAnnotation read = AnnotationOf(*line);
    SetAnnotation rating;
    rating.type = SetType::Work;
    rating.rpe = 7.5;
    rating.tags = std::string(text.substr(0, 40));  // whatever the file holds, as tags
    const auto annotated = AnnotateSetFileText(text, rating, &reason);
    fuzz::Require(annotated.has_value(), "a set file that reads can be annotated");
    const auto again = ParseSetFileLine(*annotated, &reason);
    fuzz::Require(again.has_value(), "an annotated set file reads back");
    SetAnnotation expected = rating;
    expected.tags = CleanTags(rating.tags);
    // Tags that are nothing but a quote mark's worth of text still read back whole.
    fuzz::Require(AnnotationOf(*again) == expected, "the rating reads back as written");
    for (const std::string& column : line->header) {
        if (column == "SetType" || column == "RPE" || column == "RIR" || column == "Tags")
            continue;
        // Line breaks inside a field cannot survive a line-based file; nothing else changes.
        std::string before = line->Field(column);
        if (before.find_first_of("\r\n") != std::string::npos)
            continue;
        fuzz::Require(again->Field(column) == before, "every other column stays as it was");
    }
    (void)read;
    return 0;
}
