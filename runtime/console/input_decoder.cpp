/*
 * Turns terminal bytes into events through a buffer that lives on between calls. feed() appends
 * the bytes and takes items off the front: inside a paste it searches for the end marker,
 * otherwise decode_one() looks at the first bytes and hands over to the control byte, UTF-8, SS3
 * or CSI decoder. The number decode_one() returns is how many bytes to remove, and 0 makes feed()
 * stop until more arrive. flush() runs the same decoders with final set, to settle what is still
 * incomplete. decode_csi() starts a paste, but feed() collects and ends it.
 */
#include "runtime/console/input_decoder.hpp"

#include "runtime/console/keys.hpp"

#include <array>

namespace rt {

namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";

InputEvent key_event(int code, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.code = code;
    e.mods = mods;
    return e;
}

InputEvent char_event(char32_t c, int mods) {
    InputEvent e;
    e.kind = InputEvent::Kind::Char;
    e.ch = c;
    // Only characters below 256 have a code: U+00E9 gives 233, while U+20AC gives 0 and can be
    // told by ch alone.
    e.code = c < 256 ? static_cast<int>(c) : 0;
    e.mods = mods;
    return e;
}

// xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta) as KeyMod flags.
int xterm_mods(int param) {
    // A missing parameter arrives as 0 and an unmodified key may send 1; both mean no modifier.
    // For 6 the bits are 5, which is Shift and Ctrl.
    if (param < 2) return 0;
    int bits = param - 1;
    int m = 0;
    if (bits & 1) m |= ModShift;
    // Meta has no flag of its own and is folded into Alt, so parameters 3 and 9 give the same
    // result.
    if (bits & (2 | 8)) m |= ModAlt;
    if (bits & 4) m |= ModCtrl;
    return m;
}

// The movement keys with their Ctrl and Alt codes; Shift keeps the plain code (the modifier state tells it).
struct MoveKey {
    int plain, ctrl, alt;
};
constexpr MoveKey kUp{key::Up, key::CtrlUp, key::AltUp}, kDown{key::Down, key::CtrlDown, key::AltDown},
    kLeft{key::Left, key::CtrlLeft, key::AltLeft}, kRight{key::Right, key::CtrlRight, key::AltRight},
    kHome{key::Home, key::CtrlHome, key::AltHome}, kEnd{key::End, key::CtrlEnd, key::AltEnd},
    kPgUp{key::PgUp, key::CtrlPgUp, key::AltPgUp}, kPgDn{key::PgDn, key::CtrlPgDn, key::AltPgDn},
    kIns{key::Ins, key::CtrlIns, key::AltIns}, kDel{key::Del, key::CtrlDel, key::AltDel};

InputEvent move_event(const MoveKey& k, int mods) {
    // Ctrl wins over Alt for the code, but the event keeps all the flags: Ctrl+Alt+Up is 397 with
    // both set.
    int code = mods & ModCtrl ? k.ctrl : mods & ModAlt ? k.alt : k.plain;
    return key_event(code, mods);
}

// A character code with modifiers (from the CSI u and modifyOtherKeys forms, or ESC + character).
InputEvent modified_char(char32_t c, int mods) {
    // Tab, Enter, Esc and Backspace are taken first, because the later steps would report them as
    // bare control codes or as characters.
    if (c == 9) return key_event(mods & ModCtrl ? key::CtrlTab : mods & ModShift ? key::ShiftTab : key::Tab, mods);
    if (c == 13) return key_event(mods & ModCtrl ? key::CtrlEnter : mods & ModAlt ? key::AltEnter : key::Enter, mods);
    if (c == 27) return key_event(mods & ModAlt ? key::AltEsc : key::Esc, mods);
    // Both values mean Backspace here. Unlike in control_byte(), the choice between plain and Ctrl
    // comes from mods alone.
    if (c == 127 || c == 8)
        return key_event(mods & ModCtrl  ? key::CtrlBackspace
                         : mods & ModAlt ? key::AltBackspace
                                         : key::Backspace,
                         mods);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // ctrl() folds case, so 'a' and 'A' both give 1. Ctrl is tested before Alt, and Ctrl+Alt+A
    // from these forms is therefore 1 with ModAlt kept in mods.
    if (letter && (mods & ModCtrl)) return key_event(key::ctrl(static_cast<char>(c)), mods | ModLetter);
    if (letter && (mods & ModAlt)) return key_event(key::alt_letter(static_cast<char>(c)), mods);
    if (c >= '0' && c <= '9' && (mods & ModAlt)) return key_event(key::alt_digit(static_cast<char>(c)), mods);
    if (c < 32) return key_event(static_cast<int>(c), mods | ModCtrl);
    // What has no key code of its own, such as Alt with a full stop, stays a character and carries
    // its modifiers.
    return char_event(c, mods);
}

// Splits "1;5" into numbers; a missing number is 0.
std::array<int, 4> params_of(std::string_view p, int& count) {
    std::array<int, 4> v{};
    count = 0;
    int cur = 0;
    bool any = false;
    for (char c : p) {
        if (c >= '0' && c <= '9') {
            cur = cur * 10 + (c - '0');
            // Capping after each digit keeps a long run of digits from overflowing int: the
            // largest value before the cap is 1000009.
            if (cur > 100000) cur = 100000;
            any = true;
        } else if (c == ';' || c == ':') {
            if (count < 4) v[count] = cur;
            ++count;
            cur = 0;
            any = true;
        }
    }
    // The last field has no separator behind it, so it is stored here. The any flag keeps an empty
    // string from counting as one field.
    if (any) {
        if (count < 4) v[count] = cur;
        ++count;
    }
    return v;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
    buf_.append(bytes);
    while (!buf_.empty()) {
        // Tested on each round, because decode_one() may have just set it: what follows the start
        // marker is text and must not be decoded as keys.
        if (in_paste_) {
            auto end = buf_.find(kPasteEnd);
            if (end == std::string::npos) {
                // Keep a possible partial end marker in buf_.
                std::size_t keep = 0;
                // Looks for the longest tail of buf_ that could begin the end marker, at most five
                // bytes because the whole marker was not found. If buf_ holds abc, ESC, [, 2 and
                // 0, abc moves to paste_ and the other four bytes stay for the next call.
                for (std::size_t k = std::min(buf_.size(), kPasteEnd.size() - 1); k > 0; --k)
                    if (buf_.compare(buf_.size() - k, k, kPasteEnd.substr(0, k)) == 0) {
                        keep = k;
                        break;
                    }
                paste_.append(buf_, 0, buf_.size() - keep);
                buf_.erase(0, buf_.size() - keep);
                return;
            }
            paste_.append(buf_, 0, end);
            // The marker goes too, and bytes behind it are decoded as ordinary input on the next
            // round.
            buf_.erase(0, end + kPasteEnd.size());
            InputEvent e;
            e.kind = InputEvent::Kind::Paste;
            e.text = std::move(paste_);
            // A moved-from string has an unspecified value, so it is emptied explicitly.
            paste_.clear();
            in_paste_ = false;
            out.push_back(std::move(e));
            continue;
        }
        std::size_t n = decode_one(out, false);
        // The incomplete sequence stays in buf_ and is decoded again from its first byte once more
        // bytes have come.
        if (n == 0) return;
        buf_.erase(0, n);
    }
}

void InputDecoder::flush(std::vector<InputEvent>& out) {
    if (in_paste_) return;
    while (!buf_.empty()) {
        std::size_t n = decode_one(out, true);
        if (n == 0) n = 1;  // cannot happen with final, but never loop forever
        buf_.erase(0, n);
        // Text after a paste start can only be collected by feed(); the empty call makes it work
        // on what is left in buf_.
        if (in_paste_) {
            feed("", out);
            return;
        }
    }
}

// Callers pass a byte below 0x20 or 0x7F, with mods 0 for a bare byte and ModAlt for one that
// followed ESC. They count the byte as consumed even when no event comes out.
void InputDecoder::control_byte(unsigned char b, int mods, std::vector<InputEvent>& out) {
    switch (b) {
        case 0x09: out.push_back(key_event(key::Tab, mods)); return;
        case 0x0D: out.push_back(key_event(mods & ModAlt ? key::AltEnter : key::Enter, mods)); return;
        // Line feed is read as Ctrl+Enter and carriage return as Enter. With Alt both give
        // AltEnter, and ModCtrl still marks the line feed.
        case 0x0A: out.push_back(key_event(mods & ModAlt ? key::AltEnter : key::CtrlEnter, mods | ModCtrl)); return;
        case 0x7F:
        case 0x08: {
            // The inequality works as an exclusive or: with the flag unset 0x08 gives true and
            // 0x7F false, and setting the flag turns both round.
            bool ctrl = (b == 0x08) != bs_is_ctrl_h_;
            if (mods & ModAlt)
                out.push_back(key_event(key::AltBackspace, mods));
            else
                out.push_back(key_event(ctrl ? key::CtrlBackspace : key::Backspace, mods | (ctrl ? ModCtrl : 0)));
            return;
        }
        case 0x00: return;  // Ctrl+Space: no code of its own
        default:
            if (b < 0x20) {
                // Ctrl+Alt+A arrives as ESC and 0x01. The byte is turned back into 'a', which
                // gives the Alt code 286, and both flags are set.
                if ((mods & ModAlt) && b >= 1 && b <= 26)
                    out.push_back(key_event(key::alt_letter(static_cast<char>('a' + b - 1)), mods | ModCtrl));
                else
                    out.push_back(key_event(b, mods | ModCtrl | (b >= 1 && b <= 26 ? ModLetter : 0)));
            }
    }
}

// The result counts bytes from start, not from the front of buf_; 0 asks for more bytes.
std::size_t InputDecoder::decode_utf8(std::size_t start, std::vector<InputEvent>& out, bool final, int mods) {
    auto b0 = static_cast<unsigned char>(buf_[start]);
    // The high bits of the first byte give the length: 0xE2 masked with 0xF0 is 0xE0, so three
    // bytes.
    int len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0) return 1;  // a stray continuation byte: dropped
    if (start + len > buf_.size()) {
        if (!final) return 0;
        return buf_.size() - start;  // truncated sequence at a quiet line: dropped
    }
    // The first byte gives its low bits and each continuation byte adds six more. E2 82 AC goes
    // from 2 to 0x82 to 0x20AC, the euro sign.
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(buf_[start + k]);
        // The odd byte itself is not counted, so it is decoded afresh: C3 41 loses the C3 and then
        // types A.
        if ((b & 0xC0) != 0x80) return k;  // malformed: drop the bytes read so far
        cp = (cp << 6) | (b & 0x3F);
    }
    if (mods)
        out.push_back(modified_char(cp, mods));
    else
        out.push_back(char_event(cp, 0));
    return len;
}

