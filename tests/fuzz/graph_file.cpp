// The graph files: any bytes are read, or refused as a whole, without fault; a style read is
// written back and read again unchanged.

#include <QString>

#include "fuzz_input.h"
#include "graphs/kit/graph_style.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const auto path = QString::fromStdString(fuzz::InputFile(data, size));
    const auto style = kit::readStyleFile(path, &error);
    if (!style) {
        fuzz::Require(!error.isEmpty(), "a refused graph file says why");
        return 0;
    }
    const auto again = kit::styleFromJson(kit::styleToJson(*style), &error);
    fuzz::Require(again.has_value(), "a style read is a style to read again");
    fuzz::Require(kit::styleToJson(*again) == kit::styleToJson(*style),
                  "a style reads back as written");
    return 0;
}
