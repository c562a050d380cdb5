#pragma once
// The library's record schema and node kinds.
#include <cstdint>

namespace quelmora {

// 1-based field numbers of a node record.
enum NodeField : int {
    FieldName = 1,      // 名称, text of 100 bytes
    FieldParent = 2,    // 上级, parent's tree item index as last saved
    FieldKind = 3,      // 图标, the NodeKind
    FieldCode = 4,      // 代码, memo
    FieldExpanded = 5,  // 展开, boolean
    FieldRemark = 6,    // 备注, memo
};

inline constexpr int NameWidth = 100;

// Also the image index of the kind's icon.
enum NodeKind : std::int32_t {
    KindFolder = 0,       // 父夹
    KindCode = 1,         // 代码
    KindCommand = 2,      // 命令
    KindInterface = 3,    // 接口
    KindClassModule = 4,  // 类模
    KindMethod = 5,       // 方法
    KindConstant = 6,     // 常量
    KindType = 7,         // 类型
};
inline constexpr int KindCount = 8;

}  // namespace quelmora
