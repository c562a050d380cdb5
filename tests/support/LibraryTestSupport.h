#pragma once
// Helpers shared by the library tests: whole-directory snapshots and the node schema.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/LibraryDatabase.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"
#include "support/TestFiles.h"

namespace quelmora::testing {

// Every file of a directory with its bytes: comparing two snapshots shows any file created, removed or changed.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return files;
}

inline std::vector<FieldDef> NodeFields() {
    return NodeRecordFields();
}

}  // namespace quelmora::testing
