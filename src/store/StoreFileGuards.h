#pragma once
// What the record store checks and tidies around its files before and after SQLite opens them: the shape of a
// file's header, the writer's lock, and super-journals a crash left behind.
#include <string>

#include "store/LibraryFiles.h"
#include "store/RecordStore.h"

namespace quelmora {

// Looks at a file before SQLite does: SQLite accepts a zero-length file as an empty database and reads past
// the end of a truncated one as zeros, and neither may pass for a library.
OpenError CheckFileShape(const std::string& path);

// Takes the writer's lock of the library whose main file is mainPath; Locked when another process holds it.
OpenError LockLibrary(FileLock& lock, const std::string& mainPath);

// A pair being built under temporary names (`fresh`): RemovePair deletes its files with their journals, and
// MovePairIntoPlace renames it over `target` once complete. The target's journals go first, or they would be
// "rolled back" into the new files; the companion moves before the main file, so a crash between the two renames
// leaves a pair that an open refuses as mismatched.
void RemovePair(const LibraryPair& fresh);
[[nodiscard]] bool MovePairIntoPlace(const LibraryPair& fresh, const LibraryPair& target);

// "<main>-mj…" files are super-journals; SQLite leaves orphans of them behind after a crash. Only safe once the
// pair has been opened under the writer's lock (every hot journal then has been rolled back).
void RemoveStaleSuperJournals(const std::string& mainPath);

}  // namespace quelmora
