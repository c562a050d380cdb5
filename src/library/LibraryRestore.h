#pragma once
// Putting a copy of the library pair (a start-up copy, a dated backup) over the library, recoverable from any
// point: a journal beside the library ("Quelmora.edb.restore") names the step the restore has reached, and the
// next start (or the next restore) finishes or rolls back whatever a crash interrupted.
//
// The steps, each journal entry written and synced atomically before the step it names:
//   copying  the copy is made under temporary names ("Quelmora.edb.incoming", checked to open as a library), and
//            the library pair is kept under the names "Quelmora.edb.undo" and ".edt.undo" (second names for the
//            very files where the file system has them). The library is untouched: an interrupted restore is
//            rolled back by removing both.
//   placing  the checked copy is renamed over the library, companion first. An interrupted restore is finished
//            by moving what is left of the copy into place; the kept pair then goes.
//   undoing  the copy could not go into place: the kept pair goes back over the library.
// The journal goes last, once nothing of the restore is left.
//
// Use (the caller holds the library's writer lock throughout, and has closed the library):
//   SettleInterruptedRestore(pair);          // start-up, before anything reads or copies the library
//   PutPairOverLibrary(copy, pair);
#include "store/LibraryFiles.h"

namespace quelmora {

// The journal of a restore of the library pair `library`.
std::string RestoreJournalPath(const LibraryPair& library);

// Finishes or rolls back a restore that a crash interrupted, and removes what it left (the kept pair, the
// incoming copy, the journal). True when no restore is unfinished now: nothing was there, or it was settled.
// False when something of one is still there (a file could not be renamed or removed); the library must then
// not be replaced by an empty one.
bool SettleInterruptedRestore(const LibraryPair& library);

// True while something of an unfinished restore lies beside the library: its journal, a kept pair or a copy.
bool RestoreUnsettled(const LibraryPair& library);

// Puts the pair `copy` over the closed library pair: a consistent copy of it, checked to open as a library, goes
// into place through the steps above. True when the library is the copy now; on failure the library pair is as
// it was.
bool PutPairOverLibrary(const LibraryPair& copy, const LibraryPair& library);

}  // namespace quelmora
