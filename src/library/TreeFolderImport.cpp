// Import of a tree folder (the format is described in TreeFolder.h): the manifests are read and checked first,
// then the records are appended in one commit, reading each code file as its record is written.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/LibraryDatabase.h"
#include "library/NodeAppend.h"
#include "library/NodeRecord.h"
#include "library/TreeFolder.h"
#include "store/FileDescriptor.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// O_DIRECTORY makes the call fail when name is not a directory, leaving errno for the caller's
// message.
int OpenDirectoryAt(int dirFd, const char* name) {
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The whole of an open file into content (its buffer reused).
bool ReadOpenFile(int fd, std::string& content) {
    // Sizes the buffer from fstat, reads until it is full or the file ends, then keeps reading in
    // chunks until end of file. The result is whatever the file held while being read; EINTR is
    // retried and errno is left for the caller.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;  // the file shrank meanwhile
        got += static_cast<std::size_t>(n);
    }
    content.resize(got);
    char more[4096];
    for (;;) {  // or grew
        const ssize_t n = ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        content.append(more, static_cast<std::size_t>(n));
    }
}

// A name that a manifest may give for a file or directory beside it.
bool PlainName(std::string_view name) {
    // Rejecting empty names, ".", ".." and names with '/' or NUL keeps every named entry directly
    // inside the manifest's own directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Always gives one more field than the line has tabs, keeping empty ones: "a\t\tb" gives "a", ""
// and "b".
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Walks the manifests depth first with frames_ as a stack, reading the back frame line by line. A
// line naming a directory pushes a frame for it, so that directory's lines are read before the
// rest of its parent's. A frame is popped at its end once every entry of its directory is named,
// so nodes land in folder_.nodes with parents before children.
class FolderReader {
public:
    FolderReader(TreeFolder& folder, TreeFolderProblem& problem) : folder_(folder), problem_(problem) {}
    bool Run(const std::string& dir);

private:
    struct Frame {
        int directory;  // index in folder_.directories
        // Index in folder_.nodes of the node whose line opened this directory, or -1 for the top.
        int parentNode;
        FileDescriptor fd;
        std::string path;      // relative, with a trailing "/" (empty for the top)
        std::string manifest;  // its text
        std::size_t next = 0;  // where the next line starts
        int line = 1;          // the number of the line that starts at `next`
        // Device and inode identify the directory, so OpenFrame can refuse one already open
        // further up the stack.
        dev_t device = 0;
        ino_t inode = 0;
        std::set<std::string> named;  // the files and directories its lines name
    };

    bool OpenFrame(Frame& frame, const std::string& shownPath);
    // Reads the frame's next node line; false at its end (done) or on a problem (problem_ set).
    bool NextNode(Frame& frame, bool& done);
    bool Malformed(const Frame& frame, int line, const std::string& reason);
    bool Unreadable(const std::string& file, int line, const std::string& reason);
    // Refuses an entry of frame's directory that no line names.
    bool EveryEntryNamed(const Frame& frame);
    // Refuses a name of frame's directory that is a symbolic link leading out of the folder.
    bool StaysInside(const Frame& frame, const std::string& name, int line);

    TreeFolder& folder_;
    TreeFolderProblem& problem_;
    // Holds only the current chain of ancestors, so the loop check in OpenFrame compares against
    // those alone.
    std::vector<Frame> frames_;
    std::string topReal_;  // the top directory with every link resolved
};

// Lists the directory through a duplicate descriptor so closedir leaves frame.fd open; the
// duplicate shares the file offset, so it is rewound first. Names starting with '.' are skipped
// along with the manifest. The smallest unnamed name is reported, so the message does not depend
// on readdir order.
bool FolderReader::EveryEntryNamed(const Frame& frame) {
    DIR* dir = ::fdopendir(::dup(frame.fd.Get()));
    if (!dir) return Unreadable(frame.path.empty() ? folder_.path : frame.path, 0, std::strerror(errno));
    ::rewinddir(dir);
    std::string unnamed;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || name == TreeFolderManifestName || frame.named.count(name)) continue;
        if (unnamed.empty() || name < unnamed) unnamed = name;
    }
    ::closedir(dir);
    if (unnamed.empty()) return true;
    problem_ = {TreeFolderProblem::Kind::Malformed, frame.path + unnamed, 0,
                "no line of " + frame.path + TreeFolderManifestName +
                    " names it (a line deleted by hand, or a file put there): add its line back or move it away"};
    return false;
}

