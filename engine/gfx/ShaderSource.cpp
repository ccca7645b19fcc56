/*
 * Parses the text format of shader files into a ShaderSource, or stops at the first error with its
 * origin and line. The Parser walks the text line by line: ParseAll handles the top-level
 * directives and hands over to ParseProperty, ParsePass and ReadGlsl, which consume their own
 * lines from the same position. Errors travel as a false return from Fail up to Run. Properties
 * must stand above any pass that names them in brackets, because state values are looked up among
 * the properties read so far.
 */
#include "engine/gfx/ShaderSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace eng {
namespace {

// Returns a view into the same text, so it lives no longer than its argument. The casts matter
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Used for directive words, types and state names, which therefore ignore case. Property names,
// keywords and tags are kept as written.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts "_Color2" but not "2Color", "a-b" or an empty string.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Splits on white space; a double-quoted run is one token (without its quotes). Commas separate like spaces.
bool Tokenize(std::string_view line, std::vector<std::string>& tokens, std::string& error) {
    // The line `property _Tint color 1,0.5,0,1 "Main tint"` gives eight tokens, the last being
    // Main tint without quotes.
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
        } else if (c == '"') {
            // A quote only opens a quoted run at the start of a token; inside a plain token it is
            // an ordinary character. There are no escapes, so quoted text cannot contain a quote.
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "unterminated quoted text";
                return false;
            }
            tokens.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
                   line[end] != ',')
                ++end;
            tokens.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    // Every caller reads the directive word; a line of commas has none.
    if (tokens.empty()) {
        error = "a line of nothing but separators";
        return false;
    }
    return true;
}

// The text after the directive word, without surrounding quotes: names may contain spaces.
std::string RestOfLine(std::string_view line, std::string_view directive) {
    // Cuts by length, so `directive` must be the word as it stands in the line, not its lower-case
    // form. `pass "Main Lit"` and `pass Main Lit` both give Main Lit.
    std::string_view rest = Trim(Trim(line).substr(directive.size()));
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return std::string(rest);
}

