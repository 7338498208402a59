#include "os/icons.hpp"

#include "os/windows/com_apartment.hpp"
#include "os/windows/wide.hpp"

#include <shellapi.h>

#include <algorithm>

namespace tws::os {

namespace {

// The icon drawn at size × size on a background of one grey level, as
// top-down BGRA rows.
std::optional<std::vector<std::uint8_t>> draw(HICON icon, int size, std::uint8_t background) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) return std::nullopt;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<std::vector<std::uint8_t>> pixels;
    if (bitmap != nullptr && bits != nullptr) {
        const auto bytes = static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4;
        HGDIOBJ previous = ::SelectObject(dc, bitmap);
        std::fill_n(static_cast<std::uint8_t*>(bits), bytes, background);
        if (::DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
            ::GdiFlush();
            const auto* begin = static_cast<const std::uint8_t*>(bits);
            pixels.emplace(begin, begin + bytes);
        }
        ::SelectObject(dc, previous);
    }
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixels;
}

}  // namespace

// The shell's icon for the path (SHGetFileInfoW), drawn once on black and
// once on white: the difference of the two gives each pixel's coverage,
// whether the icon has an alpha channel or only a mask.
std::optional<IconPixels> file_icon(const std::string& path, int size) {
    if (size <= 0) return std::nullopt;
    const windows::ComApartment apartment;
    SHFILEINFOW info{};
    const std::wstring wide = windows::without_long_prefix(windows::long_path(path));
    if (::SHGetFileInfoW(wide.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_LARGEICON) == 0 ||
        info.hIcon == nullptr) {
        return std::nullopt;
    }
    const auto on_black = draw(info.hIcon, size, 0);
    const auto on_white = draw(info.hIcon, size, 255);
    ::DestroyIcon(info.hIcon);
    if (!on_black || !on_white) return std::nullopt;
    IconPixels icon{static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size), {}};
    icon.rgba.resize(on_black->size());
    for (std::size_t i = 0; i < on_black->size(); i += 4) {
        const int alpha = 255 - std::clamp((*on_white)[i + 1] - (*on_black)[i + 1], 0, 255);
        for (int channel = 0; channel < 3; ++channel) {
            // BGR in, RGB out; colour un-premultiplied from the black drawing.
            const int value = alpha == 0 ? 0 : std::min(255, (*on_black)[i + 2 - channel] * 255 / alpha);
            icon.rgba[i + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(value);
        }
        icon.rgba[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return icon;
}

}  // namespace tws::os
