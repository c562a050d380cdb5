#pragma once
// Every text of the page renderer that holds Chinese: line keywords, table headers, marks and the support
// library table. Written here in UTF-8 and converted to GBK once, on first use.
#include <string>

#include "text/GbkCodec.h"

namespace quelmora {

struct RenderTexts {
    // Line keywords, tested on the untrimmed line. All but the version keyword end in one blank.
    std::string programSetKeyword = Utf8ToGbk(".程序集 ");
    std::string programSetVariableKeyword = Utf8ToGbk(".程序集变量 ");
    std::string subroutineKeyword = Utf8ToGbk(".子程序 ");
    std::string parameterKeyword = Utf8ToGbk(".参数 ");
    std::string localVariableKeyword = Utf8ToGbk(".局部变量 ");
    std::string dataTypeKeyword = Utf8ToGbk(".数据类型 ");
    std::string memberKeyword = Utf8ToGbk("    .成员 ");
    std::string dllCommandKeyword = Utf8ToGbk(".DLL命令 ");
    std::string dllParameterKeyword = Utf8ToGbk("    .参数 ");
    std::string constantKeyword = Utf8ToGbk(".常量 ");
    std::string versionKeyword = Utf8ToGbk(".版本");
    std::string supportLibraryKeyword = Utf8ToGbk(".支持库 ");
    // Global variables stand in lines of their own in the exported text form.
    std::string globalVariableKeyword = Utf8ToGbk(".全局变量 ");

    // Words looked for inside a field.
    std::string publicWord = Utf8ToGbk("公开");
    std::string byReferenceWord = Utf8ToGbk("参考");
    std::string optionalWord = Utf8ToGbk("可空");
    std::string arrayWord = Utf8ToGbk("数组");
    std::string staticWord = Utf8ToGbk("静态");
    std::string byAddressWord = Utf8ToGbk("传址");

    // Text literal quotes of the code.
    std::string openingQuote = Utf8ToGbk("“");
    std::string closingQuote = Utf8ToGbk("”");

    std::string checkMark = Utf8ToGbk("<font color=maroon><b>√</b></font>");
    std::string centeredCheckMark = Utf8ToGbk("<font color=maroon><b><center>√</center></b></font>");
    // The member table's by-address mark has no closing font tag.
    std::string byAddressMark = Utf8ToGbk("<font color=maroon><b>√</b>");

