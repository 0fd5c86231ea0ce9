// The plot picture as SVG: the same items the PNG is drawn from, as rectangles,
// polylines and texts in the picture's logical pixels. Texts name the face the
// program draws with (Liberation Sans, Arial's metric twin); their opaque
// backgrounds are as wide as that face's advance widths make the text.
#include "views/views.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Liberation Sans (= Arial) line: ascent and descent per em.
const double AscentPerEm = 0.905, LinePerEm = 1.117;

// Advance widths in em of the characters the plot writes; others count as a digit.
double AdvanceOf(wchar_t c) {
    switch (c) {
    case L' ': case L'.': case L',': case L'/': return 0.278;
    case L'(': case L')': case L'-': return 0.333;
    case L'°': return 0.4;
    case L'k': case L's': return 0.5;
    case L'V': case L'A': return 0.667;
    case L'C': case L'U': return 0.722;
    case L'M': case L'm': return 0.833;
    default: return 0.556;
    }
}

std::string Hex(Color color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", (unsigned)(color & 0xFFFFFFu));
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += "&amp;"; break;
        case L'<': out += "&lt;"; break;
        case L'>': out += "&gt;"; break;
        case L'"': out += "&quot;"; break;
        default: {
            unsigned u = (unsigned)c;
            if (u < 0x80) out += (char)u;
            else if (u < 0x800) out += {(char)(0xC0 | (u >> 6)), (char)(0x80 | (u & 0x3F))};
            else out += {(char)(0xE0 | (u >> 12)), (char)(0x80 | ((u >> 6) & 0x3F)), (char)(0x80 | (u & 0x3F))};
        }
        }
    }
    return out;
}

std::string RectOf(double x, double y, double w, double h, Color color) {
    return "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(w) + "\" height=\"" + Number(h) +
           "\" fill=\"" + Hex(color) + "\"/>\n";
}

// A line that only runs along a row or a column is a rectangle of the pixels
// it sets (its last point left out); other lines go through pixel centres.
std::string LineOf(const PlotItem& item) {
    const std::vector<Point>& p = item.points;
    if (p.size() == 2 && (p[0].y == p[1].y || p[0].x == p[1].x)) {
        int x = std::min(p[0].x, p[1].x), y = std::min(p[0].y, p[1].y);
        int w = p[0].y == p[1].y ? std::abs(p[1].x - p[0].x) : 1, h = p[0].x == p[1].x ? std::abs(p[1].y - p[0].y) : 1;
        if (p[0].x > p[1].x) x++;
        if (p[0].y > p[1].y) y++;
        return RectOf(x, y, w, h, item.color);
    }
    std::string points;
    for (const Point& q : p) points += (points.empty() ? "" : " ") + Number(q.x + 0.5) + "," + Number(q.y + 0.5);
    return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + Hex(item.color) + "\" stroke-width=\"1\"/>\n";
}

std::string TextOf(const PlotItem& item) {
    double em = item.fontHeight / LinePerEm, width = 0;
    for (wchar_t c : item.text) width += AdvanceOf(c) * em;
    double left = item.align == AlignLeft ? item.x : item.align == AlignCenter ? item.x - width / 2 : item.x - width;
    const char* anchor = item.align == AlignLeft ? "start" : item.align == AlignCenter ? "middle" : "end";
    return RectOf(left, item.y, width, item.fontHeight, item.back) + "<text x=\"" + Number(item.x) + "\" y=\"" +
           Number(item.y + AscentPerEm * em) + "\" font-size=\"" + Number(em) + "\" text-anchor=\"" + anchor +
           "\" fill=\"" + Hex(item.color) + "\">" + Escaped(item.text) + "</text>\n";
}

}  // namespace

std::string PlotPictureSvg(const PlotPicture& picture, int scale) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(picture.width * scale) +
                      "\" height=\"" + std::to_string(picture.height * scale) + "\" viewBox=\"0 0 " +
                      std::to_string(picture.width) + " " + std::to_string(picture.height) +
                      "\" shape-rendering=\"crispEdges\" font-family=\"Liberation Sans, Arial, Helvetica, sans-serif\">\n";
    svg += RectOf(0, 0, picture.width, picture.height, 0xFFFFFF);
    for (const PlotItem& item : picture.items) {
        if (item.kind == PlotFill) {
            svg += RectOf(item.box.left, item.box.top, item.box.right - item.box.left, item.box.bottom - item.box.top, item.color);
        } else if (item.kind == PlotLine) {
            if (item.points.size() >= 2) svg += LineOf(item);
        } else {
            svg += TextOf(item);
        }
    }
    return svg + "</svg>\n";
}
