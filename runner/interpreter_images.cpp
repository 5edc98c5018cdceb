// The interpreter's commands on the rendered picture (DUMPIMAGE, DUMPIMAGEI, IMAGECRC32) and the
// arcball that turns left-button drags in the renderer's window into a rotation.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "foundation/picture.h"
#include "runner/assign.h"
#include "runner/interpreter.h"
#include "script/expression.h"
#include "targets/command_target.h"

namespace {

constexpr int kMaxNameLength = 255;  // a file name fits a 256-byte buffer
constexpr int kMaxFieldWidth = 255;  // width and precision of the number's conversion

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits of a width or precision at p; false when there are more than kMaxFieldWidth.
bool readField(const char*& p) {
    int value = 0;
    for (; isDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > kMaxFieldWidth)
            return false;
    }
    return true;
}

// The renderer's picture of the frame, or null. A renderer without a window gives none, silently;
// one with a window that gives none (its render target was never made, or the driver refused
// the read) or a capture without pixels (a frame too large to hold, say) is said, so that no
// missing or empty picture passes for the frame.
std::unique_ptr<Picture> captureFrame(CCommandTarget* renderer, const char* command) {
    std::unique_ptr<Picture> picture(renderer->CaptureImage());
    if (picture && (!picture->pixels || picture->width < 1 || picture->height < 1))
        picture.reset();
    else if (picture || !renderer->GetWindowHandle())
        return picture;
    DebugLog::print("%s: the frame could not be captured\n", command);
    return picture;
}

}  // namespace

// The script's format is never handed to printf: the name is assembled here from the plain
// text, "%%" and at most one integer conversion, which alone is formatted from a specification
// rebuilt of checked characters.
bool formatPictureName(const char* format, int number, std::string& name) {
    name.clear();
    bool converted = false;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            name += *p++;
            continue;
        }
        if (p[1] == '%') {
            name += '%';
            p += 2;
            continue;
        }
        if (converted)
            return false;
        const char* start = p++;
        while (isFlag(*p)) ++p;
        if (!readField(p))
            return false;
        if (*p == '.') {
            ++p;
            if (!readField(p))
                return false;
        }
        if (*p != 'd' && *p != 'i')
            return false;
        ++p;
        const std::string conversion(start, p);
        char digits[2 * kMaxFieldWidth + 16];
        snprintf(digits, sizeof(digits), conversion.c_str(), number);
        name += digits;
        converted = true;
    }
    return name.size() <= static_cast<size_t>(kMaxNameLength);
}

void CInterpreter::DumpImage(CStatement* statement) {
    std::unique_ptr<Picture> picture = captureFrame(base, "dumpimage");
    if (picture)
        savePictureTga(*picture, GetParamText(statement, 0));
}

void CInterpreter::DumpImageI(CStatement* statement) {
    const std::string format = GetParamText(statement, 0);
    std::string name;
    if (!formatPictureName(format.c_str(), GetParamInt(statement, 1), name)) {
        DebugLog::print("cannot name a picture with the format %s\n", format.c_str());
        return;
    }
    std::unique_ptr<Picture> picture = captureFrame(base, "dumpimagei");
    if (picture)
        savePictureTga(*picture, name.c_str());
}

void CInterpreter::ImageCrc32(CStatement* statement) {
    CParam* target = GetParam(statement, 0);
    if (!target)
        return;
    std::unique_ptr<Picture> picture = captureFrame(base, "imagecrc32");
    if (!picture)
        return;
    const uint32_t crc = crc32(picture->pixels, picture->byteCount());
    // The checksum's bits as an int: checksums with the top bit set read negative.
    const int bits = crc > 0x7fffffffu ? static_cast<int>(crc - 0x80000000u) - 0x7fffffff - 1
                                       : static_cast<int>(crc);
    assignInt(target, bits);
}

void CInterpreter::GetArcballRotation(CStatement* statement) {
    Vector3 axis;
    float radians = 0.0f;
    rotation.GetAxisAngle(axis, radians);
    assignFloat(GetParam(statement, 0), axis.x);
    assignFloat(GetParam(statement, 1), axis.y);
    assignFloat(GetParam(statement, 2), axis.z);
    assignFloat(GetParam(statement, 3), static_cast<float>(radians * 57.29577951308232));
}

void CInterpreter::ArcballBegin(int x, int y) {
    dragging = 1;
    lastX = x;
    lastY = y;
}

void CInterpreter::ArcballDrag(int x, int y) {
    if (!dragging)
        return;
    ArcballStep(x - lastX, y - lastY);
    lastX = x;
    lastY = y;
}

void CInterpreter::ArcballEnd(int x, int y) {
    if (!dragging)
        return;
    dragging = 0;
    ArcballStep(x - lastX, y - lastY);
}

void CInterpreter::ArcballStep(int dx, int dy) {
    const double span = base ? static_cast<double>(base->GetWidth()) + base->GetHeight() : 0.0;
    if (span <= 0.0)
        return;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    Vector3 axis;
    if (length > 0.0)
        axis.Set(static_cast<float>(dy / length), static_cast<float>(dx / length), 0.0f);
    // The whole of width plus height turns by 3 radians.
    const double radians = length / (span * 3.141592653589793) * 9.42477796076938;
    Quaternion increment;
    increment.SetAxisAngle(axis, static_cast<float>(radians));
    rotation = increment * rotation;

    // Products of unit quaternions drift off unit length; left alone they end in NaN.
    const double norm =
        std::sqrt(double(rotation.x) * rotation.x + double(rotation.y) * rotation.y +
                  double(rotation.z) * rotation.z + double(rotation.w) * rotation.w);
    if (norm > 0.0 && std::isfinite(norm))
        rotation.Set(static_cast<float>(rotation.x / norm), static_cast<float>(rotation.y / norm),
                     static_cast<float>(rotation.z / norm), static_cast<float>(rotation.w / norm));
    else
        rotation.Set(0.0f, 0.0f, 0.0f, 1.0f);
}
