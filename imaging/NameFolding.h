#pragma once

// File systems that take two spellings of a name for one file: exFAT on a camera card, a Samba share, a
// case-folding ext4 folder. Two new files whose names differ only in letter case land on one file there,
// so the batch's plan compares such names as that file system does.

#include <string>

namespace zorvanta {

// The name as a case-insensitive file system compares it: Unicode case folded and normalised (NFD), for a
// name that is valid UTF-8; any other name with its ASCII letters lower-cased. Folding a little more than a
// file system does (exFAT does not normalise) can only refuse a photo, never lose one.
std::string FoldedName(const std::string& name);

// Whether the folder's file system takes names that differ only in letter case for one file. Learned from
// an entry of the folder whose name has an ASCII letter, looked up with its letters' case swapped (one whose
// swapped name is not listed as an entry of its own); in a folder without one, from a probe file of the
// temporary files' pattern (AtomicFile.h), made and removed at once. False when neither can be done (a folder
// that can't be read or written).
bool FolderFoldsCase(const std::string& folder);

} // namespace zorvanta
