#include "cli/CliOptions.h"

#include "app/ProgramConstants.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace zorvanta {
namespace {

// Whole decimal digits only: no sign, no spaces, no exponent.
std::optional<long long> ParseWhole(std::string_view text, long long lowest, long long highest) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// A positive percentage; a decimal comma is taken like a point.
std::optional<double> ParsePercent(std::string_view text) {
    if (text.empty() ||
        ((text.front() < '0' || text.front() > '9') && text.front() != '.' && text.front() != ','))
        return std::nullopt;
    std::string withPoint(text);
    for (char& c : withPoint)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(withPoint.data(), withPoint.data() + withPoint.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != withPoint.data() + withPoint.size() || !std::isfinite(value) ||
        value <= 0)
        return std::nullopt;
    return value;
}

// Splits "AxB" (or "AXB") at its one 'x'.
std::optional<std::pair<std::string_view, std::string_view>> SplitPair(std::string_view text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos || text.find_first_of("xX", x + 1) != std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, x), text.substr(x + 1)};
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

CliParseResult UsageError(std::string message) {
    CliParseResult result;
    result.outcome = CliParseOutcome::UsageError;
    result.error = std::move(message);
    return result;
}

} // namespace

CliParseResult ParseCliArguments(const std::vector<std::string>& arguments) {
    CliParseResult result;
    CliOptions& options = result.options;
    const char* sizeOption = nullptr; // the size option given, so that two different ones are refused
    constexpr long long maxSide = std::numeric_limits<std::int32_t>::max();

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            options.paths.insert(options.paths.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 arguments.end());
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            options.paths.push_back(argument); // "-" alone is a file name too
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            result.outcome = CliParseOutcome::Help;
            return result;
        }
        if (argument == "--version") {
            result.outcome = CliParseOutcome::Version;
            return result;
        }

        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }

        auto flag = [&](bool& target) -> bool {
            if (inlineValue)
                return false;
            target = true;
            return true;
        };
        std::string value;
        auto takeValue = [&]() -> bool {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };

        if (name == "--gray" || name == "--dry-run" || name == "--keep-metadata") {
            if (!flag(name == "--gray"      ? options.gray
                      : name == "--dry-run" ? options.dryRun
                                            : options.keepMetadata))
                return UsageError("Opcja " + name + " nie przyjmuje wartości.");
            continue;
        }
        if (name == "--skip-existing" || name == "--null") {
            if (!flag(name == "--null" ? options.nullSeparated : options.skipExisting))
                return UsageError("Opcja " + name + " nie przyjmuje wartości.");
            continue;
        }
        if (name == "--lossless" || name == "--shrink-only" || name == "--keep-tree" ||
            name == "--keep-date") {
            if (!flag(name == "--lossless"      ? options.lossless
                      : name == "--shrink-only" ? options.shrinkOnly
                      : name == "--keep-tree"   ? options.keepTree
                                                : options.keepDate))
                return UsageError("Opcja " + name + " nie przyjmuje wartości.");
            continue;
        }
        static const char* const valued[] = {"--size",    "--exact", "--percent",  "--method", "--format",
                                             "--quality", "--affix", "--affix-at", "--out",    "--jobs"};
        bool known = name == "--shard" || name == "--files-from" || name == "--report";
        for (const char* valuedName : valued)
            known = known || name == valuedName;
        if (!known)
            return UsageError("Nieznana opcja: " + argument + ".");
        if (!takeValue())
            return UsageError("Opcja " + name + " wymaga wartości.");

        if (name == "--size" || name == "--exact" || name == "--percent") {
            const char* given = name == "--size" ? "--size" : name == "--exact" ? "--exact" : "--percent";
            if (sizeOption != nullptr && std::string_view(sizeOption) != given)
                return UsageError(std::string("Opcje ") + sizeOption + " i " + given +
                                  " wykluczają się: podaj jeden rozmiar.");
            sizeOption = given;
        }

        if (name == "--size" || name == "--exact") {
            const auto pair = SplitPair(value);
            const auto width = pair ? ParseWhole(pair->first, 1, maxSide) : std::nullopt;
            const auto height = pair ? ParseWhole(pair->second, 1, maxSide) : std::nullopt;
            if (!width || !height)
                return UsageError("Zły rozmiar w " + name + ": \"" + value +
                                  "\". Podaj SZEROKOŚĆxWYSOKOŚĆ w pikselach, np. 800x600.");
            options.sizeMode = name == "--size" ? CliSizeMode::BoxFit : CliSizeMode::ExactBox;
            options.targetWidth = static_cast<std::int32_t>(*width);
            options.targetHeight = static_cast<std::int32_t>(*height);
        } else if (name == "--percent") {
            const auto pair = SplitPair(value);
            const auto width = ParsePercent(pair ? pair->first : std::string_view(value));
            const auto height = pair ? ParsePercent(pair->second) : width;
            if (!width || !height)
                return UsageError("Zły procent w --percent: \"" + value +
                                  "\". Podaj liczbę większą od 0 albo dwie, np. 50 lub 25x50.");
            options.sizeMode = CliSizeMode::Percent;
            options.widthPercent = *width;
            options.heightPercent = *height;
        } else if (name == "--method") {
            const std::string method = Lower(value);
            if (method == "nearest")
                options.method = ScalingMethod::Nearest;
            else if (method == "bilinear")
                options.method = ScalingMethod::Bilinear;
            else if (method == "bicubic")
                options.method = ScalingMethod::Bicubic;
            else
                return UsageError("Nieznana metoda skalowania: \"" + value +
                                  "\". Dostępne: nearest, bilinear, bicubic.");
        } else if (name == "--format") {
            const std::string format = Lower(value);
            if (format == "jpg" || format == "jpeg")
                options.format = OutputFormat::Jpg;
            else if (format == "bmp")
                options.format = OutputFormat::Bmp;
            else if (format == "png")
                options.format = OutputFormat::Png;
            else if (format == "gif")
                options.format = OutputFormat::Gif;
            else if (format == "tif" || format == "tiff")
                options.format = OutputFormat::Tif;
            else if (format == "webp")
                options.format = OutputFormat::Webp;
            else if (format == "avif")
                options.format = OutputFormat::Avif;
            else if (format == "jxl")
                options.format = OutputFormat::Jxl;
            else
                return UsageError("Nieznany format: \"" + value +
                                  "\". Dostępne: jpg, jpeg, png, bmp, gif, tif, webp, avif, jxl.");
        } else if (name == "--quality") {
            const auto quality = ParseWhole(value, 1, 100);
            if (!quality)
                return UsageError("Zła jakość: \"" + value + "\". Podaj liczbę od 1 do 100.");
            options.quality = static_cast<int>(*quality);
        } else if (name == "--affix") {
            // The window refuses an empty affix the same way: the new files would take the photos' own names.
            if (value.empty())
                return UsageError("Brak ustawionego dopisu do nazw nowych plików");
            options.affix = value;
        } else if (name == "--affix-at") {
            const std::string at = Lower(value);
            if (at == "end")
                options.affixAt = AffixPosition::AtEnd;
            else if (at == "start")
                options.affixAt = AffixPosition::AtStart;
            else
                return UsageError("Zła pozycja dopisu: \"" + value + "\". Dostępne: end, start.");
        } else if (name == "--out") {
            if (value.empty())
                return UsageError("Opcja --out wymaga folderu.");
            options.outputFolder = value.back() == '/' ? value : value + '/';
        } else if (name == "--jobs") {
            const auto jobs = ParseWhole(value, 1, 1024);
            if (!jobs)
                return UsageError("Zła liczba wątków: \"" + value + "\". Podaj liczbę od 1 do 1024.");
            options.jobs = static_cast<unsigned>(*jobs);
        } else if (name == "--shard") {
            const std::size_t slash = value.find('/');
            const std::string_view text(value);
            const auto count =
                slash == std::string::npos ? std::nullopt : ParseWhole(text.substr(slash + 1), 1, UINT32_MAX);
            const auto index = count ? ParseWhole(text.substr(0, slash), 0, *count - 1) : std::nullopt;
            if (!index)
                return UsageError("Zła część w --shard: \"" + value +
                                  "\". Podaj K/N, gdzie N to liczba części, a K od 0 do N-1, np. 0/3.");
            options.shard = {static_cast<std::uint32_t>(*index), static_cast<std::uint32_t>(*count)};
        } else if (name == "--files-from") {
            if (value.empty())
                return UsageError("Opcja --files-from wymaga pliku (- to standardowe wejście).");
            options.filesFrom = value;
        } else if (name == "--report") {
            if (value.empty())
                return UsageError("Opcja --report wymaga pliku (- to standardowe wyjście).");
            options.report = value;
        }
    }

    if (options.nullSeparated && !options.filesFrom)
        return UsageError("Opcja --null działa tylko razem z --files-from.");
    if (options.paths.empty() && !options.filesFrom)
        return UsageError("Nie podano żadnego zdjęcia ani folderu.");
    return result;
}