// from_chars takes no leading plus, so that is removed first, and it ignores the locale, so the
// decimal sign is a point everywhere. Comparing ptr with end refuses trailing text such as "1.0f",
// and isfinite refuses "inf" and "nan", which from_chars reads as numbers.
bool ParseFloat(std::string_view text, float& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "3.5" fails because reading stops at the point, before the end. A number too large for int fails
// through ec.
bool ParseInt(std::string_view text, int& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

struct Names {
    const char* name;
    int value;
};

// Names must be lower case here, since StateFromToken lowers the token before comparing. The
// numbers are shared with shader properties: a property used as a blend factor with default 5
// means the same as src_alpha, so changing a number changes what such properties select.
constexpr Names kBlendFactors[] = {
    {"zero", 0},
    {"one", 1},
    {"dst_color", 2},
    {"src_color", 3},
    {"one_minus_dst_color", 4},
    {"src_alpha", 5},
    {"one_minus_src_color", 6},
    {"dst_alpha", 7},
    {"one_minus_dst_alpha", 8},
    {"src_alpha_saturate", 9},
    {"one_minus_src_alpha", 10},
};
constexpr Names kBlendOps[] = {{"add", 0}, {"sub", 1}, {"revsub", 2}, {"min", 3}, {"max", 4}};
constexpr Names kCullModes[] = {{"off", 0}, {"front", 1}, {"back", 2}};
// These start at 1, so no comparison name maps to 0.
constexpr Names kCompare[] = {{"never", 1},   {"less", 2},     {"equal", 3},  {"lequal", 4},
                              {"greater", 5}, {"notequal", 6}, {"gequal", 7}, {"always", 8}};
constexpr Names kOnOff[] = {{"off", 0}, {"on", 1}};

// Good for one Run: the position is never rewound and the result is moved out. The text is held as
// a view and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, std::string_view origin) : text_(text) {
        source_.origin = std::string(origin);
    }

    std::optional<ShaderSource> Run(std::string* error) {
        if (!ParseAll()) {
            // The message reads like "lit.shader:12: unknown directive 'foo'". On success *error
            // is left untouched.
            if (error) *error = fmt::format("{}:{}: {}", source_.origin, errorLine_, error_);
            return std::nullopt;
        }
        return std::move(source_);
    }

private:
    // Returns false so that callers can write `return Fail(...)`. The error line is whatever
    // lineNumber_ holds now, which is why the block readers set it back to the block's start
    // before reporting a missing end.
    bool Fail(std::string message) {
        error_ = std::move(message);
        errorLine_ = lineNumber_;
        return false;
    }

    // In "a\nb" the last line ends at 3 and pos_ becomes 4, past the size, hence the >= test. A
    // newline at the very end of the text does not produce an extra empty line.
    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    // Skips blank lines and comment lines; false at the end of the text.
    bool NextDirective(std::string_view& line) {
        while (NextLine(line)) {
            const std::string_view t = Trim(line);
            // Only a line that starts with # is a comment; a # after a directive is part of its
            // text. GLSL blocks are read with NextLine instead, so their #define lines survive.
            if (t.empty() || t.front() == '#') continue;
            line = t;
            return true;
        }
        return false;
    }

    bool ParseAll() {
        std::string_view line;
        bool haveName = false;
        while (NextDirective(line)) {
            std::vector<std::string> tokens;
            std::string tokenError;
            if (!Tokenize(line, tokens, tokenError)) return Fail(tokenError);
            const std::string word = Lower(tokens[0]);
            if (word == "shader") {
                if (haveName) return Fail("a second 'shader' line");
                // Takes the name from the raw line rather than from the tokens, because an
                // unquoted name may contain spaces and commas.
                source_.name = RestOfLine(line, tokens[0]);
                if (source_.name.empty()) return Fail("the shader has no name");
                haveName = true;
            } else if (word == "property") {
                if (!ParseProperty(tokens)) return false;
            } else if (word == "glsl") {
                if (tokens.size() != 2 || Lower(tokens[1]) != "common") {
                    return Fail("outside a pass only 'glsl common' is allowed");
                }
                if (source_.common) return Fail("a second 'glsl common' block");
                // Read into a local first, so source_.common is only set once its endglsl has been
                // found.
                ShaderStageSource stage;
                if (!ReadGlsl(stage)) return false;
                source_.common = std::move(stage);
            } else if (word == "pass") {
                if (!ParsePass(RestOfLine(line, tokens[0]))) return false;
            } else {
                return Fail(fmt::format("unknown directive '{}'", tokens[0]));
            }
        }
        // These checks wait for the end of the text because the 'shader' line may come after
        // properties and passes.
        if (!haveName) return Fail("missing 'shader <name>' line");
        if (source_.passes.empty()) return Fail("the shader has no pass");
        return true;
    }

    // The tokens are the directive, a name, a type, the default values and an optional display
    // name. `next` is the index of the first token not used yet.
    bool ParseProperty(const std::vector<std::string>& t) {
        if (t.size() < 3) return Fail("'property' needs a name, a type and a default");
        ShaderPropertySource p;
        p.name = t[1];
        if (!IsIdentifier(p.name)) return Fail(fmt::format("'{}' is not a property name", p.name));
        if (source_.FindProperty(p.name)) return Fail(fmt::format("property '{}' declared twice", p.name));
        const std::string type = Lower(t[2]);
        std::size_t next = 3;
        // Reads `count` numbers starting at `next` and moves `next` only when all of them parse.
        // For `property _Gloss range 0 1 0.5 "Gloss"` it goes from 3 to 6, which leaves token 6 as
        // the display name.
        auto numbers = [&](std::size_t count, float* out) {
            if (t.size() < next + count) return false;
            for (std::size_t i = 0; i < count; ++i) {
                if (!ParseFloat(t[next + i], out[i])) return false;
            }
            next += count;
            return true;
        };
        float v[4] = {0, 0, 0, 0};
        if (type == "float") {
            p.type = ShaderPropertyType::Float;
            if (!numbers(1, v)) return Fail(fmt::format("property '{}': float needs one number", p.name));
            p.defaultValue = {v[0], 0, 0, 0};
        } else if (type == "int") {
            p.type = ShaderPropertyType::Int;
            int i = 0;
            // Parsed as an integer so that "1.5" is refused, though the default is stored as a
            // float. Whole numbers beyond 16777216 may therefore be rounded.
            if (t.size() < 4 || !ParseInt(t[3], i))
                return Fail(fmt::format("property '{}': int needs a whole number", p.name));
            next = 4;
            p.defaultValue = {static_cast<float>(i), 0, 0, 0};
        } else if (type == "range") {
            p.type = ShaderPropertyType::Range;
            if (!numbers(3, v))
                return Fail(fmt::format("property '{}': range needs min, max and default", p.name));
            if (v[0] > v[1]) return Fail(fmt::format("property '{}': range min above max", p.name));
            p.rangeMin = v[0];
            p.rangeMax = v[1];
            p.defaultValue = {v[2], 0, 0, 0};
        } else if (type == "color" || type == "vector") {
            p.type = type == "color" ? ShaderPropertyType::Color : ShaderPropertyType::Vector;
            if (!numbers(4, v))
                return Fail(fmt::format("property '{}': {} needs four numbers", p.name, type));
            p.defaultValue = {v[0], v[1], v[2], v[3]};
        } else if (type == "texture") {
            p.type = ShaderPropertyType::Texture;
            if (t.size() < 4) return Fail(fmt::format("property '{}': texture needs a default", p.name));
            p.defaultTexture = Lower(t[3]);
            // Folds the two spellings into one, so later code only has to know "gray".
            if (p.defaultTexture == "grey") p.defaultTexture = "gray";
            static const char* kDefaults[] = {"white", "black", "gray", "bump", "clear"};
            if (std::find(std::begin(kDefaults), std::end(kDefaults), p.defaultTexture) ==
                std::end(kDefaults)) {
                return Fail(fmt::format("property '{}': unknown texture default '{}'", p.name, t[3]));
            }
            next = 4;
        } else {
            return Fail(fmt::format("property '{}': unknown type '{}'", p.name, t[2]));
        }
        // Takes a single token, so a display name with spaces needs quotes: Main Tint without them
        // fails with unexpected 'Tint'.
        if (next < t.size()) p.displayName = t[next++];
        if (next < t.size()) return Fail(fmt::format("property '{}': unexpected '{}'", p.name, t[next]));
        // Also covers a display name given as empty quotes.
        if (p.displayName.empty()) p.displayName = p.name;
        source_.properties.push_back(std::move(p));
        return true;
    }

    // Starts just after the 'glsl' line and consumes lines up to and including 'endglsl'. Blank
    // and # lines are kept, so line n of the code is line firstLine + n - 1 of the file.
    bool ReadGlsl(ShaderStageSource& stage) {
        const int start = lineNumber_;
        stage.firstLine = lineNumber_ + 1;
        std::string_view line;
        while (NextLine(line)) {
            if (Trim(line) == "endglsl") return true;
            if (Trim(line).starts_with("#version")) {
                return Fail("GLSL blocks must not declare #version (the loader writes '#version 450 core')");
            }
            stage.code.append(line);
            stage.code.push_back('\n');
        }
        // By now the whole text has been read; going back points the error at the block that was
        // left open, not at the last line.
        lineNumber_ = start;
        return Fail("a 'glsl' block without 'endglsl'");
    }

    // A token is either a name from the table or a property in brackets. With `[_Cull]` and a
    // declared default of 2, `out` gets 2, the number for back, together with the property's name;
    // a plain `back` gets 2 and an empty name.
    bool StateFromToken(const std::string& token, const Names* names, std::size_t count, const char* what,
                        StateValue& out) {
        // The length must exceed 2, so "[]" is not taken as a property with an empty name but
        // falls through to the unknown-name error.
        if (token.size() > 2 && token.front() == '[' && token.back() == ']') {
            const std::string prop = token.substr(1, token.size() - 2);
            const ShaderPropertySource* p = source_.FindProperty(prop);
            if (!p) return Fail(fmt::format("{} refers to undeclared property '{}'", what, prop));
            // Only kinds with one number can stand for a state, as just the x of the default is
            // used below.
            if (p->type != ShaderPropertyType::Float && p->type != ShaderPropertyType::Int &&
                p->type != ShaderPropertyType::Range) {
                return Fail(fmt::format("{} property '{}' must be a float, range or int", what, prop));
            }
            out = {static_cast<int>(p->defaultValue.x), prop};
            return true;
        }
        const std::string lower = Lower(token);
        for (std::size_t i = 0; i < count; ++i) {
            if (lower == names[i].name) {
                out = {names[i].value, {}};
                return true;
            }
        }
        return Fail(fmt::format("unknown {} '{}'", what, token));
    }

    // Fills a local pass and adds it to the source at 'end'. Directives may come in any order, and
    // a state line given twice overwrites the earlier one.
    bool ParsePass(std::string name) {
        ShaderPassSource pass;
        pass.name = std::move(name);
        const int start = lineNumber_;
        std::string_view line;
        while (NextDirective(line)) {
            std::vector<std::string> t;
            std::string tokenError;
            if (!Tokenize(line, t, tokenError)) return Fail(tokenError);
            const std::string word = Lower(t[0]);
            RenderStateSource& s = pass.state;
            if (word == "end") {
                if (t.size() != 1) return Fail("'end' takes nothing after it");
                // A compute stage is enough by itself; without one, both vertex and fragment are
                // required.
                if (!pass.compute && (!pass.vertex || !pass.fragment)) {
                    return Fail(fmt::format(
                        "pass '{}' needs a vertex and a fragment stage (or a compute stage)", pass.name));
                }
                source_.passes.push_back(std::move(pass));
                return true;
            } else if (word == "tag") {
                if (t.size() != 3) return Fail("'tag' needs a key and a value");
                // A key given twice is stored twice, and Tag returns the first.
                pass.tags.emplace_back(t[1], t[2]);
            } else if (word == "blend") {
                if (t.size() == 2 && Lower(t[1]) == "off") {
                    s.blend = false;
                } else if (t.size() == 3 || t.size() == 5) {
                    s.blend = true;
                    if (!StateFromToken(t[1], kBlendFactors, std::size(kBlendFactors), "blend factor",
                                        s.srcColor) ||
                        !StateFromToken(t[2], kBlendFactors, std::size(kBlendFactors), "blend factor",
                                        s.dstColor)) {
                        return false;
                    }
                    // Alpha follows colour unless four factors are given, so this copy must come
                    // before tokens 3 and 4 are read. `blend src_alpha one_minus_src_alpha` gives
                    // 5 and 10 for both; adding `one one_minus_src_alpha` changes alpha to 1 and
                    // 10.
                    s.srcAlpha = s.srcColor;
                    s.dstAlpha = s.dstColor;
                    if (t.size() == 5 && (!StateFromToken(t[3], kBlendFactors, std::size(kBlendFactors),
                                                          "blend factor", s.srcAlpha) ||
                                          !StateFromToken(t[4], kBlendFactors, std::size(kBlendFactors),
                                                          "blend factor", s.dstAlpha))) {
                        return false;
                    }
                } else {
                    return Fail("'blend' takes 'off', two factors, or four (colour, then alpha)");
                }
            } else if (word == "blendop") {
                if (t.size() != 2) return Fail("'blendop' takes one operation");
                if (!StateFromToken(t[1], kBlendOps, std::size(kBlendOps), "blend operation", s.blendOp))
                    return false;
            } else if (word == "cull") {
                if (t.size() != 2) return Fail("'cull' takes one mode");
                if (!StateFromToken(t[1], kCullModes, std::size(kCullModes), "cull mode", s.cull))
                    return false;
            } else if (word == "zwrite") {
                if (t.size() != 2) return Fail("'zwrite' takes on or off");
                if (!StateFromToken(t[1], kOnOff, std::size(kOnOff), "zwrite value", s.zWrite)) return false;
            } else if (word == "ztest") {
                if (t.size() != 2) return Fail("'ztest' takes one comparison");
                if (!StateFromToken(t[1], kCompare, std::size(kCompare), "depth comparison", s.zTest))
                    return false;
            } else if (word == "colormask") {
                if (t.size() != 2) return Fail("'colormask' takes channel letters or 0");
                if (!ParseColorMask(t[1], s.colorMask)) return false;
            } else if (word == "multi_compile" || word == "shader_feature") {
                if (!ParseKeywordSet(t, word == "shader_feature", pass)) return false;
            } else if (word == "glsl") {
                if (t.size() != 2) return Fail("'glsl' takes a stage: vertex, fragment or compute");
                const std::string stage = Lower(t[1]);
                // Points at the member to fill, so the duplicate check and the final store are
                // shared by the three stages.
                std::optional<ShaderStageSource>* slot = stage == "vertex"     ? &pass.vertex
                                                         : stage == "fragment" ? &pass.fragment
                                                         : stage == "compute"  ? &pass.compute
                                                                               : nullptr;
                if (!slot) return Fail(fmt::format("unknown stage '{}'", t[1]));
                if (slot->has_value()) return Fail(fmt::format("a second {} stage in one pass", stage));
                ShaderStageSource code;
                // Consumes everything through 'endglsl', so a code line that reads 'end' does not
                // close the pass.
                if (!ReadGlsl(code)) return false;
                *slot = std::move(code);
            } else {
                return Fail(fmt::format("unknown pass directive '{}'", t[0]));
            }
        }
        // As in ReadGlsl, the error should name the line where the pass began.
        lineNumber_ = start;
        return Fail(fmt::format("pass '{}' has no 'end'", pass.name));
    }

    // Each letter is one bit: "rgb" gives 1 + 2 + 4 = 7 and "RGA" gives 1 + 2 + 8 = 11, in any
    // order or case. A repeated letter such as "rr" is an error.
    bool ParseColorMask(const std::string& token, int& mask) {
        if (token == "0") {
            mask = 0;
            return true;
        }
        mask = 0;
        for (char c : Lower(token)) {
            const int bit = c == 'r' ? 1 : c == 'g' ? 2 : c == 'b' ? 4 : c == 'a' ? 8 : 0;
            if (bit == 0 || (mask & bit)) return Fail(fmt::format("bad colour mask '{}'", token));
            mask |= bit;
        }
        return true;
    }

    // `multi_compile FOG` becomes none and FOG, so nothing is chosen until FOG is enabled.
    // `multi_compile A B` gets no such entry, and A is used when neither is enabled.
    bool ParseKeywordSet(const std::vector<std::string>& t, bool feature, ShaderPassSource& pass) {
        if (t.size() < 2) return Fail(fmt::format("'{}' needs at least one keyword", t[0]));
        KeywordSetSource set;
        set.shaderFeature = feature;
        for (std::size_t i = 1; i < t.size(); ++i) {
            // Any run of underscores stands for none and is stored as an empty string. This must
            // be tested before IsIdentifier, which would accept "_" as a name.
            const bool none = std::all_of(t[i].begin(), t[i].end(), [](char c) { return c == '_'; });
            if (none) {
                set.keywords.emplace_back();
                continue;
            }
            if (!IsIdentifier(t[i])) return Fail(fmt::format("'{}' is not a keyword name", t[i]));
            if (std::find(set.keywords.begin(), set.keywords.end(), t[i]) != set.keywords.end()) {
                return Fail(fmt::format("keyword '{}' listed twice", t[i]));
            }
            set.keywords.push_back(t[i]);
        }
        // A lone keyword is a switch: off is the other choice.
        if (set.keywords.size() == 1 && !set.keywords[0].empty())
            set.keywords.insert(set.keywords.begin(), "");
        // The set holds at least one entry here, which Shader::SelectVariant relies on when it
        // takes the front one.
        pass.keywordSets.push_back(std::move(set));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // Counts the lines handed out by NextLine: 0 before the first, then the 1-based number of the
    // current line.
    int lineNumber_ = 0;
    int errorLine_ = 0;
    std::string error_;
    ShaderSource source_;
};

}  // namespace

std::string_view ShaderPassSource::Tag(std::string_view key) const {
    for (const auto& [k, v] : tags) {
        if (k == key) return v;
    }
    return {};
}

// The pointer goes into the properties vector, so it must not be kept while parsing may still add
// to that vector. The name must match in case.
const ShaderPropertySource* ShaderSource::FindProperty(std::string_view propertyName) const {
    for (const ShaderPropertySource& p : properties) {
        if (p.name == propertyName) return &p;
    }
    return nullptr;
}

// The temporary Parser lives until the end of the statement, and Run moves the result out, so
// nothing returned depends on it. `error` may be null.
std::optional<ShaderSource> ParseShaderSource(std::string_view text, std::string_view origin,
                                              std::string* error) {
    return Parser(text, origin).Run(error);
}

}  // namespace eng
