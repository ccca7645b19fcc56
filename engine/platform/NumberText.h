#pragma once
// Culture-aware number text: the integer and float forms the save store writes, and the lenient parsers that
// read them back. Independent of the process locale and of printf/strtod.

#include "engine/platform/Culture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class NumberText {
public:
    // Decimal digits with the culture's negative sign for negatives; no group separators.
    static std::string FormatInt(int32_t value, const Culture& culture = Culture::Current());
    // The same text appended to `out`, without a string of its own (long lists are built this way).
    static void AppendInt(std::string& out, int32_t value, const Culture& culture = Culture::Current());

    // General format with at most 7 significant digits, trailing zeros dropped, the culture's decimal
    // separator and negative sign. Exponent form ("1E-05", "1.234568E+07": mantissa, 'E', sign, at least two
    // digits) when the decimal exponent after rounding is -5 or less, or 7 or more. Rounding works on the
    // float's exact binary value, halves to even (500.03125 -> "500.0312"). Negative zero prints as the
    // negative sign + "0"; NaN and the infinities print as the culture's symbols.
    static std::string FormatFloat(float value, const Culture& culture = Culture::Current());

    // Integer style: optional white space around, one optional leading sign, ASCII digits. Anything else, and
    // values outside the 32-bit range, give nullopt.
    static std::optional<int32_t> ParseInt(std::string_view text,
                                           const Culture& culture = Culture::Current());

    // Float style: the integer style plus group separators within the integer digits (after the first digit),
    // one decimal separator and an exponent ('E' or 'e', optional sign, digits). The culture's NaN and
    // infinity symbols are accepted (letter case ignored). Rounds to the nearest float; too small a value
    // reads as a zero of its sign, too large a value as an infinity of its sign.
    static std::optional<float> ParseFloat(std::string_view text,
                                           const Culture& culture = Culture::Current());
};

}  // namespace eng
