#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/GbkCodec.h"

namespace quelmora {
namespace {

// The same text as GbkToUtf8, written into the caller's buffer: once that buffer has room, later conversions
// write into the same storage instead of allocating again.
TEST(GbkToUtf8Into, SameAsGbkToUtf8AndReusesTheBuffer) {
    std::mt19937 random(7);
    std::string out;
    out.reserve(24 * 3);
    const char* storage = out.data();
    for (int i = 0; i < 5000; ++i) {
        std::string gbk(random() % 24, ' ');
        for (char& c : gbk) c = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
        GbkToUtf8Into(gbk, out);
        ASSERT_EQ(out, GbkToUtf8(gbk));
        ASSERT_EQ(out.data(), storage) << "reallocated for " << gbk.size() << " bytes";
    }
    GbkToUtf8Into("", out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(out.data(), storage);
}

}  // namespace
}  // namespace quelmora
