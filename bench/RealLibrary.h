#pragma once
// A library of the shape users' libraries have, for whole-program measurements: N nodes and about M bytes of
// Easy Language code, the same for the same seed. Folders nest a few levels deep; the leaves are subroutines with
// parameters and local variables (命令), program sets of several subroutines (代码), DLL commands (接口), data types
// (类型) and constants (常量), with .如果/.判断/.计次循环 blocks, Chinese names and comments, string constants and now
// and then a long line. A first folder, expanded, holds a small node (item 2, selected at the next start) and
// then the nodes of about 1 MB (items 3, 4, ...), so Down from the selection reaches a big node. Every text is
// GBK, as the library keeps it. Records are written in display order through RecordStore in one batch, as the
// program writes them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::bench {

// Changes whenever the same shape and seed would make another library (scripts/bench keys its cache by it).
inline constexpr int RealLibraryVersion = 2;

struct RealLibraryShape {
    std::int64_t nodes = 100000;         // records, folders included
    std::int64_t codeBytes = 1LL << 30;  // code of all nodes together, within a few per cent
    std::uint64_t seed = 1;
    int depth = 3;                        // folder levels below the root
    int bigNodes = 4;                     // nodes of about bigNodeBytes each, counted in nodes and codeBytes
    std::int64_t bigNodeBytes = 1 << 20;  // at least 1 KB
    int leavesPerFolder = 100;            // in the folders of the deepest level, on average
};

// What was written, for the caller to find its way in the library.
struct RealLibrarySummary {
    std::int64_t nodes = 0;
    std::int64_t codeBytes = 0;
    int folders = 0;
    int selectedItem = 0;       // selected at the next start
    std::vector<int> bigItems;  // tree item indexes of the big nodes
    std::string bigNodeMarker;  // ASCII, in the code of the big nodes and nowhere else
};

namespace real_library_detail {

// SplitMix64: the same numbers on every platform and library (std's distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
    bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
    template <typename Pool>
    const std::string& Pick(const Pool& pool) {
        return pool[Below(pool.size())];
    }

private:
    std::uint64_t state_;
};

// Words and phrases, converted to GBK once.
struct Words {
    std::vector<std::string> verbs, nouns, types, comments, strings, calls, remarks, dlls, apis;
    std::string sub, param, local, programSet, programVar, dllCommand, dataType, member, constant;
    std::string ifOpen, orElse, ifClose, ifTrueOpen, ifTrueClose, switchOpen, switchCase, switchDefault, switchClose;
    std::string loopOpen, loopClose, forOpen, forClose, ret, assign, plus, greater, less, equals, quoteOpen, quoteClose,
        toText, length, debugOut, version, support, folder, count, index, text, result, reference, optional, array,
        isPublic, comma, listComma;

    static std::vector<std::string> Gbk(std::initializer_list<const char*> utf8) {
        std::vector<std::string> out;
        for (const char* s : utf8) out.push_back(Utf8ToGbk(s));
        return out;
    }

