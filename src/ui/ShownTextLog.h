#pragma once
// For the end-to-end tests, which drive the real program from outside and cannot read its widgets: when the
// environment variable QUELMORA_SHOWN_TEXT_LOG names a file, every text put into a status panel and every message
// box's text is appended to that file, one line each, as "WHERE<TAB>TEXT" in UTF-8 with the text's line breaks
// written as spaces. WHERE is the panel's number (0, 1, 2), "box", or "found" for the find window's line under the
// list of "全部(&A)" once that find has ended. Without the variable nothing is written and nothing else changes
// either way.
#include <QString>

namespace quelmora {

void LogShownText(const QString& where, const QString& text);

}  // namespace quelmora
