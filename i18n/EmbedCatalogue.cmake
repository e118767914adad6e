# Writes OUTPUT, a C++ source file that holds the bytes of INPUT (the compiled Polish catalogue) and defines
# zorvanta::PolishCatalogueBytes() over them. Run with cmake -DINPUT=... -DOUTPUT=... -P EmbedCatalogue.cmake.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Made by i18n/EmbedCatalogue.cmake from the compiled po/pl.po; not edited by hand.
#include \"i18n/PolishCatalogue.h\"

namespace zorvanta {
namespace {
const char kBytes[] = {
    ${bytes}};
} // namespace

std::string_view PolishCatalogueBytes() {
    return {kBytes, sizeof kBytes};
}

} // namespace zorvanta
")
# Replaced only when it changed, so that an unchanged catalogue compiles nothing again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
