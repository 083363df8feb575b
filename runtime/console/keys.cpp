/*
 * Computes the codes for Alt with a letter or digit and for function keys with modifiers, and
 * decides which mask bit lets an event through. The code functions answer 0 for input outside
 * their range.
 */
#include "runtime/console/keys.hpp"

namespace rt {

namespace key {

int alt_letter(char letter) {
    // PC keyboard scan codes of A..Z.
    static constexpr int kScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // Setting bit 0x20 folds upper case to lower: 'Q' and 'q' both have index 16 and give 256 + 16
    // = 272.
    int i = (letter | 0x20) - 'a';
    return i >= 0 && i < 26 ? 256 + kScan[i] : 0;
}

int alt_digit(char digit) {
    if (digit == '0') return 385;
    return digit >= '1' && digit <= '9' ? 376 + (digit - '1') : 0;
}

int fkey(int n, int mods) {
    if (n < 1 || n > 12) return 0;
    int shift = mods & ModCtrl ? 3 : mods & ModAlt ? 4 : mods & ModShift ? 2 : 1;
    if (n == 1) return shift == 1 ? F1 : shift == 2 ? -10 : shift == 3 ? -20 : -30;
    // F5 is -4 plain, -14 with Shift, -24 with Ctrl and -34 with Alt. F1 is handled apart because
    // its plain code is 28.
    if (n <= 10) return shift == 1 ? -(n - 1) : shift == 2 ? -(n + 9) : shift == 3 ? -(n + 19) : -(n + 29);
    int k = n - 11;  // F11, F12
    return shift == 1 ? -40 - k : shift == 2 ? -42 - k : shift == 3 ? -44 - k : -46 - k;
}

}  // namespace key

bool passes_mask(int code, int mask) {
    using namespace key;
    switch (code) {
        case MouseMove:
        case LeftDrag:
        case RightDrag:
        case MiddleDrag: return mask & MaskMove;
        case LeftDown:
        case LeftDouble: return mask & MaskLeftDown;
        case LeftUp: return mask & MaskLeftUp;
        case RightDown:
        case RightDouble: return mask & MaskRightDown;
        case RightUp: return mask & MaskRightUp;
        case MiddleDown:
        case MiddleUp:
        case MiddleDouble: return mask & MaskMiddle;
        case WheelForward:
        case WheelBackward: return mask & MaskWheel;
        // Resize and Paste have no case above and so pass with the keys.
        default: return mask & MaskKeyboard;
    }
}

}  // namespace rt
