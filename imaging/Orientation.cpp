#include "imaging/Orientation.h"

namespace zorvanta {

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

bool FlipsStoredColumns(int orientation) {
    return orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8;
}

bool FlipsStoredRows(int orientation) {
    return orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
}

vips::VImage Orient(const vips::VImage& stored, int orientation) {
    if (orientation < 2 || orientation > 8)
        return stored;
    if (orientation == 2)
        return stored.flip(VIPS_DIRECTION_HORIZONTAL);
    const vips::VImage held = stored.copy_memory();
    switch (orientation) {
    case 3:
        return held.rot(VIPS_ANGLE_D180);
    case 4:
        return held.flip(VIPS_DIRECTION_VERTICAL);
    case 5: // transposed
        return held.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
    case 6:
        return held.rot(VIPS_ANGLE_D90);
    case 7: // transposed the other way
        return held.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
    default: // 8
        return held.rot(VIPS_ANGLE_D270);
    }
}

} // namespace zorvanta