bool FolderReader::StaysInside(const Frame& frame, const std::string& name, int line) {
    struct stat st {};
    // Anything other than a symbolic link, and any name fstatat cannot see, passes here; a missing
    // name is reported later when NextNode stats or opens it.
    if (::fstatat(frame.fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
    // The link is resolved through the folder's path. A dangling link gives no target and is
    // reported as leading to nothing.
    const std::string full = folder_.path + "/" + frame.path + name;
    char* resolved = ::realpath(full.c_str(), nullptr);
    const std::string target = resolved ? resolved : "";
    std::free(resolved);
    // A link to the top folder itself or a folder above inside it is the loop OpenFrame refuses.
    if (target == topReal_ || (target.size() > topReal_.size() && target.compare(0, topReal_.size(), topReal_) == 0 &&
                               (topReal_ == "/" || target[topReal_.size()] == '/')))
        return true;
    // Reached only when the resolved target is neither the top nor below it. The prefix test needs
    // a '/' right after the top's path, so /a/bc is not taken as inside /a/b.
    return Malformed(
        frame, line,
        frame.path + name + " is a symbolic link to " + (target.empty() ? "nothing" : target) + ", outside the folder");
}

// Blames the frame's own manifest, its relative path plus the manifest name, at the given line.
bool FolderReader::Malformed(const Frame& frame, int line, const std::string& reason) {
    problem_ = {TreeFolderProblem::Kind::Malformed, frame.path + TreeFolderManifestName, line, reason};
    return false;
}

bool FolderReader::Unreadable(const std::string& file, int line, const std::string& reason) {
    problem_ = {TreeFolderProblem::Kind::Unreadable, file, line, reason};
    return false;
}

// Records the directory's device and inode, and refuses it when a frame on the stack has the same
// pair, as when a link leads back to an ancestor. It then reads the whole manifest and requires
// the header as its first line, allowing a trailing CR. On success, next points after the header
// and line is 2.
bool FolderReader::OpenFrame(Frame& frame, const std::string& shownPath) {
    struct stat st {};
    if (::fstat(frame.fd.Get(), &st) != 0) return Unreadable(shownPath, 0, std::strerror(errno));
    frame.device = st.st_dev;
    frame.inode = st.st_ino;
    for (const Frame& outer : frames_)
        if (outer.device == frame.device && outer.inode == frame.inode)
            return Unreadable(shownPath, 0, "the folder contains itself (a link back to a folder above it)");
    const std::string manifestPath = frame.path + TreeFolderManifestName;
    FileDescriptor manifest(::openat(frame.fd.Get(), TreeFolderManifestName, O_RDONLY | O_CLOEXEC));
    if (!manifest.Valid()) {
        // A missing manifest gets its own message; other errors pass on errno's text.
        if (errno == ENOENT)
            return Unreadable(manifestPath, 0,
                              "missing: not an exported tree folder, or an export that did not finish");
        return Unreadable(manifestPath, 0, std::strerror(errno));
    }
    if (!ReadOpenFile(manifest.Get(), frame.manifest)) return Unreadable(manifestPath, 0, std::strerror(errno));
    std::string_view text = frame.manifest;
    const std::size_t end = text.find('\n');
    std::string_view header = text.substr(0, end);
    if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
    if (header != TreeFolderHeader)
        return Malformed(frame, 1, std::string("the first line is not \"") + TreeFolderHeader + "\"");
    // A manifest without a newline holds only the header, so next is set to its end and the first
    // NextNode call reports done.
    frame.next = end == std::string_view::npos ? text.size() : end + 1;
    frame.line = 2;
    return true;
}

// Blank lines are skipped but still counted, so reported numbers match the file. A node line holds
// eight tab-separated fields: order, kind, expanded, folder name, file name, text form, name and
// remark. Each field is checked before the node is kept.
bool FolderReader::NextNode(Frame& frame, bool& done) {
    done = false;
    const std::string_view text = frame.manifest;
    std::string_view line;
    int number = 0;
    do {
        if (frame.next >= text.size()) {
            done = true;
            return false;
        }
        const std::size_t end = text.find('\n', frame.next);
        line = text.substr(frame.next, end == std::string_view::npos ? std::string_view::npos : end - frame.next);
        frame.next = end == std::string_view::npos ? text.size() : end + 1;
        number = frame.line++;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } while (line.empty());

    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != 8)
        return Malformed(frame, number, "8 fields separated by TAB expected, found " + std::to_string(fields.size()));
    TreeFolderNode node;
    const std::string_view order = fields[0];
    // Allowing at most 15 digits keeps the value below 10^15, so stoll cannot overflow.
    if (order.empty() || order.size() > 15 || order.find_first_not_of("0123456789") != std::string_view::npos)
        return Malformed(frame, number, "the order is not a number");
    node.order = std::stoll(std::string(order));
    if (fields[1].size() != 1 || fields[1][0] < '0' || fields[1][0] > '7')
        return Malformed(frame, number, "the kind is not one of 0 to 7");
    node.kind = fields[1][0] - '0';
    if (fields[2] != "0" && fields[2] != "1") return Malformed(frame, number, "expanded is neither 0 nor 1");
    node.expanded = fields[2] == "1";
    const std::string_view dir = fields[3], file = fields[4], encoding = fields[5];
    if (!dir.empty() && !PlainName(dir)) return Malformed(frame, number, "the folder name is not a plain name");
    if (!file.empty() && !PlainName(file)) return Malformed(frame, number, "the file name is not a plain name");
    // Without a file the text form must be empty; with one it must be gbk or utf8.
    if (file.empty() ? !encoding.empty() : encoding != "gbk" && encoding != "utf8")
        return Malformed(frame, number, "the text form is not \"gbk\" or \"utf8\" (or is given without a file)");
    node.utf8 = encoding == "utf8";
    if (!UnescapeManifestText(fields[6], node.name)) return Malformed(frame, number, "the name has a bad escape");
    // An overlong name is noted in folder_.notes rather than refused.
    if (node.name.size() > static_cast<std::size_t>(NameWidth))
        folder_.notes.push_back(frame.path + TreeFolderManifestName + ":" + std::to_string(number) + ": the name is " +
                                std::to_string(node.name.size()) + " bytes long; only its first " +
                                std::to_string(NameWidth) + " are kept");
    if (!UnescapeManifestText(fields[7], node.remark)) return Malformed(frame, number, "the remark has a bad escape");
    node.parent = frame.parentNode;
    node.directory = frame.directory;
    node.file = std::string(file);
    if (!file.empty()) frame.named.insert(node.file);
    if (!dir.empty()) frame.named.insert(std::string(dir));
    // Both names are checked for links out of the folder before either is used.
    if ((!file.empty() && !StaysInside(frame, node.file, number)) ||
        (!dir.empty() && !StaysInside(frame, std::string(dir), number)))
        return false;
    if (!file.empty()) {
        struct stat st {};
        // This call follows links, so a link to a plain file inside the folder is accepted.
        if (::fstatat(frame.fd.Get(), node.file.c_str(), &st, 0) != 0)
            return Unreadable(frame.path + node.file, 0,
                              std::string(std::strerror(errno)) + " (named in " + frame.path + TreeFolderManifestName +
                                  " line " + std::to_string(number) + ")");
        if (!S_ISREG(st.st_mode))
            return Malformed(frame, number, "the code file " + node.file + " is not a plain file");
    }
    // The index the node is about to get; a child frame keeps it as its parentNode.
    const int nodeIndex = static_cast<int>(folder_.nodes.size());
    folder_.nodes.push_back(std::move(node));

    // A folder line: its directory is opened under this one and given the next directories index,
    // with this frame's directory as parent. It is then checked by OpenFrame and pushed, so Run
    // reads its lines next.
    if (!dir.empty()) {
        const std::string dirName(dir);
        Frame child;
        child.path = frame.path + dirName + "/";
        child.fd = FileDescriptor(OpenDirectoryAt(frame.fd.Get(), dirName.c_str()));
        if (!child.fd.Valid())
            return Unreadable(frame.path + dirName, 0,
                              std::string(std::strerror(errno)) + " (named in " + frame.path + TreeFolderManifestName +
                                  " line " + std::to_string(number) + ")");
        child.parentNode = nodeIndex;
        child.directory = static_cast<int>(folder_.directories.size());
        folder_.directories.push_back({frame.directory, dirName});
        if (!OpenFrame(child, frame.path + dirName)) return false;
        frames_.push_back(std::move(child));  // `frame` is not used after this
    }
    return true;
}

// Resets folder_, makes directory 0 the top with parent -1 and an empty name, and resolves the
// top's real path for StaysInside before reading.
bool FolderReader::Run(const std::string& dir) {
    folder_ = {};
    folder_.path = dir;
    folder_.directories.push_back({-1, {}});
    Frame top;
    top.directory = 0;
    top.parentNode = -1;
    top.fd = FileDescriptor(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.fd.Valid()) return Unreadable(dir, 0, std::strerror(errno));
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) return Unreadable(dir, 0, std::strerror(errno));
    topReal_ = real;
    std::free(real);
    if (!OpenFrame(top, dir)) return false;
    frames_.push_back(std::move(top));
    while (!frames_.empty()) {
        bool done = false;
        // frames_.back() is taken afresh on each pass, so a frame pushed by NextNode is read next.
        // Done means the back frame ran out of lines and may be popped.
        if (NextNode(frames_.back(), done)) continue;
        // Neither a node nor done means NextNode has set problem_.
        if (!done) return false;
        if (!EveryEntryNamed(frames_.back())) return false;
        frames_.pop_back();
    }
    return true;
}

