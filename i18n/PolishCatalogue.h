#pragma once

// The Polish catalogue, compiled from po/pl.po by msgfmt and built into the program as bytes
// (EmbedCatalogue.cmake writes the definition).

#include <string_view>

namespace zorvanta {

std::string_view PolishCatalogueBytes();

} // namespace zorvanta
