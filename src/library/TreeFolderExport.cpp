// Export of the tree as a folder of files (the format is described in TreeFolder.h). Directories are made and
// files written relative to their directory's descriptor, so a deep tree is not limited by the length of a path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "library/NodeRecord.h"
#include "library/TreeFolder.h"
#include "store/FileDescriptor.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

// Loops because write may store only part of the data; an interrupted call is retried, while an
// error or a write of zero bytes ends it with false.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether a directory holds anything; false also when it cannot be listed (errno says why).
bool DirectoryEmpty(const std::string& path, bool& empty) {
    // When opendir fails, false is returned with errno still set by opendir, which Prepare
    // reports. The scan stops at the first entry other than "." and "..".
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return false;
    empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return true;
}

// Pads with leading zeros to width but never cuts: place 7 with width 4 gives "0007", place 12345
// gives "12345".
std::string Prefix(int place, int width) {
    std::string digits = std::to_string(place);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// At least four digits, more when the sibling count needs them (12000 children give 5), so every
// prefix at one level has the same width and a plain listing sorts in place order.
int PrefixWidth(int childCount) {
    return std::max(4, static_cast<int>(std::to_string(childCount).size()));
}

// One directory being written: the item whose children it holds and the manifest lines so far.
struct Level {
    // 0 is the root, whose children the top directory holds.
    int item = 0;
    FileDescriptor dir;
    std::string path;  // relative to the top, with a trailing "/" (empty for the top)
    std::string manifest;
    // Children written so far; WriteNode increments it before use, so the first child is 1.
    int place = 0;
    int width = 4;
};

class Exporter {
public:
    Exporter(const CodeTree& tree, RecordStore& store, const TreeFolderExportOptions& options,
             TreeFolderProblem& problem)
        : tree_(tree), store_(store), options_(options), problem_(problem) {}

    bool Run(const std::string& outDir, int& nodeCount);

private:
    bool Prepare(const std::string& outDir);
    void RankRecords();
    bool WriteNode(int item);
    bool FinishLevel(Level& level);
    bool WriteFileAt(int dirFd, const std::string& relative, const std::string& name, std::string_view content);
    bool Fail(TreeFolderProblem::Kind kind, const std::string& file, const std::string& reason);
    bool FailErrno(const std::string& file);
    void RemoveWritten(const std::string& outDir);

    const CodeTree& tree_;
    RecordStore& store_;
    const TreeFolderExportOptions& options_;
    TreeFolderProblem& problem_;
    bool createdTop_ = false;
    // A stack of open directories: [0] is the top, and back() is the directory of the parent of
    // the item being written.
    std::vector<Level> levels_;
    // Indexed by record number; 0 for a number that is not in the export.
    std::vector<int> rankOfRecord_;
    // Buffers reused from node to node to avoid allocating for each one.
    std::string code_, remark_, converted_, line_;
};

bool Exporter::Fail(TreeFolderProblem::Kind kind, const std::string& file, const std::string& reason) {
    problem_.kind = kind;
    problem_.file = file;
    problem_.line = 0;
    problem_.reason = reason;
    return false;
}

bool Exporter::FailErrno(const std::string& file) {
    return Fail(TreeFolderProblem::Kind::Unwritable, file, std::strerror(errno));
}

// An existing target must be an empty directory. A missing one is created with its parents, and
// createdTop_ records that, so RemoveWritten can delete the whole folder.
bool Exporter::Prepare(const std::string& outDir) {
    std::error_code error;
    const auto status = std::filesystem::status(outDir, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_directory(status))
            return Fail(TreeFolderProblem::Kind::Unwritable, outDir, "not a folder");
        bool empty = false;
        if (!DirectoryEmpty(outDir, empty)) return FailErrno(outDir);
        if (!empty) return Fail(TreeFolderProblem::Kind::NotEmpty, outDir, "the folder is not empty");
    } else {
        if (!std::filesystem::create_directories(outDir, error))
            return Fail(TreeFolderProblem::Kind::Unwritable, outDir, error.message());
        createdTop_ = true;
    }
    Level top;
    top.dir = FileDescriptor(::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.dir.Valid()) return FailErrno(outDir);
    top.width = PrefixWidth(tree_.ChildCount(0));
    levels_.push_back(std::move(top));
    return true;
}

