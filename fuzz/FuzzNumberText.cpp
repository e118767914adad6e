// The text-to-number conversions of the size fields, and the number-to-text that writes a percentage back.
#include "fuzz/FuzzCheck.h"
#include "sizing/NumberText.h"

#include <cmath>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

using namespace zorvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char separator = input.ConsumeBool() ? ',' : '.';
    const double number = input.ConsumeFloatingPoint<double>();
    const std::string text = input.ConsumeRemainingBytesAsString();

    if (const auto whole = TextToWholeNumber(text))
        FUZZ_CHECK(TextToWholeNumber(std::to_string(*whole)) == whole);
    const PixelFieldResult pixel = ConfirmPixelField(text, 100);
    FUZZ_CHECK(pixel.value > 0 && TextToWholeNumber(pixel.text) == pixel.value);

    for (double value : {TextToFloatNumber(text, separator).value_or(1.0), number}) {
        const std::string written = FloatNumberToText(value, separator);
        if (!std::isfinite(value) || std::fabs(value) > 1e300)
            continue; // 15 digits may round the largest doubles past the range
        const auto back = TextToFloatNumber(written, separator);
        FUZZ_CHECK(back.has_value());
        FUZZ_CHECK(std::fabs(*back - value) <= std::fabs(value) * 1e-14);
    }
    const PercentFieldResult percent = ConfirmPercentField(text, 100.0, separator, true);
    FUZZ_CHECK(percent.value > 0.0 && std::isfinite(percent.value));
    return 0;
}
