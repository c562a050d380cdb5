#pragma once
// The library's own texts (field names, the root item, the start-up messages), written once in UTF-8 and
// handed out as GBK.
#include <string>

#include "text/GbkCodec.h"

namespace quelmora::texts {

inline const std::string& RootItemText() {
    static const std::string text = Utf8ToGbk("易语言代码");
    return text;
}

inline const std::string& MessageCaption() {
    static const std::string text = Utf8ToGbk("信息：");
    return text;
}

// Field names of the node record, in field order.
inline const std::string& FieldNameText(int field) {
    static const std::string names[] = {Utf8ToGbk("名称"), Utf8ToGbk("上级"), Utf8ToGbk("图标"),
                                        Utf8ToGbk("代码"), Utf8ToGbk("展开"), Utf8ToGbk("备注")};
    static const std::string none;
    return field >= 1 && field <= 6 ? names[field - 1] : none;
}

// The start-up message about records whose kind, parent or marks no longer match their checksum; the names
// follow it, one a line, then StructureDamagedAfter.
inline const std::string& StructureDamagedBefore() {
    static const std::string text = Utf8ToGbk("以下节点的类型、上级或标记已损坏，与保存时的内容不符：\r\n");
    return text;
}
inline const std::string& StructureDamagedAfter() {
    static const std::string text =
        Utf8ToGbk("\r\n这些节点保持原样，不会被清除或移动，其上级不再改写。选中其中一个节点，即可从备份中取回它。");
    return text;
}
// The start-up message when the tree's kept shape no longer matches its checksum.
inline const std::string& TreeShapeDamagedText() {
    static const std::string text =
        Utf8ToGbk("保存的树形结构已损坏，与保存时的内容不符。代码树按上次正常关闭时的结构显示。");
    return text;
}
// The name of a record's structure (kind, parent and marks) where a damaged field is named.
inline const std::string& StructureFieldText() {
    static const std::string text = Utf8ToGbk("类型、上级或标记");
    return text;
}

// Panel 2 when a finished label edit could not be stored; the item keeps its stored name.
inline const std::string& NameNotStoredText() {
    static const std::string text = Utf8ToGbk("名称未能保存（磁盘已满或无写出权限）。");
    return text;
}

// Panel 2 when a new node, a conversion, a deletion or a move could not be stored; the tree stays as it was.
inline const std::string& ChangeNotStoredText() {
    static const std::string text = Utf8ToGbk("修改未能保存（磁盘已满或无写出权限），节点保持原样。");
    return text;
}

inline const std::string& LibraryCreateFailedText() {
    static const std::string text = Utf8ToGbk("数据库创建失败，请检查磁盘是否可用，或您是否有写出权限！");
    return text;
}

inline const std::string& LibraryOpenFailedText() {
    static const std::string text =
        Utf8ToGbk("数据库已创建，但是打开失败，请检查数据库文件是否被占用或锁定，或您是否有读入权限！");
    return text;
}

// The notice when the library files cannot be written and the library is opened for reading only.
inline const std::string& LibraryReadOnlyText() {
    static const std::string text =
        Utf8ToGbk("数据库文件不可写（文件或文件夹只读，或磁盘不可写），已以只读方式打开：可以查看和查找，但不能修改。");
    return text;
}

// The notice after an unreadable library was set aside; the names are the ones the files were given.
inline std::string LibraryRenamedText(const std::string& mainName, const std::string& companionName) {
    return Utf8ToGbk("数据库文件无法打开，原文件已改名保留为“") + mainName + Utf8ToGbk("”和“") + companionName +
           Utf8ToGbk("”，程序已新建空数据库。");
}

// The same notice when only one of the two files was there to set aside.
inline std::string LibraryRenamedOneFileText(const std::string& mainName) {
    return Utf8ToGbk("数据库文件无法打开，原文件已改名保留为“") + mainName + Utf8ToGbk("”，程序已新建空数据库。");
}

// The default name of a new node of each kind (NodeKind 0..7); empty for any other number.
inline const std::string& DefaultNodeName(int kind) {
    static const std::string names[] = {Utf8ToGbk("新父夹"), Utf8ToGbk("新代码"), Utf8ToGbk("新命令"),
                                        Utf8ToGbk("新接口"), Utf8ToGbk("新类模"), Utf8ToGbk("新方法"),
                                        Utf8ToGbk("新常量"), Utf8ToGbk("新类型")};
    static const std::string none;
    return kind >= 0 && kind <= 7 ? names[kind] : none;
}

inline const std::string& FolderConversionRefusedText() {
    static const std::string text = Utf8ToGbk("父夹类型的节点在有子项的情况下不能转换为其他类型。");
    return text;
}

inline const std::string& DeleteSubtreeQuestionText() {
    static const std::string text = Utf8ToGbk("该节点下存在子节点，确定要删除吗？");
    return text;
}

inline const std::string& EmptyLibraryQuestionText() {
    static const std::string text =
        Utf8ToGbk("这是一个顶级父节点，是不允许删除的，如果继续删除操作则将清空全部子节点，您确定要这样做吗？");
    return text;
}

// Emptying the whole library first makes a dated backup; when that fails, nothing is emptied.
inline const std::string& EmptyLibraryBackupFailedText() {
    static const std::string text = Utf8ToGbk("无法先制作历史备份（请检查磁盘空间和写出权限），数据库未清空。");
    return text;
}

// The prompt above a node's remark: "“" + name + "”的备注信息：".
inline std::string RemarkPromptText(const std::string& name) {
    return Utf8ToGbk("“") + name + Utf8ToGbk("”的备注信息：");
}

}  // namespace quelmora::texts
