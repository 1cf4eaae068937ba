// Where the controls of the real program's window are, relative to the window, for the tests that work
// it with xdotool: the top bar is 41 high, the left column 257 wide, the bottom bar 46 high in a client
// area of 864 x 549.
#pragma once

#include <QPoint>
#include <QRect>

namespace WindowPoint {

inline constexpr QPoint ExitButton(38, 20);
inline constexpr QPoint DeleteButton(101, 20);
inline constexpr QPoint CopyButton(289, 20);
inline constexpr QPoint FontButton(414, 20);
inline constexpr QPoint SearchButton(475, 20);
inline constexpr QPoint GroupField(360, 60);
inline constexpr QPoint TitleField(360, 92);
inline constexpr QPoint SaveButton(537, 61);
inline constexpr QPoint NewButton(537, 92);
inline constexpr QRect NewButtonFace(507 + 4, 80 + 4, 60 - 8, 25 - 8); // inside its frame
inline constexpr QPoint Editor(600, 300);
inline constexpr QPoint FirstTitle(100, 186); // the first row of the title list
inline constexpr QPoint WatchClipboard(30, 485);
inline constexpr QPoint Autosave(140, 485);
inline constexpr QPoint AllBox(215, 485);
inline constexpr QPoint SearchPhrase(90, 131);
inline constexpr QPoint StartSearch(209, 133);
inline constexpr QPoint EncryptButton(294, 523);
inline constexpr QPoint DecryptButton(357, 523);

} // namespace WindowPoint
