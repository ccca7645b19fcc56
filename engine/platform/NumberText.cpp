#include "engine/platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace eng {
namespace {

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    return text;
}

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes, so matching moves on).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Matches a culture symbol at the start of `text`; returns the bytes consumed, 0 when it does not match. A
// no-break space or narrow no-break space in the symbol also matches a plain space, since that is what people
// type for those group separators.
size_t MatchSymbol(std::string_view text, std::string_view symbol) {
    if (symbol.empty()) return 0;
    size_t at = 0;
    size_t s = 0;
    while (s < symbol.size()) {
        size_t length = std::min(SequenceLength(static_cast<unsigned char>(symbol[s])), symbol.size() - s);
        std::string_view unit = symbol.substr(s, length);
        if (text.substr(at, length) == unit) {
            at += length;
        } else if ((unit == "\u00A0" || unit == "\u202F") && at < text.size() && text[at] == ' ') {
            at += 1;
        } else {
            return 0;
        }
        s += length;
    }
    return at;
}

// True when a culture sign is the ASCII `ascii` in disguise: a dash-like minus, or the ASCII sign behind a
// direction mark. Those cultures also take the plain ASCII sign, which is what keyboards produce.
bool AcceptsAscii(std::string_view sign, char ascii) {
    if (sign.size() == 1 && sign[0] == ascii) return true;
    for (std::string_view mark : {"\u200E", "\u200F", "\u061C"}) {
        if (sign.size() == mark.size() + 1 && sign.substr(0, mark.size()) == mark && sign.back() == ascii) {
            return true;
        }
    }
    if (ascii == '-') {
        for (std::string_view dash : {"\u2012", "\u207B", "\u208B", "\u2212", "\u2796", "\uFE63", "\uFF0D"}) {
            if (sign == dash) return true;
        }
    }
    return false;
}

enum class Sign { None, Positive, Negative };

// Consumes one leading sign of the culture.
Sign TakeSign(std::string_view& text, const Culture& culture) {
    if (size_t n = MatchSymbol(text, culture.negativeSign)) {
        text.remove_prefix(n);
        return Sign::Negative;
    }
    if (size_t n = MatchSymbol(text, culture.positiveSign)) {
        text.remove_prefix(n);
        return Sign::Positive;
    }
    if (!text.empty() && text.front() == '-' && AcceptsAscii(culture.negativeSign, '-')) {
        text.remove_prefix(1);
        return Sign::Negative;
    }
    if (!text.empty() && text.front() == '+' && AcceptsAscii(culture.positiveSign, '+')) {
        text.remove_prefix(1);
        return Sign::Positive;
    }
    return Sign::None;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<float> ParseSymbol(std::string_view text, const Culture& culture) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    if (EqualsIgnoringAsciiCase(text, culture.negativeInfinitySymbol)) return -kInf;
    if (EqualsIgnoringAsciiCase(text, culture.positiveInfinitySymbol)) return kInf;
    if (EqualsIgnoringAsciiCase(text, culture.nanSymbol)) return std::numeric_limits<float>::quiet_NaN();
    std::string_view rest = text;
    Sign sign = TakeSign(rest, culture);
    if (sign == Sign::None) return std::nullopt;
    if (EqualsIgnoringAsciiCase(rest, culture.positiveInfinitySymbol))
        return sign == Sign::Negative ? -kInf : kInf;
    if (EqualsIgnoringAsciiCase(rest, culture.nanSymbol)) return std::numeric_limits<float>::quiet_NaN();
    return std::nullopt;
}

}  // namespace

std::string NumberText::FormatInt(int32_t value, const Culture& culture) {
    std::string text;
    AppendInt(text, value, culture);
    return text;
}

void NumberText::AppendInt(std::string& out, int32_t value, const Culture& culture) {
    char digits[16];
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    if (value < 0) out += culture.negativeSign;
    out.append(digits, result.ptr);
}

std::string NumberText::FormatFloat(float value, const Culture& culture) {
    if (std::isnan(value)) return culture.nanSymbol;
    if (std::isinf(value)) return value > 0 ? culture.positiveInfinitySymbol : culture.negativeInfinitySymbol;
    std::string text = std::signbit(value) ? culture.negativeSign : std::string();
    if (value == 0.0f) return text + "0";

    // Seven significant digits of the exact binary value, rounded half to even: "d.dddddde[+-]x".
    char buffer[32];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 6);
    std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = scientific.find('e');
    std::string digits;
    digits += scientific[0];
    digits.append(scientific.substr(2, e - 2));
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (exponent <= -5 || exponent >= 7) {
        text += digits[0];
        if (digits.size() > 1) text += culture.decimalSeparator + digits.substr(1);
        text += exponent < 0 ? "E-" : "E+";
        int magnitude = std::abs(exponent);
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    } else if (exponent >= 0) {
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            text += digits + std::string(whole - digits.size(), '0');
        } else {
            text += digits.substr(0, whole) + culture.decimalSeparator + digits.substr(whole);
        }
    } else {
        text +=
            "0" + culture.decimalSeparator + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}

std::optional<int32_t> NumberText::ParseInt(std::string_view text, const Culture& culture) {
    text = Trim(text);
    bool negative = TakeSign(text, culture) == Sign::Negative;
    if (text.empty()) return std::nullopt;
    int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<float> NumberText::ParseFloat(std::string_view text, const Culture& culture) {
    text = Trim(text);
    const std::string_view whole = text;
    bool negative = TakeSign(text, culture) == Sign::Negative;

    // Significant digits (leading zeros dropped) and the power of ten that scales them.
    std::string digits;
    int64_t scale = 0;
    bool sawDigit = false;
    bool sawDecimal = false;
    while (!text.empty()) {
        char c = text.front();
        if (IsDigit(c)) {
            sawDigit = true;
            if (!digits.empty() || c != '0') digits += c;
            if (sawDecimal) --scale;
            text.remove_prefix(1);
        } else if (size_t n = sawDecimal ? 0 : MatchSymbol(text, culture.decimalSeparator)) {
            sawDecimal = true;
            text.remove_prefix(n);
        } else if (size_t g = (sawDigit && !sawDecimal) ? MatchSymbol(text, culture.groupSeparator) : 0) {
            text.remove_prefix(g);
        } else {
            break;
        }
    }
    if (!sawDigit) return ParseSymbol(whole, culture);

    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        std::string_view exponentText = text.substr(1);
        bool exponentNegative = TakeSign(exponentText, culture) == Sign::Negative;
        int64_t exponent = 0;
        bool any = false;
        while (!exponentText.empty() && IsDigit(exponentText.front())) {
            any = true;
            // Saturate: any exponent this large already under- or overflows.
            exponent = std::min<int64_t>(exponent * 10 + (exponentText.front() - '0'), 100000000);
            exponentText.remove_prefix(1);
        }
        // An 'E' without digits is not an exponent; what follows must then be the end, which it is not.
        if (any) {
            text = exponentText;
            scale += exponentNegative ? -exponent : exponent;
        }
    }
    if (!text.empty()) return std::nullopt;

    if (digits.empty()) return negative ? -0.0f : 0.0f;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }

    // An ASCII copy in the one form the standard reader takes, whatever the culture wrote.
    std::string ascii = digits + "e" + std::to_string(scale);
    float value = 0.0f;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) {
        // The leading digit's power of ten tells an underflow (reads as zero) from an overflow.
        int64_t leadingPower = static_cast<int64_t>(digits.size()) - 1 + scale;
        value = leadingPower < 0 ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (error != std::errc() || end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace eng
