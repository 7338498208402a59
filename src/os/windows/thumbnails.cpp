#include "os/thumbnails.hpp"

#include "os/windows/com_apartment.hpp"
#include "os/windows/png.hpp"
#include "os/windows/wide.hpp"

#include <wincodec.h>

#include <algorithm>
#include <utility>

namespace tws::os {

namespace {

using windows::Handle;
using windows::imaging_error;
template <typename T>
using Com = windows::ComPtr<T>;

// The formats without a decoder of their own are decoded whole before they
// are scaled, so their size is bounded.
constexpr std::uint64_t max_whole_pixels = std::uint64_t{64} * 1024 * 1024;

std::uint32_t scaled(std::uint32_t side, std::uint32_t other, std::uint32_t other_target) {
    const auto value = (static_cast<std::uint64_t>(side) * other_target + other / 2) / other;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(value, 1));
}

// The answer's text is the system's alone, as the page shows it; the path
// goes with the error all the same.
Error failure_on(DWORD code, const std::string& path) {
    Error error = windows::system_error(code);
    error.path = path;
    return error;
}

}  // namespace

Expected<std::optional<Thumbnail>> image_thumbnail(const std::string& path, int max_side) {
    // The last component is never followed: a link is opened itself, and declined.
    const Handle file(::CreateFileW(windows::long_path(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return failure_on(::GetLastError(), path);
    FileStatus status;
    if (const Status read = windows::status_of_handle(file.get(), status, true); !read) {
        return failure_on(static_cast<DWORD>(read.error().code), path);
    }
    if (status.kind != FileKind::regular) return std::optional<Thumbnail>();

    const windows::ComApartment apartment;
    Com<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.out_void());
    if (FAILED(hr)) return imaging_error("thumbnails are not supported on this system", hr);
    // No decoder takes it: not a picture, or a format without a decoder here.
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    // NOLINTNEXTLINE: the handle goes to the decoder as an integer
    hr = factory->CreateDecoderFromFileHandle(reinterpret_cast<ULONG_PTR>(file.get()), nullptr,
                                              WICDecodeMetadataCacheOnDemand, decoder.out());
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
    if (FAILED(hr) || width == 0 || height == 0) return std::optional<Thumbnail>();
    if (static_cast<std::uint64_t>(width) * height > max_whole_pixels) return std::optional<Thumbnail>();

    const auto side = static_cast<std::uint32_t>(std::max(max_side, 1));
    std::uint32_t target_width = width;
    std::uint32_t target_height = height;
    if (width > side || height > side) {
        if (width >= height) {
            target_width = side;
            target_height = scaled(height, width, side);
        } else {
            target_height = side;
            target_width = scaled(width, height, side);
        }
    }
    Com<IWICBitmapScaler> scaler;
    Com<IWICFormatConverter> converter;
    hr = factory->CreateBitmapScaler(scaler.out());
    if (SUCCEEDED(hr))
        hr = scaler->Initialize(frame.get(), target_width, target_height, WICBitmapInterpolationModeFant);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(scaler.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    // The pixels are decoded here, once: the encoder reads them from memory.
    Com<IWICBitmap> pixels;
    if (SUCCEEDED(hr)) hr = factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, pixels.out());
    if (FAILED(hr)) return imaging_error("the image cannot be read", hr);
    std::vector<std::uint8_t> png;
    hr = windows::write_png(factory.get(), pixels.get(), png);
    if (FAILED(hr)) return windows::imaging_error("the thumbnail cannot be written", hr);
    return std::optional<Thumbnail>(Thumbnail{target_width, target_height, std::move(png)});
}

}  // namespace tws::os