    // Program set and subroutine tables.
    std::string programSetTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#F0F0F0;'><td>程序集名</td><td>保留</td><td>保留</td><td>备注</td></tr>");
    std::string programSetVariableHeader =
        Utf8ToGbk("<tr style='background-color:#F0F0F0;'><td>变量名</td><td>类型</td><td>数组</td><td>备注</td></tr>");
    std::string subroutineTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#E6EDE4;'><td>子程序名</td><td>返回值类型</td><td>公开</td>"
        "<td colspan=3>备注</td></tr>");
    std::string parameterHeader = Utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>参考</td><td>可空</td>"
        "<td>数组</td><td>备注</td></tr>");
    std::string globalVariableTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#F0F0F0;'><td>全局变量名</td><td>类型</td><td>数组</td><td>公开</td>"
        "<td>备注</td></tr>");
    std::string localVariableTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#D9E3F0;'><td>变量名</td><td>类型</td><td>静态</td><td>数组</td>"
        "<td>备注</td></tr>");

    // Data type, constant and DLL command tables.
    std::string dataTypeTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#E6EDE4;'><td>数据类型名</td><td>公开</td><td colspan=3>备注</td></tr>");
    std::string memberHeader = Utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>成员名</td><td>类型</td><td>传址</td><td>数组</td>"
        "<td>备注</td></tr>");
    std::string constantTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#E6EDE4;'><td>常量名称</td><td>常量值</td><td>公开</td><td>备注</td></tr>");
    std::string dllCommandTable = Utf8ToGbk(
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr style='background-color:#E6EDE4;'><td>DLL命令名</td><td>返回值数据类型</td><td>公开</td>"
        "<td colspan=3>备注</td></tr>");
    std::string dllLibraryFileHeader = Utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td colspan=5>DLL库文件名</td></tr>"
        "<tr bgcolor=#FFFFFF><td colspan=5>");
    std::string dllCommandNameHeader = Utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td colspan=5>在DLL库中对应命令名</td></tr>"
        "<tr bgcolor=#FFFFFF><td colspan=5>");
    std::string dllParameterHeader = Utf8ToGbk(
        "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>传址</td><td>数组</td>"
        "<td>备注</td></tr>");

    // Statement table.
    std::string statementTable = Utf8ToGbk(
        "<table border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF style='font-size: 9pt;color: #000000;"
        "font-family: 宋体;'>");

    // Support-library table.
    std::string unknownLibraryCell = Utf8ToGbk("</td><td><font color=red>(未知的支持库)</font></td></tr>");
    std::string libraryListTable = Utf8ToGbk(
        "<table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>"
        "<tr><td bgcolor=#E6EDE4 colspan=2><font face=Webdings color=red>i</font>本程序使用的支持库列表</td></tr>");

    // The plain-text block that closes the page.
    std::string plainTextBlockStart = Utf8ToGbk(
        "<br /><table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: "
        "#000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings "
        "color=red>i</font>以下为文本格式,直接复制粘贴至易语言IDE中即可.</td></tr><tr bgcolor=#FFFFFF><td><p>"
        "<textarea style='width: 500px; height: 200px' rows=3 cols=23>");

    // Ends a page that cannot be shown to the end of its text, in the style of the plain-text block's heading:
    // the start, the number of the line it stopped at, the middle, that line (escaped, blanks kept), the end.
    std::string stopLineStart = Utf8ToGbk(
        "<br /><table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: "
        "#000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings "
        "color=red>i</font>以下内容自第 ");
    std::string stopLineMiddle = Utf8ToGbk(
        " 行起无法按 IDE 样式显示，请在文本显示中查看。</td></tr><tr bgcolor=#FFFFFF><td colspan=2 "
        "style='white-space:pre;font-family: 宋体;'><font color=red>");
    std::string stopLineEnd = Utf8ToGbk("</font></td></tr></table>");
    // Marks a stop line's text cut short.
    std::string cutMark = Utf8ToGbk("……");

    // The plain-text block of a page to be printed: the code in full, its long lines wrapped.
    std::string printTextBlockStart = Utf8ToGbk(
        "<br /><table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: "
        "#000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings "
        "color=red>i</font>以下为文本格式,直接复制粘贴至易语言IDE中即可.</td></tr><tr bgcolor=#FFFFFF><td><pre "
        "style='white-space:pre-wrap;word-break:break-all;margin:0;'>");

    // Flow-control keywords in the order they are looked for.
    std::string flowKeywordList = Utf8ToGbk(
        ".计次循环首 |.计次循环尾 |.判断循环首 |.判断循环尾 |.变量循环首 |.变量循环尾 |.循环判断首 |.循环判断尾 |"
        ".如果 |.否则|.如果结束|.如果真 |.如果真结束|.判断开始 |.判断 |.默认|.判断结束");

    // Support-library file names with their display names, "key=display name", joined by "|".
    std::string supportLibraryTable = Utf8ToGbk(
        "BmpOperate=位图操作支持库|btdownload=BT下载支持库|CallFuncLib=动态调用库函数支持库|"
        "CnCalendar=农历日期支持库|cncnv=文字编码转换支持库|CodeStyleEdit=代码编辑框支持库|commobj=通用对象支持库|"
        "console=控制台操作支持库|dhtmled=超文本编辑框|DialogEx=通用对话框扩展|downlib=网络传送支持库|"
        "dp1=数据操作支持库一|eAPI=应用接口支持库|eCalc=数值计算支持库|EChartBar=数据图表支持库|"
        "eCompress=压缩解压支持库|EDataStructure=数据结构支持库|eDB=数据库操作支持库|EdirectX=DirectX支持库|"
        "eDirTree=目录树支持库|edroptarget=拖放支持库|eExcel2000=EXCEL2000支持库|eGrid=高级表格支持库|"
        "eImgConverter=图像格式转换支持库|EInterProcess=进程通讯支持库|eLIB=eLIB++EX|eLIBpp=eLIB++|"
        "ELogoPanel=易Logo支持库|eMMedia=多媒体支持库|eNetIntercept=网络拦截支持库|eOALib=办公组件支持库|"
        "ePPT2000=PowerPoint2000支持库|ERawSock=网络通讯支持库二|eSkin=易语言皮肤支持库|"
        "ESpeechEngine=文本语音转换支持库|ESSLayer=保密通讯支持库|EThread=多线程支持库|EVectorAFrame=矢量动画框|"
        "eWinSock=TCP/UDP网络通信支持库|ewizard=易向导支持库|eWord2000=WORD2000支持库|EXMLParser=XML解析支持库|"
        "Exmlrpc=远程服务支持库|ExtMenu=超级菜单支持库|Figures=自定义图形支持库|Flash9=ShockwaveFlashObjects|"
        "GIF89a=GIF动画全操作支持库|HtmlView=超文本浏览框支持库|HYExtLib=HY扩展功能支持库|iconv=编码转换支持库|"
        "iext=扩展界面支持库一|iext2=扩展界面支持库二|iext3=扩展界面支持库三|iext5=扩展界面支持库五|"
        "iext6=扩展界面支持库六|internet=互联网支持库|isapi=互联网服务支持库|Javalib=Java支持库|"
        "krnln=系统核心支持库|MDI=多文档界面(MDI)支持库|MDIlib=多文档界面支持库|MSINET=InetCtlsObjects|"
        "mysql=MySql支持库|ogrelib=DirectX3D支持库|OLEDispatch=COM对象操作支持库|OPenGL=OPenGL支持库|"
        "PhoneCortrol=电话语音支持库|pop3=邮件接收支持库|portio=端口访问支持库|RegEx=正则表达式支持库|"
        "script=脚本语言支持组件|shdocvw=SHDocVw|shell=操作系统界面功能支持库|shellEx=扩展功能支持库一|"
        "SkinLib=换肤支持库|sock=网络通讯支持库|s"
        "pec=特殊功能支持库|SqliteDB=Sqlite数据库支持库|"
        "Tooltiplib=提示工具支持库|twain=数码设备支持库|WebBrowser=网页浏览框|WebBrowser2=WEB浏览器|"
        "web浏览器=SHDocVw|wmp9=Windows媒体播放器|WNet=局域网操作支持库|xplib=XP风格界面库|"
        "YunImage=云图像处理支持库|YunMDIWnd=云多文档窗口支持库");
};

// The one converted set, built on first use.
inline const RenderTexts& Texts() {
    static const RenderTexts texts;
    return texts;
}

}  // namespace quelmora
