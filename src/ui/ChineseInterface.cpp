/*
 * Switches Qt's own texts to Simplified Chinese. UseChineseInterface sets the default locale,
 * turns off native dialogs, loads each catalogue that ChineseCatalogues names from Qt's
 * translations folder, and then installs MissingTexts. AskWebEngineForChinese adds a Chromium
 * language flag to the environment. WithChineseFace puts the first installed face from a fixed
 * list in front of a font's families.
 */
#include "ui/ChineseInterface.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <utility>

#include "ui/QtText.h"

namespace quelmora {
namespace {

// Texts Qt 6.4's catalogue lacks: the kinds of entries in the file dialog's list.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No file is ever loaded into this translator, so it reports itself as holding texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        (void)disambiguation;
        (void)n;
        // Any other context gets a null QString, which passes the lookup on to the other installed
        // translators.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        // The table is built once, on the first call.
        static const std::pair<const char*, QString> texts[] = {{"Folder", UiText("文件夹")},
                                                                {"File", UiText("文件")},
                                                                {"Drive", UiText("驱动器")},
                                                                {"%1 File", UiText("%1 文件")},
                                                                {"Computer", UiText("计算机")}};
        for (const auto& [english, chinese] : texts)
            if (qstrcmp(source, english) == 0) return chinese;
        return {};
    }
};

}  // namespace

QStringList ChineseCatalogues() {
    return {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtwebengine_zh_CN")};
}

bool UseChineseInterface(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    // The desktop's own dialogs would speak the system's language; Qt's speak the catalogue's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool all = true;
    for (const QString& name : ChineseCatalogues()) {
        auto* translator = new QTranslator(&app);
        // Both the load and the install must succeed. Otherwise the translator is deleted and the
        // result becomes false, but the remaining catalogues are still tried.
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) continue;
        delete translator;
        all = false;
    }
    // Installed whatever the catalogues did. Being installed last, Qt asks it first.
    QCoreApplication::installTranslator(new MissingTexts(&app));
    return all;
}

void AskWebEngineForChinese() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A --lang= flag that is already set is kept. Otherwise the new flag is appended, after a
    // space, to whatever flags exist.
    if (flags.contains("--lang=")) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--lang=zh-CN");
}

QFont WithChineseFace(QFont font) {
    // The lookup runs once per process. The loop stops at the first installed face, so faces holds
    // at most one name.
    static const QStringList faces = [] {
        QStringList found;
        const QStringList installed = QFontDatabase::families();
        for (const char* face :
             {"Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
              "WenQuanYi Zen Hei", "Noto Serif CJK SC", "AR PL UMing CN", "SimSun"}) {
            if (installed.contains(QLatin1String(face))) {
                found << QLatin1String(face);
                break;
            }
        }
        return found;
    }();
    if (faces.isEmpty()) return font;
    QStringList families = faces;
    // The chosen face leads, and the font's own families follow it as fallbacks.
    families << font.families();
    if (!font.family().isEmpty()) families << font.family();
    font.setFamilies(families);
    return font;
}

}  // namespace quelmora
