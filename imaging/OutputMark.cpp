#include "imaging/OutputMark.h"

namespace zorvanta {

// No file carries the mark until the encoders write it.
bool CarriesOutputMark(const std::string&) {
    return false;
}

} // namespace zorvanta
