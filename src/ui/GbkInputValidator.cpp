/*
 * Refuses any text with a character GBK cannot encode, and reports the first such character
 * through UnencodableTyped.
 */
#include "ui/GbkInputValidator.h"

#include <optional>

#include "ui/QtText.h"

namespace quelmora {

QValidator::State GbkInputValidator::validate(QString& input, int&) const {
    const std::optional<char32_t> found = FirstUnencodable(input);
    if (!found) return Acceptable;
    emit UnencodableTyped(static_cast<uint>(*found));
    return Invalid;
}

}  // namespace quelmora
