/*
 * Shortens texts for messages and attaches to a conversion error the setting it belongs to.
 */
#include "errors.h"

namespace relief {

std::string QuotedText(const std::string& text) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++characters) {
        if (characters == kQuotedTextLength)
            return text.substr(0, end) + "...";
        // Characters, not bytes: a cut never splits a UTF-8 sequence.
        do {
            ++end;
        } while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    }
    return text;
}

// Changes a copy of the fault, because copies of this exception share the original; the message
// stays as it was.
TConversionError TConversionError::ForField(TSettingField field) const {
    TConversionFault fault = Fault();
    fault.field = field;
    return TConversionError(what(), std::move(fault));
}

}  // namespace relief
