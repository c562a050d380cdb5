#pragma once
// Runs SQL on a library's main file behind the store's back (a trigger that makes a write fail, and dropping it
// again): the store is closed for it and opened again after.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "store/RecordStore.h"

namespace quelmora::testing {

inline void RunOnMainFile(RecordStore& store, const std::string& mainPath, const char* sql) {
    store.CloseDatabase();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mainPath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(store.OpenDatabase(mainPath));
}

}  // namespace quelmora::testing