    Words() {
        verbs = Gbk({"取",   "置",   "创建", "删除", "读取",   "写入", "计算", "检查", "更新", "打开", "关闭", "发送",
                     "接收", "解析", "加载", "保存", "初始化", "清理", "查询", "比较", "枚举", "转换", "显示", "隐藏"});
        nouns =
            Gbk({"窗口", "文件", "数据", "配置", "用户", "列表",   "句柄",   "文本", "图片", "网络", "数据库", "记录",
                 "日志", "缓存", "按钮", "时间", "进程", "注册表", "字符串", "数组", "端口", "账号", "订单",   "表格"});
        types = Gbk({"整数型", "文本型", "逻辑型", "小数型", "字节集", "长整数型", "双精度小数型", "日期时间型"});
        comments = Gbk({"检查参数是否有效", "如果失败则返回假", "把结果写入日志，方便以后查看",
                        "这里处理用户点击的按钮", "循环读取每一行数据", "注意：句柄用完必须关闭",
                        "先清空旧的缓存再重新加载", "以下代码来自论坛，略有修改", "超时以后重试三次",
                        "兼容旧版本的配置文件格式", "数组下标从 1 开始", "返回值为真表示成功"});
        strings = Gbk({"打开文件失败，请检查路径是否正确", "配置已保存", "网络连接超时", "用户名或密码错误",
                       "正在加载数据，请稍候……", "C:\\Windows\\System32", "操作完成", "确定要删除吗？",
                       "http://127.0.0.1/接口/查询", "第一行\\r\\n第二行"});
        calls =
            Gbk({"取文本长度", "到文本", "到整数", "取文本左边", "取文本右边", "寻找文本", "子文本替换", "删首尾空",
                 "读入文件", "写到文件", "取现行时间", "取数组成员数", "加入成员", "删除成员", "分割文本", "信息框"});
        remarks = Gbk({"常用函数", "窗口相关", "文件操作", "网络通讯", "数据处理", "旧代码，待整理", "第三方模块"});
        dlls = Gbk({"user32.dll", "kernel32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll", "ws2_32.dll"});
        apis = Gbk({"FindWindowA", "GetWindowTextA", "SendMessageA", "CreateFileA", "ReadFile", "CloseHandle",
                    "GetTickCount", "ShellExecuteA", "RegOpenKeyExA", "MessageBoxA", "Sleep", "GetLastError"});
        sub = Utf8ToGbk(".子程序 ");
        param = Utf8ToGbk(".参数 ");
        local = Utf8ToGbk(".局部变量 ");
        programSet = Utf8ToGbk(".程序集 程序集_");
        programVar = Utf8ToGbk(".程序集变量 ");
        dllCommand = Utf8ToGbk(".DLL命令 ");
        dataType = Utf8ToGbk(".数据类型 ");
        member = Utf8ToGbk("    .成员 ");
        constant = Utf8ToGbk(".常量 ");
        ifOpen = Utf8ToGbk(".如果 (");
        orElse = Utf8ToGbk(".否则");
        ifClose = Utf8ToGbk(".如果结束");
        ifTrueOpen = Utf8ToGbk(".如果真 (");
        ifTrueClose = Utf8ToGbk(".如果真结束");
        switchOpen = Utf8ToGbk(".判断开始 (");
        switchCase = Utf8ToGbk(".判断 (");
        switchDefault = Utf8ToGbk(".默认");
        switchClose = Utf8ToGbk(".判断结束");
        loopOpen = Utf8ToGbk(".计次循环首 (");
        loopClose = Utf8ToGbk(".计次循环尾 ()");
        forOpen = Utf8ToGbk(".变量循环首 (1, ");
        forClose = Utf8ToGbk(".变量循环尾 ()");
        ret = Utf8ToGbk("返回 (");
        assign = Utf8ToGbk(" ＝ ");
        plus = Utf8ToGbk(" ＋ ");
        greater = Utf8ToGbk(" ＞ ");
        less = Utf8ToGbk(" ＜ ");
        equals = Utf8ToGbk(" ＝ ");
        quoteOpen = Utf8ToGbk("“");
        quoteClose = Utf8ToGbk("”");
        toText = Utf8ToGbk("到文本 (");
        length = Utf8ToGbk("取文本长度 (");
        debugOut = Utf8ToGbk("调试输出 (");
        version = Utf8ToGbk(".版本 2\r\n");
        support = Utf8ToGbk(".支持库 spec\r\n");
        folder = Utf8ToGbk("模块");
        count = Utf8ToGbk("计数");
        index = Utf8ToGbk("序号");
        text = Utf8ToGbk("文本");
        result = Utf8ToGbk("结果");
        reference = Utf8ToGbk("参考");
        optional = Utf8ToGbk("可空");
        array = Utf8ToGbk("数组");
        isPublic = Utf8ToGbk("公开");
        comma = ", ";
        listComma = Utf8ToGbk("，");
    }
};

inline const Words& TheWords() {
    static const Words words;
    return words;
}

// Writes code text into out until it reaches a byte budget; every piece ends in CR LF.
class CodeWriter {
public:
    CodeWriter(Random& random, std::string& out) : r_(random), w_(TheWords()), out_(out) {}

    // The name of the first declaration written: the node's name, as paste-as-new would take it.
    std::string firstName;

