#include "i18n/Translation.h"

namespace zorvanta {

// Until the catalogues are wired in, every message is shown as written.
std::string Tr(const char* english) {
    return english;
}

std::string Polish(const char* english) {
    return english;
}

} // namespace zorvanta
