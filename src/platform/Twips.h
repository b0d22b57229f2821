#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel {

// A place and size in twips, as the layout tables give them.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// Screen positions in the program's layouts are in twips: 1440 to the inch, converted at the
// screen's logical resolution (96 dpi gives 15 twips to the pixel).
class Twips {
public:
    static constexpr double PerInch = 1440.0;

    explicit Twips(double logicalDpi = 96.0) : m_dpi(logicalDpi) {}
    // The logical resolution of the primary screen (96 when there is none).
    static Twips ForPrimaryScreen();

    int ToPixels(int twips) const;
    int ToTwips(int pixels) const;
    QPoint Point(int xTwips, int yTwips) const { return {ToPixels(xTwips), ToPixels(yTwips)}; }
    QSize Size(int widthTwips, int heightTwips) const {
        return {ToPixels(widthTwips), ToPixels(heightTwips)};
    }
    QRect Rect(int leftTwips, int topTwips, int widthTwips, int heightTwips) const {
        return {Point(leftTwips, topTwips), Size(widthTwips, heightTwips)};
    }
    QRect Rect(const TwipsRect& place) const {
        return Rect(place.left, place.top, place.width, place.height);
    }
    double Dpi() const { return m_dpi; }

private:
    double m_dpi;
};

} // namespace quorvel
