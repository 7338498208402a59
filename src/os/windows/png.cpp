/*
 * Turns pixels into PNG bytes in memory through the Windows Imaging Component. encode_png checks
 * the RGBA input, reorders it to BGRA, wraps it in a bitmap and hands that to write_png, which
 * works for any bitmap source and reads the finished file back from a memory stream. Failures
 * travel as HRESULTs and become text in imaging_error only at the end.
 */
#include "os/png.hpp"

#include "os/windows/com_apartment.hpp"
#include "os/windows/png.hpp"

#include <cstdio>
#include <utility>

namespace tws::os {

namespace windows {

// The buffer needs ten characters and the terminating null: E_FAIL, for example, gives
// "0x80004005".
Error imaging_error(const char* what, HRESULT code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return Error{std::string(what) + " (HRESULT " + text + ")"};
}

// Every step runs only while hr is a success, so the first failure skips the rest and is the code
// returned. The caller must have COM initialised and may use png only on success.
HRESULT write_png(IWICImagingFactory* factory, IWICBitmapSource* source, std::vector<std::uint8_t>& png) {
    ComPtr<IStream> stream;
    // TRUE ties the memory block to the stream, so releasing the stream frees it.
    HRESULT hr = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(hr)) hr = source->GetSize(&width, &height);
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr)) hr = frame->WriteSource(source, nullptr);
    // The frame has to be committed before the encoder; the encoder's commit completes the file,
    // so its size is taken only afterwards.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    ULARGE_INTEGER size{};
    if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &size);
    // The seek to the end left the position there; without going back, the read would return
    // nothing.
    if (SUCCEEDED(hr)) hr = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    png.assign(static_cast<std::size_t>(size.QuadPart), 0);
    ULONG got = 0;
    if (SUCCEEDED(hr)) hr = stream->Read(png.data(), static_cast<ULONG>(png.size()), &got);
    // A short read counts as a failure, so a truncated picture is never returned as a success.
    if (SUCCEEDED(hr) && got != png.size()) hr = E_FAIL;
    return hr;
}

}  // namespace windows

Expected<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgba) {
    if (!fits_png(width, height, rgba.size())) return Error{"the pixels do not fill the picture's size"};
    // The component's PNG encoder takes BGRA on every Windows version.
    std::vector<BYTE> bgra(rgba.begin(), rgba.end());
    // Swaps red and blue and leaves green and alpha: 10 20 30 255 becomes 30 20 10 255. Reaching
    // at + 2 relies on the size check above.
    for (std::size_t at = 0; at < bgra.size(); at += 4) std::swap(bgra[at], bgra[at + 2]);
    // Declared before the COM pointers, so it is destroyed after they have released their objects.
    const windows::ComApartment apartment;
    windows::ComPtr<IWICImagingFactory> factory;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.out_void());
    if (FAILED(hr)) return windows::imaging_error("PNG pictures are not supported on this system", hr);
    windows::ComPtr<IWICBitmap> bitmap;
    hr = factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGRA, width * 4,
                                         static_cast<UINT>(bgra.size()), bgra.data(), bitmap.out());
    std::vector<std::uint8_t> png;
    if (SUCCEEDED(hr)) hr = windows::write_png(factory.get(), bitmap.get(), png);
    if (FAILED(hr)) return windows::imaging_error("the picture cannot be written as PNG", hr);
    return png;
}

}  // namespace tws::os
