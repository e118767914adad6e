#include "photolist/Recalculation.h"

#include "photolist/PhotoRecord.h"

namespace zorvanta {

size_t RecalculatePhotoRecords(std::vector<std::string>& records, const ResizeValues& values) {
    size_t unreadable = 0;
    PhotoRecordFields fields;
    for (std::string& record : records) {
        if (!ParsePhotoRecord(record, fields)) {
            ++unreadable;
            continue;
        }
        const NewSize size = NewSizeAtRecalculation(fields.width, fields.height, values);
        record = ComposePhotoRecord(fields.path, fields.width, fields.height, size.width, size.height);
    }
    return unreadable;
}

bool RecalculatePhotoList(PhotoListModel& list, const ResizeValues& values) {
    const int remembered = list.focused;
    RecalculatePhotoRecords(list.items, values);
    list.selected.assign(list.items.size(), false);
    if (remembered < 0 || remembered >= static_cast<int>(list.items.size())) {
        return false;
    }
    list.focused = remembered;
    list.selected[remembered] = true;
    return true;
}

} // namespace zorvanta
