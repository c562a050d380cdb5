#pragma once
// The library's tree as a folder of plain files, for people to read, diff and keep in version control, and back.
//
// Export writes every node of the tree below the root, in display order. A node with children (every folder,
// even an empty one) becomes a directory; a node's code becomes a file (every node that is not a folder has
// one, an empty one for empty code; a folder only when it holds code). Names on disk start with the node's
// place among its siblings, so a directory listing keeps the tree's order: "0001 名称.e.txt", "0002 子夹"; the
// rest is the node's name made safe as a file name ("/", "\", control characters, the characters other systems
// refuse in names and bytes that are not GBK become "_", trailing dots and spaces go, long names are cut). The
// name itself, and everything else about a node, is kept exactly in the directory's manifest.
//
// The manifest "_manifest.txt" of a directory lists the nodes of that level, one line per node in display
// order, in UTF-8 with LF line ends (a CR before the LF is tolerated; blank lines are skipped). Its first line
// is "quelmora tree folder 1". Every other line has eight fields separated by one TAB:
//
//   order  kind  expanded  dir  file  text  name  remark
//
//   order     the node's place in record order among all nodes of the export (1, 2, ...): the import appends
//             the records in this order, so the record numbers keep their order too. Siblings are always in
//             record order; where the numbers are edited so that they are not, the import goes by display
//             order instead.
//   kind      the node's kind, 0 (父夹) to 7 (类型)
//   expanded  1 when the node is shown expanded, else 0
//   dir       the directory, in this one, that holds the node's children; empty for none
//   file      the file, in this one, that holds the node's code; empty for empty code
//   text      how that file holds the code: "gbk" for the bytes exactly as stored (the default), "utf8" for the
//             code converted to UTF-8 (with --utf8, for code that converts back to the same bytes; any other
//             code is written as stored and says "gbk"); empty when there is no file
//   name      the node's name   } GBK text shown as UTF-8 with escapes: \\ for a backslash, \t, \n and \r, and
//   remark    the node's remark } \xHH (two hex digits) for other control bytes and for each byte that is not
//                                 part of a GBK character, so any byte string is kept exactly
//
// The top directory also holds ".gitattributes" ("* -text"), so that version control keeps the files' bytes
// and line ends as written. Import reads the manifests only; file names are taken from them, never guessed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

inline constexpr const char* TreeFolderManifestName = "_manifest.txt";
inline constexpr const char* TreeFolderHeader = "quelmora tree folder 1";

// What went wrong, for a message: the file concerned (relative to the top directory where there is one), the
// 1-based line of a manifest (0 when not about a line) and the reason in English.
struct TreeFolderProblem {
    enum class Kind {
        None,
        NotEmpty,    // export: the target folder holds files
        Unwritable,  // export: a file or directory could not be written
        Unreadable,  // import: a file or directory could not be read
        Malformed,   // import: a manifest that breaks the format
        NoItem,      // import: the item to import under does not exist
        Store,       // the library could not be read or written
    };
    Kind kind = Kind::None;
    std::string file;
    int line = 0;
    std::string reason;
};
// "file:line: reason", "file: reason" or "reason".
std::string DescribeProblem(const TreeFolderProblem& problem);

struct TreeFolderExportOptions {
    bool utf8 = false;  // code files in UTF-8 where the code converts back to the same bytes
};

// Writes every node of tree (records read from store) into outDir, which must be empty or missing (it is made,
// with its parents). Everything else is written before the top manifest, and the files are flushed to disk
// before it, so a folder whose top manifest exists is a whole export. On failure whatever was written is
// removed again. nodeCount receives the number of nodes written.
bool ExportTreeFolder(const CodeTree& tree, RecordStore& store, const std::string& outDir,
                      const TreeFolderExportOptions& options, int& nodeCount, TreeFolderProblem& problem);

// A tree folder read from its manifests, before anything is stored.
struct TreeFolderNode {
    int parent = -1;  // index in nodes of the parent; −1 for a node of the top level
    std::int32_t kind = 0;
    bool expanded = false;
    std::int64_t order = 0;
    std::string name;    // GBK
    std::string remark;  // GBK
    int directory = 0;   // index in TreeFolder::directories of the directory that holds `file`
    std::string file;    // the code file's name; empty for empty code
    bool utf8 = false;   // the file holds UTF-8 to convert to GBK
};
struct TreeFolderDirectory {
    int parent = -1;   // index in directories; −1 for the top directory
    std::string name;  // as on disk
};
struct TreeFolder {
    std::string path;                              // the top directory
    std::vector<TreeFolderNode> nodes;             // in display order
    std::vector<TreeFolderDirectory> directories;  // [0] is the top directory
    // What the import changes of what the folder holds, for the user: "file:line: reason" (a name longer than a
    // record holds, cut).
    std::vector<std::string> notes;
};

// Reads every manifest below dir. False, with the manifest and line named, for a manifest that breaks the format
// or a directory that cannot be read; nothing is read from the code files yet. Also false, naming the file, for a
// file or directory that no manifest line names (a line deleted by hand would otherwise drop its node without a
// word; names starting with "." are left to version control and the like), and for a symbolic link that leads
// out of the folder.
bool ReadTreeFolder(const std::string& dir, TreeFolder& folder, TreeFolderProblem& problem);

// Stores the nodes of folder as the last children of tree item `under`, in one commit of the store: the records,
// each with its 上级, the tree's shape with them, and `under` expanded (AppendNodes). The code files
// are read meanwhile; when one cannot be read, a "utf8" one holds what GBK cannot (named with its line and
// character), or the commit fails, nothing is stored and the tree is unchanged.
// On success the tree shows the new nodes; firstIndex is the first one's index (NoItem when there were none).
bool ImportTreeFolder(const TreeFolder& folder, CodeTree& tree, RecordStore& store, int under, int& firstIndex,
                      TreeFolderProblem& problem);

// ---- the pieces of the format, for tests ----
// A GBK text as a manifest field (see above), and back. UnescapeManifestText fails on a bad escape and on text
// that is not UTF-8.
std::string EscapeManifestText(std::string_view gbk);
bool UnescapeManifestText(std::string_view field, std::string& gbk);
// The file name part for a node's name: UTF-8, none of the characters named above, at most 200 bytes.
std::string SafeFileName(std::string_view gbkName);

}  // namespace quelmora