std::string CliHelpText() {
    return "Użycie: zorvanta-cli [OPCJE] [--] ŚCIEŻKA...\n"
           "Zapisuje każde zdjęcie w nowym rozmiarze jako nowy plik. ŚCIEŻKA to zdjęcie (bmp, jpg, jpeg, "
           "tif,\n"
           "tiff, png, gif, heic, heif, avif, webp, jxl) albo folder, przeszukiwany razem z podfolderami.\n"
           "Zdjęcie z profilem kolorów jest zamieniane na sRGB. Nowy plik ma rozdzielczość (dpi)\n"
           "zdjęcia albo 96 dpi, gdy zdjęcie jej nie podaje.\n"
           "\n"
           "Rozmiar (jedna z trzech opcji; domyślnie --size 100x100):\n"
           "  --size SZERxWYS     zmieść w prostokącie, zachowując proporcje\n"
           "  --exact SZERxWYS    dokładnie ten rozmiar\n"
           "  --percent P[xQ]     procent oryginału (P dla obu boków albo P szerokości i Q wysokości)\n"
           "Obraz:\n"
           "  --method M          nearest, bilinear albo bicubic (domyślnie bicubic)\n"
           "  --gray              w odcieniach szarości\n"
           "Nowe pliki:\n"
           "  --format F          jpg, bmp, png albo gif (domyślnie jpg)\n"
           "  --quality N         jakość JPG od 1 do 100 (domyślnie 90)\n"
           "  --affix TEKST       dopisek do nazw nowych plików (domyślnie _n)\n"
           "  --affix-at end|start  dopisek na końcu albo na początku nazwy (domyślnie end)\n"
           "  --out FOLDER        folder nowych plików (domyślnie folder pierwszego zdjęcia)\n"
           "  --keep-tree         zdjęcie znalezione w folderze dostaje pod --out swoją ścieżkę\n"
           "                      spod tego folderu (podfoldery powstają w razie potrzeby, nigdy przez\n"
           "                      dowiązanie); wymaga --out\n"
           "  --keep-metadata     kopiuje do plików jpg i png metadane EXIF (data, aparat,\n"
           "                      ekspozycja, GPS), XMP i IPTC, z orientacją 1 i bez miniatury\n"
           "                      (domyślnie nic nie jest kopiowane)\n"
           "  --keep-date         nowy plik ma datę modyfikacji zdjęcia (domyślnie datę zapisu)\n"
           "Przebieg:\n"
           "  --dry-run           nic nie zapisuje; wypisuje dla każdego zdjęcia:\n"
           "                      ŹRÓDŁO<TAB>SZERxWYS<TAB>NOWA_SZERxNOWA_WYS<TAB>NOWY_PLIK\n"
           "                      (w ścieżkach tabulator, nowy wiersz, powrót karetki i \\ są\n"
           "                      zapisane jako \\t, \\n, \\r i \\\\)\n"
           "                      zdjęcie, które nie zostałoby zapisane, ma piąte pole: powód\n"
           "  --jobs N            liczba wątków (domyślnie jeden na rdzeń)\n"
           "  --skip-existing     pomija zdjęcie, którego nowy plik już istnieje (ponowiona przerwana\n"
           "                      praca robi tylko resztę; nowy plik powstaje w całości albo wcale)\n"
           "  --report PLIK       raport JSON Lines (- to standardowe wyjście, zamiast wierszy\n"
           "                      --dry-run): jeden obiekt na zdjęcie z polami source, width, height,\n"
           "                      new_width, new_height, output, status (written, skipped, failed,\n"
           "                      planned), reason (po angielsku), reason_local, cause (input, machine),\n"
           "                      bytes, ms; ścieżka spoza UTF-8 także bajt po bajcie w source_base64\n"
           "                      i output_base64\n"
           "  --shard K/N         robi tylko część K z N (K od 0 do N-1): N przebiegów, K = 0..N-1,\n"
           "                      także na wielu maszynach, robi każde zdjęcie dokładnie raz\n"
           "                      i daje te same pliki co jeden przebieg\n"
           "Lista zdjęć:\n"
           "  --files-from PLIK   dodaje ścieżki z pliku (- to standardowe wejście), po jednej\n"
           "                      w wierszu (bez końcowego CR), po ścieżkach z wiersza poleceń\n"
           "  --null              ścieżki w liście rozdziela bajt NUL (find -print0)\n"
           "Inne:\n"
           "  --version           nazwa i wersja programu\n"
           "  --help, -h          ta pomoc\n"
           "  --                  koniec opcji (dla plików o nazwie zaczynającej się od -)\n"
           "\n"
           "Kod wyjścia: 0 gdy zapisano każde zdjęcie, 1 gdy któregoś nie zapisano z jego winy\n"
           "(nieczytelne, uszkodzone, zajęta nazwa nowego pliku; powód na standardowym wyjściu błędów),\n"
           "75 gdy któregoś nie zapisano z winy maszyny (pełny dysk, błąd wejścia-wyjścia, brak pamięci;\n"
           "ponowienie na innej maszynie może się udać), 2 przy złym wywołaniu (wtedy nic nie jest\n"
           "zapisywane). Pominięte zdjęcie nie jest błędem. Gdy dwa zdjęcia dają ten sam nowy plik,\n"
           "zapisuje go pierwsze, a drugie jest błędem. Do potoku trafiają tylko błędy i wiersze\n"
           "--dry-run; na terminalu także pasek postępu i podsumowanie (zapisane, pominięte,\n"
           "niezapisane).\n";
}

std::string CliVersionText() {
    return std::string("zorvanta-cli (") + ProductName + ") " + VersionText;
}

} // namespace zorvanta