    std::string Name(std::uint64_t number) {
        std::string name = r_.Pick(w_.verbs) + r_.Pick(w_.nouns) + std::to_string(number);
        if (firstName.empty()) firstName = name;
        return name;
    }

    void Subroutine(std::uint64_t number, std::size_t until) {
        const std::string name = Name(number);
        out_ += w_.sub + name + w_.comma;
        if (r_.Chance(60)) out_ += r_.Pick(w_.types);
        out_ += w_.comma;
        if (r_.Chance(30)) out_ += w_.isPublic;
        out_ += w_.comma + r_.Pick(w_.comments) + "\r\n";
        const std::size_t params = r_.Below(4);
        for (std::size_t i = 0; i < params; ++i) {
            out_ += w_.param + r_.Pick(w_.nouns) + std::to_string(i + 1) + w_.comma + r_.Pick(w_.types);
            if (r_.Chance(30)) out_ += w_.comma + w_.comma + (r_.Chance(50) ? w_.reference : w_.optional);
            out_ += "\r\n";
        }
        out_ += w_.local + w_.count + w_.comma + w_.types[0] + "\r\n";
        out_ += w_.local + w_.text + w_.comma + w_.types[1] + "\r\n";
        const std::size_t locals = r_.Below(3);
        for (std::size_t i = 0; i < locals; ++i) {
            out_ += w_.local + r_.Pick(w_.nouns) + w_.result + std::to_string(i) + w_.comma + r_.Pick(w_.types);
            if (r_.Chance(20)) out_ += w_.comma + w_.comma + w_.comma + "\"10\"";
            out_ += "\r\n";
        }
        out_ += "\r\n";
        // At least one statement, then more until the budget is reached.
        const std::size_t minimum = out_.size() + 40;
        do Statement(0);
        while (out_.size() < std::max(until, minimum));
        out_ += w_.ret + w_.count + ")\r\n\r\n";
    }

    void Statement(int depth) {
        const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
        const std::size_t kind = r_.Below(depth >= 2 ? 6 : 11);
        switch (kind) {
            case 0:
                out_ += indent + "' " + r_.Pick(w_.comments) + "\r\n";
                break;
            case 1:
                out_ += indent + w_.text + w_.assign + r_.Pick(w_.calls) + " (" + w_.text + w_.comma + w_.quoteOpen +
                        r_.Pick(w_.strings) + w_.quoteClose + ")\r\n";
                break;
            case 2:
                out_ += indent + w_.count + w_.assign + w_.count + w_.plus + std::to_string(r_.Below(100)) + "\r\n";
                break;
            case 3:
                out_ += indent + w_.debugOut + w_.quoteOpen + r_.Pick(w_.strings) + w_.quoteClose + w_.plus +
                        w_.toText + w_.count + "))\r\n";
                break;
            case 4:
                out_ += indent + w_.count + w_.assign + w_.length + w_.text + ")\r\n";
                break;
            case 5:
                // A long line: a long expression of string constants, as pasted tables of text come.
                if (r_.Chance(15)) {
                    out_ += indent + w_.text + w_.assign + w_.quoteOpen;
                    const std::size_t pieces = 10 + r_.Below(60);
                    for (std::size_t i = 0; i < pieces; ++i) out_ += r_.Pick(w_.strings) + w_.listComma;
                    out_ += w_.quoteClose + "\r\n";
                } else {
                    out_ += indent + r_.Pick(w_.calls) + " (" + w_.text + ")\r\n";
                }
                break;
            case 6:
            case 7:
                out_ += indent + w_.ifOpen + w_.count + w_.greater + std::to_string(r_.Below(50)) + ")\r\n";
                Block(depth + 1);
                if (r_.Chance(50)) {
                    out_ += indent + w_.orElse + "\r\n";
                    Block(depth + 1);
                }
                out_ += indent + w_.ifClose + "\r\n";
                break;
            case 8:
                out_ += indent + w_.ifTrueOpen + w_.length + w_.text + ")" + w_.equals + "0)\r\n";
                Block(depth + 1);
                out_ += indent + w_.ifTrueClose + "\r\n";
                break;
            case 9:
                out_ += indent + w_.switchOpen + w_.count + w_.equals + "1)\r\n";
                Block(depth + 1);
                out_ += indent + w_.switchCase + w_.count + w_.equals + "2)\r\n";
                Block(depth + 1);
                out_ += indent + w_.switchDefault + "\r\n";
                Block(depth + 1);
                out_ += indent + w_.switchClose + "\r\n";
                break;
            default:
                if (r_.Chance(50)) {
                    out_ += indent + w_.loopOpen + w_.length + w_.text + ")" + w_.comma + w_.index + ")\r\n";
                    Block(depth + 1);
                    out_ += indent + w_.loopClose + "\r\n";
                } else {
                    out_ += indent + w_.forOpen + std::to_string(10 + r_.Below(90)) + ", 1, " + w_.index + ")\r\n";
                    Block(depth + 1);
                    out_ += indent + w_.forClose + "\r\n";
                }
                break;
        }
    }

