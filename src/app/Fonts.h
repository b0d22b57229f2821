#pragma once

#include <QFont>

namespace quorvel {

// The faces the window design names. Where a face is not installed, the list carries on with the
// nearest relatives and ends in a style hint, so the text keeps its character and size.
QFont PageTabFont();             // "Comic Sans MS" 12
QFont DialogFont(int pointSize); // "MS Sans Serif"

} // namespace quorvel
