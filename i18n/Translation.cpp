#include "i18n/Translation.h"

#include "i18n/MessageCatalogue.h"
#include "i18n/PolishCatalogue.h"

#include <clocale>
#include <filesystem>
#include <libintl.h>

namespace zorvanta {

std::string LocaleFolderOf(const std::string& executableFolder) {
    namespace fs = std::filesystem;
    const fs::path installed = (fs::path(executableFolder) / "../share/locale").lexically_normal();
    std::error_code error;
    if (fs::exists(installed / "pl/LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), error))
        return installed.string();
    return (fs::path(executableFolder) / "locale").string();
}

void StartTranslation(const std::string& localeFolder) {
    // Only the messages' category: numbers and everything else keep the C locale's behaviour.
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(kTextDomain, localeFolder.c_str());
    // The messages are shown as UTF-8, as the paths around them are, whatever the locale's own code set.
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string Tr(const char* english) {
    if (*english == '\0')
        return {}; // gettext would give the catalogue's header
    return dgettext(kTextDomain, english);
}

std::string Polish(const char* english) {
    static const MessageCatalogue catalogue(PolishCatalogueBytes());
    const std::optional<std::string_view> polish = catalogue.Find(english);
    return polish ? std::string(*polish) : std::string(english);
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view* value = values.begin();
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t directive = pattern.find("%s", at);
        if (directive == std::string_view::npos || value == values.end()) {
            text += pattern.substr(at);
            break;
        }
        text += pattern.substr(at, directive - at);
        text += *value++;
        at = directive + 2;
    }
    return text;
}

} // namespace zorvanta
