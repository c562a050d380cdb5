#pragma once
// Qt's own texts in Simplified Chinese whatever the system's locale: the file dialogs (Qt's own, never the
// desktop's, which would follow the system's language), the context menus of edit boxes and label editors, and the
// questions Qt asks itself (a file that already exists). And one face for Latin and Chinese alike, so that a row
// holding Chinese is no taller than one without.
#include <QFont>
#include <QStringList>

class QCoreApplication;

namespace quelmora {

// Qt's catalogues the program loads, in the order they are installed.
QStringList ChineseCatalogues();

// Installs Qt's Simplified Chinese translations into the application (they stay its children) and makes Chinese the
// default locale; false when a catalogue could not be loaded (the package qt6-translations-l10n is missing).
bool UseChineseInterface(QCoreApplication& app);

// The web engine's own texts come from its Chromium locale: called before the application object exists.
void AskWebEngineForChinese();

// font with a face that holds Latin and Chinese glyphs first, so every line has that face's height; the font as it
// is when no such face is installed.
QFont WithChineseFace(QFont font);

}  // namespace quelmora
