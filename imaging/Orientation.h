#pragma once

// The EXIF orientation: how the stored picture is turned and flipped to be shown.

#include <vips/vips8>

namespace zorvanta {

// Orientations 5 to 8 show the stored picture's columns as rows.
bool SwapsSides(int orientation);
// Whether the shown picture runs against the stored one along the stored picture's rows (its columns
// read from the right) or along its columns (its rows read from the bottom).
bool FlipsStoredColumns(int orientation);
bool FlipsStoredRows(int orientation);

// The stored picture turned and flipped as the orientation (1..8) says. Only a mirror image (2) streams;
// every other orientation reads rows from the far end, so the picture (by now at its new size) is held in
// memory first.
vips::VImage Orient(const vips::VImage& stored, int orientation);

} // namespace zorvanta