// Each node's place in record order among the exported ones, 1-based: deleted records and gaps drop out.
void Exporter::RankRecords() {
    std::vector<int> records;
    records.reserve(static_cast<std::size_t>(tree_.ItemCount()));
    for (int i = 1; i < tree_.ItemCount(); ++i) records.push_back(tree_.RecordNumber(i));
    std::sort(records.begin(), records.end());
    rankOfRecord_.assign(records.empty() ? 1 : static_cast<std::size_t>(records.back()) + 1, 0);
    int rank = 0;
    for (int record : records)
        if (record > 0) rankOfRecord_[static_cast<std::size_t>(record)] = ++rank;
}

bool Exporter::WriteFileAt(int dirFd, const std::string& relative, const std::string& name, std::string_view content) {
    // O_EXCL makes an existing name fail rather than be overwritten. Close is checked, so an error
    // reported only on close still fails the write.
    FileDescriptor file(::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.Valid() || !WriteAll(file.Get(), content) || !file.Close()) return FailErrno(relative + name);
    return true;
}

// Run has already made the top of the stack the directory of item's parent.
bool Exporter::WriteNode(int item) {
    Level& level = levels_.back();
    const int kind = tree_.Kind(item);
    const int record = tree_.RecordNumber(item);
    // A record that cannot be read stops the export: its code written as empty would pass for the real thing.
    if (!store_.ReachRecord(record) || !store_.ReadTextChecked(FieldCode, code_) ||
        !store_.ReadTextChecked(FieldRemark, remark_))
        return Fail(
            TreeFolderProblem::Kind::Store, {},
            "the library cannot be read at item " + std::to_string(item) + " (record " + std::to_string(record) + ")");

    const std::string safe = SafeFileName(tree_.Text(item));
    // Place 3, width 4 and name "a" give "0003 a"; a name with nothing safe left gives just
    // "0003".
    const std::string stem = Prefix(++level.place, level.width) + (safe.empty() ? "" : " " + safe);
    // A folder always gets a directory, even with no children. Other kinds get one only when they
    // have children. The rule for files is the reverse: non-folders always get one, folders only
    // when their code is not empty.
    const bool hasDirectory = kind == KindFolder || tree_.HasChildren(item);
    const bool hasFile = kind != KindFolder || !code_.empty();
    std::string file, text;
    if (hasFile) {
        file = stem + ".e.txt";
        std::string_view content = code_;
        text = "gbk";
        // UTF-8 is used only when converting the code to UTF-8 and back gives exactly the stored
        // bytes; otherwise the raw GBK bytes are written and the manifest says "gbk".
        if (options_.utf8 && IsValidGbk(code_)) {
            GbkToUtf8Into(code_, converted_);
            if (Utf8ToGbk(converted_) == code_) {
                content = converted_;
                text = "utf8";
            }
        }
        if (!WriteFileAt(level.dir.Get(), level.path, file, content)) return false;
    }
    // A record number beyond the table writes 0; a negative number converts to a huge size_t and
    // lands here too.
    const std::size_t rank = static_cast<std::size_t>(record) < rankOfRecord_.size()
                                 ? static_cast<std::size_t>(rankOfRecord_[static_cast<std::size_t>(record)])
                                 : 0;
    line_ = std::to_string(rank);
    line_ += '\t';
    line_ += std::to_string(kind);
    line_ += tree_.IsExpanded(item) ? "\t1\t" : "\t0\t";
    // The directory and the file share the stem, and only the ".e.txt" suffix tells them apart.
    if (hasDirectory) line_ += stem;
    line_ += '\t';
    line_ += file;
    line_ += '\t';
    line_ += text;
    line_ += '\t';
    line_ += EscapeManifestText(tree_.Text(item));
    line_ += '\t';
    line_ += EscapeManifestText(remark_);
    line_ += '\n';
    level.manifest += line_;

    // The child level is pushed after this node's manifest line and file are done. The items that
    // follow and have this item as parent are then written into it.
    if (hasDirectory) {
        const std::string relative = level.path + stem;
        if (::mkdirat(level.dir.Get(), stem.c_str(), 0755) != 0) return FailErrno(relative);
        Level child;
        child.item = item;
        child.dir = FileDescriptor(::openat(level.dir.Get(), stem.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!child.dir.Valid()) return FailErrno(relative);
        child.path = relative + "/";
        child.width = PrefixWidth(tree_.ChildCount(item));
        levels_.push_back(std::move(child));  // `level` is not used after this
    }
    return true;
}

// A directory's manifest is written only when Run leaves that level, after all of its children.
bool Exporter::FinishLevel(Level& level) {
    std::string content = std::string(TreeFolderHeader) + "\n";
    content += level.manifest;
    if (!WriteFileAt(level.dir.Get(), level.path, TreeFolderManifestName, content)) return false;
    if (!level.dir.Close()) return FailErrno(level.path);
    return true;
}

void Exporter::RemoveWritten(const std::string& outDir) {
    // Clearing the stack closes the open directory descriptors before anything is deleted. Errors
    // from the removal are ignored.
    levels_.clear();
    std::error_code error;
    if (createdTop_) {
        std::filesystem::remove_all(outDir, error);
        return;
    }
    // A folder that existed before, empty, is kept; only what the export put into it is removed.
    for (const auto& entry : std::filesystem::directory_iterator(outDir, error))
        std::filesystem::remove_all(entry.path(), error);
}

bool Exporter::Run(const std::string& outDir, int& nodeCount) {
    nodeCount = 0;
    if (!Prepare(outDir)) return false;
    RankRecords();
    RecordStore::ReadSession session(store_);
    bool ok = true;
    const int count = tree_.ItemCount();
    // For example, items 1 (under the root), 2 (under 1) and 3 (under the root) go as follows.
    // Item 1 is written into the top and pushes its level, and item 2 finds that level on top.
    // Item 3 finishes and pops level 1 first.
    for (int item = 1; ok && item < count; ++item) {
        const int parent = tree_.Parent(item);
        while (ok && levels_.size() > 1 && levels_.back().item != parent) {
            ok = FinishLevel(levels_.back());
            levels_.pop_back();
        }
        ok = ok && WriteNode(item);
    }
    // Finishes the levels still open after the last item, deepest first, leaving only the top.
    while (ok && levels_.size() > 1) {
        ok = FinishLevel(levels_.back());
        levels_.pop_back();
    }
    if (ok) {
        // Everything else reaches the disk before the top manifest, which marks the export whole.
        Level& top = levels_.back();
        ok = WriteFileAt(top.dir.Get(), {}, ".gitattributes", "* -text\n");
        // syncfs flushes the whole file system holding the folder, so every file and lower
        // manifest is on disk before the top manifest can appear.
        if (ok && ::syncfs(top.dir.Get()) != 0) ok = FailErrno(outDir);
        std::string content = std::string(TreeFolderHeader) + "\n" + top.manifest;
        // The top manifest is written under a temporary name and then renamed into place, so
        // "_manifest.txt" never exists half written. The file is fsynced before the rename and the
        // directory after it, so the rename itself is stored.
        const std::string temporary = std::string(TreeFolderManifestName) + ".partial";
        ok = ok && WriteFileAt(top.dir.Get(), {}, temporary, content);
        if (ok) {
            FileDescriptor written(::openat(top.dir.Get(), temporary.c_str(), O_RDONLY | O_CLOEXEC));
            if (!written.Valid() || ::fsync(written.Get()) != 0 ||
                ::renameat(top.dir.Get(), temporary.c_str(), top.dir.Get(), TreeFolderManifestName) != 0 ||
                ::fsync(top.dir.Get()) != 0)
                ok = FailErrno(TreeFolderManifestName);
        }
    }
    if (!ok) {
        RemoveWritten(outDir);
        return false;
    }
    // Item 0 is the root, which is not written.
    nodeCount = count - 1;
    return true;
}

}  // namespace

bool ExportTreeFolder(const CodeTree& tree, RecordStore& store, const std::string& outDir,
                      const TreeFolderExportOptions& options, int& nodeCount, TreeFolderProblem& problem) {
    // Cleared so that nothing from an earlier call is left in problem after a success.
    problem = {};
    Exporter exporter(tree, store, options, problem);
    return exporter.Run(outDir, nodeCount);
}

}  // namespace quelmora