    void Block(int depth) {
        const std::size_t lines = 1 + r_.Below(3);
        for (std::size_t i = 0; i < lines; ++i) Statement(depth);
    }

    void ProgramSet(std::uint64_t number, std::size_t until) {
        out_ += w_.version + w_.support + "\r\n" + w_.programSet + Name(number) + "\r\n";
        out_ += w_.programVar + w_.count + w_.comma + w_.types[0] + "\r\n\r\n";
        std::uint64_t sub = number * 100;
        do {
            const std::size_t piece = std::min<std::size_t>(400 + r_.Below(3000), until - out_.size());
            Subroutine(++sub, out_.size() + piece);
        } while (out_.size() < until);
    }

    void DllCommands(std::uint64_t number, std::size_t until) {
        std::uint64_t n = number * 100;
        do {
            out_ += w_.dllCommand + Name(++n) + w_.comma + r_.Pick(w_.types) + w_.comma + "\"" + r_.Pick(w_.dlls) +
                    "\"" + w_.comma + "\"" + r_.Pick(w_.apis) + "\"" + w_.comma + w_.isPublic + w_.comma +
                    r_.Pick(w_.comments) + "\r\n";
            const std::size_t params = 1 + r_.Below(4);
            for (std::size_t i = 0; i < params; ++i) {
                out_ += "    " + w_.param + r_.Pick(w_.nouns) + std::to_string(i + 1) + w_.comma + r_.Pick(w_.types) +
                        (r_.Chance(30) ? w_.comma + w_.comma + w_.reference : std::string()) + "\r\n";
            }
            out_ += "\r\n";
        } while (out_.size() < until);
    }

    void DataTypes(std::uint64_t number, std::size_t until) {
        std::uint64_t n = number * 100;
        do {
            const std::string name = r_.Pick(w_.nouns) + w_.result + std::to_string(++n);
            if (firstName.empty()) firstName = name;
            out_ += w_.dataType + name + w_.comma + w_.isPublic + w_.comma + r_.Pick(w_.comments) + "\r\n";
            const std::size_t members = 2 + r_.Below(8);
            for (std::size_t i = 0; i < members; ++i) {
                out_ += w_.member + r_.Pick(w_.nouns) + std::to_string(i + 1) + w_.comma + r_.Pick(w_.types) +
                        w_.comma + w_.comma + (r_.Chance(20) ? "\"8\"" : "") + w_.comma + r_.Pick(w_.comments) + "\r\n";
            }
            out_ += "\r\n";
        } while (out_.size() < until);
    }

    void Constants(std::uint64_t number, std::size_t until) {
        std::uint64_t n = number * 100;
        do {
            const std::string name = r_.Pick(w_.nouns) + r_.Pick(w_.nouns) + std::to_string(++n);
            if (firstName.empty()) firstName = name;
            out_ += w_.constant + name + w_.comma + "\"";
            if (r_.Chance(50)) {
                out_ += std::to_string(r_.Below(100000));
            } else {
                out_ += w_.quoteOpen + r_.Pick(w_.strings) + w_.quoteClose;
            }
            out_ += "\"" + w_.comma + (r_.Chance(40) ? w_.isPublic : std::string()) + w_.comma + r_.Pick(w_.comments) +
                    "\r\n";
        } while (out_.size() < until);
    }

private:
    Random& r_;
    const Words& w_;
    std::string& out_;
};