// Opens the directories of a read folder, keeping the last one open: code files are read mostly in display
// order, so most files are in the directory of the one before.
class DirectoryOpener {
public:
    explicit DirectoryOpener(const TreeFolder& folder) : folder_(folder) {}

    // On a miss, collects the directory's ancestors up to but not including the top, then opens
    // them from folder_.path downward. For directory 3, whose parent is 1, whose parent is 0, the
    // chain is [3, 1] and the opens go top, 1, then 3. The returned descriptor belongs to the
    // opener and stays open until another directory is opened; on failure it returns -1 with errno
    // from the failing call.
    int Open(int directory) {
        if (directory == cached_ && fd_.Valid()) return fd_.Get();
        std::vector<int> chain;
        for (int d = directory; d > 0; d = folder_.directories[static_cast<std::size_t>(d)].parent) chain.push_back(d);
        FileDescriptor fd(::open(folder_.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (auto d = chain.rbegin(); fd.Valid() && d != chain.rend(); ++d)
            fd = FileDescriptor(
                OpenDirectoryAt(fd.Get(), folder_.directories[static_cast<std::size_t>(*d)].name.c_str()));
        if (!fd.Valid()) return -1;
        fd_ = std::move(fd);
        cached_ = directory;
        return fd_.Get();
    }

    // The relative path with a trailing '/', empty for the top. For the same chain it is the name
    // of 1, '/', the name of 3, '/'.
    std::string PathOf(int directory) const {
        std::string path;
        for (int d = directory; d > 0; d = folder_.directories[static_cast<std::size_t>(d)].parent)
            path.insert(0, folder_.directories[static_cast<std::size_t>(d)].name + "/");
        return path;
    }

private:
    const TreeFolder& folder_;
    FileDescriptor fd_;
    int cached_ = -1;
};

// The nodes in the order their records are appended: by their order numbers, unless those would put a node
// before an earlier sibling, in which case display order.
std::vector<int> AppendOrder(const std::vector<TreeFolderNode>& nodes) {
    std::vector<int> order(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) order[i] = static_cast<int>(i);
    // One slot per possible parent, shifted by one so the top-level parent -1 uses slot 0. The
    // minimum lets the first child in each group pass.
    std::vector<std::int64_t> lastChildOrder(nodes.size() + 1, std::numeric_limits<std::int64_t>::min());
    for (const TreeFolderNode& node : nodes) {
        std::int64_t& last = lastChildOrder[static_cast<std::size_t>(node.parent + 1)];
        // A single sibling with a lower order than the one before it keeps display order for all
        // nodes.
        if (node.order < last) return order;
        last = node.order;
    }
    // The stable sort keeps display order among equal order numbers. For example, top-level nodes
    // 0 and 2 with orders 1 and 2, and node 1 a child of node 0 with order 3, give [0, 2, 1].
    std::stable_sort(order.begin(), order.end(), [&nodes](int a, int b) {
        return nodes[static_cast<std::size_t>(a)].order < nodes[static_cast<std::size_t>(b)].order;
    });
    return order;
}

bool StoreProblem(TreeFolderProblem& problem, const std::string& reason) {
    problem = {TreeFolderProblem::Kind::Store, {}, 0, reason};
    return false;
}

}  // namespace

// On false, problem says why and folder may hold only part of the tree.
bool ReadTreeFolder(const std::string& dir, TreeFolder& folder, TreeFolderProblem& problem) {
    problem = {};
    FolderReader reader(folder, problem);
    return reader.Run(dir);
}

// Appends the nodes of a read folder under item under in one AppendNodes call. An empty folder
// succeeds with firstIndex left at NoItem; on success, firstIndex is the first new item's index.
bool ImportTreeFolder(const TreeFolder& folder, CodeTree& tree, RecordStore& store, int under, int& firstIndex,
                      TreeFolderProblem& problem) {
    problem = {};
    firstIndex = NoItem;
    if (!tree.IsValid(under)) {
        problem = {
            TreeFolderProblem::Kind::NoItem,
            {},
            0,
            "no item " + std::to_string(under) + " (the tree has " + std::to_string(tree.ItemCount()) + " items)"};
        return false;
    }
    // Refused before any work when the store is closed or read-only.
    if (!store.IsOpen() || store.IsReadOnly()) return StoreProblem(problem, "the library cannot be written");
    const std::vector<TreeFolderNode>& nodes = folder.nodes;
    const int count = static_cast<int>(nodes.size());
    if (count == 0) return true;

    // The new items follow the last item of under's subtree, in the order of nodes: node k at base + k.
    const int base = under + tree.SubtreeSize(under);
    const std::optional<int> first = AppendNodes(store, tree, under, [&](std::vector<NewNode>& added) {
        added.resize(nodes.size());
        DirectoryOpener directories(folder);
        // One set of six field values is reused for every record, in the order name, parent, kind,
        // code, expanded and remark. code is a reference into it, so each file is read into the
        // same buffer.
        std::vector<FieldValue> values{std::string(), std::int32_t{0}, std::int32_t{0},
                                       std::string(), false,           std::string()};
        std::string& code = std::get<std::string>(values[3]);
        for (int k : AppendOrder(nodes)) {
            const TreeFolderNode& node = nodes[static_cast<std::size_t>(k)];
            code.clear();
            if (!node.file.empty()) {
                const int dirFd = directories.Open(node.directory);
                // When the directory could not be opened, no file is opened, and errno from that
                // failure fills the message.
                FileDescriptor file(dirFd < 0 ? -1 : ::openat(dirFd, node.file.c_str(), O_RDONLY | O_CLOEXEC));
                if (!file.Valid() || !ReadOpenFile(file.Get(), code)) {
                    problem = {TreeFolderProblem::Kind::Unreadable, directories.PathOf(node.directory) + node.file, 0,
                               std::strerror(errno)};
                    return false;
                }
                // A file marked utf8 has any byte order mark dropped and must convert to GBK
                // whole. The failing line and a description come back for the message.
                if (node.utf8) {
                    const std::string_view utf8 = DropByteOrderMark(code);
                    std::string gbk = Utf8ToGbk(utf8);
                    long line = 0;
                    std::string what;
                    if (!Utf8ConvertsWhole(utf8, gbk, line, what)) {
                        // Stored, it would hold "?" where the character was.
                        problem = {TreeFolderProblem::Kind::Malformed, directories.PathOf(node.directory) + node.file,
                                   static_cast<int>(line), what};
                        return false;
                    }
                    code = std::move(gbk);
                }
            }
            values[0] = node.name;
            // Top-level nodes hang from under, and others from their parent's future item. With
            // under 4 and a subtree of 6, base is 10, and a node whose parent is node 2 gets 12.
            values[1] = static_cast<std::int32_t>(node.parent < 0 ? under : base + node.parent);
            values[2] = node.kind;
            values[4] = node.expanded;
            values[5] = node.remark;
            // A failed append leaves problem unset; the store problem is then reported after
            // AppendNodes returns.
            if (!store.AppendRecord(values)) return false;
            // Indexed by node, not by append order, so added stays in display order. The name is
            // cut to NameWidth at a boundary, and the node takes the record number just written.
            added[static_cast<std::size_t>(k)] = {
                {std::string(CutAtBoundary(node.name, NameWidth)), node.kind, store.CurrentRecordNumber()},
                node.parent,
                node.expanded};
        }
        return true;
    });
    if (!first) {
        // A code file that could not be taken has said so already; anything else is the store's.
        if (problem.kind == TreeFolderProblem::Kind::None)
            return StoreProblem(problem, "the library cannot be written");
        return false;
    }
    firstIndex = *first;
    return true;
}

}  // namespace quelmora
