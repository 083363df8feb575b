/*
 * Matches a file name against a DOS mask in two steps. The mask is first cut into tokens, where
 * the character that follows settles the meaning of "*" and ".". A backtracking matcher then walks
 * token and name positions together from (0, 0), remembering the result for each pair it has
 * tried. mask_match() builds both for one call, so nothing is kept between calls.
 */
#include "runtime/fs/mask.hpp"

#include <cstdint>
#include <vector>

#include "runtime/text/codepage.hpp"

namespace rt::fs {

namespace {

enum class Tok : std::uint8_t { literal, any_run, to_last_dot, one, dot_or_end };

struct Token {
    Tok kind;
    unsigned char ch;  // upper-cased, for literals
};

// Each mask character gives one token: "*.DBF" becomes to_last_dot and four literals, "*.*"
// becomes to_last_dot, dot_or_end, any_run.
std::vector<Token> tokenize(std::string_view mask) {
    std::vector<Token> out;
    out.reserve(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
        bool at_end = i + 1 == mask.size();
        if (c == '?')
            out.push_back({Tok::one, 0});
        else if (c == '*')
            out.push_back({next == '.' ? Tok::to_last_dot : Tok::any_run, 0});
        else if (c == '.' && (at_end || next == '?' || next == '*'))
            out.push_back({Tok::dot_or_end, 0});
        else
            out.push_back({Tok::literal, to_upper(static_cast<unsigned char>(c))});
    }
    return out;
}

class Matcher {
public:
    // Both dimensions have one extra place because t and n may stand just past the end; -1 marks a
    // pair not tried yet. The tokens are held by reference and must outlive the matcher.
    Matcher(const std::vector<Token>& toks, std::string_view name)
        : toks_(toks), name_(name), memo_((toks.size() + 1) * (name.size() + 1), -1) {
        last_dot_ = name.rfind('.');
    }

    bool match(std::size_t t, std::size_t n) {
        // The reference survives the recursion in compute() because memo_ is never resized.
        // Without the memo, a mask with several "*" would work out the same pairs over and over.
        auto& m = memo_[t * (name_.size() + 1) + n];
        if (m < 0) m = compute(t, n) ? 1 : 0;
        return m == 1;
    }

private:
    bool compute(std::size_t t, std::size_t n) {
        const std::size_t len = name_.size();
        if (t == toks_.size()) return n == len;
        const Token& tok = toks_[t];
        switch (tok.kind) {
            case Tok::literal:
                return n < len && to_upper(static_cast<unsigned char>(name_[n])) == tok.ch && match(t + 1, n + 1);
            case Tok::any_run:
                for (std::size_t k = n; k <= len; ++k)
                    if (match(t + 1, k)) return true;
                return false;
            case Tok::to_last_dot: {
                // May not swallow the name's last dot; without a dot ahead it may take everything.
                std::size_t limit = last_dot_ != std::string_view::npos && last_dot_ >= n ? last_dot_ : len;
                for (std::size_t k = n; k <= limit; ++k)
                    if (match(t + 1, k)) return true;
                return false;
            }
            case Tok::one:
                if (n < len && name_[n] != '.') return match(t + 1, n + 1);
                {
                    // At a dot or the end the whole run of "?" matches nothing.
                    std::size_t u = t;
                    while (u < toks_.size() && toks_[u].kind == Tok::one) ++u;
                    return match(u, n);
                }
            case Tok::dot_or_end:
                // "*.*" on "README": to_last_dot takes all six characters, this token matches
                // nothing at the end, and any_run matches the empty rest.
                if (n == len) return match(t + 1, n);
                return name_[n] == '.' && match(t + 1, n + 1);
        }
        return false;
    }

    const std::vector<Token>& toks_;
    std::string_view name_;
    std::vector<std::int8_t> memo_;
    std::size_t last_dot_;
};

}  // namespace

bool mask_match(std::string_view mask, std::string_view name) {
    if (mask.empty()) return false;
    auto toks = tokenize(mask);
    Matcher m(toks, name);
    return m.match(0, 0);
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace rt::fs
