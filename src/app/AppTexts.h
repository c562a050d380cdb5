#pragma once
// The application shell's own texts: file names, settings sections and keys, captions. Kept in UTF-8 here and
// converted to GBK once, on first use.
#include <string>

#include "library/LibraryTexts.h"  // MessageCaption, RootItemText
#include "text/GbkCodec.h"

namespace quelmora::texts {

#define QUELMORA_GBK_TEXT(name, utf8)                     \
    inline const std::string& name() {                    \
        static const std::string value = Utf8ToGbk(utf8); \
        return value;                                     \
    }

inline constexpr const char* ProductName = "Quelmora";
// The project version of the top CMakeLists.txt, the one place it is written.
const char* ProductVersion();

inline constexpr const char* SettingsFileName = "Quelmora.ini";

// The text pane of the root item, and the about box.
QUELMORA_GBK_TEXT(
    AboutText,
    "本工具是专为管理易语言代码而编写的，\r\n"
    "适用于易语言代码的收集、整理，并提供模拟易语言IDE环境显示代码的功能，是易语言代码管理的好帮手。\r\n\r\n"
    "程序作者：林墨舟（联系电话：000-0000-0000）　IDE仿真模块作者：苏晓岩"
    "\r\n\r\n同时也欢迎有更好的IDE仿真效果者提供代码转网页功能以增强本工具。 \r\n\r\n"
    "有关更多信息或需要升级此程序请访问："
    "https://quelmora.example/"
    "\r\n\r\n")
// Status bar panel 1 for the root item.
QUELMORA_GBK_TEXT(RootRemarkText, "这是一个顶级父节点，其他所有节点均建立在其下。")

// Status bar panel 2 when the text pane could not be stored into its node; the text stays in the pane.
// Status panel 2 of an empty library, until its first node is made.
QUELMORA_GBK_TEXT(FirstNodeHintText,
                  "库中还没有节点：在树上单击右键或按 1～8 新建节点，按 Alt + 0 把剪辑板中的代码粘贴为新节点。")
QUELMORA_GBK_TEXT(CodeNotStoredText,
                  "代码未能保存（磁盘已满或无写出权限），修改仍保留在编辑框中，腾出空间后切换节点即可保存。")
// The question before closing drops an edit that could not be stored.
QUELMORA_GBK_TEXT(CloseWithUnstoredCodeText,
                  "编辑框中的代码未能保存（磁盘已满或无写出权限）。\r\n按“确定”放弃这些修改并退出，按“取消”返回程序，腾"
                  "出空间后再保存。")
// Status bar panel 2 when a new name could not be stored; the item keeps its old name.

QUELMORA_GBK_TEXT(TrayTip, "Quelmora，易语言代码管理的好帮手！")

// The start-up copies and their restore ("&S.数据库").
QUELMORA_GBK_TEXT(RestoreQuestionText,
                  "您确定要恢复程序在启动时自动创建的副本吗？有关更多信息，请单击菜单命令“关于自动恢复”查阅。")
QUELMORA_GBK_TEXT(RestoreFailedText,
                  "数据库恢复失败，请检查数据库文件是否被占用或锁定，或您是否有读入权限，或副本是否已被删除或者移动！")
QUELMORA_GBK_TEXT(RestoredText, "恭喜您！数据库已恢复成功，并已成功读取数据到程序，您可继续操作当前恢复的数据库。")
QUELMORA_GBK_TEXT(RestoredButNotOpenedText,
                  "数据库已恢复成功，但是打开失败，请检查数据库文件是否被占用或锁定，或您是否有读入权限！")
QUELMORA_GBK_TEXT(
    RestoreInfoText,
    "程序在启动前会自动创建一份数据库的副本，如果您后悔本次启动后的操作，那么可使用自动恢复功能将先前备份的数据库覆盖为"
    "默"
    "认数据库。\r\n\r\n注意，恢复动作必须在本次程序被关闭前进行才有效，因为下次启动时程序仍会为默认数据库制作一个副本，"
    "这将导致存在错误操作的数据库覆盖正常的数据库。\r\n\r\n当然如果程序被关闭了而您又未来得及恢复数据库，那么您仍可以手"
    "动在运行目录下找到【同名+.bak】的文件，去掉【.bak】即可\r\n\r\n注意：共有两份文件组成一个正常数据库，一个edb，一个"
    "是edt，两个都必须同时去掉【.bak】的扩展名才有效。")
QUELMORA_GBK_TEXT(
    ManualBackupInfoText,
    "本程序使用的数据库文件包含两个，一个是“.edb”，一个是“.edt”，在任何时候这两个文件的名称都必须相同（仅是扩展名不同）"
    "，程序才能正常读取数据。\r\n\r\n您可以打开运行目录，复制其下的“.edb”和“.edt”文件到其他目录保存（即备份），如果要"
    "恢复数据库，也可以打开运行目录，然后从其他保存备份文件的地方复制过来，覆盖掉“Quelmora.edb”和“Quelmora.edt”。\r\n\r"
    "\n打开运行目录请单击菜单命令“打开运行目录”")

// A shown node whose text does not match its checksums. The pieces are joined around the node's name, the
// damaged fields' names ("名称、代码") and the backup's label.
QUELMORA_GBK_TEXT(FieldNamesSeparator, "、")
QUELMORA_GBK_TEXT(DamagedPanelBefore, "此节点的")
QUELMORA_GBK_TEXT(DamagedPanelAfter, "已损坏，与保存时的内容不符。")
QUELMORA_GBK_TEXT(DamagedNodeBefore, "节点“")
QUELMORA_GBK_TEXT(DamagedNodeMiddle, "”的")
QUELMORA_GBK_TEXT(DamagedNodeAfter, "已损坏，与保存时的内容不符。\r\n\r\n")
QUELMORA_GBK_TEXT(OfferBackupBefore, "“")
QUELMORA_GBK_TEXT(OfferBackupAfter, "”中有此节点完好的内容，是否从中取回此节点的")
QUELMORA_GBK_TEXT(OfferCodeAndRemark, "代码和备注？其余节点不受影响。")
QUELMORA_GBK_TEXT(OfferNameCodeAndRemark, "名称、代码和备注？其余节点不受影响。")
QUELMORA_GBK_TEXT(SettingsNotAFileText,
                  "设置文件 Quelmora.ini 不是普通文件（例如是一个符号链接），本程序只读取它，不会改写它，"
                  "本次运行中更改的设置不会被保存。")
QUELMORA_GBK_TEXT(SettingsTooLargeText,
                  "设置文件 Quelmora.ini 过大（超过 1 MB），不是本程序的设置文件，本次以默认设置启动。")
QUELMORA_GBK_TEXT(SettingsSetAsideBefore, "设置文件 Quelmora.ini 过大（超过 1 MB），不是本程序的设置文件，已改名为 ")
QUELMORA_GBK_TEXT(SettingsSetAsideAfter, "，本次以默认设置启动。")
QUELMORA_GBK_TEXT(OfferStructureCodeAndRemark, "类型、展开状态、代码和备注？节点留在现在的位置，其余节点不受影响。")
QUELMORA_GBK_TEXT(OfferNameStructureCodeAndRemark,
                  "名称、类型、展开状态、代码和备注？节点留在现在的位置，其余节点不受影响。")
QUELMORA_GBK_TEXT(ChecksumDamagedPanelAfter, "的校验值已损坏，内容看来完好。")
QUELMORA_GBK_TEXT(ChecksumDamagedNodeAfter,
                  "的校验值已损坏，内容看来与保存时一致。若内容确有错误，可从备份中恢复数据库。")
QUELMORA_GBK_TEXT(NoIntactBackupText, "备份中没有此节点完好的内容，无法取回。")
QUELMORA_GBK_TEXT(DamagedReadOnlyText, "数据库以只读方式打开，无法取回。")
QUELMORA_GBK_TEXT(TakenBackBefore, "已从“")
QUELMORA_GBK_TEXT(TakenBackAfter, "”取回此节点。")
QUELMORA_GBK_TEXT(TakeBackFailedText, "取回失败（磁盘已满或无写出权限），此节点未作改动。")
// The backups a damaged node can be taken back from: a dated one by its date and time, and the start-up copy.
QUELMORA_GBK_TEXT(DatedBackupLabelAfter, " 的历史备份")
QUELMORA_GBK_TEXT(StartupCopyLabel, "本次启动时自动创建的副本")
// The dated backups ("&H.历史备份...").
inline std::string DatedRestoreQuestionText(const std::string& label) {
    return Utf8ToGbk("确定要恢复 " + label + " 的历史备份吗？\r\n当前数据库会先另存为一份新的历史备份。");
}
QUELMORA_GBK_TEXT(BackupBeforeRestoreFailedText, "无法为当前数据库制作历史备份（请检查磁盘空间和写出权限），未恢复。")
QUELMORA_GBK_TEXT(DatedRestoreFailedText, "历史备份恢复失败，数据库保持原样。")
QUELMORA_GBK_TEXT(DatedRestoredText, "历史备份已恢复，您可继续操作恢复后的数据库。")
inline constexpr const char* HistoryDialogTitle = "历史备份";
inline constexpr const char* HistoryTimeColumn = "备份时间";
inline constexpr const char* HistoryNodesColumn = "节点数";
inline constexpr const char* HistoryUnreadable = "无法读取";
inline constexpr const char* HistoryRestoreButton = "恢复(&R)";
inline constexpr const char* HistoryCloseButton = "关闭";
inline constexpr const char* HistoryEmptyNote = "还没有历史备份：程序每次启动时制作一份。";

#undef QUELMORA_GBK_TEXT

}  // namespace quelmora::texts
