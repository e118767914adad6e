#include "photolist/PhotoRecord.h"

#include "sizing/NumberText.h"

namespace zorvanta {

namespace {

const char* const kEncodedMarker = "<e>1</e>";

bool NeedsEncoding(const std::string& path) {
    return path.find_first_of("<>") != std::string::npos;
}

std::string EncodePath(const std::string& path) {
    std::string out;
    out.reserve(path.size() + 16);
    for (char ch : path) {
        switch (ch) {
        case '%':
            out += "%25";
            break;
        case '<':
            out += "%3C";
            break;
        case '>':
            out += "%3E";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::string DecodePath(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            const std::string code = field.substr(i + 1, 2);
            if (code == "25" || code == "3C" || code == "3E") {
                out += code == "25" ? '%' : code == "3C" ? '<' : '>';
                i += 2;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

std::string ComposePhotoRecord(const std::string& path, int32_t w, int32_t h, int32_t nw, int32_t nh) {
    const bool encode = NeedsEncoding(path);
    std::string record;
    record.reserve(path.size() + 64);
    record += "<n>";
    record += encode ? EncodePath(path) : path;
    record += "</n><w>";
    record += std::to_string(w);
    record += "</w><h>";
    record += std::to_string(h);
    record += "</h><nw>";
    record += std::to_string(nw);
    record += "</nw><nh>";
    record += std::to_string(nh);
    record += "</nh>";
    if (encode) {
        record += kEncodedMarker;
    }
    return record;
}

std::string ExtractTag(const std::string& record, const std::string& tag) {
    if (tag.empty()) {
        return {};
    }
    const size_t open = record.find(tag);
    if (open == std::string::npos) {
        return {};
    }
    // The closing tag is searched from the start of the record, not from the opening tag: a closing tag
    // met first leaves the field empty.
    const std::string closing = tag.substr(0, 1) + "/" + tag.substr(1);
    const size_t close = record.find(closing);
    const size_t start = open + tag.size();
    if (close == std::string::npos || close <= start || start >= record.size()) {
        return {};
    }
    return record.substr(start, close - start);
}

std::string PathFromRecord(const std::string& record) {
    std::string field = ExtractTag(record, "<n>");
    if (ExtractTag(record, "<e>") == "1") {
        return DecodePath(field);
    }
    return field;
}

bool ParsePhotoRecord(const std::string& record, PhotoRecordFields& fields) {
    PhotoRecordFields parsed;
    parsed.path = PathFromRecord(record);
    if (parsed.path.empty()) {
        return false;
    }
    const auto w = TextToWholeNumber(ExtractTag(record, "<w>"));
    const auto h = TextToWholeNumber(ExtractTag(record, "<h>"));
    const auto nw = TextToWholeNumber(ExtractTag(record, "<nw>"));
    const auto nh = TextToWholeNumber(ExtractTag(record, "<nh>"));
    if (!w || !h || !nw || !nh) {
        return false;
    }
    parsed.width = *w;
    parsed.height = *h;
    parsed.newWidth = *nw;
    parsed.newHeight = *nh;
    fields = std::move(parsed);
    return true;
}

} // namespace zorvanta
