// The lists file: any text read without fault, and what was read written back and read again
// gives the same entries (line breaks in an entry become blanks on writing).

#include <algorithm>

#include "engine/setup_files.h"
#include "fuzz_input.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetupLists lists;
    std::string error;
    if (!ReadListsFile(fuzz::InputFile(data, size), lists, &error)) {
        fuzz::Require(!error.empty(), "a refused lists file says why");
        return 0;
    }
    const std::string text = ListsFileText(lists);
    SetupLists again;
    fuzz::Require(ReadListsFile(fuzz::InputFile(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size()),
                                again, &error),
                  "a written lists file reads back");
    for (auto& row : lists) {
        for (auto& entry : row)
            std::replace_if(
                entry.begin(), entry.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    }
    fuzz::Require(again == lists, "a lists file reads back as written");
    return 0;
}
