#pragma once

// Pieces of the photo list's window side that the main window's construction and the tests reach; the
// handlers themselves are members of TForm1 (TForm1PhotoList.cpp, PhotoListView.cpp).

class QHeaderView;

// Gives the first section of the list's header whatever width the other two leave each time the header
// is resized; the user can still drag every border. A width set this way is the program's, so it does not
// reach the header's section-resize handler.
void KeepFirstSectionFilling(QHeaderView* header);
