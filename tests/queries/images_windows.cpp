/*
 * Writes and decodes real image files through the Windows Imaging Component. write_image and
 * decode_png each build their own Com, which joins a COM apartment and holds the imaging factory,
 * and leave the apartment again on return. Both are chains of calls in which the first failing
 * HRESULT skips the remaining steps, so a caller learns only that something failed, as false or an
 * empty DecodedPng. Interface pointers are declared after the Com, so they are released before the
 * apartment is left.
 */
#include "images.hpp"

#include "os/windows/com_apartment.hpp"
#include "os/windows/wide.hpp"

#include <wincodec.h>

#include <map>
#include <utility>

namespace tws::test {

namespace {

template <typename T>
using Owned = os::windows::ComPtr<T>;

struct Com {
    // Runs before the constructor body, which needs the apartment. S_FALSE, for a thread that had
    // already joined, is a success too and needs its own CoUninitialize.
    HRESULT joined = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Owned<IWICImagingFactory> factory;
    // The result of the creation is not kept: a null factory is the sign of failure, and both
    // users test for it.
    Com() {
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.out_void());
    }
    ~Com() {
        // The interface has to be released while COM is still up; left to the member's own
        // destructor, that would happen after CoUninitialize.
        factory.reset();
        if (SUCCEEDED(joined)) ::CoUninitialize();
    }
    // A copy would leave the apartment a second time for a single join.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
};

}  // namespace

bool write_image(const std::string& path, int width, int height, const std::string& type) {
    const std::map<std::string, GUID> containers{
        {"png", GUID_ContainerFormatPng}, {"jpeg", GUID_ContainerFormatJpeg}, {"bmp", GUID_ContainerFormatBmp}};
    const auto container = containers.find(type);
    const Com com;
    if (container == containers.end() || com.factory.get() == nullptr) return false;
    // Four bytes per pixel without padding: 600 × 300 gives a stride of 2400 and a buffer of
    // 720000 bytes.
    const auto stride = static_cast<UINT>(width) * 4;
    std::vector<BYTE> pixels(static_cast<std::size_t>(stride) * static_cast<UINT>(height));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0xcc;  // blue, green, red, alpha
        pixels[i + 1] = 0x66;
        pixels[i + 2] = 0x33;
        pixels[i + 3] = 0xff;
    }
    Owned<IWICBitmap> bitmap;
    Owned<IWICStream> stream;
    Owned<IWICBitmapEncoder> encoder;
    Owned<IWICBitmapFrameEncode> frame;
    HRESULT hr = com.factory->CreateBitmapFromMemory(static_cast<UINT>(width), static_cast<UINT>(height),
                                                     GUID_WICPixelFormat32bppBGRA, stride,
                                                     static_cast<UINT>(pixels.size()), pixels.data(), bitmap.out());
    if (SUCCEEDED(hr)) hr = com.factory->CreateStream(stream.out());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(os::windows::widen(path).c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = com.factory->CreateEncoder(container->second, nullptr, encoder.out());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    // SetPixelFormat may replace this with the nearest format the encoder can store, so it needs a
    // variable of its own.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr)) hr = frame->WriteSource(bitmap.get(), nullptr);
    // The frame must be committed before the encoder, which then completes the file.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    return SUCCEEDED(hr);
}

DecodedPng decode_png(const std::vector<std::uint8_t>& png) {
    const Com com;
    if (com.factory.get() == nullptr) return {};
    Owned<IWICStream> stream;
    Owned<IWICBitmapDecoder> decoder;
    Owned<IWICBitmapFrameDecode> frame;
    Owned<IWICFormatConverter> converter;
    // InitializeFromMemory wants a writable pointer and reads the buffer in place, so this copy
    // has to stay alive while the decoder works.
    std::vector<BYTE> bytes(png.begin(), png.end());
    HRESULT hr = com.factory->CreateStream(stream.out());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (SUCCEEDED(hr)) {
        hr = com.factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.out());
    }
    if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.out());
    // Both stay 0 when an earlier step fails, which makes the pixel buffer below empty.
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = com.factory->CreateFormatConverter(converter.out());
    if (SUCCEEDED(hr)) {
        // Whatever format the PNG has, the pixels come out with four bytes each, which the buffer
        // size and the swap below rely on.
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    // The pixels too, not only the header.
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
    if (SUCCEEDED(hr)) hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data());
    if (FAILED(hr)) return {};
    // Swaps blue and red, BGRA to RGBA: a pixel cc 66 33 ff becomes 33 66 cc ff.
    for (std::size_t at = 0; at < pixels.size(); at += 4) std::swap(pixels[at], pixels[at + 2]);
    return DecodedPng{static_cast<int>(width), static_cast<int>(height), {pixels.begin(), pixels.end()}};
}

}  // namespace tws::test