std::size_t InputDecoder::decode_one(std::vector<InputEvent>& out, bool final) {
    auto b = static_cast<unsigned char>(buf_[0]);
    if (b != 0x1B) {
        if (b < 0x20 || b == 0x7F) {
            control_byte(b, 0, out);
            return 1;
        }
        return decode_utf8(0, out, final, 0);
    }
    if (buf_.size() < 2) {
        if (!final) return 0;
        out.push_back(key_event(key::Esc, 0));
        return 1;
    }
    auto c = static_cast<unsigned char>(buf_[1]);
    if (c == '[') {
        std::size_t n = decode_csi(2, out, final);
        if (n == 0 && final) {
            if (buf_.size() > 2) return buf_.size();  // a sequence cut off: dropped, never typed
            out.push_back(char_event('[', ModAlt));   // Alt+[ has no code of its own
            return 2;
        }
        return n;
    }
    if (c == 'O') {
        if (buf_.size() < 3) {
            if (!final) return 0;
            out.push_back(key_event(key::alt_letter('O'), ModAlt | ModShift));
            return 2;
        }
        return decode_ss3(2, out, 0);
    }
    if (c == 0x1B) {
        // ESC ESC [ ... is Alt with a sequence (some terminals); otherwise two Esc keys.
        if (buf_.size() >= 3 && buf_[2] == '[') {
            // The events go to a separate list first, so that keys among them can be given Alt
            // before they are passed on.
            std::vector<InputEvent> tmp;
            std::size_t n = decode_csi(3, tmp, final);
            if (n == 0) {
                if (!final) return 0;
            } else {
                for (auto& e : tmp) {
                    if (e.kind == InputEvent::Kind::Key) {
                        int mods = e.mods | ModAlt;
                        e = key_event(e.code, mods);
                    }
                    out.push_back(e);
                }
                return n;
            }
        } else if (buf_.size() < 3 && !final) {
            return 0;
        }
        // Only the first ESC is consumed. The second may begin something of its own, so ESC ESC x
        // gives Esc and then Alt+x.
        out.push_back(key_event(key::Esc, 0));
        return 1;
    }
    // ESC + key: Alt held.
    if (c < 0x20 || c == 0x7F) {
        control_byte(c, ModAlt, out);
        return 2;
    }
    if (c < 0x80) {
        // The byte carries no modifier parameter, so Shift is inferred from upper case: ESC A and
        // ESC a both have code 286, but only the first has ModShift.
        int mods = ModAlt | ((c >= 'A' && c <= 'Z') ? ModShift : 0);
        out.push_back(modified_char(c, mods));
        return 2;
    }
    std::size_t n = decode_utf8(1, out, final, ModAlt);
    // The added 1 is the ESC in front. A 0 must stay 0, or the ESC would be removed while the rest
    // of the character is still on its way.
    return n == 0 ? 0 : n + 1;
}