struct Leaf {
    std::int32_t kind;
    std::string name;
    std::string code;
};

// One leaf node of about bytes bytes: its kind, its name (as paste-as-new would take it from the first
// declaration) and its code.
inline Leaf MakeLeaf(Random& r, std::uint64_t number, std::size_t bytes) {
    Leaf leaf{KindCommand, {}, {}};
    leaf.code.reserve(bytes + 4096);
    CodeWriter writer(r, leaf.code);
    // A node too small for a subroutine holds a few constants.
    const std::size_t pick = bytes < 400 ? 99 : r.Below(100);
    if (pick < 60) {
        writer.Subroutine(number, bytes);
    } else if (pick < 75) {
        leaf.kind = KindCode;
        writer.ProgramSet(number, bytes);
    } else if (pick < 85) {
        leaf.kind = KindInterface;
        writer.DllCommands(number, bytes);
    } else if (pick < 93) {
        leaf.kind = KindType;
        writer.DataTypes(number, bytes);
    } else {
        leaf.kind = KindConstant;
        writer.Constants(number, bytes);
    }
    leaf.name = writer.firstName;
    return leaf;
}

// Writes the records in display order: a record's tree item index is its record number, so a parent is named
// by its own record number.
class TreeWriter {
public:
    TreeWriter(RecordStore& store, const RealLibraryShape& shape, RealLibrarySummary& summary)
        : store_(store), shape_(shape), summary_(summary), random_(shape.seed), words_(TheWords()) {}

    bool Write() {
        const int big = std::max(shape_.bigNodes, 0);
        const std::int64_t bigBytes = std::max<std::int64_t>(shape_.bigNodeBytes, 1024);
        // The first folder: a small node, then the big ones.
        const int first = Folder(0, Utf8ToGbk("大模块"), true);
        summary_.selectedItem = LeafNode(first, 2000);
        summary_.bigNodeMarker = "BIG_MODULE_";
        for (int i = 0; i < big; ++i) summary_.bigItems.push_back(BigNode(first, i + 1, bigBytes));
        const std::int64_t rest = shape_.nodes - next_;
        leavesLeft_ = LeafCount(rest);
        bytesLeft_ = shape_.codeBytes - summary_.codeBytes;
        const double bottom = std::max(1.0, static_cast<double>(rest) / std::max(shape_.leavesPerFolder, 1));
        fanout_ = std::max<std::int64_t>(
            2, static_cast<std::int64_t>(std::ceil(std::pow(bottom, 1.0 / std::max(shape_.depth, 1)))));
        Fill(0, 0, rest, true);
        return ok_;
    }

private:
    // The leaves among the budget nodes that Fill will write, to share the bytes out before it writes them.
    std::int64_t LeafCount(std::int64_t budget) {
        // Counted by a dry run with a random number generator of its own, so the real one stays untouched.
        std::int64_t leaves = 0;
        CountFill(0, budget, leaves);
        return leaves;
    }

    void CountFill(int level, std::int64_t budget, std::int64_t& leaves) {
        if (IsBottom(level, budget)) {
            leaves += budget;
            return;
        }
        const std::int64_t loose = LooseLeaves(level, budget);
        leaves += loose;
        const std::int64_t rest = budget - loose;
        const std::int64_t k = std::min(rest, fanout_);
        for (std::int64_t i = 0; i < k; ++i) CountFill(level + 1, rest / k + (i < rest % k ? 1 : 0) - 1, leaves);
    }

    bool IsBottom(int level, std::int64_t budget) const {
        return level >= shape_.depth || budget <= shape_.leavesPerFolder + shape_.leavesPerFolder / 2;
    }

    // A few nodes beside the subfolders, the same number in the dry run and the real one.
    static std::int64_t LooseLeaves(int level, std::int64_t budget) {
        return std::min<std::int64_t>(budget, (level * 7 + budget) % 4);
    }

