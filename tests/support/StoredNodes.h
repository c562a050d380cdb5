#pragma once
// Every record of a library pair with all its fields and its deleted mark, read through a second store opened for
// reading only: what the next start will find. Comparing two readings shows any node added, removed or changed.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "library/NodeRecord.h"
#include "store/RecordStore.h"

namespace quelmora::testing {

struct StoredNode {
    bool deleted = false;
    std::string name;  // GBK, as all texts below
    std::int32_t parent = 0;
    std::int32_t kind = 0;
    std::string code;
    bool expanded = false;
    std::string remark;
    bool operator==(const StoredNode&) const = default;
};

struct StoredLibrary {
    bool opened = false;
    std::vector<StoredNode> nodes;
    bool operator==(const StoredLibrary&) const = default;
};

inline StoredLibrary ReadStoredLibrary(const std::string& mainPath) {
    StoredLibrary library;
    RecordStore reader;
    if (!reader.OpenDatabaseReadOnly(mainPath)) return library;
    library.opened = true;
    for (int r = 1; r <= reader.RecordCount(); ++r) {
        reader.GoToRecord(r);
        library.nodes.push_back({reader.IsDeleted(), reader.ReadText(FieldName), reader.ReadInteger(FieldParent),
                                 reader.ReadInteger(FieldKind), reader.ReadText(FieldCode),
                                 reader.ReadBoolean(FieldExpanded), reader.ReadText(FieldRemark)});
    }
    reader.CloseDatabase();
    return library;
}

// For failure messages: a long code shows as its size and a hash, so a 50 MB node does not flood the log.
inline void PrintTo(const StoredNode& node, std::ostream* out) {
    auto text = [](const std::string& t) {
        return t.size() <= 80 ? '"' + t + '"'
                              : std::to_string(t.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(t));
    };
    *out << (node.deleted ? "deleted " : "") << text(node.name) << " parent " << node.parent << " kind " << node.kind
         << " code " << text(node.code) << (node.expanded ? " expanded" : "") << " remark " << text(node.remark);
}

inline void PrintTo(const StoredLibrary& library, std::ostream* out) {
    if (!library.opened) {
        *out << "(does not open)";
        return;
    }
    *out << library.nodes.size() << " records:";
    for (std::size_t i = 0; i < library.nodes.size() && i < 40; ++i) {
        *out << "\n  " << i + 1 << ": ";
        PrintTo(library.nodes[i], out);
    }
    if (library.nodes.size() > 40) *out << "\n  ...";
}

}  // namespace quelmora::testing
