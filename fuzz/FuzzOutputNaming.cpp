// The output file's name from any source path, affix and folder text, and the encoder lookup by any text.
#include "fuzz/FuzzCheck.h"
#include "imaging/OutputNaming.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zorvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto format = static_cast<OutputFormat>(input.ConsumeIntegralInRange(0, 3));
    const auto position = input.ConsumeBool() ? AffixPosition::AtEnd : AffixPosition::AtStart;
    const std::string affix = input.ConsumeRandomLengthString(16);
    const std::string folder = input.ConsumeRandomLengthString(64);
    const std::string source = input.ConsumeRemainingBytesAsString();
    const std::string path = ComposeOutputPath(source, affix, position, folder, format);
    const std::string_view extension = FormatExtension(format);
    FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0);
    FUZZ_CHECK(path.size() >= folder.size() + extension.size());
    FUZZ_CHECK(path.compare(path.size() - extension.size(), extension.size(), extension) == 0);
    // The name part never reaches above the folder text: nothing of the source's folders is kept.
    FUZZ_CHECK(path.size() <= folder.size() + source.size() + affix.size() + extension.size());
    Clsid clsid{};
    FindEncoderByMime(source, &clsid);
    return 0;
}