// decode_one() calls this only with three bytes in buf_, so buf_[start] exists. The result counts
// from the front of buf_.
std::size_t InputDecoder::decode_ss3(std::size_t start, std::vector<InputEvent>& out, int extra_mods) {
    // ESC O [modifier digit] final
    std::size_t i = start;
    int mods = extra_mods;
    if (i < buf_.size() && buf_[i] >= '1' && buf_[i] <= '9') {
        // ESC O 5 A has digit 5, which is Ctrl, and gives CtrlUp.
        mods |= xterm_mods(buf_[i] - '0');
        ++i;
        if (i >= buf_.size()) return 0;
    }
    char f = buf_[i];
    switch (f) {
        case 'A': out.push_back(move_event(kUp, mods)); break;
        case 'B': out.push_back(move_event(kDown, mods)); break;
        case 'C': out.push_back(move_event(kRight, mods)); break;
        case 'D': out.push_back(move_event(kLeft, mods)); break;
        case 'H': out.push_back(move_event(kHome, mods)); break;
        case 'F': out.push_back(move_event(kEnd, mods)); break;
        case 'P': out.push_back(key_event(key::fkey(1, mods), mods)); break;
        case 'Q': out.push_back(key_event(key::fkey(2, mods), mods)); break;
        case 'R': out.push_back(key_event(key::fkey(3, mods), mods)); break;
        case 'S': out.push_back(key_event(key::fkey(4, mods), mods)); break;
        case 'M': out.push_back(key_event(key::Enter, mods)); break;  // keypad Enter
        default: break;                                               // other keypad keys: ignored
    }
    return i + 1;
}

