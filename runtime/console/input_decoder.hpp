// Turns the bytes a terminal sends into key, character, mouse and paste events. Pure: no I/O and no clock, so
// every sequence can be checked from a table; the caller says when the line went quiet (flush) so that a lone
// Esc can be told from the start of a sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct InputEvent {
    enum class Kind { Key, Char, Mouse, Paste };
    Kind kind = Kind::Key;
    int code = 0;          // Key and Mouse: the console code (Esc 27, F2 -1, left down 1002 ...)
    int mods = 0;          // KeyMod flags
    char32_t ch = 0;       // Char: the Unicode character typed
    int row = 0, col = 0;  // Mouse: zero-based cell
    std::string text;      // Paste: the pasted text as UTF-8

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputDecoder {
public:
    // backspace_is_ctrl_h: the terminal's Backspace key sends 0x08 (then 0x7F is Ctrl+Backspace); otherwise
    // Backspace sends 0x7F and 0x08 is Ctrl+Backspace, as most desktop terminals do.
    explicit InputDecoder(bool backspace_is_ctrl_h = false) : bs_is_ctrl_h_(backspace_is_ctrl_h) {}

    // Consumes bytes; complete events are appended to out. An incomplete sequence is kept for the next call.
    void feed(std::string_view bytes, std::vector<InputEvent>& out);
    // No byte came for a while: whatever is pending is taken as typed (a lone ESC is the Esc key, ESC O is Alt+O).
    // An unfinished paste is kept: its end marker is still on the way.
    void flush(std::vector<InputEvent>& out);
    // Whether an unfinished sequence waits for more bytes (the caller then waits a short while before flush()).
    bool pending() const { return !buf_.empty() && !in_paste_; }
    // Whether what waits is clearly a sequence under way (more than Esc and one byte): worth waiting longer for,
    // as over a slow connection, before giving up on it.
    bool pending_sequence() const { return pending() && buf_.size() > 2; }

private:
    // Decodes one event from the front of buf_; returns bytes consumed, 0 when more bytes are needed.
    std::size_t decode_one(std::vector<InputEvent>& out, bool final);
    std::size_t decode_csi(std::size_t start, std::vector<InputEvent>& out, bool final);
    std::size_t decode_ss3(std::size_t start, std::vector<InputEvent>& out, int extra_mods);
    std::size_t decode_utf8(std::size_t start, std::vector<InputEvent>& out, bool final, int mods);
    void control_byte(unsigned char b, int mods, std::vector<InputEvent>& out);

    bool bs_is_ctrl_h_;
    bool in_paste_ = false;
    std::string buf_;
    std::string paste_;
};

}  // namespace rt
