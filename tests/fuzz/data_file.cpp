// The saved data file: any bytes are read, or refused, without fault.

#include "engine/data_file.h"
#include "fuzz_input.h"

using namespace tavrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DataFileContents contents = ReadDataFile(fuzz::InputFile(data, size));
    fuzz::Require(contents.status == DataFileContents::Status::Read || contents.values == 0,
                  "values are read only after the signature");
    fuzz::Require(contents.values <= size, "no more values than bytes");
    return 0;
}
