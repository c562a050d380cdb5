// Editing a node's remark through AskText, answered by a script.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "NodeTreeFixture.h"
#include "interaction/TextInput.h"
#include "library/NodeRemarks.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Builds expectations in GBK, since request texts and stored remarks are compared byte for byte
// with GBK data.
std::string Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// Answers AskText from a script: confirmed with a text, or cancelled.
class ScriptedTextInput : public TextInput {
public:
    // Also sets AskText's return value: nullopt makes it return false, a value makes it return
    // true.
    std::optional<std::string> confirmWith;  // nullopt: cancel
    std::vector<TextInputRequest> asked;
    // Runs inside AskText after the request is recorded and before the answer is set, so a test
    // can change state while the question is open.
    std::function<void()> whileAsking;

    bool AskText(const TextInputRequest& request) override {
        asked.push_back(request);
        if (whileAsking) whileAsking();
        // A cancel empties the result, so reading TextInputResult after a false return gives ""
        // rather than an earlier answer.
        result_ = confirmWith.value_or(std::string());
        return confirmWith.has_value();
    }
    const std::string& TextInputResult() const override { return result_; }

private:
    std::string result_;
};

class NodeRemarksTest : public NodeTreeTest {
protected:
    ScriptedTextInput input;

    // An ASSERT_* failure here only returns from this helper; the calling test carries on.
    void SetRemark(int record, const std::string& remark) {
        ASSERT_TRUE(store.ReachRecord(record));
        ASSERT_TRUE(store.WriteField(FieldRemark, remark));
    }
    std::string StoredRemark(int record) {
        store.GoToRecord(record);
        return store.ReadText(FieldRemark);
    }
};

TEST_F(NodeRemarksTest, NothingOrTheRootSelectedAsksNothing) {
    Open(StandardTree());
    // Even with an answer ready to confirm, neither NoItem nor the root may open a question or
    // report a change.
    for (int selected : {NoItem, static_cast<int>(Root)}) {
        Select(selected);
        input.confirmWith = "x";
        EXPECT_FALSE(EditNodeRemark(tree, store, input));
        EXPECT_TRUE(input.asked.empty()) << selected;
    }
}

TEST_F(NodeRemarksTest, AsksWithTheRemarkAndTheNodesNameInThePrompt) {
    Open({{0, KindFolder, "F", true}, {1, KindCode, "新代码"}});
    SetRemark(2, Gbk("旧备注\r\n第二行"));
    Select(2);
    EditNodeRemark(tree, store, input);

    ASSERT_EQ(input.asked.size(), 1u);
    const TextInputRequest& request = input.asked[0];
    EXPECT_EQ(request.prompt, Gbk("“新代码”的备注信息："));
    EXPECT_EQ(request.initialText, Gbk("旧备注\r\n第二行"));
    EXPECT_EQ(request.caption, Gbk("输入："));
    EXPECT_EQ(request.inputMode, TextInputMode::Normal);
    EXPECT_TRUE(request.visible);
    EXPECT_FALSE(request.selectMode);
    EXPECT_EQ(request.clientWidth, 0);
    EXPECT_EQ(request.textAreaHeight, 0);
    EXPECT_TRUE(request.modal);
}

struct AnswerCase {
    const char* name;
    std::optional<std::string> answer;  // UTF-8; nullopt cancels
    const char* stored;                 // UTF-8
};

class RemarkAnswerTest : public NodeRemarksTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RemarkAnswerTest, StoresOnlyWhatWasConfirmed) {
    const AnswerCase& c = GetParam();
    Open(StandardTree());
    SetRemark(K, Gbk("旧"));
    SetRemark(C, Gbk("别的节点"));
    Select(K);
    if (c.answer) input.confirmWith = Gbk(c.answer->c_str());
    // The cursor may be anywhere when the window closes.
    input.whileAsking = [this] { store.GoToRecord(C); };

    // ConfirmedEmpty returns true and replaces 旧 with ""; Cancelled returns false and keeps 旧.
    EXPECT_EQ(EditNodeRemark(tree, store, input), c.answer.has_value());
    EXPECT_EQ(StoredRemark(K), Gbk(c.stored));
    EXPECT_EQ(StoredRemark(C), Gbk("别的节点"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemarkAnswerTest,
                         ::testing::Values(AnswerCase{"Confirmed", "新的备注", "新的备注"},
                                           AnswerCase{"ConfirmedEmpty", "", ""},
                                           AnswerCase{"Cancelled", std::nullopt, "旧"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Width is 6 per byte and height 12 per line: "abc" is 3 × 6 = 18 wide, and 备注 is 4 GBK bytes, so
// 24.
TEST(MeasureTextTest, BytesAndLinesAtTheirFixedSizes) {
    struct Case {
        const char* name;
        std::string text;
        int limit;
        bool wrap;
        int width;
        int height;
    };
    const std::string hundred(100, 'a');
    // 100 bytes make 600, over the 466 limit, so wrapping gives the limit as width and two lines,
    // while unwrapped stays 600 by 12. 77 × 6 = 462 equals a 462 limit and stays one line. The
    // trailing CRLF in CrLfStartsALine adds an empty third line, 36 high.
    const Case cases[] = {
        {"EmptyIsOneLine", "", 466, true, 0, 12},
        {"OneLine", "abc", 466, true, 18, 12},
        {"DoubleByteCharacterIsTwelve", Gbk("备注"), 466, true, 24, 12},
        {"CrLfStartsALine", "ab\r\nabcd\r\n", 466, true, 24, 36},
        {"HundredBytesWrapToTwoLines", hundred, 466, true, 466, 24},
        {"HundredBytesUnwrapped", hundred, 466, false, 600, 12},
        {"ExactlyTheLimitFitsOneLine", std::string(77, 'a'), 462, true, 462, 12},
        {"LoneLfEndsTheLineEarly", "ab\ncdefgh", 466, true, 12, 12},
        {"ZeroByteEndsTheLineEarly", std::string("ab\0cdefgh\r\nx", 12), 466, true, 12, 24},
        // Any limit ends: 0 or less counts each line once.
        {"ZeroLimit", hundred + "\r\nab", 0, true, 600, 24},
        {"NegativeLimit", hundred, -11, true, 600, 12},
        {"TinyLimit", "abcd", 1, true, 1, 12 * 24},
    };
    for (const Case& c : cases) {
        const TextExtent extent = MeasureText(c.text, c.limit, c.wrap);
        EXPECT_EQ(extent.width, c.width) << c.name;
        EXPECT_EQ(extent.height, c.height) << c.name;
    }
}

}  // namespace
