#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/GbkCodec.h"

namespace quelmora {
namespace {

TEST(GbkToUtf8Into, SameAsGbkToUtf8AndReusesTheBuffer) {
    std::mt19937 random(7);
    std::string out = "left over from an earlier, longer text";
    for (int i = 0; i < 5000; ++i) {
        std::string gbk(random() % 24, ' ');
        for (char& c : gbk) c = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
        GbkToUtf8Into(gbk, out);
        ASSERT_EQ(out, GbkToUtf8(gbk));
    }
    GbkToUtf8Into("", out);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace quelmora