    void Fill(int parent, int level, std::int64_t budget, bool expandFirst) {
        if (budget <= 0) return;
        if (IsBottom(level, budget)) {
            for (std::int64_t i = 0; i < budget; ++i) LeafNode(parent, NextLeafBytes());
            return;
        }
        const std::int64_t loose = LooseLeaves(level, budget);
        for (std::int64_t i = 0; i < loose; ++i) LeafNode(parent, NextLeafBytes());
        const std::int64_t rest = budget - loose;
        const std::int64_t k = std::min(rest, fanout_);
        for (std::int64_t i = 0; i < k; ++i) {
            const std::int64_t share = rest / k + (i < rest % k ? 1 : 0);
            const bool expanded = expandFirst && i == 0;
            const int folder =
                Folder(parent, random_.Pick(words_.nouns) + words_.folder + std::to_string(next_ + 1), expanded);
            Fill(folder, level + 1, share - 1, expanded);
        }
    }

    // Shares the bytes left among the leaves left, each between a quarter and 1.75 times its share.
    std::size_t NextLeafBytes() {
        const std::int64_t share = bytesLeft_ / std::max<std::int64_t>(leavesLeft_, 1);
        const std::int64_t bytes = share / 4 + static_cast<std::int64_t>(random_.Below(
                                                   static_cast<std::size_t>(std::max<std::int64_t>(share * 3 / 2, 1))));
        return static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1));
    }

    int Append(std::string name, int parent, std::int32_t kind, std::string code, bool expanded) {
        summary_.codeBytes += static_cast<std::int64_t>(code.size());
        bytesLeft_ -= static_cast<std::int64_t>(code.size());
        std::string remark = random_.Chance(10) ? random_.Pick(words_.remarks) : std::string();
        if (name.size() > static_cast<std::size_t>(NameWidth)) name.resize(NameWidth);
        ok_ = ok_ && store_.AppendRecord({std::move(name), parent, kind, std::move(code), expanded, std::move(remark)});
        ++summary_.nodes;
        return ++next_;
    }

    int Folder(int parent, std::string name, bool expanded) {
        ++summary_.folders;
        return Append(std::move(name), parent, KindFolder, std::string(), expanded);
    }

    int LeafNode(int parent, std::size_t bytes) {
        Leaf leaf = MakeLeaf(random_, static_cast<std::uint64_t>(next_ + 1), bytes);
        if (leavesLeft_ > 0) --leavesLeft_;
        return Append(std::move(leaf.name), parent, leaf.kind, std::move(leaf.code), false);
    }

    // A program set of about bytes bytes whose one debug line names it with the marker.
    int BigNode(int parent, int number, std::int64_t bytes) {
        std::string code;
        code.reserve(static_cast<std::size_t>(bytes) + 4096);
        CodeWriter writer(random_, code);
        writer.ProgramSet(static_cast<std::uint64_t>(next_ + 1), static_cast<std::size_t>(bytes) / 2);
        code += words_.debugOut + words_.quoteOpen + "BIG_MODULE_" + std::to_string(number) + words_.quoteClose +
                ")\r\n\r\n";
        writer.ProgramSet(static_cast<std::uint64_t>(next_ + 2), static_cast<std::size_t>(bytes));
        return Append(Utf8ToGbk("大模块") + std::to_string(number), parent, KindCode, std::move(code), false);
    }

    RecordStore& store_;
    const RealLibraryShape& shape_;
    RealLibrarySummary& summary_;
    Random random_;
    const Words& words_;
    int next_ = 0;
    std::int64_t fanout_ = 2;
    std::int64_t leavesLeft_ = 0;
    std::int64_t bytesLeft_ = 0;
    bool ok_ = true;
};

}  // namespace real_library_detail

// Writes the library into the run directory dir (its files replaced) in one commit.
inline bool WriteRealLibrary(const std::string& dir, const RealLibraryShape& shape, RealLibrarySummary& summary) {
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) return false;
    summary = RealLibrarySummary();
    RecordStore::Batch batch(store);
    real_library_detail::TreeWriter writer(store, shape, summary);
    const bool written = writer.Write();
    return batch.Commit() && written;
}

}  // namespace quelmora::bench