// start is the index behind ESC [, which is 2, or 3 when another ESC came first. Results count
// from the front of buf_ and so include those leading bytes.
std::size_t InputDecoder::decode_csi(std::size_t start, std::vector<InputEvent>& out, bool final) {
    // Linux console F1..F5: ESC [ [ A..E
    if (start < buf_.size() && buf_[start] == '[') {
        if (start + 1 >= buf_.size()) return final ? start + 1 : 0;
        char f = buf_[start + 1];
        if (f >= 'A' && f <= 'E') out.push_back(key_event(key::fkey(f - 'A' + 1), 0));
        return start + 2;
    }
    // Parameter bytes come first, then intermediate bytes, then one final byte that names the
    // function. In ESC [ 1 ; 5 A the parameters are indexes 2 to 4, the final byte is at 5 and
    // used is 6. Intermediate bytes are skipped.
    std::size_t i = start;
    while (i < buf_.size() && static_cast<unsigned char>(buf_[i]) >= 0x30 &&
           static_cast<unsigned char>(buf_[i]) <= 0x3F)
        ++i;
    std::size_t params_end = i;
    while (i < buf_.size() && static_cast<unsigned char>(buf_[i]) >= 0x20 &&
           static_cast<unsigned char>(buf_[i]) <= 0x2F)
        ++i;
    // This is 0 even when final is set; decode_one() then decides what becomes of the bytes.
    if (i >= buf_.size()) return 0;
    auto fb = static_cast<unsigned char>(buf_[i]);
    if (fb < 0x40 || fb > 0x7E) return i;  // broken sequence: dropped up to the odd byte
    char f = static_cast<char>(fb);
    std::size_t used = i + 1;
    // p points into buf_, so buf_ must stay unchanged while it is in use. Removing bytes is left
    // to feed() and flush().
    std::string_view p(buf_.data() + start, params_end - start);
    char lead = !p.empty() && (p[0] == '<' || p[0] == '?' || p[0] == '>' || p[0] == '=') ? p[0] : 0;
    int count = 0;
    auto v = params_of(lead ? p.substr(1) : p, count);

    if (lead == '<' && (f == 'M' || f == 'm')) {
        // SGR mouse: button flags; x; y
        int b = v[0], x = v[1], y = v[2];
        int mods = (b & 4 ? ModShift : 0) | (b & 8 ? ModAlt : 0) | (b & 16 ? ModCtrl : 0);
        int btn = b & 3;
        int code = 0;
        // The wheel and motion bits are tested before the button, because they change what the low
        // two bits mean: 0 is WheelForward with 64, LeftDrag with 32, and otherwise LeftDown or
        // LeftUp by the final letter.
        if (b & 64)
            code = btn == 0 ? key::WheelForward : btn == 1 ? key::WheelBackward : 0;
        else if (b & 32)
            code = btn == 0 ? key::LeftDrag : btn == 1 ? key::MiddleDrag : btn == 2 ? key::RightDrag : key::MouseMove;
        else if (f == 'M')
            code = btn == 0 ? key::LeftDown : btn == 1 ? key::MiddleDown : btn == 2 ? key::RightDown : 0;
        else
            code = btn == 0 ? key::LeftUp : btn == 1 ? key::MiddleUp : btn == 2 ? key::RightUp : 0;
        // Reports count cells from 1 and events from 0, so 0;11;5 is row 4, column 10. A missing
        // coordinate reads as 0 and the report gives no event, though its bytes are consumed.
        if (code != 0 && x >= 1 && y >= 1) {
            InputEvent e;
            e.kind = InputEvent::Kind::Mouse;
            e.code = code;
            e.mods = mods;
            e.row = y - 1;
            e.col = x - 1;
            out.push_back(e);
        }
        return used;
    }
    if (lead) return used;  // other private replies: ignored

    if (f == 'M' && count == 0) {
        // X10 mouse: ESC [ M b x y, each + 32
        if (used + 3 > buf_.size()) return final ? buf_.size() : 0;
        // A space and two exclamation marks are 32, 33 and 33, which means LeftDown at row 0,
        // column 0.
        int b = static_cast<unsigned char>(buf_[used]) - 32;
        int x = static_cast<unsigned char>(buf_[used + 1]) - 32;
        int y = static_cast<unsigned char>(buf_[used + 2]) - 32;
        int btn = b & 3;
        int code = b & 64     ? (btn == 0 ? key::WheelForward : key::WheelBackward)
                   : b & 32   ? (btn == 0   ? key::LeftDrag
                                 : btn == 2 ? key::RightDrag
                                 : btn == 1 ? key::MiddleDrag
                                            : key::MouseMove)
                   : btn == 0 ? key::LeftDown
                   : btn == 1 ? key::MiddleDown
                   : btn == 2 ? key::RightDown
                              : key::LeftUp;  // X10 does not say which button went up
        if (x >= 1 && y >= 1) {
            InputEvent e;
            e.kind = InputEvent::Kind::Mouse;
            e.code = code;
            e.mods = (b & 4 ? ModShift : 0) | (b & 8 ? ModAlt : 0) | (b & 16 ? ModCtrl : 0);
            e.row = y - 1;
            e.col = x - 1;
            out.push_back(e);
        }
        return used + 3;
    }

    // Modifiers are the second parameter: ESC [ 1 ; 5 C is CtrlRight, while ESC [ C has no
    // parameters and is plain Right.
    int mods = count >= 2 ? xterm_mods(v[1]) : 0;
    switch (f) {
        case 'A': out.push_back(move_event(kUp, mods)); return used;
        case 'B': out.push_back(move_event(kDown, mods)); return used;
        case 'C': out.push_back(move_event(kRight, mods)); return used;
        case 'D': out.push_back(move_event(kLeft, mods)); return used;
        case 'H': out.push_back(move_event(kHome, mods)); return used;
        case 'F': out.push_back(move_event(kEnd, mods)); return used;
        case 'P': out.push_back(key_event(key::fkey(1, mods), mods)); return used;
        case 'Q': out.push_back(key_event(key::fkey(2, mods), mods)); return used;
        case 'R': out.push_back(key_event(key::fkey(3, mods), mods)); return used;
        case 'S': out.push_back(key_event(key::fkey(4, mods), mods)); return used;
        // The letter itself means Shift+Tab, so ModShift is set even without a modifier parameter.
        case 'Z': out.push_back(key_event(key::ShiftTab, ModShift | mods)); return used;
        case 'u':
            // CSI code ; modifiers u
            if (count >= 1) out.push_back(modified_char(static_cast<char32_t>(v[0]), mods));
            return used;
        case '~': break;
        default: return used;  // focus reports and the like: ignored
    }
    int n = v[0];
    switch (n) {
        case 1:
        case 7: out.push_back(move_event(kHome, mods)); break;
        case 2: out.push_back(move_event(kIns, mods)); break;
        case 3: out.push_back(move_event(kDel, mods)); break;
        case 4:
        case 8: out.push_back(move_event(kEnd, mods)); break;
        case 5: out.push_back(move_event(kPgUp, mods)); break;
        case 6: out.push_back(move_event(kPgDn, mods)); break;
        // The numbers skip 16 and 22, hence three different offsets: 15 is F5, 17 is F6, 21 is F10
        // and 23 is F11.
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: out.push_back(key_event(key::fkey(n - 10, mods), mods)); break;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: out.push_back(key_event(key::fkey(n - 11, mods), mods)); break;
        case 23:
        case 24: out.push_back(key_event(key::fkey(n - 12, mods), mods)); break;
        case 27:
            // xterm modifyOtherKeys: CSI 27 ; modifiers ; code ~
            if (count >= 3) out.push_back(modified_char(static_cast<char32_t>(v[2]), xterm_mods(v[1])));
            break;
        case 200:
            // No event is pushed yet; it comes when feed() finds the end marker.
            in_paste_ = true;
            paste_.clear();
            break;
        default: break;
    }
    return used;
}

}  // namespace rt
