// The photo list's record text: ExtractTag and ParsePhotoRecord on any text, and the round trip of any path
// and numbers through ComposePhotoRecord, PathFromRecord and ParsePhotoRecord.
#include "fuzz/FuzzCheck.h"
#include "photolist/PhotoRecord.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace zorvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string tag = input.ConsumeRandomLengthString(8);
    const std::string text = input.ConsumeRandomLengthString();
    for (const std::string& t : {tag, std::string("<n>"), std::string("<w>"), std::string("<e>")}) {
        const std::string field = ExtractTag(text, t);
        FUZZ_CHECK(field.size() <= text.size());
        FUZZ_CHECK(field.empty() || text.find(field) != std::string::npos);
    }
    PhotoRecordFields any;
    ParsePhotoRecord(text, any);

    const std::string path = input.ConsumeRandomLengthString();
    const auto w = input.ConsumeIntegral<std::int32_t>(), h = input.ConsumeIntegral<std::int32_t>();
    const auto nw = input.ConsumeIntegral<std::int32_t>(), nh = input.ConsumeIntegral<std::int32_t>();
    const std::string record = ComposePhotoRecord(path, w, h, nw, nh);
    FUZZ_CHECK(PathFromRecord(record) == path);
    PhotoRecordFields fields;
    FUZZ_CHECK(ParsePhotoRecord(record, fields) == !path.empty());
    if (!path.empty()) {
        FUZZ_CHECK(fields.path == path);
        FUZZ_CHECK(fields.width == w && fields.height == h && fields.newWidth == nw &&
                   fields.newHeight == nh);
    }
    return 0;
}
