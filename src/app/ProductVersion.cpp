/*
 * Returns the product version as the macro QUELMORA_VERSION gives it.
 */
#include "AppTexts.h"

namespace quelmora::texts {

const char* ProductVersion() {
    return QUELMORA_VERSION;
}

}  // namespace quelmora::texts
