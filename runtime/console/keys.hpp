// The console's key and mouse codes, the modifier flags of an event and the event masks of INKEY.
#pragma once

namespace rt::key {

// Editing and movement keys.
inline constexpr int Enter = 13, Esc = 27, Up = 5, Down = 24, Left = 19, Right = 4, PgUp = 18, PgDn = 3, Home = 1,
                     End = 6, Tab = 9, ShiftTab = 271, Ins = 22, Del = 7, Backspace = 8, Space = 32;
inline constexpr int CtrlLeft = 26, CtrlRight = 2, CtrlUp = 397, CtrlDown = 401, CtrlHome = 29, CtrlEnd = 23,
                     CtrlPgUp = 31, CtrlPgDn = 30, CtrlIns = 402, CtrlDel = 403, CtrlBackspace = 127, CtrlTab = 404,
                     CtrlEnter = 10;
inline constexpr int AltUp = 408, AltDown = 416, AltLeft = 411, AltRight = 413, AltHome = 407, AltEnd = 415,
                     AltPgUp = 409, AltPgDn = 417, AltIns = 418, AltDel = 419, AltEnter = 284, AltBackspace = 270,
                     AltEsc = 257;
// Ctrl+A .. Ctrl+Z are 1 .. 26 (so Ctrl+C and PgDn are both 3: the modifier state tells them apart).
constexpr int ctrl(char letter) { return (letter | 0x20) - 'a' + 1; }
// Alt+A .. Alt+Z: the keyboard's scan code + 256 (272 .. 306); Alt+0 .. Alt+9: 385, 376 .. 384.
int alt_letter(char letter);
int alt_digit(char digit);

// Editing keys that are Ctrl+letters.
inline constexpr int CtrlY = 25, CtrlU = 21, CtrlW = 23;
// Function keys: F1 28, F2..F10 -1..-9, F11 -40, F12 -41; Shift, Ctrl and Alt shift them.
inline constexpr int F1 = 28, F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7, F9 = -8, F10 = -9,
                     F11 = -40, F12 = -41;
inline constexpr int ShiftF1 = -10, CtrlF1 = -20, AltF1 = -30;
// n is 1..12; mods a combination of the flags below (Ctrl wins over Alt, Alt over Shift as the code goes).
int fkey(int n, int mods = 0);

// Mouse events.
inline constexpr int MouseMove = 1001, LeftDown = 1002, LeftUp = 1003, RightDown = 1004, RightUp = 1005,
                     LeftDouble = 1006, RightDouble = 1007, MiddleDown = 1008, MiddleUp = 1009, MiddleDouble = 1010,
                     LeftDrag = 1011, RightDrag = 1012, MiddleDrag = 1013, WheelForward = 1014, WheelBackward = 1015;
// Console events that are not keys: the window size changed; a pasted text is waiting (Console::paste_text()).
inline constexpr int Resize = 1101, Paste = 1102;

inline bool is_mouse(int code) { return code >= MouseMove && code <= WheelBackward; }

}  // namespace rt::key

namespace rt {

// Modifier state of an event. ModLetter marks a Ctrl+letter typed as a letter key, so that Ctrl+W and Ctrl+End
// (both 23), Ctrl+B and Ctrl+Right (2), Ctrl+Z and Ctrl+Left (26) can be told apart.
enum KeyMod : int { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4, ModLetter = 8 };

// INKEY event masks.
enum EventMask : int {
    MaskMove = 1,
    MaskLeftDown = 2,
    MaskLeftUp = 4,
    MaskRightDown = 8,
    MaskRightUp = 16,
    MaskMiddle = 32,
    MaskWheel = 64,
    MaskKeyboard = 128,  // keys, pasted text and the window-size event
    MaskAll = 255,
};

// Whether an event of the given code passes the mask.
bool passes_mask(int code, int mask);

}  // namespace rt
